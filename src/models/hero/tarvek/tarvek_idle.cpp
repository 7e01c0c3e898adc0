// The standing hero's idle sequences (rows of actions, each repeated a set
// number of times, with long random waits and a health check) and the face
// object's expressions and reactions, each drawn among interchangeable face
// actions.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

// Plays the hero's idle rows step by step and draws random actions for the face object. The two
// init functions copy the constant tables into Tarvek_tdst_Vars, and the update and face functions
// read those copies, so the init functions must run first. Setting or restarting a row only resets
// its counters; the next Tarvek_fn_UpdateIdleSequence acts on them. Expressions and reactions
// share f_FaceActionStart, so whichever starts last restarts that time.
constexpr u32 kFaceObject = 0x330005ecu;
constexpr i32 kForce = static_cast<i32>(0x80000000u);  // restart even the same action
constexpr i32 kEndOfRow = -1;
constexpr i32 kNoAction = -2;
constexpr i32 kIdleRows = 11;
constexpr i32 kExpressionVariants = 4;
constexpr i32 kReactionVariants = 3;

// The idle rows: {action, repetitions} until the end marker, then the loop step.
struct IdleStep {
  i32 action, repeats;
};
struct IdleRow {
  IdleStep steps[13];
  // count is also the index where the end marker is written, and loopStep is where the row resumes
  // after it.
  i32 count, loopStep;
};
// Row 1, for example, plays 1 once, 24 twice, 1 three times and 24 three times, then reaches the
// marker at step 4 and goes on repeating step 3.
constexpr IdleRow kIdleTable[kIdleRows] = {
    {{{1, 1}}, 1, 0},
    {{{1, 1}, {24, 2}, {1, 3}, {24, 3}}, 4, 3},
    {{{1, 1}, {24, 2}}, 2, 0},
    {{{1, 1}, {24, 2}, {38, 1}, {37, 0}}, 4, 0},
    {{{1, 2}, {24, 1}, {25, 1}, {38, 1}, {37, 1}}, 5, 0},
    {{{1, 3}, {25, 1}, {38, 1}, {37, 1}}, 4, 0},
    {{{1, 3}, {25, 1}, {28, 1}, {26, 1}, {27, 1}, {33, 1}, {32, 2}, {36, 1}, {37, 1}}, 9, 0},
    {{{1, 2}, {25, 1}, {28, 1}, {26, 1}, {27, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}}, 10, 0},
    {{{1, 2}, {25, 1}, {28, 1}, {26, 1}, {31, 1}, {27, 1}, {35, 1}, {33, 1}, {32, 1}, {36, 1}, {37, 1}}, 11, 0},
    {{{1, 1}, {25, 1}, {28, 1}, {26, 1}, {30, 1}, {35, 1}, {31, 1}, {27, 4}, {34, 1}, {27, 1}, {36, 1}, {37, 1}},
     12, 0},
    {{{1, 1}, {26, 1}, {27, 2}, {31, 1}, {27, 3}, {34, 1}, {30, 1}, {27, 5}}, 8, 3},
};

// Face actions of each expression and reaction row, variants in order.
constexpr i32 kExpressions[][kExpressionVariants] = {
    {0, 1, 2, 3}, {4, 5, 3, kNoAction}, {4, 5, kNoAction, kNoAction}, {17, 13, 21, kNoAction},
    {17, 21, kNoAction, kNoAction}, {4, 6, kNoAction, kNoAction}, {6, 7, kNoAction, kNoAction},
    {16, 3, kNoAction, kNoAction}, {20, kNoAction, kNoAction, kNoAction},
};
constexpr i32 kReactions[][kReactionVariants] = {
    {5, kNoAction, kNoAction}, {7, 8, kNoAction}, {13, 4, kNoAction}, {11, kNoAction, kNoAction}, {11, 5, 18},
};

OBJ_tdst_GameObject* FaceObject() {
  static MOD_tdst_ProcStamp stamp;
  static u32 face = 0;
  if (stamp.MustResolve()) face = MOD_ResolveObject(kFaceObject);
  return MOD_Object(face);
}

