/*
 * Gives AI scripts access to the modifiers carried by game objects, in two layers. The handlers
 * built with the H macro take a script call's operands, last argument first, call a plain C++
 * function or look the modifier data up themselves, push a result if there is one, and return
 * Next(node). The plain functions find the modifier through the small lookup helpers at the top
 * and then write its fields or call the MDF_ routines. Where a modifier sits depends on its kind:
 * ropes are looked up on the initial father, chains mainly on the current father, trails on the
 * object and its bones, and the rest on the object itself. No state is kept here between calls;
 * what a script sets stays in the modifier data.
 */
#include "ai/library/ai_mdf.h"

#include "ai/library/ai_frame.h"
#include "ai/library/ai_obj.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_bridge.h"
#include "modifiers/mdf/mdf_rope.h"
#include "modifiers/mdf/mdf_softbody.h"

using namespace ailib;

namespace {

// Fallback result of AI_EvalFunc_MDFType25GetVector_C when the object has no type-25 data.
constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};

// Yields null when the object is null, has no hierarchy part or has no initial father, so callers
// can chain it without tests. The initial father is a separate link from the one FatherOf reads,
// and the two may name different objects.
OBJ_tdst_GameObject* InitialFatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
  return h ? h->pst_InitialFather.get() : nullptr;
}

// Reads the current father. The chain functions use this one, so they follow the object when its
// father changes, while the rope lookup goes by the initial father.
OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
  return h ? h->pst_Father.get() : nullptr;
}

// Every modifier of a type on the object, in list order.
template <class F>
void ForEachOfType(OBJ_tdst_GameObject* o, u32 type, F f) {
  // Only the pointer is tested, not the identity flags that HasBehaviour also checks.
  if (!o || !o->pst_Behaviour) return;
  MDF_tdst_Modifier* m = o->pst_Behaviour->pst_Modifiers.get();
  // The counter caps the walk at MDF_C_MaxListWalk links, so a list that loops back on itself
  // still ends; modifiers beyond the cap are not visited. The next link is read after f has run,
  // so f must not free or unlink the modifier it is given.
  for (i32 i = 0; m && i < MDF_C_MaxListWalk; ++i, m = m->pst_Next.get())
    if (MDF_GetTypeId(m) == static_cast<int>(type)) f(m);
}

template <class T>
T* FirstData(OBJ_tdst_GameObject* o, u32 type) {
  // The cast to T is unchecked: the caller has to pair the type number with the matching data
  // struct. A null result covers both a missing modifier and a modifier without data.
  MDF_tdst_Modifier* m = MDF_FindModifier(o, static_cast<int>(type), true, 0);
  return m ? static_cast<T*>(m->p_Data.get()) : nullptr;
}

// The rope the object hangs on: the type-20 data of its initial father.
MDF_tdst_Rope* RopeOf(OBJ_tdst_GameObject* o) { return MDF_GetRopeData(InitialFatherOf(o)); }

// The object and, when it is animated, every bone of its skeleton.
template <class F>
void ForEachWithBones(OBJ_tdst_GameObject* o, F f) {
  if (!o) return;
  // The object comes before its bones, and this order decides which trail AI_MDFType9GetValue
  // reports.
  f(o);
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return;
  GRP_tdst_Group* skeleton = ANI_pst_GetSkeleton(o);
  TAB_tdst_Table* table = skeleton ? skeleton->pst_AllObjects.get() : nullptr;
  if (!table || !table->pul_Base) return;
  // Each key holds an object address stored as a word. Zero keys and entries marked empty can lie
  // between used ones, so they are skipped instead of ending the loop.
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e) {
    if (!e->ul_Key || TAB_IsEmptyEntry(e->ul_Key)) continue;
    f(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
  }
}

// Every trail (type 9) of the object and its bones whose trail id matches
// (-1: all), in that order.
template <class F>
void ForEachType9(OBJ_tdst_GameObject* o, i32 dataId, F f) {
  // The id is compared as a signed number so that -1 can serve as the wildcard. Modifiers whose
  // data pointer is null are passed over, so f can use d without a test.
  ForEachWithBones(o, [&](OBJ_tdst_GameObject* x) {
    ForEachOfType(x, MDF_C_Type_Trail, [&](MDF_tdst_Modifier* m) {
      auto* d = static_cast<MDF_tdst_Trail*>(m->p_Data.get());
      if (d && (dataId == -1 || static_cast<i32>(d->ul_TrailId) == dataId)) f(m, d);
    });
  });
}

// Looks at the object alone, not at its bones, and gives null when there is no point cloud to work
// on.
MDF_tdst_PointCloud* Type11Of(OBJ_tdst_GameObject* o) {
  return FirstData<MDF_tdst_PointCloud>(o, MDF_C_Type_PointCloud);
}

// The point-cloud layer of a script index; null outside the layers.
MDF_tdst_PointCloudLayer* Type11Layer(OBJ_tdst_GameObject* o, i32 index) {
  // The index comes straight from a script, so both ends are tested before the array is touched: 0
  // to MDF_C_PointCloudLayers - 1 is accepted, and a negative or larger index makes the setter do
  // nothing.
  MDF_tdst_PointCloud* d = Type11Of(o);
  if (!d || index < 0 || index >= MDF_C_PointCloudLayers) return nullptr;
  return &d->ast_Layers[index];
}

