// libFuzzer target: a material file (the first byte picks stream mode and
// byte order) read, its information word and textures used, copied, freed,
// and read again. With bit 2 of the first byte the input is a set of files
// (resfuzz::RunMaterials): the first is loaded through the loader, and a
// multi-material's entries are the others.
#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "support/res_fuzz.h"

namespace {

bool Once() {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  TEX_InitList();
  LOA_InitTables();
  return true;
}

void Life(std::vector<u8>& file) {
  GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
  GRO_tdst_Object header;
  u32 version = 0;
  u8* cursor = file.data() + GRO_ReadHeader(&header, file.data(), &version);
  const i32 type = GRO_GetTypeOf(&header);
  if (type != GRO_Cl_SingleMaterial && type != GRO_Cl_MultiMaterial) return;
  GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
  LOA_gi_ReadRequest = LOA_gi_WriteRequest;  // sub-materials are not loaded here
  if (!o) return;
  if (cursor < file.data() || cursor > file.data() + file.size()) __builtin_trap();
  GRO_AddRefObject(o);
  static u8 used[TEX_Cl_MaxTextures];
  std::memset(used, 0, sizeof used);
  GRO_MaterialMarkUsedTextures(o, used);
  (void)GRO_MaterialGetInfo(o, -1, nullptr);
  (void)GRO_MaterialGetLayer(o, 0, 3);
  if (GRO_tdst_Object* copy = GRO_MaterialDuplicate(o)) {
    GRO_AddRefObject(copy);
    GRO_Release(copy);
  }
  GRO_Release(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = Once();
  (void)ready;
  if (size < 9 || size > 65536) return 0;
  const u8 mode = data[0];
  if (mode & 4) {
    resfuzz::RunMaterials(data, size);
    LOA_gb_BigEndianData = 0;
    TEX_InitList();  // the harness closes the list it used
    return 0;
  }
  std::vector<u8> file(data + 1, data + size);
  LOA_gb_BigEndianData = mode & 1;
  LOA_gb_DynamicLoading = (mode & 2) ? 1 : 0;
  LOA_gi_SpeedMode = (mode & 2) ? LOA_kSpeedModeOn : 0;
  Life(file);
  Life(file);
  LOA_gb_BigEndianData = 0;
  LOA_gi_SpeedMode = 0;
  LOA_gb_DynamicLoading = 0;
  return 0;
}
