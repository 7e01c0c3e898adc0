// The hint zone's lessons: rewinding after the hero's death, the power and
// its button in fights, answers to the fighters' actions; they count the
// hero's successes in the hint counts and make the hero and the companion
// speak.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/level/hint_zone/hint_zone_common.h"
#include "models/hero/tarvek/tarvek.h"

using namespace hintzone;

namespace {

// The two offsets locate the enemy registry's count and table within the registry object's
// variables; EnemyCount and Enemy are the readers that use them here.
constexpr u32 kRegistryKey = 0x080003B6u;
constexpr u32 kRegistryCount = 224, kRegistryTable = 856;
// This number both caps the count in EnemyCount and shifts the index in Enemy, so changing it
// moves the entries that are read as well as the limit.
constexpr i32 kRegistrySlots = 50;
constexpr u32 kEnemyModel = 0x320007AFu;
constexpr u32 kEnemyVar1236 = 1236, kEnemyVar1240 = 1240;
constexpr u32 kLessonVoice = 0xF00B0003u;
constexpr u32 kLessonMap = 0x4D0006E2u;
constexpr i32 kBankTutorial = 110101, kBankRewind = 20101;
constexpr i32 kVoiceBit = 19;

struct LessonRefs {
  MOD_tdst_ProcStamp stamp;
  u32 registry = 0;
  AI_tdst_Model* enemy = nullptr;
};
// The registry and the enemy model are looked up again when the stamp asks for it, so callers take
// them from here on each use instead of keeping copies.
const LessonRefs& Refs() {
  static LessonRefs s_refs;
  if (s_refs.stamp.MustResolve()) {
    s_refs.registry = MOD_ResolveObject(kRegistryKey);
    s_refs.enemy = MOD_ResolveModel(kEnemyModel);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Actors() { return MOD_Object(HintRefs().actorList); }

// The registry's enemies: its count (within its table) and entry i.
i32 EnemyCount() {
  // A failed read or a negative count gives 0 and a count above 50 gives 50, so a loop from 0 to
  // the result keeps its indices within 0 to 49.
  i32 n = 0;
  if (!MOD_ReadOtherVar(Refs().registry, kRegistryCount, &n, 4)) return 0;
  return n < 0 ? 0 : n > kRegistrySlots ? kRegistrySlots : n;
}
OBJ_tdst_GameObject* Enemy(i32 i) {
  u32 word = 0;
  // Entry 0 lies at 856 + 8 + 4 * 50 = 1064 and entry 49 at 1260. The index is not checked here;
  // callers keep it below EnemyCount. A failed read leaves the word 0.
  MOD_ReadOtherVar(Refs().registry, kRegistryTable + 8 + 4 * static_cast<u32>(i + kRegistrySlots), &word, 4);
  return MOD_Object(word);
}

// A variable that can't be read gives 0, the same as a stored 0, so the comparisons made with the
// result use nonzero values.
i32 IntOf(OBJ_tdst_GameObject* o, u32 at) {
  i32 v = 0;
  if (!MOD_ReadOtherVar(plat::PtrToWord(o), at, &v, 4)) return 0;
  return v;
}

OBJ_tdst_GameObject* HeroTarget() { return MOD_Object(static_cast<u32>(Hint_HeroInt(hinthero::kTarget))); }

// The hero's target is an enemy of the model caught in the state these
// lessons wait for.
bool TargetCaught(OBJ_tdst_GameObject* t) {
  // The order matters: the null test guards the calls after it, and the two variables are read
  // only once the model has matched, because their offsets belong to that model's layout.
  return t && AI_EvalFunc_AIHasModel_C(t, Refs().enemy) && IntOf(t, kEnemyVar1240) == 4 &&
         IntOf(t, kEnemyVar1236) == 158;
}

// Takes one off the hint's count and stops at zero. The lessons compare counts with exactly 0 to
// see that they are finished, so a negative count would slip past those tests.
void Drop(i32 hint) {
  const i32 n = Hint_Count(hint);
  if (n > 0) Hint_SetCount(hint, n - 1);
}

i32 Pad() { return Hint_HeroInt(hinthero::kPad); }
// The button tests share one signature, so the caller passes the one it wants. Without a hero the
// test is not called and the button reads as 0.
i32 Button(void (*test)(OBJ_tdst_GameObject*, i32, i32, i32*), i32 button) {
  i32 out = 0;
  if (OBJ_tdst_GameObject* hero = Zone::Hero()) test(hero, Pad(), button, &out);
  return out;
}

void Voice(OBJ_tdst_GameObject* who, i32 bank, i32 line, float delay) { MOD_SayLine(who, bank, line, 0, delay); }

float Now() { return AI_EvalFunc_TIMEGet_C(); }

}  // namespace

// Splits on the hero's health: below 1 it requests hints 11 or 12, otherwise it follows the button
// and the companion's spoken lesson. kStarted remembers a rewinding seen while health was below 1,
// and kFlag32 holds the stage of the spoken lesson, from 0 to 4.
int Hint_Zone_fn_RewindLesson() {
  const Zone z = Zone::Current();
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!z || !companion) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = Zone::Hero();
  if (Hint_HeroInt(hinthero::kPowerOn) != 0) {
    const i32 health = Hint_HeroInt(hinthero::kHealth), charges = Hint_HeroInt(hinthero::kCharges);
    if (health < 1) {
      if (AI_EvalFunc_VCRIsRewinding_C()) {
        z.Set(kStarted, 1);
        // Zero means that no start is stored, so later runs of the same rewinding keep the first
        // time. The time is put back to zero once the hero is alive and the rewinding is over.
        if (z.F(kStartTime) == 0.0f) z.SetF(kStartTime, Now());
      } else if (charges >= 1) {
        // With a charge left, hint 11 waits until the recorded ratio reaches 0.01. Without
        // charges, hint 12 is requested only in answer to a press of button 4.
        if (AI_EvalFunc_VCRGetRecordedRatio_C() >= 0.01f) z.Request(11, kText);
      } else if (Button(Tarvek_fn_bIsButtonJustPressed, 4)) {
        z.Request(12, kText2);
      }
    } else {
      const bool pressed = Button(Tarvek_fn_bIsButtonJustPressed, 4) != 0;
      const i32 stage = z.I(kFlag32);
      // A press counts after the companion's first or second line and not before. It also restarts
      // the time from which stage 3 measures its ten seconds.
      if (pressed && (stage == 1 || stage == 2)) {
        z.Set(kFlag32, 3);
        z.SetF(kStartTime, Now());
      }
      // This is the first run with the hero alive and the rewinding finished. Clearing kStarted
      // here keeps the hero's line from being repeated on the next run.
      if (z.I(kStarted) && !AI_EvalFunc_VCRIsRewinding_C()) {
        if (Hint_Count(11) == 2) Voice(hero, kBankRewind, 0, 0.1f);
        z.Set(kStarted, 0);
        z.SetF(kStartTime, 0.0f);
      }
      if (charges < 1 && pressed) {
        z.Request(12, kText2);
        if (Hint_Count(12) == 3) {
          Voice(hero, kBankRewind, 1, 0.1f);
          z.Set(kFlag20, 1);
        }
      }
      // The stage is read again because the press handled above may just have moved it to 3.
      // Health is from 1 to 49 at this point, and the full recorded ratio is required.
      if (health < 50 && z.I(kFlag32) < 4 &&
          static_cast<u32>(HintRefs_GameStateInt(hintgs::kCurrentMap)) == kLessonMap &&
          Zone::AskManager(Hint_IsHeroInCombat) != 0 && charges > 0 && AI_EvalFunc_VCRGetRecordedRatio_C() >= 1.0f) {
        // Stage 0 speaks and leads to 1; five seconds later stage 1 speaks again and leads to 2,
        // which waits for a press. After a press at time 100 the closing three lines can start
        // from 110, once the voice queue is empty. Stage 4 ends the talk.
        switch (z.I(kFlag32)) {
          case 0:
            Voice(companion, kBankTutorial, 3, 0.1f);
            z.Set(kFlag32, 1);
            z.SetF(kStartTime2, Now());
            break;
          case 1:
            if (z.Elapsed(kStartTime2, 5.0f)) {
              Voice(companion, kBankTutorial, 4, 0.1f);
              z.Set(kFlag32, 2);
            }
            break;
          case 3:
            if (z.Elapsed(10.0f) && AI_EvalFunc_SNDVoiceQueueEmpty_C()) {
              Voice(companion, kBankTutorial, 3, 0.1f);
              Voice(hero, kBankTutorial, 5, 0.5f);
              Voice(companion, kBankTutorial, 6, 0.5f);
              z.Set(kFlag32, 4);
            }
            break;
          default:
            break;
        }
      }
    }
  }
  if (Hint_Count(11) == 0 && Hint_Count(12) == 0) Zone::End();
  return MOD_C_Done;
}

// kStarted marks the pause after a counted release of button 5, kFlag20 that hint 79 has been
// requested, kFlag28 the number of counted releases and kFlag32 that the success has been counted.
int Hint_Zone_fn_PowerButtonLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  OBJ_tdst_GameObject* t = HeroTarget();
  const bool held = Button(Tarvek_fn_iIsButtonDown, 5) != 0;
  if (Hint_Count(19) >= 1 && z.Ask(Hint_GetHeroPowerCount) < 2 && Zone::AskManager(Hint_IsCombatHintEnabled) == 1) {
    // A release holds hint 79 back for five seconds: after one at time 20 the hint can return at
    // 25. The request then clears kStarted, which lets the next release count.
    if (Zone::TeachTime() == 1 && !held && !(z.I(kStarted) && !z.Elapsed(5.0f))) {
      z.Request(79, kText);
      z.Set(kStarted, 0);
      z.Set(kFlag20, 1);
    }
    // Hint 80 follows up on hint 79, so holding the button before 79 was requested does not bring
    // it up.
    if (held && z.I(kFlag20)) z.Request(80, kText2);
    if (Button(Tarvek_fn_bIsButtonJustReleased, 5) && z.I(kStarted) == 0) {
      z.SetF(kStartTime, Now());
      z.Set(kStarted, 1);
      z.Set(kFlag28, z.I(kFlag28) + 1);
    }
    // kFlag32 is not cleared in this function, so a target that stays caught over many runs lowers
    // hint 19 once.
    if (Hint_HeroInt(hinthero::kState520) == 0 && TargetCaught(t) && z.I(kFlag32) == 0) {
      z.Set(kFlag32, 1);
      Drop(19);
    }
  }
  // The lesson ends on success or at the fourth counted release. A run adds at most one release
  // and is checked at once, so the equality test can't step over 4.
  if (Hint_Count(19) == 0 || z.I(kFlag28) == 4) Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_FighterAnswerLesson() {
  const Zone z = Zone::Current();
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!z || !companion) return MOD_C_Done;
  const i32 n = EnemyCount();
  if (n >= 1 && Zone::TeachTime() == 1 && Hint_HeroInt(hinthero::kPowerOn) != 0) {
    bool found = false;
    for (i32 i = 0; i < n && !found; ++i) {
      // The result starts at 0 for each enemy, so an answer left from the previous one can't count
      // as a match. The scan stops at the first 2.
      i32 r = 0;
      ActorModels_GetActionFromHero(Actors(), &r, Enemy(i));
      found = r == 2;
    }
    if (found) {
      z.Request(13, kText);
      if (z.I(kVoiceArmed)) {
        const i32 line = z.I(kVoiceLine);
        if (line >= 0 && line <= 2) Voice(companion, kBankTutorial, line, 0.1f);
        z.Set(kVoiceLine, line + 1);
        z.Set(kVoiceArmed, 0);
      }
    } else {
      z.Set(kVoiceArmed, 1);
    }
  }
  if (Hint_Count(13) > 0) {
    // kStarted marks that the present stay in action 1144 has been counted. Leaving the action
    // clears it, so a stay of many runs lowers hint 13 once.
    if (Hint_HeroInt(hinthero::kAction) != 1144) {
      z.Set(kStarted, 0);
    } else if (z.I(kStarted) == 0) {
      z.Set(kStarted, 1);
      Drop(13);
      // The hero speaks when the last success brings the count to 0, and moving the tutorial stage
      // from 0 to 1 keeps the line from coming back.
      if (Hint_Count(13) == 0 && HintRefs_GameStateInt(hintgs::kTutorialStage) == 0) {
        Voice(Zone::Hero(), kBankTutorial, 8, 1.0f);
        HintRefs_SetGameStateInt(hintgs::kTutorialStage, 1);
      }
    }
  }
  return MOD_C_Done;
}

