// The hero's weapon hits, every frame: while the hero fights in the open a
// ray along each active blade makes the hero recoil from walls; each blade's
// segment lists the actors it crosses, and each of them gets one hurt
// message per attack, with the sounds, particles, controller feedback,
// recoils and freezing blows their answers call for.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

using tarvek::Add;
using tarvek::FlatDirectionTo;
using tarvek::Position;
using tarvek::Scale;
using tarvek::Sight;
using tarvek::Sub;
using Vec = MATH_tdst_Vector;

// This one limit sizes both the crossing list and the attack queue, so the bounds in InQueue and
// ActorHits must change together with the queue's storage.
constexpr i32 kMaxHits = 10;
constexpr i32 kLastRayHit = 0xffff;
constexpr i32 kRecoilState = 1139;
// An actor can be hit when the tag of its zone 2 shares at least one bit with this mask (bits 0, 1
// and 6).
constexpr u32 kHitTags = 0x43;

// Keeps resolved words rather than object pointers; each use turns the word into an object with
// MOD_Object and has to cope with null where the object is optional. The helpers read g_refs
// directly, so Get must run before them, as Tarvek_CheckWeaponCollision does.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 heroObject = 0, rayChild = 0, timedQueue = 0, global = 0, dispatcher = 0, interface = 0, frost = 0,
      strikeObject = 0;
  u32 wallSound = 0, bounceSound = 0, objectBounceSound = 0, freezeSound = 0;
  AI_tdst_Model *cuttable = nullptr, *unhurt = nullptr;
  const Refs& Get() {
    if (stamp.MustResolve()) {
      heroObject = MOD_ResolveObject(0xcc000431u);
      rayChild = MOD_ResolveObject(0x330057fdu);
      timedQueue = MOD_ResolveObject(0x320031fau);
      global = MOD_ResolveObject(0x4e000254u);
      dispatcher = MOD_ResolveObject(0x08002717u);
      interface = MOD_ResolveObject(0x0e00027fu);
      frost = MOD_ResolveObject(0x33000b95u);
      strikeObject = MOD_ResolveObject(0x33000a12u);
      wallSound = MOD_ResolveSound(0xf006007fu);
      bounceSound = MOD_ResolveSound(0xf0030024u);
      objectBounceSound = MOD_ResolveSound(0xf0030040u);
      freezeSound = MOD_ResolveSound(0xf0030005u);
      cuttable = MOD_ResolveModel(0x32002a41u);
      unhurt = MOD_ResolveModel(0x0800146eu);
    }
    return *this;
  }
};
Refs g_refs;

bool Runs(OBJ_tdst_GameObject* o, AI_tdst_Model* model) { return model && AI_EvalFunc_AIHasModel_C(o, model); }

// The index starts at 0, the lowest sword kind, so an object that reports no threshold can be cut
// by any sword.
i32 RequiredSword(OBJ_tdst_GameObject* o) {
  i32 index = 0;
  IO_StagedBreakable_GetHitThreshold(o, &index);
  return index;
}

void Feedback(i32 mode, float value) {
  TimedQueue_AddEntry(MOD_Object(g_refs.timedQueue), mode, 0.1f, value, value);
}

Vec Banking(OBJ_tdst_GameObject* o) {
  Vec b;
  AI_EvalFunc_OBJGetBanking_C(o, &b);
  return b;
}

struct Frame {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  Vec pos, sight;
  i32 action;
};

// The wall recoil of weapon i at the last ray hit (H: the wall's horizontal
// direction).
void WallRecoil(const Frame& f, i32 i, const Vec& h) {
  Tarvek_ClearAttackQueue(f.hero);
  // Index -1 switches off the trails of all three slots, while the next call switches off only the
  // zone of the weapon that struck. That slot is then skipped by Tarvek_CheckWeaponCollision until
  // its zone is activated again.
  Tarvek_fn_SetWeaponModifierActivation(f.hero, -1, 0);
  Tarvek_fn_SetWeaponActivation(f.hero, i, 0);
  AI_EvalFunc_ACTSetAction_C(f.hero, f.v->ai_ActionSetA[i]);
  Feedback(1, 180.0f);
  f.v->i_StanceItemMark = 0;
  if (i != 0) f.v->i_ComboStep = -1;
  f.v->i_SubState = kRecoilState;
  AI_EvalFunc_SNDPlay_C(f.hero, 2, g_refs.wallSound);
  // A surface of -1 means there is no surface to pick particles for, so the recoil goes on without
  // them.
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(f.hero, kLastRayHit);
  if (surface != -1) {
    Vec point;
    AI_EvalFunc_COLGetRayHitPoint_C(f.hero, &point);
    const Vec away = Scale(h, -1.0f);
    Global_fn_GenerateEnvironmentParticles(MOD_Object(g_refs.global), 1, surface, &point, &away);
  }
}

