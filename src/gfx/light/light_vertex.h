// Vertex lighting of drawn objects: which of the world's lights reach an
// object, the fading light cache of animated objects, the ambient colour
// that objects take from their provider, and the lighting of the current
// geometry's vertices (on the CPU or through the hardware lights).
#pragma once
#include "base/math/math.h"
#include "gfx/light/light.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct OBJ_tdst_LinkBlock;
struct GRO_tdst_Geometry;

constexpr i32 LIGHT_Cl_MaxCandidates = 32;

// Cache flags beyond LIGHT_Cuc_CacheFilled.
constexpr u8 LIGHT_Cuc_CacheDynamic = 2;
constexpr u8 LIGHT_Cuc_CacheStatic = 4;

// Link-block flag bits.
constexpr u8 LIGHT_Cuc_LinkLocalAmbient = 0x01;
constexpr u8 LIGHT_Cuc_LinkTargetLocal = 0x02;
constexpr u8 LIGHT_Cuc_LinkStartLocal = 0x04;
constexpr u8 LIGHT_Cuc_LinkRefresh = 0x08;
constexpr u8 LIGHT_Cuc_LinkBlending = 0x40;

// The lights chosen for one object: {count, count, lights}.
struct LIGHT_tdst_ObjectLights {
  i32 l_Count;
  i32 l_Count2;
  OBJ_tdst_GameObject** dpst_Light;
};

// A static light set taken once for an animated object.
struct LIGHT_tdst_Snapshot {
  P32<LOA_tdst_Handle> apst_Handle[4];
  u32 ul_Count;
  MATH_tdst_Vector st_Position;
};
static_assert(sizeof(LIGHT_tdst_Snapshot) == 32);

// State of the last ambient computation, read by the candidate test and
// the lighting pass of the same object.
extern u8 LIGHT_gb_LocalAmbient;
extern u8 LIGHT_gb_Blending;
extern float LIGHT_gf_BlendFactor;
// The object whose cache lights the current object (null: the object).
extern OBJ_tdst_GameObject* LIGHT_gpst_CacheOwner;
// The lights of the object being drawn.
extern LIGHT_tdst_ObjectLights LIGHT_gst_ObjectLights;

// The light object's light, or null.
LIGHT_tdst_Light* LIGHT_OfObject(OBJ_tdst_GameObject* lightObject);

bool LIGHT_IsObjectLit(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* lightObject, LIGHT_tdst_Light* light,
                       u32 exclusionMask);
void LIGHT_CollectCandidates(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object,
                             OBJ_tdst_GameObject** candidates, float* weights, i32* count, u32 exclusionMask,
                             const MATH_tdst_Vector* reference, float allowance);
void LIGHT_SelectStaticLights(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object, LIGHT_tdst_ObjectLights* out);
LIGHT_tdst_Snapshot* LIGHT_TakeStaticSnapshot(OBJ_tdst_GameObject* object);
void LIGHT_UpdateDynamicCache(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object, LIGHT_tdst_Cache* cache,
                              u32 exclusionMask, const MATH_tdst_Vector* reference, float allowance);
void LIGHT_UpdateObjectCache(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** outReference);
// flags is the block's flag byte; link may be null.
u32 LIGHT_ComputeAmbient(OBJ_tdst_GameObject* object, OBJ_tdst_LinkBlock* block, u8* flags,
                         OBJ_tdst_GameObject* link, u32 flagsWord, OBJ_tdst_GameObject** outOwner,
                         OBJ_tdst_GameObject** outProvider);
void LIGHT_LightVertices(LIGHT_tdst_ObjectLights* list, OBJ_tdst_GameObject* object);
u32 LIGHT_GetColorAtPoint(const MATH_tdst_Vector* point, u32 base, bool includeDirectional, u32 exclusionMask);

// The reference point and distance allowance of an object's dynamic cache:
// its box centre and half its box diagonal.
void LIGHT_CacheReference(OBJ_tdst_GameObject* object, MATH_tdst_Vector* reference, float* allowance);
