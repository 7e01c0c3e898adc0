// Graphic-object types 12 and 13.
//
// Type 12 draws a geometry (type 1) that it names by key with an element list
// of its own, so several objects share one vertex set with different
// triangle sets. Type 13 keeps a record of numbers and two textures; it draws
// nothing, and its textures are counted by the texture census.
#pragma once
#include "gfx/gro/gro.h"

struct GRO_tdst_Element;

constexpr i32 GRO_Cl_ElementVariant = 12;
constexpr i32 GRO_Cl_TexturePairParams = 13;

struct GRO_tdst_ElementVariant {
  GRO_tdst_Object st_Header;
  P32<GRO_tdst_Object> pst_Geometry;
  u32 ul_Flags;
  P32<GRO_tdst_Element> dst_Element;
  i32 l_NbElements;
};
static_assert(sizeof(GRO_tdst_ElementVariant) == 24);

struct GRO_tdst_TexturePairParams {
  GRO_tdst_Object st_Header;
  u32 ul_Zero0;
  u32 ul_A;
  i32 al_B[6];
  u32 ul_I;
  u32 aul_D[4];
  u32 aul_E[4];
  u32 ul_F;
  float f_G1;
  u32 ul_H;
  float f_G2;
  float f_G3;
  u32 ul_Zero1;
  i16 w_Texture1;
  i16 w_Texture2;
  u8 auc_Unused[8];
};
static_assert(sizeof(GRO_tdst_TexturePairParams) == 112);

GRO_tdst_Object* GRO_ElementVariantLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 GRO_ElementVariantRelease(GRO_tdst_Object* object);
i32 GRO_ElementVariantPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);
void GRO_ElementVariantRender(OBJ_tdst_GameObject* object);
GRO_tdst_Object* GRO_TexturePairLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
void GRO_TexturePairListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material);
// Rows 12 and 13.
void GRO_ElementVariantRegister();
