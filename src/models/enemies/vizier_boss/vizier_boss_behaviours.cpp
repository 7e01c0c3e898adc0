// The creature's behaviours: the track-3 routines, one step a frame. A
// behaviour that is done sends the creature (10002, 100003) every frame until
// the decision changes the behaviour.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss/vizier_boss_refs.h"

using namespace VizierBossVar;
using namespace vizierboss;

namespace {

// Aims at the stored v_HeroPos sample. The result is the facing flag of the turn, and stays 0 if
// the call does not write it.
i32 Turn(const Boss& s, float speed) {
  const Vec hero = s.Vec(v_HeroPos);
  i32 facing = 0;
  Vizier_Boss_TurnToPoint(s.o, &hero, speed, &facing);
  return facing;
}
void TurnSmooth(const Boss& s) {
  const Vec hero = s.Vec(v_HeroPos);
  i32 facing = 0;
  Vizier_Boss_TurnToPointSmooth(s.o, &hero, &facing);
}
void Play(const Boss& s, i32 action) { AI_EvalFunc_ACTSetAction_C(s.o, action); }
bool Finished(const Boss& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
void Step(const Boss& s, i32 step) { s.SetInt(i_Step, step); }
// Switches modifiers 0 and 1 of the weapon together; a creature without a weapon is skipped. Only
// the guard passes 1. The guard's end and the first steps of block recoil, hurt and exhausted pass
// 0.
void Modifiers(const Boss& s, i32 on) {
  if (OBJ_tdst_GameObject* weapon = s.Obj(o_Weapon)) {
    AI_EvalFunc_MDFType9Enable_C(weapon, 0, on);
    AI_EvalFunc_MDFType9Enable_C(weapon, 1, on);
  }
}
// Squared and without height, so thresholds compared with it are squares too: 9.0 means 3 units.
float D2(const Boss& s) { return SqXY(s.Vec(v_Pos), s.Vec(v_HeroPos)); }
void Done(const Boss& s) { SendDone(s.o); }
i32 Draw100() { return AI_EvalFunc_MATHRandInt_C(0, 100); }
// Starts walking: the walk action, a first turn, the walk direction along
// the sight and the free directions due at once.
void StartWalk(const Boss& s) {
  // Only the flag, the state and the action are set here. Each caller makes its own first turn and
  // then writes v_MoveDir and f_FreeDirTime.
  s.SetInt(b_CanReact, 1);
  s.SetInt(i_State, 32);
  Play(s, 54);
}

// Runs the body on the creature's variables; the routine's normal end.
template <class F>
int Routine(F&& body) {
  // The frame opens on the current game object, so these routines depend on the track running for
  // the creature. If its variables do not bind, the body is skipped and the result is still
  // MOD_C_Done. Progress lives in i_Step alone, which is why a body handles one step per call.
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (s) body(s);
  return MOD_C_Done;
}

// The weapon check of a strike, else a slow turn; done when the action ends.
void StrikeStep(const Boss& s) {
  // While the weapon is active the creature does not turn, so the blow keeps its direction. The
  // hit result is not used here.
  if (s.Int(b_WeaponActive)) {
    i32 hit = 0;
    Vizier_Boss_CheckWeaponHit(s.o, &hit);
  } else {
    Turn(s, 1.0f);
  }
  // Tested in both cases. The first done message goes out in this same frame; the caller's step 3
  // then repeats it.
  if (Finished(s)) {
    Step(s, 3);
    Done(s);
  }
}

}  // namespace

// The first matching rule wins, so the order of the tests matters. The default 21 is written
// before the variables are checked, so a caller gets a usable action even when they do not bind.
void Vizier_Boss_ChooseAttackAction(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = 21;
  if (!s) return;
  const i32 rating = s.Int(i_HeroActionRating);
  const float d2 = D2(s);
  const float since = s.Float(f_HeroAttackStart);
  // The marker -10 in i_AttackAction, or a hero rating of 220 or 230, forces 24 at any distance.
  if (s.Int(i_AttackAction) == -10 || rating == 220 || rating == 230) {
    *out = 24;
  } else if (s.Int(b_HeroAttacking) && since != 0.0f && since + 5.0f <= Now() && Draw100() < 33) {
    *out = 26;
  } else if (d2 < 2.0f) {
    *out = 21;
  } else if (d2 < 4.0f) {
    // The sign of the 2D cross product tells on which side of the sight the hero stands. With
    // sight (1, 0), the creature at (0, 0) and the hero at (1, -1), d is (-1, 1) and the product
    // is 1, giving 22. With the hero at (1, 1) it is -1, giving 23; exactly 0 also gives 23.
    const Vec sight = s.Vec(v_Sight), d = Sub(s.Vec(v_Pos), s.Vec(v_HeroPos));
    *out = sight.x * d.y - sight.y * d.x > 0.0f ? 22 : 23;
  } else if (d2 < 6.0f) {
    *out = AI_EvalFunc_MATHRandInt_C(23, 26);
  } else {
    *out = AI_EvalFunc_MATHRandInt_C(24, 26);
  }
}

// Turns to the hero before choosing an action, so the choice uses the distance at the moment of
// facing. The action is played one frame later, and the done message starts the frame after it has
// finished.
int Vizier_Boss_DoAttack() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossAttack(vizier, s.o);
        s.SetInt(i_State, 16);
        Step(s, 2);
        break;
      case 2:
        // Sending this does not end the step: the turn below still runs and may still choose an
        // action in the same frame.
        if (D2(s) > 14.0f && !IsZero(s.Vec(v_HeroMove))) Vizier_Boss_SendSelf(s.o, 10002, 100001);
        if (Turn(s, 10.0f)) {
          i32 action = 21;
          Vizier_Boss_ChooseAttackAction(s.o, &action);
          s.SetInt(i_AttackAction, action);
          Step(s, 3);
        }
        break;
      case 3:
        Turn(s, 5.0f);
        Play(s, s.Int(i_AttackAction));
        Step(s, 4);
        break;
      case 4:
        if (s.Int(b_WeaponActive)) {
          i32 hit = 0;
          Vizier_Boss_CheckWeaponHit(s.o, &hit);
          const i32 action = s.Int(i_AttackAction);
          // A hit with 22 or 23 can run on into 25 or 24. Storing the new action also stops a
          // second chain, since neither 24 nor 25 passes this test. DoFollowUp later reads the
          // same variable to pick its action.
          if (hit && Draw100() < 50 && (action == 22 || action == 23)) {
            const i32 next = Draw100() < 40 ? 25 : 24;
            s.SetInt(i_AttackAction, next);
            Play(s, next);
          }
        } else {
          Turn(s, 1.0f);
        }
        if (Finished(s)) {
          s.SetFloat(f_BehaviourStart, Now());
          s.SetFloat(f_TimeoutDelay, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
          Step(s, 5);
        }
        break;
      case 5:
        Done(s);
        break;
      default:
        break;
    }
  });
}

