// The hero's event and game-flow messages: animation events of its own
// actions (weapons, blades, footsteps), notices of level objects and
// managers (pickups, visual swaps, interactions), checkpoints and the start
// and end of scripted sequences; and the purge of pending weapon-on events.
#include <algorithm>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using V = MATH_tdst_Vector;
using tarvek::Position;
using tarvek::Sight;

constexpr i32 kEventId = 2;
constexpr i32 kWeaponOnKind = 213;
constexpr i32 kNoSurface = -1;
constexpr i32 kNoAction = 0xFFFF;  // the current action of an object that plays none
constexpr i32 kGroundReport = 0x40;
constexpr i32 kWallReport = 0x80;
constexpr i32 kSequenceZones = 0x13;  // zones 0, 1 and 4
// A new slot costs eight pieces, and the number of slots stops growing at ten; Pickup applies both
// limits.
constexpr i32 kMaxPowerSlots = 10;
constexpr i32 kPiecesPerSlot = 8;
constexpr i32 kMaxLife = 250;
constexpr i32 kLifeStep = 15;
constexpr float kFootMarkSpan = 10.0f;

constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kDown{0.0f, 0.0f, -1.0f};
constexpr V kAxisX{1.0f, 0.0f, 0.0f};
constexpr V kAxisY{0.0f, 1.0f, 0.0f};
constexpr V kAxisZ{0.0f, 0.0f, 1.0f};

// Handles used by both message handlers and their helpers. Each handler calls Resolve first, so
// the helpers read g_refs without a check. Objects are kept as words and turned into pointers by
// MOD_Object at the point of use.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 interface = 0, global = 0, climbSteps = 0, softGround = 0, sideLayers = 0, sideGlow = 0, healing = 0,
      probe = 0, surfaceHit = 0, sockets = 0, pickup = 0;
  AI_tdst_Function* sequence = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    interface = MOD_ResolveObject(0x0e00027fu);
    global = MOD_ResolveObject(0x4e000254u);
    climbSteps = MOD_ResolveObject(0x2e004f22u);
    softGround = MOD_ResolveObject(0x2e010ecfu);
    sideLayers = MOD_ResolveObject(0x2e005b3au);
    sideGlow = MOD_ResolveObject(0x2e010f40u);
    healing = MOD_ResolveObject(0x2e005825u);
    probe = MOD_ResolveObject(0x330057fdu);
    surfaceHit = MOD_ResolveObject(0x2e004efdu);
    sockets = MOD_ResolveObject(0x8700536eu);
    pickup = MOD_ResolveSound(0xf00300edu);
    sequence = MOD_ResolveFunction(0x33000819u);
  }
};
Refs g_refs;

// One event: the hero, its variables and the message.
struct Event {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  // Refers to the handler's local copy of the message, so an Event must not outlive the call that
  // made it.
  const AI_tdst_Message& m;
};

// Callers pass mode 0 with straight down, 2 with no direction, 3 with the sight or a reversed wall
// normal, and 1 for the sword's strike on the ground.
void Particles(i32 mode, i32 material, const V& at, const V& direction) {
  Global_fn_GenerateEnvironmentParticles(MOD_Object(g_refs.global), mode, material, &at, &direction);
}

void EmitAt(u32 emitter, const V& at) {
  AI_EvalFunc_GROAddElement_C(MOD_Object(emitter), &at, &kZero, &kZero, &kZero, nullptr);
}

// The weapon set of a weapon event's value: 1 and 2 (the feet) set 2, 3 set
// 1, anything else itself.
i32 WeaponSet(i32 value) {
  if (value == 1 || value == 2) return 2;
  if (value == 3) return 1;
  return value;
}

void Show(OBJ_tdst_GameObject* o, bool shown) { AI_EvalFunc_OBJHide_C(o, shown ? 0 : 1); }

// The side weapon and its glow object shown or hidden together.
void ShowSideWeapon(Tarvek_tdst_Vars* v, bool shown) {
  v->b_TimePowersEnabled = shown ? 1 : 0;
  Show(v->o_SecondWeapon.Get(), shown);
  Show(MOD_Object(g_refs.sideGlow), shown);
}

void ShowSword(Tarvek_tdst_Vars* v, bool shown) {
  v->b_SwordEnabled = shown ? 1 : 0;
  Show(v->o_MainWeapon.Get(), shown);
}

