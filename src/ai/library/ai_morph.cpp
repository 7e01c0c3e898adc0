/*
 * Reads and changes the morph data of an object or one of its bones: channel weights, positions
 * and target slots. The script handlers pop their arguments in reverse order, call the matching _C
 * routine or a small helper, and push a result where there is one. Look-ups go from object to
 * morph data to channel to slot, and a null at any stage passes through to the end, so bad indices
 * change nothing. The _C routines can also be called directly, without the script stack.
 */
#include "ai/library/ai_morph.h"

#include "ai/library/ai_frame.h"
#include "engine/ani/shape.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf_data.h"

using namespace ailib;

namespace {

// The object itself for bone channel -1, else that bone (null when none).
OBJ_tdst_GameObject* BoneOrObject(OBJ_tdst_GameObject* o, i32 bone) {
  // Channels other than -1 are cut to eight bits, so 256 looks up bone 0.
  if (bone == -1) return o;
  return o ? ANI_GetBoneByChannel(o, static_cast<u8>(bone)) : nullptr;
}

// Counts are unsigned in the record: compared with script integers in 64 bits.
bool Below(i32 value, u32 count) { return static_cast<i64>(value) < static_cast<i64>(count); }

// Null for missing data, a negative or too large index, or an absent channel array; callers test
// this one result instead of repeating the checks.
MDF_tdst_MorphChannel* Channel(MDF_tdst_Morph* d, i32 channel) {
  if (!d || channel < 0 || !Below(channel, d->ul_NbChannels) || !d->dst_Channel) return nullptr;
  return &d->dst_Channel.get()[channel];
}
MDF_tdst_MorphChannel* Channel(OBJ_tdst_GameObject* o, i32 channel) {
  return Channel(o ? MDF_GetMorphData(o) : nullptr, channel);
}

i32* Slot(MDF_tdst_MorphChannel* c, i32 slot) {
  if (!c || slot < 0 || !Below(slot, c->ul_NbTargets) || !c->al_Target) return nullptr;
  return &c->al_Target.get()[slot];
}

// Only the upper limit is checked: with 4 targets, 3 is stored and 4 ignored, while -1, the value
// the clear routine writes, is also accepted. When the morph data is null the slot is null too, so
// the test stops before reading the count.
void SetTarget(OBJ_tdst_GameObject* o, i32 channel, i32 slot, i32 target) {
  MDF_tdst_Morph* d = o ? MDF_GetMorphData(o) : nullptr;
  i32* s = Slot(Channel(d, channel), slot);
  if (s && Below(target, d->ul_NbTargets)) *s = target;
}

// Needs a non-null object with an absolute matrix; the reference points into that matrix.
const MATH_tdst_Vector& Translation(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }

}  // namespace

void AI_EvalFunc_OBJMorphSetBoneTarget_C(OBJ_tdst_GameObject* object, i32 bone, i32 channel, i32 slot, i32 target) {
  SetTarget(BoneOrObject(object, bone), channel, slot, target);
}

void AI_EvalFunc_OBJMorphClearTargets_C(OBJ_tdst_GameObject* object, i32 bone, i32 channel) {
  MDF_tdst_MorphChannel* c = Channel(BoneOrObject(object, bone), channel);
  for (u32 i = 0; c && i < c->ul_NbTargets && c->al_Target; ++i) c->al_Target.get()[i] = -1;
}

void AI_EvalFunc_OBJMorphCopyFrom_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  MDF_tdst_Morph* d = object ? MDF_GetMorphData(object) : nullptr;
  MDF_tdst_Morph* s = source ? MDF_GetMorphData(source) : nullptr;
  if (!d || !s || !d->dst_Channel || !s->dst_Channel) return;
  // Channels beyond the shorter list keep their values.
  const u32 channels = d->ul_NbChannels < s->ul_NbChannels ? d->ul_NbChannels : s->ul_NbChannels;
  for (u32 j = 0; j < channels; ++j) {
    MDF_tdst_MorphChannel& to = d->dst_Channel.get()[j];
    const MDF_tdst_MorphChannel& from = s->dst_Channel.get()[j];
    to.f_Weight = from.f_Weight;
    to.f_Position = from.f_Position;
    // The two blend values are already copied here, so a channel without a target list still takes
    // those over.
    if (!to.al_Target || !from.al_Target) continue;
    const u32 slots = to.ul_NbTargets < from.ul_NbTargets ? to.ul_NbTargets : from.ul_NbTargets;
    for (u32 k = 0; k < slots; ++k) {
      const i32 t = from.al_Target.get()[k];
      // Source indices may not exist in this object: with 3 targets here, a source index of 5
      // becomes -1.
      to.al_Target.get()[k] = Below(t, d->ul_NbTargets) ? t : -1;
    }
  }
}

