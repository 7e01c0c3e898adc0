// The combat hub: its table routines (initialisation, start-up, messages,
// the per-frame routine, removal, re-synchronisation), the registry of
// targets and attackers, the live count, the combat state with its music,
// the small bookkeeping procedures and the order messages it builds.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"

using actorlist::Hub;
using actorlist::HubOf;
using actorlist::Resolve;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// These keys are turned into live objects, functions and models by References(). The hub's own key
// is there so that ActorList_Init can check that the running object is the expected one.
constexpr u32 kHubKey = 0x08002717u, kHeroKey = 0xcc000431u, kGlobalKey = 0x4e000254u, kGameStateKey = 0xcc00008eu;
constexpr u32 kUpdateKey = 0x08001e25u, kRemovalKey = 0x32002fa5u;
constexpr u32 kFirstEnemyKey = 0x320007afu, kSecondEnemyKey = 0x33000908u;
constexpr u32 kPresentFlag = 304;  // the game-state object's "an actor manager exists"
constexpr u32 kActiveInWorld = 0x40000u;
constexpr i32 kRemovalEvent = 6;
// Each way into or out of combat has its own music slot. kMusicEndRequest is also read back:
// ActorList_UpdateCombatMusic starts no combat while that slot is the current one.
constexpr i32 kMusicCombat = 3, kMusicQuietEnd = 0, kMusicEndRequest = 4, kMusicHeroEnd = 5;
// Applied twice in ActorList_UpdateCombatMusic: to the length of the quiet spell and to the age of
// the combat.
constexpr float kQuietSeconds = 10.0f;
// A reporting threshold only; the live count is not clamped to it.
constexpr i32 kMaxLive = 999;

constexpr u32 A(u32 n) { return n; }
// Each row gives a variable's offset, kind, element kind, dimensions and name. Pairs such as
// TokenFree, TokenMax and AttackCount are two Int rows four bytes apart, one for each layout
// target, and the code reaches them through PerTarget(base, t), so both halves must stay adjacent.
const MOD_tdst_VarLayout kRows[] = {
    {ACTORLIST_C_CombatWanted, K::Int, K::Int, {}, "i_CombatWanted"},
    {ACTORLIST_C_WaveState, K::Int, K::Int, {}, "i_WaveState"},
    {ACTORLIST_C_TokenEnd, K::Array2, K::Float, {2, 4}, "af_TokenEnd"},
    {ACTORLIST_C_WaveAttacks, K::Int, K::Int, {}, "i_WaveAttacks"},
    {ACTORLIST_C_AnyTargetAttacked, K::Int, K::Int, {}, "b_AnyTargetAttacked"},
    {ACTORLIST_C_TokenDuration, K::Float, K::Float, {}, "f_TokenDuration"},
    {ACTORLIST_C_TokenFree, K::Int, K::Int, {}, "b_TokenFree0"},
    {ACTORLIST_C_TokenFree + 4, K::Int, K::Int, {}, "b_TokenFree1"},
    {ACTORLIST_C_HeroEventTime, K::Float, K::Float, {}, "f_HeroEventTime"},
    {ACTORLIST_C_TokenPhase, K::Float, K::Float, {}, "f_TokenPhase"},
    {ACTORLIST_C_FirstAttackTime, K::Float, K::Float, {}, "f_FirstAttackTime"},
    {ACTORLIST_C_Message111, K::Int, K::Int, {}, "b_Message111"},
    {ACTORLIST_C_TargetMarkTime, K::Array1, K::Float, {A(2)}, "af_TargetMarkTime"},
    {ACTORLIST_C_TargetCountdown, K::Array1, K::Float, {A(2)}, "af_TargetCountdown"},
    {ACTORLIST_C_HeroEndRequest, K::Int, K::Int, {}, "b_HeroEndRequest"},
    {ACTORLIST_C_LiveActors, K::Int, K::Int, {}, "i_LiveActors"},
    {ACTORLIST_C_Fighters, K::Array1, K::Object, {A(10)}, "ao_Fighters"},
    {ACTORLIST_C_WaveSlot, K::Int, K::Int, {}, "i_WaveSlot"},
    {ACTORLIST_C_LastAttackTime, K::Float, K::Float, {}, "f_LastAttackTime"},
    {ACTORLIST_C_TimeA, K::Float, K::Float, {}, "f_TimeA"},
    {ACTORLIST_C_ValueB, K::Int, K::Int, {}, "x_ValueB"},
    {ACTORLIST_C_EndRequest, K::Int, K::Int, {}, "b_EndRequest"},
    {ACTORLIST_C_HeroSeenTime, K::Float, K::Float, {}, "f_HeroSeenTime"},
    {ACTORLIST_C_TokensPerTarget, K::Int, K::Int, {}, "i_TokensPerTarget"},
    {ACTORLIST_C_AttackCount, K::Int, K::Int, {}, "i_AttackCount0"},
    {ACTORLIST_C_AttackCount + 4, K::Int, K::Int, {}, "i_AttackCount1"},
    {ACTORLIST_C_Targets, K::Array1, K::Object, {A(5)}, "ao_Targets"},
    {ACTORLIST_C_FrameSignal, K::Int, K::Int, {}, "b_FrameSignal"},
    {ACTORLIST_C_FastSpawn, K::Int, K::Int, {}, "b_FastSpawn"},
    {ACTORLIST_C_RunUpdate, K::Int, K::Int, {}, "b_RunUpdate"},
    {ACTORLIST_C_EventCountA, K::Int, K::Int, {}, "i_EventCountA"},
    {ACTORLIST_C_TokenMax, K::Int, K::Int, {}, "i_TokenMax0"},
    {ACTORLIST_C_TokenMax + 4, K::Int, K::Int, {}, "i_TokenMax1"},
    {ACTORLIST_C_Engaged, K::Int, K::Int, {}, "b_Engaged"},
    {ACTORLIST_C_EngagedActor, K::Object, K::Object, {}, "o_EngagedActor"},
    {ACTORLIST_C_CopyTemplate, K::Object, K::Object, {}, "o_CopyTemplate"},
    {ACTORLIST_C_InCombat, K::Int, K::Int, {}, "b_InCombat"},
    {ACTORLIST_C_CombatAux, K::Int, K::Int, {}, "i_CombatAux"},
    {ACTORLIST_C_CombatStartTime, K::Float, K::Float, {}, "f_CombatStartTime"},
    {ACTORLIST_C_QuietTime, K::Float, K::Float, {}, "f_QuietTime"},
    {ACTORLIST_C_ForceUpdate, K::Int, K::Int, {}, "b_ForceUpdate"},
    {ACTORLIST_C_EventCountB, K::Int, K::Int, {}, "i_EventCountB"},
    {ACTORLIST_C_FrameCount8, K::Int, K::Int, {}, "i_FrameCount8"},
};

