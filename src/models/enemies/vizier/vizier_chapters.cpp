// The vizier's encounter: the chapters on track 3 (and the final phase on
// track 2), the reaction gesture, the button wait, and the procedures his
// creatures and the hero call on him.
#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier/vizier_internal.h"

using namespace VizierVar;

namespace {

// Plays the encounter as a chain of step machines: a chapter procedure reads i_Step, does one step
// or returns to wait, and hands track 3 to its successor when done. Chapters 0, 2 and 4 are
// passages of speech and actions, while 1, 3 and 5 hold until Vizier_OnBossRemoved raises
// b_Advance. Chapter 6 opens a timed window that leads either to chapter 7 or back to chapter 5.
// The state sits in the object's variables, so the calls made by the creatures and the hero steer
// the chapters through flags that a later run reads.
constexpr i32 kBank = 910100;
constexpr i32 kNotifyId = 110;
constexpr char kUnsupported[] =
    "Vizier : _Vizier_Function : fni_Action_ActionInterraction(...) : Unsupported interraction type";

using vizier::Act;
using vizier::Of;
using vizier::Say;
using vizier::Viz;

bool ActionEnded(const Viz& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
// The queue is asked about as a whole and not per speaker, so a wait here also covers lines of the
// hero and the partner and lines queued by an earlier chapter.
bool LinesDone() { return AI_EvalFunc_SNDVoiceQueueEmpty_C() != 0; }

// The chapter's frame on the current object; an unexpected chapter number
// is reported and the steps go on.
Viz Enter(const MOD_ProcFrame& frame, i32 chapter) {
  const Viz s = Of(frame);
  if (s && s.Int(i_Chapter) != chapter) MOD_Report();
  return s;
}

// Track 3 moves on to the next chapter.
void NextChapter(const Viz& s, u32 key, i32 chapter) {
  // Resetting the step is part of the handover: the chapters share one step variable, so a stale
  // value would start the new chapter in the middle. Step 7 of chapter 0, for example, would land
  // in one of chapter 1's waits for the lines.
  AI_EvalFunc_AITrackChange_C(3, MOD_ResolveFunction(key));
  s.SetInt(i_Chapter, chapter);
  s.SetInt(i_Step, 0);
}

// The flag lets Vizier_OnBossHit answer a blow that lands while the hero talks; the waits in
// Vizier_Chapter1 take it down again once the queue is empty.
void HeroLine(const Viz& s, i32 line) {
  s.SetInt(b_HeroSpeaking, 1);
  Say(s.Obj(o_Hero), line, 2, 2.0f);
}

void HideOnWin(OBJ_tdst_GameObject* o) {
  if (!o) return;
  AI_EvalFunc_OBJHide_C(o, 1);
  AI_EvalFunc_COLSetCobFlags_C(o, 0, -1);
}

}  // namespace

namespace vizier {

void Act(OBJ_tdst_GameObject* vizier, i32 action) {
  MOD_LogCall("AI_EvalFunc_ACTSetAction_C %u %d", plat::PtrToWord(vizier), action);
  AI_EvalFunc_ACTSetAction_C(vizier, action);
}

void Say(OBJ_tdst_GameObject* speaker, i32 line, i32 mode, float wait) {
  MOD_SayLine(speaker, kBank, line, mode, wait);
}

}  // namespace vizier

// ---------------------------------------------------------------------------
// Chapters.

int Vizier_Chapter0() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 0);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 0: {
      vizier::RewindGuard(1.0f);
      s.SetInt(b_Waiting, 0);
      Vizier_fn_PlaceAt(s.o, 0);
      // The direction is taken after Vizier_fn_PlaceAt, so it starts from where that call leaves
      // him. It is the plain difference of positions: not normalised, and including any difference
      // in height.
      const vizier::Vec sight = vizier::Sub(vizier::PositionOf(s.Obj(o_Hero)), vizier::PositionOf(s.o)),
                        up{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJSetSightAndBanking_C(s.o, &sight, &up);
      Vizier_fn_Show(s.o, 1);
      s.SetInt(i_InteractionState, 128);
      Say(s.o, 1, 2, 1.0f);
      s.SetInt(i_Step, 1);
      break;
    }
    case 1:
      if (!LinesDone()) break;
      AI_EvalFunc_SNDMusicPlay_C(3);
      Act(s.o, 36);
      Vizier_fn_FxAuraOn(s.o);
      s.SetInt(b_FightStarted, 1);
      s.SetInt(i_Step, 4);
      break;
    case 4:
      if (!ActionEnded(s)) break;
      vizier::HeroLayoutSwitch(s, 1);
      Say(s.o, 16, 2, 0.5f);
      Act(s.o, 89);
      s.SetInt(i_Step, 5);
      break;
    case 5:
      if (!ActionEnded(s)) break;
      Act(s.o, 71);
      s.SetInt(i_Step, 6);
      break;
    case 6:
      if (!ActionEnded(s)) break;
      Act(s.o, 84);
      s.SetInt(i_Step, 7);
      break;
    // Action 84 is not awaited here; step 0 of Vizier_Chapter1 waits for it before starting an
    // action of its own. The later chapters hand over a running action in the same way.
    case 7:
      NextChapter(s, VIZIER_C_Chapter1Key, 1);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter1() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 1);
  if (!s) return MOD_C_Done;
  i32 step = s.Int(i_Step);
  // The waits for the lines: a creature's death jumps to the end, else the
  // lines done end the hero's speaking.
  if (step >= 3 && step <= 15 && (step & 1)) {
    if (s.Int(b_Advance)) {
      step = 16;
      s.SetInt(i_Step, 16);
    } else if (LinesDone()) {
      s.SetInt(b_HeroSpeaking, 0);
      s.SetInt(i_Step, step + 1);
      return MOD_C_Done;
    } else {
      return MOD_C_Done;
    }
  }
  switch (step) {
    case 0:
      vizier::RewindGuard(1.0f);
      if (!ActionEnded(s)) break;
      s.SetInt(b_Waiting, 1);
      Act(s.o, 94);
      s.SetInt(i_Step, 2);
      break;
    case 2:
      if (!s.Int(b_DroneHitHero) && !s.Int(b_Advance)) break;
      Say(s.Obj(o_Partner), 4, 2, 2.0f);
      Say(s.o, 5, 0, 0.5f);
      s.SetInt(i_Step, 3);
      break;
    case 4: HeroLine(s, 6); s.SetInt(i_Step, 5); break;
    case 6: HeroLine(s, 7); s.SetInt(i_Step, 7); break;
    case 8: Say(s.o, 8, 2, 2.0f); s.SetInt(i_Step, 9); break;
    case 10: HeroLine(s, 11); s.SetInt(i_Step, 11); break;
    case 12: HeroLine(s, 12); s.SetInt(i_Step, 13); break;
    case 14: HeroLine(s, 13); s.SetInt(i_Step, 15); break;
    case 16:
      // Reached by the jump above, the flag is already up and this passes at once; reached by way
      // of step 15, the chapter stays here until the creature is gone.
      if (!s.Int(b_Advance)) break;
      s.SetInt(b_Waiting, 0);
      Act(s.o, 68);
      NextChapter(s, VIZIER_C_Chapter2Key, 2);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter2() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 2);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 0:
      vizier::RewindGuard(1.0f);
      if (!ActionEnded(s)) break;
      Act(s.o, 91);
      Say(s.o, 15, 2, 2.0f);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!LinesDone()) break;
      Act(s.o, 65);
      s.SetInt(i_Step, 2);
      break;
    case 2:
      if (!ActionEnded(s)) break;
      Say(s.o, 16, 2, 0.5f);
      Say(s.Obj(o_Partner), 17, 0, 3.0f);
      Act(s.o, 71);
      s.SetInt(i_Step, 3);
      break;
    case 3:
      if (!ActionEnded(s)) break;
      Act(s.o, 85);
      s.SetInt(i_Step, 4);
      break;
    case 4:
      NextChapter(s, VIZIER_C_Chapter3Key, 3);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter3() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 3);
  if (!s) return MOD_C_Done;
  i32 step = s.Int(i_Step);
  // Steps 6 and 9 are left out because they do not wait: each passes on in a single call, and the
  // next call sees the flag. A jump also skips step 9, so the chapter then does not arm
  // b_CommentNextHit.
  if ((step == 1 || step == 7 || step == 8) && s.Int(b_Advance)) {
    step = 10;
    s.SetInt(i_Step, 10);
  }
  switch (step) {
    case 0:
      vizier::RewindGuard(1.0f);
      if (!ActionEnded(s)) break;
      s.SetInt(b_Waiting, 1);
      Act(s.o, 95);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!LinesDone()) break;
      Say(s.Obj(o_Partner), 18, 2, 5.0f);
      Say(s.o, 19, 0, 0.5f);
      s.SetInt(i_Step, 6);
      break;
    case 6:
      Say(s.o, 22, 0, 2.0f);
      Say(s.o, 23, 0, 0.5f);
      Say(s.o, 24, 0, 2.0f);
      s.SetInt(i_Step, 7);
      break;
    case 7:
      if (!LinesDone()) break;
      s.SetInt(b_HeroSpeaking, 1);
      Say(s.Obj(o_Hero), 25, 2, 1.0f);
      s.SetInt(i_Step, 8);
      break;
    case 8:
      if (!LinesDone()) break;
      s.SetInt(b_HeroSpeaking, 0);
      Say(s.o, 26, 2, 2.0f);
      s.SetInt(i_Step, 9);
      break;
    case 9:
      s.SetInt(b_CommentNextHit, 1);
      s.SetInt(i_Step, 10);
      break;
    case 10:
      if (!s.Int(b_Advance)) break;
      s.SetInt(b_Waiting, 0);
      Act(s.o, 69);
      NextChapter(s, VIZIER_C_Chapter4Key, 4);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter4() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 4);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 0:
      vizier::RewindGuard(1.0f);
      if (!ActionEnded(s)) break;
      if (const i32 sound = s.Int(k_Chapter4Sound)) vizier::Sound(s.o, 0, static_cast<u32>(sound));
      Act(s.o, 92);
      Say(s.o, 28, 2, 2.0f);
      Say(s.Obj(o_Hero), 29, 0, 2.0f);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!LinesDone()) break;
      Act(s.o, 66);
      s.SetInt(i_Step, 2);
      break;
    case 2:
      if (!ActionEnded(s)) break;
      Say(s.o, 14, 2, 0.5f);
      Act(s.o, 71);
      s.SetInt(i_Step, 3);
      break;
    case 3:
      if (!ActionEnded(s)) break;
      Act(s.o, 86);
      s.SetInt(i_Step, 4);
      break;
    case 4:
      NextChapter(s, VIZIER_C_Chapter5Key, 5);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter5() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 5);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 0:
      vizier::RewindGuard(1.0f);
      if (!ActionEnded(s)) break;
      s.SetInt(b_Waiting, 1);
      Act(s.o, 96);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!s.Int(b_Advance)) break;
      s.SetInt(b_Waiting, 0);
      // The same handover as NextChapter with two additions: action 58, awaited in step 1 of
      // Vizier_Chapter6, and state 8, which makes Vizier_fni_Action_ActionInterraction answer 1 to
      // kind 6.
      AI_EvalFunc_AITrackChange_C(3, MOD_ResolveFunction(VIZIER_C_Chapter6Key));
      Act(s.o, 58);
      s.SetInt(i_InteractionState, 8);
      s.SetInt(i_Chapter, 6);
      s.SetInt(i_Step, 0);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