// The morph changed belongs to the target or its bone; the object only supplies the position. Its
// x becomes the weight and its y the position value, without clamping.
void AI_EvalFunc_OBJMorphDriveByPosition_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 bone,
                                           i32 channel, i32 target0, i32 target1) {
  if (!object || !target) return;
  MDF_tdst_Morph* d = nullptr;
  // The morph data is kept at hand because both target indices are checked against its count.
  if (OBJ_tdst_GameObject* o = BoneOrObject(target, bone)) d = MDF_GetMorphData(o);
  MDF_tdst_MorphChannel* c = Channel(d, channel);
  if (!c) return;
  if (i32* s = Slot(c, 0); s && Below(target0, d->ul_NbTargets)) *s = target0;
  if (i32* s = Slot(c, 1); s && Below(target1, d->ul_NbTargets)) *s = target1;
  c->f_Weight = Translation(object).x;
  c->f_Position = Translation(object).y;
}

// Works like the routine above but leaves the target slots alone and adds 1 to y, so a height of
// -0.25 gives 0.75.
void AI_EvalFunc_OBJMorphDriveByPosition2_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 bone,
                                            i32 channel) {
  if (!object || !target) return;
  MDF_tdst_MorphChannel* c = Channel(BoneOrObject(target, bone), channel);
  if (!c) return;
  c->f_Weight = Translation(object).x;
  c->f_Position = Translation(object).y + 1.0f;
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(OBJMorphGetTargetCount) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MDF_tdst_Morph* d = o ? MDF_GetMorphData(o) : nullptr;
  // A value is pushed even without morph data, so the script finds a result on the stack.
  AI_PushInt(d ? static_cast<i32>(d->ul_NbTargets) : 0);
  return Next(node);
}
H(OBJMorphGetChannelCount) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MDF_tdst_Morph* d = o ? MDF_GetMorphData(o) : nullptr;
  AI_PushInt(d ? static_cast<i32>(d->ul_NbChannels) : 0);
  return Next(node);
}
H(OBJMorphGetBlend) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const MDF_tdst_MorphChannel* c = Channel(o, AI_TakeInt());
  AI_PushFloat(c ? c->f_Weight : 0.0f);
  return Next(node);
}
H(OBJMorphSetBlend) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The value lies above the channel, so it must come off first. The channel is popped in the
  // condition below even when the object is null.
  const float value = AI_TakeFloat();
  if (MDF_tdst_MorphChannel* c = Channel(o, AI_TakeInt())) c->f_Weight = value;
  return Next(node);
}
H(OBJMorphGetBlend2) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const MDF_tdst_MorphChannel* c = Channel(o, AI_TakeInt());
  AI_PushFloat(c ? c->f_Position : 0.0f);
  return Next(node);
}
H(OBJMorphSetBlend2) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float value = AI_TakeFloat();
  if (MDF_tdst_MorphChannel* c = Channel(o, AI_TakeInt())) c->f_Position = value;
  return Next(node);
}
H(OBJMorphGetTarget) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 slot = AI_TakeInt();
  MDF_tdst_MorphChannel* c = Channel(o, AI_TakeInt());
  const i32* s = Slot(c, slot);
  // Without a channel the answer is 0; for a slot that can't be reached it is the channel's slot
  // count, so slot 5 of 2 gives 2.
  AI_PushInt(!c ? 0 : s ? *s : static_cast<i32>(c->ul_NbTargets));
  return Next(node);
}
H(OBJMorphSetTarget) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Pushed as channel, target, slot, which differs from the bone version, where the slot comes
  // before the target.
  const i32 slot = AI_TakeInt();
  const i32 target = AI_TakeInt();
  SetTarget(o, AI_TakeInt(), slot, target);
  return Next(node);
}
H(OBJMorphDriveByPosition) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Popped into locals one by one, since C++ leaves the evaluation order of call arguments open
  // and the pops must run last argument first.
  const i32 t1 = AI_TakeInt();
  const i32 t0 = AI_TakeInt();
  const i32 channel = AI_TakeInt();
  const i32 bone = AI_TakeInt();
  AI_EvalFunc_OBJMorphDriveByPosition_C(o, TakeObject(), bone, channel, t0, t1);
  return Next(node);
}
H(OBJMorphDriveByPosition2) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 channel = AI_TakeInt();
  const i32 bone = AI_TakeInt();
  AI_EvalFunc_OBJMorphDriveByPosition2_C(o, TakeObject(), bone, channel);
  return Next(node);
}
H(OBJMorphSetBoneTarget) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 target = AI_TakeInt();
  const i32 slot = AI_TakeInt();
  const i32 channel = AI_TakeInt();
  // The bone lies deepest on the stack, so this pop comes after the three above.
  AI_EvalFunc_OBJMorphSetBoneTarget_C(o, AI_TakeInt(), channel, slot, target);
  return Next(node);
}
H(OBJMorphClearTargets) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 channel = AI_TakeInt();
  AI_EvalFunc_OBJMorphClearTargets_C(o, AI_TakeInt(), channel);
  return Next(node);
}
H(OBJMorphCopyFrom) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJMorphCopyFrom_C(o, TakeObject());
  return Next(node);
}
