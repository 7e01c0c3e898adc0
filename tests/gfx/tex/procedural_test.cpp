// Procedural, video and animated textures: the kinds, the per-frame update
// and what reaches the driver, a video clip made by Debian's ffmpeg decoded
// and compared with ffmpeg's own decoding, and the frame sequence of
// animated textures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "platform/crt.h"
#include "platform/path.h"
#include "support/live_blocks.h"
#include "support/needs.h"
#include "support/temp_dir.h"
#include "tex/tex_writer.h"
#include "tex_fixture.h"

namespace procedural_test {

namespace {

using bigtool::Bytes;

// ---------------------------------------------------------------------------
// Animated textures.

class TexAnimated : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Up();
    TEX_gf_AnimatedAccu = 0.0f;
    for (int i = 0; i < 3; ++i) slots_[i] = TEX_AddTexture(0x100 + i, 0);
    row_ = TEX_AddTexture(0x200, 0);
  }
  void TearDown() override {
    ENG_gf_FrameTime = 0.0f;
    env_.Down();
  }
  TEX_tdst_AnimFrame* Frames(std::vector<i16> durations) {
    auto* f = static_cast<TEX_tdst_AnimFrame*>(MEM_AllocZeroed(static_cast<u32>(durations.size() * 8)));
    for (size_t i = 0; i < durations.size(); ++i) {
      f[i] = {0x100u + static_cast<u32>(i), durations[i], slots_[i]};
      TEX_AddTextureRef(slots_[i]);
    }
    return f;
  }
  i16 Base() { return TEX_GetTexture(row_)->w_Base; }

  textest::TexListEnv env_;
  i16 slots_[3] = {};
  i16 row_ = -1;
};

TEST_F(TexAnimated, FramesFollowTheirDurationsInTicks) {
  TEX_AddAnimated(row_, 3, 30, Frames({4, 1, 2}));
  EXPECT_EQ(Base(), slots_[0]);
  ENG_gf_FrameTime = 1.0f / 30.0f;  // two ticks a frame
  // Ticks left: 4 -> 2 -> 0 -> -2 (frame 1, 1 left) -> -1 (frame 2, 2 left)
  // -> 0 -> -2 (frame 0) ...
  std::vector<i16> seen;
  for (int i = 0; i < 7; ++i) {
    TEX_UpdateAnimated(nullptr);
    seen.push_back(Base());
  }
  const std::vector<i16> want = {slots_[0], slots_[0], slots_[1], slots_[2], slots_[2], slots_[0], slots_[0]};
  EXPECT_EQ(seen, want);
}

TEST_F(TexAnimated, BackwardTimeDoesNotAdvanceAndTheRemainderIsKept) {
  TEX_AddAnimated(row_, 2, 0, Frames({1, 1}));
  ENG_gf_FrameTime = -0.5f;
  for (int i = 0; i < 4; ++i) TEX_UpdateAnimated(nullptr);
  EXPECT_EQ(Base(), slots_[0]);
  TEX_gf_AnimatedAccu = 0.0f;
  ENG_gf_FrameTime = 0.01f;  // 0.6 tick: nothing, then one tick
  TEX_tdst_Animated* a = TEX_FindAnimated(row_);
  a->w_TicksLeft = 1;
  TEX_UpdateAnimated(nullptr);
  EXPECT_EQ(a->w_TicksLeft, 1);
  TEX_UpdateAnimated(nullptr);
  EXPECT_EQ(a->w_TicksLeft, 0);
  EXPECT_NEAR(TEX_gf_AnimatedAccu, 0.02f - 0.016666668f, 1e-6f);
}

TEST_F(TexAnimated, ReleaseFreesTheRecordForReuseAndReleasesTheFrames) {
  TEX_AddAnimated(row_, 2, 0, Frames({1, 1}));
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(slots_[0])->ul_RefFlags), 1u);
  TEX_ReleaseAnimated(row_);
  EXPECT_EQ(TEX_FindAnimated(row_), nullptr);
  EXPECT_EQ(TEX_GetTexture(slots_[0]), nullptr);  // last holder gone
  // The free record is taken again; no frames: base -1, frame 255.
  TEX_AddAnimated(row_, 0, 0, nullptr);
  EXPECT_EQ(TEX_gl_NbAnimated, 1);
  EXPECT_EQ(TEX_FindAnimated(row_)->uc_Current, 255);
  EXPECT_EQ(Base(), -1);
  // 17 records grow the array by 16 twice.
  for (int i = 0; i < 16; ++i) TEX_AddAnimated(static_cast<i16>(400 + i), 0, 0, nullptr);
  EXPECT_EQ(TEX_gl_MaxAnimated, 32);
}

