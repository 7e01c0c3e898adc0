// The companion's messages: the box read every frame and dispatched by id
// (1 hurt, 2 orders and events, 7 being held), her reaction to blows with
// dodges and pain lines, and the remarks some events call for.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

// Reads the companion's message box and turns each message into changes of her variables, her
// behaviour tracks and her voice lines. Selun_ReadMessages passes ids 1, 2 and 7 to a handler
// each, and a blow goes on from the hurt handler to Selun_ReactToHit, which picks a dodge or takes
// a life. The handlers share the variable block that Vars finds through the MOD_ProcFrame, so the
// frame must be opened first, and without a block they leave. Time stamps in that block space out
// many of the remarks.
constexpr u32 kGlobalKey = 0x4e000254u, kActorManagerKey = 0x080003b6u, kSectorManagerKey = 0x080003e2u;
constexpr u32 kExchangeModel = 0x32000f85u;
constexpr u32 kUsableModels[3] = {0x0a0004d2u, 0x080015abu, 0x32002572u};
constexpr i32 kGroundReport = 64;
constexpr float kPi = 3.14159265358979f, kQuarterPi = kPi / 4.0f;
const V kUp{0.0f, 0.0f, 1.0f}, kZero{0.0f, 0.0f, 0.0f};

// The result can be null, so callers test it before passing it on.
OBJ_tdst_GameObject* Resolve(u32 key) { return MOD_Object(MOD_ResolveObject(key)); }
bool QueueEmpty() { return AI_EvalFunc_SNDVoiceQueueEmpty_C() != 0; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
u32 Flags(const u8* v) { return static_cast<u32>(Int(v, mi_Flags)); }
void SetFlags(u8* v, u32 flags) { SetInt(v, mi_Flags, static_cast<i32>(flags)); }

// The flag starts at 0, so the answer is no unless Selun_IsHeroInSight sets it.
bool Heard(OBJ_tdst_GameObject* companion, float range, float eye = 1.5f) {
  i32 heard = 0;
  Selun_IsHeroInSight(companion, &heard, range, 1, eye);
  return heard != 0;
}

// Without a main actor the distance is huge, so every nearness test such as "<= 8.0f" fails
// without a null check of its own.
float DistanceToMain(OBJ_tdst_GameObject* companion) {
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!main) return 1e30f;
  const V d = Sub(PositionOf(main), PositionOf(companion));
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The main actor says a line of her voice bank.
void MainSays(const u8* v, i32 line, i32 mode, float delay) {
  // The bank comes from the companion's variables although the main actor is the one who speaks.
  // Without a main actor the line is dropped.
  if (OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0)) MOD_SayLine(main, Int(v, mi_VoiceBank), line, mode, delay);
}

void SetLocalPose(OBJ_tdst_GameObject* companion, i32 channel, const V& p, const V& x, const V& s, const V& z) {
  if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(companion, channel))
    AI_EvalFunc_OBJSetLocalMatrix_C(bone, &p, &x, &s, &z);
}

void HideBone(OBJ_tdst_GameObject* companion, i32 channel) {
  if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(companion, channel)) AI_EvalFunc_OBJHide_C(bone, 1);
}

// A null result of the ray cast means that nothing was hit, so the way is open.
bool Free(OBJ_tdst_GameObject* companion, const V& origin, const V& ray) {
  return AI_EvalFunc_COLRayCast_C(companion, &origin, &ray, -1, 0, 0, 1) == nullptr;
}

// She is taken by whatever holds her.
void Taken(OBJ_tdst_GameObject* companion, u8* v) {
  // With gravity and speed at zero she neither falls nor keeps her old motion while held. Track 2
  // is stopped too, and the release in kind 3 looks for exactly that empty track.
  AI_EvalFunc_COLSetZDEActivation_C(companion, 0, 1);
  AI_EvalFunc_DYNSetGravity_C(companion, &kZero);
  AI_EvalFunc_DYNSetSpeed_C(companion, &kZero);
  SetInt(v, mi_State, SELUN_C_StateHeld);
  SetInt(v, mi_SubState, 6000);
  AI_EvalFunc_AITrackStop_C(2);
  Selun_SetLinkedObjectAction(companion, 0);
}

bool Usable(OBJ_tdst_GameObject* o) {
  if (!o) return false;
  // One matching model is enough, and a key that resolves to no model is passed over. Failing all
  // three, the object can still qualify by type flag 2.
  for (u32 key : kUsableModels)
    if (AI_tdst_Model* m = MOD_ResolveModel(key); m && AI_EvalFunc_AIHasModel_C(o, m)) return true;
  return AI_EvalFunc_OBJTestTypeFlags_C(o, 2) != 0;
}