// Step 1: true when the blade met a wall and the hero recoiled.
bool WallCheck(const Frame& f, i32 i, OBJ_tdst_GameObject* carrier) {
  // Entry 0 of range table A is the distance from the carrier to the ray's start along the banking
  // axis; entry 1 is the ray's signed length from there, not a second end point.
  const Vec p = Position(carrier), b = Banking(carrier);
  Vec origin = Add(p, Scale(b, f.v->af_RangeTableA(0, i)));
  Vec ray = Scale(b, f.v->af_RangeTableA(1, i));
  // The ray has to run with the hero's sight. If it points backwards it is turned round over the
  // same stretch: a start at 1 with length -2 becomes a start at -1 with length 2.
  if (MATH_DotProduct(&ray, &f.sight) < 0.0f) {
    origin = Add(origin, ray);
    ray = Scale(ray, -1.0f);
  }
  if (!MATH_IsFiniteVector(&origin) || !MATH_IsFiniteVector(&ray)) return false;
  // The hero's zone flags are changed only for this cast. They are written back before the first
  // return that follows, so a miss restores them as well.
  const i32 saved = AI_EvalFunc_COLGetZDEFlags_C(f.hero);
  AI_EvalFunc_COLSetZDEFlags_C(f.hero, i == 1 ? 0xa0 : 0x2a0, 0);
  OBJ_tdst_GameObject* child = MOD_Object(g_refs.rayChild);
  OBJ_tdst_GameObject* self = MOD_Object(g_refs.heroObject);
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCastEx_C(child ? child : f.hero, &origin, &ray, -1, 0, 0, 1,
                                                        AI_EvalFunc_COLGetZDEFlags_C(f.hero), self ? self : f.hero);
  AI_EvalFunc_COLWriteZDEFlags_C(f.hero, saved);
  if (!hit) return false;
  // A sword strong enough for a cuttable object passes through it, leaving the hit to ActorHits.
  // With a threshold of 2, sword 2 does not recoil here, but sword 1 goes on to the wall tests.
  if (i == 0 && Runs(hit, g_refs.cuttable) && RequiredSword(hit) <= f.v->i_WeaponIndex) return false;
  Vec n{0.0f, 0.0f, 0.0f}, point{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLGetRayHitNormal_C(f.hero, &n);
  AI_EvalFunc_COLGetRayHitPoint_C(f.hero, &point);
  Vec h{n.x, n.y, 0.0f};
  // A vertical normal has no horizontal part, and normalizing a zero vector gives no direction, so
  // the x axis stands in.
  if (h.x == 0.0f && h.y == 0.0f)
    h = Vec{1.0f, 0.0f, 0.0f};
  else
    MATH_NormalizeVector(&h, &h);
  // The surface counts as a wall if its normal is within 45 degrees of horizontal, or if the hit
  // is over 0.5 above or below the hero's position. A normal of (0.6, 0, 0.8) gives 0.6 and fails
  // the first test, so a hit 0.3 up is ignored while one 0.9 up recoils. Written as negated
  // comparisons, the test also rejects values that are not numbers.
  if (!(MATH_DotProduct(&n, &h) > 0.707107f) && !(std::fabs(point.z - f.pos.z) > 0.5f)) return false;
  WallRecoil(f, i, h);
  return true;
}

// Builds the message shared by all actors this weapon crosses in the frame. ActorHits sends
// copies, so additions for one actor do not reach the next.
AI_tdst_Message HurtMessage(const Frame& f, i32 i) {
  Tarvek_tdst_Vars* v = f.v;
  const bool charged = i == 1 && v->i_PowerGauge > 1;
  const i32 next = AI_EvalFunc_ACTGetNextItemFlags_C(f.hero);
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = f.hero;
  m.st_Vector1 = f.pos;
  m.st_Vector2 = f.sight;
  static constexpr float kOtherDamage[3] = {0.0f, 0.0f, 20.0f};
  m.f_Float1 = i == 0 ? static_cast<float>(v->ai_LevelTable(v->i_FightResetMark, v->i_WeaponIndex)) : kOtherDamage[i];
  const i32 block = i == 0 ? (v->i_WeaponIndex > 1 ? 1 : 0) : charged ? 2 : 0;
  // The type packs a base, the low three item flags, flags 5 to 7 and the block number into
  // separate hex digits. Sword 2 with flags 0x23 gives 0x14 + 0x300 + 0x1000 + 0x100000 =
  // 0x101314.
  m.i_Type = (charged ? 0x16 : 0x14) + (next & 7) * 0x100 + ((next >> 5) & 7) * 0x1000 + block * 0x100000;
  static constexpr i32 kKindValue[3] = {0, 64, 80};
  // The low part marks actions 523 and 524, the rest the weapon. Sword 3 in action 524 gives 48 +
  // 2 = 50, which stays below the 64 of weapon 1.
  m.i_Value = (f.action == 523 ? 1 : f.action == 524 ? 2 : 0) + (i == 0 ? v->i_WeaponIndex * 16 : kKindValue[i]);
  m.i_Id = 1;
  return m;
}

bool InQueue(Tarvek_tdst_Vars* v, OBJ_tdst_GameObject* a) {
  const i32 word = static_cast<i32>(plat::PtrToWord(a));
  // Scans all the slots, not just those below mi_AttackQueueCount. Resetting the count alone would
  // therefore not let an actor be hit again; the stored words must go too.
  for (i32 k = 0; k < kMaxHits; ++k)
    if (v->ma_AttackQueue[k] == word) return true;
  return false;
}

OBJ_tdst_GameObject* StrikingObject(const Frame& f, i32 i) {
  switch (i) {
    case 0: return f.v->o_MainWeapon.Get();
    case 1: return f.v->o_SecondWeapon.Get();
    default: return MOD_Object(g_refs.strikeObject);
  }
}

// The bounce of weapon i off actor A: effects, and unless A answered 3 the
// recoil that ends the whole check (true).
bool Bounce(const Frame& f, i32 i, i32 answer) {
  AI_EvalFunc_SNDPlay_C(f.hero, 2, i == 2 ? g_refs.objectBounceSound : g_refs.bounceSound);
  if (OBJ_tdst_GameObject* weapon = StrikingObject(f, i)) {
    static constexpr float kReach[3] = {0.7f, 0.5f, 0.3f};
    const Vec point = Add(Position(weapon), Scale(Banking(weapon), kReach[i]));
    const Vec away = Scale(Sight(weapon), -1.0f);
    Global_fn_GenerateEnvironmentParticles(MOD_Object(g_refs.global), 1, 0x40, &point, &away);
  }
  // Answer 3 stops at the sound and particles: the attack continues, and ActorHits goes on to its
  // remaining effects for this actor.
  if (answer == 3) return false;
  Feedback(0, 40.0f);
  Feedback(1, 140.0f);
  Tarvek_tdst_Vars* v = f.v;
  v->mb_HitBlocked = 0;
  if (answer == 4) {
    v->mf_MultiBlockTime = -1.0f;
    v->mb_HitBlocked = 1;
  }
  v->i_StanceItemMark = 0;
  Tarvek_ClearAttackQueue(f.hero);
  Tarvek_fn_SetWeaponModifierActivation(f.hero, -1, 0);
  Tarvek_fn_SetWeaponActivation(f.hero, i, 0);
  Tarvek_fn_SnapSword(f.hero, 1, 3);
  // In behaviour 9 the hero is released from the column instead, and the recoil behaviour, state
  // and action below are not set.
  if (v->i_Behaviour == 9) {
    Tarvek_fn_ReleaseFromColumn(f.hero, -2);
    return true;
  }
  v->i_Behaviour = 10;
  v->i_SubState = kRecoilState;
  // Two groups of three actions have their own recoil through the fight transition, 593 and 594.
  // Any other action uses the weapon's entry in ai_ActionSetA, as a wall recoil does.
  if (f.action == 481 || f.action == 506 || f.action == 523)
    Tarvek_fn_TransitionToFight(f.hero, 593);
  else if (f.action == 482 || f.action == 507 || f.action == 524)
    Tarvek_fn_TransitionToFight(f.hero, 594);
  else
    AI_EvalFunc_ACTSetAction_C(f.hero, v->ai_ActionSetA[i]);
  return true;
}

Vec HitPoint(OBJ_tdst_GameObject* a) {
  // Without a bone on channel 3 the effect goes 1.2 above the actor's position.
  if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(a, 3)) return Position(bone);
  return Add(Position(a), Vec{0.0f, 0.0f, 1.2f});
}