// Has no end of its own: step 2 repeats, sending its distance messages, until another behaviour is
// entered.
int Vizier_Boss_DoWatch() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        Play(s, 3);
        s.SetInt(i_State, 0);
        s.SetFloat(f_BehaviourStart, Now());
        s.SetFloat(f_TimeoutDelay, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
        Step(s, 2);
        break;
      case 2: {
        Turn(s, 1.0f);
        const float d2 = D2(s);
        const i32 kind = s.Int(i_HeroInteraction);
        // Between the squared distances 2 and 15 nothing is sent; a hero 3 units away gives 9.
        // Interaction kinds 2 and 3 silence only the near message.
        if (d2 < 2.0f && kind != 2 && kind != 3) Vizier_Boss_SendSelf(s.o, 10002, 100009);
        else if (d2 > 15.0f) Vizier_Boss_SendSelf(s.o, 10002, 100001);
        break;
      }
      default:
        break;
    }
  });
}

// Reports to the vizier before striking, through the same call the guard uses; DoStrikeBack makes
// no such report.
int Vizier_Boss_DoCounter() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossCounter(vizier, s.o);
        s.SetInt(i_State, 512);
        Play(s, 30);
        Step(s, 2);
        break;
      case 2: StrikeStep(s); break;
      case 3: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoStrikeBack() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        s.SetInt(i_State, 512);
        Play(s, 29);
        // Recorded so that i_AttackAction no longer names the earlier attack; DoFollowUp would
        // then choose 32.
        s.SetInt(i_AttackAction, 29);
        Turn(s, 5.0f);
        Step(s, 2);
        break;
      case 2: StrikeStep(s); break;
      case 3: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoGuard() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossCounter(vizier, s.o);
        Play(s, 35);
        // Turned off again only when step 2 sees the action finish. A guard cut short by block
        // recoil, hurt or exhausted relies on their first step to do it.
        Modifiers(s, 1);
        s.SetInt(i_State, 512);
        Turn(s, 2.0f);
        Step(s, 2);
        break;
      case 2:
        Turn(s, 1.0f);
        if (Finished(s)) {
          Modifiers(s, 0);
          Step(s, 3);
          Done(s);
        }
        break;
      case 3: Done(s); break;
      default: break;
    }
  });
}

