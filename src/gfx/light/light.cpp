// Lights: the type-2 row, the light file, the light list of a display, fog
// zone distances and the light cache of a lit visual.
#include "gfx/light/light.h"

#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_intersect.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"

namespace {

// Display flag: lights are shown (as their matrices).
constexpr u32 kDisplayLights = 0x2;

// Clearing the whole record first gives the fields not set here a zero start. LIGHT_Load also
// begins from these defaults, so a value absent from an older file keeps the one given here.
LIGHT_tdst_Light* NewLight() {
  auto* light = static_cast<LIGHT_tdst_Light*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(LIGHT_tdst_Light)));
  std::memset(static_cast<void*>(light), 0, sizeof(LIGHT_tdst_Light));
  GRO_Init(&light->st_Header, GRO_Cl_Light);
  light->ul_Flags = LIGHT_Cul_DefaultFlags;
  light->ul_Color = LIGHT_Cul_DefaultColor;
  light->f_Near = 2.0f;
  light->f_Far = 5.0f;
  light->f_Inner = 0.1f;
  light->f_Outer = 0.2f;
  light->f_Param = 1.0f;
  return light;
}

// The cast works because the header is the first member of the light. Other types give null, which
// callers test before using any light field.
LIGHT_tdst_Light* AsLight(GRO_tdst_Object* object) {
  return GRO_GetTypeOf(object) == GRO_Cl_Light ? reinterpret_cast<LIGHT_tdst_Light*>(object) : nullptr;
}

// Frees the kind-3 tables (and the handles of the link table).
void FreeTables(LIGHT_tdst_Light* light) {
  // Call this for fog links only: in other kinds these words hold the outer angle and the
  // parameter, and would be taken for addresses.
  if (LIGHT_tdst_LinkTable* links = LIGHT_GetLinks(light)) {
    for (u32 i = 0; i < links->ul_Count && i < LIGHT_Cul_MaxLinks; ++i) LOA_ReleaseHandle(links->apst_Handle[i]);
    MEM_Free(links);
  }
  if (LIGHT_tdst_MatrixTable* matrices = LIGHT_GetMatrices(light)) MEM_Free(matrices);
  LIGHT_SetLinks(light, nullptr);
  LIGHT_SetMatrices(light, nullptr);
}

// The kind bits decide whether tables are freed, so they must not change while a fog link owns
// tables.
void FreeLight(LIGHT_tdst_Light* light) {
  if (LIGHT_Kind(light) == LIGHT_Cul_FogLink) FreeTables(light);
  LOA_DeleteAddress(light);
  MEM_Free(light);
}

// Bounded reading of the light file.
i32 BadFile(LIGHT_tdst_Light* light, const char* what) {
  // The light is gone after this call, so callers return at once without touching it.
  LOG_Printf("[Error] LIGHT_Load() - %s\n", what);
  FreeLight(light);
  return 0;
}

// Kind 3: the link table (V >= 8) and the matrix table (V >= 9).
bool ReadTables(LIGHT_tdst_Light* light, LOA_tdst_Cursor* in, u32 version) {
  if (version >= 8) {
    const u32 count = in->U32();
    if (in->b_Bad) return false;
    if (count > LIGHT_Cul_MaxLinks) return false;
    auto* links = static_cast<LIGHT_tdst_LinkTable*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(LIGHT_tdst_LinkTable)));
    std::memset(static_cast<void*>(links), 0, sizeof(LIGHT_tdst_LinkTable));
    // The table is attached before its entries are read, so a failure further on lets FreeLight
    // find and free it.
    LIGHT_SetLinks(light, links);
    for (u32 i = 0; i < count; ++i) {
      const u32 key = in->U32();
      in->Vector(&links->ast_Position[i]);
      in->U32(LOA_kAbsentInStream);  // editor word
      // Checked before a handle is made, so a key from a truncated file never becomes a handle.
      if (in->b_Bad) return false;
      links->apst_Handle[i] = LOA_HandleFromKey(key);
      // The count grows entry by entry. If the file ends in the third entry it stands at 2, and
      // FreeTables releases exactly the two handles obtained.
      links->ul_Count = i + 1;
    }
  }
  if (version >= 9) {
    const u32 count = in->U32();
    if (in->b_Bad) return false;
    if (count > LIGHT_Cul_MaxLinks) return false;
    auto* matrices = static_cast<LIGHT_tdst_MatrixTable*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(LIGHT_tdst_MatrixTable)));
    std::memset(static_cast<void*>(matrices), 0, sizeof(LIGHT_tdst_MatrixTable));
    LIGHT_SetMatrices(light, matrices);
    for (u32 i = 0; i < count; ++i) {
      in->Vector(&matrices->ast_Entry[i].st_Min);
      in->Vector(&matrices->ast_Entry[i].st_Max);
      in->Matrix(&matrices->ast_Matrix[i]);
    }
    // One check after the loop is enough, as the entry count was already limited to the array
    // size. On failure ul_Count stays 0.
    if (in->b_Bad) return false;
    matrices->ul_Count = count;
  }
  return true;
}

}  // namespace