TEST_F(TexAnimated, ClosingTheListDropsEveryRecordAndItsFrames) {
  env_.Down();
  const u32 closed = test::LiveEngineBlocks();
  env_.Up();
  for (int i = 0; i < 3; ++i) slots_[i] = TEX_AddTexture(0x100 + i, 0);
  row_ = TEX_AddTexture(0x200, 0);
  TEX_AddAnimated(row_, 2, 0, Frames({1, 1}));
  env_.Down();
  // The records' frames and their array are given back with the list (and
  // a record left behind would name a slot of the next list).
  EXPECT_EQ(test::LiveEngineBlocks(), closed);
  EXPECT_EQ(TEX_gl_NbAnimated, 0);
  EXPECT_EQ(TEX_gdst_Animated, nullptr);
  env_.Up();
  EXPECT_EQ(TEX_FindAnimated(row_), nullptr);
}

// ---------------------------------------------------------------------------
// Procedural textures.

std::vector<TEX_tdst_ProceduralPixels> g_requests;
std::vector<std::vector<u32>> g_pixels;
u16 g_w = 0, g_h = 0;
u32 RecordRequest(u32 id, uintptr_t arg) {
  if (id == GDI_Cul_Request_ProceduralPixels) {
    auto* p = reinterpret_cast<TEX_tdst_ProceduralPixels*>(arg);
    g_requests.push_back(*p);
    g_pixels.emplace_back(p->pul_Pixels, p->pul_Pixels + g_w * g_h);
  }
  return 0;
}

class TexProcedural : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Up();
    TEX_InitProcedural();
    env_.dd_.st_Driver.Request = RecordRequest;
    g_requests.clear();
    g_pixels.clear();
    plat::SRand(1);
  }
  void TearDown() override {
    TEX_FreeProcedural(&env_.dd_);
    env_.Down();
    plat::SRand(1);
  }
  // A procedural texture of the kind on a w x h row.
  i16 Add(u32 kind, u16 w, u16 h, i16 flags = 0, void* object = nullptr, bool make = true) {
    i16 slot = TEX_AddTexture(0x300 + static_cast<u32>(TEX_gl_NbProcedural), 0);
    TEX_GetTexture(slot)->w_Palette = static_cast<i16>(w);
    TEX_GetTexture(slot)->w_Base = static_cast<i16>(h);
    if (make && !object) object = TEX_CreateProcedural(kind, nullptr, 0, w, h);
    TEX_AddProcedural(slot, kind, flags, object);
    g_w = w;
    g_h = h;
    return slot;
  }
  textest::TexListEnv env_;
};

TEST_F(TexProcedural, KindZeroNeverChangesAndSendsNothing) {
  i16 s = Add(0, 128, 128);
  TEX_SetupProceduralBuffers(&env_.dd_);
  ASSERT_NE(TEX_FindProcedural(s), nullptr);
  EXPECT_EQ(TEX_FindProcedural(s)->uw_Width, 128);
  for (int i = 0; i < 3; ++i) TEX_UpdateProcedural(&env_.dd_);
  EXPECT_TRUE(g_requests.empty());
  EXPECT_EQ(TEX_FindProcedural(-5), nullptr);
}