// ForEachOfType cannot be stopped early, so the test on found keeps the first match in list order
// and ignores later overlays with the same id. Unlike the trail lookup, -1 is no wildcard here and
// bones are not searched.
MDF_tdst_Overlay* Type23Of(OBJ_tdst_GameObject* o, i32 dataId) {
  MDF_tdst_Overlay* found = nullptr;
  ForEachOfType(o, MDF_C_Type_Overlay, [&](MDF_tdst_Modifier* m) {
    auto* d = static_cast<MDF_tdst_Overlay*>(m->p_Data.get());
    if (!found && d && static_cast<i32>(d->ul_DataId) == dataId) found = d;
  });
  return found;
}

// Gives the modifier itself and not its data, because the MDF_Type31_ routines take the modifier.
MDF_tdst_Modifier* Type31Modifier(OBJ_tdst_GameObject* o) { return MDF_FindType31(o); }

// Builds a matrix from three axes and a translation with a scale of one on each axis. The
// translation comes first here but after the axes in MATH_MakeMatrix; all are vector pointers, so
// the compiler would not notice a swap.
void MakeMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* t, const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                const MATH_tdst_Vector* z) {
  const MATH_tdst_Vector one{1.0f, 1.0f, 1.0f};
  MATH_MakeMatrix(m, x, y, z, t, &one, 1.0f, 6);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ropes.

float AI_EvalFunc_MDFRopeGetSwingSpeed_C(OBJ_tdst_GameObject* object) {
  return MDF_Rope_GetSwingSpeed(RopeOf(object));
}

// This is the call that reaches MDF_Rope_StartSwing; the script function named StartSwing goes to
// MDF_Rope_LetGo instead.
void AI_MDFRopeSwing(OBJ_tdst_GameObject* object, float direction) {
  MDF_Rope_StartSwing(RopeOf(object), direction);
}

// The value comes from MDF_Rope_HasCrossed; no tally is kept here.
i32 AI_MDFRopeGetSwingCount(OBJ_tdst_GameObject* object) { return MDF_Rope_HasCrossed(RopeOf(object)); }

void AI_EvalFunc_MDFRopePush_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction, float a, float b) {
  MDF_Rope_SetTurnDirection(RopeOf(object), direction, a, b);
}

void AI_EvalFunc_MDFRopeGrab_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* toward) {
  MDF_Rope_Grab(RopeOf(object), object, toward);
}

void AI_EvalFunc_MDFRopeRelease_C(OBJ_tdst_GameObject* object) { MDF_Rope_Drop(RopeOf(object)); }

// Returns the masked flag word, so a set flag comes back as the value of MDF_C_Rope_Turning and
// not necessarily as 1. Without a rope the answer is 0, the same as for a clear flag.
i32 AI_EvalFunc_MDFRopeTestFlag10_C(OBJ_tdst_GameObject* object) {
  MDF_tdst_Rope* d = RopeOf(object);
  return d ? static_cast<i32>(d->ul_Flags & MDF_C_Rope_Turning) : 0;
}

// Both the rope and the object are passed on, since the answer concerns this object's place on a
// rope it may share with others.
i32 AI_EvalFunc_MDFRopeGetAttachState_C(OBJ_tdst_GameObject* object) {
  MDF_tdst_Rope* d = RopeOf(object);
  return d ? MDF_Rope_IsAttachedBelow(d, object) : 0;
}

void AI_EvalFunc_MDFRopeStartSwing_C(OBJ_tdst_GameObject* object) { MDF_Rope_LetGo(RopeOf(object)); }

float AI_EvalFunc_MDFRopeGetLength_C(OBJ_tdst_GameObject* object) {
  MDF_tdst_Rope* d = RopeOf(object);
  // An object that does not hang on a rope may carry the rope itself, so its own data is tried
  // second. The other rope functions have no such fallback. The length is the segment length times
  // the number of points: 0.5 with 8 points gives 4.0.
  if (!d) d = MDF_GetRopeData(object);
  return d ? d->f_SegmentLength * static_cast<float>(d->ul_NbPoints) : 0.0f;
}

OBJ_tdst_GameObject* AI_EvalFunc_MDFRopeGetAttached_C(OBJ_tdst_GameObject* object) {
  return MDF_Rope_GetPivot(RopeOf(object), object);
}

void AI_EvalFunc_MDFRopeSetPullFactor_C(OBJ_tdst_GameObject* object, float factor) {
  MDF_Rope_SetTurnFactor(RopeOf(object), factor);
}

// The answer comes from MDF_Rope_IsGripBack, with the distance handed on unchanged.
i32 AI_EvalFunc_MDFRopePivotWithin_C(OBJ_tdst_GameObject* object, float distance) {
  return MDF_Rope_IsGripBack(RopeOf(object), distance);
}

void AI_EvalFunc_MDFRopeHoldPivot_C(OBJ_tdst_GameObject* object, i32 bOn) { MDF_Rope_Reverse(RopeOf(object), bOn); }