void LIGHT_Register() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_Light];
  row->CreateEmpty = LIGHT_Create;
  row->CreateFromData = LIGHT_Load;
  row->Release = LIGHT_Release;
  row->PreRender = LIGHT_PreRender;
  // The colour scale table is shared, so it is built only if nothing has built it yet.
  if (!COLOR_gb_ScaleTableBuilt) COLOR_BuildScaleTable();
}

GRO_tdst_Object* LIGHT_Create(i32) { return &NewLight()->st_Header; }

GRO_tdst_Object* LIGHT_Load(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32 version) {
  // The graphic-object loader hands the cursor just past the 8-byte header
  // of a file of GRO_gul_LoadedFileLength bytes.
  u8* end = *cursor - 8 + GRO_gul_LoadedFileLength;
  // With a length below 8 the end would fall before the cursor; this makes the readable range
  // empty instead. Normally a length of 48 leaves 40 bytes to read.
  if (GRO_gul_LoadedFileLength < 8) end = *cursor;
  LIGHT_tdst_Light* light = NewLight();
  LOA_tdst_Cursor in{*cursor, end, false};
  // Being a destructor, this runs on every return below, so the caller's cursor also moves when
  // loading fails.
  struct Advance {  // the caller's cursor follows what was read
    u8** cursor;
    LOA_tdst_Cursor* in;
    ~Advance() { *cursor = in->pc_Cur; }
  } advance{cursor, &in};

  u32 flags = in.U32();
  // In these versions bit 0x8 marks a fog volume, but it now lies within the kind mask. Flags 0x9
  // would read as kind 9; they become 0x200001, a directional light with the fog volume bit.
  if (version < 2 && (flags & 0x8)) flags = (flags & ~0x8u) | LIGHT_Cul_FogVolume;
  // Drops bits 0x60, 0xFE00 and 0x80000. The fog volume bit survives, so the version-1 flags 0x9
  // of the step above end as 0x200101.
  if (version < 3) flags = (flags & 0xFFF7019Fu) | LIGHT_Cul_Upgraded;
  light->ul_Flags = flags;
  u32 color = in.U32();
  // Colours of older files are blended halfway with zero.
  if (version < 4) color = COLOR_Blend(0, color, 0.5f);
  light->ul_Color = color;
  if (version >= 5) in.U32(LOA_kAbsentInStream);  // editor word
  light->f_Near = in.F32();
  light->f_Far = in.F32();
  light->f_Inner = in.F32();
  light->f_Outer = in.F32();
  // A version-0 file has no such value and keeps the default of 1.
  if (version >= 1) light->f_Param = in.F32();
  if (version < 6) in.U32(LOA_kAbsentInStream);  // editor word
  if (in.b_Bad) {
    // A fog link keeps its tables in the words of the outer angle and the
    // parameter, which hold file data until the tables are read.
    if (LIGHT_Kind(light) == LIGHT_Cul_FogLink) {
      LIGHT_SetLinks(light, nullptr);
      LIGHT_SetMatrices(light, nullptr);
    }
    BadFile(light, "light file is too short");
    return nullptr;
  }

  if (LIGHT_Kind(light) == LIGHT_Cul_FogLink) {
    if (version < 7) light->f_Inner = 1.0f;
    // Clears the angle and parameter just read, so the table pointers start null. They stay null
    // below version 8, which has neither table.
    LIGHT_SetLinks(light, nullptr);
    LIGHT_SetMatrices(light, nullptr);
    if (!ReadTables(light, &in, version)) {
      // ReadTables fails in two ways: if the cursor is not marked bad, the count was over the
      // limit.
      BadFile(light, !in.b_Bad ? "light link table holds more than 8 entries" : "light file is too short");
      return nullptr;
    }
  }

  // Keeps a usable falloff range for point lights. Near 4.5 and far 5 lie only 0.5 apart, so near
  // drops to 3.75; near 0.1 with far 0.5 is already below its limit of 0.375 and stays.
  if (LIGHT_Kind(light) == LIGHT_Cul_Point && light->f_Far - light->f_Near < 1.0f) {
    const float near = 0.75f * light->f_Far;
    if (light->f_Near > near) light->f_Near = near;
  }
  return &light->st_Header;
}

