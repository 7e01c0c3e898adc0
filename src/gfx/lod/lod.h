// Two small graphic-object types: data objects (type 6), four words that are
// loaded and never drawn, and level-of-detail switches (type 8), which draw
// one of up to six graphic objects chosen by the game object's fade byte.
#pragma once
#include "gfx/cam/camera.h"
#include "gfx/gro/gro.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GRO_tdst_DataObject {
  GRO_tdst_Object st_Header;
  u32 aul_Data[4];
};
static_assert(sizeof(GRO_tdst_DataObject) == 24);

constexpr u32 GRO_Cul_LODMaxLevels = 6;

struct GRO_tdst_LODObject {
  GRO_tdst_Object st_Header;
  u8 uc_NbLevels;                 // 0..6
  u8 uc_LastValue;                // fade byte seen by the last PreRender
  u8 auc_Threshold[GRO_Cul_LODMaxLevels];
  P32<GRO_tdst_Object> apst_Level[GRO_Cul_LODMaxLevels];  // most detailed first
};
static_assert(sizeof(GRO_tdst_LODObject) == 40);

// The orthographic camera that screen-space drawing hands to the driver.
extern CAM_tdst_Camera GDI_gst_OverlayCamera;

// Type 6.
GRO_tdst_Object* GRO_DataObjectLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 GRO_DataObjectRelease(GRO_tdst_Object* object);
i32 GRO_DataObjectPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);

// Type 8.
GRO_tdst_Object* GRO_LODLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 GRO_LODRelease(GRO_tdst_Object* object);
GRO_tdst_Object* GRO_LODAddRef(GRO_tdst_Object* object);
void GRO_LODListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material);
i32 GRO_LODPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);
void GRO_LODRender(OBJ_tdst_GameObject* object);
// The level a fade byte selects: the first whose threshold lies below it,
// the last level otherwise.
u32 GRO_LODSelectLevel(const GRO_tdst_LODObject* lod, u8 value);

// The mesh of a graphic object: itself for types 1 and 12, the first level
// of a level-of-detail switch, else null.
GRO_tdst_Object* GRO_GetGeometryOf(GRO_tdst_Object* object);
