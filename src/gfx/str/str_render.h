// Drawing text visuals: the quads of the visible letters and backgrounds.
#pragma once
#include "gfx/str/str.h"

// One screen-aligned quad: corners 0 (left, top), 1 (left, bottom),
// 2 (right, bottom), 3 (right, top) in viewport pixels, y up.
struct STR_tdst_Quad {
  i32 l_Element;  // element of the shared geometry (one per font)
  i32 l_Letter;   // letter index, -1 for a string background
  float f_Depth;  // z x 0.01 + 0.06
  float af_Corner[4][2];
  float af_UV[4][2];
  u32 aul_Color[4];
};

// Fonts available in a material: the sub-materials of a multi-material (at
// most 64), else 1.
u32 STR_FontCount(GRO_tdst_Object* material);
// Quads of the visible strings per font (perFont has `fonts` entries, added
// to); returns the total.
u32 STR_CountQuads(const STR_tdst_Text* text, u32 fonts, u32* perFont);
// Builds the quads of every visible string with the text's unit size;
// fonts whose element is -1 (no font record) take none. Returns the quads
// written (at most capacity); each letter's quad index goes to pl_LetterQuad.
u32 STR_BuildQuads(STR_tdst_Text* text, GRO_tdst_Object* material, const i32* elementOfFont, STR_tdst_Quad* quads,
                   u32 capacity);
// The type-10 Render callback.
void STR_Render(OBJ_tdst_GameObject* object);