// Returns the references left. Zero means the light was freed, but also that the object was not a
// light.
i32 LIGHT_Release(GRO_tdst_Object* object) {
  LIGHT_tdst_Light* light = AsLight(object);
  if (!light) return 0;
  const i32 count = --light->st_Header.l_RefCount;
  if (count > 0) return count;
  FreeLight(light);
  return 0;
}

// The result is nonzero only while lights are displayed; GRO_RenderObjectVisual takes zero as a
// reason to skip Render.
i32 LIGHT_PreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  return dd ? static_cast<i32>(dd->ul_DisplayFlags & kDisplayLights) : 0;
}

u32 LIGHT_GetKind(GRO_tdst_Object* object) {
  LIGHT_tdst_Light* light = AsLight(object);
  // Kinds fit in four bits, so all ones cannot be mistaken for one.
  return light ? LIGHT_Kind(light) : 0xFFFFFFFFu;
}

float LIGHT_GetFar(GRO_tdst_Object* object) {
  LIGHT_tdst_Light* light = AsLight(object);
  return light ? light->f_Far : 0.0f;
}

// The light part is looked at only after the identity flag and the behaviour are confirmed. On a
// match the result is the object passed in, not its light.
OBJ_tdst_GameObject* LIGHT_GetLightObject(OBJ_tdst_GameObject* object, i32 kind) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !object->pst_Behaviour) return nullptr;
  LIGHT_tdst_Light* light = AsLight(object->pst_Behaviour->pst_Light.get());
  if (!light || LIGHT_Kind(light) != static_cast<u32>(kind)) return nullptr;
  return object;
}

// ---------------------------------------------------------------------------
// Light list.

void LIGHT_ListInit(LIGHT_tdst_LightList* list, i32 capacity) {
  // A negative capacity counts as zero. One slot is still allocated then, but l_Max stays 0, so
  // LIGHT_ListAdd refuses every object.
  if (capacity < 0) capacity = 0;
  list->l_Max = capacity;
  list->l_Current = 0;
  list->dpst_Light = static_cast<OBJ_tdst_GameObject**>(Allocator::MallocOrThrow(
      MEM_GetDefaultAllocator(), static_cast<u32>(capacity ? capacity : 1) * sizeof(OBJ_tdst_GameObject*)));
}

void LIGHT_ListFree(LIGHT_tdst_LightList* list) {
  if (list->dpst_Light) MEM_Free(list->dpst_Light);
  // With the pointer null, a second free does nothing and LIGHT_ListAdd ignores its object until
  // the list is set up again.
  list->dpst_Light = nullptr;
  list->l_Max = 0;
  list->l_Current = 0;
}

// Keeps the storage for refilling; old pointers remain in the slots but lie beyond l_Current.
void LIGHT_ListClear(LIGHT_tdst_LightList* list) { list->l_Current = 0; }

// Stores the bare pointer without checking for duplicates, so an object added twice takes two
// slots.
void LIGHT_ListAdd(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object) {
  if (!list->dpst_Light || list->l_Current >= list->l_Max) return;
  list->dpst_Light[list->l_Current++] = object;
}

// ---------------------------------------------------------------------------
// Fog zones.

namespace {

// The first point of the zone object's box (its position + bounding box) on
// the ray; the origin when the ray misses it.
MATH_tdst_Vector ZoneHit(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector* origin,
                         const MATH_tdst_Vector* direction) {
  MATH_tdst_Vector hit = *origin;
  if (!zone || !zone->pst_Matrix || !zone->pst_BV) return hit;
  const MATH_tdst_Vector* position = OBJ_pst_GetPosition(zone);
  MATH_tdst_Vector box[2];
  // Both corners are only moved by the object's position; its rotation and scale are not applied
  // to the box.
  MATH_AddVector(&box[0], position, &zone->pst_BV->st_Min);
  MATH_AddVector(&box[1], position, &zone->pst_BV->st_Max);
  MATH_tdst_Vector entry;
  if (COL_RayHitsBox(origin, direction, box, &entry, 3.402822e38f, nullptr)) hit = entry;
  return hit;
}

}  // namespace

