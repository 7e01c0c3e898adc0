// The hub's attack layout around the two layout targets: the per-frame
// layout pass, slot leases, attack priorities and permission, the attack
// tokens, target choice and selection, grid placement and wave attacks.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mov.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/runtime/call_log.h"

using actorlist::Hub;
using actorlist::HubOf;
using actorlist::Resolve;

namespace {

using V = MATH_tdst_Vector;
constexpr u32 kActiveInWorld = 0x40000u;
constexpr u32 kHeroKey = 0xcc000431u, kFirstEnemyKey = 0x320007afu;
constexpr float kTwoPi = 6.28318548f;
constexpr const char* kNotInLayout = "Invalid actor. Not found in MAtrixLayout";

// The hero is kept as an object word and turned into an object with MOD_Object at each use; the
// model pointer stays null until it has been resolved, and users must test it.
struct Refs {
  u32 hero = 0;
  AI_tdst_Model* firstEnemy = nullptr;
};
// The two keys are looked up again only when the stamp asks for it; other calls return the cached
// pair. The cache is static, so the returned reference outlives the call.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.firstEnemy = MOD_ResolveModel(kFirstEnemyKey);
  }
  return s_refs;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }
bool Elapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }
// Null counts as not active, so a holder can be passed in straight from Resolve.
bool ActiveInWorld(OBJ_tdst_GameObject* o) { return o && (o->ul_StatusFlags & kActiveInWorld); }
// False for a null object and also while the model has not been resolved, so a failed lookup makes
// every holder count as unsupported.
bool RunsFirstEnemy(OBJ_tdst_GameObject* o) {
  AI_tdst_Model* m = References().firstEnemy;
  return o && m && AI_EvalFunc_AIHasModel_C(o, m);
}
// Null gives the origin rather than an error; a caller for whom that matters has to test the
// object first.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0, 0, 0};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
float Distance(const V& a, const V& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A ray of the given length from the asking actor's aim point toward the
// target's aim point meets the target before anything else.
bool RayMeetsTargetFirst(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* asking, OBJ_tdst_GameObject* target,
                         float length) {
  V from, to;
  ActorModels_GetAimPoint(list, &from, asking);
  ActorModels_GetAimPoint(list, &to, target);
  V ray{to.x - from.x, to.y - from.y, to.z - from.z};
  const float n = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
  // Coinciding aim points give no direction to cast along. The negated test also turns away a NaN
  // length.
  if (!(n > 0.0f)) return false;
  // The direction comes from the aim points, the reach from the caller. A length of 10 with aim
  // points 4 apart scales the ray by 2.5, so it runs on past the target's aim point.
  const float scale = length / n;
  ray = V{ray.x * scale, ray.y * scale, ray.z * scale};
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(asking, &from, &ray, -1, 0, 0, 1);
  // The hit is resolved before the comparison, so the target passed in must already be a resolved
  // object, not a slot code.
  return hit && Resolve(hit) == target;
}

// The slot capacity of a layout as the data gives it, never above 5.
i32 Capacity(Hub& h) {
  // The slot arrays have room for five entries per layout, so a count from the data is held to
  // 0..5: 7 gives 5 and -1 gives 0.
  const i32 n = h.Int(MATRIXLAYOUT_C_SlotsPerLayout);
  return n < 0 ? 0 : (n > MATRIXLAYOUT_C_NbSlots ? MATRIXLAYOUT_C_NbSlots : n);
}

// Compares resolved objects, so a slot code and the object it stands for find the same entry. Null
// is refused before the loop, since it would otherwise match an entry that resolves to null.
i32 LayoutIndex(Hub& h, OBJ_tdst_GameObject* target) {
  OBJ_tdst_GameObject* t = Resolve(target);
  if (!t) return -1;
  for (i32 i = 0; i < MATRIXLAYOUT_C_NbTargets; ++i)
    if (Resolve(h.Target(i)) == t) return i;
  return -1;
}

// A slot made free: holder, priority, attacking flag and attack time.
void FreeSlot(Hub& h, i32 s, i32 t) {
  // The accessors take the slot first and the target second, the reverse of the array order in the
  // header. The slot's time is left alone; a holder word of 0 is what marks the slot free.
  h.Holder(s, t) = 0;
  h.Use(s, t) = 0;
  h.State(s, t) = 0;
  h.Value(s, t) = 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout queries

void LayoutMatrix_IsFull(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout, OBJ_tdst_GameObject* actor) {
  // The answer stays 0 until the whole scan has passed. A free slot or one held by the actor ends
  // it early, and a layout with no slot in use answers 1. An actor that does not resolve is
  // reported, but the scan still runs.
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.layoutOk()) return;
  if (!Resolve(actor)) AIC_ReportError("LayoutMatrix_IsFull: Invalid Actor");
  if (targetIndex < 0 || targetIndex > 1) {
    AIC_ReportError("Invalid Actor index");
    return;
  }
  if (layout != 0) {
    AIC_ReportError("Invalid Layout index");
    return;
  }
  if (h.LayoutCount(targetIndex) > 4) AIC_ReportError("Were busting the array");
  OBJ_tdst_GameObject* a = Resolve(actor);
  for (i32 s = 0; s < h.SlotCount(targetIndex); ++s) {
    // The stored word is tested for 0 before it is resolved, as a free slot settles the answer
    // without an object.
    const u32 word = h.Holder(s, targetIndex);
    if (word == 0 || Resolve(word) == a) return;
  }
  *out = 1;
}

// Answers 255 for an index without arrays, so a caller that tests for nonzero takes that as
// complete too.
void MatrixLayout_IsLayoutComplete(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout) {
  MOD_ProcFrame frame(list);
  *out = 255;
  Hub h = HubOf(frame);
  // Only targets 0-1 and layout 0 have arrays; the others answer as a
  // target past the registry does.
  if (!h.layoutOk() || targetIndex < 0 || targetIndex > 1 || layout != 0) return;
  i32 held = 0;
  for (i32 s = 0; s < h.SlotCount(targetIndex); ++s)
    if (h.Holder(s, targetIndex) != 0) ++held;
  // For the actor of slot 1 a single holder already completes the layout. For another target the
  // holders must equal the capacity, not the slots in use: with a capacity of 5 and 4 slots in
  // use, all held, the answer is 0.
  OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1);
  if (special && Resolve(h.Target(targetIndex)) == special)
    *out = held > 0 ? 1 : 0;
  else
    *out = held == Capacity(h) ? 1 : 0;
}