float AI_EvalFunc_MDFRopeGetPullSpeed_C(OBJ_tdst_GameObject* object) { return MDF_Rope_GetTurnSpeed(RopeOf(object)); }

void AI_EvalFunc_MDFRopeAddOffset_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* offset) {
  MDF_Rope_AddAccel(RopeOf(object), object, offset);
}

void AI_EvalFunc_MDFRopeSetSwing_C(OBJ_tdst_GameObject* object, i32 direction, float a, float b, float c) {
  MDF_Rope_SetSwing(RopeOf(object), direction, a, b, c);
}

// Mind the crossed names: this returns the rope's amplitude, while
// AI_EvalFunc_MDFRopeGetAmplitude_C returns its ramp.
float AI_EvalFunc_MDFRopeGetMaxAngle_C(OBJ_tdst_GameObject* object) { return MDF_Rope_GetAmplitude(RopeOf(object)); }

float AI_EvalFunc_MDFRopeGetSwingRatio_C(OBJ_tdst_GameObject* object) {
  return MDF_Rope_GetSwingPos(RopeOf(object));
}

float AI_EvalFunc_MDFRopeGetAmplitude_C(OBJ_tdst_GameObject* object) { return MDF_Rope_GetRamp(RopeOf(object)); }

// ---------------------------------------------------------------------------
// Chains.

void AI_MDFChainSetOff(OBJ_tdst_GameObject* object, i32, i32 value) {
  auto set = [&](MDF_tdst_Modifier* m) {
    // The inactive bit is cleared first and the value is then ORed in whole. A value of 0
    // therefore switches the chain on, and MDF_C_Modifier_Inactive switches it off; other bits in
    // the value would land in the flags too.
    m->ul_Flags = (m->ul_Flags & ~MDF_C_Modifier_Inactive) | static_cast<u32>(value);
  };
  // Chains on the object and on its father are both switched, so a script can name either the
  // carrier or an element of the chain. The push, lift and clear functions below go to the father
  // only.
  ForEachOfType(object, MDF_C_Type_Chain, set);
  ForEachOfType(FatherOf(object), MDF_C_Type_Chain, set);
}

void AI_MDFChainPushLift(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push, float amount) {
  // The modifier belongs to the father and the object is handed over as well, so that the routine
  // can tell which element of the chain is meant. With no father nothing happens.
  ForEachOfType(FatherOf(object), MDF_C_Type_Chain, [&](MDF_tdst_Modifier* m) {
    MDF_ParticleChain_AddWeightAndImpulse(static_cast<MDF_tdst_ParticleChain*>(m->p_Data.get()), object, push,
                                          amount);
  });
}

void AI_MDFChainPush(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push) {
  ForEachOfType(FatherOf(object), MDF_C_Type_Chain, [&](MDF_tdst_Modifier* m) {
    MDF_ParticleChain_AddImpulse(static_cast<MDF_tdst_ParticleChain*>(m->p_Data.get()), object, push);
  });
}

void AI_MDFChainLift(OBJ_tdst_GameObject* object, float amount) {
  ForEachOfType(FatherOf(object), MDF_C_Type_Chain, [&](MDF_tdst_Modifier* m) {
    MDF_ParticleChain_AddWeight(static_cast<MDF_tdst_ParticleChain*>(m->p_Data.get()), object, amount);
  });
}

void AI_MDFChainClearForces(OBJ_tdst_GameObject* object) {
  // Takes no element: the call is made once for each chain modifier of the father and concerns the
  // chain as a whole, so siblings on the same chain are affected as well.
  ForEachOfType(FatherOf(object), MDF_C_Type_Chain, [&](MDF_tdst_Modifier* m) {
    MDF_ParticleChain_ClearForces(static_cast<MDF_tdst_ParticleChain*>(m->p_Data.get()));
  });
}

// ---------------------------------------------------------------------------
// Soft bodies (behaviour part required).

namespace {
// The identity flag is tested before pst_Behaviour is read, so the order of the three tests
// matters: an object without the extended part is turned away first.
bool HasBehaviour(OBJ_tdst_GameObject* o) {
  return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && o->pst_Behaviour;
}
}  // namespace

OBJ_tdst_GameObject* AI_EvalFunc_MDFSoftBodyGetObject_C(OBJ_tdst_GameObject* object) {
  return HasBehaviour(object) ? MDF_SoftBody_GetLastHitObject(object) : nullptr;
}

float AI_EvalFunc_MDFSoftBodyGetStretch_C(OBJ_tdst_GameObject* object) {
  return HasBehaviour(object) ? MDF_SoftBody_GetMeanStretch(object) : 0.0f;
}

void AI_EvalFunc_MDFSoftBodySetVectors_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* first,
                                         const MATH_tdst_Vector* second) {
  if (HasBehaviour(object)) MDF_SoftBody_SetWind(object, first, second);
}

void AI_EvalFunc_MDFSoftBodyReinit_C(OBJ_tdst_GameObject* object) {
  if (!HasBehaviour(object)) return;
  // Only the modifier that the search returns is restarted; further soft bodies on the same object
  // are left as they are.
  if (MDF_tdst_Modifier* m = MDF_FindModifier(object, MDF_C_Type_SoftBody, true, 0)) MDF_SoftBody_Reinit(m);
}

