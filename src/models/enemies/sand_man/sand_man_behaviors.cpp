// The soldier's behaviour functions on track 3 for single actions, idling,
// falling, dying and teleporting; the removal reflex; entering combat mode
// and planning a link of the way-point network.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/navigation/navigation.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Top bit of an action word. The action number sits in the low 16 bits, so ORing this bit on does
// not change which action is meant.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr i32 kTargetInSight = 0x1000;
constexpr i32 kHeldByHero = 0x40000;
constexpr u32 kHeroKey = 0xcc000431u;
constexpr i32 kNoNetwork = 0x800000;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
bool Finished(const Soldier& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
// The animation's action is the number (the second bank's offset taken off).
bool Playing(const Soldier& s, i32 number) {
  i32 r = 0;
  SandMan_fn_IsActionNumber(s.o, &r, AI_EvalFunc_ACTGetAction_C(s.o), number);
  return r != 0;
}
bool InFightBand(const Soldier& s) {
  i32 band = 0;
  SandMan_fn_IsInFightBand(s.o, &band, 1);
  return band != 0;
}
// The pointer is shared by all soldiers and looked up again only when the stamp asks for it, so
// fetch it through this function each time instead of keeping a copy.
OBJ_tdst_GameObject* Hero() {
  static MOD_tdst_ProcStamp s_stamp;
  static OBJ_tdst_GameObject* s_hero = nullptr;
  if (s_stamp.MustResolve()) s_hero = MOD_Object(MOD_ResolveObject(kHeroKey));
  return s_hero;
}

// Holds b_ActionDone at 0 while the animation runs and raises it at the end. Action 121 is the
// exception: its end leads into action 88 with life at zero, and this branch leaves the done flag
// as it was.
void PlayAction(const Soldier& s) {
  const i32 n = sandman::Unbanked(s, s.Int(i_Action) & 0xFFFF);
  if (Finished(s)) {
    if (n == 121) {
      i32 w = -1;
      SandMan_fn_GetActionWord(s.o, &w, 88);
      // SetBehaviorForAction gets a pointer and may change the word. Only the top eight bits of
      // the result are kept, so 0x81000058 would be stored as 0x81000000.
      i32 applied = w;
      SandMan_fn_SetBehaviorForAction(s.o, &applied, w);
      s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u));
      SandMan_fn_SetAction(s.o, 88 | kRestart);
      s.SetInt(i_LifeReserve, 0);
      s.SetInt(i_Life, 0);
      SandMan_fn_DeactivateWeapons(s.o);
    } else {
      s.SetInt(b_ActionDone, 1);
    }
    return;
  }
  s.SetInt(b_ActionDone, 0);
  SandMan_fn_SetTurnTime(s.o, 0.0f);
  const float since = Now() - s.Float(f_ActionStartTime);
  // During the first half second of action 39 the sight is blended towards the target. The weight
  // is the elapsed share: 0.25 s gives 0.5.
  if (n == 39 && since < 0.5f) {
    if (OBJ_tdst_GameObject* target = s.Obj(o_Target))
      SandMan_fn_SetSight(s.o, target, std::clamp(since / 0.5f, 0.0f, 1.0f), 0);
  } else if (n == 128 && since >= 1.25f) {
    // Action 128 counts as done after 1.25 s, before its animation ends. Zeroing the start time
    // makes the elapsed time as large as the clock, so later passes keep reporting done.
    s.SetFloat(f_ActionStartTime, 0.0f);
    s.SetInt(b_ActionDone, 1);
  }
}

void Idle(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  // Both frame tests must pass in the same frame, which makes this call rarer than either period
  // alone.
  if (AI_EvalFunc_AIEvery11Frames_C(s.o) && AI_EvalFunc_AIEvery5Frames_C(s.o)) SandMan_fn_StopWounds(s.o);
  SandMan_fn_CheckFastForwardRange(s.o);
  // Outside actions 113 and 114 the soldier counts as done, and so open to a new action, unless
  // the next item carries flag 1 and the animation is still running. Actions 113 and 114 keep the
  // flag at 0 until they finish and hand over to 16.
  if (!Playing(s, 113) && !Playing(s, 114)) {
    s.SetInt(b_ActionDone, AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 1) && !Finished(s) ? 0 : 1);
  } else if (Finished(s)) {
    SandMan_fn_SetAction(s.o, 16);
  }
  if (InFightBand(s) && !s.Int(b_FastForward) && (s.Int(i_StateFlags) & kTargetInSight))
    MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), s.Obj(o_Target), 1);
}