TEST_F(TexProcedural, WaterSendsItsPixelsEveryFrameUnlessTheDeviceOwnsThem) {
  i16 s = Add(1, 16, 16);
  TEX_SetupProceduralBuffers(&env_.dd_);
  TEX_UpdateProcedural(&env_.dd_);
  TEX_UpdateProcedural(&env_.dd_);
  ASSERT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(g_requests[0].w_Texture, s);
  EXPECT_EQ(g_requests[0].pul_Pixels, TEX_FindProcedural(s)->pul_Pixels);
  // The drops make ripples: some slope colours are not the flat one.
  bool ripple = false;
  for (u32 p : g_pixels[1]) ripple |= p != g_pixels[1][0];
  EXPECT_TRUE(ripple);
  // The same seed gives the same water.
  TEX_FreeProcedural(&env_.dd_);
  plat::SRand(1);
  Add(1, 16, 16);
  TEX_SetupProceduralBuffers(&env_.dd_);
  TEX_UpdateProcedural(&env_.dd_);
  TEX_UpdateProcedural(&env_.dd_);
  EXPECT_EQ(g_pixels[3], g_pixels[1]);

  // With the device's buffers the device sees the pixels itself.
  TEX_FreeProcedural(&env_.dd_);
  env_.dd_.st_TexSettings.ul_Flags |= TEX_Cul_TS_DeviceBuffers;
  static u32 deviceBuffer[16 * 16];
  env_.dd_.st_Driver.Request = [](u32 id, uintptr_t arg) -> u32 {
    if (id == GDI_Cul_Request_TextureBuffer) return static_cast<u32>(reinterpret_cast<uintptr_t>(deviceBuffer));
    return RecordRequest(id, arg);
  };
  g_requests.clear();
  s = Add(1, 16, 16, 1);
  TEX_SetupProceduralBuffers(&env_.dd_);
  EXPECT_EQ(TEX_FindProcedural(s)->pul_Pixels, deviceBuffer);
  TEX_UpdateProcedural(&env_.dd_);
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(TexProcedural, WaterColoursAndTooSmallWater) {
  // A flat surface shows entry 128: |sin(2 pi)| is almost 0, so colour 0.
  i16 s = Add(1, 12, 12);
  TEX_SetupProceduralBuffers(&env_.dd_);
  TEX_tdst_Procedural* p = TEX_FindProcedural(s);
  EXPECT_EQ(TEX_WaterUpdate(p), 1);
  for (int i = 0; i < 144; ++i) EXPECT_EQ(p->pul_Pixels[i], 0u);
  // Water needs room for its drops.
  EXPECT_EQ(TEX_WaterCreate(nullptr, 0, 8, 64), nullptr);
  EXPECT_EQ(TEX_WaterCreate(nullptr, 0, 64, 3), nullptr);
}

// One set of drops and then updates alone: the ripples spread out from the
// drops, so each update moves more of the surface than the one before.
TEST_F(TexProcedural, WaterRipplesSpreadFromTheDrops) {
  i16 s = Add(1, 32, 32);
  TEX_SetupProceduralBuffers(&env_.dd_);
  TEX_tdst_Procedural* p = TEX_FindProcedural(s);
  plat::SRand(1);
  TEX_WaterDrops(p);
  std::vector<size_t> moved;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(TEX_WaterUpdate(p), 1);
    size_t n = 0;
    for (int c = 0; c < 32 * 32; ++c) n += p->pul_Pixels[c] != 0u;
    moved.push_back(n);
  }
  for (size_t i = 1; i < moved.size(); ++i) EXPECT_GT(moved[i], moved[i - 1]) << i;
}

TEST_F(TexProcedural, FireStaysDarkFromItsZeroBuffers) {
  i16 s = Add(2, 8, 8);
  TEX_SetupProceduralBuffers(&env_.dd_);
  std::memset(TEX_FindProcedural(s)->pul_Pixels, 0x55, 8 * 8 * 4);
  TEX_UpdateProcedural(&env_.dd_);
  ASSERT_EQ(g_requests.size(), 1u);
  for (u32 px : g_pixels[0]) EXPECT_EQ(px, 0u);  // palette entry 0
}

