// The dead hero on track 2: falling, dying and lying, the time rewind it is
// offered while recorded time remains, the recorded time drained, and the
// game-over menu at the end.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_hurt.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"
#include "models/managers/vcr_manager/vcr_manager.h"

using namespace tarvek_hurt;

namespace {

constexpr i32 kGroundReport = 64;
constexpr i32 kInTheAir = 2101, kDying = 2102, kLying = 2103, kWaiting = 2104;
constexpr i32 kRewindButton = 4;
constexpr i32 kDrainButton = 1;
constexpr float kImpact = 6.0f;

struct DeathRefs {
  u32 rewind = 0, queue = 0, actorManager = 0, global = 0;
  u32 rewindSound = 0, groundSound = 0;
  void Resolve() {
    rewind = MOD_ResolveObject(0x0a000411u);
    rewindSound = MOD_ResolveSound(0xf00f0011u);
    groundSound = MOD_ResolveSound(0xf00f0043u);
    queue = MOD_ResolveObject(0x320031fau);
    actorManager = MOD_ResolveObject(0x080003b6u);
    global = MOD_ResolveObject(0x4e000254u);
  }
};

struct Death {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  const DeathRefs& r;
  bool n = false;  // the next action item ends a fall (flag 4096)
  bool k = false;  // the hero is falling (action 59 or 396)
  bool hitFall = false;  // a hit reaction that may end in a fall (417-419, 393, 395)
  bool ground = false;

  void Queue() const { TimedQueue_AddEntry(MOD_Object(r.queue), 1, 0.2f, 180.0f, 180.0f); }
  bool StopsAtEdge() const {
    i32 stopped = 0;
    Tarvek_TryStopAtEdge(hero, &stopped);
    return stopped != 0;
  }
  void Stop() const { StopTimeAtDeath(v); }
};

bool NoRecordedTime() { return !(AI_EvalFunc_VCRGetRecordedRatio_C() > 0.0f); }

// What a sub-state leaves to the rest of the frame: the recorded time still
// drains, or the frame has ended.
enum class Next { kDrain, kEnd };

// The frame ends here (the node slot back to the function's start).
Next EndFrame() {
  MOD_Return();
  return Next::kEnd;
}

// The hero lies still and waits for the menu; the frame ends.
Next Lie(const Death& d, float delay) {
  Tarvek_tdst_Vars* v = d.v;
  v->f_DeathMenuDelay = delay;
  v->f_DeathMenuTime = AI_EvalFunc_TIMEGet_C();
  if (!d.k) AI_EvalFunc_ACTSetAction_C(d.hero, v->i_DeathLyingAction);
  Actor_Manager_RemoveActor(MOD_Object(d.r.actorManager), 0, d.hero);
  v->i_SubState = kWaiting;
  return EndFrame();
}

bool RewindStarted(const Death& d) {
  Tarvek_tdst_Vars* v = d.v;
  if (!v->b_TimePowersEnabled || v->i_RewindTanks <= 0 || AI_EvalFunc_VCRIsRewinding_C()) return false;
  if (!(AI_EvalFunc_VCRGetRecordedRatio_C() > 0.01f)) return false;
  if (!tarvek::PressedWithin(d.hero, v, kRewindButton, 0.35f)) return false;
  i32 started = 0;
  VCR_Manager_StartRewind(MOD_Object(d.r.rewind), 0.0f, 1, 0, &started);
  if (!started) return false;
  Play(d.hero, d.r.rewindSound, 1);
  --v->i_RewindTanks;
  return true;
}

// 2101: the body falls until it meets the ground; the landing frame ends
// there, as does every frame of the first ten of action 346.
Next InTheAir(const Death& d) {
  Tarvek_tdst_Vars* v = d.v;
  if (AI_EvalFunc_ACTGetAction_C(d.hero) == 346 && AI_EvalFunc_ANIGetLayerFrame_C(d.hero, 0) < 10.0f)
    return EndFrame();
  if ((d.n || d.k) && d.ground) {
    Tarvek_fn_SpawnImpactParticles(d.hero, kImpact);
    if (d.StopsAtEdge()) return EndFrame();
    d.Stop();
    if (d.k) {
      v->i_DeathAction = 64;
      v->i_DeathLyingAction = 65;
      AI_EvalFunc_ACTSetAction_C(d.hero, 62);
    } else {
      v->i_DeathAction = 429;
      v->i_DeathLyingAction = 430;
      AI_EvalFunc_ACTSetAction_C(d.hero, 63);
    }
    Play(d.hero, d.r.groundSound);
    Tarvek_fn_SpawnImpactParticles(d.hero, kImpact);
    d.Queue();
    v->i_SubState = kDying;
    return EndFrame();
  }
  if (NoRecordedTime()) return Lie(d, 1.0f);
  return Next::kDrain;
}

// 2102: the dying action plays out (a hit reaction may send the body back
// into the air).
Next Dying(const Death& d) {
  Tarvek_tdst_Vars* v = d.v;
  OBJ_tdst_GameObject* hero = d.hero;
  const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
  if (action == 387) Tarvek_fn_SlideToTarget(hero, 2.0f);
  if (action == 405) Tarvek_fn_SlideToTarget(hero, 6.0f);
  const bool firstItem = (d.hitFall) && AI_EvalFunc_ACTGetActionItem_C(hero) == 1;
  const bool late419 = v->i_CurrentAction == 419 && AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) > 4.0f;
  if ((late419 || firstItem) && !d.ground) {
    AI_EvalFunc_ACTSetAction_C(hero, 399);
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
    v->i_SubState = kInTheAir;
    return Next::kDrain;
  }
  if (firstItem && d.ground && d.StopsAtEdge()) {
    v->i_SubState = kInTheAir;
    return Next::kDrain;
  }
  if (AI_EvalFunc_ACTIsActionFinished_C(hero)) {
    AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 4);
    AI_EvalFunc_OBJDetachFather_C(hero);
    d.Stop();
    if (!d.k) AI_EvalFunc_ACTSetAction_C(hero, v->i_DeathAction);
    v->i_SubState = kLying;
  }
  return Next::kDrain;
}