// When the ray misses, or the zone lacks a matrix or bounding box, the hit is the camera position
// itself and the depth is 0.
float LIGHT_ZoneDepth(CAM_tdst_Camera* camera, OBJ_tdst_GameObject* zone) {
  const MATH_tdst_Vector* p = &camera->st_Matrix.T;
  MATH_tdst_Vector direction{0.0f, 0.0f, 0.0f};
  if (zone && zone->pst_Matrix) MATH_SubVector(&direction, OBJ_pst_GetPosition(zone), p);
  MATH_tdst_Vector hit = ZoneHit(zone, p, &direction);
  MATH_tdst_Vector offset;
  MATH_SubVector(&offset, &hit, p);
  return MATH_DotProduct(&offset, &camera->st_Matrix.K);
}

// Searching backwards finds the far side of the box first: with a zone from 10 to 30 units
// straight ahead, the ray meets it at 30. A miss leaves the hit at the starting point, so the
// result is 1000 for a view axis of unit length.
float LIGHT_ZoneExitDistance(CAM_tdst_Camera* camera, OBJ_tdst_GameObject* zone) {
  const MATH_tdst_Vector* p = &camera->st_Matrix.T;
  MATH_tdst_Vector start;
  MATH_AddScaleVector(&start, p, &camera->st_Matrix.K, 1000.0f);
  MATH_tdst_Vector back;
  MATH_NegVector(&back, &camera->st_Matrix.K);
  MATH_tdst_Vector hit = ZoneHit(zone, &start, &back);
  MATH_tdst_Vector offset;
  MATH_SubVector(&offset, &hit, p);
  return MATH_NormVector(&offset);
}

// ---------------------------------------------------------------------------
// Light cache.

void LIGHT_PickStrongest(OBJ_tdst_GameObject** lights, float* weights, i32 count, OBJ_tdst_GameObject** outLights,
                         float* outWeights, i32* outCount) {
  *outCount = 0;
  // The output arrays need room for three entries. Weights 0.2, 0.9, 0.5, 0.9 give the second
  // light, then the fourth, then the third.
  for (int pass = 0; pass < 3; ++pass) {
    i32 best = -1;
    float bestWeight = -1.0f;
    for (i32 i = 0; i < count; ++i) {
      if (lights[i] && weights[i] > bestWeight) {
        best = i;
        bestWeight = weights[i];
      }
    }
    if (best < 0) return;
    outLights[*outCount] = lights[best];
    outWeights[*outCount] = weights[best];
    ++*outCount;
    // Clearing the slot keeps the next pass from choosing it again, which means the caller's array
    // is altered.
    lights[best] = nullptr;
  }
}

// frameWeights must run parallel to the cache slots, and its entries are moved along with them
// when a light is removed.
void LIGHT_CacheFade(LIGHT_tdst_Cache* cache, float* frameWeights) {
  i32 i = 0;
  while (i < cache->uw_Count) {
    float& weight = cache->af_Weight[i];
    switch (cache->auc_State[i]) {
      case LIGHT_Cuc_FadingIn:
        // A light starting at 0 needs about twenty calls to reach full weight, where it is pinned
        // to 1 and turns steady.
        weight += 0.05f;
        if (weight >= 1.0f) {
          cache->auc_State[i] = LIGHT_Cuc_Steady;
          weight = 1.0f;
        }
        break;
      case LIGHT_Cuc_FadingOut:
        weight -= 0.05f;
        break;
      case LIGHT_Cuc_Steady:
        weight = 1.0f;
        break;
      default:
        break;
    }
    // A light stays only if all three conditions hold, so a frame weight of zero removes it at
    // once, even when steady.
    if (weight > 0.0f && cache->apst_Light[i] && frameWeights[i] > 0.0f) {
      ++i;
      continue;
    }
    // Must come before the slot is overwritten, or the handle would be lost. The last entry then
    // fills the gap and i does not advance, so the moved entry gets its own fade step: with three
    // lights, removing slot 0 brings slot 2 there and it is handled next.
    LOA_ReleaseHandle(cache->apst_Handle[i]);
    const i32 last = cache->uw_Count - 1;
    cache->apst_Light[i] = cache->apst_Light[last];
    cache->apst_Handle[i] = cache->apst_Handle[last];
    cache->auc_State[i] = cache->auc_State[last];
    cache->af_Weight[i] = cache->af_Weight[last];
    frameWeights[i] = frameWeights[last];
    cache->apst_Light[last] = nullptr;
    cache->apst_Handle[last] = nullptr;
    cache->uw_Count--;
  }
}

void LIGHT_CacheFree(LIGHT_tdst_Cache* cache) {
  if (!cache) return;
  // Only the handles are released; the light objects themselves are left alone.
  for (i32 i = 0; i < cache->uw_Count && i < 3; ++i) LOA_ReleaseHandle(cache->apst_Handle[i]);
  MEM_Free(cache);
}