// The deadly landing, shared by both fatal exits of Fall. Life and reserve are zeroed before
// action 43 starts.
void FallDeath(const Soldier& s) {
  s.SetInt(i_LifeReserve, 0);
  s.SetInt(i_Life, 0);
  s.SetInt(b_ActionDone, 0);
  SandMan_fn_GroundParticles(s.o, 4.0f, 1.0f);
  SandMan_fn_StartAction(s.o, 43, 0, 1);
}

// Runs the chain 7 (falling), 43, then 6, one step per finished action. b_ActionDone stays 0 until
// 6 has ended, so the chain has to be played through before the behaviour reports done.
void Fall(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  AI_EvalFunc_DYNSetFlags_C(s.o, 0, 0x40000000);
  const float sinceGround = Now() - s.Float(f_LandTime);
  if (Playing(s, 7)) {
    // A landing time under 0.02 s old means ground contact just now. The height difference from
    // the jump start then decides: up to 0.2 is ignored, up to 5 is survived, more kills. From z
    // 12 down to z 8 is 4 and plays action 43; down to z 6 is 6 and goes to FallDeath.
    if (sinceGround < 0.02f) {
      const float d = std::fabs(s.Vec(v_JumpStart).z - s.Vec(v_Position).z);
      if (d <= 0.2f) return;
      if (d <= 5.0f) {
        SandMan_fn_GroundParticles(s.o, 4.0f, 1.0f);
        SandMan_fn_SetAction(s.o, 43);
        return;
      }
      FallDeath(s);
    } else if (sinceGround >= 10.0f) {
      // Ten seconds without a new landing also kill, so a soldier who never meets ground does not
      // stay in action 7 for good.
      FallDeath(s);
    }
    return;
  }
  if (Playing(s, 43)) {
    if (Finished(s)) {
      SandMan_fn_GroundParticles(s.o, 4.0f, 1.0f);
      SandMan_fn_SetAction(s.o, 6);
    }
    return;
  }
  if (Playing(s, 6) && Finished(s)) {
    AI_EvalFunc_DYNSetFlags_C(s.o, 0, 0x40000000);
    // Restamped when the chain ends, so the next fall measures its time from here and not from the
    // first contact.
    s.SetFloat(f_LandTime, Now());
    s.SetInt(b_DodgeMove, 0);
    s.SetInt(b_ActionDone, 1);
  }
}

// Stops its own track once the action has finished, so unlike the other behaviours here it does
// not go on being run.
void PlayOnce(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!Finished(s)) return;
  s.SetInt(b_ActionDone, 1);
  AI_EvalFunc_AITrackStop_C(3);
}

void OnRemove(const Soldier& s) {
  SandMan_fn_Die(s.o, 1);
  // b_OwnerReleased is read after Die, so the test sees whatever value Die leaves behind.
  if (!s.Int(b_OwnerReleased)) SandMan_fn_NotifyOwnerGone(s.o);
  if (s.Int(b_ScreenPulse) && s.Float(f_ScreenPulseTime) != 0.5f) SandMan_fn_StopScreenPulse(s.o);
}

// Runs in passes. While the hero holds the soldier it waits; after that it takes him out of the
// recorder, dynamics and collision, then starts the action that fits i_SpecialState. States other
// than 8 and 11 start nothing here.
void DeathStart(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (s.Int(i_StateFlags) & kHeldByHero) {
    // For up to 25 s in the held state, each pass renews the 2.5 s token block and leaves
    // everything else alone. Past that limit the hold is cleared by force.
    if (Now() - s.Float(f_SpecialStateTime) < 25.0f) {
      ActorList_BlockTokens(List(), Hero(), 2.5f);
      return;
    }
    SandMan_fn_ClearRetrieveFlags(s.o);
  }
  // The flags are read again because ClearRetrieveFlags may have changed them. A hold that is
  // still set keeps the soldier here until his animation ends.
  if (!Finished(s) && (s.Int(i_StateFlags) & kHeldByHero)) return;
  VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 2.0f);
  AI_EvalFunc_VCRRemoveObject_C(s.o);
  s.SetInt(b_LeftRecorder, 1);
  const V still{0.0f, 0.0f, 0.0f};
  // The speed is zeroed before dynamics are switched off, so no old motion is left on the body.
  AI_EvalFunc_DYNSetSpeed_C(s.o, &still);
  AI_EvalFunc_DYNDeactivate_C(s.o);
  AI_EvalFunc_COLSetZDEActivation_C(s.o, 0, -1);
  AI_EvalFunc_COLSetCobFlags_C(s.o, 0, 255);
  const i32 state = s.Int(i_SpecialState);
  if (state == 8) {
    // Two passes are needed when either 0x30000 bit is set: this one only clears them, and a later
    // one that finds them clear starts action 90 and reports done.
    if (s.Int(i_StateFlags) & 0x30000) {
      s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~0x30000);
    } else {
      s.SetInt(b_ActionDone, 1);
      SandMan_fn_StartAction(s.o, 90, 0, 1);
    }
  } else if (state == 11) {
    SandMan_fn_StartAction(s.o, 97, 0, 1);
    s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~0x80000);
    s.SetInt(b_ActionDone, 0);
  }
}