// Fills to the present maxima, so a caller that raises a maximum must do it first.
void RefillPowers(Tarvek_tdst_Vars* v) {
  v->i_RewindTanks = v->i_RewindTankMax;
  v->i_PowerGauge = v->i_PowerGaugeMax;
}

// What a behaviour-25 hold lets go of when something else takes over.
void DropWhatIsHeld(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  if (v->i_Behaviour != 25) return;
  if (v->i_SubState == 2501 || v->i_SubState == 2502) Tarvek_DropHeldObject(hero);
  else if (v->i_SubState == 2503) Tarvek_LetGoOfIoObject(hero);
}

// The ground report's particles and the soft-ground element at a point.
void GroundContact(OBJ_tdst_GameObject* hero, const V& at) {
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(hero, kGroundReport);
  if (surface != kNoSurface) Particles(0, surface, at, kDown);
  OBJ_tdst_GameObject* other = AI_EvalFunc_COLGetReportOther_C(hero, kGroundReport);
  if (other && AI_EvalFunc_OBJTestTypeFlags_C(other, 4u)) EmitAt(g_refs.softGround, V{at.x, at.y, at.z - 0.5f});
}

// Kinds 218 and 219: a footstep of foot A or B.
void Footstep(const Event& e, i32* handled) {
  Tarvek_tdst_Vars* v = e.v;
  const bool footA = e.m.i_Type == 218;
  V at = Position((footA ? v->o_FootTarget1 : v->o_FootTarget2).Get());
  const i32 behaviour = v->i_Behaviour;
  if (behaviour == 7) {
    if (v->i_WallSurfaceType != kNoSurface) Particles(3, v->i_WallSurfaceType, at, Sight(e.hero));
    *handled = 1;
  } else if (behaviour == 9 && v->i_ClimbSurfaceKind == 2) {
    AI_EvalFunc_GROAddElement_C(MOD_Object(g_refs.climbSteps), &at, &kAxisX, &kAxisY, &kAxisZ, nullptr);
    *handled = 1;
  } else if (behaviour == 8) {
    if (v->i_GroundSurface != kNoSurface) {
      Particles(0, v->i_GroundSurface, at, kDown);
      at = tarvek::Sub(at, tarvek::Scale(Sight(e.hero), 0.25f));
      Particles(2, v->i_GroundSurface, at, kZero);
    }
    *handled = 1;
  } else if (behaviour == 15) {
    const i32 surface = AI_EvalFunc_COLHasReport_C(e.hero, kGroundReport)
                            ? AI_EvalFunc_COLGetReportSurfaceType_C(e.hero, kGroundReport)
                            : kNoSurface;
    if (surface != kNoSurface) {
      Particles(0, surface, at, kDown);
      V side;
      AI_EvalFunc_OBJGetHorizontal_C(e.hero, &side);
      // A result of 0 shifts the second burst 0.15 along the hero's horizontal axis, any other as
      // far the opposite way, so the bursts fall on both sides.
      const float shift = AI_EvalFunc_MATHRandInt_C(0, 2) == 0 ? 0.15f : -0.15f;
      at = tarvek::Add(at, tarvek::Scale(side, shift));
      Particles(2, surface, at, kZero);
    }
    *handled = 1;
  } else if (behaviour == 5) {
    if (AI_EvalFunc_COLHasReport_C(e.hero, kWallReport)) {
      const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(e.hero, kWallReport);
      if (surface != kNoSurface) {
        // In sub-state 1056 the direction is the last wall normal turned round: a normal of (0,
        // -1, 0) gives (0, 1, 0), into the wall.
        const V along = v->i_SubState == 1056 ? tarvek::Scale(v->v_WallNormalLast, -1.0f) : Sight(e.hero);
        Particles(3, surface, at, along);
      }
    }
    *handled = 1;
  } else if (AI_EvalFunc_COLHasReport_C(e.hero, kGroundReport)) {
    GroundContact(e.hero, at);
    // Foot A sets bit 1 and foot B bit 2, so both together give 3. Marks are added off surface 53,
    // for a span of 10 after f_Surface53Time.
    if (!v->b_OnSurface53 && AI_EvalFunc_TIMEGet_C() - v->f_Surface53Time < kFootMarkSpan)
      v->i_FootprintFlags |= footA ? 1 : 2;
  }
}