// Objects are held as words and go through MOD_Object at each use, where the caller tests for
// null. Functions and models are held as pointers.
struct Refs {
  u32 hero = 0, global = 0, gameState = 0, hub = 0;
  AI_tdst_Function* update = nullptr;
  AI_tdst_Function* removal = nullptr;
  AI_tdst_Model* firstEnemy = nullptr;
  AI_tdst_Model* secondEnemy = nullptr;
};
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  // The stamp decides when the cached values are stale, and all eight are then refreshed together,
  // so the set never mixes old and new entries.
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.gameState = MOD_ResolveObject(kGameStateKey);
    s_refs.hub = MOD_ResolveObject(kHubKey);
    s_refs.update = MOD_ResolveFunction(kUpdateKey);
    s_refs.removal = MOD_ResolveFunction(kRemovalKey);
    s_refs.firstEnemy = MOD_ResolveModel(kFirstEnemyKey);
    s_refs.secondEnemy = MOD_ResolveModel(kSecondEnemyKey);
  }
  return s_refs;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }
bool Elapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }
// Accepts null, so the result of Resolve can be passed straight in.
bool ActiveInWorld(OBJ_tdst_GameObject* o) { return o && (o->ul_StatusFlags & kActiveInWorld); }

void PlayMusic(i32 slot) {
  MOD_LogCall("ActorList music %d", slot);
  AI_EvalFunc_SNDMusicPlay_C(slot);
}

// While the Global object holds the world (a scripted sequence runs).
bool WorldHeld() {
  // Without a Global object the world counts as not held, so timers run on normally.
  OBJ_tdst_GameObject* global = MOD_Object(References().global);
  if (!global) return false;
  i32 held = 0;
  Global_IsSequenceRunning(global, &held);
  return held != 0;
}

// The combat variables cleared when a combat ends.
void ClearCombat(Hub& h) {
  // CombatWanted is cleared along with InCombat, which keeps the two equal and leaves
  // ActorList_Resync no difference to act on. The combat start time is left alone because
  // ActorList_StartCombat rewrites it.
  h.I(ACTORLIST_C_InCombat) = 0;
  h.I(ACTORLIST_C_CombatWanted) = 0;
  h.I(ACTORLIST_C_HeroEndRequest) = 0;
  h.I(ACTORLIST_C_EndRequest) = 0;
  h.I(ACTORLIST_C_CombatAux) = 0;
  h.F(ACTORLIST_C_QuietTime) = 0.0f;
}

// The index of the (resolved) object among the two layout targets, -1 none.
i32 LayoutIndex(Hub& h, OBJ_tdst_GameObject* target) {
  // Both sides are resolved before they are compared, so two different words for one object still
  // match. A target that does not resolve leaves here, so a null is never compared with the layout
  // entries.
  OBJ_tdst_GameObject* t = Resolve(target);
  if (!t) return -1;
  for (i32 i = 0; i < MATRIXLAYOUT_C_NbTargets; ++i)
    if (Resolve(h.Target(i)) == t) return i;
  return -1;
}

// A registry entry list: the targets or the attackers.
struct Registry {
  i32 count;
  // Returns a reference into the hub, so the same loops can search, fill and clear either table.
  u32& (*at)(Hub&, i32);
};
u32& TargetAt(Hub& h, i32 i) { return h.Registered(i); }
u32& AttackerAt(Hub& h, i32 i) { return h.Actor(i); }

// Served targets: one per actor slot that exists.
i32 ServedTargets() {
  // Gives 0, 1 or 2. ActorList_Update uses it as an exclusive upper bound on the layout index.
  return (AI_EvalFunc_AIGetActorSlot_C(0) ? 1 : 0) + (AI_EvalFunc_AIGetActorSlot_C(1) ? 1 : 0);
}

}  // namespace

// The row count is computed from the table, so a new row needs no second edit.
const MOD_tdst_Model ACTORLIST_gst_Model = {"ActorList", kRows, static_cast<i32>(sizeof(kRows) / sizeof(kRows[0]))};