int Hint_Zone_fn_PowerFightLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  i32 k = 0;
  Actor_Manager_GetVar1800(Actors(), &k);
  const i32 p = z.Ask(Hint_GetHeroPowerCount);
  const i32 n = EnemyCount();
  if (Hint_Count(14) < 1) {
    Zone::End();
    return MOD_C_Done;
  }
  // kStarted follows the actor manager's value one step per run. With 2 stored and 4 reported, two
  // runs in a row each lower hint 14 by one.
  if (z.I(kStarted) != k) {
    z.Set(kStarted, z.I(kStarted) + 1);
    Drop(14);
    OBJ_tdst_GameObject* global = MOD_Object(HintRefs().global);
    i32 said = 0;
    Global_GetGameStateBit(global, &said, kVoiceBit);
    // The line belongs to the moment when the count drops to 2. If the voice queue is busy then,
    // the next run does not try again; the game state bit blocks a repeat.
    if (Hint_Count(14) == 2 && AI_EvalFunc_SNDVoiceQueueEmpty_C() && said == 0) {
      Hint_PlayVoiceSound(z.self, kLessonVoice, 0.1f);
      Global_SetGameStateBit(global, kVoiceBit, 1);
    }
  }
  if (n < 1 || Zone::TeachTime() == 0 || Hint_HeroInt(hinthero::kPowerOn) == 0) return MOD_C_Done;
  bool found77 = false, found78 = false;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* actor = Enemy(i);
    if (!found77) {
      i32 state = 0;
      ActorModels_GetInteractionFlag(Actors(), &state, actor);
      found77 = state != 0;
    }
    // The loop has no early exit, because hint 78 may be due to a later enemy. The query for hint
    // 77 is skipped after its first hit, while this call is made for each enemy.
    i32 interaction = 0;
    ActorModels_DoInteraction(Actors(), actor, &interaction);
    if (interaction == 256) found78 = true;
  }
  // Both hints can be requested in one run, with 77 as the later request. Hint 14 is left for runs
  // in which neither was found and the power count is at least 2.
  if (found78) z.Request(78, kText3);
  if (found77) {
    z.Request(77, kText2);
    return MOD_C_Done;
  }
  if (found78) return MOD_C_Done;
  if (p >= 2) z.Request(14, kText);
  return MOD_C_Done;
}