// Victory and timeout are both decided in step 2. Victory stops track 3 and leaves the variables
// ready for chapter 7; a timeout closes the window, goes through the same line and actions as the
// end of chapter 4 and returns to chapter 5, so chapters 5 and 6 can repeat.
int Vizier_Chapter6() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 6);
  if (!s) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  switch (s.Int(i_Step)) {
    case 0:
      vizier::RewindGuard(1.0f);
      Vizier_fn_FxAuraOff(s.o);
      Vizier_fn_SetVulnerable(s.o, 1);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!ActionEnded(s)) break;
      Act(s.o, 43);
      // The clock starts when action 58 has ended, though he has been vulnerable since step 0.
      // With now at 100, the window runs out at 115 and a taunt can come from 102 on.
      s.SetFloat(f_WindowStart, now);
      s.SetFloat(f_WindowLength, 15.0f);
      s.SetFloat(f_TauntTime, now);
      s.SetFloat(f_TauntDelay, 2.0f);
      s.SetInt(i_Step, 2);
      break;
    case 2:
      // Tested before the timeout, so a defeat in the very frame in which the 15 seconds run out
      // still counts.
      if (s.Int(b_Beaten)) {
        Tarvek_fn_SetFlag1796(s.Obj(o_Hero), 0);
        if (OBJ_tdst_GameObject* win = s.Obj(o_NotifyWin)) {
          AIC_SendMessageIdType(s.o, win, kNotifyId, 0);
          HideOnWin(s.Obj(o_HideOnWin1));
          HideOnWin(s.Obj(o_HideOnWin2));
        }
        s.SetInt(i_InteractionState, 0);
        vizier::HeroLayoutSwitch(s, 0);
        AI_EvalFunc_AITrackStop_C(3);
        s.SetInt(i_Step, 0);
        // Vizier_Chapter7 waits for this same flag in its step 0, so it has to be down here or the
        // ending would start without a second defeat.
        s.SetInt(b_Beaten, 0);
        s.SetInt(i_Chapter, 7);
      } else if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_WindowStart), s.Float(f_WindowLength))) {
        s.SetInt(i_Step, 3);
        Vizier_fn_SetVulnerable(s.o, 0);
        s.SetInt(b_Beaten, 0);
      } else if (ActionEnded(s)) {
        // Looked at when an action ends, so a taunt can come later than its delay. After a taunt
        // at 103 with a delay of 4, the next one comes at the first action end from 107 on; until
        // then action 43 repeats.
        if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_TauntTime), s.Float(f_TauntDelay))) {
          Say(s.o, 30, 2, 0.5f);
          Act(s.o, 44);
          s.SetFloat(f_TauntTime, now);
          s.SetFloat(f_TauntDelay, static_cast<float>(AI_EvalFunc_MATHRandInt_C(3, 5)));
        } else {
          Act(s.o, 43);
        }
      }
      break;
    case 3:
      if (!ActionEnded(s)) break;
      Vizier_fn_FxAuraOn(s.o);
      Act(s.o, 59);
      s.SetInt(i_InteractionState, 0);
      s.SetInt(i_Step, 4);
      break;
    case 4:
      if (!ActionEnded(s)) break;
      Say(s.o, 14, 2, 0.5f);
      Act(s.o, 71);
      s.SetInt(i_Step, 5);
      break;
    case 5:
      if (!ActionEnded(s)) break;
      Act(s.o, 86);
      s.SetInt(i_Step, 6);
      break;
    case 6:
      NextChapter(s, VIZIER_C_Chapter5Key, 5);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int Vizier_Chapter7() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Enter(frame, 7);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 0:
      if (!s.Int(b_Beaten)) break;
      Say(s.o, 31, 2, 0.5f);
      Act(s.o, 45);
      s.SetInt(i_Step, 1);
      break;
    case 1:
      if (!ActionEnded(s)) break;
      AIC_SendMessageIdType(s.o, s.Obj(o_NotifyEnd), kNotifyId, 0);
      s.SetInt(i_Step, 2);
      break;
    case 2:
      AI_EvalFunc_AITrackCurEnd_C();
      // Eight matches none of the chapter procedures, so Enter would report one that ran after
      // this.
      s.SetInt(i_Chapter, 8);
      s.SetInt(i_Step, 0);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Reactions and the button wait.