// ---------------------------------------------------------------------------
// Registry

void ActorList_AddActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 type, i32* out) {
  // Type 2 registers a target and type 1 an attacker. The answer is 1 for a new entry, for one
  // already present and also for an unknown type; it stays 0 when the hub is not available or the
  // table is full.
  MOD_LogCall("ActorList_AddActor %u %u %d", plat::PtrToWord(list), plat::PtrToWord(actor), type);
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  if (type != 1 && type != 2) {
    AIC_ReportError("Unknown type of actor");
    *out = 1;
    return;
  }
  const Registry r = type == 2 ? Registry{ACTORLIST_C_NbTargets, TargetAt} : Registry{ACTORLIST_C_NbAttackers, AttackerAt};
  OBJ_tdst_GameObject* a = Resolve(actor);
  const u32 word = plat::PtrToWord(actor);
  // The whole table is searched for a duplicate before a free entry is taken, because removals
  // leave holes. With entries {0, X}, a single pass adding X would fill the first hole and
  // register X twice.
  for (i32 i = 0; i < r.count; ++i) {
    if (r.at(h, i) != 0 && Resolve(r.at(h, i)) == a) {
      *out = 1;
      return;
    }
  }
  for (i32 i = 0; i < r.count; ++i) {
    if (r.at(h, i) != 0) continue;
    // The word is stored as it was passed in; later lookups resolve it again.
    r.at(h, i) = word;
    if (type == 2) {
      // A new target also joins the layout. The index handed back is not used here, since later
      // calls find it through LayoutIndex.
      i32 index = -1;
      MatrixLayout_AddTarget(list, &index, actor);
    }
    *out = 1;
    return;
  }
}

void ActorList_RemoveActor(OBJ_tdst_GameObject* list, i32 type, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("ActorList_RemoveActor %u %d %u", plat::PtrToWord(list), type, plat::PtrToWord(actor));
  MOD_ProcFrame frame(list);
  OBJ_tdst_GameObject* a = Resolve(actor);
  // The hero and the actor in slot 1 are told first, before the hub is checked, so they drop the
  // actor even when the hub is unavailable or the actor is not registered.
  if (OBJ_tdst_GameObject* hero = MOD_Object(References().hero)) Tarvek_OnActorRemoved(hero, a);
  if (OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1)) Selun_ForgetLinkedActor(special, a);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  if (type == 1 || type == 2) {
    const Registry r =
        type == 2 ? Registry{ACTORLIST_C_NbTargets, TargetAt} : Registry{ACTORLIST_C_NbAttackers, AttackerAt};
    i32 found = -1;
    for (i32 i = 0; i < r.count && found < 0; ++i)
      if (r.at(h, i) != 0 && Resolve(r.at(h, i)) == a) found = i;
    // Leaving here also skips the wave reset below, so a failed lookup changes nothing in the hub.
    if (found < 0) {
      AIC_ReportError("The actor was not found inside the available actor");
      return;
    }
    // A target leaves the layout as well as the registry, mirroring the two steps of
    // ActorList_AddActor.
    if (type == 2) MatrixLayout_RemoveTarget(list, a);
    AIC_ReportError("REMOVING", a);
    r.at(h, found) = 0;
  }
  // Also reached for a type other than 1 or 2, in which case the registry is untouched and only
  // the wave is reset.
  ActorList_ResetWave(list);
}

// The value returned is the in-combat flag, or 0 when the hub is not available.
void ActorList_GetValue(OBJ_tdst_GameObject* list, i32* out) {
  MOD_LogCall("ActorList_GetValue %u", plat::PtrToWord(list));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_InCombat) : 0;
}

// Entries are compared as raw words here, without resolving them as the registry does. The first
// pass rejects a duplicate wherever it stands, the second takes the first free entry, and when
// none is free the actor is dropped without a report.
void ActorList_AddFighter(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const u32 word = plat::PtrToWord(actor);
  for (i32 i = 0; i < ACTORLIST_C_NbFighters; ++i)
    if (h.Fighter(i) == word) return;
  for (i32 i = 0; i < ACTORLIST_C_NbFighters; ++i)
    if (h.Fighter(i) == 0) {
      h.Fighter(i) = word;
      return;
    }
}

void ActorList_RemoveFighter(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const u32 word = plat::PtrToWord(actor);
  // The loop does not stop at the first match, so no copy of the word remains.
  for (i32 i = 0; i < ACTORLIST_C_NbFighters; ++i)
    if (h.Fighter(i) == word) h.Fighter(i) = 0;
}

// The actor only serves as a check: it must be one of the layout targets. The switch itself is
// shared, so a non-zero value makes ActorList_HasAttackedTarget answer 1 for either of them. The
// out value is 0 in every case.
void ActorList_SetHeroLayoutSwitch(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor, i32 value) {
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (h.ok() && LayoutIndex(h, actor) >= 0) h.I(ACTORLIST_C_AnyTargetAttacked) = value;
}

void ActorList_SendToAttackers(OBJ_tdst_GameObject* list, i32 value, i32 which, i32 type) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // Only group 1, the attackers, is served; another value is reported and nothing is sent.
  if (which != 1) {
    MOD_Report();
    return;
  }
  // Empty or unresolved entries are passed over. Unlike ActorList_IsAnyAttackerFighting, this does
  // not require the attacker to be active in the world.
  for (i32 i = 0; i < ACTORLIST_C_NbAttackers; ++i)
    if (OBJ_tdst_GameObject* a = Resolve(h.Actor(i))) AI_EvalFunc_MSGSendIdValue_C(a, 2, type, value);
}

