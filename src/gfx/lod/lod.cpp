// Level-of-detail switches (type 8): the record, its file, reference counting
// of its levels, and the choice of the level drawn from the fade byte.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/lod/lod.h"

namespace {

// Drawing flag: the object is to be drawn.
constexpr u32 kDM_Draw = 0x8;
constexpr i32 kType_Mesh = 12;

GRO_tdst_LODObject* AsLOD(GRO_tdst_Object* object) {
  return GRO_GetTypeOf(object) == GRO_Cl_LODSwitch ? reinterpret_cast<GRO_tdst_LODObject*>(object) : nullptr;
}

// The switches whose levels are being walked, outermost first. Switches may
// name each other from data: a level that is a switch already on the walk
// closes a cycle and is not followed, nor is a level deeper than the walk
// can hold. Every walk (counting, release, textures, drawing) cuts a cycle
// at the same place, so each switch of a cycle is counted once.
constexpr u32 kMaxNesting = 8;
thread_local GRO_tdst_Object* t_walk[kMaxNesting];
thread_local u32 t_depth = 0;

class Walk {
 public:
  explicit Walk(GRO_tdst_Object* lod) : entered_(t_depth < kMaxNesting) {
    if (entered_) t_walk[t_depth++] = lod;
  }
  ~Walk() {
    if (entered_) --t_depth;
  }
  bool Entered() const { return entered_; }
  // A level that may be walked into.
  static bool Follow(GRO_tdst_Object* level) {
    if (!level) return false;
    if (GRO_GetTypeOf(level) != GRO_Cl_LODSwitch) return true;
    if (t_depth >= kMaxNesting) return false;
    for (u32 i = 0; i < t_depth; ++i)
      if (t_walk[i] == level) return false;
    return true;
  }

 private:
  bool entered_;
};

}  // namespace

u32 GRO_LODSelectLevel(const GRO_tdst_LODObject* lod, u8 value) {
  u32 i = 0;
  while (static_cast<i32>(i) < static_cast<i32>(lod->uc_NbLevels) - 1 && lod->auc_Threshold[i] >= value) ++i;
  return i;
}

GRO_tdst_Object* GRO_LODLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32) {
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  const bool speed = LOA_IsSpeedMode();
  const u8* p = *cursor;
  const u8* end = p + length;
  // Count, the editor byte (plain files only) and the six thresholds.
  const u32 fixed = 1 + (speed ? 0 : 1) + GRO_Cul_LODMaxLevels;
  if (length < fixed) {
    LOG_Printf("[Error] GRO_LODLoad() - level-of-detail file is truncated (%u bytes of data)\n", length);
    return nullptr;
  }
  u32 levels = *p++;
  if (levels > GRO_Cul_LODMaxLevels) levels = GRO_Cul_LODMaxLevels;
  if (!speed) ++p;  // editor byte
  if (static_cast<u32>(end - p) < GRO_Cul_LODMaxLevels + 4 * levels) {
    LOG_Printf("[Error] GRO_LODLoad() - level-of-detail file is truncated (%u levels, %u bytes of data)\n", levels,
               length);
    return nullptr;
  }

  void* block = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_LODObject));
  std::memset(block, 0, sizeof(GRO_tdst_LODObject));
  auto* lod = static_cast<GRO_tdst_LODObject*>(block);
  GRO_Init(&lod->st_Header, GRO_Cl_LODSwitch);
  lod->uc_NbLevels = static_cast<u8>(levels);
  std::memcpy(lod->auc_Threshold, p, GRO_Cul_LODMaxLevels);
  p += GRO_Cul_LODMaxLevels;
  const u32 self = LOA_GetCurrentKey();
  for (u32 i = 0; i < levels; ++i) {
    u32 key;
    std::memcpy(&key, p, 4);
    if (LOA_gb_BigEndianData) key = __builtin_bswap32(key);
    p += 4;
    if (key == self && key != 0 && key != 0xFFFFFFFFu) {
      // A switch that is its own level would be walked for ever.
      LOG_Printf("[Error] GRO_LODLoad() - level-of-detail switch %08x names itself as level %u\n", key, i);
      continue;
    }
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&lod->apst_Level[i]), GRO_Load, LOA_kMustExist);
  }
  *cursor = const_cast<u8*>(p);
  return &lod->st_Header;
}