// Plays no action itself: it waits for the one already set on the creature. Step 2 only passes a
// frame, so the action is first tested on the third call.
int Vizier_Boss_DoBlockRecoil() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        // The only behaviour that clears b_CanReact; the others set it to 1 in their first step.
        s.SetInt(b_CanReact, 0);
        Modifiers(s, 0);
        s.SetInt(i_State, 512);
        Step(s, 2);
        break;
      case 2: Step(s, 3); break;
      case 3:
        Turn(s, 1.0f);
        if (Finished(s)) {
          Step(s, 4);
          Done(s);
        }
        break;
      case 4: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoFollowUp() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_fn_FxHeroSpark(vizier);
        s.SetInt(i_State, 512);
        // Depends on i_AttackAction still holding the attack being followed up: 25 leads to 33,
        // anything else to 32.
        Play(s, s.Int(i_AttackAction) == 25 ? 33 : 32);
        Step(s, 2);
        break;
      case 2:
        Turn(s, 1.0f);
        if (Finished(s)) {
          Step(s, 3);
          Done(s);
        }
        break;
      case 3: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoHurt() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        s.SetInt(i_RefusedCount, 0);
        Modifiers(s, 0);
        s.SetInt(i_State, 0);
        if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossHurt(vizier, s.o);
        // i_HurtAction must be chosen before this behaviour is entered. The creature does not turn
        // to the hero while the action plays.
        Play(s, s.Int(i_HurtAction));
        Step(s, 2);
        break;
      case 2:
        if (Finished(s)) {
          Step(s, 3);
          Done(s);
        }
        break;
      case 3: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoExhausted() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        Modifiers(s, 0);
        s.SetInt(i_State, 1);
        Play(s, 88);
        Step(s, 2);
        break;
      case 2:
        if (Finished(s)) {
          Play(s, 43);
          // The rest is timed from the end of action 88, not from the start of the behaviour.
          s.SetFloat(f_ExhaustStart, Now());
          s.SetFloat(f_ExhaustDelay, 3.0f);
          Step(s, 3);
        }
        break;
      case 3:
        // Both conditions must hold. With a start of 20.0 the step ends on the first frame after
        // 23.0, or later if action 43 is still playing.
        if (Finished(s) && s.Float(f_ExhaustStart) + s.Float(f_ExhaustDelay) < Now()) {
          Step(s, 4);
          Done(s);
        }
        break;
      case 4: Done(s); break;
      default: break;
    }
  });
}

int Vizier_Boss_DoWaitHero() {
  return Routine([](const Boss& s) {
    if (s.Int(i_Step) != 1) return;
    s.SetInt(b_CanReact, 1);
    s.SetInt(i_State, 0);
    // Track 3 is the one running this routine. i_Step stays 1, so stopping the track is what keeps
    // the setup from repeating every frame.
    AI_EvalFunc_AITrackStop_C(3);
    Play(s, 2);
  });
}