void PathTo(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target) {
  if (!target) return;
  const V p = PositionOf(target);
  // The call demands a place for a float result, which is not needed here.
  float ignored = 0.0f;
  Selun_ComputePathTo(companion, &ignored, &p);
}

// Follow the sender (kinds 301, 303, 304).
void FollowSender(u8* v, OBJ_tdst_GameObject* sender) {
  // Both flags change in one write, so a new leader never starts out as already reached.
  SetFlags(v, (Flags(v) | SELUN_C_FlagFollow) & ~SELUN_C_FlagArrived);
  SetObj(v, mo_Leader, sender);
}

void Teleport(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* to) {
  if (!to) return;
  const V p = PositionOf(to);
  AI_EvalFunc_OBJSetPosition_C(companion, &p);
  // The collision zones get the new position together with the object, so the two agree at once.
  AI_EvalFunc_COLSetZDEMatrixPos_C(companion, &p);
}

void HeroNearRemark(OBJ_tdst_GameObject* companion, u8* v) {
  const float t1 = Float(v, mf_Remark330Start), t2 = Float(v, mf_Remark330Time);
  if (t1 == 0.0f || AI_EvalFunc_TIMEElapsed_C(t1, 30.0f)) {
    // Leaving here also skips the refresh of mf_CombatIdleTimer at the end.
    if (!AI_EvalFunc_TIMEElapsed_C(t2, 30.0f)) return;
    if (QueueEmpty() && Heard(companion, 40.0f)) Say(companion, v, 13, 2, 0.0f);
    SetFloat(v, mf_Remark330Start, t2 == 0.0f ? Now() : t2);
    SetFloat(v, mf_Remark330Time, Now());
  }
  const float start = Float(v, mf_Remark330Start);
  if (start != 0.0f && !AI_EvalFunc_TIMEElapsed_C(start, 30.0f)) {
    SetFloat(v, mf_Remark330Start, 0.0f);
    SetFloat(v, mf_Remark330Time, 0.0f);
  }
  SetFloat(v, mf_CombatIdleTimer, Now());
}

}  // namespace

int Selun_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& box) {
    // The handlers get a pointer to this copy, not to the entry in the box. What they write to
    // handled is not read afterwards, so it does not stop the remaining messages.
    AI_tdst_Message m = box;
    i32 handled = 0;
    switch (m.i_Id) {
      case 7:
        Selun_ProcessHoldMessages(self, &handled, &m);
        break;
      case 1:
        Selun_ProcessHurtMessages(self, &handled, &m);
        break;
      case 2:
        Selun_ProcessOrderMessages(self, &handled, &m);
        break;
      default:
        break;
    }
  });
  return MOD_C_Done;
}