// Asks the attackers in table order and stops at the first non-zero answer, which is passed on
// unchanged, so callers should test it against zero and not against 1.
void ActorList_IsAnyAttackerFighting(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const Refs& r = References();
  for (i32 i = 0; i < ACTORLIST_C_NbAttackers; ++i) {
    OBJ_tdst_GameObject* a = Resolve(h.Actor(i));
    if (!ActiveInWorld(a)) continue;
    i32 answer = 0;
    // The question depends on the model, and a model that did not resolve is skipped before it is
    // used. An attacker of neither model leaves the answer at 0 and does not count as fighting.
    if (r.firstEnemy && AI_EvalFunc_AIHasModel_C(a, r.firstEnemy))
      SandMan_fn_MayApproachTarget(a, &answer);
    else if (r.secondEnemy && AI_EvalFunc_AIHasModel_C(a, r.secondEnemy))
      SandBird_fn_MayApproachTarget(a, &answer);
    if (answer != 0) {
      *out = answer;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Combat state and music

void ActorList_StartCombat(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  // A second call during combat does nothing, so the music is not restarted and the start time
  // keeps its first value.
  if (!h.ok() || h.I(ACTORLIST_C_InCombat)) return;
  PlayMusic(kMusicCombat);
  h.I(ACTORLIST_C_InCombat) = 1;
  h.I(ACTORLIST_C_CombatWanted) = 1;
  h.F(ACTORLIST_C_CombatStartTime) = Now();
  // Zero means that no quiet spell is being timed.
  h.F(ACTORLIST_C_QuietTime) = 0.0f;
  // The request procedures set their flags even outside combat. Clearing them here keeps an old
  // request from ending the new combat on the next update.
  h.I(ACTORLIST_C_EndRequest) = 0;
  h.I(ACTORLIST_C_HeroEndRequest) = 0;
}

// The ending used when the fight has simply gone quiet; it ignores both request flags.
void ActorList_EndCombat(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok() || !h.I(ACTORLIST_C_InCombat)) return;
  PlayMusic(kMusicQuietEnd);
  ClearCombat(h);
}

void ActorList_RequestCombatEnd(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  // Only raises the flag. The music and the combat state change when ActorList_UpdateCombatMusic
  // next reaches ActorList_ApplyCombatEnd.
  if (h.ok()) h.I(ACTORLIST_C_EndRequest) = 1;
}

void ActorList_ApplyCombatEnd(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  // Needs both a running combat and a pending request, so calling it without either has no effect.
  if (!h.ok() || !h.I(ACTORLIST_C_InCombat) || !h.I(ACTORLIST_C_EndRequest)) return;
  PlayMusic(kMusicEndRequest);
  ClearCombat(h);
}

// Raises a separate flag that the regular update does not consume. While it is pending,
// ActorList_UpdateCombatMusic stops before the quiet timer, so the combat stays open until
// ActorList_ApplyHeroCombatEnd is called or a plain end request arrives.
void ActorList_RequestHeroCombatEnd(OBJ_tdst_GameObject* list) {
  MOD_LogCall("ActorList_RequestHeroCombatEnd %u", plat::PtrToWord(list));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (h.ok()) h.I(ACTORLIST_C_HeroEndRequest) = 1;
}

void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_LogCall("ActorList_ApplyHeroCombatEnd %u", plat::PtrToWord(manager));
  MOD_ProcFrame frame(manager);
  *out = 0;
  Hub h = HubOf(frame);
  // The answer becomes 1 only on the call that really ends the combat; a repeated call finds the
  // flags cleared and answers 0.
  if (!h.ok() || !h.I(ACTORLIST_C_InCombat) || !h.I(ACTORLIST_C_HeroEndRequest)) return;
  PlayMusic(kMusicHeroEnd);
  ClearCombat(h);
  *out = 1;
}

void ActorList_UpdateCombatMusic(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // Outside combat this half looks only for a reason to start one; the code after it looks only
  // for a reason to end one.
  if (!h.I(ACTORLIST_C_InCombat)) {
    OBJ_tdst_GameObject* hero = MOD_Object(References().hero);
    // Stays 0 when there is no hero, so no combat can start without one.
    i32 available = 0;
    if (hero) Tarvek_IsAvailable(hero, &available);
    if (!available || h.I(ACTORLIST_C_LiveActors) <= 0) return;
    if (AI_EvalFunc_SNDMusicGetCurrentSlot_C() == kMusicEndRequest) return;
    // Both bits of 0x18 must be set to hold the combat back: a cell value of 0x1A blocks it, while
    // 0x10 or 0x08 alone does not.
    if ((h.CellValue(0) & 0x18) == 0x18 || WorldHeld()) return;
    i32 fighting = 0;
    // Walking the attackers comes last, so its calls into their models are skipped whenever an
    // earlier test has already refused.
    ActorList_IsAnyAttackerFighting(list, &fighting);
    if (fighting) ActorList_StartCombat(list);
    return;
  }
  // Tested before the hero's request, so the plain end wins when both are pending.
  if (h.I(ACTORLIST_C_EndRequest)) {
    ActorList_ApplyCombatEnd(list);
    return;
  }
  if (h.I(ACTORLIST_C_HeroEndRequest)) return;  // the hero applies it
  i32 fighting = 0;
  ActorList_IsAnyAttackerFighting(list, &fighting);
  // Both conditions are needed: with a live count of zero the spell counts as quiet even if an
  // attacker still answers. Renewed fighting sets the timer back to zero, so quiet spells do not
  // add up.
  if (fighting && h.I(ACTORLIST_C_LiveActors) > 0) {
    h.F(ACTORLIST_C_QuietTime) = 0.0f;
    return;
  }
  // A reference into the hub, so the assignments below persist between frames.
  float& quiet = h.F(ACTORLIST_C_QuietTime);
  if (quiet == 0.0f)
    quiet = Now();
  else if (WorldHeld())
    quiet += AI_EvalFunc_TIMEGetDt_C();
  if (Elapsed(quiet, kQuietSeconds) && Elapsed(h.F(ACTORLIST_C_CombatStartTime), kQuietSeconds))
    ActorList_EndCombat(list);
}

// ---------------------------------------------------------------------------
// Live count and small bookkeeping

void ActorList_AddLiveActors(OBJ_tdst_GameObject* list, i32 n) {
  MOD_LogCall("ActorList_AddLiveActors %u %d", plat::PtrToWord(list), n);
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  h.I(ACTORLIST_C_LiveActors) += n;
  // The report does not undo the addition; the count keeps its value.
  if (h.I(ACTORLIST_C_LiveActors) > kMaxLive) AIC_ReportError("AI Error: Too much actor. Call is Probably looping");
  // The cells of occupied layout targets are refreshed at once instead of waiting for the next
  // update.
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    if (h.Target(t) != 0) MatrixLayout_UpdateTargetCell(list, t);
}

void ActorList_RemoveLiveActors(OBJ_tdst_GameObject* list, i32 n) {
  MOD_LogCall("ActorList_RemoveLiveActors %u %d", plat::PtrToWord(list), n);
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // A reference, so the subtraction changes the stored count directly.
  i32& live = h.I(ACTORLIST_C_LiveActors);
  live -= n;
  if (live < 0) AIC_ReportError("AI Error: Live actor count below 0");
  // Only an exact zero forces an update: 3 less 3 raises the flag, while 2 less 3 gives -1, which
  // is reported and kept.
  if (live == 0) h.I(ACTORLIST_C_ForceUpdate) = 1;
}

void ActorList_SetByFlag(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject*, i32 flags, i32 value) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // Bit 1 takes precedence: with flags equal to 3 only ValueB is written.
  if (flags & 1)
    h.I(ACTORLIST_C_ValueB) = value;
  else if (flags & 2)
    h.I(ACTORLIST_C_TimeA) = value;  // the word as given
  else
    AIC_ReportError("AI Error: Unknown data type");
}

