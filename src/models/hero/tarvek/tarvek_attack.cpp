// The hero's attack bookkeeping: the attack queue cleared, the attack state
// reset, attack buttons buffered, the target-in-front test, and the targeted
// strike that carries the hero next to an actor and hits it.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using tarvek::Add;
using tarvek::Position;
using tarvek::Scale;
using tarvek::Sight;
using tarvek::Sub;
using V = MATH_tdst_Vector;

constexpr u32 kActorManager = 0x080003b6u;
constexpr u32 kDispatcher = 0x08002717u;
constexpr u32 kRegistry = 0xb60024a9u;
constexpr u32 kStrikeView = 0x13006c13u;
constexpr u32 kStrikeSound = 0xf0030109u;

constexpr float kHalfAngle = 0.785398f;
constexpr float kFrontRange = 3.0f;
constexpr float kStickRange = 15.0f;
constexpr float kStickDeadZone = 0.25f;
constexpr float kNearTarget = 2.0f;
constexpr float kStandOff = 1.25f;
constexpr float kStrengthPerMetre = 1.3f;
constexpr float kDamage = 20.0f;
// Either bit makes both the target-in-front test and the strike turn the actor down.
constexpr i32 kRefusingFlags = 0x40 | 0x80;
constexpr i32 kAltStrikeFlags = 0x100;
constexpr i32 kHurtType = 0x5614, kAltHurtType = 0x5714;
constexpr i32 kStrikeAction = 531, kAltStrikeAction = 532;
// The cast is needed because 0x80000000 lies above the largest signed 32-bit value.
constexpr i32 kForceRestart = static_cast<i32>(0x80000000u);
constexpr i32 kEffectParam = 26100;

// Object and sound references shared by the functions below. Resolve does its work when the stamp
// asks for it, so an entry point that reaches an object through g_refs must call it first; until
// then the references are 0.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 actorManager = 0, dispatcher = 0, registry = 0, view = 0, sound = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    actorManager = MOD_ResolveObject(kActorManager);
    dispatcher = MOD_ResolveObject(kDispatcher);
    registry = MOD_ResolveObject(kRegistry);
    view = MOD_ResolveObject(kStrikeView);
    sound = MOD_ResolveSound(kStrikeSound);
  }
};
Refs g_refs;

float Distance(const V& a, const V& b) {
  const V d = Sub(a, b);
  return MATH_NormVector(&d);
}

i32 InteractionFlags(OBJ_tdst_GameObject* actor) {
  // Starts at 0, so an interaction that writes nothing leaves the actor neither refusing nor
  // marked for the alternative strike.
  i32 flags = 0;
  ActorModels_DoInteraction(MOD_Object(g_refs.dispatcher), actor, &flags);
  return flags;
}

// The first free buffer slot takes the button with the press time.
void Buffer(Tarvek_tdst_Vars* v, i32 button) {
  // A slot is free when it holds -1. With both slots taken the loop ends without a write, so a
  // third press is dropped and the two older ones keep their times.
  for (i32 slot = 0; slot < 2; ++slot) {
    if (v->ai_QueuedAttackKind[slot] != -1) continue;
    v->ai_QueuedAttackKind[slot] = button;
    v->ma_ButtonTimes[slot] = AI_EvalFunc_TIMEGet_C();
    return;
  }
}