// 2103: lying; a body still falling lands first.
Next Lying(const Death& d) {
  Tarvek_tdst_Vars* v = d.v;
  if (d.k && d.ground) {
    Tarvek_fn_SpawnImpactParticles(d.hero, kImpact);
    d.Queue();
    v->i_DeathLyingAction = 65;
    AI_EvalFunc_ACTSetActionWithTransition_C(d.hero, 64, 62, 16, 10);
    AI_EvalFunc_COLSetZDEActivation_C(d.hero, 0, 4);
  }
  if (NoRecordedTime()) return Lie(d, 2.0f);
  return Next::kDrain;
}

// The recorded time runs out: slowly while a rewind may still come, ten
// times as fast otherwise.
void Drain(const Death& d) {
  const Tarvek_tdst_Vars* v = d.v;
  if (v->i_SubState == kWaiting || AI_EvalFunc_VCRIsRecording_C()) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const bool rewindPossible =
      v->i_RewindTanks > 0 && v->b_TimePowersEnabled && !tarvek::Down(d.hero, v, kDrainButton);
  AI_EvalFunc_VCRConsumeRecordedTime_C(rewindPossible ? dt : 10.0f * dt);
}

}  // namespace

int Tarvek_Death() {
  static DeathRefs s_refs;
  if (MOD_RoutineMustResolve()) s_refs.Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  Death d{hero, v, s_refs};
  const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
  d.n = AI_EvalFunc_ACTTestNextItemFlags_C(hero, 4096) != 0;
  d.k = action == 59 || action == 396;
  const i32 recorded = v->i_CurrentAction;
  d.hitFall = (recorded >= 417 && recorded <= 419) || recorded == 393 || recorded == 395;
  d.ground = AI_EvalFunc_COLHasReport_C(hero, kGroundReport) != 0;
  if (v->i_SubState != kWaiting && RewindStarted(d)) return MOD_Return();
  Next next = Next::kDrain;
  switch (v->i_SubState) {
    case kInTheAir: next = InTheAir(d); break;
    case kDying: next = Dying(d); break;
    case kLying: next = Lying(d); break;
    case kWaiting:
      if (AI_EvalFunc_TIMEGet_C() - v->f_DeathMenuTime >= v->f_DeathMenuDelay) {
        Global_OpenInterfaceMenu(MOD_Object(s_refs.global));
        AI_EvalFunc_AITrackCurEnd_C();
        return MOD_C_Done;
      }
      break;
    default: break;
  }
  if (next == Next::kEnd) return MOD_C_Done;
  Drain(d);
  return MOD_C_Done;
}
