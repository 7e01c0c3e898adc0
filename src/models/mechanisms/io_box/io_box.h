// The movable box: a block the hero grabs by an edge and pushes or pulls step
// by step, which blocks the navigation grid cells under it, tips over ledges
// and falls when it is physical (dynamic), and keeps its place through saves
// under its owner key.
//
// Procedures take the box first; out arguments are written only when the box's
// variables bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the box's variables.
constexpr u32 IOBOX_C_GrabbedLength = 0;       // float: the edge length that matched the hero's contact
constexpr u32 IOBOX_C_WatchedObject = 16;      // object: its distance triggers one notification
constexpr u32 IOBOX_C_MoveState = 32;          // int: 0 rest or pushed, 1 tipping, 2 falling, 3 landed
constexpr u32 IOBOX_C_BlockingObjects = 52;    // object[6]: +sight, -sight, +X, -X, +Z, -Z
constexpr u32 IOBOX_C_FallRequestTime = 92;    // float: game time of a delayed fall request
constexpr u32 IOBOX_C_PreviousPosition = 96;   // vector: position at the previous move run
constexpr u32 IOBOX_C_LengthA = 120;           // float: first edge length
constexpr u32 IOBOX_C_LengthB = 136;           // float: second edge length
constexpr u32 IOBOX_C_PushDistance = 168;      // float: distance of one push step
constexpr u32 IOBOX_C_PushStopSound = 200;     // int: sound event
constexpr u32 IOBOX_C_Key = 216;               // int: key number in the hub's key table
constexpr u32 IOBOX_C_PushStartSound = 220;    // int: sound event
constexpr u32 IOBOX_C_DetachByDistance = 228;  // int
constexpr u32 IOBOX_C_DetachDistance = 232;    // float
constexpr u32 IOBOX_C_GridShape = 236;         // int: 0-3
constexpr u32 IOBOX_C_PushLinger = 240;        // float: seconds left before a finished step ends the move
constexpr u32 IOBOX_C_BlockGrid = 248;         // int
constexpr u32 IOBOX_C_Dynamic = 252;           // int
constexpr u32 IOBOX_C_GridPosition = 256;      // vector: position at the last grid update
constexpr u32 IOBOX_C_PushDirection = 268;     // vector: unit direction of the current step
constexpr u32 IOBOX_C_SurfaceEffect = 292;     // object: private copy of the surface effect
constexpr u32 IOBOX_C_Targets = 296;           // object[2]
constexpr u32 IOBOX_C_Owner = 308;             // int: factory key, -1 none
constexpr u32 IOBOX_C_Pushing = 312;           // int
constexpr u32 IOBOX_C_WatchBeyond = 316;       // int
constexpr u32 IOBOX_C_StartPosition = 320;     // vector: position at set-up
constexpr u32 IOBOX_C_FallDelay = 332;         // float
constexpr u32 IOBOX_C_PushTravelled = 336;     // float
constexpr u32 IOBOX_C_WatchDistance = 340;     // float
constexpr u32 IOBOX_C_GridMin = 344;           // vector
constexpr u32 IOBOX_C_PushLoopSound = 356;     // int: sound event
constexpr u32 IOBOX_C_GridMax = 360;           // vector
constexpr u32 IOBOX_C_GridValue = 376;         // int: value added to the grid cells under the box

constexpr i32 IOBOX_C_NbFaces = 6, IOBOX_C_NbTargets = 2;
// The box model, the hub's registry type of boxes and the keys of the box's functions.
constexpr u32 IOBOX_C_ModelKey = 0xB6002471u;
constexpr i32 IOBOX_C_HubType = 1;
constexpr u32 IOBOX_C_InitKey = 0xB6002469u, IOBOX_C_MessagesKey = 0xB600246Au, IOBOX_C_FallKey = 0xB600246Bu,
              IOBOX_C_MoveKey = 0xB600246Cu, IOBOX_C_DestroyKey = 0x32001160u, IOBOX_C_TipKey = 0x7B01B361u,
              IOBOX_C_KeepUprightKey = 0x7B01B374u, IOBOX_C_DelayedFallKey = 0x7B029981u,
              IOBOX_C_SaveKey = 0x32054729u, IOBOX_C_ScriptedKey = 0xB600246Eu;
// Objects the box uses: the dust, the surface-effect template, the splash.
constexpr u32 IOBOX_C_DustKey = 0x870053F4u, IOBOX_C_SurfaceTemplateKey = 0x2E005B8Bu,
              IOBOX_C_SplashKey = 0x33000D47u, IOBOX_C_LandingSound = 0xF0060047u;

extern const MOD_tdst_Model IOBOX_gst_Model;
u8* IO_Box_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_Box_Init();
int IO_Box_HandleMessages();
int IO_Box_Fall();
int IO_Box_Move();
int IO_Box_Destroy();
int IO_Box_Tip();
int IO_Box_KeepUpright();
int IO_Box_DelayedFall();
int IO_Box_Save();

// Services for the hero and the hub.
void IO_Box_fn_GetPushStartSound(OBJ_tdst_GameObject* box, i32* out);
void IO_Box_fn_GetPushLoopSound(OBJ_tdst_GameObject* box, i32* out);
void IO_Box_fn_GetPushStopSound(OBJ_tdst_GameObject* box, i32* out);
// 1 when no object is stored against the face the direction points at.
void IO_Box_fn_IsDirectionFree(OBJ_tdst_GameObject* box, i32* out, const MATH_tdst_Vector* direction);
// Starts (or restarts from here) one push step along the direction.
void IO_Box_fn_StartPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction);
// Length B, or length A when B equals the given length exactly.
void IO_Box_fn_GetOtherLength(OBJ_tdst_GameObject* box, float* out, float length);
// The edge length matching the hub's contact length; the move starts.
void IO_Box_fn_GetEventObjectLength(OBJ_tdst_GameObject* box, float* out);
// Non-zero when the box rests where it may be climbed: 0 only for a dynamic
// box that is tipping, falling or landing.
void IO_Box_fn_IsSettled(OBJ_tdst_GameObject* box, i32* out);
void IO_Box_fn_ClearBlockedFaces(OBJ_tdst_GameObject* box);
// Tells the targets and the hub's listeners that the box reached or left its place.
void IO_Box_fn_NotifyTargets(OBJ_tdst_GameObject* box, i32 error);
// The grid cells in [min, max) at the object's height, every 0.95, set to value.
void IO_Box_fn_SetGridCellsInRect(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min,
                                  const MATH_tdst_Vector* max, i32 value);
void IO_Box_fn_SavePosition(OBJ_tdst_GameObject* box);
void IO_Box_fn_RestorePosition(OBJ_tdst_GameObject* box);
// End of a move: a resting dynamic box over a ledge starts tipping, else it
// is switched off.
void IO_Box_fn_Settle(OBJ_tdst_GameObject* box);
// Frees the old grid cells and blocks the new ones when the box moved;
// re-blocks every eleventh frame while it rests.
void IO_Box_fn_UpdateGridBlock(OBJ_tdst_GameObject* box);

// Motion.
void IO_Box_fn_PushStep(OBJ_tdst_GameObject* box, i32* finished);
void IO_Box_fn_UpdateBlockedFaces(OBJ_tdst_GameObject* box);
void IO_Box_fn_UpdateDragEffect(OBJ_tdst_GameObject* box);