int Hint_Zone_fn_FightLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  const i32 b = Hint_HeroInt(hinthero::kBehaviour);
  // Behaviours 0, 3, 10 and 18 go on to choose a hint even when it is not teach time.
  if (b != 0 && b != 3 && b != 10 && b != 18 && Zone::TeachTime() == 0) return MOD_C_Done;
  const i32 c = Zone::AskManager(Hint_IsHeroInCombat), e = Zone::AskManager(Hint_IsCombatHintEnabled);
  i32 hint = -1;
  u32 text = kText;
  if (c == 0) {
    if (e == 1 && Zone::Mgr(hintmgr::kCombatSeen)) {
      hint = 3;
      text = kText3;
    }
  } else if (e == 0) {
    hint = 1;
  } else if (Zone::Mgr(hintmgr::kFightLessonTimed) == 0) {
    hint = 2;
    text = kText2;
  } else {
    // With a start at 100, hint 5 is requested until 108 and hint 2 until 116. The run after that
    // clears kStarted and requests nothing from this choice, and the next one to get here starts a
    // new cycle.
    z.TimerStart();
    if (!z.Elapsed(8.0f)) {
      hint = 5;
      text = kText4;
    } else if (!z.Elapsed(16.0f)) {
      hint = 2;
      text = kText2;
    } else {
      z.Set(kStarted, 0);
    }
  }
  if (hint >= 0) z.Request(hint, text);
  // This is independent of the choice above and comes after it, so hint 4 is the later request
  // when both are made.
  if (Zone::May(4) && z.Ask(Hint_IsHeroAction1803To1806) == 1) Zone::RequestManagerText(4, hintmgr::kHint4Text);
  return MOD_C_Done;
}