void ActorList_MarkTargetTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  // Starts the two-second wait that ActorList_TargetTimeElapsed measures. An object outside the
  // layout has no mark and is ignored.
  if (t >= 0) h.MarkTime(t) = Now();
}

void ActorList_TargetTimeElapsed(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  // Answers 1 once two seconds have passed since the target's mark, and stays 0 for an object that
  // is not a layout target.
  if (t >= 0) *out = Elapsed(h.MarkTime(t), 2.0f) ? 1 : 0;
}

void ActorList_CountAttack(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  MOD_LogCall("ActorList_CountAttack %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  if (t < 0) return;
  ++h.PerTarget(ACTORLIST_C_AttackCount, t);
  // Refreshed by each counted attack on either target. ActorList_Update resets the counts once
  // five seconds have passed since this time.
  h.F(ACTORLIST_C_LastAttackTime) = Now();
  // Zero means no attack since the last reset, so only the first attack of a series sets this
  // time.
  if (h.F(ACTORLIST_C_FirstAttackTime) == 0.0f) h.F(ACTORLIST_C_FirstAttackTime) = Now();
}

void ActorList_HasAttackedTarget(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  MOD_LogCall("ActorList_HasAttackedTarget %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  MOD_ProcFrame frame(list);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = LayoutIndex(h, target);
  // One counted attack on this target is enough, and the shared switch gives the same answer for
  // both targets whatever their counts are.
  if (t >= 0) *out = (h.PerTarget(ACTORLIST_C_AttackCount, t) >= 1 || h.I(ACTORLIST_C_AnyTargetAttacked)) ? 1 : 0;
}

void ActorList_ResetAttackCounts(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // The last attack time and the shared switch are left as they are, so
  // ActorList_HasAttackedTarget can still answer 1 after a reset if the switch is on.
  h.PerTarget(ACTORLIST_C_AttackCount, 0) = 0;
  h.PerTarget(ACTORLIST_C_AttackCount, 1) = 0;
  h.F(ACTORLIST_C_FirstAttackTime) = 0.0f;
}

void ActorList_NoteHeroTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  // Only the actor in slot 0 counts. Testing that slot first keeps an unresolved actor from
  // matching an empty one.
  if (h.ok() && main && Resolve(actor) == main) h.F(ACTORLIST_C_HeroSeenTime) = Now();
}

void ActorList_ResetHeroTimes(OBJ_tdst_GameObject* list) {
  MOD_LogCall("ActorList_ResetHeroTimes %u", plat::PtrToWord(list));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  h.F(ACTORLIST_C_HeroEventTime) = Now();
  h.F(ACTORLIST_C_HeroSeenTime) = Now();
}

void ActorList_CountEvent(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // The two counters advance together; ActorList_GetEventCount returns the second.
  ++h.I(ACTORLIST_C_EventCountA);
  ++h.I(ACTORLIST_C_EventCountB);
}

void ActorList_GetEventCount(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_EventCountB) : 0;
}

