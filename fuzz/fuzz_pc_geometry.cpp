// libFuzzer target: a geometry file read in stream mode with its inline
// bone table and PC vertex block (first byte: byte order and the bone
// palette), and a visual's second-stream block; freed and read again.
#include <vector>

#include "app/app.h"
#include "base/bigfile/big_stream.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "platform/gpu/fake_device.h"

namespace {

GameSettingsMgr* g_settings;

// Runs once per process through the static in the entry point, so the type table, the settings and
// the device stay in place for later inputs.
bool Once() {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  g_settings = new GameSettingsMgr();
  APP_gp_GameSettings = g_settings;
  static gpu::FakeDevice device;
  PCBufferMgr::Get().Init(&device);
  return true;
}

void Geometry(std::vector<u8>& file) {
  GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
  GRO_tdst_Object header;
  u32 version = 0;
  // The header's return value is the offset where the geometry data starts; CreateFromData then
  // advances the cursor through its address, which the bounds check below relies on.
  u8* cursor = file.data() + GRO_ReadHeader(&header, file.data(), &version);
  GRO_tdst_Object* o = GRO_gast_TypeTable[GRO_Cl_Geometry].CreateFromData(&header, &cursor, nullptr, version);
  if (!o) return;
  // A cursor exactly at the end is valid: the whole file was consumed.
  if (cursor > file.data() + file.size()) __builtin_trap();
  // Leaves one reference, which the release gives up.
  o->l_RefCount = 1;
  GRO_Release(o);
}

void SecondStream(std::vector<u8>& block) {
  OBJ_tdst_Visual v{};
  LOA_tdst_Cursor c{block.data(), block.data() + block.size(), false};
  GRO_VisualLoadSecondStream(&v, &c, 0);
  if (c.pc_Cur > block.data() + block.size()) __builtin_trap();
  OBJ_VisualFreeExtras(&v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = Once();
  (void)ready;
  // One mode byte plus at least eight bytes of file.
  if (size < 9 || size > 65536) return 0;
  const u8 mode = data[0];
  std::vector<u8> file(data + 1, data + size);
  LOA_gb_BigEndianData = mode & 1;
  LOA_gb_DynamicLoading = 1;
  LOA_gi_SpeedMode = LOA_kSpeedModeOn;
  // Bits 1-7 of the mode land in bits 3-9 of the caps: mode 5 gives big-endian data and caps 2 <<
  // 3 = 16.
  g_settings->m_Caps = static_cast<u32>(mode >> 1) << 3;  // the bone palette
  Geometry(file);
  Geometry(file);
  SecondStream(file);
  PCBufferMgr::Get().Purge(true);
  // These globals outlive the call, so they are put back to zero.
  LOA_gb_BigEndianData = 0;
  LOA_gi_SpeedMode = 0;
  LOA_gb_DynamicLoading = 0;
  return 0;
}
