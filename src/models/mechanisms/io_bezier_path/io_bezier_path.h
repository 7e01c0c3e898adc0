// The pushable object on a curved path: the hero pushes it along the
// waypoints of a network. Between three consecutive waypoints it follows a
// quadratic Bezier curve; a push within 30 degrees of its facing, forwards
// or backwards, moves the curve parameter by the push length over the
// segment length. At the end of the path it stops for good and notifies up
// to two objects. It registers with the interactive-object hub as type 14.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// Byte positions of the variables.
constexpr u32 IOBEZIER_C_A = 0;            // object: waypoint at the curve start
constexpr u32 IOBEZIER_C_B = 16;           // object: middle waypoint
constexpr u32 IOBEZIER_C_Prev = 20;        // object: start waypoint of the previous segment
constexpr u32 IOBEZIER_C_P2 = 24;          // vector
constexpr u32 IOBEZIER_C_C = 36;           // object: end waypoint
constexpr u32 IOBEZIER_C_P0 = 40;          // vector
constexpr u32 IOBEZIER_C_Ended = 52;       // int: also the owner-key check result at set-up
constexpr u32 IOBEZIER_C_PrevC = 56;       // object
constexpr u32 IOBEZIER_C_PrevP0 = 60;      // vector
constexpr u32 IOBEZIER_C_PrevP2 = 72;      // vector
constexpr u32 IOBEZIER_C_P1 = 84;          // vector
constexpr u32 IOBEZIER_C_Bone2 = 96;       // int: bone object of animation channel 2
constexpr u32 IOBEZIER_C_NotifyTargets = 104;  // object[2] (104, 108)
constexpr u32 IOBEZIER_C_NotifyMode = 112; // int: 104 from the target itself, else 110 from the object
constexpr u32 IOBEZIER_C_AutoPush = 116;   // int
constexpr u32 IOBEZIER_C_Restart = 132;    // int: the next push starts at the path's first waypoint
constexpr u32 IOBEZIER_C_T = 136;          // float: curve parameter
constexpr u32 IOBEZIER_C_Owner = 140;      // int: factory key, -1 none
constexpr u32 IOBEZIER_C_Network = 148;    // network reference word
constexpr u32 IOBEZIER_C_Bone1 = 152;      // int: bone object of animation channel 1
constexpr i32 IOBEZIER_C_HubType = 14;
// cos(30 degrees): a push further off the facing does not move the object.
constexpr float IOBEZIER_C_MinAlignment = 0.866025f;

extern const MOD_tdst_Model IOBEZIER_gst_Model;
u8* IO_BezierPath_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_BezierPath_fn_Restart();
int IO_BezierPath_fn_Init();
int IO_BezierPath_fn_Update();

// out = p0 + 2t (p1 - p0) + t^2 (p0 - 2 p1 + p2), per component.
void IO_BezierPath_GetPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float t, const MATH_tdst_Vector* p0,
                            const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2);
// The push (a world vector) moves the object along the path; moved = 0 when
// it is refused (off the facing, or the path has ended).
void IO_BezierPath_Push(OBJ_tdst_GameObject* object, i32* moved, const MATH_tdst_Vector* push);
void IO_BezierPath_CheckOwnerKey(OBJ_tdst_GameObject* object, i32* out);
void IO_BezierPath_SaveState(OBJ_tdst_GameObject* object);
void IO_BezierPath_GetBones(OBJ_tdst_GameObject* object);
void IO_BezierPath_NotifyEnd(OBJ_tdst_GameObject* object);
