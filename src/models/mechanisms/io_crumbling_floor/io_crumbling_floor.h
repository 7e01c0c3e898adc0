// The crumbling floor: one controller object drives up to 25 groups of up
// to 10 plain piece objects. An actor stepping on an armed group starts it
// crumbling (message 2/700 to the actor, sounds, an effect, the pieces
// shaking); after a delay, or at once when nobody stands on it any more,
// the group's pieces fall under gravity onto the ground found below each of
// them at set-up, spinning if asked to, and may block the navigation grid
// and vanish when landed. Fallen groups are kept under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 IOCRUMBLE_C_NbGroups = 25;
constexpr i32 IOCRUMBLE_C_NbPieces = 10;

// Byte positions of the controller's variables (arrays: of their header).
// [g][p] arrays have the header words {25, 10}: element (p, g).
constexpr u32 IOCRUMBLE_C_Active = 0;                // int: the run starts at set-up; set by message 110
constexpr u32 IOCRUMBLE_C_Stopped = 4;               // int: set by message 111
constexpr u32 IOCRUMBLE_C_GroupStates = 8;           // int[25]: state bits 0-9, flags bits 13-15
constexpr u32 IOCRUMBLE_C_GroupTimes = 112;          // float[25]: start of the crumble
constexpr u32 IOCRUMBLE_C_DropCollision = 216;       // int
constexpr u32 IOCRUMBLE_C_PreviousPositions = 220;   // vector[25][10]
constexpr u32 IOCRUMBLE_C_CrumbleDelay = 3228;       // float: seconds
constexpr u32 IOCRUMBLE_C_StartSoundMode = 3232;     // int
constexpr u32 IOCRUMBLE_C_SpinSpeeds = 3240;         // float[25][10]
constexpr u32 IOCRUMBLE_C_PieceCounts = 4248;        // int[25]
constexpr u32 IOCRUMBLE_C_CrumbleAtStart = 4352;     // int
constexpr u32 IOCRUMBLE_C_DebugDisplay = 4356;       // int
constexpr u32 IOCRUMBLE_C_AlwaysOccupied = 4360;     // int
constexpr u32 IOCRUMBLE_C_FallSpeedMode = 4364;      // int: 0, 1, 2
constexpr u32 IOCRUMBLE_C_GroupBoxes = 4368;         // vector[25][2]: minimum (0) and maximum (1) corner
constexpr u32 IOCRUMBLE_C_LoopSoundMode = 4976;      // int
constexpr u32 IOCRUMBLE_C_Pieces = 4980;             // object[25][10]
constexpr u32 IOCRUMBLE_C_HideWhenLanded = 5988;     // int
constexpr u32 IOCRUMBLE_C_CrumbleEffect = 5992;      // object
constexpr u32 IOCRUMBLE_C_BlockGrid = 5996;          // int
constexpr u32 IOCRUMBLE_C_NoShake = 6000;            // int[25]
constexpr u32 IOCRUMBLE_C_CrumbleAxisA = 6104;       // vector
constexpr u32 IOCRUMBLE_C_FallSoundMode = 6116;      // int
constexpr u32 IOCRUMBLE_C_RayHeight = 6120;          // float
constexpr u32 IOCRUMBLE_C_FallSpeed = 6124;          // float
constexpr u32 IOCRUMBLE_C_CrumbleAxisB = 6128;       // vector
constexpr u32 IOCRUMBLE_C_FallSound = 6140;          // int
constexpr u32 IOCRUMBLE_C_LoopSound = 6144;          // int
constexpr u32 IOCRUMBLE_C_Owner = 6148;              // int: factory key, -1 none
constexpr u32 IOCRUMBLE_C_RandomDelay = 6152;        // int
constexpr u32 IOCRUMBLE_C_CrumbleAxisC = 6156;       // vector
constexpr u32 IOCRUMBLE_C_FallEffect = 6168;         // object
constexpr u32 IOCRUMBLE_C_LandSoundMode = 6172;      // int
constexpr u32 IOCRUMBLE_C_GroupSoundFlags = 6176;    // int[25]: bit 13 loop sound playing
constexpr u32 IOCRUMBLE_C_LandAxisA = 6280;          // vector
constexpr u32 IOCRUMBLE_C_RectMin = 6292;            // vector: scratch corner of the grid calls
constexpr u32 IOCRUMBLE_C_SpinAxes = 6304;           // vector[25][10]
constexpr u32 IOCRUMBLE_C_GroupCount = 9312;         // int
constexpr u32 IOCRUMBLE_C_FallAccelerations = 9316;  // float[25][10]
constexpr u32 IOCRUMBLE_C_FallAxisA = 10324;         // vector
constexpr u32 IOCRUMBLE_C_LandEffect = 10336;        // object
constexpr u32 IOCRUMBLE_C_LandAxisB = 10340;         // vector
constexpr u32 IOCRUMBLE_C_RectMax = 10352;           // vector
constexpr u32 IOCRUMBLE_C_StartSound = 10364;        // int
constexpr u32 IOCRUMBLE_C_StopSound = 10368;         // int
constexpr u32 IOCRUMBLE_C_LandSound = 10372;         // int
constexpr u32 IOCRUMBLE_C_FallDepth = 10376;         // float: length of the ground ray
constexpr u32 IOCRUMBLE_C_LandPoints = 10380;        // vector[25][10]
constexpr u32 IOCRUMBLE_C_LandNormals = 13388;       // vector[25][10]
constexpr u32 IOCRUMBLE_C_FallAxisB = 16396;         // vector
constexpr u32 IOCRUMBLE_C_LandAxisC = 16408;         // vector
constexpr u32 IOCRUMBLE_C_SpecialActorTriggers = 16420;  // int
constexpr u32 IOCRUMBLE_C_FallAxisC = 16424;         // vector
constexpr u32 IOCRUMBLE_C_NoLandEffect = 16436;      // int

