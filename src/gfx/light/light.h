// Lights (graphic-object type 2), the light list of a display and the light
// cache of a lit visual.
//
// One record serves point, directional and spot lights and the fog objects
// of the world display pass. A light's position and direction are those of
// the game object whose light part holds it; lights shine along the
// object's negative second axis.
#pragma once
#include <bit>

#include "base/math/math.h"
#include "gfx/color/color.h"
#include "gfx/gro/gro.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct CAM_tdst_Camera;
struct LOA_tdst_Handle;

// Kinds (ul_Flags & LIGHT_Cul_KindMask).
constexpr u32 LIGHT_Cul_KindMask = 0xF;
constexpr u32 LIGHT_Cul_Point = 0;
constexpr u32 LIGHT_Cul_Directional = 1;
constexpr u32 LIGHT_Cul_Spot = 2;
constexpr u32 LIGHT_Cul_FogLink = 3;
constexpr u32 LIGHT_Cul_Unlit = 4;
constexpr u32 LIGHT_Cul_FogZone = 5;

// Flag bits.
constexpr u32 LIGHT_Cul_NoNormals = 0x10;         // every vertex is lit as if facing the light
constexpr u32 LIGHT_Cul_Negative = 0x80;          // the colour is subtracted
constexpr u32 LIGHT_Cul_Upgraded = 0x100;
constexpr u32 LIGHT_Cul_Lighting = 0x200;         // the light takes part in lighting
constexpr u32 LIGHT_Cul_PointAsDirectional = 0x2000;
constexpr u32 LIGHT_Cul_KeepOnRestriction = 0x8000;
constexpr u32 LIGHT_Cul_OncePerObject = 0x100000;  // a point light evaluated at the object's origin
constexpr u32 LIGHT_Cul_FogVolume = 0x200000;

constexpr u32 LIGHT_Cul_DefaultFlags = 0x200100;
constexpr u32 LIGHT_Cul_DefaultColor = 0xFFFFFF;

constexpr u32 LIGHT_Cul_MaxLinks = 8;

// Kind 3: the linked objects (portal points of a fog volume).
struct LIGHT_tdst_LinkTable {
  u32 ul_Count;  // at most 8
  P32<LOA_tdst_Handle> apst_Handle[LIGHT_Cul_MaxLinks];
  MATH_tdst_Vector ast_Position[LIGHT_Cul_MaxLinks];
  float af_Runtime[LIGHT_Cul_MaxLinks];
};
static_assert(sizeof(LIGHT_tdst_LinkTable) == 164);

// Kind 3: the sub-volumes, each a matrix and a box.
struct LIGHT_tdst_VolumeEntry {
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
  u8 auc_Runtime[48];
};
static_assert(sizeof(LIGHT_tdst_VolumeEntry) == 72);

struct LIGHT_tdst_MatrixTable {
  MATH_tdst_Matrix ast_Matrix[LIGHT_Cul_MaxLinks];
  LIGHT_tdst_VolumeEntry ast_Entry[LIGHT_Cul_MaxLinks];
  u32 ul_Count;  // at most 8
};
static_assert(sizeof(LIGHT_tdst_MatrixTable) == 1124);

struct LIGHT_tdst_Light {
  GRO_tdst_Object st_Header;
  u32 ul_Flags;  // bits 0-3 kind
  u32 ul_Color;  // packed ARGB
  float f_Near;  // distance of full intensity
  float f_Far;   // distance of zero intensity
  float f_Inner;  // spot: half-angle of full intensity (radians)
  // Kind 3 keeps the words of its link table in f_Outer and of its matrix
  // table in f_Param (LIGHT_GetLinks / LIGHT_GetMatrices).
  float f_Outer;  // spot: half-angle of zero intensity (radians)
  float f_Param;
  u8 uc_FogIndex;  // the fog pass's entry index
  u8 uc_FogFlags;  // bit 0: the camera is inside
  u16 uw_Unused;
};
static_assert(sizeof(LIGHT_tdst_Light) == 40);