int Vizier_React() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  const i32 chapter = s.Int(i_Chapter);
  // Chapters 1, 3 and 5 pick a column. In the others no gesture is played, but the flag is still
  // used up and b_Reacting is set. A guard in chapter 3 gives row 1, column 1, which is action 81.
  const i32 column = chapter == 1 ? 0 : chapter == 3 ? 1 : chapter == 5 ? 2 : -1;
  static constexpr i32 kGestures[3][3] = {{76, 77, 78}, {80, 81, 82}, {72, 73, 74}};
  i32 row = 2;
  // One reaction per call: attack before guard before hurt. A guard raised together with an attack
  // stays up for a later call, and a call with no flag raised takes the hurt row.
  if (s.Int(b_ReactAttack)) {
    s.SetInt(b_ReactAttack, 0);
    row = 0;
  } else if (s.Int(b_ReactGuard)) {
    s.SetInt(b_ReactGuard, 0);
    row = 1;
  } else {
    s.SetInt(b_ReactHurt, 0);
  }
  if (column >= 0) Act(s.o, kGestures[row][column]);
  s.SetInt(b_Reacting, 1);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Vizier_WaitButton() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  OBJ_tdst_GameObject* self = frame.Object();
  if (!self || !AI_EvalFunc_INOButtonJustPressed_C(0, 12)) return MOD_C_Done;
  AIC_SendMessageIdType(self, self, kNotifyId, 0);
  AI_EvalFunc_AITrackChange_C(1, MOD_ResolveFunction(VIZIER_C_UpdateKey));
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// What the creatures and the hero call.