// Step 2 for weapon i: true when a bounce ended the whole check.
bool ActorHits(const Frame& f, i32 i, OBJ_tdst_GameObject* carrier) {
  Tarvek_tdst_Vars* v = f.v;
  // The first word tells the call how many entries fit; the crossed objects start at index 1,
  // hence the extra element and the 1 + k below.
  u32 list[1 + kMaxHits] = {kMaxHits};
  const Vec a{0.0f, 0.0f, v->af_RangeTableB(0, i)}, b{0.0f, 0.0f, v->af_RangeTableB(1, i)};
  const i32 count = AI_EvalFunc_COLGetObjectsCrossingSegment_C(carrier, reinterpret_cast<u8*>(list), kMaxHits, &a, &b,
                                                               2, 3, 0, 1);
  if (count <= 0) return false;
  AI_tdst_Message hurt = HurtMessage(f, i);
  const bool facingTest = v->i_Behaviour != 5 && v->i_Behaviour != 7 && v->i_Behaviour != 8 && v->i_Behaviour != 9;
  OBJ_tdst_GameObject* dispatcher = MOD_Object(g_refs.dispatcher);
  const bool frozenAction = i == 0 && (f.action == 500 || f.action == 502 || f.action == 503 || f.action == 506);
  for (i32 k = 0; k < count && k < kMaxHits; ++k) {
    OBJ_tdst_GameObject* actor = MOD_Object(list[1 + k]);
    if (!actor || actor == f.hero) continue;
    if (!(static_cast<u32>(AI_EvalFunc_COLZDEGetTag_C(actor, 2)) & kHitTags)) continue;
    if (i == 1 && (Runs(actor, g_refs.cuttable) || Runs(actor, g_refs.unhurt))) continue;
    if (InQueue(v, actor)) continue;
    // This ends the list rather than skipping one entry: a cuttable object too strong for the
    // sword also shields the actors listed after it. It is not queued, so it is tested again next
    // frame.
    if (i == 0 && Runs(actor, g_refs.cuttable) && RequiredSword(actor) > v->i_WeaponIndex) break;
    // Guards the write below. Once ten actors are queued, the attack reaches no more.
    if (v->mi_AttackQueueCount < 0 || v->mi_AttackQueueCount >= kMaxHits) break;

    const Vec d = FlatDirectionTo(f.hero, actor);
    // For unit directions, 0.5 means the actor must lie within 60 degrees of the hero's sight. The
    // behaviours excluded from facingTest hit all around.
    if (facingTest && !(MATH_DotProduct(&f.sight, &d) > 0.5f)) continue;
    // Queued before the interaction and the message, so an actor that ends the loop at kind 3 is
    // already marked and is not tried again in this attack.
    v->ma_AttackQueue[v->mi_AttackQueueCount] = static_cast<i32>(plat::PtrToWord(actor));
    ++v->mi_AttackQueueCount;

    i32 kind = 0;
    ActorModels_GetInteraction(dispatcher, actor, &kind);
    if (kind == 3 && i == 1) break;
    if (kind != 2 && kind != 3 && (f.action == 506 || f.action == 507)) v->b_FightLanding = 1;
    // Counts successive hits where the blade crossed a single object and the current item carries
    // flag 0x80. Crossing two or more objects restarts it, even if some of them were filtered out
    // above.
    if (count == 1 && AI_EvalFunc_ACTTestItemFlags_C(f.hero, 0x80))
      ++v->i_StanceItemMark;
    else
      v->i_StanceItemMark = 0;

    // Read before the message goes out; the freezing step below compares it with the state
    // afterwards to tell whether this very hit froze the actor.
    const bool frozen = tarvek::HeroInteraction(f.hero, actor, tarvek::kFrozenStatus);
    AI_tdst_Message sent = hurt;
    if (frozen && frozenAction) sent.i_Value += 256;
    i32 r = 0;
    ActorModels_DeliverMessage(dispatcher, &r, actor, &sent);
    if ((AI_EvalFunc_ACTGetNextItemFlags_C(f.hero) & 7) == 7 && r == 1) {
      v->f_TargetLostTime = AI_EvalFunc_TIMEGet_C();
      if (v->i_Behaviour == 23)
        ++v->i_PowerHitCount;
      else
        Tarvek_fn_NotifySpecialActor(f.hero, 344, nullptr);
    }
    // Asked after delivery, since the answer alone does not decide: interaction 512 or 128 makes
    // the weapon bounce even when r is 1, and Bounce then takes the full recoil.
    const i32 q = tarvek::InteractionOf(actor);
    const bool bounced = r == 2 || r == 3 || r == 4 || q == 512 || q == 128;
    if (bounced && Bounce(f, i, r)) return true;

    const bool cut = Runs(actor, g_refs.cuttable);
    if (cut)
      AI_EvalFunc_SNDPlay_C(f.hero, 2, g_refs.wallSound);
    else if (r != 3)
      AI_EvalFunc_SNDPlay_C(f.hero, 2, g_refs.objectBounceSound);
    Feedback(1, 140.0f);
    const Vec point = HitPoint(actor);

    // Only an actor that was not frozen before the message and is now costs power. The gauge must
    // be at least 2, so taking 2 cannot make it negative: 3 leaves 1, too little for another
    // freezing blow.
    if (i == 1 && v->i_PowerGauge > 1 && !frozen && tarvek::HeroInteraction(f.hero, actor, tarvek::kFrozenStatus)) {
      v->i_PowerGauge -= 2;
      GameInterfaceManager_PlayFeedback(MOD_Object(g_refs.interface), 7);
      if (OBJ_tdst_GameObject* frost = MOD_Object(g_refs.frost)) {
        if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(frost, &point, f.hero))
          AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
      }
      Tarvek_fn_SetGlowLayer(f.hero, 1, 0.8f);
      Tarvek_fn_NotifySpecialActor(f.hero, 343, nullptr);
      AI_EvalFunc_SNDPlay_C(f.hero, 2, g_refs.freezeSound);
    }
  }
  return false;
}

}  // namespace

void Tarvek_CheckWeaponCollision(OBJ_tdst_GameObject* hero) {
  g_refs.Get();
  tarvek::Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // The action is copied once, so the helpers keep judging by the action that made the hit even
  // after a recoil has set a new one.
  const Frame f{hero, v, Position(hero), Sight(hero), v->i_CurrentAction};
  for (i32 i = 0; i < 3; ++i) {
    OBJ_tdst_GameObject* carrier = v->ao_WeaponZoneSlots[i].Get();
    if (!carrier || !v->ai_WeaponZoneActive[i]) continue;
    OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
    bool open = !target;
    if (target) {
      const Vec d = Sub(Position(target), f.pos);
      // Compares squared lengths: the hero is in the open when the target is more than 4 units
      // away. An offset of (3, 3, 0) gives 18 and counts as open.
      open = MATH_DotProduct(&d, &d) > 16.0f;
    }
    // Walls matter only until the attack has hit its first actor. The wall test runs before the
    // actor test, so a blade stopped by a wall hurts nobody in that frame, and the remaining slots
    // are not checked either.
    if (v->mi_AttackQueueCount == 0 && v->i_Behaviour == 10 && open && WallCheck(f, i, carrier)) return;
    if (ActorHits(f, i, carrier)) return;
  }
}
