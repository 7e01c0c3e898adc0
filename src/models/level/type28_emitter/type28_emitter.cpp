/*
 * Sets up a type-28 modifier on one bone of the current object and fires it later on a message.
 * Type28Emitter_Init finds the bone by channel, keeps it in o_Bone and hands the message routine
 * to AI_EvalFunc_AITrackChange_C; Type28Emitter_Messages then reads o_Bone, so it has nothing to
 * trigger while that reference is empty.
 */
#include "models/level/type28_emitter/type28_emitter.h"

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"

namespace {

// Must equal the key of row 276 in the link table, which binds it to Type28Emitter_Messages.
constexpr u32 kMessagesKey = 0x32003797u;

const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Bone"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_OffChannel0"},
    {12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_OffChannel1"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_OffChannel2"},
    {24, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_BoneChannel"},
};

}  // namespace

const MOD_tdst_Model TYPE28EMITTER_gst_Model = {"Type28Emitter", kLayout,
                                                static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// A missing carrier bone is reported but does not end the setup: the off channels and the message
// track are still handled.
int Type28Emitter_Init() {
  static AI_tdst_Function* s_messages = nullptr;
  if (MOD_RoutineMustResolve()) s_messages = MOD_ResolveFunction(kMessagesKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  Type28Emitter_tdst_Vars* v = Type28Emitter_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(self, v->i_BoneChannel);
  v->o_Bone.Set(bone);
  if (!bone) {
    AIC_ReportError("Type28Emitter: no bone at the carrier channel", self);
  } else {
    const struct {
      i32 parameter;
      float value;
    } params[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {9, -1.0f}, {6, 3.0f},
                  {5, 7.0f}, {10, 0.3f}, {11, 2.5f}, {3, 7.7f}, {4, 1.0f}, {2, 1.5f}};
    // The -1.0 listed for parameter 9 is never sent; a random value between 0 and 2 replaces it on
    // each setup.
    for (const auto& p : params) {
      const float value = p.parameter == 9 ? AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f) : p.value;
      AI_EvalFunc_MDFType28SetParam_C(bone, 0, p.parameter, value);
    }
    AI_EvalFunc_MDFType28SetFlag_C(bone, 0, 0, 1);
    AI_EvalFunc_GEOSetLayerActive_C(bone, 0, 0, 1);
    AI_EvalFunc_OBJDuplicateMaterial_C(bone);
  }
  for (i32 i = 0; i < 3; ++i) {
    // Channel 0 marks an unused slot, so it can't name a bone here.
    if (!v->ai_OffChannels[i]) continue;
    OBJ_tdst_GameObject* off = AI_EvalFunc_ANIGetBoneByChannel_C(self, v->ai_OffChannels[i]);
    if (off && (off->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
      AI_EvalFunc_OBJSetModifierInactive_C(off, 23, -1, 1);
  }
  if (self->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg) AI_EvalFunc_AITrackChange_C(0, s_messages);
  AI_EvalFunc_OBJSetTypeFlags_C(self, 0x4000, 0);
  return MOD_C_Done;
}

int Type28Emitter_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  Type28Emitter_tdst_Vars* v = Type28Emitter_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Each matching message triggers the modifier once, so two in one pass trigger it twice.
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 8 && m.i_Type == 100) {
      if (OBJ_tdst_GameObject* bone = v->o_Bone.Get()) AI_EvalFunc_MDFType28Trigger_C(bone, 0, 1);
    }
  });
  return MOD_C_Done;
}
