/*
 * Lets scripts pack, split and blend 32-bit colours, edit the light an object carries, and switch
 * one default drawing flag. Colour handlers work on the value stack alone, while light handlers
 * first take the applied object and reach its light through LightOf. Arguments are popped even
 * when there is no light, so the stack stays balanced; getters then answer 0. Distances are read
 * and written only for the light kinds that HasDistances accepts.
 */
#include "ai/library/ai_color.h"

#include "ai/library/ai_frame.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/light/light.h"

using namespace ailib;

namespace {

constexpr u32 kDrawFlag = 0x4000;

// The light of an object with identity 0x10, or null.
LIGHT_tdst_Light* LightOf(OBJ_tdst_GameObject* o) {
  // The light hangs off the behaviour, so that pointer is tested too; the result can still be null
  // if no light is attached.
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Behaviour) return nullptr;
  return reinterpret_cast<LIGHT_tdst_Light*>(o->pst_Behaviour->pst_Light.get());
}

// Kinds 0 (point), 2 (spot) and 3 have the distance fields.
bool HasDistances(const LIGHT_tdst_Light* l) {
  // The low four bits of the flag word are the kind: flags 0x12 give kind 2, which has distances.
  const u32 kind = l->ul_Flags & 0xF;
  return kind == 0 || kind == 2 || kind == 3;
}

}  // namespace

u32 AI_EvalFunc_COLORMake_C(i32 c0, i32 c1, i32 c2, i32 c3) {
  // Each part is masked before shifting so that it cannot spill into its neighbours: 1, 2, 3, 4
  // give 0x04030201, and 256 counts as 0.
  return (static_cast<u32>(c0) & 0xFF) | (static_cast<u32>(c1) & 0xFF) << 8 | (static_cast<u32>(c2) & 0xFF) << 16 |
         (static_cast<u32>(c3) & 0xFF) << 24;
}

void AI_EvalFunc_LIGHTSetDistances_C(OBJ_tdst_GameObject* object, float first, float range) {
  LIGHT_tdst_Light* l = LightOf(object);
  if (!l || !HasDistances(l)) return;
  // A negative argument keeps the old distance, so -1 and 50 change f_Far alone.
  if (first >= 0.0f) l->f_Near = first;
  if (range >= 0.0f) l->f_Far = range;
}

void AI_EvalFunc_LIGHTSetFlag_C(OBJ_tdst_GameObject* object, i32 bit, i32 bOn) {
  LIGHT_tdst_Light* l = LightOf(object);
  if (!l) return;
  // The bit number wraps at 32, so 33 acts as 1; an unmasked shift by 32 or more would be
  // undefined. Bits 0 to 3 also hold the kind, so changing one can alter what HasDistances
  // answers.
  const u32 mask = 1u << (bit & 31);
  if (bOn) l->ul_Flags |= mask;
  else l->ul_Flags &= ~mask;
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// The colour handlers leave the applied pair.
H(COLORMake) {
  const i32 c3 = AI_TakeInt();
  const i32 c2 = AI_TakeInt();
  const i32 c1 = AI_TakeInt();
  const i32 c0 = AI_TakeInt();
  AI_PushInt(static_cast<i32>(AI_EvalFunc_COLORMake_C(c0, c1, c2, c3)));
  return Next(node);
}
H(COLORGetByte0) {
  AI_PushInt(AI_TakeInt() & 0xFF);
  return Next(node);
}
H(COLORGetByte1) {
  AI_PushInt(static_cast<i32>((static_cast<u32>(AI_TakeInt()) >> 8) & 0xFF));
  return Next(node);
}
H(COLORGetByte2) {
  AI_PushInt(static_cast<i32>((static_cast<u32>(AI_TakeInt()) >> 16) & 0xFF));
  return Next(node);
}
H(COLORBlend) {
  float t = AI_TakeFloat();
  const u32 b = static_cast<u32>(AI_TakeInt());
  const u32 a = static_cast<u32>(AI_TakeInt());
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  AI_PushInt(static_cast<i32>(COLOR_Blend(a, b, t)));
  return Next(node);
}
H(COLORBlack) {
  // Only the top byte is set, the one COLORMake fills from c3.
  AI_PushInt(static_cast<i32>(0xFF000000u));
  return Next(node);
}

// The light handlers take and reset the applied pair.
H(LIGHTGetColor) {
  LIGHT_tdst_Light* l = LightOf(TakeApplied());
  AI_PushInt(l ? static_cast<i32>(l->ul_Color) : 0);
  return Next(node);
}
H(LIGHTSetColor) {
  LIGHT_tdst_Light* l = LightOf(TakeApplied());
  const u32 colour = static_cast<u32>(AI_TakeInt());
  if (l) l->ul_Color = colour;
  return Next(node);
}
H(LIGHTSetDistances) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Range is popped in its own statement because C++ does not fix the order in which call
  // arguments are evaluated.
  const float range = AI_TakeFloat();
  AI_EvalFunc_LIGHTSetDistances_C(o, AI_TakeFloat(), range);
  return Next(node);
}
H(LIGHTGetFirstDistance) {
  LIGHT_tdst_Light* l = LightOf(TakeApplied());
  AI_PushFloat(l && HasDistances(l) ? l->f_Near : 0.0f);
  return Next(node);
}
H(LIGHTGetRange) {
  LIGHT_tdst_Light* l = LightOf(TakeApplied());
  AI_PushFloat(l && HasDistances(l) ? l->f_Far : 0.0f);
  return Next(node);
}
H(LIGHTSetFlag) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 on = AI_TakeInt();
  AI_EvalFunc_LIGHTSetFlag_C(o, AI_TakeInt(), on);
  return Next(node);
}
H(LIGHTTestFlag) {
  LIGHT_tdst_Light* l = LightOf(TakeApplied());
  const i32 bit = AI_TakeInt();
  AI_PushInt(l && (l->ul_Flags >> (bit & 31)) & 1 ? 1 : 0);
  return Next(node);
}

// The default drawing flags of the current display context; leaves the
// applied pair.
H(LIGHTSetDrawFlag) {
  const i32 value = AI_TakeInt();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) {
    AI_PushInt(0);
    return Next(node);
  }
  const i32 before = (dd->ul_DefaultDrawMask & kDrawFlag) ? 1 : 0;
  // Values other than 0 and 1 change nothing, so 2 simply queries the state.
  if (value == 1) dd->ul_DefaultDrawMask |= kDrawFlag;
  else if (value == 0) dd->ul_DefaultDrawMask &= ~kDrawFlag;
  AI_PushInt(before);
  return Next(node);
}

H(Drop3) {
  for (int i = 0; i < 3; ++i) AI_PopEntry();
  return Next(node);
}

H(ReturnZero) {
  AI_PopEntry();
  AI_PushInt(0);
  return Next(node);
}
