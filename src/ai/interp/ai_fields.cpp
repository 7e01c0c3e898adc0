// The compound-value fields: parts of vectors, messages and of an object's
// extra part, left on the stack as references.
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"

namespace {

u8 g_scratch[64];

i16 Row(i32 typeId) { return static_cast<i16>(AI_gaw_IdToRow[typeId]); }

// The top entry now stands for the field at offset of the value it points at.
AI_tdst_Node* InPlace(AI_tdst_Node* node, u32 offset, i32 typeId) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  if (!top) {
    AI_ReportStackFault("empty");
    return node + 1;
  }
  const i16 row = Row(typeId);
  // A reference holds a whole value of its row and no more: a field past
  // that value's end is refused (a zeroed value stands in for it).
  if (offset + AI_TypeRowSize(row) > AI_TypeRowSize(top->w_Row)) {
    LOG_Printf("[Error] AI_EvalCat_Field() - field at %u of a %d-byte value, refused\n", offset,
               AI_TypeRowSize(top->w_Row));
    std::memset(g_scratch, 0, sizeof(g_scratch));
    top->w_Row = row;
    top->pv_Value = g_scratch;
    top->ul_Room = AI_TypeRowSize(top->w_Row);
    std::memset(AI_gac_StackValues + AI_gi_StackOffset - AI_C_SlotSize, 0, AI_TypeRowSize(row));
    return node + 1;
  }
  u8* field = top->pv_Value + offset;
  u8* slot = AI_gac_StackValues + AI_gi_StackOffset - AI_C_SlotSize;
  top->w_Row = row;
  top->pv_Value = field;
  top->ul_Room = AI_TypeRowSize(top->w_Row);
  std::memmove(slot, field, AI_TypeRowSize(row));
  return node + 1;
}

// The field at offset of the extra part of the object on top, pushed in its
// place; a zeroed scratch value for an object without the extra part.
AI_tdst_Node* Extra(AI_tdst_Node* node, u32 offset, i32 typeId) {
  u8 v[64];
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  OBJ_tdst_GameObject* o = AI_ObjectFromWord(w);
  u8* at;
  if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraData) && o->pst_Behaviour && o->pst_Behaviour->pst_ExtraData) {
    at = reinterpret_cast<u8*>(o->pst_Behaviour->pst_ExtraData.get()) + offset;
  } else {
    std::memset(g_scratch, 0, sizeof(g_scratch));
    at = g_scratch;
  }
  AI_PushValueRef({Row(typeId), at, AI_TypeRowSize(Row(typeId))});
  return node + 1;
}

}  // namespace

#define FIELD(name) AI_tdst_Node* AI_EvalField_##name(AI_tdst_Node* node)

FIELD(VecX) { return InPlace(node, 0, AI_C_Type_Float); }
FIELD(VecY) { return InPlace(node, 4, AI_C_Type_Float); }
FIELD(VecZ) { return InPlace(node, 8, AI_C_Type_Float); }
FIELD(MsgSender) { return InPlace(node, 0, AI_C_Type_GameObject); }
FIELD(MsgObject) { return InPlace(node, 4, AI_C_Type_GameObject); }
FIELD(MsgVector1) { return InPlace(node, 8, AI_C_Type_Vector); }
FIELD(MsgVector2) { return InPlace(node, 20, AI_C_Type_Vector); }
FIELD(MsgFloat1) { return InPlace(node, 32, AI_C_Type_Float); }
FIELD(MsgFloat2) { return InPlace(node, 36, AI_C_Type_Float); }
FIELD(MsgType) { return InPlace(node, 40, AI_C_Type_Int); }
FIELD(MsgValue) { return InPlace(node, 44, AI_C_Type_Int); }
FIELD(MsgId) { return InPlace(node, 48, AI_C_Type_Int); }
FIELD(ExtraInt0) { return Extra(node, 0, AI_C_Type_Int); }
FIELD(ExtraInt1) { return Extra(node, 4, AI_C_Type_Int); }
FIELD(ExtraInt2) { return Extra(node, 8, AI_C_Type_Int); }
FIELD(ExtraFloat0) { return Extra(node, 12, AI_C_Type_Float); }
FIELD(ExtraFloat1) { return Extra(node, 16, AI_C_Type_Float); }
FIELD(ExtraVector0) { return Extra(node, 20, AI_C_Type_Vector); }
FIELD(ExtraVector1) { return Extra(node, 32, AI_C_Type_Vector); }
FIELD(ExtraObject0) { return Extra(node, 44, AI_C_Type_GameObject); }
FIELD(ExtraObject1) { return Extra(node, 48, AI_C_Type_GameObject); }
FIELD(ExtraNetwork0) { return Extra(node, 52, AI_C_Type_Network); }
FIELD(ExtraNetwork1) { return Extra(node, 56, AI_C_Type_Network); }
FIELD(ExtraText0) { return Extra(node, 60, AI_C_Type_TextRef); }
FIELD(ExtraText1) { return Extra(node, 68, AI_C_Type_TextRef); }
FIELD(ExtraInt3) { return Extra(node, 76, AI_C_Type_Int); }
FIELD(ExtraInt4) { return Extra(node, 84, AI_C_Type_Int); }

#define ROW(id, name) {id, 0, AI_EvalField_##name, nullptr}

const AI_tdst_TableRow AI_gast_Fields[] = {
    ROW(512, VecX),          ROW(513, VecY),          ROW(514, VecZ),          ROW(515, MsgSender),
    ROW(521, MsgObject),     ROW(517, MsgVector1),    ROW(518, MsgVector2),    ROW(519, MsgFloat1),
    ROW(520, MsgFloat2),     ROW(522, MsgType),       ROW(523, MsgValue),      ROW(516, MsgId),
    ROW(550, ExtraInt0),     ROW(551, ExtraInt1),     ROW(552, ExtraInt2),     ROW(553, ExtraFloat0),
    ROW(554, ExtraFloat1),   ROW(555, ExtraVector0),  ROW(556, ExtraVector1),  ROW(557, ExtraObject0),
    ROW(558, ExtraObject1),  ROW(559, ExtraNetwork0), ROW(560, ExtraNetwork1), ROW(561, ExtraText0),
    ROW(562, ExtraText1),    ROW(564, ExtraInt3),     ROW(563, ExtraInt4),
};
const i32 AI_gi_NbFields = static_cast<i32>(sizeof(AI_gast_Fields) / sizeof(AI_gast_Fields[0]));
static_assert(sizeof(AI_gast_Fields) / sizeof(AI_gast_Fields[0]) == 27);