int Hint_Zone_fn_EndFightLesson() {
  Zone::SetMgr(hintmgr::kClearBasicHintsOn, 1);
  for (i32 i : {1, 2, 3}) Hint_SetCount(i, 0);
  Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_ActionPairLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = Zone::Hero();
  const i32 a = hero ? AI_EvalFunc_ACTGetAction_C(hero) : -1;
  using namespace hintmgr;
  // The two Now marks make a count rise on entering an action, not on each run spent in it. Going
  // from 523 to 521 adds one to both counts, and the total of 2 then stops further requests. A
  // missing hero gives -1, which clears both marks.
  if (a == 523) {
    if (Zone::Mgr(kAction523Now) == 0) {
      Zone::SetMgr(kAction523Count, Zone::Mgr(kAction523Count) + 1);
      Zone::SetMgr(kAction523Now, 1);
    }
    Zone::SetMgr(kAction521Now, 0);
  } else {
    Zone::SetMgr(kAction523Now, 0);
    if (a == 521) {
      if (Zone::Mgr(kAction521Now) == 0) {
        Zone::SetMgr(kAction521Count, Zone::Mgr(kAction521Count) + 1);
        Zone::SetMgr(kAction521Now, 1);
      }
    } else {
      Zone::SetMgr(kAction521Now, 0);
    }
  }
  if (Zone::Mgr(kAction523Count) + Zone::Mgr(kAction521Count) >= 2) return MOD_C_Done;
  // While the manager serves hint 81 its window runs from the first frame
  // served; once the hint is no longer served the window is over.
  if (Zone::Mgr(kLastRequest) == 81) {
    if (z.I(kFlag20) == 0) {
      z.SetF(kStartTime, Now());
      z.Set(kFlag20, 1);
    }
  } else {
    z.Set(kFlag20, 0);
  }
  if (Zone::TeachTime() == 0) {
    z.Set(kStarted, 0);
    return MOD_C_Done;
  }
  if (z.I(kStarted) == 0) {
    z.Set(kStarted, 1);
    z.Set(kFlag20, 0);
    // The start is set 20 seconds back so that the first wait is shorter: at time 100 it becomes
    // 80, and the 30 seconds are over at 110 instead of 130.
    z.SetF(kStartTime, Now() - 20.0f);
  }
  if (z.I(kFlag20)) {
    // A served hint keeps being requested for five seconds. When it is no longer served, the wait
    // of 30 seconds counts from the same start: first served at 110, it can return from 140.
    if (!z.Elapsed(5.0f)) z.Request(81, kText);
    return MOD_C_Done;
  }
  if (z.Elapsed(30.0f)) z.Request(81, kText);
  return MOD_C_Done;
}