// Two values stand for no distance: -1 for an unusable layout or index, 9999 when no other holder
// was found. Callers that compare distances must treat -1 apart, or it wins as the smallest.
void MatrixLayout_GetNearestOtherDistance(OBJ_tdst_GameObject* list, float* out, i32 targetIndex,
                                          OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  *out = -1.0f;
  Hub h = HubOf(frame);
  if (!h.layoutOk() || targetIndex < 0 || targetIndex > 1) return;
  *out = 9999.0f;
  const V at = PositionOf(Resolve(h.Target(targetIndex)));
  OBJ_tdst_GameObject* a = Resolve(actor);
  for (i32 s = 0; s < h.SlotCount(targetIndex); ++s) {
    const u32 word = h.Holder(s, targetIndex);
    OBJ_tdst_GameObject* holder = Resolve(word);
    // The excluded actor is matched by its stored word, the asking actor by its resolved object.
    if (!holder || word == h.Excluded() || holder == a) continue;
    const float d = Distance(PositionOf(holder), at);
    if (d < *out) *out = d;
  }
}

void MatrixLayout_GetFlatIndex(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout, i32 slot) {
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.layoutOk()) return;
  i32 present = 0;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    if (h.Target(t) != 0) ++present;
  *out = slot + layout * h.Int(MATRIXLAYOUT_C_SlotsPerLayout) + targetIndex * present;
}

// The ratio is an integer division made into a float, so it moves in whole steps: with 5 slots per
// layout, 4 actors near give 0.0 and 7 give 1.0.
void ActorList_GetCrowdRatio(OBJ_tdst_GameObject* list, float* out, OBJ_tdst_GameObject* target, i32 action) {
  MOD_ProcFrame frame(list);
  *out = 0.0f;
  Hub h = HubOf(frame);
  if (!h.layoutOk() || LayoutIndex(h, target) < 0) return;
  const i32 perLayout = h.Int(MATRIXLAYOUT_C_SlotsPerLayout);
  i32 near = 0;
  MatrixLayout_CountActorsNearTarget(list, target, &near);
  // No slot in a layout: no crowd (in place of a division by zero).
  if (perLayout <= 0) return;
  *out = static_cast<float>(near / perLayout);
  // Under these two actions half a step is taken off and the result held at zero: 1.0 becomes 0.5,
  // and 0.0 stays 0.0 instead of going negative.
  if (action == 220 || action == 230) {
    *out -= 0.5f;
    if (*out < 0.0f) *out = 0.0f;
  }
}

// ---------------------------------------------------------------------------
// Tokens and attack permission

