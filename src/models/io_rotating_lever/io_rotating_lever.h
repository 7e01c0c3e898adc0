// The rotating lever: a capstan or wheel that an actor turns about the
// vertical axis within two limits. It registers with the interactive-object
// hub, saves its angle and flags under its owner key, and answers the hero
// (where to hold it, how far it turns this frame, whether it may turn).
//
// Procedures take the lever first; out arguments are written only when the
// lever's variables bind (GetHoldDistance answers for any object).
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the lever's variables.
constexpr u32 IOLEVER_C_LimitA = 0;        // float: reached turning positively (degrees in the data)
constexpr u32 IOLEVER_C_LimitB = 8;        // float: reached turning negatively
constexpr u32 IOLEVER_C_SavedAux = 12;     // float: second saved value
constexpr u32 IOLEVER_C_Flags = 16;        // int: flag bits below
constexpr u32 IOLEVER_C_Angle = 20;        // float: current angle about the vertical axis
constexpr u32 IOLEVER_C_RegisterAtHub = 80;// int
constexpr u32 IOLEVER_C_HubKey = 92;       // int: key number in the hub's key table
constexpr u32 IOLEVER_C_CountB = 100;      // int
constexpr u32 IOLEVER_C_LeverType = 104;   // int: 0, 1 or 2
constexpr u32 IOLEVER_C_BaseSight = 112;   // vector: sight at set-up
constexpr u32 IOLEVER_C_Owner = 232;       // int: factory key, -1 none
constexpr u32 IOLEVER_C_ListA = 240;       // object[10]
constexpr u32 IOLEVER_C_FreeTurn = 280;    // int
constexpr u32 IOLEVER_C_ListB = 292;       // object[10]
constexpr u32 IOLEVER_C_TurnKind = 336;    // int: 1 slow lever
constexpr u32 IOLEVER_C_CountA = 344;      // int
constexpr i32 IOLEVER_C_NbList = 10;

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

// Turns the lever towards the angle (limits, blocking and sounds are its own).
void IO_RotatingLever_Rotate(OBJ_tdst_GameObject* lever, i32* out, float angle, i32 flag);