i32 GRO_LODRelease(GRO_tdst_Object* object) {
  GRO_tdst_LODObject* lod = AsLOD(object);
  if (!lod) return 0;
  {
    Walk walk(object);
    for (u32 i = 0; walk.Entered() && i < lod->uc_NbLevels && i < GRO_Cul_LODMaxLevels; ++i) {
      if (Walk::Follow(lod->apst_Level[i])) GRO_Release(lod->apst_Level[i]);
    }
  }
  return GRO_DefaultRelease(object);
}

GRO_tdst_Object* GRO_LODAddRef(GRO_tdst_Object* object) {
  GRO_tdst_LODObject* lod = AsLOD(object);
  if (!lod) return object;
  lod->st_Header.l_RefCount++;
  Walk walk(object);
  for (u32 i = 0; walk.Entered() && i < lod->uc_NbLevels && i < GRO_Cul_LODMaxLevels; ++i) {
    if (Walk::Follow(lod->apst_Level[i])) GRO_AddRefObject(lod->apst_Level[i]);
  }
  return object;
}

void GRO_LODListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material) {
  GRO_tdst_LODObject* lod = AsLOD(object);
  if (!lod) return;
  Walk walk(object);
  for (u32 i = 0; walk.Entered() && i < lod->uc_NbLevels && i < GRO_Cul_LODMaxLevels; ++i) {
    GRO_tdst_Object* level = lod->apst_Level[i];
    if (Walk::Follow(level) && level->pst_Type && level->pst_Type->ListTextures)
      level->pst_Type->ListTextures(level, used, material);
  }
}

i32 GRO_LODPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_LODObject* lod = AsLOD(visual->pst_GraphicObject);
  *out = nullptr;
  if (!dd || !lod) return 0;
  dd->ul_CurrentDrawMask = dd->ul_DefaultDrawMask & visual->ul_DrawMask;
  const u8 value = dd->pst_CurrentObject ? dd->pst_CurrentObject->uc_Fade : 0;
  lod->uc_LastValue = value;
  GRO_tdst_Object* level = lod->apst_Level[GRO_LODSelectLevel(lod, value)];
  *out = level;
  if (!level) return 0;
  return static_cast<i32>(dd->ul_CurrentDrawMask & kDM_Draw);
}

void GRO_LODRender(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* visual = object ? OBJ_pst_GetVisual(object) : nullptr;
  if (!visual) return;
  GRO_tdst_Object* self = visual->pst_GraphicObject;
  GRO_tdst_LODObject* lod = AsLOD(self);
  if (!lod) return;
  GRO_tdst_Object* level = lod->apst_Level[GRO_LODSelectLevel(lod, lod->uc_LastValue)];
  Walk walk(self);
  if (!walk.Entered() || !Walk::Follow(level) || !level->pst_Type || !level->pst_Type->Render) return;
  visual->pst_GraphicObject = level;
  level->pst_Type->Render(object);
  visual->pst_GraphicObject = self;
}

void GRO_LODRegister() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_LODSwitch];
  row->CreateFromData = GRO_LODLoad;
  row->Release = GRO_LODRelease;
  row->AddRef = GRO_LODAddRef;
  row->ListTextures = GRO_LODListTextures;
  row->PreRender = GRO_LODPreRender;
  row->Render = GRO_LODRender;
}

GRO_tdst_Object* GRO_GetGeometryOf(GRO_tdst_Object* object) {
  const i32 type = GRO_GetTypeOf(object);
  if (type == GRO_Cl_Geometry || type == kType_Mesh) return object;
  if (GRO_tdst_LODObject* lod = AsLOD(object)) return lod->apst_Level[0];
  return nullptr;
}