// ---------------------------------------------------------------------------
// Type 9.

void AI_EvalFunc_MDFType9Enable_C(OBJ_tdst_GameObject* object, i32 dataId, i32 bEnable) {
  // Works on the modifier's own flags, not on the trail data, and covers each matching trail of
  // the object and its bones. Any nonzero bEnable switches on, the reverse sense of the value in
  // AI_MDFChainSetOff.
  ForEachType9(object, dataId, [&](MDF_tdst_Modifier* m, MDF_tdst_Trail*) {
    if (bEnable) m->ul_Flags &= ~MDF_C_Modifier_Inactive;
    else m->ul_Flags |= MDF_C_Modifier_Inactive;
  });
}

void AI_MDFType9SetValue(OBJ_tdst_GameObject* object, i32 dataId, i32 entryId, float value) {
  // The entries are the trail's points: the gizmo index is the entry id,
  // the width its value.
  ForEachType9(object, dataId, [&](MDF_tdst_Modifier*, MDF_tdst_Trail* d) {
    MDF_tdst_TrailPoint* e = d->pst_Points.get();
    // An entryId of -1 sets the width of every point. Otherwise each point with that gizmo index
    // is set, without stopping at the first, so points that share a gizmo change together. A trail
    // without points is skipped by the test on e.
    for (u32 i = 0; e && i < d->ul_NbPoints; ++i)
      if (entryId == -1 || e[i].ul_Gizmo == static_cast<u32>(entryId)) e[i].f_Width = value;
  });
}

i32 AI_MDFType9GetValue(OBJ_tdst_GameObject* object, i32 dataId) {
  bool found = false;
  i32 value = -1;
  ForEachType9(object, dataId, [&](MDF_tdst_Modifier*, MDF_tdst_Trail* d) {
    // The walk runs to its end in any case, so this test keeps the first trail's value from being
    // overwritten by later ones.
    if (found) return;
    found = true;
    // Reads the trail's own l_Value, not the point widths that AI_MDFType9SetValue writes, so the
    // two are not a matching pair.
    value = d->l_Value;
  });
  return value;
}

// ---------------------------------------------------------------------------
// Type 23.

void AI_MDFType23SetFlag(OBJ_tdst_GameObject* object, i32 dataId, i32 bit, i32 value) {
  MDF_tdst_Overlay* d = Type23Of(object, dataId);
  // Scripts may reach bits 0 to 11 only. The test also keeps the shift below in range, since
  // shifting by a negative count is undefined.
  if (!d || bit < 0 || bit > 11) return;
  const u32 mask = 1u << bit;
  // Only the lowest bit of value counts, so 2 clears the flag just as 0 does. With bit 3 the mask
  // is 8: flags of 5 become 13 when set, and 13 goes back to 5 when cleared.
  d->ul_Flags = (value & 1) ? (d->ul_Flags | mask) : (d->ul_Flags & ~mask);
}

void AI_EvalFunc_MDFType23SetParam_C(OBJ_tdst_GameObject* object, i32 dataId, i32 parameter, float value) {
  MDF_tdst_Overlay* d = Type23Of(object, dataId);
  if (d && parameter >= 0 && parameter < MDF_C_OverlayNbParams) d->af_Param[parameter] = value;
}

void AI_EvalFunc_MDFType23SetWord_C(OBJ_tdst_GameObject* object, i32 dataId, i32 which, i32 value) {
  MDF_tdst_Overlay* d = Type23Of(object, dataId);
  if (!d) return;
  // One script call serves several fields: 0 to 2 double as the colour index, 3 to 5 pick the mode
  // and the two counts, and any other selector is ignored. The value is stored as given, with no
  // range test.
  switch (which) {
    case 0:
    case 1:
    case 2: d->aul_Colour[which] = static_cast<u32>(value); break;
    case 3: d->ul_Mode = static_cast<u32>(value); break;
    case 4: d->ul_CountA = static_cast<u32>(value); break;
    case 5: d->ul_CountB = static_cast<u32>(value); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Type 25.

void AI_EvalFunc_MDFType25Reach_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  if (!object || !object->pst_Matrix) return;
  // The order of these three steps matters. The global matrix is brought up to date first, then
  // only its translation is replaced, and the local matrix is derived last; without that last step
  // the next update from local would undo the move.
  OBJ_ComputeGlobalFromLocalRecursive(object);
  OBJ_SetTranslation(object, position);
  OBJ_ComputeLocalFromGlobal(object);
  MDF_tdst_IKChain* d = FirstData<MDF_tdst_IKChain>(object, MDF_C_Type_Reach);
  // The object has already been moved by this point, so a script can use the call on an object
  // without the modifier and still get the new position.
  if (!d) return;
  // The chain is set up on first use: pst_End is null until then, and the solver must not run
  // before it is known.
  if (!d->pst_End) MDF_IKChain_Init(object, d);
  MDF_IKChain_Solve(d);
}

// Sets the position of the given object only; the chain is not solved here, in contrast to
// AI_EvalFunc_MDFType25Reach_C.
void AI_MDFType25SetBonePosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  AI_EvalFunc_OBJSetPosition_C(object, position);
}