void ActorList_TakeToken(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds) {
  // A token is free while its end time is 0. The first free one is taken; when all are running,
  // nothing is written.
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  if (t < 0) {
    AIC_ReportError(kNotInLayout);
    return;
  }
  for (i32 k = 0; k < ACTORLIST_C_NbTokens; ++k) {
    if (h.TokenEnd(k, t) != 0.0f) continue;
    // UpdateTokens frees the token once the current duration has passed since this time, so it is
    // held for the given seconds plus that duration.
    h.TokenEnd(k, t) = Now() + seconds;
    // The first free index k means the tokens below it are running, so k + 1 are now known to be
    // in use. With a maximum of 2, taking token 0 leaves the flag at 1 and taking token 1 clears
    // it. UpdateTokens later sets it from a full count.
    h.PerTarget(ACTORLIST_C_TokenFree, t) = (k + 1 < h.PerTarget(ACTORLIST_C_TokenMax, t)) ? 1 : 0;
    return;
  }
}

void ActorList_BlockTokens(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds) {
  MOD_LogCall("ActorList_BlockTokens %u %u %.9g", plat::PtrToWord(list), plat::PtrToWord(target), seconds);
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  if (t < 0) return;
  // Overwrites running and free tokens alike. The duration is subtracted because UpdateTokens adds
  // it back when it tests for expiry: for 3 seconds and a duration of 1.75 the end is now + 1.25,
  // and the tokens come free 3 seconds from now if the duration holds. The free flag itself is not
  // touched here.
  for (i32 k = 0; k < ACTORLIST_C_NbTokens; ++k)
    h.TokenEnd(k, t) = seconds - h.F(ACTORLIST_C_TokenDuration) + Now();
}

// The attacking holder with the highest priority wins, and the answer is 1 only if that holder is
// the one asking. Anyone else gets 0 and changes nothing, so actors can ask in any order. No token
// is used up here; that is left to ActorList_TakeToken.
void ActorList_GrantAttack(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor,
                           OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  if (t < 0) {
    AIC_ReportError(kNotInLayout);
    return;
  }
  if (!h.PerTarget(ACTORLIST_C_TokenFree, t)) return;
  const i32 n = h.SlotCount(t);
  i32 best = -1;
  for (i32 s = 0; s < n; ++s) {
    OBJ_tdst_GameObject* holder = Resolve(h.Holder(s, t));
    if (!ActiveInWorld(holder) || !h.State(s, t)) continue;
    // The strict comparison gives a tie to the lower slot.
    if (best < 0 || h.Use(s, t) > h.Use(best, t)) best = s;
  }
  if (best < 0 || Resolve(h.Holder(best, t)) != Resolve(actor)) return;
  // The winner drops to 0 before the loop below raises the holders, itself included, so those
  // passed over move ahead. Priorities 7, 4 and 6 with a step of 4 each become 4, 8 and 10 after
  // slot 0 wins, and slot 2 is next if it is attacking.
  h.Use(best, t) = 0;
  *out = 1;
  for (i32 s = 0; s < n; ++s) {
    const u32 word = h.Holder(s, t);
    // Free slots, the excluded actor and holders not active in the world fall back to 0 and gather
    // no priority while they wait.
    if (word != 0 && word != h.Excluded() && ActiveInWorld(Resolve(word)))
      h.Use(s, t) += AI_EvalFunc_MATHRandInt_C(3, 5);
    else
      h.Use(s, t) = 0;
  }
}

// The slot the actor holds at the target's layout, -1 for none (t is the
// target's layout index).
i32 HeldSlot(Hub& h, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target, i32* t) {
  // The target index is set even when the actor holds no slot there, so callers must go by the
  // returned slot: -1 covers a bad list, a null actor or target, an unknown target and no slot
  // held.
  OBJ_tdst_GameObject* a = Resolve(actor);
  *t = -1;
  if (!h.ok() || !a || !Resolve(target)) return -1;
  *t = LayoutIndex(h, target);
  if (*t < 0) return -1;
  for (i32 s = 0; s < h.SlotCount(*t); ++s)
    if (Resolve(h.Holder(s, *t)) == a) return s;
  return -1;
}

// An actor without a slot at the target is ignored silently. The token flag is raised without
// counting the tokens and holds until it is next written, for instance by UpdateTokens.
void ActorList_SetSlotAttacking(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  i32 t = -1;
  const i32 s = HeldSlot(h, actor, target, &t);
  if (s < 0) return;
  h.State(s, t) = 1;
  h.Value(s, t) = 0.0f;
  h.PerTarget(ACTORLIST_C_TokenFree, t) = 1;
}