void ActorList_SignalFrame(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  // The signal lasts until ActorList_EndFrame clears it at the end of the hub's update.
  if (h.ok()) h.I(ACTORLIST_C_FrameSignal) = 1;
}

void ActorList_SetEngagement(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 flag) {
  MOD_LogCall("ActorList_SetEngagement %u %u %d", plat::PtrToWord(list), plat::PtrToWord(actor), flag);
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // Actor and flag are stored independently: passing flag 0 does not erase the actor, and
  // ActorList_GetEngaged reports only the flag.
  h.W(ACTORLIST_C_EngagedActor) = plat::PtrToWord(actor);
  h.I(ACTORLIST_C_Engaged) = flag;
}

void ActorList_GetEngaged(OBJ_tdst_GameObject* list, i32* out) {
  MOD_LogCall("ActorList_GetEngaged %u", plat::PtrToWord(list));
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_Engaged) : 0;
}

// These getters read values held in the hub's variables and compute nothing; each returns zero
// when the hub is not available.
void ActorList_GetEngageDistance(OBJ_tdst_GameObject* list, float* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.Float(MATRIXLAYOUT_C_RadialOffset) : 0.0f;
}
void ActorList_GetSettingA(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.Int(MATRIXLAYOUT_C_ChosenLayout) : 0;
}
void ActorList_GetSettingB(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_EnemySettingB) : 0;
}
void ActorList_GetSettingC(OBJ_tdst_GameObject* list, i32* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_EnemySettingC) : 0;
}
// Offset A is the layout's second chosen slot position and offset B the first, so the letters do
// not follow the order of the variables.
void ActorList_GetOffsetA(OBJ_tdst_GameObject* list, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.Vector(MATRIXLAYOUT_C_ChosenSlotPos2) : V{0, 0, 0};
}
void ActorList_GetOffsetB(OBJ_tdst_GameObject* list, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.Vector(MATRIXLAYOUT_C_ChosenSlotPos) : V{0, 0, 0};
}

void ActorList_UpdateTargetCountdowns(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    float& c = h.Countdown(t);
    // Zero means that no countdown is running.
    if (c == 0.0f) continue;
    c -= AI_EvalFunc_TIMEGetDt_C();
    // Clamped to exactly zero, the value that marks it idle: 0.02 left with a frame of 0.03 would
    // give -0.01 and be taken for a running countdown on the next frame.
    if (c < 0.0f) c = 0.0f;
  }
}

void ActorList_EndFrame(OBJ_tdst_GameObject* list) {
  MOD_ProcFrame frame(list);
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  // Runs from 0 to 7 and then returns to 0.
  h.I(ACTORLIST_C_FrameCount8) = (h.I(ACTORLIST_C_FrameCount8) + 1) % 8;
  h.I(ACTORLIST_C_FrameSignal) = 0;
}

// ---------------------------------------------------------------------------
// Order messages

namespace {
// Builds the part common to the orders: id, type and the current time. Callers must assign it
// first and fill in their own fields afterwards, because the assignment replaces the whole
// message.
AI_tdst_Message Order(i32 type) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = ACTORMODELS_C_OrderId;
  m.i_Type = type;
  m.f_Float1 = Now();
  return m;
}
}  // namespace

