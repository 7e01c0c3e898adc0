// Screen-element sets: the type operations, the common element behaviour
// (flash clock, pass colours) and the script operations that reach one
// element by the set's effect key and its slot.
#include "effects/gfx/gfx_screen_set.h"

#include <cstring>
#include <new>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/system/clock.h"
#include "effects/gfx/gfx_screen_object.h"
#include "effects/gfx/gfx_screen_quad.h"

// ---------------------------------------------------------------------------
// The element base.

void* GFX_CScreenElement::operator new(size_t size) {
  // Every element class inherits this pair, so memory taken here must go back through MEM_Free,
  // which the matching delete does.
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void GFX_CScreenElement::operator delete(void* p) { MEM_Free(p); }

GFX_CScreenElement::GFX_CScreenElement(u32 flags) : ul_Flags(flags) {}
GFX_CScreenElement::~GFX_CScreenElement() = default;
// These defaults let the script operations call any element: a class without a value or parameters
// returns 0 or ignores the call.
float GFX_CScreenElement::GetValue() { return 0.0f; }
void GFX_CScreenElement::SetValue(float) {}
void GFX_CScreenElement::SetParams4(float, float, float, float) {}
void GFX_CScreenElement::SetRect(float, float, float, float, i8, i8) {}

// Moves the flash level up for half a second, then down to 0, and then stops the clock. The level
// is kept in the element, and the drawing passes read it.
void GFX_CScreenElement::StepFlash() {
  constexpr u32 kLooks = GFX_C_Element_FlashLookA | GFX_C_Element_FlashLookB;
  // While the clock stands still the look bits are cleared at each step, so a look must be set in
  // the same frame as the timer is started, or the next render drops it.
  if (!st_FlashClock.b_Running) {
    uc_Flash = 0;
    ul_Flags &= ~kLooks;
    return;
  }
  // A whole 0-255 sweep takes half a second.
  const u8 step = static_cast<u8>(static_cast<i32>(ENG_gf_FrameTime * 255.0f / 0.5f + 0.5f));
  // Half a second in clock ticks. The turn from rising to falling follows the clock, while the
  // amount per step follows the frame time.
  const u64 half = zor::Clock::GetInstance()->GetTicksPerSecond() / 2;
  if (st_FlashClock.GetTicks() < half) {
    // Added in a wider type so that the sum can pass 255 and be capped; 250 + 17 stays at 255
    // instead of wrapping.
    const i32 level = uc_Flash + step;
    uc_Flash = static_cast<u8>(level > 255 ? 255 : level);
    return;
  }
  const i32 level = uc_Flash - step;
  // The signed result shows when the level would drop below 0. Resetting the stopwatch ends the
  // flash, and the looks go with it.
  if (level <= 0) {
    st_FlashClock = Stopwatch{};
    uc_Flash = 0;
    ul_Flags &= ~kLooks;
    return;
  }
  uc_Flash = static_cast<u8>(level);
}

u8 GFX_ElementSetAlphaByte(const GFX_tdst_ElementSet* set) {
  const float a = set->f_Alpha;
  // The negated test also sends NaN to 0. Values in between are truncated, so 0.5 gives 127.
  if (!(a > 0.0f)) return 0;
  if (a >= 1.0f) return 255;
  return static_cast<u8>(static_cast<i32>(a * 255.0f));
}

// Multiplies opacity, level and scale as bytes and returns the product in the alpha byte, with the
// colour bits zero for the caller to fill.
u32 GFX_CScreenElement::PassColor(const GFX_tdst_ElementSet* set, u8 level, u8 scale) {
  u32 a = GFX_ElementSetAlphaByte(set);
  // Counting 255 as 256 makes a full factor leave the others unchanged: 255 x 256 x 256 gives
  // alpha 255. With level and scale at 128 the result is 63. Small products drop to 0, which
  // callers take as a pass to skip.
  a *= level == 255 ? 256u : level;
  a *= scale == 255 ? 256u : scale;
  return (a & 0xFFFF0000u) << 8;
}

// ---------------------------------------------------------------------------
// Type operations.

void* GFX_ElementSetCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_ElementSet)); }

// Deletes the elements but not the set's own block. The slots are cleared, so a second call finds
// nothing to delete.
void GFX_ElementSetDestroy(void* data) {
  auto* set = static_cast<GFX_tdst_ElementSet*>(data);
  if (!set) return;
  for (GFX_CScreenElement*& e : set->apst_Elements) {
    delete e;
    e = nullptr;
  }
}

i32 GFX_ElementSetRender(void* data) {
  auto* set = static_cast<GFX_tdst_ElementSet*>(data);
  if (!set) return 1;
  // All clocks step before anything is drawn, hidden elements included, so a flash runs out even
  // while its element is not visible.
  for (GFX_CScreenElement* e : set->apst_Elements)
    if (e) e->StepFlash();
  for (GFX_CScreenElement* e : set->apst_Elements)
    if (e && (e->ul_Flags & GFX_C_Element_Visible)) e->Update(set);
  return 1;
}

// ---------------------------------------------------------------------------
// Script operations.

namespace {

// The element of the slot; null without a set, outside the slot array or for
// an empty slot.
GFX_CScreenElement* Element(i32 key, i32 slot) {
  // Checked before the lookup, so a bad slot never indexes the array. The operations below then
  // read as 0 or do nothing.
  if (slot < 0 || slot >= static_cast<i32>(GFX_C_ElementSlots)) return nullptr;
  GFX_tdst_ElementSet* set = GFX_ElementSetFind(key);
  return set ? set->apst_Elements[slot] : nullptr;
}

}  // namespace