// The actor keeps its slot and its priority. Unlike ActorList_SetSlotAttacking, this leaves the
// token flag as it is.
void ActorList_fn_MarkAttackDone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  i32 t = -1;
  const i32 s = HeldSlot(h, actor, target, &t);
  if (s < 0) return;
  h.State(s, t) = 0;
  h.Value(s, t) = 0.0f;
}

void ActorList_UpdateTokenDuration(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  i32 action = 0;
  ActorModels_GetActionFromHero(list, &action, plat::WordToPtr<OBJ_tdst_GameObject>(1));
  // The hero's action picks the cap on the wave computed below. At cos 0 the wave gives 7.0, which
  // is cut to 2.15 under action 16 and to 1.75 under another.
  const float cap = action == 16 ? 2.15f : 1.75f;
  float& phase = h.F(ACTORLIST_C_TokenPhase);
  phase += 0.2f * AI_EvalFunc_TIMEGetDt_C();
  float d = (std::cos(phase) + 2.0f) * 3.5f;
  if (d > cap) d = cap;
  if (d < 0.4f) d = 0.4f;
  h.F(ACTORLIST_C_TokenDuration) = d;
  if (!(d > 0.0f)) AIC_ReportError("AI Error: Invalid token duration");
}

// The duration comes first because the expiry test below uses it. Each call also advances its
// phase by the frame time, including the calls made when a wave ends.
void ActorList_UpdateTokens(OBJ_tdst_GameObject* list) {
  ActorList_UpdateTokenDuration(list);
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const float duration = h.F(ACTORLIST_C_TokenDuration);
  i32 live = 0;  // one count over both targets
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    for (i32 k = 0; k < ACTORLIST_C_NbTokens; ++k) {
      float& end = h.TokenEnd(k, t);
      if (end == 0.0f) continue;
      // The stored time is compared with the current duration, so a change of the cap also
      // shortens or lengthens tokens already running.
      if (Elapsed(end, duration))
        end = 0.0f;
      else
        ++live;
    }
    // The count carries over from target 0 to target 1. With a maximum of 2 for both, two tokens
    // running at target 0 clear the flag of target 1 as well, even if it has none of its own.
    h.PerTarget(ACTORLIST_C_TokenFree, t) = live < h.PerTarget(ACTORLIST_C_TokenMax, t) ? 1 : 0;
  }
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    for (i32 s = 0; s < h.SlotCount(t); ++s) {
      OBJ_tdst_GameObject* holder = Resolve(h.Holder(s, t));
      if (!ActiveInWorld(holder) || !h.State(s, t)) continue;
      // A time of 0 means the attack is not being timed, and its flag then stays set here.
      // Otherwise the flag drops after one second, while the actor keeps its slot.
      const float since = h.Value(s, t);
      if (since != 0.0f && Elapsed(since, 1.0f)) h.State(s, t) = 0;
    }
}

// ---------------------------------------------------------------------------
// Per-frame layout steps

void ActorList_ShuffleSlotPriorities(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.layoutOk()) return;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    // Targets are left alone until 5 seconds after their first slot assignment.
    if (h.Target(t) == 0 || !Elapsed(h.EngageTime(t), 5.0f)) continue;
    for (i32 s = 0; s < h.SlotCount(t); ++s) {
      if (h.Holder(s, t) == 0) continue;
      // With the time at 0, UpdateTokens no longer ends this slot's attack by itself; the
      // attacking flag is not changed here.
      h.Value(s, t) = 0.0f;
      h.Use(s, t) = AI_EvalFunc_MATHRandInt_C(0, 3);
    }
  }
}

// Covers all five slots of each target, not just those in use, so a holder left beyond a reduced
// count is freed too. The object now running keeps its slot whatever its age.
void ActorList_FreeStaleSlots(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.layoutOk()) return;
  const u32 running = plat::PtrToWord(AI_gpst_CurrentGameObject);
  bool freed = false;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
      const u32 word = h.Holder(s, t);
      if (word == 0 || word == running || !Elapsed(h.SlotTime(s, t), 5.0f)) continue;
      FreeSlot(h, s, t);
      freed = true;
    }
  // The wave keeps a slot index that may point at a slot just freed, so it starts over. One reset
  // after the loops is enough for any number of slots.
  if (freed) ActorList_ResetWave(list);
}

