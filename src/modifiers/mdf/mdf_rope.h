// The hanging rope (type 20): a chain of points below its owner, stepped
// once per world update, and the operations the scripts and the hero use
// to grab, swing, turn and let go of it.
#pragma once
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf_data.h"

struct MDF_tdst_Modifier;

// Editor sounds of the rope.
constexpr u32 MDF_C_Rope_SwingSound = 0x60076;
constexpr u32 MDF_C_Rope_LetGoSound = 0x60078;
constexpr u32 MDF_C_Rope_SetSwingSound = 0x60074;

// The sound calls (tests watch them): play on the owner, the play id or -1;
// stop a play id with a fade.
extern i32 (*MDF_gpfn_RopeSound)(OBJ_tdst_GameObject* owner, u32 sound);
extern void (*MDF_gpfn_RopeStopSound)(i32 playId, float fade);

// The position of a point: a bare point's own, an object point's
// translation; null for an object point that is not resolved (such a point
// takes no part in the step).
inline MATH_tdst_Vector* MDF_Rope_PointPos(MDF_tdst_RopePoint* p) {
  if (p->l_Kind == MDF_C_RopePoint_Bare || p->l_Kind == MDF_C_RopePoint_BareStored) return &p->st_BarePos;
  OBJ_tdst_GameObject* o = p->pst_Object.get();
  return (o && o->pst_Matrix) ? OBJ_pst_GetPosition(o) : nullptr;
}
// A point that the step does not move: attached, or the grip while held.
inline bool MDF_Rope_IsFixed(const MDF_tdst_Rope* d, const MDF_tdst_RopePoint* p) {
  return p->l_Kind == MDF_C_RopePoint_Attached ||
         (p->l_Kind == MDF_C_RopePoint_Grip && !(d->ul_Flags & MDF_C_Rope_LetGo));
}

// The value sign rule: negated when exactly one of the bits 0x2 and 0x8 is
// set.
float MDF_Rope_Sign(const MDF_tdst_Rope* data, float value);

// One world step of the rope (the type's Apply).
void MDF_Rope_Step(MDF_tdst_Rope* data, float dt);
// The step's accelerations: gravity, the pull below a held grip and toward
// the grip above it, or the hang toward below the pivot once let go.
void MDF_Rope_Forces(MDF_tdst_Rope* data, float dt);

// The grip, the driver and the turn.
void MDF_Rope_DriveGrip(MDF_tdst_Rope* data, float dt);
void MDF_Rope_Sync(MDF_tdst_Rope* data);
void MDF_Rope_TurnStep(MDF_tdst_Rope* data, float dt);

// The script-visible operations.
void MDF_Rope_Grab(MDF_tdst_Rope* data, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction);
void MDF_Rope_Drop(MDF_tdst_Rope* data);
void MDF_Rope_LetGo(MDF_tdst_Rope* data);
void MDF_Rope_StartSwing(MDF_tdst_Rope* data, float direction);
void MDF_Rope_SetSwing(MDF_tdst_Rope* data, i32 direction, float accelerationTime, float ramp, float phaseTime);
void MDF_Rope_Reverse(MDF_tdst_Rope* data, i32 bOn);
void MDF_Rope_SetTurnDirection(MDF_tdst_Rope* data, const MATH_tdst_Vector* direction, float totalTime,
                               float accelerationTime);
void MDF_Rope_SetTurnFactor(MDF_tdst_Rope* data, float factor);
float MDF_Rope_GetTurnSpeed(const MDF_tdst_Rope* data);
float MDF_Rope_GetSwingSpeed(const MDF_tdst_Rope* data);
float MDF_Rope_GetSwingPos(const MDF_tdst_Rope* data);
float MDF_Rope_GetAmplitude(const MDF_tdst_Rope* data);
float MDF_Rope_GetRamp(const MDF_tdst_Rope* data);
i32 MDF_Rope_HasCrossed(const MDF_tdst_Rope* data);
// 3 when an attached point comes at or after the object's point, else 1.
i32 MDF_Rope_IsAttachedBelow(MDF_tdst_Rope* data, OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* MDF_Rope_GetPivot(MDF_tdst_Rope* data, OBJ_tdst_GameObject* object);
void MDF_Rope_AddAccel(MDF_tdst_Rope* data, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* accel);
// 1 when let go and the first grip lies within d of its saved position.
i32 MDF_Rope_IsGripBack(MDF_tdst_Rope* data, float d);
float MDF_Rope_GetPivotDistance(MDF_tdst_Rope* data, i32 index);