TEST_F(TexProcedural, ScaleNearestSamplesColumnsAndRows) {
  const u32 src[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  u32 dst[6 * 3];
  TEX_ScaleNearest(dst, 6, 3, src, 3, 2);
  const u32 want[18] = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  EXPECT_EQ(std::memcmp(dst, want, sizeof want), 0);
}

// ---------------------------------------------------------------------------
// Video.

class TexVideo : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    env_.Up();
    TEX_InitProcedural();
  }
  void TearDown() override {
    TEX_FreeProcedural(&env_.dd_);
    env_.Down();
    BigTest::TearDown();
  }
  static Bytes Ref(u32 key) {
    Bytes b;
    bigtool::PutU32(b, 8);
    bigtool::PutU32(b, key);
    return b;
  }
  // A clip made by ffmpeg, and ffmpeg's own decoding of it as BGRA.
  bool MakeClip(Bytes* clip, std::vector<u32>* frames) {
    const std::string m1v = dir_ / "clip.m1v", raw = dir_ / "clip.raw";
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 "
                             "-c:v mpeg1video -q:v 2 -f mpeg1video " + m1v;
    const std::string decode = "ffmpeg -loglevel error -y -i " + m1v + " -fps_mode passthrough -f rawvideo -pix_fmt bgra " + raw;
    if (std::system(make.c_str()) != 0 || std::system(decode.c_str()) != 0) return false;
    const std::string c = test::ReadFile(m1v), r = test::ReadFile(raw);
    clip->assign(c.begin(), c.end());
    frames->resize(r.size() / 4);
    std::memcpy(frames->data(), r.data(), frames->size() * 4);
    return true;
  }
  TEX_tdst_Procedural Instance(void* object, u32* pixels) {
    TEX_tdst_Procedural p{};
    p.pul_Pixels = pixels;
    p.uw_Width = 64;
    p.uw_Height = 48;
    p.pst_Kind = &TEX_gast_ProceduralKinds[3];
    p.p_KindObject = object;
    return p;
  }
  textest::TexListEnv env_;
};

// Mean difference per channel of two BGRA pictures.
double MeanDifference(const u32* a, const u32* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>((a[i] >> (8 * c)) & 0xFF) -
                                                static_cast<int>((b[i] >> (8 * c)) & 0xFF));
  return sum / (3.0 * static_cast<double>(n));
}

TEST_F(TexVideo, FramesMatchFfmpegAndTheClipLoops) {
  Bytes clip;
  std::vector<u32> frames;
  TEST_NEEDS_PROGRAMS("ffmpeg");
  ASSERT_TRUE(MakeClip(&clip, &frames));
  constexpr size_t kPixels = 64 * 48;
  ASSERT_EQ(frames.size(), 4 * kPixels);
  bigtool::BigFileBuilder b;
  b.AddFile(0x5000, clip);
  Open(b);
  const Bytes ref = Ref(0x5000);
  void* video = TEX_VideoCreate(ref.data(), static_cast<u32>(ref.size()), 64, 48);
  std::vector<u32> pixels(kPixels);
  TEX_tdst_Procedural p = Instance(video, pixels.data());
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(TEX_VideoUpdate(&p), 1) << i;
    const u32* want = frames.data() + (i % 4) * kPixels;
    EXPECT_LT(MeanDifference(pixels.data(), want, kPixels), 4.0) << "frame " << i;
    EXPECT_EQ(pixels[0] >> 24, 0xFFu);
  }
  TEX_VideoFree(&p);
}

TEST_F(TexVideo, UnknownKeysAndBrokenStreamsNeverChange) {
  bigtool::BigFileBuilder b;
  b.AddFile(0x5001, bigtest::Noise(20000, 7));
  Open(b);
  std::vector<u32> pixels(64 * 48, 0x12345678u);
  // No key in the bigfile, and data whose length word is wrong.
  for (const Bytes& data : {Ref(0x5999), Bytes{1, 2, 3, 4, 5, 6, 7, 8}}) {
    void* video = TEX_VideoCreate(data.data(), static_cast<u32>(data.size()), 64, 48);
    TEX_tdst_Procedural p = Instance(video, pixels.data());
    EXPECT_EQ(TEX_VideoUpdate(&p), 0);
    TEX_VideoFree(&p);
  }
  // Noise is no video: the update gives up with a log line, and stays still.
  const Bytes ref = Ref(0x5001);
  void* video = TEX_VideoCreate(ref.data(), static_cast<u32>(ref.size()), 64, 48);
  TEX_tdst_Procedural p = Instance(video, pixels.data());
  test::TempDir logDir;
  const std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(logDir.path()));
  LOG_Open();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TEX_VideoUpdate(&p), 0);
  LOG_Close();
  plat::SetCurrentDir(old);
  EXPECT_NE(test::ReadFile(logDir / "JIX.LOG").find("[Error] TEX_VideoUpdate() - video 00005001 cannot be decoded\n"),
            std::string::npos);
  EXPECT_EQ(pixels[0], 0x12345678u);
  TEX_VideoFree(&p);
}

}  // namespace

}  // namespace procedural_test