// The strike's actor: along the stick when it is pushed (the hero's zone
// flag 0x200 set for the query), else the fight target when it is near.
OBJ_tdst_GameObject* StrikeActor(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // A pushed stick decides alone: when the search along it finds nobody the result is null, and
  // the fight target is not tried instead.
  if (v->f_StickRatio > kStickDeadZone) {
    V sight = Sight(hero), axis = MATH_gst_BaseVectorK, d;
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -v->f_StickAngle, &d);
    // The whole flag word is saved and written back after the query, so a 0x200 bit that was
    // already set survives and one added here does not outlast the search.
    const i32 flags = AI_EvalFunc_COLGetZDEFlags_C(hero);
    AI_EvalFunc_COLSetZDEFlags_C(hero, 0x200, 0);
    OBJ_tdst_GameObject* actor = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(g_refs.actorManager), 1, hero, 0, &d, kHalfAngle,
                                                 kStickRange, 1, &actor);
    AI_EvalFunc_COLWriteZDEFlags_C(hero, flags);
    return actor;
  }
  OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
  // The comparison is strict, so a target at exactly 2.0 is out of reach.
  if (!target || !(Distance(Position(hero), Position(target)) < kNearTarget)) return nullptr;
  return target;
}

}  // namespace

void Tarvek_ClearAttackQueue(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < 10; ++i) v->ma_AttackQueue[i] = 0;
  // The count goes to 0 together with the ten entries, so the two agree.
  v->mi_AttackQueueCount = 0;
}

void Tarvek_ResetAttackState(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->b_AttackStarted = 0;
  // The timer and the phase rest at -1 rather than 0, while the combo time restarts from now.
  v->mf_AttackTimer = -1.0f;
  v->i_StanceItemMark = 0;
  v->mi_AttackFlagC = 0;
  v->i_AttackPhase = -1;
  v->f_ComboTime = AI_EvalFunc_TIMEGet_C();
  v->f_FightBlend = 0.3f;
  v->b_FightLanding = 0;
}

void Tarvek_BufferAttackButton(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  i32 pressed = 0;
  // Button 2 is asked first and returns, so when 2 and 3 go down in the same frame just the 2 is
  // buffered.
  Tarvek_fn_bIsButtonJustPressed(hero, v->i_PadIndex, 2, &pressed);
  if (pressed) {
    Buffer(v, 2);
    return;
  }
  Tarvek_fn_bIsButtonJustPressed(hero, v->i_PadIndex, 3, &pressed);
  if (pressed) Buffer(v, 3);
}

void Tarvek_IsTargetInFront(OBJ_tdst_GameObject* hero, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const V sight = Sight(hero);
  OBJ_tdst_GameObject* actor = nullptr;
  // The search looks along the hero's own sight, not the stick, within a half angle of 45 degrees
  // and a range of 3. The result is 1 when the actor it picks is the current fight target; a
  // different actor in front gives 0 even if the target stands close behind it.
  Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(g_refs.actorManager), 1, hero, 0, &sight, kHalfAngle,
                                               kFrontRange, 4, &actor);
  if (!actor || (InteractionFlags(actor) & kRefusingFlags)) return;
  *out = actor == v->o_FightTarget.Get() ? 1 : 0;
}

