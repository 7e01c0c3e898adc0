// A headless OpenGL device for tests, with helpers to draw pre-transformed
// quads and read the presented frame back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/gpu/device.h"

namespace test {

// The OpenGL driver (Mesa) keeps allocations for the life of the process,
// on stacks the leak checker cannot walk. Tests that draw with it rasterise
// on their own thread and leave the driver's allocations out of the leak
// check while a device lives (call on every thread that draws).
inline void GlDriverBegin() {
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
#if defined(TARVEK_ASAN)
  __lsan_disable();
#endif
}
inline void GlDriverEnd() {
#if defined(TARVEK_ASAN)
  __lsan_enable();
#endif
}

// A pre-transformed vertex: screen position, 1/w, colour, one texture set.
struct ScreenVertex {
  float x, y, z, rhw;
  u32 color;
  float u, v;
};
constexpr u32 kScreenFvf = 0x144;

class GlTest : public ::testing::Test {
 protected:
  static constexpr u32 kWidth = 32;
  static constexpr u32 kHeight = 32;

  void SetUp() override {
    GlDriverBegin();
    system_ = gpu::CreateGlSystem();
    ASSERT_NE(system_, nullptr);
    gpu::PresentParams p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    ASSERT_EQ(system_->CreateDevice(0, nullptr, gpu::kCreateHardwareVertexProcessing | gpu::kCreateMultithreaded, &p,
                                    &device_),
              gpu::kOk)
        << "no OpenGL device (Mesa's llvmpipe and EGL are needed)";
    ASSERT_EQ(device_->CreateVertexBuffer(64 * sizeof(ScreenVertex), gpu::kUsageDynamic | gpu::kUsageWriteOnly,
                                          kScreenFvf, gpu::kPoolDefault, &vb_),
              gpu::kOk);
    device_->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    device_->SetRenderState(gpu::kRsLighting, 0);
  }
  void TearDown() override {
    if (vb_) vb_->Release();
    if (device_) {
      device_->SetStreamSource(0, nullptr, 0, 0);
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (system_) system_->Release();
    GlDriverEnd();
  }

  // Draws the vertices as a triangle list (or strip/fan given) through the
  // pre-transformed layout.
  void Draw(const std::vector<ScreenVertex>& v, u32 type = gpu::kTriangleList) {
    void* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, static_cast<u32>(v.size() * sizeof(ScreenVertex)), &p, gpu::kLockDiscard), gpu::kOk);
    std::memcpy(p, v.data(), v.size() * sizeof(ScreenVertex));
    vb_->Unlock();
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex));
    u32 prims = static_cast<u32>(v.size());
    if (type == gpu::kTriangleList) prims /= 3;
    else if (type == gpu::kTriangleStrip || type == gpu::kTriangleFan) prims -= 2;
    ASSERT_EQ(device_->DrawPrimitive(type, 0, prims), gpu::kOk);
  }
  // A rectangle over pixels [x0, x1) x [y0, y1): corners at -0.5.
  static std::vector<ScreenVertex> Quad(float x0, float y0, float x1, float y1, u32 color, float z = 0.0f,
                                        float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    const ScreenVertex a = {x0 - 0.5f, y0 - 0.5f, z, 1.0f, color, u0, v0};
    const ScreenVertex b = {x1 - 0.5f, y0 - 0.5f, z, 1.0f, color, u1, v0};
    const ScreenVertex c = {x1 - 0.5f, y1 - 0.5f, z, 1.0f, color, u1, v1};
    const ScreenVertex d = {x0 - 0.5f, y1 - 0.5f, z, 1.0f, color, u0, v1};
    return {a, b, c, a, c, d};
  }
  // Assembles a shader text; an error fails the test.
  gpu::ShaderCode* Assemble(const char* text) {
    gpu::ShaderCode* code = nullptr;
    std::string errors;
    EXPECT_EQ(device_->AssembleShader(text, static_cast<u32>(std::strlen(text)), &code, &errors), gpu::kOk) << errors;
    return code;
  }
  // Stage 0 passes the vertex colour (no texture).
  void DiffuseOnly() {
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg2);
    device_->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    device_->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg2);
    device_->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse);
  }
  // Stage 0 passes the texture.
  void TextureOnly(gpu::Texture* t) {
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg1);
    device_->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    device_->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg1);
    device_->SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
  }
  // Presents and reads the frame back, ARGB words, top row first.
  std::vector<u32> Frame() {
    std::vector<u32> out(kWidth * kHeight, 0);
    EXPECT_EQ(device_->Present(), gpu::kOk);
    gpu::Surface* s = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s),
              gpu::kOk);
    if (!s) return out;
    EXPECT_EQ(device_->GetFrontBufferData(0, s), gpu::kOk);
    gpu::LockedRect lr{};
    EXPECT_EQ(s->LockRect(&lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
    for (u32 y = 0; y < kHeight; ++y)
      std::memcpy(&out[y * kWidth], static_cast<u8*>(lr.bits) + y * lr.pitch, kWidth * 4);
    s->UnlockRect();
    s->Release();
    return out;
  }
  static u32 At(const std::vector<u32>& f, u32 x, u32 y) { return f[y * kWidth + x]; }

  gpu::System* system_ = nullptr;
  gpu::Device* device_ = nullptr;
  gpu::VertexBuffer* vb_ = nullptr;
};

}  // namespace test