// Splits the message type into two four-bit halves and acts on the pair. Once she is dead a
// message is only marked as handled, so no blow can start a reaction or a second death.
void Selun_ProcessHurtMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* m) {
  MOD_ProcFrame frame(companion);
  *handled = 0;
  u8* v = Vars(frame);
  if (!v) return;
  // A wrong id is reported but does not stop the work below.
  if (m->i_Id != 1) AIC_ReportError("Selun->ProcessHurtMessages : Message ID is not Hurt type.");
  if (Int(v, mi_State) == SELUN_C_StateDead) {
    *handled = 1;
    return;
  }
  // The low four bits give a and the next four give b. Type 20 (0x14) gives a = 4 and b = 1, an
  // ordinary blow, while type 193 (0xC1) gives a = 1 and b = 12, which kills at once.
  const i32 a = m->i_Type & 0xF, b = (m->i_Type >> 4) & 0xF;
  OBJ_tdst_GameObject* sender = m->pst_Sender;
  if (a == 1 && b == 12) {
    Selun_Die(companion, -2);
    AI_EvalFunc_DYNDeactivate_C(companion);
    *handled = 1;
    return;
  }
  if (a == 1 && b == 2) {
    if (!sender) return;
    // A first float of exactly 2000 marks that the message carries its own point to face.
    // Otherwise she turns to where the sender stands.
    const V point = m->f_Float1 == 2000.0f ? m->st_Vector1 : PositionOf(sender);
    V sight;
    AI_EvalFunc_OBJGetSight_C(companion, &sight);
    // The order matters: the old track is stopped, one transition is announced, transition 0 is
    // filled in, and only then is the turn started. Death follows last, and handled stays 0 in
    // this branch.
    AI_EvalFunc_AITrackStop_C(2);
    Selun_fn_SetNbBhv_OrientToObjectTransitions(companion, 1);
    Selun_fn_TransitionToBhv_OrientToObject(companion, 0, &point, &sight, &kUp, 0.1f, 125, 0, nullptr, 126);
    Selun_StartOrientStep(companion, 1, 1);
    Selun_Die(companion, -1);
    return;
  }
  if ((a == 4 || a == 6) && b == 1) {
    SetFloat(v, mf_AlertTime, 1.0f);
    OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
    if (sender && sender == main) {
      // The count rises before the test, so the third blow from the main actor makes him her
      // combat target and brings her into the fight.
      SetInt(v, mi_HeroHitCount, Int(v, mi_HeroHitCount) + 1);
      if (Int(v, mi_HeroHitCount) > 2) {
        SetObj(v, mo_CombatTarget, sender);
        Selun_JoinCombat(companion, 79);
      }
    }
    if (AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastHurtLineTime), 2.0f)) {
      i32 line = 18;
      switch (Int(v, mi_HeroHitCount)) {
        case 2:
          line = 19;
          break;
        case 3:
          line = 20;
          break;
        case 4:
        case 5:
          line = 21;
          break;
        default:
          break;
      }
      // Read only now because the third blow may just have set it. When she is fighting somebody
      // other than the main actor, she makes no complaint here.
      OBJ_tdst_GameObject* target = Obj(v, mo_CombatTarget);
      if (!target || target == main) {
        if (AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.25f) {
          Say(companion, v, 23, 2, 0.1f, 1.5f);
          Say(companion, v, line, 0, 0.1f);
        } else {
          Say(companion, v, line, 2, 0.1f);
        }
      }
      // Stamped even when no line was spoken. Selun_ReactToHit asks for 1 second since this stamp,
      // so after a fresh stamp it adds no life line for the same blow. With a stamp 1.5 seconds
      // old this block is skipped, and the life line can be said there.
      SetFloat(v, mf_LastHurtLineTime, Now());
    }
    Selun_ReactToHit(companion, m);
    *handled = 1;
  }
}