void ActorList_MakeOrderPosition(OBJ_tdst_GameObject* list, AI_tdst_Message* out, const MATH_tdst_Vector* v1,
                                 const MATH_tdst_Vector* v2, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(list);
  *out = Order(1);
  out->st_Vector1 = *v1;
  out->st_Vector2 = *v2;
  // The object travels in the sender field here, whereas orders 2 and 3 carry theirs in the object
  // field.
  out->pst_Sender = object;
}
void ActorList_MakeOrderObject(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* object) {
  MOD_LogCall("ActorList_MakeOrderObject %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
  MOD_ProcFrame frame(list);
  *out = Order(2);
  out->pst_Object = object;
}
// Has the same layout as ActorList_MakeOrderObject; the receiver can tell the two apart only by
// type 3 against type 2.
void ActorList_MakeOrderTarget(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* object) {
  MOD_LogCall("ActorList_MakeOrderTarget %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
  MOD_ProcFrame frame(list);
  *out = Order(3);
  out->pst_Object = object;
}
void ActorList_BuildOrderMessage2(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  MOD_LogCall("ActorList_BuildOrderMessage2 %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  ActorList_MakeOrderObject(list, out, target);
}
void ActorList_BuildOrderMessage3(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  MOD_LogCall("ActorList_BuildOrderMessage3 %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  ActorList_MakeOrderTarget(list, out, target);
}
void ActorList_MakeOrderPlain(OBJ_tdst_GameObject* list, AI_tdst_Message* out) {
  MOD_ProcFrame frame(list);
  *out = Order(7);
}
void ActorList_SendVectorMessage(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* receiver,
                                 const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2) {
  MOD_ProcFrame frame(list);
  // Not built with Order(): this message has its own id and type, and no time is written into it
  // here.
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = ACTORMODELS_C_StepAsideId;
  m.i_Type = ACTORMODELS_C_StepAsideType;
  m.st_Vector1 = *v1;
  m.st_Vector2 = *v2;
  // Nothing is sent when the receiver does not resolve.
  if (OBJ_tdst_GameObject* r = Resolve(receiver)) AI_EvalFunc_MSGSend_C(r, &m);
}

// ---------------------------------------------------------------------------
// Table routines

int ActorList_Init() {
  const Refs& r = References();
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(self, 32);
  AI_EvalFunc_OBJSetIdentityFlags_C(self, 0, OBJ_C_IdentityFlag_Msg);
  MOD_ProcFrame frame(self);
  Hub h = HubOf(frame);
  // The hub records its own word here. ActorList_Start uses it as the owner of the copies,
  // ActorList_RegisterReflex as the reflex target, and the fast-forward loop skips slots held by
  // it, so this must run before them.
  if (h.ok()) h.Excluded() = plat::PtrToWord(self);
  // A mismatch is only reported; initialisation carries on.
  if (plat::PtrToWord(self) != r.hub || r.hub == 0) AIC_ReportError("AI Error: ActorList must be unique", self);
  const i32 one = 1;
  // Written before the hub test below, so the flag is raised even when the variables are
  // unavailable. ActorList_OnRemoved lowers it again.
  MOD_WriteOtherVar(r.gameState, kPresentFlag, &one, 4);
  if (!h.ok()) return MOD_C_Done;
  h.I(ACTORLIST_C_Message111) = 0;
  // Lets the first update do its periodic work without waiting for its turn in the frame cycle.
  h.I(ACTORLIST_C_ForceUpdate) = 1;
  for (i32 i = 0; i < ACTORLIST_C_NbTargets; ++i) h.Registered(i) = 0;
  for (i32 i = 0; i < ACTORLIST_C_NbAttackers; ++i) h.Actor(i) = 0;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    h.Target(t) = 0;
    h.SlotDistance(t) = 0.0f;
    h.Depth(t) = 0.0f;
    h.LayoutCount(t) = 0;
    h.Phase(t) = 0.0f;
    for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
      h.Direction(s, t) = V{0, 0, 0};
      h.Holder(s, t) = 0;
      h.SlotTime(s, t) = 0.0f;
    }
    for (i32 k = 0; k < ACTORLIST_C_NbTokens; ++k) h.TokenEnd(k, t) = 0.0f;
    h.Countdown(t) = 0.0f;
    // Both targets start with the same limit, read from TokensPerTarget, which must therefore hold
    // its value before this point.
    h.PerTarget(ACTORLIST_C_TokenMax, t) = h.I(ACTORLIST_C_TokensPerTarget);
    h.PerTarget(ACTORLIST_C_TokenFree, t) = 0;
    // The layout's extra objects and vectors (its probe rays).
    for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s)
      for (i32 r = 0; r < 2; ++r) {
        h.RayHit(r, s, t) = 0;
        h.RayNormal(r, s, t) = V{0, 0, 0};
        h.RayPoint(r, s, t) = V{0, 0, 0};
      }
  }
  return MOD_C_Done;
}

int ActorList_Start() {
  const Refs& r = References();
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Hub h = HubOf(frame);
  if (!h.ok()) return MOD_C_Done;
  h.Phase(0) = 0.0f;
  h.Phase(1) = 0.0f;
  // The template is optional; without one no slot point objects are made.
  if (OBJ_tdst_GameObject* tpl = MOD_Object(h.W(ACTORLIST_C_CopyTemplate))) {
    OBJ_tdst_GameObject* owner = Resolve(h.Excluded());
    const V origin{0, 0, 0};
    for (i32 j = 0; j < MATRIXLAYOUT_C_NbSlotPoints; ++j)
      for (i32 i = 0; i < MATRIXLAYOUT_C_NbTargets; ++i) {
        // One copy is made for each pair of slot point and target, all at the origin. Their words
        // are kept so that ActorList_OnRemoved can destroy them.
        OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(tpl, &origin, owner);
        h.SlotPoint(j, i) = plat::PtrToWord(copy);
        if (copy) AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
      }
  }
  // With RunUpdate set, the track goes straight on to the update routine. Otherwise it ends here,
  // and message 110 can start the update later.
  if (h.I(ACTORLIST_C_RunUpdate)) return MOD_SwitchCurrentTrack(r.update);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int ActorList_HandleMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AIC_ReportError("ActorList message");
  // Message 110 puts the update routine on track 2, while 111 only records its arrival in a flag
  // that ActorList_Init clears.
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 110) {
      AI_EvalFunc_AITrackChange_C(2, References().update);
    } else if (m.i_Id == 111) {
      MOD_ProcFrame frame(self);
      Hub h = HubOf(frame);
      if (h.ok()) h.I(ACTORLIST_C_Message111) = 1;
    }
  });
  return MOD_C_Done;
}

int ActorList_RegisterReflex() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Hub h = HubOf(frame);
  // When the hub is not available the target is null, and the reflex is added all the same.
  OBJ_tdst_GameObject* target = h.ok() ? Resolve(h.Excluded()) : nullptr;
  AI_EvalFunc_AIReflexAdd_C(self, target, kRemovalEvent, References().removal);
  return MOD_C_Done;
}

