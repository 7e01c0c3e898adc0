// The bone attachment.
#include "models/level/bone_attachment/bone_attachment.h"

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"

namespace {

// Gives an object word, which the caller turns into a pointer.
u32 Template() { return MOD_ObjectOfKey<BONEATTACHMENT_C_TemplateKey>(); }

}  // namespace

int BoneAttachment_Spawn() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(o, BONEATTACHMENT_C_Channel);
  // Without a bone the template is not even looked up, and the null source skips the copying.
  OBJ_tdst_GameObject* source = bone ? MOD_Object(Template()) : nullptr;
  if (source) {
    MATH_tdst_Vector at{}, banking{}, sight{};
    AI_EvalFunc_OBJGetPosition_C(bone, &at);
    if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &at, o)) {
      const MATH_tdst_Vector ahead{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJGetBanking_C(bone, &banking);
      // The banking is set together with a fixed sight along Z, which the bone's own sight then
      // replaces.
      AI_EvalFunc_OBJSetSightAndBanking_C(copy, &ahead, &banking);
      AI_EvalFunc_OBJGetSight_C(bone, &sight);
      AI_EvalFunc_OBJSetSight_C(copy, &sight);
      // The copy is placed and turned from the bone's values first, and only then made its child.
      AI_EvalFunc_OBJSetFather_C(copy, bone);
    }
  }
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}
