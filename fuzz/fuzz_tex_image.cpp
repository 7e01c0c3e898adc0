// libFuzzer target: an image file held in memory decoded, made a named
// texture on the recording device, bound for a few frames, released and made
// again under the same name.
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/tex/tex_file.h"
#include "platform/gpu/fake_device.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static gpu::FakeDevice device;
  PCTextureMgr& mgr = PCTextureMgr::Get();
  mgr.m_pDevice = &device;
  const u32 n = static_cast<u32>(size);
  TEX_tdst_Image image;
  if (TEX_DecodeImage(data, n, &image) && image.aul_Pixels.size() != static_cast<size_t>(image.ul_Width) * image.ul_Height)
    __builtin_trap();
  for (int round = 0; round < 2; ++round) {
    PCNamedTexture* a = mgr.CreateTextureFromMemory("Fuzz", data, n, round ? 0 : 1);
    PCNamedTexture* b = mgr.CreateTextureFromMemory("Fuzz", data, n, 2);
    if (a != b || a->m_RefCount != 2) __builtin_trap();
    for (u32 frame = 0; frame < 3; ++frame) mgr.BindNamedTexture(frame, b);
    for (u32 frame = 0; frame < 3; ++frame) mgr.BindNamedTexture(frame, nullptr);
    mgr.ReleaseTexture(b);
    mgr.ReleaseTexture(a);
    if (!mgr.m_NamedTextures.empty()) __builtin_trap();
  }
  device.Calls().clear();
  return 0;
}
