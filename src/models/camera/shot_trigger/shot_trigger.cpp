// The shot trigger's start and the restore of its saved uses.
#include "models/camera/shot_trigger/shot_trigger.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"

namespace {

using K = MOD_VarKind;

// Describes the shot trigger's variable block to the model runtime, starts its track and brings
// back its saved number of uses. The layout table is built at compile time with the byte positions
// of CAM_ShotTrigger_tdst_Vars, and the functions reach the block through CAM_ShotTrigger_Vars,
// which is tied to the same model object. The run code comes back through CAM_ShotTrigger_Start
// after starting or ending a shot, so the start leaves mi_State alone: 0 leads on to waiting, 1 to
// the running shot.
constexpr i32 kNbLayout = 31 + 10;
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  one(0, K::Int, "mi_State");
  one(4, K::Int, "mi_DelayRunning");
  one(8, K::Int, "mi_UsesLeft");
  one(12, K::Int, "mi_WorldFrozen");
  one(16, K::Float, "mf_StateTime");
  one(20, K::Int, "mi_TriggerFromObject");
  one(24, K::Int, "mi_Delay1State");
  one(28, K::Int, "mi_Stage2Value");
  one(32, K::Int, "mi_Delay2State");
  one(36, K::Float, "mf_StartTime");
  one(40, K::Int, "mi_FreezeInCombat");
  one(44, K::Int, "mi_ViewpointFlag");
  one(48, K::Int, "mi_Bars");
  one(52, K::Float, "mf_Stage2ShotDuration");
  one(56, K::Int, "mi_Stage2Key");
  one(60, K::Int, "mi_ShotType");
  one(64, K::Float, "mf_Delay1");
  one(68, K::Int, "mi_LockHeroView");
  one(72, K::Object, "mo_ShotObject");
  // One row per element, at bytes 80, 84 and so on up to 116; bytes 76 to 79 are padding and have
  // no row.
  for (i32 i = 0; i < 10; ++i) one(80 + 4 * static_cast<u32>(i), K::Object, "mo_ResumeObjects");
  one(120, K::Int, "mi_BarsOnDelay");
  one(124, K::Int, "mk_owner");
  one(128, K::Object, "mo_TriggerSender");
  one(132, K::Float, "mf_ReleaseDelay");
  one(136, K::Int, "mi_Stage2Shot");
  one(140, K::Float, "mf_MinTriggerValue");
  one(144, K::Int, "mi_ZoneFlags");
  one(148, K::Int, "mi_Stage1Key");
  one(152, K::Float, "mf_DelayedStart");
  one(156, K::Float, "mf_Delay2");
  one(160, K::Float, "mf_ShotDuration");
  one(164, K::Int, "mi_Stage2Flag");
  // Evaluated by the compiler for kLayout, so a row added or dropped without changing 31 + 10
  // stops the build.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

constexpr i32 kNoOwner = -1;
constexpr i32 kFactoryInteger = 0x20;

}  // namespace

const MOD_tdst_Model CAM_gst_ShotTriggerModel = {"CAM_ShotTrigger", kLayout.data(), kNbLayout};

int CAM_ShotTrigger_Start() {
  static AI_tdst_Function* s_run = nullptr;
  if (MOD_RoutineMustResolve()) s_run = MOD_ResolveFunction(CAM_C_KeyShotTriggerRun);
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  // Missing custom bits are reported, but the start goes on.
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trigger, CAM_C_ShotTriggerCustomBits)) {
    MOD_Report(trigger);
    MOD_Report("CAM_ShotTrigger_Start");
  }
  CAM_ShotTrigger_tdst_Vars* v = CAM_ShotTrigger_Vars(AI_gpst_CurrentInstance);
  // A negative count passes too and does not run out, since CountUse lowers positive counts only.
  if (v && v->mi_UsesLeft != 0 && v->mo_ShotObject.Get()) {
    AI_EvalFunc_MSGActivate_C(trigger);
    AI_EvalFunc_MSGClearAll_C(trigger);
    v->mf_StartTime = AI_EvalFunc_TIMEGet_C();
    return MOD_SwitchCurrentTrack(s_run);
  }
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

void CAM_ShotTrigger_RestoreSavedUses(OBJ_tdst_GameObject* trigger) {
  MOD_ProcFrame frame(trigger);
  CAM_ShotTrigger_tdst_Vars* v = CAM_ShotTrigger_Vars(frame.Instance());
  if (!v || v->mk_owner == kNoOwner) return;
  // The last two calls take no key and work on the entry just found, so FACTFind must come first.
  if (AI_EvalFunc_FACTFind_C(static_cast<u32>(v->mk_owner)) && AI_EvalFunc_FACTHas_C(kFactoryInteger))
    v->mi_UsesLeft = AI_EvalFunc_FACTGetInteger_C();
}