// The timer length is left as it was. Clearing the health flag allows one new low-health check
// when the first step ends.
void Restart(Tarvek_tdst_Vars* v) {
  v->i_IdleStep = 0;
  v->i_IdleRepeat = 0;
  v->b_IdleHealthChecked = 0;
  v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
}

// Draws variants until one names an action; -1 when the row has none (it
// would be drawn for ever).
template <class Table>
i32 DrawVariant(Table& actions, i32 variants, i32 row) {
  // Looks for a usable variant first, since the draw below repeats until it finds one. The result
  // is an index, not an action: in expression row 1, index 2 stands for action 3.
  bool usable = false;
  for (i32 k = 0; k < variants; ++k) usable = usable || actions(k, row) != kNoAction;
  if (!usable) return -1;
  i32 variant;
  do variant = AI_EvalFunc_MATHRandInt_C(0, variants);
  while (actions(variant, row) == kNoAction);
  return variant;
}

// The step of the row's end marker (the table's length when it has none).
i32 RowEnd(Tarvek_tdst_Vars* v, i32 row) {
  constexpr i32 kSteps = 15;
  for (i32 s = 0; s < kSteps; ++s)
    if (v->ai_IdleActions(s, row) == kEndOfRow) return s;
  return kSteps;
}

}  // namespace

void Tarvek_fn_InitIdleSequences(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  for (i32 row = 0; row < kIdleRows; ++row) {
    const IdleRow& r = kIdleTable[row];
    for (i32 s = 0; s < r.count; ++s) {
      v->ai_IdleActions(s, row) = r.steps[s].action;
      v->ai_IdleRepeats(s, row) = r.steps[s].repeats;
    }
    // RowEnd searches for this marker. Cells beyond it are not written here.
    v->ai_IdleActions(r.count, row) = kEndOfRow;
    v->ai_IdleLoopStep[row] = r.loopStep;
  }
}

void Tarvek_fn_SetIdleSequence(OBJ_tdst_GameObject* object, i32 row) {
  // Row 0 exists in the table but cannot be chosen through this function.
  if (row < 1 || row > 10 || !object || !object->pst_Behaviour) return;
  Tarvek_tdst_Vars* v = Tarvek_Vars(object->pst_Behaviour->pst_AIInstance.get());
  if (!v) return;
  v->i_IdleRow = row;
  Restart(v);
}

void Tarvek_fn_RestartIdleSequence(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  if (Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance())) Restart(v);
}

void Tarvek_fn_UpdateIdleSequence(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Action 1 is looked at on each call; other actions wait until the timer has run out.
  if (!v || (!AI_EvalFunc_TIMEElapsed_C(v->f_IdleTimerStart, v->f_IdleTimerLength) && v->i_CurrentAction != 1))
    return;
  if (v->i_CurrentAction == 2) {
    v->f_IdleTimerLength = 16.0f;
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 1 | kForce, 23, 16, 12);
    return;
  }
  // This branch returns each time, so a row that reaches action 37 stays on it until something
  // else changes the action. Each replay draws a new wait: a draw of 3 gives 4 * 3 + 4 = 16.
  if (v->i_CurrentAction == 37) {
    v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
    v->f_IdleTimerLength = static_cast<float>(4 * AI_EvalFunc_MATHRandInt_C(1, 7) + 4);
    const u16 transition = AI_EvalFunc_MATHRandInt_C(0, 2) ? 39 : 40;
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 37 | kForce, transition, 16, 12);
    return;
  }
  if (!AI_EvalFunc_ACTIsActionFinished_C(hero)) return;
  const i32 row = v->i_IdleRow;
  // A step of no repetitions ends at its first finished action.
  if (++v->i_IdleRepeat >= v->ai_IdleRepeats(v->i_IdleStep, row)) {
    // A step {24, 2} is replayed after its first finish, when the count is 1, and left after its
    // second.
    v->i_IdleRepeat = 0;
    const i32 from = v->i_IdleStep;
    // Leaving the end marker or a step past it (where the low-health jump
    // lands in a short row) loops back as the end marker does.
    v->i_IdleStep = from >= RowEnd(v, row) ? v->ai_IdleLoopStep[row] : from + 1;
    // Checked once per restart, on leaving the first step. Below 25 points action 29 plays while
    // the step is set to 2, so the row continues from there once 29 has finished.
    if (from == 0 && !v->b_IdleHealthChecked) {
      v->b_IdleHealthChecked = 1;
      if (v->i_Health < 25) {
        v->i_IdleStep = 2;
        AI_EvalFunc_ACTSetAction_C(hero, 29);
        return;
      }
    }
    // Action 25 needs a strong body mark and is skipped on surface 53, while 28 below needs that
    // surface. Testing 25 first lets one call skip both: in row 6, off the surface and without a
    // mark, step 1 becomes 2 and then 3, action 26.
    if (v->ai_IdleActions(v->i_IdleStep, row) == 25) {
      i32 strong = 0;
      if (!v->b_OnSurface53) Tarvek_fn_bHasStrongBodyMark(hero, &strong);
      if (!strong) ++v->i_IdleStep;
    }
    if (v->ai_IdleActions(v->i_IdleStep, row) == 28 && !v->b_OnSurface53) ++v->i_IdleStep;
    const i32 action = v->ai_IdleActions(v->i_IdleStep, row);
    if (action == 37) {
      v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
      v->f_IdleTimerLength = 10.0f;
    } else if (action == kEndOfRow) {
      // The loop step is taken after the tests above, so it should not name action 25, 28 or 37;
      // the table loops to 1, 24 or 31.
      v->i_IdleStep = v->ai_IdleLoopStep[row];
    }
  }
  // The force bit is needed for repetitions, where the same action has to start again.
  AI_EvalFunc_ACTSetAction_C(hero, v->ai_IdleActions(v->i_IdleStep, row) | kForce);
  if (row == 1) {
    const i32 step = v->i_IdleStep;
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, step == 0 ? 15.0f : step <= 2 ? 10.0f : 5.0f);
  }
}