// Kind 245: a body layer lowered and one element at a hand.
void LowerBodyLayers(const Event& e) {
  Tarvek_tdst_Vars* v = e.v;
  const float amount = e.m.f_Float1;
  OBJ_tdst_GameObject* at = nullptr;
  switch (e.m.i_Value) {
    case 0:
      at = v->o_Hand1.Get();
      Tarvek_fn_ReduceBodyMark(e.hero, 2, amount);
      Tarvek_fn_ReduceBodyMark(e.hero, 4, amount);
      break;
    case 1:
      at = v->o_Hand2.Get();
      Tarvek_fn_ReduceBodyMark(e.hero, 0, amount);
      Tarvek_fn_ReduceBodyMark(e.hero, 3, amount);
      break;
    case 2:
      at = v->o_Hand2.Get();
      Tarvek_fn_ReduceBodyMark(e.hero, 5, amount);
      break;
    case 3:
      at = v->o_Hand1.Get();
      Tarvek_fn_ReduceBodyMark(e.hero, 1, amount);
      break;
    default:
      return;
  }
  const V p = Position(at);
  AI_EvalFunc_GROAddElement_C(MOD_Object(g_refs.sideLayers), &p, &kAxisX, &kAxisZ, &kAxisY, nullptr);
}

// Kind 263: the blade put away.
void Sheathe(const Event& e) {
  Tarvek_tdst_Vars* v = e.v;
  Tarvek_EndPowerGlow(e.hero, 1);
  if (v->i_Behaviour == 3) {
    const float now = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_ANIPlaySecondaryAction_C(e.hero, 437);
    v->b_SwordDrawn = 0;
    v->f_SwordToggleTime = now;
    v->i_IdleStep = 0;
    v->i_IdleRepeat = 0;
    // The start is set back by the full length, so the idle wait counts as over: at time 100 with
    // a length of 10 it becomes 90.
    v->f_IdleTimerStart = now - v->f_IdleTimerLength;
    v->b_IdleHealthChecked = 0;
    v->i_MoveSet = v->b_OnSurface53 ? 2 : 0;
    AI_EvalFunc_ACTSetAction_C(e.hero, v->ai_MoveActions(v->i_MoveSpeed, v->i_MoveSet));
  } else if (v->i_Behaviour == 10) {
    v->o_FightTarget.Set(nullptr);
    v->b_GuardTargetLock = 0;
    v->i_MoveSpeed = 0;
    Tarvek_fn_TransitionToMovement(e.hero, 0, 23, 16, 10);
  }
  v->i_IdleStep = 0;
  v->i_IdleRepeat = 0;
}

// Kind 268: the sword strikes the ground below its tip.
void SwordOnGround(const Event& e) {
  OBJ_tdst_GameObject* sword = e.v->o_MainWeapon.Get();
  if (!sword) return;
  V banking;
  AI_EvalFunc_OBJGetBanking_C(sword, &banking);
  // Starts half a unit along the sword's banking axis, and the ray reaches half a unit down from
  // there; ground further below gives no strike.
  const V origin = tarvek::Add(Position(sword), tarvek::Scale(banking, 0.5f));
  const V ray{0.0f, 0.0f, -0.5f};
  if (!AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_refs.probe), &origin, &ray, -1, 0, 0, 1,
                                  AI_EvalFunc_COLGetZDEFlags_C(e.hero), e.hero))
    return;
  // Given in place of a report mask to read the ray just cast, so the reads below must come before
  // another cast.
  constexpr i32 kLastRayHit = 0xffff;
  V hit;
  AI_EvalFunc_COLGetRayHitPoint_C(e.hero, &hit);
  if (AI_EvalFunc_COLGetReportSurfaceId_C(e.hero, kLastRayHit) == 53) {
    EmitAt(g_refs.surfaceHit, V{hit.x, hit.y, hit.z + 0.25f});
    return;
  }
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(e.hero, kLastRayHit);
  if (surface != kNoSurface) Particles(1, surface, hit, Sight(e.hero));
}

