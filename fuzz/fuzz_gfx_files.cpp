// libFuzzer target: the graphics files read here. The first byte picks the
// reader: 0 a particle generator file (read, given a source list, emitted,
// updated and drawn into quads for some frames, freed, read again); 1 a
// type-12 or type-13 graphic-object file (read, listed, freed, read again);
// 2 a texture file of the bigfile (read whole with its pixels, as a
// procedural texture updated for some frames, freed, read again).
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "bigfile/big_writer.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/element_variant.h"
#include "gfx/gro/particle.h"
#include "gfx/gro/particle_quads.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"
#include "platform/crt.h"

namespace {

bool Once() {
  GRO_InitTypeTable();
  GRO_ParticleGeneratorRegister();
  GRO_ElementVariantRegister();
  TEX_InitList();
  TEX_InitProcedural();
  LOA_InitTables();
  MATH_InitModule();
  return true;
}

void ForgetRequests() { LOA_gi_ReadRequest = LOA_gi_WriteRequest; }

void ParticleLife(const std::vector<u8>& file) {
  if (file.size() < 8) return;
  u32 version;
  std::memcpy(&version, file.data() + 4, 4);
  GRO_tdst_ParticleGenerator* g =
      GRO_ParticleGeneratorRead(file.data() + 8, static_cast<u32>(file.size() - 8), version);
  ForgetRequests();
  if (!g) return;
  plat::SRand(1);
  GRO_tdst_ParticleSources* list = GRO_ParticleSourcesCreate(nullptr);
  GRO_ParticleSourcesRebuild(g, list);
  static MATH_tdst_Vector points[4 * 500];
  static float uvs[4 * 256][2];
  static GRO_tdst_Triangle triangles[2 * 500];
  static u32 colors[4 * 500];
  MATH_tdst_Matrix camera;
  MATH_SetIdentityMatrix(&camera);
  for (int frame = 0; frame < 8; ++frame) {
    GRO_ParticleUpdate(nullptr, g, list, 0.05f, false);
    GRO_ParticleEmit(nullptr, g, list, 0.05f, frame == 3 ? 4 : 0, false);
    GRO_ParticleSourcesPurge(g, list);
    GRO_tdst_ParticleQuads out{points, uvs, triangles, colors, 500, 4 * 256};
    const u32 quads = GRO_ParticleBuildQuads(nullptr, g, list, &camera, &out);
    if (quads > GRO_ParticleCountLive(list)) __builtin_trap();
  }
  GRO_ParticleSourcesFree(list);
  MEM_Free(list);
  MEM_Free(g);
  for (u32 w : GRO_gaul_ParticlePoolBits)
    if (w) __builtin_trap();  // every run given back
}

void GraphicObjectLife(std::vector<u8>& file) {
  if (file.size() < 8) return;
  GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
  GRO_tdst_Object header;
  u32 version = 0;
  u8* cursor = file.data() + GRO_ReadHeader(&header, file.data(), &version);
  const i32 type = GRO_GetTypeOf(&header);
  if (type != GRO_Cl_ElementVariant && type != GRO_Cl_TexturePairParams) return;
  GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
  ForgetRequests();
  if (!o) return;
  if (cursor < file.data() || cursor > file.data() + file.size()) __builtin_trap();
  static u8 used[TEX_Cl_MaxTextures];
  if (o->pst_Type->ListTextures) o->pst_Type->ListTextures(o, used, nullptr);
  GRO_AddRefObject(o);
  GRO_Release(o);
  // Type 13 registers its textures without a reference: a fresh list keeps
  // the list from filling over the run.
  TEX_CloseList();
  TEX_InitList();
}

std::string BigPath() { return "/tmp/fuzz_gfx_files." + std::to_string(::getpid()) + ".bf"; }

void TextureLife(const std::vector<u8>& file) {
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, file);
  const std::string path = BigPath();
  if (!b.WriteTo(path)) return;
  BIG_Open(path.c_str());
  for (int round = 0; round < 2; ++round) {
    TEX_tdst_FileInfo info{};
    if (TEX_ReadFile(0x100, &info)) {
      // A procedural texture's kind object runs for a few frames.
      if (info.uc_FileType == TEX_FileType_Procedural) {
        const u32 kind = info.ul_Result1 & 0xFFFF;
        TEX_tdst_Procedural p{};
        p.pst_Kind = &TEX_gast_ProceduralKinds[kind < TEX_Cul_ProceduralKinds ? kind : 0];
        p.p_KindObject = info.p_Result0;
        info.p_Result0 = nullptr;
        p.uw_Width = info.uw_Width;
        p.uw_Height = info.uw_Height;
        std::vector<u32> pixels;
        if (static_cast<u32>(p.uw_Width) * p.uw_Height <= 256 * 256) {
          pixels.resize(static_cast<size_t>(p.uw_Width) * p.uw_Height);
          p.pul_Pixels = pixels.data();
          for (int f = 0; f < 3; ++f) {
            p.pst_Kind->Animate(&p);
            p.pst_Kind->Update(&p);
          }
        }
        p.pst_Kind->Destroy(&p);
      }
      if (info.uc_FileType == TEX_FileType_Animated) MEM_Free(info.p_Result2);
    }
    TEX_FreeInfoBuffers(&info);
  }
  BIG_Close();
  ::unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = Once();
  (void)ready;
  if (size < 2 || size > 65536) return 0;
  std::vector<u8> file(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      ParticleLife(file);
      ParticleLife(file);
      break;
    case 1:
      GraphicObjectLife(file);
      GraphicObjectLife(file);
      break;
    default:
      TextureLife(file);
      break;
  }
  return 0;
}