// Last step of dying: waits for the running action to finish, then calls Die with 0, where the
// removal reflex passes 1.
void DeathEnd(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!Finished(s)) return;
  SandMan_fn_RestartStanceTimer(s.o);
  SandMan_fn_Die(s.o, 0);
}

// Projects the pelvis position through camera 0. Without a pelvis object the point projected is
// the world origin.
V ScreenPos(const Soldier& s) {
  const V pelvis = [&] {
    V p{0.0f, 0.0f, 0.0f};
    if (OBJ_tdst_GameObject* o = s.Obj(o_Pelvis)) AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }();
  V out{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_CAMProjectPoint_C(0, &pelvis, &out);
  return out;
}
void PulseWithTarget(const Soldier& s) {
  if (s.Obj(o_Target) && !sandman::SceneLocked()) SandMan_fn_StartScreenPulse(s.o);
}
// The vanish starts: the glow rises for `rise` seconds.
void Vanish(const Soldier& s, float rise) {
  s.SetInt(i_TeleportFxState, 1);
  s.SetInt(i_Mode, 4);
  s.SetFloat(f_StanceTime, 0.0f);
  s.SetFloat(f_TeleportRequestTime, Now());
  // Mode 6 is the value that item 2 of action 94 looks for before it hides the soldier, so this
  // must be the last mode written here.
  s.SetInt(i_Mode, 6);
  s.SetFloat(f_TeleportFxRise, rise);
}

// The reappearance, with the teleport attack when the owner and the actor
// list allow it.
void Reappear(const Soldier& s) {
  // Order matters: the move comes first so that the surroundings and the screen position belong to
  // the new place, and action 98 is set before the soldier is shown again.
  SandMan_fn_Teleport(s.o);
  SandMan_fn_ReadSurroundings(s.o);
  SandMan_fn_SetAction(s.o, 98 | kRestart);
  AI_EvalFunc_OBJHide_C(s.o, 0);
  s.SetVec(v_TeleportScreenPos, ScreenPos(s));
  PulseWithTarget(s);
  s.SetInt(i_TeleportFxState, 4);
  s.SetFloat(f_TeleportFxFade, AI_EvalFunc_ACTGetActionDuration_C(s.o, 98));
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) {
    SandMan_fn_SetTarget(s.o, target);
    OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
    i32 flag = 0, may = 0;
    // The attack needs the request flag, an owner, a nonzero answer from that owner and finally
    // the list's consent. If one is missing, may stays 0 and the soldier merely appears.
    if (s.Int(b_TeleportAttack) && owner) {
      Spawner_GetChildren(owner, &flag);
      if (flag) ActorList_MayTeleportAttack(List(), &may, target, s.o);
    }
    if (may) {
      ActorList_ResetHeroTimes(List());
      const V zero{0.0f, 0.0f, 0.0f};
      SandMan_fn_SendHurt(s.o, target, s.Int(i_TeleportHurtKind), 2, 5, 4, 2, s.Int(i_Power), 0.0f, &zero, 0.0f);
      const V p = s.Vec(v_Position), t = s.Vec(v_TargetPos);
      // Puts the soldier almost on the target, 99.99 percent of the way: from 10 units off, 0.001
      // remains. Body and collision matrix get the same point, and SetTarget is repeated because
      // the position has changed.
      const V at{p.x + 0.9999f * (t.x - p.x), p.y + 0.9999f * (t.y - p.y), p.z + 0.9999f * (t.z - p.z)};
      AI_EvalFunc_OBJSetPosition_C(s.o, &at);
      AI_EvalFunc_COLSetZDEMatrixPos_C(s.o, &at);
      SandMan_fn_SetTarget(s.o, target);
    }
    if (InFightBand(s) && !s.Int(b_FastForward)) MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 1);
  }
  const V look = s.Vec(v_TargetPos);
  SandMan_fn_LookAtPoint(s.o, &look);
  s.SetInt(i_Mode, 12);
}