void Tarvek_fn_InitExpressionTables(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  for (i32 row = 0; row < 9; ++row)
    for (i32 k = 0; k < kExpressionVariants; ++k) v->ai_ExpressionActions(k, row) = kExpressions[row][k];
  // The unused cells are copied as kNoAction too, because DrawVariant relies on them to reject a
  // draw.
  for (i32 row = 0; row < 5; ++row)
    for (i32 k = 0; k < kReactionVariants; ++k) v->ai_ReactionActions(k, row) = kReactions[row][k];
}

void Tarvek_fn_SetExpression(OBJ_tdst_GameObject* hero, i32 row, i32 applyNow, float hold) {
  OBJ_tdst_GameObject* face = FaceObject();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Stored even when the expression is not applied now. The row is used directly as an index, so
  // it must be 0 to 8.
  v->i_Expression = row;
  v->f_ExpressionHold = hold;
  if (!applyNow) return;
  v->f_FaceActionStart = AI_EvalFunc_TIMEGet_C();
  const i32 variant = DrawVariant(v->ai_ExpressionActions, kExpressionVariants, row);
  // For a row without variants the face keeps its action, although the row, hold and start time
  // have already been updated.
  if (variant < 0) return;
  v->i_ExpressionVariant = variant;
  const i32 action = v->ai_ExpressionActions(variant, row);
  // The random blend lies between 4 and 50, so it fits the u8 it is cast to.
  const i32 blend = static_cast<i32>(AI_EvalFunc_MATHRandFloat_C(4.0f, 50.0f));
  AI_EvalFunc_ACTSetActionWithTransition_C(face, action, static_cast<u16>(action), 16, static_cast<u8>(blend));
}

void Tarvek_fn_PlayReaction(OBJ_tdst_GameObject* hero, i32 row, float duration) {
  OBJ_tdst_GameObject* face = FaceObject();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // The row must be 0 to 4. Tarvek_TakeDamage passes 3, whose single variant is face action 11, so
  // that draw has one possible result.
  v->i_Reaction = row;
  v->f_FaceActionStart = AI_EvalFunc_TIMEGet_C();
  v->f_ReactionDuration = duration;
  const i32 variant = DrawVariant(v->ai_ReactionActions, kReactionVariants, row);
  if (variant < 0) return;
  v->i_ReactionVariant = variant;
  AI_EvalFunc_ACTSetAction_C(face, v->ai_ReactionActions(variant, row));
}
