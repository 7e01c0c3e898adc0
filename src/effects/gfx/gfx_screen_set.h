// Screen-element sets (effect type 24): up to 64 two-dimensional screen
// elements (gauges, icons, pie wipes, textured quads, game objects drawn at a
// screen place) that the game-interface scripts build into the numbered
// slots of one effect, change in place and see drawn in the screen-overlay
// pass.
//
// Elements live in engine memory: new and delete go through the default
// allocator. A set owns its elements.
#pragma once
#include <cstddef>

#include "base/clock/stopwatch.h"
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct GFX_tdst_ElementSet;

// Element flag bits common to every class.
constexpr u32 GFX_C_Element_Visible = 0x1;
constexpr u32 GFX_C_Element_FlashLookA = 0x10000;
constexpr u32 GFX_C_Element_FlashLookB = 0x20000;

// The base of every screen element.
class GFX_CScreenElement {
 public:
  explicit GFX_CScreenElement(u32 flags);
  virtual ~GFX_CScreenElement();
  // Draws the element (every concrete class defines it).
  virtual void Update(GFX_tdst_ElementSet* set) = 0;
  virtual float GetValue();
  virtual void SetValue(float value);
  virtual void SetParams4(float a, float b, float c, float d);
  virtual void SetRect(float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);

  // One flash step of a frame: a flash brightens for half a second after
  // its clock starts, then fades out at the same speed.
  void StepFlash();
  // A colour whose alpha byte is the set's opacity x level x scale (255
  // counting as 256/256) and whose colour bytes are 0.
  static u32 PassColor(const GFX_tdst_ElementSet* set, u8 level, u8 scale);

  static void* operator new(size_t size);
  static void operator delete(void* p);

  u32 ul_Flags;
  float f_Ratio = 0.0f;
  float f_Shift = 0.0f;
  u8 uc_Intensity = 255;
  u8 uc_Flash = 0;
  i8 c_FlashMaterial = -1;
  i8 c_HighlightMaterial = -1;
  Stopwatch st_FlashClock;
};

constexpr u32 GFX_C_ElementSlots = 64;

// The type data of an effect of type 24, created zero-filled.
struct GFX_tdst_ElementSet {
  MATH_tdst_Vector st_Position;  // vector 24200: x, y fractions of the viewport; z a depth
  float f_Spare;                 // float 24000: kept, read by nothing
  float f_Alpha;                 // float 24001: opacity of the whole set, 0 to 1
  GFX_CScreenElement* apst_Elements[GFX_C_ElementSlots];
};
static_assert(offsetof(GFX_tdst_ElementSet, f_Spare) == 12);
static_assert(offsetof(GFX_tdst_ElementSet, f_Alpha) == 16);

// The set's opacity as a byte (0 at or below 0, 255 at or above 1).
u8 GFX_ElementSetAlphaByte(const GFX_tdst_ElementSet* set);
// A float truncated toward zero as the processor does it: outside the int
// range (and for NaN) the lowest int.
inline i32 GFX_Truncate(float f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return static_cast<i32>(0x80000000u);
  return static_cast<i32>(f);
}
// A colour with a grey of half its alpha added (0x80 is full brightness).
inline u32 GFX_ElementGrey(u32 color) {
  const u32 g = (color >> 24) >> 1;
  return color | g | (g << 8) | (g << 16);
}

// Type operations called by the effect manager (on a GFX_tdst_ElementSet).
// A new zero-filled set.
void* GFX_ElementSetCreate();
// Deletes every element of the set.
void GFX_ElementSetDestroy(void* set);
// Steps every element's flash, then draws the visible ones; always 1.
i32 GFX_ElementSetRender(void* set);

// The set of the type-24 effect with that key in the list the key selects on
// the current world; null when there is none.
GFX_tdst_ElementSet* GFX_ElementSetFind(i32 key);
// The set owner and the effect flags of the set being drawn (the effect
// manager's current effect); null and 0 outside a draw.
OBJ_tdst_GameObject* GFX_ElementSetOwner();
u32 GFX_ElementSetEffectFlags();

// Script operations: the set is the type-24 effect with that key in the list
// the key selects on the current world. With no such set, or a slot outside
// 0-63 or empty, setters do nothing and getters return 0.
u32 GFX_ElementGetFlags(OBJ_tdst_GameObject* caller, i32 key, i32 slot);
void GFX_ElementSetFlags(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 bits, u32 mask);
float GFX_ElementGetRatio(OBJ_tdst_GameObject* caller, i32 key, i32 slot);
void GFX_ElementSetRatio(OBJ_tdst_GameObject* caller, i32 key, i32 slot, float value);
float GFX_ElementGetShift(OBJ_tdst_GameObject* caller, i32 key, i32 slot);
void GFX_ElementSetShift(OBJ_tdst_GameObject* caller, i32 key, i32 slot, float value);
void GFX_ElementSetBytes(OBJ_tdst_GameObject* caller, i32 key, i32 slot, i32 highlight, i32 intensity, i32 flash);
void GFX_ElementStartTimer(OBJ_tdst_GameObject* caller, i32 key, i32 slot);
float GFX_ElementGetValue(OBJ_tdst_GameObject* caller, i32 key, i32 slot);
void GFX_ElementSetValue(OBJ_tdst_GameObject* caller, i32 key, i32 slot, float value);
void GFX_ElementSetParams4(OBJ_tdst_GameObject* caller, i32 key, i32 slot, float a, float b, float c, float d);
void GFX_ElementSetRect(OBJ_tdst_GameObject* caller, i32 key, i32 slot, float x, float y, float w, float h,
                        i32 mainMaterial, i32 secondMaterial);
// Puts the element into the slot, deleting the one it replaces; with no set
// or a slot outside the array the element is deleted at once.
void GFX_ElementSetSlot(OBJ_tdst_GameObject* caller, i32 key, i32 slot, GFX_CScreenElement* element);

// Creation: one element constructed and handed to GFX_ElementSetSlot. The
// object elements draw the calling object.
void GFX_CreateObjectElement1(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags);
void GFX_CreateObjectElement2(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags);
void GFX_CreateObjectElement3(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float uStart, float uEnd);
void GFX_CreateQuadElement1(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float x, float y, float w,
                            float h, i32 mainMaterial, i32 secondMaterial);
void GFX_CreateQuadElement2(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float x, float y, float w,
                            float h, i32 mainMaterial, i32 secondMaterial);
void GFX_CreateQuadElement3(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float x, float y, float w,
                            float h, i32 mainMaterial, i32 secondMaterial);
void GFX_CreateQuadElement4(OBJ_tdst_GameObject* caller, i32 key, i32 slot, u32 flags, float x, float y, float w,
                            float h, i32 mainMaterial, i32 secondMaterial);