// Steps 2 and 3 alternate, so the target is picked on one frame and the walk blended on the next,
// while the turn runs on both.
int Vizier_Boss_DoApproach() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        StartWalk(s);
        Turn(s, 1.0f);
        s.SetVec(v_MoveDir, s.Vec(v_Sight));
        s.SetFloat(f_FreeDirTime, 0.0f);
        Step(s, 2);
        break;
      case 2: {
        Turn(s, 1.5f);
        const float d2 = D2(s);
        // Within 3 units the step does not advance, so the done message repeats each frame with
        // the weaker blend of 0.2. A distance of exactly 0 does not count as arrival.
        if (d2 > 0.0f && d2 < 9.0f) {
          Done(s);
          Vizier_Boss_WalkBlend(s.o, 0.2f);
          break;
        }
        Vizier_Boss_PickMoveTarget(s.o, 1);
        // A clear bit 0x100 in i_FreeDirs is reported, but the walk goes on until the decision
        // reacts.
        if (!(s.Int(i_FreeDirs) & 0x100)) Vizier_Boss_SendSelf(s.o, 10004, 100004);
        Step(s, 3);
        break;
      }
      case 3:
        Turn(s, 1.5f);
        Vizier_Boss_WalkBlend(s.o, 0.7f);
        Step(s, 2);
        break;
      default:
        break;
    }
  });
}

int Vizier_Boss_DoCircle() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        StartWalk(s);
        TurnSmooth(s);
        s.SetVec(v_MoveDir, s.Vec(v_Sight));
        s.SetFloat(f_FreeDirTime, 0.0f);
        s.SetFloat(f_BehaviourStart, Now());
        s.SetFloat(f_TimeoutDelay, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
        Step(s, 2);
        break;
      case 2: {
        Turn(s, 5.0f);
        Vizier_Boss_PickMoveTarget(s.o, 4);
        const Vec target = s.Vec(v_MoveTarget);
        // A zero target means that none was found. Either way step 3 still follows, so the
        // creature keeps walking and the message repeats every second frame until the behaviour
        // changes.
        if (IsZero(target) || SqXY(target, s.Vec(v_Pos)) < 1.0f) Done(s);
        Step(s, 3);
        break;
      }
      case 3:
        Turn(s, 5.0f);
        Vizier_Boss_WalkBlend(s.o, 0.5f);
        Step(s, 2);
        break;
      default:
        break;
    }
  });
}

int Vizier_Boss_DoReposition() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        StartWalk(s);
        Turn(s, 1.0f);
        s.SetVec(v_MoveDir, s.Vec(v_Sight));
        s.SetFloat(f_FreeDirTime, 0.0f);
        s.SetFloat(f_BehaviourStart, Now());
        s.SetFloat(f_TimeoutDelay, AI_EvalFunc_MATHRandFloat_C(2.0f, 3.0f));
        Step(s, 2);
        break;
      case 2: {
        Turn(s, 1.0f);
        Vizier_Boss_PickMoveTarget(s.o, 2);
        const Vec target = s.Vec(v_MoveTarget), pos = s.Vec(v_Pos);
        // A standing hero is tested first and hides the other reason, so at most one message
        // leaves per pass: 100007 for the hero, 100006 for a missing or reached target.
        if (IsZero(s.Vec(v_HeroMove))) Vizier_Boss_SendSelf(s.o, 10007, 100007);
        else if (IsZero(target) || AIC_VectorsEqual(&target, &pos))
          Vizier_Boss_SendSelf(s.o, 10007, 100006);
        Step(s, 3);
        break;
      }
      case 3:
        Turn(s, 1.0f);
        Vizier_Boss_WalkBlend(s.o, 0.5f);
        Step(s, 2);
        break;
      default:
        break;
    }
  });
}

