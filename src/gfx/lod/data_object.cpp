// Data objects (type 6): four words read from the file and kept. The row has
// no drawing routine, so a data object is at most placed as a matrix.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/lod/lod.h"

CAM_tdst_Camera GDI_gst_OverlayCamera;

namespace {

// Display flag: show data objects as markers.
constexpr u32 kDF_ShowDataObjects = 0x4;

}  // namespace

GRO_tdst_Object* GRO_DataObjectLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32) {
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  if (length < 16) {
    LOG_Printf("[Error] GRO_DataObjectLoad() - data object file is truncated (%u bytes of data)\n", length);
    return nullptr;
  }
  void* block = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_DataObject));
  std::memset(block, 0, sizeof(GRO_tdst_DataObject));
  auto* data = static_cast<GRO_tdst_DataObject*>(block);
  GRO_Init(&data->st_Header, GRO_Cl_DataObject);
  for (u32& word : data->aul_Data) {
    std::memcpy(&word, *cursor, 4);
    if (LOA_gb_BigEndianData) word = __builtin_bswap32(word);
    *cursor += 4;
  }
  return &data->st_Header;
}

i32 GRO_DataObjectRelease(GRO_tdst_Object* object) {
  if (GRO_GetTypeOf(object) != GRO_Cl_DataObject) return 0;
  return GRO_DefaultRelease(object);
}

i32 GRO_DataObjectPreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  return dd ? static_cast<i32>(dd->ul_DisplayFlags & kDF_ShowDataObjects) : 0;
}

void GRO_DataObjectRegister() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_DataObject];
  row->CreateFromData = GRO_DataObjectLoad;
  row->Release = GRO_DataObjectRelease;
  row->PreRender = GRO_DataObjectPreRender;

  CAM_tdst_Camera* cam = &GDI_gst_OverlayCamera;
  std::memset(cam, 0, sizeof(*cam));
  cam->ul_Flags = 2;  // orthographic
  cam->f_NearPlane = 1.0f;
  cam->f_FarPlane = 0.0f;
  cam->f_Zoom = 1.0f;
  cam->f_IsoFactor = 80.0f;
}
