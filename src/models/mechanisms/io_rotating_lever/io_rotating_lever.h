// The rotating lever: a capstan or wheel that an actor turns about the
// vertical axis within two limits. It registers with the interactive-object
// hub, saves its angle and flags under its owner key, and answers the hero
// (where to hold it, how far it turns this frame, whether it may turn).
//
// Procedures take the lever first; out arguments are written only when the
// lever's variables bind (GetHoldDistance answers for any object).
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the lever's variables.
// The lever shares the target list's layout (delays at 24, target count at
// 100, the on/off action tables, targets at 288, enable at 400), so the
// target-list procedures serve it.
constexpr u32 IOLEVER_C_LimitA = 0;        // float: upper limit, reached turning positively (degrees in the data)
constexpr u32 IOLEVER_C_Left = 4;          // float: turn left over by the last rotation
constexpr u32 IOLEVER_C_LimitB = 8;        // float: lower limit, reached turning negatively
constexpr u32 IOLEVER_C_SavedAux = 12;     // float: next quarter-turn stop (snap mode), saved
constexpr u32 IOLEVER_C_Flags = 16;        // int: flag bits below
constexpr u32 IOLEVER_C_Angle = 20;        // float: current angle about the vertical axis
constexpr u32 IOLEVER_C_SoundLeaveUpper = 68, IOLEVER_C_SoundReachLower = 72, IOLEVER_C_SoundReachUpper = 84,
              IOLEVER_C_SoundStop = 88, IOLEVER_C_SoundLeaveLower = 172, IOLEVER_C_SoundForward = 348,
              IOLEVER_C_SoundBackward = 352;  // sound ids, 0 none
constexpr u32 IOLEVER_C_RegisterAtHub = 80;// int
constexpr u32 IOLEVER_C_HubKey = 92;       // int: key number in the hub's key table
constexpr u32 IOLEVER_C_CountB = 100;      // int
constexpr u32 IOLEVER_C_LeverType = 104;   // int: 0, 1 or 2
constexpr u32 IOLEVER_C_NotifyUse = 108;   // int: taking hold and letting go are told to the targets
constexpr u32 IOLEVER_C_BaseSight = 112;   // vector: sight at set-up
constexpr u32 IOLEVER_C_SoundMode = 168;   // int: passed with every sound
constexpr u32 IOLEVER_C_RateFactor = 180;  // float: turn message rate per radian left
constexpr u32 IOLEVER_C_Owner = 232;       // int: factory key, -1 none
constexpr u32 IOLEVER_C_ListA = 240;       // object[10]: receivers of the turn message
constexpr u32 IOLEVER_C_FreeTurn = 280;    // int: turn message as a rate (else as a ratio)
constexpr u32 IOLEVER_C_BlockingLimit = 284;  // int: 1 the upper limit blocks, 2 the lower
constexpr u32 IOLEVER_C_ListB = 292;       // object[10]: the targets (elements of the array at 288)
constexpr u32 IOLEVER_C_UseStart = 332;    // float: game time the delayed use notice started
constexpr u32 IOLEVER_C_TurnKind = 336;    // int: 1 slow lever turning in quarter turns
constexpr u32 IOLEVER_C_CountA = 344;      // int
constexpr u32 IOLEVER_C_UseDelay = 404;    // float: seconds before the use notice, 0 or below at once
constexpr i32 IOLEVER_C_NbList = 10;

constexpr i32 IOLEVER_C_FlagInUse = 0x1, IOLEVER_C_FlagTurning = 0x2;
constexpr i32 IOLEVER_C_FlagModel = 0x4, IOLEVER_C_FlagAtLimitA = 0x8, IOLEVER_C_FlagAtLimitB = 0x10,
              IOLEVER_C_FlagBlocked = 0x20;
// The hub's registry type of levers.
constexpr i32 IOLEVER_C_HubType = 2;
// Degrees in the data to radians.
constexpr float IOLEVER_C_DegToRad = 0.017453f;

extern const MOD_tdst_Model IOLEVER_gst_Model;
u8* IO_RotatingLever_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_RotatingLever_fn_Init();
int IO_RotatingLever_fn_Messages();
int IO_RotatingLever_fn_Register();
int IO_RotatingLever_fn_OnRemove();

// Angle and flags back from the factory record of the owner key.
void IO_RotatingLever_LoadState(OBJ_tdst_GameObject* lever);
void IO_RotatingLever_SaveState(OBJ_tdst_GameObject* lever);

// Where along the lever's edge the actor holds it: 1.2 for lever types 0-2.
void IO_RotatingLever_GetHoldDistance(OBJ_tdst_GameObject* lever, float* out);
// New limits around the current angle: a negative argument blocks that side
// at the current angle, 0 sets the absolute limit 0.
void IO_RotatingLever_SetAngleLimits(OBJ_tdst_GameObject* lever, float a, float b);
// Puts the actor the distance along the lever's sight line from the lever
// and the distance across off that line, facing it.
void IO_RotatingLever_PlaceActor(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float along,
                                 float across);
void IO_RotatingLever_SetBlocked(OBJ_tdst_GameObject* lever, i32 blocked);
// The angle the actor turns the lever this frame (direction 1 pushes).
void IO_RotatingLever_GetTurnStep(OBJ_tdst_GameObject* lever, float* out, OBJ_tdst_GameObject* actor, float unused,
                                  i32 direction);
// Whether the lever may turn when pushed along the direction.
void IO_RotatingLever_CanTurn(OBJ_tdst_GameObject* lever, i32* out, const MATH_tdst_Vector* direction);
void IO_RotatingLever_IsFlag4Set(OBJ_tdst_GameObject* lever, i32* out);

// Claims the lever for the actor: 1 when it was free (its targets are told
// at once or after the use delay), 0 when it was already in use.
void IO_RotatingLever_TryUse(OBJ_tdst_GameObject* lever, i32* out);
// Turns the lever by delta radians within its limits (in quarter turns for a
// slow lever) and answers the part of delta that was used: delta less what
// went past a limit or the quarter-turn stop. With notify the receivers get
// the turn message.
void IO_RotatingLever_Rotate(OBJ_tdst_GameObject* lever, float* out, float delta, i32 notify);
// Lets the lever go: a turn in progress stops with its sound and the
// release notice; the targets are told or the pending use notice dropped.
void IO_RotatingLever_Release(OBJ_tdst_GameObject* lever, i32* out);