// Takes the blow's effect: a line for her remaining life, then either a dodge that costs nothing
// or the loss of one life with a hit action, and death when none is left.
void Selun_ReactToHit(OBJ_tdst_GameObject* companion, const AI_tdst_Message* m) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  // Done before the test for death, so the bone is hidden on a dead companion as well. Order kind
  // 320 shows it again.
  HideBone(companion, 2);
  if (!v || Int(v, mi_State) == SELUN_C_StateDead) return;
  OBJ_tdst_GameObject* sender = m->pst_Sender;
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  const V here = PositionOf(companion);
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  // Without a sender the difference is zero, and dir then stays zero because a null vector is not
  // normalized. Height is dropped so that only the horizontal direction counts.
  V d = sender ? Sub(PositionOf(sender), here) : kZero;
  d.z = 0.0f;
  V dir = kZero;
  if (!AI_EvalFunc_MATHVecIsNull_C(&d)) AI_EvalFunc_MATHVecNormalize_C(&d, &dir);
  const float angle = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &dir, &kUp);

  if (Int(v, mi_Life) > 0) {
    if (sender != main && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastHurtLineTime), 1.0f)) {
      if (const i32 line = LifeLine(Int(v, mi_Life))) Say(companion, v, line, 2, 1.0f);
      SetFloat(v, mf_LastHurtLineTime, Now());
    }
    i32 dodge = 0;
    // A dodge needs 3 lives or fewer, a draw above 0.5, mi_CanDodge set and a sender other than
    // the main actor. His blows therefore always land.
    if (Int(v, mi_Life) <= 3 && AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) > 0.5f && Int(v, mi_CanDodge) &&
        sender != main) {
      // The ray starts half a sight length behind her and one unit up, and runs two lengths
      // further. With a unit sight vector it checks the space from 0.5 to 2.5 units behind her.
      const V back{here.x - 0.5f * sight.x, here.y - 0.5f * sight.y, here.z - 0.5f * sight.z + 1.0f};
      const V backRay{-2.0f * sight.x, -2.0f * sight.y, -2.0f * sight.z};
      if (Free(companion, back, backRay)) {
        dodge = 71;
      } else {
        V side, l;
        // Up crossed with sight gives one sideways direction: a sight of (0, 1, 0) yields (-1, 0,
        // 0). The loop tries that side first for action 72, then the opposite one for 73. If both
        // are blocked, dodge stays 0 and the blow counts.
        AI_EvalFunc_MATHVecCross_C(&kUp, &sight, &side);
        AI_EvalFunc_MATHVecNormalize_C(&side, &l);
        for (const float sign : {1.0f, -1.0f}) {
          const V origin{here.x + sign * 0.5f * l.x, here.y + sign * 0.5f * l.y, here.z + sign * 0.5f * l.z + 1.0f};
          const V ray{sign * 2.0f * l.x, sign * 2.0f * l.y, sign * 2.0f * l.z};
          if (Free(companion, origin, ray)) {
            dodge = sign > 0.0f ? 72 : 73;
            break;
          }
        }
      }
    }
    // A dodge leaves mi_Life alone, so the death test below cannot fire after one.
    if (dodge) {
      AI_EvalFunc_ACTSetAction_C(companion, dodge);
      SetInt(v, mi_SubState, 5006);
    } else {
      SetInt(v, mi_Life, Int(v, mi_Life) - 1);
      SetFloat(v, mf_LifeChangeTime, Now());
      const float a = std::fabs(angle);
      // Action 33 covers blows within 45 degrees of straight ahead or straight behind, 34 the
      // sides with a positive angle and 35 those with a negative one. At 150 degrees, 2.62 + 0.79
      // exceeds pi and gives 33; at 100 degrees, 1.75 + 0.79 does not and gives 34.
      AI_EvalFunc_ACTSetAction_C(companion, a < kQuarterPi || a + kQuarterPi > kPi ? 33 : angle > 0.0f ? 34 : 35);
      SetFloat(v, mf_AlertTime, 1.0f);
      SetInt(v, mi_SubState, 5006);
    }
  }
  // Read again after the loss above, so the blow that takes life from 1 to 0 kills in the same
  // call. A life that was already 0 on entry ends here too.
  if (Int(v, mi_Life) <= 0) {
    if (sender && sender == main) MainSays(v, 26, 2, 3.0f);
    Selun_Die(companion, 75);
  }
}

void Selun_ProcessHoldMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* m) {
  MOD_ProcFrame frame(companion);
  *handled = 0;
  u8* v = Vars(frame);
  if (!v) return;
  switch (m->i_Type) {
    case 2:
      // She is taken only when kinds 2 and 8 are both in the box. Each case looks for the other,
      // so the order in which they arrive makes no difference. Kind 2 alone still raises
      // mi_CarryCount.
      if (AI_EvalFunc_MSGFindIndex_C(companion, 7, 8) >= 0) Taken(companion, v);
      SetInt(v, mi_CarryCount, Int(v, mi_CarryCount) + 1);
      break;
    case 8:
      if (AI_EvalFunc_MSGFindIndex_C(companion, 7, 2) >= 0) Taken(companion, v);
      break;
    case 3:
      // She goes back to following only if track 2 is empty, as Taken leaves it, and she is awake.
      // The count below falls in either case, to match the rise in kind 2.
      if (!AI_EvalFunc_AITrackGet_C(2) && Int(v, mi_Awake)) {
        AI_EvalFunc_COLSetZDEActivation_C(companion, 1, 0);
        Selun_ReturnToFollow(companion, 1);
        Selun_SetLinkedObjectAction(companion, 0);
      }
      SetInt(v, mi_CarryCount, Int(v, mi_CarryCount) - 1);
      break;
    case 1:
      // A checkpoint leaves before the two pose resets, which are meant for kinds 2, 3 and 8.
      Selun_StoreCheckpoint(companion);
      *handled = 1;
      return;
    default:
      return;
  }
  Selun_ResetChannel8Pose(companion);
  Selun_ResetChannel7Pose(companion);
  *handled = 1;
}

void Selun_ResetChannel8Pose(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  // The vectors are the local position and then three axes of unit length at right angles to each
  // other. Changing one axis alone would skew the bone.
  SetLocalPose(companion, 8, V{-0.037798f, 0.007401f, 0.005474f}, V{0.97604f, 0.072798f, 0.205054f},
               V{0.075725f, -0.997108f, -0.00645f}, V{0.203991f, 0.021823f, -0.978729f});
}