void ActorList_UpdateLayouts(OBJ_tdst_GameObject* list, i32 served) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // The slots are rebuilt on each call, as their angle moves with time. The target's cell and the
  // leases are seen to every fifth frame, or at once when an update is forced.
  const bool force = h.I(ACTORLIST_C_ForceUpdate) != 0;
  const bool every5 = AI_EvalFunc_AIEvery5Frames_C(list) != 0;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // The cells of type 1 actors are unblocked for the whole pass and blocked again after the loop.
  // The loop therefore skips targets with continue; a return in between would leave them
  // unblocked.
  MatrixLayout_SetActorCellsBlocked(list, 1, 0);
  for (i32 t = 0; t < served && t < MATRIXLAYOUT_C_NbTargets; ++t) {
    if (!ActiveInWorld(Resolve(h.Target(t)))) continue;
    if (every5 || force) MatrixLayout_UpdateTargetCell(list, t);
    float& angle = h.Phase(t);
    // Turns per second become radians, and the remainder keeps the angle within one turn: from
    // 6.2, a rate of 0.5 over 0.1 s adds 0.314 and wraps to about 0.231.
    angle = std::fmod(h.TurnRate(t) * kTwoPi * dt + angle, kTwoPi);
    MatrixLayout_BuildLayout(list, t, 0, Capacity(h), h.BaseRadius(), h.BaseDepth(), angle);
    if (!(every5 || force)) continue;
    if (h.LayoutCount(t) > 4) AIC_ReportError("Were busting the array");
    for (i32 s = 0; s < h.SlotCount(t); ++s) {
      const u32 word = h.Holder(s, t);
      if (word == 0) continue;
      // A holder keeps its slot only while the slot's time is refreshed: within 1 second for the
      // excluded actor, within 5 for others. Unlike ActorList_FreeStaleSlots, this does not reset
      // the wave.
      const float lease = word == h.Excluded() ? 1.0f : 5.0f;
      if (Elapsed(h.SlotTime(s, t), lease)) FreeSlot(h, s, t);
    }
    if (h.Int(MATRIXLAYOUT_C_LayoutDebug))
      for (i32 s = 0; s < h.SlotCount(t); ++s) MatrixLayout_GetSlotPosition(list, t, 0, s, 0xff0000ffu, 0);
  }
  MatrixLayout_SetActorCellsBlocked(list, 1, 1);
}

// ---------------------------------------------------------------------------
// Target choice, nearest actors, selection and placement

void ActorList_ChooseTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* current,
                            OBJ_tdst_GameObject* proposed) {
  MOD_ProcFrame frame(list);
  OBJ_tdst_GameObject* c = Resolve(current);
  OBJ_tdst_GameObject* p = Resolve(proposed);
  // With one of the two missing the other is the answer, and with both missing the answer is null.
  if (!c || !p) {
    *out = c ? c : p;
    return;
  }
  i32 yes = 0;
  MatrixLayout_CanEngage(list, &yes, c);
  if (yes) {
    *out = p;
    return;
  }
  MatrixLayout_CanEngage(list, &yes, p);
  if (yes) {
    *out = c;
    return;
  }
  // When neither can be engaged, the crowd decides between the two actor slots, so the answer may
  // be neither argument. Three actors near the first and none near the second give the second;
  // three and one give the first.
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1);
  i32 nearMain = 0, nearSpecial = 0;
  MatrixLayout_CountActorsNearTarget(list, main, &nearMain);
  MatrixLayout_CountActorsNearTarget(list, special, &nearSpecial);
  *out = (special && nearMain >= 3 && nearSpecial == 0) ? special : main;
}

// List 1 is searched for registered targets, 2 for attackers; another value leaves null. The range
// is exclusive, and of two equally near actors the earlier entry wins.
void ActorList_FindNearestActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* from,
                                i32 which, float range) {
  MOD_ProcFrame frame(list);
  *out = nullptr;
  Hub h = HubOf(frame);
  OBJ_tdst_GameObject* f = Resolve(from);
  if (!f) {
    AIC_ReportError("Invalid Actor");
    return;
  }
  if (!h.ok() || (which != 1 && which != 2)) return;
  const V at = PositionOf(f);
  const i32 n = which == 1 ? ACTORLIST_C_NbTargets : ACTORLIST_C_NbAttackers;
  float best = 999999.875f;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = Resolve(which == 1 ? h.Registered(i) : h.Actor(i));
    if (!ActiveInWorld(o)) continue;
    const float d = Distance(PositionOf(o), at);
    if (d < range && d < best) {
      best = d;
      *out = o;
    }
  }
}

