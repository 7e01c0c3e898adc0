// The combat hub's own variables (beside the layout's, which share the one
// variable block): typed access by byte position, the arrays through the
// script library's addressing.
#pragma once
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/runtime/models.h"

// Byte positions in the hub's variable block (each array's header first).
constexpr u32 ACTORLIST_C_CombatWanted = 0;
constexpr u32 ACTORLIST_C_WaveState = 8;
constexpr u32 ACTORLIST_C_TokenEnd = 116;          // float[2][4]: per target, 4 tokens
constexpr u32 ACTORLIST_C_WaveAttacks = 156;
constexpr u32 ACTORLIST_C_AnyTargetAttacked = 160;
constexpr u32 ACTORLIST_C_TokenDuration = 164;
constexpr u32 ACTORLIST_C_TokenFree = 184;         // int, one per target (184, 188)
constexpr u32 ACTORLIST_C_HeroEventTime = 192;
constexpr u32 ACTORLIST_C_TokenPhase = 196;
constexpr u32 ACTORLIST_C_FirstAttackTime = 204;
constexpr u32 ACTORLIST_C_Message111 = 208;
constexpr u32 ACTORLIST_C_TargetMarkTime = 240;    // float[2]
constexpr u32 ACTORLIST_C_TargetCountdown = 280;   // float[2]
constexpr u32 ACTORLIST_C_HeroEndRequest = 296;
constexpr u32 ACTORLIST_C_LiveActors = 300;
constexpr u32 ACTORLIST_C_Fighters = 316;          // object[10]
constexpr u32 ACTORLIST_C_WaveSlot = 360;
constexpr u32 ACTORLIST_C_LastAttackTime = 364;
constexpr u32 ACTORLIST_C_TimeA = 420;
constexpr u32 ACTORLIST_C_ValueB = 424;
constexpr u32 ACTORLIST_C_EndRequest = 428;
constexpr u32 ACTORLIST_C_HeroSeenTime = 432;
constexpr u32 ACTORLIST_C_TokensPerTarget = 436;
constexpr u32 ACTORLIST_C_AttackCount = 584;       // int, one per target (584, 588)
constexpr u32 ACTORLIST_C_Targets = 660;           // object[5]
constexpr u32 ACTORLIST_C_FrameSignal = 684;
constexpr u32 ACTORLIST_C_FastSpawn = 688;
constexpr u32 ACTORLIST_C_RunUpdate = 696;
constexpr u32 ACTORLIST_C_EventCountA = 804;
constexpr u32 ACTORLIST_C_TokenMax = 960;          // int, one per target (960, 964)
constexpr u32 ACTORLIST_C_EnemySettingC = 1028;    // the word as stored
constexpr u32 ACTORLIST_C_Engaged = 1032;
constexpr u32 ACTORLIST_C_EngagedActor = 1184;
constexpr u32 ACTORLIST_C_CopyTemplate = 1188;
constexpr u32 ACTORLIST_C_EnemySettingB = 1192;    // the word as stored
constexpr u32 ACTORLIST_C_InCombat = 1196;
constexpr u32 ACTORLIST_C_CombatAux = 1504;
constexpr u32 ACTORLIST_C_CombatStartTime = 1772;
constexpr u32 ACTORLIST_C_QuietTime = 1776;
constexpr u32 ACTORLIST_C_ForceUpdate = 1780;
constexpr u32 ACTORLIST_C_EventCountB = 1800;
constexpr u32 ACTORLIST_C_FrameCount8 = 1804;

constexpr i32 ACTORLIST_C_NbTargets = 5;
constexpr i32 ACTORLIST_C_NbAttackers = 20;
constexpr i32 ACTORLIST_C_NbFighters = 10;
constexpr i32 ACTORLIST_C_NbTokens = 4;

// The hub's rows that the layout's table does not already give.
extern const MOD_tdst_Model ACTORLIST_gst_Model;

namespace actorlist {

using matrixlayout::Resolve;

// Both views of the hub's block; ok() when both bind.
class Hub : public matrixlayout::Vars {
 public:
  Hub(u8* layout, u8* hub) : matrixlayout::Vars(layout), hub_(hub), ok_(layout && hub), layoutOk_(layout) {}
  // Both views bind; the layout's view binds (enough for the layout-only
  // procedures).
  bool ok() const { return ok_; }
  bool layoutOk() const { return layoutOk_; }

  i32& I(u32 at) { return *reinterpret_cast<i32*>(hub_ + at); }
  float& F(u32 at) { return *reinterpret_cast<float*>(hub_ + at); }
  u32& W(u32 at) { return *reinterpret_cast<u32*>(hub_ + at); }
  // Per-target ints kept as two plain words.
  i32& PerTarget(u32 at, i32 t) {
    if (t < 0 || t >= MATRIXLAYOUT_C_NbTargets) return *reinterpret_cast<i32*>(MOD_BadIndex("hub targets", t));
    return I(at + 4u * static_cast<u32>(t));
  }
  float& TokenEnd(i32 k, i32 t) {
    return *reinterpret_cast<float*>(MOD_Element2D(2, hub_ + ACTORLIST_C_TokenEnd, k, t));
  }
  float& MarkTime(i32 t) { return *reinterpret_cast<float*>(MOD_Element1D(2, hub_ + ACTORLIST_C_TargetMarkTime, t)); }
  float& Countdown(i32 t) {
    return *reinterpret_cast<float*>(MOD_Element1D(2, hub_ + ACTORLIST_C_TargetCountdown, t));
  }
  u32& Fighter(i32 i) { return *reinterpret_cast<u32*>(MOD_Element1D(6, hub_ + ACTORLIST_C_Fighters, i)); }
  u32& Registered(i32 i) { return *reinterpret_cast<u32*>(MOD_Element1D(6, hub_ + ACTORLIST_C_Targets, i)); }

 private:
  u8* hub_;
  bool ok_;
  bool layoutOk_;
};

// The hub's variables inside a frame on it.
inline Hub HubOf(const MOD_ProcFrame& frame) {
  return Hub(MOD_VarsOf<u8>(MATRIXLAYOUT_gst_Model, frame.Instance()),
             MOD_VarsOf<u8>(ACTORLIST_gst_Model, frame.Instance()));
}

}  // namespace actorlist