u32 GFX_ElementGetFlags(OBJ_tdst_GameObject*, i32 key, i32 slot) {
  GFX_CScreenElement* e = Element(key, slot);
  return e ? e->ul_Flags : 0;
}

void GFX_ElementSetFlags(OBJ_tdst_GameObject*, i32 key, i32 slot, u32 bits, u32 mask) {
  // The mask says what to clear, and bits are then added whether or not the mask covers them:
  // flags 0x16 with mask 0x06 and bits 0x01 become 0x11.
  if (GFX_CScreenElement* e = Element(key, slot)) e->ul_Flags = bits | (e->ul_Flags & ~mask);
}

float GFX_ElementGetRatio(OBJ_tdst_GameObject*, i32 key, i32 slot) {
  GFX_CScreenElement* e = Element(key, slot);
  return e ? e->f_Ratio : 0.0f;
}

void GFX_ElementSetRatio(OBJ_tdst_GameObject*, i32 key, i32 slot, float value) {
  // Stored without limits; each class deals with values outside 0 to 1 in its own way.
  if (GFX_CScreenElement* e = Element(key, slot)) e->f_Ratio = value;
}

float GFX_ElementGetShift(OBJ_tdst_GameObject*, i32 key, i32 slot) {
  GFX_CScreenElement* e = Element(key, slot);
  return e ? e->f_Shift : 0.0f;
}

void GFX_ElementSetShift(OBJ_tdst_GameObject*, i32 key, i32 slot, float value) {
  if (GFX_CScreenElement* e = Element(key, slot)) e->f_Shift = value;
}

void GFX_ElementSetBytes(OBJ_tdst_GameObject*, i32 key, i32 slot, i32 highlight, i32 intensity, i32 flash) {
  GFX_CScreenElement* e = Element(key, slot);
  if (!e) return;
  // Narrowed to a signed byte, so -1 still means no material and indices above 127 do not fit. The
  // intensity is clamped instead: 300 becomes 255.
  e->c_HighlightMaterial = static_cast<i8>(highlight);
  e->uc_Intensity = static_cast<u8>(intensity < 0 ? 0 : intensity > 255 ? 255 : intensity);
  e->c_FlashMaterial = static_cast<i8>(flash);
}

void GFX_ElementStartTimer(OBJ_tdst_GameObject*, i32 key, i32 slot) {
  // The flash level itself is not reset, so a restart during the fall rises again from the current
  // level.
  if (GFX_CScreenElement* e = Element(key, slot)) e->st_FlashClock.Restart();
}

float GFX_ElementGetValue(OBJ_tdst_GameObject*, i32 key, i32 slot) {
  GFX_CScreenElement* e = Element(key, slot);
  return e ? e->GetValue() : 0.0f;
}

void GFX_ElementSetValue(OBJ_tdst_GameObject*, i32 key, i32 slot, float value) {
  if (GFX_CScreenElement* e = Element(key, slot)) e->SetValue(value);
}

void GFX_ElementSetParams4(OBJ_tdst_GameObject*, i32 key, i32 slot, float a, float b, float c, float d) {
  if (GFX_CScreenElement* e = Element(key, slot)) e->SetParams4(a, b, c, d);
}

void GFX_ElementSetRect(OBJ_tdst_GameObject*, i32 key, i32 slot, float x, float y, float w, float h,
                        i32 mainMaterial, i32 secondMaterial) {
  if (GFX_CScreenElement* e = Element(key, slot))
    e->SetRect(x, y, w, h, static_cast<i8>(mainMaterial), static_cast<i8>(secondMaterial));
}

// Takes ownership of the element in every case: it goes into the slot or is deleted when the set
// or slot does not exist. Callers must not use the pointer to clean up afterwards.
void GFX_ElementSetSlot(OBJ_tdst_GameObject*, i32 key, i32 slot, GFX_CScreenElement* element) {
  GFX_tdst_ElementSet* set =
      slot >= 0 && slot < static_cast<i32>(GFX_C_ElementSlots) ? GFX_ElementSetFind(key) : nullptr;
  if (!set) {
    delete element;
    return;
  }
  // The previous occupant is deleted first, so the element passed in must not be the one already
  // in the slot. Passing null empties the slot.
  delete set->apst_Elements[slot];
  set->apst_Elements[slot] = element;
}

void GFX_CreateObjectElement1(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags) {
  // The caller is both the script's object and the one drawn. The element keeps just a pointer to
  // it and does not own it.
  GFX_ElementSetSlot(caller, key, slot, new GFX_CObjectElement1(flags, caller));
}

void GFX_CreateObjectElement2(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags) {
  GFX_ElementSetSlot(caller, key, slot, new GFX_CObjectElement2(flags, caller));
}

void GFX_CreateObjectElement3(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float uStart, float uEnd) {
  GFX_ElementSetSlot(caller, key, slot, new GFX_CObjectElement3(flags, caller, uStart, uEnd));
}

// The element is built before the slot is looked up; with a bad key or slot GFX_ElementSetSlot
// deletes it at once. Materials are narrowed to signed bytes, which keeps -1.
#define GFX_CREATE_QUAD(n)                                                                                     \
  void GFX_CreateQuadElement##n(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float x, float y,  \
                                float w, float h, i32 mainMaterial, i32 secondMaterial) {                      \
    GFX_ElementSetSlot(caller, key, slot,                                                                      \
                       new GFX_CQuadElement##n(flags, x, y, w, h, static_cast<i8>(mainMaterial),               \
                                               static_cast<i8>(secondMaterial)));                              \
  }
GFX_CREATE_QUAD(1)
GFX_CREATE_QUAD(2)
GFX_CREATE_QUAD(3)
GFX_CREATE_QUAD(4)
#undef GFX_CREATE_QUAD