// Writes to out in both cases, which lets the handler pass a vector it has not initialised. The
// result is the translation of the chain's stored end matrix, so it is as recent as the last
// update of that matrix.
void AI_EvalFunc_MDFType25GetVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  MDF_tdst_IKChain* d = FirstData<MDF_tdst_IKChain>(object, MDF_C_Type_Reach);
  *out = d ? d->st_EndMatrix.T : kZero;
}

// ---------------------------------------------------------------------------
// Type 28.

void AI_EvalFunc_MDFType28SetParam_C(OBJ_tdst_GameObject* object, i32 key, i32 parameter, float value) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  if (!d) return;
  // MDF_Staged_Param turns the number into the address of a field, and a null address means there
  // is nothing to write.
  if (float* p = MDF_Staged_Param(d, parameter)) *p = value;
}

float AI_EvalFunc_MDFType28GetParam_C(OBJ_tdst_GameObject* object, i32 key, i32 parameter) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  if (!d) return 0.0f;
  // Parameter 12 is computed rather than stored: it is the progress of the growing stage as a
  // fraction. The setter has no such case and passes 12 to MDF_Staged_Param like any other number.
  if (parameter == 12) {
    // A growing stage of no duration is complete.
    if (!(d->f_GrowDuration > 0.0f)) return 1.0f;
    // A time of 1.5 in a duration of 2.0 gives 0.75, and a time of 3.0 gives 1.5, which is cut to
    // 1.0. The test above has already ruled out a division by zero.
    const float r = d->f_GrowTime / d->f_GrowDuration;
    return r > 1.0f ? 1.0f : r;
  }
  const float* p = MDF_Staged_Param(d, parameter);
  return p ? *p : 0.0f;
}

void AI_EvalFunc_MDFType28SetValue_C(OBJ_tdst_GameObject* object, i32 key, i32 flag, i32 value) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  // Selector 0 is the only one with a meaning; others are ignored without a sign to the script.
  if (d && flag == 0) d->ul_Phase = static_cast<u32>(value);
}

i32 AI_EvalFunc_MDFType28SetFlag_C(OBJ_tdst_GameObject* object, i32 key, i32 which, i32 bOn) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  if (!d) return 0;
  u32 bit = 0;
  switch (which) {
    case 0: bit = MDF_C_Staged_FadeReverse; break;
    case 1: bit = MDF_C_Staged_ClearFloor; break;
    case 2: bit = MDF_C_Staged_AttachC; break;
    default: return 0;
  }
  const u32 before = d->ul_Flags;
  d->ul_Flags = (bOn & 1) ? (before | bit) : (before & ~bit);
  // The XOR keeps what changed, so the result is the bit's own value if this call switched it and
  // 0 if it already had the wanted state. For a bit of 4, setting it twice returns 4 and then 0.
  return static_cast<i32>((before ^ d->ul_Flags) & bit);
}

void AI_EvalFunc_MDFType28Trigger_C(OBJ_tdst_GameObject* object, i32 key, i32 action) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  if (!d) return;
  // In mode 1 there is a single trigger, so the action number is not looked at. Modes other than 0
  // and 1 have nothing to trigger.
  if (d->ul_Mode == 1) {
    d->st_Burst.b_Trigger = 1;
    return;
  }
  if (d->ul_Mode != 0) return;
  // Each action jumps straight to a stage, whatever the current one is. Actions 1 and 4 write the
  // same fade stage and 2 and 3 the same light stage, so within each pair the later call wins.
  // Timers are not touched here.
  switch (action) {
    case 0: d->ul_Stage = 1; break;
    case 1: d->ul_FadeStage = 1; break;
    case 2: d->ul_LightStage = 1; break;
    case 3: d->ul_LightStage = 3; break;
    case 4: d->ul_FadeStage = 4; break;
    default: break;
  }
}

void AI_EvalFunc_MDFType28SetObject_C(OBJ_tdst_GameObject* object, i32 key, i32 flag, OBJ_tdst_GameObject* target) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  // A null target is stored like any other, which clears the link.
  if (d && flag == 0) d->pst_Target = target;
}

void AI_EvalFunc_MDFType28SetMatrix_C(OBJ_tdst_GameObject* object, i32 key, i32 flag,
                                      const MATH_tdst_Vector* translation, const MATH_tdst_Vector* x,
                                      const MATH_tdst_Vector* y, const MATH_tdst_Vector* z) {
  MDF_tdst_Staged* d = MDF_Staged_Find(object, key);
  if (d && flag == 0) MakeMatrix(&d->st_Matrix, translation, x, y, z);
}

// ---------------------------------------------------------------------------
// Type 31.

void AI_EvalFunc_MDFType31SetCount_C(OBJ_tdst_GameObject* object, i32 value) {
  // This function tests the modifier itself, while the other type-31 functions hand the lookup
  // result directly to the MDF_Type31_ routine.
  if (MDF_tdst_Modifier* m = Type31Modifier(object)) MDF_Type31_SetValue(m, value);
}

