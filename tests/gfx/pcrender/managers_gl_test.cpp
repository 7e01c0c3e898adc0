// The buffer manager and the pixel-shader slots on the headless OpenGL
// device: a screen quad drawn through the dynamic ring and the shared quad
// indices, coloured by a slot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/render_fixture.h"

namespace managers_gl_test {

namespace {

class ManagersOnGl : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    test::GlDriverBegin();
    system_ = gpu::CreateGlSystem();
    gpu::PresentParams p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    ASSERT_EQ(system_->CreateDevice(0, nullptr, 0x46, &p, &device_), gpu::kOk);
    PCBufferMgr::Get().Init(device_);
  }
  void TearDown() override {
    PixelShaderMgr::Get().ReleaseDeviceObjects();
    PCBufferMgr::Get().Shutdown();
    if (device_) {
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetIndices(nullptr);
      device_->Release();
    }
    if (system_) system_->Release();
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  // Draws a screen quad over pixels [x0, x1) x [y0, y1) as the renderer's
  // quad drawers do.
  void ScreenQuad(float x0, float y0, float x1, float y1) {
    PCDynVertexBuffer* vb = PCBufferMgr::Get().GetDynVertexBuffer(4, 20, 0x44);
    struct V {
      float x, y, z, rhw;
      u32 color;
    };
    auto* v = reinterpret_cast<V*>(vb->Lock(4));
    v[0] = {x0 - 0.5f, y0 - 0.5f, 0, 1, 0};
    v[1] = {x1 - 0.5f, y0 - 0.5f, 0, 1, 0};
    v[2] = {x1 - 0.5f, y1 - 0.5f, 0, 1, 0};
    v[3] = {x0 - 0.5f, y1 - 0.5f, 0, 1, 0};
    vb->Upload();
    PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(1);
    ib->Upload();
    device_->SetFVF(0x44);
    device_->SetStreamSource(0, vb->m_pVB, 0, vb->m_Stride);
    device_->SetIndices(ib->m_pIB);
    ASSERT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(vb->m_First), 0, 4, 0, 2), gpu::kOk);
    vb->Release();  // the quad indices are the manager's: only their creator holds a reference
  }
  u32 Pixel(u32 x, u32 y) {
    device_->Present();
    gpu::Surface* s = nullptr;
    device_->CreateOffscreenPlainSurface(16, 16, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s);
    device_->GetFrontBufferData(0, s);
    gpu::LockedRect lr{};
    s->LockRect(&lr, nullptr, gpu::kLockReadOnly);
    u32 v;
    std::memcpy(&v, static_cast<u8*>(lr.bits) + y * lr.pitch + x * 4, 4);
    s->UnlockRect();
    s->Release();
    return v;
  }

  gpu::System* system_ = nullptr;
  gpu::Device* device_ = nullptr;
};

TEST_F(ManagersOnGl, FixedConstantColourSlotDrawsTheTextureFactor) {
  PixelShaderMgr::Get().Init(device_);
  device_->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000, 1.0f, 0);
  device_->SetRenderState(gpu::kRsTextureFactor, 0xFF336699);
  PixelShaderMgr::Get().Set(8);
  ScreenQuad(2, 2, 6, 6);
  // A second quad of the frame goes behind the first in the ring.
  device_->SetRenderState(gpu::kRsTextureFactor, 0xFFCC0000);
  ScreenQuad(8, 8, 10, 10);
  EXPECT_EQ(Pixel(3, 3), 0xFF336699u);
  EXPECT_EQ(Pixel(9, 9), 0xFFCC0000u);
  EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
  PCBufferMgr::Get().EndFrame();
}

TEST_F(ManagersOnGl, FourTextureSlotWeighsEachStageByTheFactor) {
  PixelShaderMgr::Get().Init(device_);
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  t->LockRect(0, &lr, nullptr, 0);
  const u32 white = 0xFFFFFFFF;
  std::memcpy(lr.bits, &white, 4);
  t->UnlockRect(0);
  for (u32 s = 0; s < 4; ++s) device_->SetTexture(s, t);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000, 1.0f, 0);
  PixelShaderMgr::Get().Set(2);
  ScreenQuad(0, 0, 4, 4);
  EXPECT_EQ(Pixel(1, 1), 0x3FFCFCFCu);  // colour: four times 0x3F; alpha: the last stage's 0x3F
  for (u32 s = 0; s < 4; ++s) device_->SetTexture(s, nullptr);
  t->Release();
}

TEST_F(ManagersOnGl, ResetRestoresBuffersFromTheirCopies) {
  PCBufferMgr& mgr = PCBufferMgr::Get();
  PCIndexBuffer* ib = mgr.CreateIndexBuffer(3);
  ib->m_pData[0] = 7;
  ib->m_bDirty = 1;
  ib->Upload();
  mgr.ReleaseDeviceObjects();
  gpu::PresentParams p;
  p.backBufferWidth = 16;
  p.backBufferHeight = 16;
  ASSERT_EQ(device_->Reset(&p), gpu::kOk);
  mgr.RestoreDeviceObjects();
  ASSERT_NE(ib->m_pIB, nullptr);
  void* data = nullptr;
  ASSERT_EQ(ib->m_pIB->Lock(0, 6, &data, gpu::kLockReadOnly), gpu::kOk);
  EXPECT_EQ(static_cast<u16*>(data)[0], 7);
  ib->m_pIB->Unlock();
  EXPECT_EQ(ib->Release(), 0);
}

}  // namespace

}  // namespace managers_gl_test
