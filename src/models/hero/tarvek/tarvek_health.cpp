// The hero's health, rewind tanks and power gauge: healing from a source,
// slow regeneration, power units, the button-code effects, the start of a
// healing animation with its music sting, the end of every running time
// effect, and what other models read of the health.
#include <algorithm>

#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kInterface = 0x0e00027fu;
constexpr u32 kManager = 0x08002717u;
constexpr u32 kHealingEffect = 0x2e005825u;
constexpr u32 kEffectEndSound = 0xf00e0009u;
constexpr u32 kHealingSting = 0xf00701b7u;
constexpr u32 kRegenerationAllowed = 220;  // int of the game-state object
constexpr float kHealAmount = 30.0f;
constexpr i32 kUnitsPerRaise = 16;
constexpr i32 kUpgradedHealth = 250;
constexpr i32 kStingSlot = 6;
constexpr i32 kEffectParam = 26100;

// Ids resolved again whenever the stamp asks for it. A function that uses g_refs or Feedback must
// call Resolve first; those that touch only the hero's variables skip it.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 interface = 0, manager = 0, healingEffect = 0, endSound = 0, sting = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    interface = MOD_ResolveObject(kInterface);
    manager = MOD_ResolveObject(kManager);
    healingEffect = MOD_ResolveObject(kHealingEffect);
    endSound = MOD_ResolveSound(kEffectEndSound);
    sting = MOD_ResolveSound(kHealingSting);
  }
};
Refs g_refs;

void Feedback(i32 kind) { GameInterfaceManager_PlayFeedback(MOD_Object(g_refs.interface), kind); }

// Raises the limits as well as the current values. 20 is twice the 10 tanks, the highest gauge
// CollectPowerUnit allows, so later units no longer count toward a raise.
void FullPowers(Tarvek_tdst_Vars* v) {
  v->i_RewindTankMax = v->i_RewindTanks = 10;
  v->i_PowerGaugeMax = v->i_PowerGauge = 20;
  v->i_PowerUnitCount = 0;
  v->i_CodeEffect3Flag = 0;
}

}  // namespace

// Adds one portion of health, and sets out to 1 when the source is empty after it. Healing without
// a source adds the full 30 and leaves out at 0.
void Tarvek_fn_bTakeHealthFromObject(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // Ends the protection that Tarvek_TakeHitAndFall checks before it subtracts damage.
  v->b_NoHealthLoss = 0;
  float amount = kHealAmount;
  if (!v->b_HealWithoutSource) {
    OBJ_tdst_GameObject* source = v->o_InteractionObject.Get();
    // Starts at 0 so that only what the draw hands back is added. The request is 30 whatever the
    // hero lacks: at 85 of 100, a full draw still ends at 100.
    amount = 0.0f;
    IO_PowerSource_Draw(source, &amount, kHealAmount);
    float left = 0.0f;
    // Read after the draw, so the call that takes the last portion also reports the source empty.
    IO_PowerSource_GetAmount(source, &left);
    *out = left == 0.0f ? 1 : 0;
  }
  // In float like the script: the sum is stored rounded to nearest.
  v->i_Health = MOD_FloatToInt(std::min(static_cast<float>(v->i_Health) + amount, static_cast<float>(v->i_MaxHealth)));
}

void Tarvek_fn_RegenerateHealth(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !tarvek::GameStateInt(kRegenerationAllowed)) return;
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_RegenTime, 1.0f)) return;
  // Restarts from now, even at full health, and does not catch up: a call 2.5 seconds after the
  // last one still adds a single point.
  v->f_RegenTime = AI_EvalFunc_TIMEGet_C();
  if (v->i_Health < v->i_MaxHealth) v->i_Health += 1;
}