// Gives a slot index at the hero's layout, not an actor: the lowest slot whose holder runs the
// first enemy model and has reached its retreat limit. It stays -1 when there is none or the hero
// is not a layout target.
void ActorList_FindWaveLeader(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  *out = -1;
  Hub h = HubOf(frame);
  if (!h.layoutOk()) return;
  const i32 t = LayoutIndex(h, MOD_Object(References().hero));
  if (t < 0) return;
  for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
    const u32 word = h.Holder(s, t);
    OBJ_tdst_GameObject* holder = Resolve(word);
    if (!holder || word == h.Excluded() || !ActiveInWorld(holder) || !RunsFirstEnemy(holder)) continue;
    i32 leads = 0;
    SandMan_fn_IsRetreatLimitReached(holder, &leads);
    if (leads) {
      *out = s;
      return;
    }
  }
}

void ActorList_SelectTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, i32 mode, OBJ_tdst_GameObject* asking,
                            const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction, float angle,
                            float minHeight, float maxHeight, i32 flags) {
  MOD_LogCall("ActorList_SelectTarget %u %d %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d", plat::PtrToWord(list),
              mode, plat::PtrToWord(asking), point->x, point->y, point->z, direction->x, direction->y, direction->z,
              angle, minHeight, maxHeight, flags);
  MOD_ProcFrame frame(list);
  *out = nullptr;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  if (mode == 2) {
    // The search is centred on the tip of the direction, not on the point: (10, 0, 0) with
    // direction (0, 5, 0) looks around (10, 5, 0). The remaining filters do not apply in this
    // mode.
    const V p{point->x + direction->x, point->y + direction->y, point->z + direction->z};
    const i32 i = AI_EvalFunc_MOVFindNearestObject_C(frame.Vars() + MATRIXLAYOUT_C_Actors, ACTORLIST_C_NbAttackers, &p);
    if (i >= 0 && i < ACTORLIST_C_NbAttackers) *out = Resolve(h.Actor(i));
    return;
  }
  if (mode != 1) return;
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1);
  OBJ_tdst_GameObject* a = Resolve(asking);
  // The direction's length doubles as the distance limit of flag 0x1: (3, 4, 0) accepts targets up
  // to 5 units from the point.
  const float reach = std::sqrt(direction->x * direction->x + direction->y * direction->y +
                                direction->z * direction->z);
  i32 kept = -1;
  float keptDistance = 0.0f;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    OBJ_tdst_GameObject* o = Resolve(h.Target(t));
    if (!o) continue;
    // Flag 0x200 drops the actor of slot 0 and 0x400 the actor of slot 1; either one also drops a
    // target whose countdown is still running.
    if ((flags & 0x200) && (o == main || h.Countdown(t) != 0.0f)) continue;
    if ((flags & 0x400) && (o == special || h.Countdown(t) != 0.0f)) continue;
    // Applies whatever the flags: the actor of slot 1 cannot be selected for 30 seconds after the
    // first slot assignment around it.
    if (o == special && h.EngageTime(t) != 0.0f && !Elapsed(h.EngageTime(t), 30.0f)) continue;
    const i32 cell = h.CellValue(t);
    // Refuses a cell with both bits of 0x18, or exactly 16: 24 and 28 are refused, 17 passes.
    if ((flags & 0x800) && ((cell & 0x18) == 0x18 || cell == 16)) continue;
    if ((flags & 0x2000) && (cell & 0x20)) continue;
    const V at = PositionOf(o);
    if ((flags & 0x1000) && !(at.z >= minHeight && at.z <= maxHeight)) continue;
    if (flags & 0x100) {
      i32 complete = 0;
      MatrixLayout_IsLayoutComplete(list, &complete, t, 0);
      if (complete != 0) continue;
    }
    const float d = Distance(at, *point);
    if ((flags & 0x1) && d > reach) continue;
    // One ray serves both flags. 0x2 keeps targets the ray meets first, 0x80 those it does not,
    // and 0x2 wins when both are set.
    if (flags & (0x2 | 0x80)) {
      const bool first = RayMeetsTargetFirst(list, a, o, d);
      if ((flags & 0x2) && !first) continue;
      if (!(flags & 0x2) && (flags & 0x80) && first) continue;
    }
    if ((flags & 0x4) && a) {
      const V from = PositionOf(a);
      V u{at.x - from.x, at.y - from.y, at.z - from.z};
      const float nu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      if (nu > 0.0f) u = V{u.x / nu, u.y / nu, u.z / nu};
      V w = *direction;
      if (reach > 0.0f) w = V{w.x / reach, w.y / reach, w.z / reach};
      const V flat{u.x, u.y, w.z};
      if (AI_EvalFunc_MATHVecAngle_C(&flat, &u) > angle) continue;
    }
    if (flags & (0x8 | 0x10)) {
      i32 life = 0;
      ActorModels_GetLife(list, &life, o);
      if ((flags & 0x8) && life == 0) continue;
      // Flag 0x8 wins over 0x10, so with both set the target must have life.
      if (!(flags & 0x8) && (flags & 0x10) && !(life < 1)) continue;
    }
    // With distances 6 and 9 for targets 0 and 1, flag 0x20 keeps target 0 and 0x40 keeps target
    // 1. With neither, the last target to pass is kept. A tie goes to the later one.
    const bool take = kept < 0 || (flags & 0x20 ? d <= keptDistance : (flags & 0x40 ? d >= keptDistance : true));
    if (take) {
      kept = t;
      keptDistance = d;
    }
  }
  if (kept > 4) AIC_ReportError("Invalid Actor index");
  if (kept >= 0) *out = Resolve(h.Target(kept));
}