// Kind 217: a power piece picked up.
void Pickup(const Event& e) {
  Tarvek_tdst_Vars* v = e.v;
  if (v->b_HealWithoutSource != 2) return;
  OBJ_tdst_GameObject* interface = MOD_Object(g_refs.interface);
  if (v->i_RewindTankMax < kMaxPowerSlots) {
    v->i_CodeEffect3Flag += 1;
    if (v->i_CodeEffect3Flag < kPiecesPerSlot) {
      RefillPowers(v);
      GameInterfaceManager_PlayFeedback(interface, 1);
    } else {
      v->i_RewindTankMax += 1;
      v->i_CodeEffect3Flag = 0;
      RefillPowers(v);
      GameInterfaceManager_PlayFeedback(interface, 2);
    }
  } else {
    RefillPowers(v);
  }
  AI_EvalFunc_SNDPlay_C(e.hero, 2, g_refs.pickup);
  // Must be sent before the reference is cleared, as that reference is the message's address.
  AI_EvalFunc_MSGSendId_C(v->o_InteractionObject.Get(), kEventId, 215);
  v->o_InteractionObject.Set(nullptr);
}

// Kind 241: an object starts an interaction with the hero.
void StartInteraction(const Event& e) {
  Tarvek_tdst_Vars* v = e.v;
  // Comes first because the transition and the new interaction object below replace the state by
  // which a held object is found.
  DropWhatIsHeld(e.hero, v);
  v->b_WalkToTarget = 1;
  v->b_InteractionDone = 0;
  v->i_WalkToFlags = e.m.i_Value;
  if (e.m.i_Value & 4) Tarvek_fn_TransitionToMovement(e.hero, 0, -2, 0, 0);
  OBJ_tdst_GameObject* object = e.m.pst_Object.get();
  v->o_InteractionObject.Set(object);
  V toward = tarvek::Sub(Position(object), Position(e.hero));
  // Height is dropped, so the hero's turn stays level even when the object is above or below it.
  AI_EvalFunc_MATHVecNormalizeXY_C(&toward);
  v->v_TurnToSight = toward;
  v->v_WalkToSight = e.m.st_Vector2;
  Tarvek_SetInputEnabled(e.hero, 0);
}

// Kind 215: the held object put into the hero's hand (bone of channel 4).
void TakeInHand(const Event& e) {
  OBJ_tdst_GameObject* held = e.v->o_InteractionObject.Get();
  if (!held) return;
  static constexpr V kAt{0.0409f, 0.0377f, 0.27f};
  static constexpr V kSightY{0.0f, 1.0f, 0.0f};
  static constexpr V kZDown{0.0f, 0.0f, -1.0f};
  // The father is set first, since the position and axes that follow are local to the bone.
  AI_EvalFunc_OBJSetFather_C(held, AI_EvalFunc_ANIGetBoneByChannel_C(e.hero, 4));
  AI_EvalFunc_OBJSetLocalMatrix_C(held, &kAt, &kAxisX, &kSightY, &kZDown);
}

}  // namespace

