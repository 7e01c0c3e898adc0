/*
 * Works in two stages that share the instance variables. The start-up routine sets the bone
 * channels, activates messages and hands track 0 to the message routine. That routine then scans
 * the messages of the running object and carries out the whole trigger action for each one that
 * matches.
 */
#include "models/level/bone_attach_trigger/bone_attach_trigger.h"

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"

namespace {

const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Skeleton"},
    {4, MOD_VarKind::Array1, MOD_VarKind::Object, {2}, "ao_Levers"},
    {16, MOD_VarKind::Array1, MOD_VarKind::Int, {2}, "ai_BoneChannels"},
    {28, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Turned"},
    {32, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify"},
    {36, MOD_VarKind::Array1, MOD_VarKind::Object, {2}, "ao_Attached"},
};

constexpr float kHalfTurn = 3.141593f;

// A null receiver is skipped, so the notify object is optional. Id 110 is also one that fires this
// model, so a receiver of the same model would be triggered in turn.
void Tell(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* to) {
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 110;
  m.pst_Sender = self;
  AI_EvalFunc_MSGSend_C(to, &m);
}

// Nothing records that the trigger has fired: each matching message runs all the steps again,
// including the half turn.
void Trigger(OBJ_tdst_GameObject* self, BoneAttachTrigger_tdst_Vars* v) {
  OBJ_tdst_GameObject* skeleton = v->o_Skeleton.Get();
  for (i32 j = 0; j < 2; ++j) {
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(skeleton, v->ai_BoneChannels[j]);
    if (OBJ_tdst_GameObject* o = v->ao_Attached[j].Get()) AI_EvalFunc_OBJSetFather_C(o, bone);
  }
  if (OBJ_tdst_GameObject* turned = v->o_Turned.Get()) AI_EvalFunc_OBJRotateGlobalZ_C(turned, kHalfTurn);
  Tell(self, v->o_Notify.Get());
  Tell(self, skeleton);
  for (i32 i = 0; i < 2; ++i) {
    OBJ_tdst_GameObject* lever = v->ao_Levers[i].Get();
    // The list ends at the first null, so an empty entry 0 also leaves entry 1 untouched.
    if (!lever) break;
    // A negative limit blocks its side at the current angle; two of them hold the lever from both
    // sides.
    IO_RotatingLever_SetAngleLimits(lever, -1.0f, -1.0f);
  }
}

}  // namespace

const MOD_tdst_Model BONEATTACHTRIGGER_gst_Model = {"Bone_Attach_Trigger", kLayout,
                                                    static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int Bone_Attach_Trigger_Init() {
  static AI_tdst_Function* s_messages = nullptr;
  if (MOD_RoutineMustResolve()) s_messages = MOD_ResolveFunction(BONEATTACHTRIGGER_C_MessagesKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  BoneAttachTrigger_tdst_Vars* v = Bone_Attach_Trigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // These replace whatever the variables held: attached object 0 goes to channel 3, object 1 to
  // channel 2.
  v->ai_BoneChannels[0] = 3;
  v->ai_BoneChannels[1] = 2;
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_AITrackChange_C(0, s_messages);
  return MOD_C_Done;
}

int Bone_Attach_Trigger_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  BoneAttachTrigger_tdst_Vars* v = Bone_Attach_Trigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // Id 110 fires with whatever type it carries, id 2 only with type 206.
    if (m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206)) Trigger(self, v);
  });
  return MOD_C_Done;
}