// A unit refills a tank first and the gauge only when the tanks are full. The same unit then also
// counts toward a higher gauge limit, so one call can play two feedbacks.
void Tarvek_fn_CollectPowerUnit(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (v->i_RewindTanks < v->i_RewindTankMax) {
    v->i_RewindTanks += 1;
    Feedback(4);
  } else if (v->i_RewindTanks == v->i_RewindTankMax) {
    v->i_PowerGauge = std::min(v->i_PowerGauge + 1, v->i_PowerGaugeMax);
    Feedback(8);
  }
  // The gauge limit may reach twice the tank limit. With 8 tanks, a limit of 12 gives 6 and the
  // unit counts; a limit of 16 gives 8 and it does not.
  if (v->i_PowerGaugeMax / 2 >= v->i_RewindTankMax) return;
  v->i_PowerUnitCount += 1;
  if (v->i_PowerUnitCount < kUnitsPerRaise) {
    Feedback(5);
    return;
  }
  v->i_PowerUnitCount = 0;
  // The sixteenth unit takes a limit of 12 to 14 with 8 tanks, and the gauge is filled to the new
  // limit.
  v->i_PowerGaugeMax = std::min(v->i_PowerGaugeMax + 2, 2 * v->i_RewindTankMax);
  v->i_PowerGauge = v->i_PowerGaugeMax;
  Feedback(6);
}

// Sets out to 0 only when effect 1 or 3 meets disabled time powers. An unknown effect changes
// nothing and still gives 1.
void Tarvek_fn_bApplyCodeEffect(OBJ_tdst_GameObject* hero, i32 effect, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 1;
  if (!v) return;
  switch (effect) {
    case 0:
      v->i_Health = v->i_MaxHealth;
      break;
    case 1:
      if (!v->b_TimePowersEnabled) {
        *out = 0;
        break;
      }
      v->i_RewindTanks = v->i_RewindTankMax;
      v->i_PowerGauge = v->i_PowerGaugeMax;
      break;
    case 2:
      v->i_MaxHealth = v->i_Health = kUpgradedHealth;
      break;
    case 3:
      if (v->b_TimePowersEnabled) FullPowers(v);
      else *out = 0;
      break;
    case 4:
      v->i_MaxHealth = v->i_Health = kUpgradedHealth;
      // The health part has already been applied, so out stays 1 even when the powers are skipped.
      if (v->b_TimePowersEnabled) FullPowers(v);
      break;
    default:
      break;
  }
}

// Out is 1 only once Tarvek_TryStartHealing has found a place to heal; at full health the search
// is not even made.
void Tarvek_fn_bBeginHealing(OBJ_tdst_GameObject* hero, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v || !(v->i_Health < v->i_MaxHealth)) return;
  i32 started = 0;
  Tarvek_TryStartHealing(hero, &started);
  if (!started) return;
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(hero, &p);
  AI_EvalFunc_GROSetParam_C(MOD_Object(g_refs.healingEffect), 23, p.z + 0.65f);
  // In slots 3 and 4 the music is left alone, but the healing still counts as started.
  const i32 slot = AI_EvalFunc_SNDMusicGetCurrentSlot_C();
  // Slot 6 plays its event at once, once.
  if (slot != 3 && slot != 4) AI_EvalFunc_SNDMusicSetTrack_C(kStingSlot, g_refs.sting);
  *out = 1;
}

// Can be called with no effect running: the variables return to their neutral values, and the end
// sound and graphics change are skipped.
void Tarvek_ResetTimeEffects(OBJ_tdst_GameObject* hero, i32 keepVolume) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->i_TimeEffectKind = 0;
  v->f_TimeEffectScale = 1.0f;
  v->f_SlowMotionTime = 0.0f;
  v->b_TimeEffectFlag = 0;
  GameInterfaceManager_SetGaugeMode(MOD_Object(g_refs.interface), 0);
  ActorList_SetEngagement(MOD_Object(g_refs.manager), AI_gpst_CurrentGameObject, 0);
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  if (v->i_TimeEffectGfx != -1) {
    AI_EvalFunc_SNDPlay_C(hero, 2, g_refs.endSound);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, kEffectParam, 2);
    // -1 means no running graphics effect, so a second call does not play the end sound again.
    v->i_TimeEffectGfx = -1;
  }
  if (!keepVolume) AI_EvalFunc_SNDFadeMasterVolume_C(1.0f, 0.5f);
}

// Gives 0 when the object has no hero variables, which a caller cannot tell from a hero without
// health.
void Tarvek_fn_iGetHealth(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v ? v->i_Health : 0;
}

// Out is cleared first, so each early exit reports unavailable. A single point of health is still
// enough.
void Tarvek_IsAvailable(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v || v->i_Behaviour == 4 || v->i_Behaviour == 21 || v->i_CurrentAction == 59 || v->i_Health < 1) return;
  *out = 1;
}
