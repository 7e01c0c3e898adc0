/*
 * Gives compiled model code its error reports, call traces, bit and array look-ups, and changes to
 * an object's dynamics, visual, matrix and animation data. The routines keep no state of their
 * own; the reporting ones hand finished lines to the listener hook when it is set. Those that work
 * on an object test its flags or part pointers first, so a missing part means no change or a
 * neutral answer.
 */
#include "ai/library/ai_model.h"

#include <cstdarg>
#include <cstring>

#include "ai/library/ai_obj.h"
#include "base/log/log.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "platform/crt.h"
#include "platform/pending_trace.h"

void AI_ModelErrorLog(const char* text) {
  LOG_Printf("[Error] AI_ModelErrorReport() - %s\n", text ? text : "");
}

void AI_ModelErrorReport(const char* text, ...) {
  // Logged before the listener test, so the error line appears even when no listener is set.
  AI_ModelErrorLog(text);
  if (!PLAT_gpfn_PendingListener) return;
  char line[320];
  plat::Format(line, sizeof(line), "AI_ModelErrorReport %s", text ? text : "");
  double ignored = 0.0;
  PLAT_gpfn_PendingListener(line, &ignored);
}

void AI_LogCall(const char* format, ...) {
  if (!PLAT_gpfn_PendingListener) return;
  char line[512];
  va_list args;
  va_start(args, format);
  plat::FormatV(line, sizeof(line), format, args);
  va_end(args);
  double ignored = 0.0;
  PLAT_gpfn_PendingListener(line, &ignored);
}

u32 AI_BitsExtract(u32 word, i32 shift, i32 width) {
  const u32 shifted = word >> (static_cast<u32>(shift) & 31u);
  if (width <= 0) return 0;
  // A shift by 32 is undefined in C++, so full widths leave before the mask is built. Example:
  // word 0xABCD, shift 4, width 8 gives 0xABC & 0xFF = 0xBC.
  if (width >= 32) return shifted;
  return shifted & ((1u << width) - 1u);
}

i32 AI_ArrayFindValue(const i32* array, i32 count, i32 value) {
  for (i32 i = 0; array && i < count; ++i)
    if (array[i] == value) return i;
  return -1;
}

i32 AI_DYNSetForcesWord(OBJ_tdst_GameObject* object, i32 value) {
  DYN_tdst_Dynamics* d = object && object->pst_Body ? object->pst_Body->pst_Dyna.get() : nullptr;
  if (d && (d->ul_DynFlags & DYN_C_HasForces) && d->pst_Forces) d->pst_Forces->ul_Word = static_cast<u32>(value);
  return 1;
}

namespace {

OBJ_tdst_Visual* VisualOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return nullptr;
  return OBJ_pst_GetVisual(o);
}

}  // namespace

void AI_VisualShareGraphic(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  OBJ_tdst_Visual* v = VisualOf(object);
  if (!v) return;
  const OBJ_tdst_Visual* s = VisualOf(source);
  GRO_tdst_Object* shown = s ? s->pst_GraphicObject.get() : nullptr;
  // Covers the shared and the both-null case; past it, the new reference is taken before the old
  // one is given up.
  if (shown == v->pst_GraphicObject.get()) return;
  if (shown) GRO_AddRefObject(shown);
  if (v->pst_GraphicObject) GRO_Release(v->pst_GraphicObject);
  v->pst_GraphicObject = shown;
}

void AI_CopyMatrixState(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  constexpr u32 kCopiedTypeBits = 0x01 | 0x02 | 0x04 | 0x08 | 0x40;
  // The step limit ends the walk even if the father links form a ring.
  for (u32 step = 0; object && source && step < OBJ_kMaxFatherChain; ++step) {
    if (object == source || !object->pst_Matrix || !source->pst_Matrix) return;
    MATH_tdst_Matrix* to = OBJ_pst_GetAbsoluteMatrix(object);
    const MATH_tdst_Matrix* from = OBJ_pst_GetAbsoluteMatrix(source);
    // Mixes both type words: with 0x21 on the object and 0x42 on the source, 0x20 is kept and 0x42
    // copied, giving 0x62.
    const u32 type = (to->lType & ~kCopiedTypeBits) | (from->lType & kCopiedTypeBits);
    std::memcpy(MATH_pf_Floats(to), &from->I.x, 16 * sizeof(float));
    to->lType = type;
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ||
        !(source->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy))
      return;
    object = OBJ_GetFather(object);
    source = OBJ_GetFather(source);
  }
}

i32 AI_GetAnimStateByte(OBJ_tdst_GameObject* object, i32 index) {
  // Entry index + 2 of the animation part's words: entries 6 to 9 are the
  // four layer slots, entry 10 the secondary layer; the byte they point to
  // is the layer's flag byte (its item mode, and bit 7 once finished).
  ANI_tdst_Anim* a = object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ? OBJ_pst_GetAnim(object) : nullptr;
  if (!a) return 0;
  const i32 entry = index + 2;
  const ANI_tdst_Layer* layer = nullptr;
  if (entry >= 6 && entry <= 9)
    layer = ANI_pst_GetLayer(a, static_cast<u32>(entry - 6));
  else if (entry == 10)
    layer = a->pst_SecondaryLayer.get();
  return layer ? static_cast<i32>(layer->uw_Flags & 0xFF) : 0;
}