// Walks from the point out toward the actor and puts the actor at the far end of the walkable
// stretch.
void ActorList_PlaceActorNear(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* point,
                              OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  *out = 0;
  OBJ_tdst_GameObject* a = Resolve(actor);
  if (!a || AI_EvalFunc_GRIDGetGridCount_C() <= 0) return;
  const V at = PositionOf(a);
  if (!AI_EvalFunc_GRIDIsInGrid_C(list, &at)) return;
  // An actor exactly on the point gives no direction to walk in.
  if (at.x == point->x && at.y == point->y && at.z == point->z) return;
  if ((AI_EvalFunc_GRIDGetCellValue_C(list, point) & 0x18) == 0x18) return;
  // The direction is flat, so the probes and the final position all take the height of the point,
  // not that of the actor.
  V dir{at.x - point->x, at.y - point->y, 0.0f};
  const float flat = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  if (flat > 0.0f) dir = V{dir.x / flat, dir.y / flat, 0.0f};
  const float distance = Distance(at, *point);
  float step = 1.415f;
  // An actor nearer than this first step is not probed for; it goes straight to the placement
  // below.
  if (distance >= 1.415f) {
    bool first = true;
    for (;;) {
      const V probe{point->x + dir.x * step, point->y + dir.y * step, point->z + dir.z * step};
      if (!AI_EvalFunc_GRIDIsInGrid_C(list, &probe)) {
        // Leaving the grid before 2.25 gives up without moving the actor; further out it just ends
        // the walk.
        if (first || step < 2.25f) return;
        break;
      }
      const i32 cell = AI_EvalFunc_GRIDGetCellValue_C(list, &probe);
      // A cell value other than 0, 8 or 14 stops the walk, and on the very first probe it gives up
      // with the actor unmoved.
      if (cell != 0 && cell != 8 && cell != 14) {
        if (first) return;
        break;
      }
      first = false;
      if (step >= 4.0f) break;
      step += 0.5f;
      if (step > distance) break;
    }
  }
  // Goes back half a unit, to the last good probe. With the actor 6 away and the probe at 2.915
  // blocked, it lands at 2.415. When the steps passed the actor instead, it is set half a unit
  // nearer the point than it was.
  float d = step < distance ? step - 0.5f : distance - 0.5f;
  if (step < distance && d < 1.25f) d = 1.25f;
  const V to{point->x + dir.x * d, point->y + dir.y * d, point->z + dir.z * d};
  // The actor is moved before its new cell is checked, so 0 can mean either that it was left in
  // place or that it now stands on a cell of value 32.
  AI_EvalFunc_OBJSetPosition_C(a, &to);
  *out = AI_EvalFunc_GRIDGetCellValue_C(list, &to) != 32 ? 1 : 0;
}

// A slot point is fitted to the grid as an actor is placed near a point:
// moved toward the centre onto the last walkable cell of the way out.
void MatrixLayout_FitSlotPoint(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* centre,
                               OBJ_tdst_GameObject* point) {
  MOD_LogCall("MatrixLayout_FitSlotPoint %u %.9g %.9g %.9g %u", plat::PtrToWord(list), centre->x, centre->y, centre->z,
              plat::PtrToWord(point));
  ActorList_PlaceActorNear(list, out, centre, point);
}

// ---------------------------------------------------------------------------
// Wave attacks

void ActorList_ResetWave(OBJ_tdst_GameObject* list) {
  MOD_LogCall("ActorList_ResetWave %u", plat::PtrToWord(list));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // With -1 stored, the next strike looks for a wave leader again instead of going on from an old
  // slot.
  h.I(ACTORLIST_C_WaveSlot) = -1;
  h.I(ACTORLIST_C_WaveAttacks) = 0;
  h.I(ACTORLIST_C_WaveState) = 0;
}

