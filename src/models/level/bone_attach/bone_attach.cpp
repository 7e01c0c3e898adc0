/*
 * Walks two slots, each made of an object, a channel and three axes. The channel picks a bone of
 * the running object, the slot's object becomes that bone's child, and the axes then form its
 * local matrix. A slot that lacks a part is skipped without stopping the other.
 */
#include "models/level/bone_attach/bone_attach.h"

#include "ai/library/ai_ani.h"
#include "ai/library/ai_obj.h"

namespace {

// Each array has 4 bytes ahead of its elements: two 12-byte vectors from 12 reach 40, not 36.
const MOD_tdst_VarLayout kLayout[] = {
    {4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Object0"},
    {8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Object1"},
    {12, MOD_VarKind::Array1, MOD_VarKind::Vector, {2}, "av_XAxes"},
    {40, MOD_VarKind::Array1, MOD_VarKind::Vector, {2}, "av_Sights"},
    {68, MOD_VarKind::Array1, MOD_VarKind::Vector, {2}, "av_ZAxes"},
    {100, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Channel0"},
    {104, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Channel1"},
};

MATH_tdst_Vector M(const MOD_tdst_Vector& v) { return {v.x, v.y, v.z}; }

}  // namespace

const MOD_tdst_Model BONEATTACH_gst_Model = {"BoneAttach", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int BoneAttach_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  BoneAttach_tdst_Vars* v = BoneAttach_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (i32 i = 0; i < 2; ++i) {
    OBJ_tdst_GameObject* o = v->ao_Objects[i].Get();
    // Channel 0 marks an unused slot, so it cannot name a bone here.
    if (!v->ai_Channels[i] || !o) continue;
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(self, v->ai_Channels[i]);
    if (!bone) continue;
    AI_EvalFunc_OBJSetFather_C(o, bone);
    // A zero origin puts the object right at its father bone.
    const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector x = M(v->av_XAxes[i]), sight = M(v->av_Sights[i]), z = M(v->av_ZAxes[i]);
    AI_EvalFunc_OBJSetLocalMatrix_C(o, &origin, &x, &sight, &z);
  }
  return MOD_C_Done;
}