void AI_EvalFunc_MDFType31SetMatrix_C(OBJ_tdst_GameObject* object, i32 index, const MATH_tdst_Vector* translation,
                                      const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                                      const MATH_tdst_Vector* z) {
  // All three axes and the translation are forwarded separately; the matrix is not built with
  // MakeMatrix here as it is for type 28.
  MDF_Type31_SetEntryMatrix(Type31Modifier(object), index, translation, x, y, z);
}

void AI_EvalFunc_MDFType31SetEntryA_C(OBJ_tdst_GameObject* object, i32 index, i32 value) {
  MDF_Type31_SetEntryObject(Type31Modifier(object), index, value);
}

i32 AI_EvalFunc_MDFType31GetEntryA_C(OBJ_tdst_GameObject* object, i32 index) {
  return MDF_Type31_GetEntryObject(Type31Modifier(object), index);
}

void AI_EvalFunc_MDFType31SetEntryB_C(OBJ_tdst_GameObject* object, i32 index, i32 value) {
  MDF_Type31_SetEntryEnabled(Type31Modifier(object), index, value);
}

OBJ_tdst_GameObject* AI_EvalFunc_MDFType31GetObject_C(OBJ_tdst_GameObject* object, i32 slot) {
  return MDF_Type31_GetObject(Type31Modifier(object), slot);
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// Operands come off in the reverse of the parameter order: c, b, a, direction, then the object.
// Each goes into a local first because C++ leaves the evaluation order of call arguments open, and
// two takes in one call could swap them.
H(MDFRopeSetSwing) {
  const float c = AI_TakeFloat();
  const float b = AI_TakeFloat();
  const float a = AI_TakeFloat();
  const i32 direction = AI_TakeInt();
  AI_EvalFunc_MDFRopeSetSwing_C(TakeObject(), direction, a, b, c);
  return Next(node);
}
H(MDFRopeGetMaxAngle) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetMaxAngle_C(TakeObject()));
  return Next(node);
}
H(MDFRopeGetSwingRatio) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetSwingRatio_C(TakeObject()));
  return Next(node);
}
H(MDFRopeGetAmplitude) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetAmplitude_C(TakeObject()));
  return Next(node);
}
H(MDFType9Enable) {
  const i32 bEnable = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MDFType9Enable_C(TakeApplied(), id, bEnable);
  return Next(node);
}
H(MDFType9SetValue) {
  const float value = AI_TakeFloat();
  const i32 entry = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_MDFType9SetValue(TakeApplied(), id, entry, value);
  return Next(node);
}
// The unused operand still has to be taken, or TakeApplied would find it in place of the object.
H(MDFChainSetOff) {
  const i32 value = AI_TakeInt();
  const i32 ignored = AI_TakeInt();
  AI_MDFChainSetOff(TakeApplied(), ignored, value);
  return Next(node);
}
H(MDFChainPushLift) {
  const float amount = AI_TakeFloat();
  const MATH_tdst_Vector push = TakeVector();
  AI_MDFChainPushLift(TakeObject(), &push, amount);
  return Next(node);
}
H(MDFChainPush) {
  const MATH_tdst_Vector push = TakeVector();
  AI_MDFChainPush(TakeObject(), &push);
  return Next(node);
}
H(MDFChainLift) {
  const float amount = AI_TakeFloat();
  AI_MDFChainLift(TakeObject(), amount);
  return Next(node);
}
H(MDFChainClearForces) {
  AI_MDFChainClearForces(TakeObject());
  return Next(node);
}
H(MDFSoftBodyGetObject) {
  PushObject(AI_EvalFunc_MDFSoftBodyGetObject_C(TakeApplied()));
  return Next(node);
}
H(MDFRopeGetSwingSpeed) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetSwingSpeed_C(TakeObject()));
  return Next(node);
}
H(MDFRopeSwing) {
  const float direction = AI_TakeFloat();
  AI_MDFRopeSwing(TakeObject(), direction);
  return Next(node);
}
H(MDFRopeGetSwingCount) {
  AI_PushInt(AI_MDFRopeGetSwingCount(TakeObject()));
  return Next(node);
}
H(MDFRopePush) {
  const float b = AI_TakeFloat();
  const float a = AI_TakeFloat();
  const MATH_tdst_Vector direction = TakeVector();
  AI_EvalFunc_MDFRopePush_C(TakeObject(), &direction, a, b);
  return Next(node);
}
H(MDFRopeGrab) {
  const MATH_tdst_Vector toward = TakeVector();
  AI_EvalFunc_MDFRopeGrab_C(TakeObject(), &toward);
  return Next(node);
}
H(MDFRopeRelease) {
  AI_EvalFunc_MDFRopeRelease_C(TakeObject());
  return Next(node);
}
H(MDFRopeTestFlag10) {
  AI_PushInt(AI_EvalFunc_MDFRopeTestFlag10_C(TakeObject()));
  return Next(node);
}
// Always answers 0, but still takes its operand and pushes a result so that the script's values
// stay in step. MDFRopeQueryB does the same with one vector more.
H(MDFRopeQueryA) {
  TakeObject();
  AI_PushInt(0);
  return Next(node);
}
H(MDFRopeQueryB) {
  TakeVector();
  TakeObject();
  AI_PushInt(0);
  return Next(node);
}
H(MDFRopeGetAttachState) {
  AI_PushInt(AI_EvalFunc_MDFRopeGetAttachState_C(TakeObject()));
  return Next(node);
}
H(MDFRopeStartSwing) {
  AI_EvalFunc_MDFRopeStartSwing_C(TakeObject());
  return Next(node);
}
H(MDFRopeGetLength) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetLength_C(TakeObject()));
  return Next(node);
}
H(MDFRopeGetAttached) {
  PushObject(AI_EvalFunc_MDFRopeGetAttached_C(TakeObject()));
  return Next(node);
}