// The kind-3 tables, kept as 4-byte words in f_Outer and f_Param.
inline LIGHT_tdst_LinkTable* LIGHT_GetLinks(const LIGHT_tdst_Light* light) {
  return P32<LIGHT_tdst_LinkTable>::FromWord(std::bit_cast<u32>(light->f_Outer)).get();
}
inline LIGHT_tdst_MatrixTable* LIGHT_GetMatrices(const LIGHT_tdst_Light* light) {
  return P32<LIGHT_tdst_MatrixTable>::FromWord(std::bit_cast<u32>(light->f_Param)).get();
}
inline void LIGHT_SetLinks(LIGHT_tdst_Light* light, LIGHT_tdst_LinkTable* links) {
  light->f_Outer = std::bit_cast<float>(P32<LIGHT_tdst_LinkTable>(links).word());
}
inline void LIGHT_SetMatrices(LIGHT_tdst_Light* light, LIGHT_tdst_MatrixTable* matrices) {
  light->f_Param = std::bit_cast<float>(P32<LIGHT_tdst_MatrixTable>(matrices).word());
}

inline u32 LIGHT_Kind(const LIGHT_tdst_Light* light) { return light->ul_Flags & LIGHT_Cul_KindMask; }

// Type-2 row.
void LIGHT_Register();
GRO_tdst_Object* LIGHT_Create(i32 type);
GRO_tdst_Object* LIGHT_Load(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 LIGHT_Release(GRO_tdst_Object* object);
i32 LIGHT_PreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);

// The object when its light part holds a light of that kind, else null.
OBJ_tdst_GameObject* LIGHT_GetLightObject(OBJ_tdst_GameObject* object, i32 kind);

// The lights of a frame.
struct LIGHT_tdst_LightList {
  i32 l_Max;
  i32 l_Current;
  OBJ_tdst_GameObject** dpst_Light;
};

constexpr i32 LIGHT_Cul_DisplayListCapacity = 100;

void LIGHT_ListInit(LIGHT_tdst_LightList* list, i32 capacity);
void LIGHT_ListFree(LIGHT_tdst_LightList* list);
void LIGHT_ListClear(LIGHT_tdst_LightList* list);
// Appends when there is room; a full list ignores the object.
void LIGHT_ListAdd(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object);

// Fog zones: depth along the camera's view axis where the ray from the camera
// toward the zone object enters the object's box, and the distance to the
// camera of the first box point met coming back from 1000 units ahead.
float LIGHT_ZoneDepth(CAM_tdst_Camera* camera, OBJ_tdst_GameObject* zone);
float LIGHT_ZoneExitDistance(CAM_tdst_Camera* camera, OBJ_tdst_GameObject* zone);

// The (at most three) lights that light an object, faded in and out.
constexpr u8 LIGHT_Cuc_FadingIn = 0;
constexpr u8 LIGHT_Cuc_FadingOut = 1;
constexpr u8 LIGHT_Cuc_Steady = 2;
constexpr u8 LIGHT_Cuc_CacheFilled = 1;  // later lights fade in

struct LIGHT_tdst_Cache {
  P32<OBJ_tdst_GameObject> apst_Light[3];
  P32<LOA_tdst_Handle> apst_Handle[3];
  u8 auc_State[3];
  u8 uc_Pad;
  float af_Weight[3];
  u16 uw_Count;
  u8 uc_Flags;  // 1 filled, 2 dynamic (every frame), 4 static set (taken once)
  u8 uc_Pad2;
  P32<LOA_tdst_Handle> pst_SpareHandle;  // never used
  MATH_tdst_Vector st_Position;          // where the static set was taken
  u32 ul_Ambient;                        // with alpha 0xFF
};
static_assert(sizeof(LIGHT_tdst_Cache) == 64);

// Up to three passes, each moving the strongest remaining light (greatest
// weight, first on ties, above -1) to the outputs.
void LIGHT_PickStrongest(OBJ_tdst_GameObject** lights, float* weights, i32 count, OBJ_tdst_GameObject** outLights,
                         float* outWeights, i32* outCount);
// One fade step of the cached lights against the weights of this frame.
void LIGHT_CacheFade(LIGHT_tdst_Cache* cache, float* frameWeights);
void LIGHT_CacheFree(LIGHT_tdst_Cache* cache);