// Action 98 ended: back to the fight, or vanish again.
void Reappeared(const Soldier& s) {
  s.SetInt(b_DodgeMove, 0);
  s.SetInt(b_ActionDone, 1);
  s.SetFloat(f_TeleportRequestTime, 0.0f);
  // Mode 6 at the end of 98 means another vanish is pending. Mode goes back to 2, the entry state,
  // and action 94 starts over.
  if (s.Int(i_Mode) == 6) {
    s.SetInt(i_Mode, 2);
    AI_EvalFunc_ACTSetAction_C(s.o, 94);
    return;
  }
  if (s.Int(i_Mode) != 12) sandman::Report("AI Error: Teleport ended in an unexpected mode");
  s.SetInt(i_Mode, 2);
  const V zero{0.0f, 0.0f, 0.0f};
  // Both histories are cleared because their samples come from before the jump in position.
  SandMan_fn_ResetSpeedHistory(s.o, &zero);
  SandMan_fn_ResetToTargetHistory(s.o, &zero);
  const V slot = s.Vec(v_LayoutSlotPos);
  // A slot position of exactly zero on all three axes is taken as no slot, and then no place is
  // claimed in the layout.
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target); target && (slot.x != 0.0f || slot.y != 0.0f || slot.z != 0.0f)) {
    MatrixLayout_TakeSlot(List(), target, s.Obj(o_Self), 63);
    SandMan_fn_UpdateLayoutPlacement(s.o);
  }
  SandMan_fn_CheckFastForwardRange(s.o);
  i32 idle = -1;
  SandMan_fn_ChooseIdleAction(s.o, &idle);
  SandMan_fn_StartAction(s.o, idle, 1, 0);
}

// A state machine on i_Mode: 2 start, 6 vanishing, 8 hidden, 10 waiting for a place to appear, 12
// appearing. Action 94 covers the vanish through its items 0 to 2, and action 98 the return.
void Teleport(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!s.Int(b_WeaponsDrawn)) {
    SandMan_fn_DrawWeapons(s.o);
    s.SetInt(b_WeaponsDrawn, 1);
  }
  const i32 action = AI_EvalFunc_ACTGetAction_C(s.o);
  // If something else has replaced the teleport actions, mode 12 resumes the reappearance and any
  // other mode starts the vanish from the beginning.
  if (action != 94 && action != 98) {
    if (s.Int(i_Mode) == 12) {
      AI_EvalFunc_ACTSetAction_C(s.o, 98);
    } else {
      s.SetInt(i_Mode, 2);
      AI_EvalFunc_ACTSetAction_C(s.o, 94);
    }
    return;
  }
  if (action == 98) {
    if (Finished(s)) Reappeared(s);
    return;
  }
  const i32 item = AI_EvalFunc_ACTGetActionItem_C(s.o);
  if (item == 0) {
    const V slot = s.Vec(v_LayoutSlotPos);
    SandMan_fn_LookAtPoint(s.o, &slot);
    return;
  }
  if (item == 1) {
    // Vanish leaves mode 6, so the mode test makes it run once, while the screen position is
    // refreshed on each pass.
    if (s.Int(i_Mode) == 2) Vanish(s, AI_EvalFunc_ACTGetItemDuration_C(s.o, 94, 1));
    s.SetVec(v_TeleportScreenPos, ScreenPos(s));
    return;
  }
  if (item != 2) return;
  // Remembered before the steps below, since Reappear sets mode 12 itself. Mode 12 already on
  // entry means action 94 is still running after a reappearance, and the last line then returns to
  // 10 to try again.
  const bool reappearedBefore = s.Int(i_Mode) == 12;
  // Reached when item 1 passed without a call. The tiny rise time completes the glow at once.
  if (s.Int(i_Mode) == 2) Vanish(s, 0.0001f);
  // The mode tests are separate ifs, not an else chain, so one pass can go from 2 through 6 and 8
  // to 10 and even reappear.
  if (s.Int(i_Mode) == 6) {
    AI_EvalFunc_OBJHide_C(s.o, 1);
    PulseWithTarget(s);
    s.SetFloat(f_VanishTime, Now());
    s.SetFloat(f_TeleportRequestTime, Now());
    if (OBJ_tdst_GameObject* pelvis = s.Obj(o_Pelvis)) AI_EvalFunc_OBJSetModifierInactive_C(pelvis, 23, 8, 1);
    s.SetInt(i_Mode, 8);
  }
  if (s.Int(i_Mode) == 8) {
    const float d = std::clamp(s.Float(f_TargetDistXY) - 0.5f, 0.0f, 15.0f);
    // Adds up to 0.75 in proportion to distance: 8 units from the target gives 7.5 after the
    // margin, so 0.375 is added. From 15.5 units on the full 0.75 applies.
    s.SetFloat(f_StanceTime, s.Float(f_StanceTime) + 0.75f * d / 15.0f);
    s.SetFloat(f_TeleportRequestTime, Now());
    s.SetInt(i_Mode, 10);
  }
  if (s.Int(i_Mode) == 10) {
    i32 free = 0;
    // The list is asked for a quiet frame only after the time test passes. Otherwise free stays 0,
    // the mode stays 10 and the next pass asks again.
    if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_StanceTime), 0.0f)) ActorList_IsQuietFrame(List(), &free);
    if (free) Reappear(s);
  }
  if (reappearedBefore) s.SetInt(i_Mode, 10);
}


}  // namespace