namespace {
// Type-11 setters of a field and of a layer field.
template <float MDF_tdst_PointCloud::*Field>
AI_tdst_Node* SetType11Value(AI_tdst_Node* node) {
  const float v = AI_TakeFloat();
  // The object is taken inside the condition, so it is consumed even when it has no point cloud
  // and the value is dropped. The field is a template argument, which spares a handler body per
  // field but admits float members only.
  if (MDF_tdst_PointCloud* d = Type11Of(TakeApplied())) d->*Field = v;
  return Next(node);
}
template <float MDF_tdst_PointCloudLayer::*Field>
AI_tdst_Node* SetType11EntryFloat(AI_tdst_Node* node) {
  const float v = AI_TakeFloat();
  const i32 index = AI_TakeInt();
  if (MDF_tdst_PointCloudLayer* e = Type11Layer(TakeApplied(), index)) e->*Field = v;
  return Next(node);
}
}  // namespace

H(MDFType11SetValueA) { return SetType11Value<&MDF_tdst_PointCloud::f_PointSize>(node); }
H(MDFType11SetValueB) { return SetType11Value<&MDF_tdst_PointCloud::f_SizeFactor>(node); }
H(MDFType11SetValueC) { return SetType11Value<&MDF_tdst_PointCloud::f_PathHeight>(node); }
H(MDFType11SetValueD) { return SetType11Value<&MDF_tdst_PointCloud::f_JitterSpread>(node); }
H(MDFType11SetValueE) { return SetType11Value<&MDF_tdst_PointCloud::f_CameraOffset>(node); }
// Written out by hand because the sub-material is an unsigned integer, which the float template
// cannot address.
H(MDFType11SetEntryInt) {
  const i32 v = AI_TakeInt();
  const i32 index = AI_TakeInt();
  if (MDF_tdst_PointCloudLayer* e = Type11Layer(TakeApplied(), index)) e->ul_SubMaterial = static_cast<u32>(v);
  return Next(node);
}
H(MDFType11SetEntryFloat1) { return SetType11EntryFloat<&MDF_tdst_PointCloudLayer::f_Size>(node); }
H(MDFType11SetEntryFloat2) { return SetType11EntryFloat<&MDF_tdst_PointCloudLayer::f_Param>(node); }
H(MDFType11SetEntryFloat3) { return SetType11EntryFloat<&MDF_tdst_PointCloudLayer::f_Width>(node); }
H(MDFRopeSetPullFactor) {
  const float v = AI_TakeFloat();
  AI_EvalFunc_MDFRopeSetPullFactor_C(TakeObject(), v);
  return Next(node);
}
H(MDFRopePivotWithin) {
  const float distance = AI_TakeFloat();
  // The distance was taken beforehand, so only one take is left inside the call and its order is
  // fixed.
  AI_PushInt(AI_EvalFunc_MDFRopePivotWithin_C(TakeObject(), distance));
  return Next(node);
}
H(MDFRopeHoldPivot) {
  const i32 bOn = AI_TakeInt();
  AI_EvalFunc_MDFRopeHoldPivot_C(TakeObject(), bOn);
  return Next(node);
}
H(MDFRopeGetPullSpeed) {
  AI_PushFloat(AI_EvalFunc_MDFRopeGetPullSpeed_C(TakeObject()));
  return Next(node);
}
H(MDFRopeAddOffset) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_MDFRopeAddOffset_C(TakeObject(), &v);
  return Next(node);
}
H(MDFType23SetFlag) {
  const i32 value = AI_TakeInt();
  const i32 bit = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_MDFType23SetFlag(TakeApplied(), id, bit, value);
  return Next(node);
}
H(MDFType23SetParam) {
  const float value = AI_TakeFloat();
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MDFType23SetParam_C(TakeApplied(), id, parameter, value);
  return Next(node);
}
H(MDFType23SetWord) {
  const i32 value = AI_TakeInt();
  const i32 which = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MDFType23SetWord_C(TakeApplied(), id, which, value);
  return Next(node);
}
H(MDFType9GetValue) {
  const i32 id = AI_TakeInt();
  AI_PushInt(AI_MDFType9GetValue(TakeApplied(), id));
  return Next(node);
}
H(MDFSoftBodyGetStretch) {
  AI_PushFloat(AI_EvalFunc_MDFSoftBodyGetStretch_C(TakeApplied()));
  return Next(node);
}
H(MDFType29AddObject) {
  // The object to add is the last argument and therefore comes off first; the one that carries the
  // type-29 modifier follows. Swapping these two lines would exchange their roles without any
  // compiler error.
  OBJ_tdst_GameObject* added = TakeObject();
  MDF_Bridge_AddStander(MDF_GetType29Data(TakeApplied()), added);
  return Next(node);
}
H(MDFType28SetParam) {
  const float value = AI_TakeFloat();
  const i32 parameter = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_EvalFunc_MDFType28SetParam_C(TakeApplied(), key, parameter, value);
  return Next(node);
}
H(MDFType28SetValue) {
  const i32 value = AI_TakeInt();
  const i32 flag = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_EvalFunc_MDFType28SetValue_C(TakeApplied(), key, flag, value);
  return Next(node);
}
H(MDFType28SetFlag) {
  const i32 bOn = AI_TakeInt();
  const i32 which = AI_TakeInt();
  const i32 key = AI_TakeInt();
  // The changed-bit result is dropped: this call pushes nothing, and only C++ callers can see it.
  AI_EvalFunc_MDFType28SetFlag_C(TakeApplied(), key, which, bOn);
  return Next(node);
}
H(MDFType28Trigger) {
  const i32 action = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_EvalFunc_MDFType28Trigger_C(TakeApplied(), key, action);
  return Next(node);
}
H(MDFType28SetObject) {
  OBJ_tdst_GameObject* target = TakeObject();
  const i32 flag = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_EvalFunc_MDFType28SetObject_C(TakeApplied(), key, flag, target);
  return Next(node);
}
H(MDFType31SetCount) {
  const i32 value = AI_TakeInt();
  AI_EvalFunc_MDFType31SetCount_C(TakeApplied(), value);
  return Next(node);
}
H(MDFType31SetMatrix) {
  const MATH_tdst_Vector z = TakeVector();
  const MATH_tdst_Vector y = TakeVector();
  const MATH_tdst_Vector x = TakeVector();
  const MATH_tdst_Vector t = TakeVector();
  const i32 index = AI_TakeInt();
  AI_EvalFunc_MDFType31SetMatrix_C(TakeApplied(), index, &t, &x, &y, &z);
  return Next(node);
}
H(MDFType31SetEntryA) {
  const i32 value = AI_TakeInt();
  const i32 index = AI_TakeInt();
  AI_EvalFunc_MDFType31SetEntryA_C(TakeApplied(), index, value);
  return Next(node);
}
H(MDFType31SetEntryB) {
  // The value is read with TakeWord and not AI_TakeInt, matching an entry state that
  // MDFType31GetEntryB hands back as a boolean.
  const i32 value = static_cast<i32>(TakeWord());
  const i32 index = AI_TakeInt();
  AI_EvalFunc_MDFType31SetEntryB_C(TakeApplied(), index, value);
  return Next(node);
}
H(MDFType31GetEntryA) {
  const i32 index = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MDFType31GetEntryA_C(TakeApplied(), index));
  return Next(node);
}
H(MDFType31GetEntryB) {
  const i32 index = AI_TakeInt();
  const i32 b = MDF_Type31_GetEntryEnabled(Type31Modifier(TakeApplied()), index);
  // Pushed with the boolean type's row, looked up by type id, so the script receives a boolean and
  // not the integer that AI_PushInt would give.
  AI_PushValue(&b, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]));
  return Next(node);
}
H(MDFType31GetObject) {
  const i32 slot = AI_TakeInt();
  PushObject(AI_EvalFunc_MDFType31GetObject_C(TakeApplied(), slot));
  return Next(node);
}
H(MDFType28GetParam) {
  const i32 parameter = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_MDFType28GetParam_C(TakeApplied(), key, parameter));
  return Next(node);
}
H(MDFType28SetMatrix) {
  // The vectors come off as z, y, x and then translation, the reverse of the argument order. All
  // four have the same type, so a mix-up here would compile and only show as a wrong matrix.
  const MATH_tdst_Vector z = TakeVector();
  const MATH_tdst_Vector y = TakeVector();
  const MATH_tdst_Vector x = TakeVector();
  const MATH_tdst_Vector t = TakeVector();
  const i32 flag = AI_TakeInt();
  const i32 key = AI_TakeInt();
  AI_EvalFunc_MDFType28SetMatrix_C(TakeApplied(), key, flag, &t, &x, &y, &z);
  return Next(node);
}
H(MDFSoftBodySetVectors) {
  // The second vector is taken before the first for the same reason; the call then restores the
  // declared order.
  const MATH_tdst_Vector second = TakeVector();
  const MATH_tdst_Vector first = TakeVector();
  AI_EvalFunc_MDFSoftBodySetVectors_C(TakeApplied(), &first, &second);
  return Next(node);
}
H(MDFSoftBodyReinit) {
  AI_EvalFunc_MDFSoftBodyReinit_C(TakeApplied());
  return Next(node);
}
H(MDFType25Reach) {
  const MATH_tdst_Vector position = TakeVector();
  AI_EvalFunc_MDFType25Reach_C(TakeApplied(), &position);
  return Next(node);
}
H(MDFType25SetBonePosition) {
  const MATH_tdst_Vector position = TakeVector();
  AI_MDFType25SetBonePosition(TakeObject(), &position);
  return Next(node);
}
H(MDFType25GetVector) {
  MATH_tdst_Vector v;
  AI_EvalFunc_MDFType25GetVector_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
