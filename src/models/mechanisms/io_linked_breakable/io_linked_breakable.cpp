/*
 * Spreads a break through a graph of linked pieces. The message routine looks for one hit pattern
 * and starts a break on the current piece; the break plays the action of the piece's state, marks
 * the piece broken and then recurses into its links. The broken state doubles as the visited mark
 * of this walk, so it has to be set before the links are followed.
 */
#include "models/mechanisms/io_linked_breakable/io_linked_breakable.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

constexpr i32 kHitId = 1;
constexpr i32 kNbStates = 4, kNbRows = 4, kNbColumns = 2;

const MOD_tdst_VarLayout kLayout[] = {
    {IOLINKBREAK_C_BreakState, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_BreakState"},
    {IOLINKBREAK_C_LinkedPieces, MOD_VarKind::Array2, MOD_VarKind::Object, {kNbColumns, kNbRows, 0},
     "ao_LinkedPieces"},
    {IOLINKBREAK_C_BreakActions, MOD_VarKind::Array1, MOD_VarKind::Int, {kNbStates, 0, 0}, "ai_BreakActions"},
};

// The hit that breaks a piece: bits 0-3 = 4, 4-7 = 1 and 8-10 = 1.
bool Breaks(const AI_tdst_Message& m) {
  // A type of 0x114 passes, for example; bits from 11 up are not looked at.
  const u32 type = static_cast<u32>(m.i_Type);
  return m.i_Id == kHitId && AI_BitsExtract(type, 0, 4) == 4 && AI_BitsExtract(type, 4, 4) == 1 &&
         AI_BitsExtract(type, 8, 3) == 1;
}

}  // namespace

const MOD_tdst_Model IOLINKBREAK_gst_Model = {"IO_LinkedBreakable", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_LinkedBreakable_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOLINKBREAK_gst_Model, instance); }

int IO_LinkedBreakable_fn_Listen() {
  OBJ_tdst_GameObject* piece = AI_gpst_CurrentGameObject;
  MOD_ForEachMessage(piece, [&](const AI_tdst_Message& m) {
    if (Breaks(m)) IO_LinkedBreakable_Break(piece);
  });
  return MOD_C_Done;
}

void IO_LinkedBreakable_Break(OBJ_tdst_GameObject* piece) {
  MOD_LogCall("IO_LinkedBreakable_Break %u", plat::PtrToWord(piece));
  {
    MOD_ProcFrame frame(piece);
    u8* v = IO_LinkedBreakable_Vars(frame.Instance());
    if (!v) return;
    const i32 state = MOD_GetInt(v, IOLINKBREAK_C_BreakState);
    // Links may form a cycle: when A breaks B and B names A again, this return ends the recursion.
    if (state == IOLINKBREAK_C_Broken) return;
    // A state outside the table has no action: the piece breaks without one.
    if (state >= 0 && state < kNbStates) {
      // One word precedes the elements, so state 2 reads at 64 + 4 + 8 = 76.
      const i32 action = MOD_GetInt(v, IOLINKBREAK_C_BreakActions + 4 + 4 * static_cast<u32>(state));
      MOD_LogCall("AI_EvalFunc_ACTSetAction_C %u %d", plat::PtrToWord(piece), action);
      AI_EvalFunc_ACTSetAction_C(piece, action);
    }
    MOD_SetInt(v, IOLINKBREAK_C_BreakState, IOLINKBREAK_C_Broken);
  }
  IO_LinkedBreakable_BreakLinked(piece);
}

void IO_LinkedBreakable_BreakLinked(OBJ_tdst_GameObject* piece) {
  // The links are copied out first so that this piece's frame is closed before the recursion opens
  // frames on other pieces.
  OBJ_tdst_GameObject* linked[kNbRows * kNbColumns] = {};
  {
    MOD_ProcFrame frame(piece);
    const u8* v = IO_LinkedBreakable_Vars(frame.Instance());
    if (!v) return;
    // Two words precede the elements: column 1, row 2 is element 6, at 4 + 8 + 24 = 36.
    for (i32 i = 0; i < kNbColumns; ++i)
      for (i32 j = 0; j < kNbRows; ++j)
        linked[j + kNbRows * i] =
            MOD_Object(MOD_GetObjectWord(v, IOLINKBREAK_C_LinkedPieces + 8 + 4 * static_cast<u32>(j + kNbRows * i)));
  }
  for (OBJ_tdst_GameObject* o : linked)
    if (o) IO_LinkedBreakable_Break(o);
}