void Vizier_fni_Action_ActionInterraction(OBJ_tdst_GameObject* vizier, i32* out, i32 kind) {
  MOD_LogCall("Vizier_fni_Action_ActionInterraction %u %d", plat::PtrToWord(vizier), kind);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *out = 0;
  // The answer was set to 0 above, so the caller gets a refusal even without variables. Kind 7 is
  // refused quietly, while an unknown kind is refused and reported.
  if (!s) return;
  switch (kind) {
    case 1:
    case 2:
    case 9: *out = 1; return;
    case 6: *out = s.Int(i_InteractionState) == 8 ? 1 : 0; return;
    case 7: return;
    default: AIC_ReportError(kUnsupported, s.o); return;
  }
}

void Vizier_OnBossAttack(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  MOD_LogCall("Vizier_OnBossAttack %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
  MOD_ProcFrame frame(vizier);
  // The flag is a request that Vizier_React turns into a gesture; two attacks before it runs give
  // one gesture.
  if (const Viz s = Of(frame)) s.SetInt(b_ReactAttack, 1);
}

void Vizier_OnBossCounter(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  MOD_LogCall("Vizier_OnBossCounter %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
  MOD_ProcFrame frame(vizier);
  if (const Viz s = Of(frame)) s.SetInt(b_ReactGuard, 1);
}

void Vizier_OnBossHurt(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  MOD_LogCall("Vizier_OnBossHurt %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  Vizier_fn_FxDroneHurt(s.o);
  s.SetInt(b_ReactHurt, 1);
}

void Vizier_OnBossHit(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  MOD_LogCall("Vizier_OnBossHit %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  if (s.Int(b_HeroSpeaking)) Say(s.o, 38, 2, 0.0f);
  if (!s.Int(b_DroneHitHero)) s.SetInt(b_DroneHitHero, 1);
  if (s.Int(b_CommentNextHit)) {
    s.SetInt(b_CommentNextHit, 0);
    Say(s.o, 2, 2, 1.0f);
  }
}

void Vizier_OnBossRemoved(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  MOD_LogCall("Vizier_OnBossRemoved %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  const i32 zero = 0;
  if (const u32 partner = MOD_GetObjectWord(s.v, o_Partner)) MOD_WriteOtherVar(partner, 36, &zero, 4);
  if (OBJ_tdst_GameObject* hero = s.Obj(o_Hero)) Tarvek_OnActorRemoved(hero, creature);
  // This ends the waits of chapters 1, 3 and 5. The creature itself stays until the fade started
  // next has run; the last step of that fade hides it and drops o_Drone.
  s.SetInt(b_Advance, 1);
  Vizier_fn_FxDroneFade(s.o);
}