// Works in two stages. Up to the ray cast each failure returns with *out at 0 and the hero where
// it stood; after it the hero is moved, turned, given its glow and sound, and the hurt message is
// sent. Tests that may refuse the strike belong before the move.
void Tarvek_StrikeTarget(OBJ_tdst_GameObject* hero, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  OBJ_tdst_GameObject* actor = StrikeActor(hero, v);
  if (!actor) return;
  const i32 flags = InteractionFlags(actor);
  if (flags & kRefusingFlags) return;

  const V start = Position(hero), at = Position(actor);
  // The start is kept because the hero is moved before the strike strength is measured from it.
  v->v_PowerStartPos = start;
  V o = Sub(start, at);
  // Flattened so that the stand-off is measured sideways and the hero does not end up above or
  // below the actor.
  o.z = 0.0f;
  // Standing right over the actor gives no side to come from: the hero
  // comes from behind its own back.
  if (o.x == 0.0f && o.y == 0.0f) o = Scale(Sight(hero), -1.0f), o.z = 0.0f;
  // From here o points from the actor to the hero with length 1.25. With the actor at x = 0 and
  // the hero at x = 4, o becomes 1.25 along x and the hero lands at x = 1.25.
  AI_EvalFunc_MATHVecSetNorm_C(&o, kStandOff);
  V p = Add(at, o);
  // The ray runs from 1.5 above the actor's height to 1.0 below it. Without ground in that span
  // the strike is given up.
  const V origin = Add(p, V{0.0f, 0.0f, 1.5f}), ray{0.0f, 0.0f, -2.5f};
  if (!AI_EvalFunc_COLRayCast_C(hero, &origin, &ray, -1, 0, 0, 1)) return;
  V hit;
  AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
  // The hero is set 0.2 above the hit point: ground at 4.8 puts it at 5.0.
  p.z = hit.z + 0.2f;

  // The segment covers the whole jump, from the saved start to the final place, so objects along
  // the way break too.
  IO_ListenerHub_BreakObjectsNearSegment(MOD_Object(g_refs.registry), &v->v_PowerStartPos, &p);
  AI_EvalFunc_OBJSetPosition_C(hero, &p);
  const V facing = Scale(o, -1.0f);
  AI_EvalFunc_OBJOrientBySight_C(hero, &facing, &MATH_gst_BaseVectorK);

  // Measured from the start to the actor, not to the landing place: a strike from 5 away gives
  // 6.5.
  const float strength = Distance(v->v_PowerStartPos, at) * kStrengthPerMetre;
  if (OBJ_tdst_GameObject* view = MOD_Object(g_refs.view)) {
    // Subtracting ten times o leads through the actor and out on its far side. With the actor at x
    // = 0 and the hero at 1.25, the view object goes to 1.25 - 12.5 = -11.25, raised by 0.75.
    const V place = Sub(Add(p, V{0.0f, 0.0f, 0.75f}), Scale(o, 10.0f));
    AI_EvalFunc_OBJSetPosition_C(view, &place);
  }
  OBJ_tdst_GameObject* carriers[4] = {v->o_BodyVisual.Get(), v->o_GlowPart2.Get(), v->o_GlowPart3.Get(),
                                      v->o_GlowPart4.Get()};
  // The last argument 0 switches the modifier on; the body code passes 1 there to switch it off.
  for (OBJ_tdst_GameObject* c : carriers) AI_EvalFunc_OBJSetModifierInactive_C(c, 23, 0, 0);
  // Tarvek_fn_FadePowerGlow takes this down by 2 per second and then switches the modifiers off,
  // so the glow lasts about half a second.
  v->f_PowerGlow = 1.0f;
  for (OBJ_tdst_GameObject* c : carriers) {
    AI_EvalFunc_MDFType23SetParam_C(c, 0, 10, 1.0f);
    AI_EvalFunc_MDFType23SetParam_C(c, 0, 0, strength);
  }
  v->f_ModeChangeTime = AI_EvalFunc_TIMEGet_C();

  // An exact comparison, not a mask: flags of 0x101 still give the ordinary strike.
  const bool alternative = flags == kAltStrikeFlags;
  AI_tdst_Message hurt = MOD_NewMessage();
  hurt.pst_Sender = hero;
  hurt.i_Id = 1;
  hurt.st_Vector1 = p;
  hurt.st_Vector2 = Sight(hero);
  hurt.f_Float1 = kDamage;
  hurt.i_Type = alternative ? kAltHurtType : kHurtType;
  i32 action = kStrikeAction;
  if (alternative) {
    // The alternative strike leaves the hero without a fight target, while the ordinary one makes
    // the struck actor the target, also when the stick chose it.
    v->o_FightTarget.ul_Word = 0;
    AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectParam, 4);
    action = kAltStrikeAction;
  } else {
    v->o_FightTarget.Set(actor);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectParam, 3);
  }
  i32 delivered = 0;
  ActorModels_DeliverMessage(MOD_Object(g_refs.dispatcher), &delivered, actor, &hurt);
  AI_EvalFunc_SNDPlay_C(hero, 2, g_refs.sound);
  AI_EvalFunc_ACTSetAction_C(hero, action | kForceRestart);
  *out = 1;
}
