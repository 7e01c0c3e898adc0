// Object screen elements: the calling game object's own visual drawn inside
// a screen-element set, at the set's place, faded with the set's opacity and,
// by class, faded by the ratio or scrolled through its texture by it.
#pragma once
#include "effects/gfx/gfx_screen_set.h"

struct GRO_tdst_MaterialLayer;
struct GRO_tdst_Object;

// Element flag bits of the object classes.
constexpr u32 GFX_C_Object_Rotate = 0x10;      // the shift turns the object about its own Y axis
constexpr u32 GFX_C_Object_AllLayers = 0x100;  // every layer faded by the factor, not only the last
constexpr u32 GFX_C_Object_Depth14 = 0x1000;   // screen depth x 1.4142135 (with 0x2000: x 4)
constexpr u32 GFX_C_Object_Depth2 = 0x2000;    // screen depth x 2
// Effect flag of the set: its position is a screen place, not a world offset.
constexpr u32 GFX_C_Flag_ScreenPlacement = 0x0100;

class GFX_CObjectElement : public GFX_CScreenElement {
 public:
  GFX_CObjectElement(u32 flags, OBJ_tdst_GameObject* object);
  void Update(GFX_tdst_ElementSet* set) override;
  // Adjusts a texture layer before it is faded.
  virtual void PrepareLayer(GRO_tdst_MaterialLayer* layer);
  // The factor applied to the set's opacity for the layers it concerns.
  virtual float GetAlphaFactor();

  // Fades the object's material (each sub-material of a multi-material once
  // per element that uses it).
  void ApplyAlpha(float alpha);
  void ApplyLayerAlpha(GRO_tdst_Object* material, float alpha);

  OBJ_tdst_GameObject* pst_Object;  // not owned
};

// Drawn with the set's opacity.
class GFX_CObjectElement1 : public GFX_CObjectElement {
 public:
  using GFX_CObjectElement::GFX_CObjectElement;
};

// The faded layers take the set's opacity times the ratio.
class GFX_CObjectElement2 : public GFX_CObjectElement {
 public:
  using GFX_CObjectElement::GFX_CObjectElement;
  float GetAlphaFactor() override;
};

// The faded layers stop their UV animation and show the U offset between
// f_UStart and f_UEnd that the ratio gives.
class GFX_CObjectElement3 : public GFX_CObjectElement {
 public:
  GFX_CObjectElement3(u32 flags, OBJ_tdst_GameObject* object, float uStart, float uEnd);
  void PrepareLayer(GRO_tdst_MaterialLayer* layer) override;

  float f_UStart;
  float f_UEnd;
};