// Serves events by their type. handled is raised by kind 241 and by some footsteps; for the other
// kinds the caller sees 0 even though the work was done.
void Tarvek_ProcessEventMessages(OBJ_tdst_GameObject* hero, i32* handled, const AI_tdst_Message* message) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *handled = 0;
  if (!v) return;
  // Copied so that messages sent by the cases below cannot alter the one being read.
  const AI_tdst_Message m = *message;
  // A wrong id is reported, yet the message is still served by its type.
  if (m.i_Id != kEventId) MOD_Report("Tarvek->ProcessEventMessages : Message ID is not Event type.");
  const Event e{hero, v, m};
  const i32 value = m.i_Value;
  switch (m.i_Type) {
    case 213:
      // In sub-state 1140 a weapon-on event does nothing, not even clear the attack queue, while
      // weapon-off events still work.
      if (v->i_SubState == 1140) break;
      if (value == 1 || value == 2) Tarvek_fn_SnapFootZDE(hero, value);
      Tarvek_ClearAttackQueue(hero);
      Tarvek_fn_SetWeaponActivation(hero, WeaponSet(value), 1);
      break;
    case 214:
      // The count is read before the queue is cleared, so the stance mark goes only when nothing
      // was waiting.
      if (v->mi_AttackQueueCount == 0) v->i_StanceItemMark = 0;
      Tarvek_ClearAttackQueue(hero);
      Tarvek_fn_SetWeaponActivation(hero, WeaponSet(value), 0);
      break;
    case 224:
    case 225:
      Tarvek_fn_SetWeaponModifierActivation(hero, value, m.i_Type == 224 ? 1 : 0);
      break;
    case 226:
      Tarvek_ClearAttackQueue(hero);
      break;
    case 229:
    case 230:
      Tarvek_fn_SnapSword(hero, m.i_Type == 230 ? 1 : 0, value);
      break;
    case 245:
      LowerBodyLayers(e);
      break;
    case 254:
      ShowSideWeapon(v, value != 0);
      // Replaces the 0 or 1 from ShowSideWeapon with the raw value: 2 shows the weapon and leaves
      // 2 in the field.
      v->b_TimePowersEnabled = value;
      break;
    case 263:
      Sheathe(e);
      break;
    case 264: {
      i32 element = 0;
      Tarvek_fn_AddSecondWeaponTrail(hero, &element);
      break;
    }
    case 268:
      SwordOnGround(e);
      break;
    case 269: {
      const V at = Position((value == 0 ? v->o_Foot1 : v->o_Foot2).Get());
      OBJ_tdst_GameObject* sockets = MOD_Object(g_refs.sockets);
      AI_EvalFunc_GROSetParam_C(sockets, 23, Position(hero).z + 0.3f);
      AI_EvalFunc_GROSetParam_C(sockets, 1, 0.15f);
      EmitAt(g_refs.sockets, at);
      break;
    }
    case 202:
      Tarvek_DropHeldObject(hero);
      break;
    case 215:
      TakeInHand(e);
      break;
    case 216: {
      OBJ_tdst_GameObject* held = v->o_InteractionObject.Get();
      AI_EvalFunc_OBJDetachFather_C(held);
      // Destroying the running object ends this run at once.
      if (AI_EvalFunc_OBJDestroy_C(held) != static_cast<u32>(MOD_C_Done)) return;
      v->o_InteractionObject.Set(nullptr);
      break;
    }
    case 241:
      StartInteraction(e);
      *handled = 1;
      break;
    case 242:
      // In spite of its b_ name the field holds an object word. It is cleared only if the sender
      // is that object, so a notice from another one leaves the lock alone.
      if (MOD_Object(static_cast<u32>(v->b_GuardTargetLock)) == MOD_Object(plat::PtrToWord(m.pst_Sender.get())))
        v->b_GuardTargetLock = 0;
      break;
    case 234:
      Tarvek_SetInputEnabled(hero, value);
      break;
    case 218:
    case 219:
      Footstep(e, handled);
      break;
    case 257:
      if (AI_EvalFunc_COLHasReport_C(hero, kGroundReport)) GroundContact(hero, Position(hero));
      break;
    case 258:
    case 259:
      if (v->i_Behaviour == 7 && v->i_GroundSurface != kNoSurface) {
        const V at = Position((m.i_Type == 258 ? v->o_Hand1 : v->o_Hand2).Get());
        Particles(0, v->i_GroundSurface, at, kDown);
        Particles(2, v->i_GroundSurface, at, kZero);
      }
      break;
    case 262: {
      const V at = Position(hero), sight = Sight(hero);
      Tarvek_fn_ProbeSurfaceAlongRay(hero, &at, &sight, 1);
      if (v->i_WallSurfaceType != kNoSurface) Particles(3, v->i_WallSurfaceType, at, sight);
      break;
    }
    case 270:
      Tarvek_fn_SpawnImpactParticles(hero, 4.0f);
      break;
    case 217:
      Pickup(e);
      break;
    case 249:
      // The raise stops at the limit: 240 becomes 250, not 255. Health is then filled to the new
      // maximum.
      v->i_MaxHealth = std::min(v->i_MaxHealth + kLifeStep, kMaxLife);
      v->i_Health = v->i_MaxHealth;
      GameInterfaceManager_PlayFeedback(MOD_Object(g_refs.interface), 0);
      break;
    case 243:
      // The message's object is preferred, then the source saved by kind 244; with neither, the
      // visual stays as it is.
      if (OBJ_tdst_GameObject* source = m.pst_Object.get()) {
        Tarvek_CopyVisualSetup(hero, source, 0);
      } else if (OBJ_tdst_GameObject* saved = v->mo_SavedVisualSource.Get()) {
        Tarvek_CopyVisualSetup(hero, saved, 0);
      }
      break;
    case 244:
      v->mo_SavedVisualSource.Set(m.pst_Object.get());
      break;
    case 246:
      AI_EvalFunc_OBJShareGraphics_C(AI_EvalFunc_ANIGetBoneByChannel_C(hero, 22), nullptr);
      break;
    case 265: {
      OBJ_tdst_GameObject* healing = MOD_Object(g_refs.healing);
      if (value == 1) {
        AI_EvalFunc_GROSetFlags_C(healing, 0x40000, 0);
      } else {
        AI_EvalFunc_GROSetFlags_C(healing, 0, 0x40000);
        // Parameter 23 takes a height above the hero: from 2.0 it becomes 2.3 on surface 53 and
        // 2.65 elsewhere.
        AI_EvalFunc_GROSetParam_C(healing, 23, Position(hero).z + (v->b_OnSurface53 ? 0.3f : 0.65f));
      }
      break;
    }
    case 232:
      Tarvek_fn_StartFootPlacementBlend(hero, value, m.f_Float1, 0.0f);
      break;
    case 233:
      Tarvek_fn_StartHandPlacementBlend(hero, value, m.f_Float1);
      break;
    case 700:
      v->b_HoldLandAlt = 1;
      break;
    case 235:
      Tarvek_SetupZde(hero, value);
      // Uses the argument order of a sequence's end, the reverse of its start, and follows the
      // setup so that the setup cannot override it.
      if (AI_EvalFunc_ACTGetAction_C(hero) == 42) AI_EvalFunc_COLSetZDEActivation_C(hero, kSequenceZones, 0);
      break;
    case 236:
      v->i_ComboCount = value;
      break;
    case 237:
      v->mf_LastTimeMark = AI_EvalFunc_TIMEGet_C();
      break;
    case 238:
      if (v->f_PrevStickRatio > 0.25f) v->f_LastInputResetTime = AI_EvalFunc_TIMEGet_C();
      v->i_LastInputEvent = 0;
      v->i_QueuedCommand = 0;
      v->i_LastCommand = 0;
      break;
    case 247: {
      if (value != 0 && value != 1) break;
      const V offset{0.0f, value == 1 ? 0.3f : 0.0f, 0.0f};
      Tarvek_fn_StartZdeCentreBlend(hero, &offset, 0.2f);
      break;
    }
    case 255:
      v->i_WindMode = 2;
      break;
    case 256:
      v->i_WindMode = 0;
      break;
    case 266:
      v->i_FlashState = 1;
      break;
    case 267:
      if (value == 0) AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000);
      else AI_EvalFunc_DYNSetFlags_C(hero, 0x40000, 0);
      break;
    default:
      break;
  }
}