// kStarted is 1 on the first run of a rewinding, 2 while it goes on, 3 on the first run after it
// and 4 later. Here kStartTime holds a sum of frame times, not a clock reading, so Elapsed must
// not be used on it.
int Hint_Zone_fn_RewindCountLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  if (AI_EvalFunc_VCRIsRewinding_C() && HintRefs_GameStateInt(hintgs::kTutorialStage) == 3) {
    if (z.I(kStarted) == 0) {
      z.Set(kStarted, 1);
      z.SetF(kStartTime, dt);
    } else {
      // A rewinding that begins again in state 3 or 4 goes to 2, not to 1, so it is not counted as
      // a new one.
      z.Set(kStarted, 2);
      z.SetF(kStartTime, z.F(kStartTime) + dt);
    }
  } else {
    const i32 s = z.I(kStarted);
    if (s == 1 || s == 2)
      z.Set(kStarted, 3);
    else if (s == 3)
      z.Set(kStarted, 4);
    if (z.I(kStarted) >= 1 && z.I(kStarted) <= 4) z.SetF(kStartTime, z.F(kStartTime) + dt);
  }
  // State 1 lasts one run, which makes a rewinding raise the count once. A count of 0 stays 0 and
  // lets the lesson end below.
  if (z.I(kStarted) == 1 && Hint_Count(20) > 0) Hint_SetCount(20, Hint_Count(20) + 1);
  // After ten seconds the state is idle and the sum stays at ten or more, which holds both hints
  // back until the next rewinding sets it to one frame time.
  if (z.F(kStartTime) >= 10.0f) {
    z.Set(kStarted, 0);
  } else if (Hint_Count(20) == 2) {
    if (Zone::May(67)) z.Request(67, kText);
  } else if (Hint_Count(20) == 1) {
    z.Request(68, kText2);
  }
  if (Hint_Count(20) == 0) Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_TargetLesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  OBJ_tdst_GameObject* t = HeroTarget();
  const i32 act = z.Ask(Hint_IsHeroAction1601To1603);
  if (Zone::TeachTime() == 0 || Hint_Count(22) < 1) return MOD_C_Done;
  z.TimerStart();
  if (Zone::May(4) && z.Ask(Hint_IsHeroAction1803To1806) == 1) Zone::RequestManagerText(4, hintmgr::kHint4Text);
  // The cycle requests hint 62 for eight seconds, then hint 22 until the action is seen, then hint
  // 63 for 1.2 seconds. At 16 seconds kStarted is cleared, and the next cycle clears kFlag28.
  if (!z.Elapsed(8.0f)) {
    z.Request(62, kText3);
    z.Set(kFlag28, 0);
  } else if (z.Elapsed(16.0f)) {
    z.Set(kStarted, 0);
  } else {
    if (act == 0 && z.I(kFlag28) == 0) z.Request(22, kText);
    if (act == 1 && z.I(kFlag28) == 0) {
      z.SetF(kStartTime2, Now());
      z.Set(kFlag28, 1);
    }
    if (z.I(kFlag28) && !z.Elapsed(kStartTime2, 1.2f)) z.Request(63, kText2);
  }
  if (t) {
    // kFlag20 keeps one catch from lowering hint 22 on each run. It is released after 2.5 seconds,
    // and only on a run in which the hero has a target.
    if (Hint_HeroInt(hinthero::kState520) == 1 && TargetCaught(t) && z.I(kFlag20) == 0) {
      z.SetF(kStartTime3, Now());
      z.Set(kFlag20, 1);
      Drop(22);
    }
    if (z.Elapsed(kStartTime3, 2.5f)) z.Set(kFlag20, 0);
  }
  return MOD_C_Done;
}

