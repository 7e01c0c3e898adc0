// The companion's start-up (row 686): her props and hidden objects, her
// dynamics, actor slot 1, her bones, then she joins the hero with her saved
// order slots.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

int Selun_Init686() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(self, 2)) {
    AI_EvalFunc_OBJHide_C(bone, 1);
    AI_EvalFunc_OBJDeactivate_C(bone, 1);
  }
  if (OBJ_tdst_GameObject* hidden = MOD_Object(References().hidden)) AI_EvalFunc_OBJHide_C(hidden, 1);

  AI_EvalFunc_AISetPriority_C(self, 200);
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_MSGClearAll_C(self);
  AI_EvalFunc_DYNActivate_C(self);
  AI_EvalFunc_DYNSetFlags_C(self, 0x40021004, 0);
  const V gravity{0.0f, 0.0f, -25.0f}, none{0.0f, 0.0f, 0.0f}, down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetGravity_C(self, &gravity);
  AI_EvalFunc_DYNSetForcesVector_C(self, &none);
  AI_EvalFunc_DYNSetPartWord_C(self, 1.0f);
  AI_EvalFunc_DYNSetExtraWord_C(self, 0.3f);
  AI_EvalFunc_DYNSetExtraVector_C(self, &down);

  AI_EvalFunc_COLZDESetTag_C(self, 2, 1);
  AI_EvalFunc_OBJSetUserFlags_C(self, 0x1u, 0u);
  AI_EvalFunc_ACTSetAction_C(self, 1);
  AI_EvalFunc_AISetActorSlot_C(self, 1);

  u8* v = Vars(frame);
  if (v) SetInt(v, mi_Flags, static_cast<i32>(static_cast<u32>(Int(v, mi_Flags)) | 0x80000000u));
  AI_EvalFunc_COLSetZDEFlags_C(self, 0x1c40, 0);
  if (v) {
    SetObj(v, mo_LookObject, AI_EvalFunc_ANIGetBoneByChannel_C(self, 3));
    SetObj(v, mo_FootObjectA, AI_EvalFunc_ANIGetBoneByChannel_C(self, 4));
    SetObj(v, mo_FootObjectB, AI_EvalFunc_ANIGetBoneByChannel_C(self, 5));
    SetFloat(v, mf_JoinTime, AI_EvalFunc_TIMEGet_C());
  }
  Selun_RestoreOrders(self);
  return MOD_C_Done;
}