// Takes a goal, searches a path, walks it, faces the hero and reports done. Goal and search have
// separate steps, so a failed search can be repeated with another goal.
int Vizier_Boss_DoNavToAttackClose() {
  return Routine([](const Boss& s) {
    switch (s.Int(i_Step)) {
      case 1:
        s.SetInt(b_CanReact, 1);
        s.SetInt(i_State, 32);
        Step(s, 2);
        break;
      case 2: {
        Vec goal;
        Vizier_Boss_GetNavGoal(s.o, &goal);
        s.SetVec(v_PathGoal, goal);
        Step(s, 3);
        break;
      }
      case 3: {
        const Vec goal = s.Vec(v_PathGoal);
        // Starts as the failure code, so a search that writes no result is handled like one that
        // returns -100.
        i32 result = -100;
        Vizier_Boss_FindPath(s.o, &result, &goal);
        s.SetInt(i_PathResult, result);
        if (result == -100) {
          const Vec hero = s.Vec(v_HeroPos);
          // Moves the goal to the creature's side of the hero, at 1.5 times their present
          // distance: hero at x 10 and creature at x 14 give x 16. The step stays 3, so the search
          // runs again next frame.
          s.SetVec(v_PathGoal, Add(hero, Scaled(Sub(s.Vec(v_Pos), hero), 1.5f)));
        } else if (result < 1) {
          // -1, or a search error that names no point: nothing to walk.
          Step(s, 5);
        } else {
          // The result is a point count, so the last index is one less. The cap keeps it inside
          // a_Path: 60 becomes 49.
          s.SetInt(i_PathPoint, std::min(result, kPathCapacity) - 1);
          s.SetInt(b_PathStarted, 1);
          Vizier_Boss_StartPathWalk(s.o);
          Step(s, 4);
        }
        break;
      }
      case 4: {
        i32 arrived = 0;
        const i32 flags = s.Int(i_PathFlags);
        // Turning comes before any walking. Once the creature faces the point all flags are
        // cleared, not just bit 4, so later frames choose by b_PathStarted and i_PathPoint.
        if (flags & 4) {
          const i32 point = s.Int(i_PathPoint);
          // Starts at 1 so that an index outside the path clears the flags at once instead of
          // waiting for a turn that is never made.
          i32 facing = 1;
          if (point >= 0 && point < kPathCapacity) {
            const Vec at = s.Vec(s.PathAt(point));
            Vizier_Boss_TurnToPointSmooth(s.o, &at, &facing);
          }
          if (facing) s.SetInt(i_PathFlags, 0);
        } else if (flags & 2) {
          Vizier_Boss_FollowPath(s.o, &arrived);
        } else if ((flags & 1) || (s.Int(b_PathStarted) && s.Int(i_PathPoint) == 0)) {
          // The radius is squared: 16.0 stands for 4 units.
          Vizier_Boss_FinalApproach(s.o, &arrived, 16.0f);
        } else {
          Vizier_Boss_FollowPath(s.o, &arrived);
        }
        if (arrived) {
          s.SetInt(b_PathStarted, 0);
          Step(s, 5);
        }
        break;
      }
      case 5: {
        // Also reached straight from step 3 when there is nothing to walk.
        const Vec hero = s.Vec(v_HeroPos), pos = s.Vec(v_Pos);
        Vizier_fn_FacePoint(s.o, &hero, &pos);
        Step(s, 6);
        break;
      }
      case 6: Done(s); break;
      default: break;
    }
  });
}

// Plays 27, 44 and 2 in turn, each once the one before has finished, with a slow turn to the hero
// throughout. The end of action 2 sends the done message.
int Vizier_Boss_DoActionChain() {
  return Routine([](const Boss& s) {
    const i32 step = s.Int(i_Step);
    switch (step) {
      case 1:
        s.SetInt(b_CanReact, 1);
        s.SetInt(i_State, 512);
        Play(s, 27);
        Step(s, 2);
        break;
      case 2:
      case 3:
      case 4:
        Turn(s, 0.75f);
        if (Finished(s)) {
          if (step == 2) Play(s, 44);
          else if (step == 3) Play(s, 2);
          else Done(s);
          // Uses the step read on entry, so one finished action advances the chain by exactly one.
          Step(s, step + 1);
        }
        break;
      case 5: Done(s); break;
      default: break;
    }
  });
}

// Leaves the current action playing and sends no done message; after the first call step 2 does
// nothing.
int Vizier_Boss_DoRest() {
  return Routine([](const Boss& s) {
    if (s.Int(i_Step) != 1) return;
    s.SetInt(b_CanReact, 1);
    s.SetInt(i_State, 0);
    Step(s, 2);
  });
}

// Differs from DoRest only in the state, 32, which the walking behaviours also set.
int Vizier_Boss_DoHold() {
  return Routine([](const Boss& s) {
    if (s.Int(i_Step) != 1) return;
    s.SetInt(b_CanReact, 1);
    s.SetInt(i_State, 32);
    Step(s, 2);
  });
}