// Group states (bits 0-9 of a state word).
constexpr i32 IOCRUMBLE_C_Empty = 0, IOCRUMBLE_C_Armed = 1, IOCRUMBLE_C_CrumbleStarts = 2, IOCRUMBLE_C_Crumbling = 4,
              IOCRUMBLE_C_FallStarts = 8, IOCRUMBLE_C_Falling = 16, IOCRUMBLE_C_Landed = 32,
              IOCRUMBLE_C_Finishing = 64, IOCRUMBLE_C_Done = 128;
constexpr i32 IOCRUMBLE_C_StateMask = 0x3FF, IOCRUMBLE_C_FlagsMask = 0xE000, IOCRUMBLE_C_LoopFlag = 0x2000;

// Byte position of element g of a [25] array, of element (p, g) of a
// [25][10] array, of corner c of group g's box.
constexpr u32 IOCRUMBLE_At(u32 array, i32 g) { return array + 4 + 4 * static_cast<u32>(g); }
constexpr u32 IOCRUMBLE_At(u32 array, i32 g, i32 p, u32 size) {
  return array + 8 + size * static_cast<u32>(p + IOCRUMBLE_C_NbPieces * g);
}
constexpr u32 IOCRUMBLE_BoxAt(i32 g, i32 corner) {
  return IOCRUMBLE_C_GroupBoxes + 8 + 12 * static_cast<u32>(corner + 2 * g);
}

extern const MOD_tdst_Model IOCRUMBLE_gst_Model;
u8* IO_CrumblingFloor_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_CrumblingFloor_Init();
int IO_CrumblingFloor_Messages();
int IO_CrumblingFloor_Run();
int IO_CrumblingFloor_Resync();
int IO_CrumblingFloor_OnSave();

// The piece at its initial position raised by the group's shake.
void IO_CrumblingFloor_ShakePiece(OBJ_tdst_GameObject* floor, i32 g, i32 p);
// Type flag 8 set (falling) or cleared on every piece of the group.
void IO_CrumblingFloor_SetGroupFalling(OBJ_tdst_GameObject* floor, i32 g, i32 falling);
// One bit per group (state above 1), group 0 in the highest used bit, as
// the owner key's factory integer.
void IO_CrumblingFloor_SaveState(OBJ_tdst_GameObject* floor);
// The saved groups made done, their pieces on their land points.
void IO_CrumblingFloor_RestoreState(OBJ_tdst_GameObject* floor);