// Entry points without arguments. RunOnSoldier supplies the Soldier that the functions above work
// on.
int SandMan_bhv_PlayAction() { return sandman::RunOnSoldier<PlayAction>(); }
int SandMan_bhv_Idle() { return sandman::RunOnSoldier<Idle>(); }
int SandMan_bhv_Fall() { return sandman::RunOnSoldier<Fall>(); }
int SandMan_bhv_PlayOnce() { return sandman::RunOnSoldier<PlayOnce>(); }
int SandMan_OnRemove() { return sandman::RunOnSoldier<OnRemove>(); }
int SandMan_bhv_DeathStart() { return sandman::RunOnSoldier<DeathStart>(); }
int SandMan_bhv_DeathEnd() { return sandman::RunOnSoldier<DeathEnd>(); }
int SandMan_bhv_Teleport() { return sandman::RunOnSoldier<Teleport>(); }

// Puts the soldier back to a plain fighting state from whatever he was doing. A soldier without
// variables or with a death state set is left untouched.
void SandMan_fn_EnterCombatMode(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_EnterCombatMode %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v || s.Int(i_DeathState) != 0) return;
  s.SetInt(i_Mode, 2);
  s.SetInt(b_ActionDone, 1);
  // A teleport broken off after the hide would otherwise leave him invisible.
  AI_EvalFunc_OBJHide_C(soldier, 0);
  SandMan_fn_ClearTimeScales(soldier);
  SandMan_fn_StopTeleportFx(soldier);
  SandMan_fn_StopWounds(soldier);
  SandMan_fn_ResetMark2156(soldier);
  SandMan_fn_StopScreenPulse(soldier);
}

void SandMan_fn_NavigateNetwork(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v) return;
  if (!to) {
    sandman::Report("AI Error: Cannout use an Empty Node");
    return;
  }
  // The missing node is reported before this test, so even soldiers barred from networks raise
  // that message. A link from a node to itself is ignored.
  if ((s.Int(i_Properties) & kNoNetwork) || from == to) return;
  WOR_tdst_Network* network = AI_EvalFunc_TABGetObjectNetwork_C(to);
  if (!network) return;
  OBJ_tdst_GameObject* root = AI_EvalFunc_TABNetworkGetFirst_C(network);
  if (!from) {
    // Without a start node the given node becomes the start and its successor in the network
    // becomes the destination.
    from = to;
    Navigation_GetNextNode(root, &to, from);
    if (!to) sandman::Report("AI Error: Bad Node. Need a Valid Net Node");
  }
  s.SetFloat(f_LinkTime, Now());
  i32 flags = 0;
  Navigation_GetLinkFlags(root, &flags, from, to);
  s.SetInt(i_LinkFlags, flags);
  // The lowest flag bit is kept apart for the approach choice: flags 5 give 1, flags 4 give 0.
  s.SetInt(b_LinkDirect, flags & 1);
  // These bits only produce messages: 2 counts when 4 is clear, and 0x10 when 4 is set.
  if (!(flags & 4)) {
    if (flags & 2)
      sandman::Report("AI DEVELOPMENT ERROR: Presentation Wait - In Construction. Talk to an engeneer");
  } else if (flags & 0x10) {
    sandman::Report("AI DEVELOPMENT ERROR: Presentation Wait Fight - In Construction. Talk to an engeneer");
  }
}