int ActorList_OnRemoved() {
  const Refs& r = References();
  const i32 zero = 0;
  // Lowered before anything that can return early, so the flag is cleared even if destroying a
  // copy does not complete.
  MOD_WriteOtherVar(r.gameState, kPresentFlag, &zero, 4);
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  Hub h = HubOf(frame);
  if (!h.ok()) return MOD_C_Done;
  for (i32 j = 0; j < MATRIXLAYOUT_C_NbSlotPoints; ++j)
    for (i32 i = 0; i < MATRIXLAYOUT_C_NbTargets; ++i) {
      OBJ_tdst_GameObject* copy = MOD_Object(h.SlotPoint(j, i));
      if (!copy) continue;
      const u32 result = AI_EvalFunc_OBJDestroy_C(copy);
      // A result other than done is handed back at once, and the remaining copies are not touched
      // in this call.
      if (result != static_cast<u32>(MOD_C_Done)) return static_cast<int>(result);
    }
  return MOD_C_Done;
}

int ActorList_Resync() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Hub h = HubOf(frame);
  if (!h.ok()) return MOD_C_Done;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
      // Clears the use, state and value of the slots but leaves their holders in place.
      h.Use(s, t) = 0;
      h.State(s, t) = 0;
      h.Value(s, t) = 0.0f;
    }
  h.I(ACTORLIST_C_ForceUpdate) = 1;
  // Combat start and end write these two flags alike, so a difference means one was changed
  // elsewhere. The wanted state wins: with InCombat 0 and CombatWanted 1 the combat music starts
  // and InCombat becomes 1.
  if (h.I(ACTORLIST_C_InCombat) != h.I(ACTORLIST_C_CombatWanted)) {
    // The slot is chosen from the old InCombat, so this must come before the assignment that
    // overwrites it.
    PlayMusic(h.I(ACTORLIST_C_InCombat) == 0 ? kMusicCombat : kMusicQuietEnd);
    h.I(ACTORLIST_C_EndRequest) = 0;
    h.I(ACTORLIST_C_HeroEndRequest) = 0;
    h.I(ACTORLIST_C_CombatAux) = 0;
    h.I(ACTORLIST_C_InCombat) = h.I(ACTORLIST_C_CombatWanted);
  }
  return MOD_C_Done;
}

int ActorList_Update() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Hub h = HubOf(frame);
  if (!h.ok()) return MOD_C_Done;
  const i32 served = ServedTargets();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // While a sequence runs, the stored times move along with the clock, so their ages stand still.
  // A last attack at 50 with the world held from 52 to 55 becomes 53, and the five-second reset
  // falls at 58 instead of 55.
  if (WorldHeld()) {
    h.F(ACTORLIST_C_LastAttackTime) += dt;
    h.F(ACTORLIST_C_TimeA) += dt;
    h.F(ACTORLIST_C_HeroEventTime) += dt;
    // Zero means unset; adding the frame time to it would make it look like a real attack time.
    if (h.F(ACTORLIST_C_FirstAttackTime) != 0.0f) h.F(ACTORLIST_C_FirstAttackTime) += dt;
    for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
      if (h.EngageTime(t) != 0.0f) h.EngageTime(t) += dt;
  }
  // Read once up front, because the flag may be cleared before the frame is over.
  const bool force = h.I(ACTORLIST_C_ForceUpdate) != 0;
  if (h.I(ACTORLIST_C_LiveActors) != 0) {
    if (AI_EvalFunc_AIEvery11Frames_C(self) || force) {
      // The test runs only on the periodic or forced frames, so the reset can come a few frames
      // after the five seconds are up.
      if (Elapsed(h.F(ACTORLIST_C_LastAttackTime), 5.0f)) ActorList_ResetAttackCounts(self);
      ActorList_ShuffleSlotPriorities(self);
    }
    ActorList_UpdateLayouts(self, served);
    ActorList_UpdateTokens(self);
    ActorList_UpdateTargetCountdowns(self);
    ActorList_UpdateWaveAttack(self);
    // Cleared only in this branch. A force raised when the count reached zero therefore stays on
    // while no actor is live, refreshing the cells each frame, and still applies to the first
    // frame with live actors.
    h.I(ACTORLIST_C_ForceUpdate) = 0;
  } else {
    // With nobody live, attack counts and wave are reset every frame, so the next group starts
    // from a clean state.
    ActorList_ResetAttackCounts(self);
    if (AI_EvalFunc_AIEvery11Frames_C(self)) ActorList_FreeStaleSlots(self);
    ActorList_ResetWave(self);
    // Asked once before the loop so that both targets are refreshed on the same frame.
    const bool every5 = AI_EvalFunc_AIEvery5Frames_C(self) != 0;
    for (i32 t = 0; t < served; ++t)
      if ((every5 || force) && ActiveInWorld(Resolve(h.Target(t)))) MatrixLayout_UpdateTargetCell(self, t);
  }
  // Steps from 0 to 15 and wraps, advancing whether or not actors are live.
  h.Int(MATRIXLAYOUT_C_RayTurn) = (h.Int(MATRIXLAYOUT_C_RayTurn) + 1) % 16;
  // Runs after both branches, so a combat can still go quiet and end once the last actor is gone.
  ActorList_UpdateCombatMusic(self);
  // Must stay last, since it clears the frame signal that the steps above may still read.
  ActorList_EndFrame(self);
  return MOD_C_Done;
}