int Hint_Zone_fn_Action1601Lesson() {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  Zone::SetMgr(hintmgr::kClearBasicHintsOn, 1);
  // The counts of hints 1 to 5 are cleared on each run, before the teach time test, so they are
  // held at 0 even while this lesson requests nothing.
  for (i32 i : {1, 2, 3, 4, 5}) Hint_SetCount(i, 0);
  if (Zone::TeachTime() == 0 || Hint_Count(21) < 1) return MOD_C_Done;
  z.TimerStart();
  const i32 act = z.Ask(Hint_IsHeroAction1601To1603);
  if (act == 0 && !z.Elapsed(10.0f) && z.I(kFlag28) == 0 && z.I(kFlag32) == 0) z.Request(21, kText);
  // The first run with the action stores its time and ends hint 21 for this cycle; hint 49 then
  // follows for 1.2 seconds.
  if (act == 1 && z.I(kFlag32) == 0) {
    z.SetF(kStartTime2, Now());
    z.Set(kFlag32, 1);
  }
  if (z.I(kFlag32) && !z.Elapsed(kStartTime2, 1.2f)) {
    z.Request(49, kText2);
    z.Set(kFlag28, 1);
  }
  const i32 state = Hint_HeroInt(hinthero::kState520);
  // Hint 21 goes down once when the state becomes 1 and can do so again after the state has been
  // 0.
  if (state == 1 && z.I(kFlag20) == 0) {
    z.Set(kFlag20, 1);
    Drop(21);
  } else if (state == 0) {
    z.Set(kFlag20, 0);
  }
  // The next cycle begins with hint 21 again. kFlag20 is left alone because it follows the hero's
  // state, and clearing it here could count one success twice.
  if (z.Elapsed(25.0f)) {
    z.Set(kStarted, 0);
    z.Set(kFlag28, 0);
    z.Set(kFlag32, 0);
  }
  return MOD_C_Done;
}