// A state machine advancing at most one state per call: 0 waits for a full, ready layout around
// the hero, 1 orders one strike, 2 watches it, 3 closes the wave. Nothing happens while the hero
// is not a layout target.
void ActorList_UpdateWaveAttack(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  OBJ_tdst_GameObject* hero = MOD_Object(References().hero);
  const i32 t = LayoutIndex(h, hero);
  if (t < 0) return;
  const i32 n = h.SlotCount(t);
  // Both are references into the hub's variables, so assignments here last until the next call.
  i32& state = h.I(ACTORLIST_C_WaveState);
  i32& slot = h.I(ACTORLIST_C_WaveSlot);
  auto Holder = [&](i32 s) { return s >= 0 && s < MATRIXLAYOUT_C_NbSlots ? Resolve(h.Holder(s, t)) : nullptr; };
  // State 2 holds the hero's token flag at 0; the recount gives it its proper value in the same
  // call that ends the wave.
  auto End = [&] {
    ActorList_UpdateTokens(list);
    state = 0;
  };
  switch (state) {
    case 0: {
      i32 near = 0, leader = -1;
      MatrixLayout_CountActorsNearTarget(list, hero, &near);
      if (near < h.Int(MATRIXLAYOUT_C_SlotsPerLayout)) return;
      ActorList_FindWaveLeader(list, &leader);
      if (leader < 0) return;
      bool ready = true;
      // One unsupported holder, or an empty slot in use, ends the check with a report. A holder
      // that is merely not ready keeps the wave waiting without one.
      for (i32 s = 0; s < n; ++s) {
        const u32 word = h.Holder(s, t);
        OBJ_tdst_GameObject* holder = Resolve(word);
        if (!holder || word == h.Excluded() || !ActiveInWorld(holder) || !RunsFirstEnemy(holder)) {
          AIC_ReportError("AI Error: object not supported in a wave Attack", holder);
          return;
        }
        i32 r = 0;
        SandMan_fn_IsReadyForOrderedAttack(holder, &r);
        if (!r) ready = false;
      }
      if (ready) state = 1;
      return;
    }
    case 1: {
      // No slot in use: no one to strike (in place of a division by zero).
      if (n <= 0) {
        state = 0;
        return;
      }
      // The search is made only after a reset, and the step comes after it, so the slot following
      // the leader strikes first: a leader in slot 2 of 5 gives slot 3. Later strikes go on from
      // the stored slot.
      if (slot == -1) ActorList_FindWaveLeader(list, &slot);
      slot = (slot + 1) % n;
      // The remainder of a negative number is negative in C++, so the index is brought back into
      // 0..n-1.
      if (slot < 0) slot += n;
      i32 action = 0;
      ActorModels_GetActionFromHero(list, &action, hero);
      const i32 strike = (action == 220 || action == 230) ? 64 : 32;
      OBJ_tdst_GameObject* holder = Holder(slot);
      if (RunsFirstEnemy(holder) && ActiveInWorld(holder)) {
        // Any earlier order is reset before the new one starts. A holder that cannot take one is
        // only reported; the strike is still counted and the state still moves on.
        SandMan_fn_ResetOrderedAttack(holder);
        SandMan_fn_StartOrderedAttack(holder, strike);
      } else {
        AIC_ReportError("NOT supported", holder);
        AIC_ReportError("AI Error: Actor Type NOT supported");
      }
      ++h.I(ACTORLIST_C_WaveAttacks);
      state = 2;
      return;
    }
    case 2: {
      // UpdateTokens may set this flag again between calls, so it is cleared each time; while it
      // is 0, ActorList_GrantAttack refuses everyone at the hero's layout.
      h.PerTarget(ACTORLIST_C_TokenFree, t) = 0;
      OBJ_tdst_GameObject* holder = Holder(slot);
      if (holder && ActiveInWorld(holder) && RunsFirstEnemy(holder)) {
        i32 going = 0;
        SandMan_fn_IsOrderedAttackStarted(holder, &going);
        if (going) return;
      }
      if (!holder || ActiveInWorld(holder)) return End();
      i32 goOn = 0;
      SandMan_fn_IsOrderedAttackDone(holder, &goOn);
      if (!goOn) return End();
      state = h.I(ACTORLIST_C_WaveAttacks) < n ? 1 : 3;
      return;
    }
    case 3: {
      // With no slot in use the step is skipped, as the remainder by zero is undefined.
      if (n > 0) {
        slot = (slot + 1) % n;
        if (slot < 0) slot += n;
      }
      OBJ_tdst_GameObject* holder = Holder(slot);
      if (ActiveInWorld(holder)) SandMan_fn_ClearRetreatCount(holder);
      return End();
    }
    default:
      return;
  }
}