void Selun_ResetChannel7Pose(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  // The axes describe a turn of about 10 degrees around the middle axis, as 0.984806 and 0.17366
  // are its cosine and sine.
  SetLocalPose(companion, 7, V{0.034144f, 0.001292f, 0.006549f}, V{0.984806f, 0.0f, -0.17366f}, V{0.0f, 1.0f, 0.0f},
               V{0.17366f, 0.0f, 0.984806f});
}

void Selun_ProcessOrderMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* m) {
  MOD_ProcFrame frame(companion);
  *handled = 0;
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* sender = m->pst_Sender;
  // A missing sender is reported but not refused. PathTo and Teleport ignore null, while the kinds
  // that set a leader then store null as the leader.
  if (!sender) AIC_ReportError("Selun : message sender is NULL");
  const i32 state = Int(v, mi_State);
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  const i32 kind = m->i_Type;
  // These two kinds only make particles, so they are dealt with before the switch. On a ledge they
  // appear at her own position along her sight; while following they appear under one foot object,
  // A for 218 and B for 219.
  if (kind == 218 || kind == 219) {
    OBJ_tdst_GameObject* global = Resolve(kGlobalKey);
    if (state == SELUN_C_StateLedge) {
      const V p = PositionOf(companion);
      V sight;
      AI_EvalFunc_OBJGetSight_C(companion, &sight);
      if (global) Global_fn_GenerateEnvironmentParticles(global, 0, 5, &p, &sight);
      *handled = 1;
    } else if (state == SELUN_C_StateFollow && AI_EvalFunc_COLHasReport_C(companion, kGroundReport)) {
      const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(companion, kGroundReport);
      OBJ_tdst_GameObject* foot = Obj(v, kind == 218 ? mo_FootObjectA : mo_FootObjectB);
      // A surface of -1 gives no particles, and neither does a missing global object or foot.
      if (surface != -1 && global && foot) {
        const V p = PositionOf(foot), down{0.0f, 0.0f, -1.0f};
        Global_fn_GenerateEnvironmentParticles(global, 0, surface, &p, &down);
      }
    }
    return;
  }
  *handled = 1;
  switch (kind) {
    case 110:
      Selun_JoinHero(companion);
      break;
    case 111: {
      // Takes her out of play without a death: mi_State is not written here. Collision, gravity,
      // tracks and visibility are switched off first, then the two managers drop her.
      SetObj(v, mo_CombatTarget, nullptr);
      AI_EvalFunc_COLSetCobFlags_C(companion, 0, 255);
      AI_EvalFunc_COLSetZDEActivation_C(companion, 0, 1);
      AI_EvalFunc_DYNSetGravity_C(companion, &kZero);
      AI_EvalFunc_DYNSetFlags_C(companion, 0, 0x40000000);
      AI_EvalFunc_ACTSetAction_C(companion, 1);
      AI_EvalFunc_AITrackStop_C(2);
      AI_EvalFunc_AITrackStop_C(3);
      AI_EvalFunc_OBJHide_C(companion, 1);
      if (OBJ_tdst_GameObject* actors = Resolve(kActorManagerKey)) Actor_Manager_RemoveActor(actors, 0, companion);
      if (OBJ_tdst_GameObject* sectors = Resolve(kSectorManagerKey)) Sector_Manager_RemoveObject(sectors, companion);
      break;
    }
    case 300: {
      // Kind 300 sends her to the sender to use an object. The sender becomes her leader, but the
      // follow flag is cleared, unlike in kinds 301, 303 and 304.
      SetFlags(v, Flags(v) & ~(SELUN_C_FlagFollow | SELUN_C_FlagArrived));
      SetObj(v, mo_Leader, sender);
      SetFloat(v, mf_ArriveDistance, 0.5f);
      // A value of 1000 marks the order as urgent and notes when it came.
      if (m->i_Value == 1000) {
        SetFlags(v, Flags(v) | SELUN_C_FlagUrgent);
        SetFloat(v, mf_UrgentOrderTime, Now());
      }
      OBJ_tdst_GameObject* object = m->pst_Object;
      // A missing or unsuitable object clears the target and is reported, yet she still gets a
      // path to the sender.
      if (Usable(object)) {
        SetObj(v, mo_InteractionTarget, object);
      } else {
        SetObj(v, mo_InteractionTarget, nullptr);
        AIC_ReportError("Selun : Unknow interaction type");
      }
      PathTo(companion, sender);
      break;
    }
    case 301:
      FollowSender(v, sender);
      SetFloat(v, mf_ArriveDistance, 1.0f);
      SetObj(v, mo_InteractionTarget, nullptr);
      PathTo(companion, sender);
      break;
    case 303:
      FollowSender(v, sender);
      SetObj(v, mo_InteractionTarget, nullptr);
      Teleport(companion, sender);
      break;
    case 304:
      // Joining comes first so that the flags and the leader written next are the ones that stand.
      // The path comes after the move, so it is asked for from her new place.
      Selun_JoinHero(companion);
      FollowSender(v, sender);
      SetObj(v, mo_InteractionTarget, nullptr);
      Teleport(companion, sender);
      PathTo(companion, sender);
      break;
    case 320:
      if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(companion, 2)) AI_EvalFunc_OBJHide_C(bone, 0);
      break;
    case 330:
      // The remark needs her alive, out of combat and following the main actor himself.
      if (state != SELUN_C_StateDead && !Obj(v, mo_CombatTarget) && main && Obj(v, mo_Leader) == main &&
          (Flags(v) & SELUN_C_FlagFollow))
        HeroNearRemark(companion, v);
      break;
    case 331:
      if (state == SELUN_C_StateDead) break;
      SetFloat(v, mf_ArriveDistance, 0.5f);
      if (Heard(companion, 40.0f)) Say(companion, v, 8, 2, 1.0f);
      break;
    // Nothing is done for this kind, but unlike an unknown one it counts as handled.
    case 333:
      break;
    case 336:
      if (QueueEmpty() && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastCheerTime), 15.0f) && Heard(companion, 40.0f)) {
        Say(companion, v, 31, 2, 0.1f);
        // The stamp is set only when she speaks, so a cheer held back by a busy queue or by
        // distance does not use up the 15 seconds. Kinds 341, 353 and 354 keep to the same rule.
        SetFloat(v, mf_LastCheerTime, Now());
      }
      break;
    case 337:
      if (QueueEmpty()) Say(companion, v, 15, 0, 0.1f);
      break;
    case 338: {
      OBJ_tdst_GameObject* object = m->pst_Object;
      if (!object) break;
      AI_tdst_Model* exchange = MOD_ResolveModel(kExchangeModel);
      if (exchange && AI_EvalFunc_AIHasModel_C(object, exchange)) {
        Selun_PlayTalkAction(companion, 1.0f);
        MainSays(v, 24, 2, 0.1f);
        Say(companion, v, 25, 0, 0.1f);
      } else {
        if (AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.25f && QueueEmpty() && Heard(companion, 40.0f))
          Say(companion, v, 5, 2, 0.1f);
        // The stamps move up one place and the newest goes last, whether or not a remark was made.
        // With 10 and 20 stored, an event at 35 leaves 20 and 35. The offsets are in bytes, 4 for
        // each float.
        SetFloat(v, mf_RemarkTimes + 4, Float(v, mf_RemarkTimes + 8));
        SetFloat(v, mf_RemarkTimes + 8, Now());
      }
      break;
    }
    case 339:
      if (DistanceToMain(companion) <= 2.0f && QueueEmpty() && Heard(companion, 2.0f)) {
        Say(companion, v, 29, 0, 2.0f);
        MainSays(v, 16, 0, 0.1f);
        i32 ignored = 0;
        Selun_StepAside(companion, &ignored);
      }
      break;
    case 340:
      if (DistanceToMain(companion) <= 8.0f) {
        if (QueueEmpty() && Heard(companion, 40.0f)) {
          Say(companion, v, 10, 2, 2.0f);
          MainSays(v, 9, 0, 0.1f);
        }
      } else if (QueueEmpty() && Heard(companion, 40.0f)) {
        // Beyond 8 units she speaks alone. This is also the branch taken without a main actor, as
        // the distance is then 1e30.
        Say(companion, v, 11, 0, 0.1f);
      }
      break;
    case 341:
      if (QueueEmpty() && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastIdleRemarkTime), 45.0f) && Heard(companion, 40.0f)) {
        Say(companion, v, 32, 0, 1.5f);
        SetFloat(v, mf_LastIdleRemarkTime, Now());
      }
      break;
    case 353:
    case 354:
      if (state != SELUN_C_StateDead && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastTauntTime), 25.0f) && QueueEmpty() &&
          Heard(companion, 20.0f, 3.0f)) {
        Say(companion, v, 5, 0, 0.5f);
        SetFloat(v, mf_LastTauntTime, Now());
      }
      break;
    default:
      *handled = 0;
      break;
  }
}
