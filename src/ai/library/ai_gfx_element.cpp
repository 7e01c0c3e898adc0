/*
 * Connects script calls to the functions that build and change screen elements. An element is
 * addressed by an effect key and a slot, which come first in the script call and are therefore
 * taken last. The applied object is taken before the arguments, unlike in the effect handlers of
 * ai_gfx.cpp. Calls of the same shape share one template, which gets the library function as its
 * template argument; calls with other argument lists have their own handler.
 */
#include "ai/library/ai_gfx_element.h"

#include "ai/library/ai_frame.h"
#include "effects/gfx/gfx_screen_set.h"

using namespace ailib;

namespace {

// The effect key and the slot, taken last (they are the first arguments).
struct Address {
  i32 key, slot;
};
// The slot must be taken first. A braced Address{AI_TakeInt(), AI_TakeInt()} would run left to
// right and put the slot into key.
Address TakeAddress() {
  Address a;
  a.slot = AI_TakeInt();
  a.key = AI_TakeInt();
  return a;
}

// The seven construction values of a quad element, then its place.
template <void (*Create)(OBJ_tdst_GameObject*, i32, i32, u32, float, float, float, float, i32, i32)>
AI_tdst_Node* CreateQuad(AI_tdst_Node* node) {
  // The script order is key, slot, flags, x, y, w, h, main, second. The takes below are its exact
  // reverse, and the Create call puts the values back in order.
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 second = AI_TakeInt();
  const i32 main = AI_TakeInt();
  const float h = AI_TakeFloat();
  const float w = AI_TakeFloat();
  const float y = AI_TakeFloat();
  const float x = AI_TakeFloat();
  const u32 flags = static_cast<u32>(AI_TakeInt());
  const Address a = TakeAddress();
  Create(o, a.key, a.slot, flags, x, y, w, h, main, second);
  return Next(node);
}

// A float of an element: read, or set from the value taken before the place.
template <float (*Get)(OBJ_tdst_GameObject*, i32, i32)>
AI_tdst_Node* GetFloat(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const Address a = TakeAddress();
  AI_PushFloat(Get(o, a.key, a.slot));
  return Next(node);
}
template <void (*Set)(OBJ_tdst_GameObject*, i32, i32, float)>
AI_tdst_Node* SetFloat(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The value is the last script argument, so it has to be taken before the address; swapped, the
  // slot would be read from the value.
  const float v = AI_TakeFloat();
  const Address a = TakeAddress();
  Set(o, a.key, a.slot, v);
  return Next(node);
}

// An object element made with its flags.
template <void (*Create)(OBJ_tdst_GameObject*, i32, i32, u32)>
AI_tdst_Node* CreateWithFlags(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 flags = static_cast<u32>(AI_TakeInt());
  const Address a = TakeAddress();
  Create(o, a.key, a.slot, flags);
  return Next(node);
}

}  // namespace

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(GFXElementGetFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const Address a = TakeAddress();
  AI_PushInt(static_cast<i32>(GFX_ElementGetFlags(o, a.key, a.slot)));
  return Next(node);
}
H(GFXElementSetFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The script gives bits and then mask, so mask is taken first.
  const u32 mask = static_cast<u32>(AI_TakeInt());
  const u32 bits = static_cast<u32>(AI_TakeInt());
  const Address a = TakeAddress();
  GFX_ElementSetFlags(o, a.key, a.slot, bits, mask);
  return Next(node);
}
H(GFXElementGetRatio) { return GetFloat<GFX_ElementGetRatio>(node); }
H(GFXElementSetRatio) { return SetFloat<GFX_ElementSetRatio>(node); }
// The Aux handlers read and write what the library calls the shift.
H(GFXElementGetAux) { return GetFloat<GFX_ElementGetShift>(node); }
H(GFXElementSetAux) { return SetFloat<GFX_ElementSetShift>(node); }
H(GFXCreateObjectElement1) { return CreateWithFlags<GFX_CreateObjectElement1>(node); }
H(GFXCreateObjectElement2) { return CreateWithFlags<GFX_CreateObjectElement2>(node); }
// Two floats follow the flags here, so CreateWithFlags does not fit; uEnd is last in the script
// and is taken first.
H(GFXCreateObjectElement3) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float uEnd = AI_TakeFloat();
  const float uStart = AI_TakeFloat();
  const u32 flags = static_cast<u32>(AI_TakeInt());
  const Address a = TakeAddress();
  GFX_CreateObjectElement3(o, a.key, a.slot, flags, uStart, uEnd);
  return Next(node);
}
H(GFXCreateQuadElement3) { return CreateQuad<GFX_CreateQuadElement3>(node); }
H(GFXCreateQuadElement1) { return CreateQuad<GFX_CreateQuadElement1>(node); }
H(GFXCreateQuadElement2) { return CreateQuad<GFX_CreateQuadElement2>(node); }
H(GFXCreateQuadElement4) { return CreateQuad<GFX_CreateQuadElement4>(node); }
// The three byte values come as floats, truncated toward zero.
H(GFXElementSetBytes) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The script order is highlight, intensity, flash. A value of 2.9 arrives as 2.
  const i32 flash = GFX_Truncate(AI_TakeFloat());
  const i32 intensity = GFX_Truncate(AI_TakeFloat());
  const i32 highlight = GFX_Truncate(AI_TakeFloat());
  const Address a = TakeAddress();
  GFX_ElementSetBytes(o, a.key, a.slot, highlight, intensity, flash);
  return Next(node);
}
H(GFXElementStartTimer) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const Address a = TakeAddress();
  GFX_ElementStartTimer(o, a.key, a.slot);
  return Next(node);
}
H(GFXElementGetValue) { return GetFloat<GFX_ElementGetValue>(node); }
H(GFXElementSetValue) { return SetFloat<GFX_ElementSetValue>(node); }
H(GFXElementSetParams4) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float d = AI_TakeFloat();
  const float c = AI_TakeFloat();
  const float b = AI_TakeFloat();
  // Named a0 because a holds the key and slot.
  const float a0 = AI_TakeFloat();
  const Address a = TakeAddress();
  GFX_ElementSetParams4(o, a.key, a.slot, a0, b, c, d);
  return Next(node);
}
// Takes the same values as CreateQuad but without flags, so the two lists must be kept in step by
// hand.
H(GFXElementSetRect) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 second = AI_TakeInt();
  const i32 main = AI_TakeInt();
  const float h = AI_TakeFloat();
  const float w = AI_TakeFloat();
  const float y = AI_TakeFloat();
  const float x = AI_TakeFloat();
  const Address a = TakeAddress();
  GFX_ElementSetRect(o, a.key, a.slot, x, y, w, h, main, second);
  return Next(node);
}
