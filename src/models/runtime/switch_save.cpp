/*
 * Settles a switch's state variable and stores it in the record of its owner key, inside a
 * procedure frame on the object.
 */
#include "models/runtime/switch_save.h"

#include "ai/library/ai_fact.h"
#include "models/runtime/models.h"

void MOD_SaveSwitchState(OBJ_tdst_GameObject* object, u32 stateAt, u32 ownerAt,
                         std::initializer_list<std::pair<i32, i32>> endOfMove) {
  if (!object) return;
  MOD_ProcFrame frame(object);
  const u32 word = plat::PtrToWord(object);
  i32 owner = -1, state = 0;
  if (!MOD_ReadOtherVar(word, ownerAt, &owner, 4) || owner == -1) return;
  if (!MOD_ReadOtherVar(word, stateAt, &state, 4)) return;
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  for (const auto& [moving, end] : endOfMove) {
    if (state == moving) {
      state = end;
      MOD_WriteOtherVar(word, stateAt, &state, 4);
      // Stopping at the first match keeps an end state from being mapped again: with {1,2} and
      // {2,3}, state 1 is saved as 2.
      break;
    }
  }
  AI_EvalFunc_FACTSetInteger_C(state);
}