// Type 5 is just acknowledged, 1 saves, 2 begins a sequence and 3 ends it. The last two are a
// pair: the start takes away input, zones and gravity, and the end gives them back, with weapons
// and gauges set by the flags in the variables.
void Tarvek_ProcessGameFlowMessages(OBJ_tdst_GameObject* hero, i32* handled, const AI_tdst_Message* message) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *handled = 0;
  if (!v) return;
  const AI_tdst_Message m = *message;
  switch (m.i_Type) {
    case 5:
      *handled = 1;
      return;
    case 1:
      Tarvek_SaveStateToFactory(hero);
      *handled = 1;
      return;
    case 2: {
      Tarvek_SetInputEnabled(hero, 0);
      Tarvek_fn_SetWeaponActivation(hero, -1, 0);
      Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
      Tarvek_fn_ResetInputState(hero);
      // Value 1 is a lighter stop: input and weapons go off, but no lock is counted and the hero
      // does not enter behaviour 17.
      if (m.i_Value == 1) {
        Tarvek_EndPowerGlow(hero, 1);
        *handled = 1;
        return;
      }
      Tarvek_EndPowerGlow(hero, 0);
      Tarvek_SetupZde(hero, 0);
      // Counted so that sequences can nest: two starts make 2, the first end leaves 1 and returns
      // with handled at 0, the second reaches 0 and restores the hero.
      v->i_InputLockCount += 1;
      AI_EvalFunc_COLSetZDEActivation_C(hero, 0, kSequenceZones);
      AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
      AI_EvalFunc_DYNSetGravity_C(hero, &kZero);
      // Must come before i_Behaviour becomes 17, or the held object would no longer be recognised.
      DropWhatIsHeld(hero, v);
      const i32 flags = v->mi_SequenceStartFlags;
      if (flags & 0x40) Tarvek_fn_EquipWeapon(hero, v->ao_WeaponObjects[0].Get(), 0);
      // Flag 1 hides the side weapon and flag 2 the sword, so 3 hides both and 0 shows both.
      ShowSideWeapon(v, !(flags & 1));
      ShowSword(v, !(flags & 2));
      if (flags & 8) Tarvek_fn_SnapSword(hero, 0, 3);
      v->b_WalkToTarget = 0;
      v->b_InteractionDone = 0;
      if (AI_EvalFunc_ACTGetAction_C(hero) != kNoAction) AI_EvalFunc_ACTSetAction_C(hero, 1);
      Tarvek_fn_StartFootPlacementBlend(hero, 0, -1.0f, 0.0f);
      v->i_Behaviour = 17;
      v->i_SubState = 1700;
      AI_EvalFunc_AITrackChange_C(2, g_refs.sequence);
      *handled = 1;
      return;
    }
    case 3: {
      // The count stops at zero, so an end without a counted start still goes on to the restore.
      if (v->i_InputLockCount > 0) v->i_InputLockCount -= 1;
      if (v->i_InputLockCount > 0) return;
      if (v->b_SwordDrawn) v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
      v->i_IdleStep = 0;
      v->i_IdleRepeat = 0;
      v->b_IdleHealthChecked = 0;
      v->f_IdleTimerLength = 10.0f;
      *handled = 1;
      // Mask 2 stops here with input still off. Mask 1 gives input back but skips the rest:
      // visual, weapons, zones, gravity and the next action.
      if (m.i_Value & 2) return;
      Tarvek_SetInputEnabled(hero, 1);
      if (m.i_Value & 1) return;
      if (OBJ_tdst_GameObject* source = v->mo_SavedVisualSource.Get()) {
        Tarvek_CopyVisualSetup(hero, source, 0);
        v->mo_SavedVisualSource.Set(nullptr);
      }
      const i32 flags = v->mi_SequenceEndFlags;
      ShowSideWeapon(v, !(flags & 1));
      ShowSword(v, !(flags & 2));
      // Order matters when flags are combined: 0x04 sets 3 of 4 tanks, 0x20 then fills them to 4,
      // and 0x80 comes last and empties tanks and gauge but leaves the maxima.
      if (flags & 0x04) {
        v->i_RewindTanks = 3;
        v->i_RewindTankMax = 4;
      }
      if (flags & 0x10) v->i_Health = v->i_MaxHealth;
      if (flags & 0x20) RefillPowers(v);
      if (flags & 0x80) {
        v->i_RewindTanks = 0;
        v->i_PowerGauge = 0;
      }
      // Reverses the zone call made at the start; gravity, which the start set to zero, follows
      // with -25 along z.
      AI_EvalFunc_COLSetZDEActivation_C(hero, kSequenceZones, 0);
      const V gravity{0.0f, 0.0f, -25.0f};
      AI_EvalFunc_DYNSetGravity_C(hero, &gravity);
      Tarvek_fn_StartFootPlacementBlend(hero, 1, 1.0f, 0.0f);
      if (v->mi_SequenceEndAction == 2) Tarvek_fn_TransitionToFight(hero, 450);
      else Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
      // Reset so that the next sequence ends in movement unless 2 is set again.
      v->mi_SequenceEndAction = 0;
      return;
    }
    default:
      return;
  }
}

// Takes pending weapon-on events out of the hero's messages and leaves other kinds, such as
// weapon-off 214, in place.
void Tarvek_RemoveWeaponOnEvents(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  i32 i = 0;
  while (i < AI_EvalFunc_MSGGetNumber_C(hero) && i < AI_C_BoxSlots) {
    const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(hero, i);
    // The index stays put after a removal, because the loop counts on the next message moving into
    // the freed slot. With 213 in slots 0 and 1, both are taken at index 0.
    if (m->i_Id == kEventId && m->i_Type == kWeaponOnKind) AI_EvalFunc_MSGTake_C(hero, i);
    else ++i;
  }
}
