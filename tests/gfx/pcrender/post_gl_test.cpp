// The passes after the world on headless OpenGL: soft focus spreads a
// bright pixel and leaves a flat image flat; occlusion queries measure a
// probe hidden, visible and off the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/render_fixture.h"

namespace post_gl_test {

namespace {

// Draws real frames through the driver table on an OpenGL device and checks the pixels read back
// from the front buffer, or the visibility that the occlusion queries report. The fixture starts
// the driver at 64 by 48 with all effects off, and a test switches on what it needs. Effect tests
// draw, call Xbox_DrawLetterbox and flip before reading. The query test repeats whole frames,
// because an answer arrives some frames after its probe was drawn.
constexpr u32 kW = 64, kH = 48;

class PostOnGl : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Comes before Init, so the environment variables are set by the time the OpenGL driver loads;
    // its counterpart in TearDown waits until the device is closed.
    test::GlDriverBegin();
    settings_->m_Width = kW;
    settings_->m_Height = kH;
    settings_->m_Caps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11 | GSM_kCapsOcclusionQueries;
    dd_ = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd_);
    ASSERT_EQ(dd_->st_Driver.Init(nullptr, dd_), 0);
    PCEffectMgr::Get().m_Enabled = 0;
  }
  void TearDown() override {
    dd_->st_Driver.Close(dd_);
    GDI_DestroyDisplayData(dd_);
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  gpu::Device* Dev() { return PCRender_GetRenderer()->GetDevice(); }
  std::vector<u32> Frame() { return test::ReadFrontBuffer(Dev(), kW, kH); }
  // The images are black, white and grey, so one channel stands for all three.
  static u32 Red(u32 argb) { return (argb >> 16) & 0xFF; }

  GDI_tdst_DisplayData* dd_ = nullptr;
};

TEST_F(PostOnGl, SoftFocusSpreadsABrightPixel) {
  PCEffectMgr::Get().m_Enabled = 1u << 22;
  GDI_tdst_DriverInterface& drv = dd_->st_Driver;
  drv.Clear(3, 0xFF000000u);
  // The position is in pixels but the size is a fraction of the screen: 1/64 of 64 and 1/48 of 48
  // make one pixel, found again at index 24 * 64 + 32.
  drv.DrawRectangle(32.0f, 24.0f, 1.0f / kW, 1.0f / kH, 0xFFFFFFFFu, 0);
  // Has to follow the drawing it works on and precede the flip that presents it.
  Xbox_DrawLetterbox(dd_);
  drv.Flip();
  const std::vector<u32> f = Frame();
  const u32 centre = Red(f[24 * kW + 32]);
  // The centre must give light away to its neighbours yet remain the bulk of the spot.
  EXPECT_LT(centre, 250u);
  EXPECT_GT(centre, 100u);
  u32 lit = 0;
  // A 9 by 9 window around the pixel; the centre itself is not counted.
  for (u32 y = 20; y < 29; ++y)
    for (u32 x = 28; x < 37; ++x)
      if ((x != 32 || y != 24) && Red(f[y * kW + x]) > 0) ++lit;
  EXPECT_GT(lit, 0u);
  // Two points far from the spot stay black, so the spread is local.
  EXPECT_EQ(Red(f[4 * kW + 4]), 0u);
  EXPECT_EQ(Red(f[40 * kW + 60]), 0u);
}

TEST_F(PostOnGl, SoftFocusLeavesAFlatImageFlat) {
  PCEffectMgr::Get().m_Enabled = 1u << 22;
  GDI_tdst_DriverInterface& drv = dd_->st_Driver;
  // Averaging equal greys gives the same grey, whatever the weights, as long as they add up to
  // one. The tolerance of 4 below leaves room for rounding.
  drv.Clear(3, 0xFF808080u);
  Xbox_DrawLetterbox(dd_);
  drv.Flip();
  const std::vector<u32> f = Frame();
  // Away from the border, where the blur reads past the copied area.
  for (u32 y = 6; y < kH - 6; ++y)
    for (u32 x = 6; x < kW - 6; ++x) ASSERT_NEAR(static_cast<int>(Red(f[y * kW + x])), 0x80, 4) << x << ", " << y;
}

// A probe or occluder: a pre-transformed quad at depth z, tested against
// the depth buffer as the queries set the comparison.
struct GlProbe : PCOcclusionSource {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0.5f;
};

// The depth comparison is left as the caller or the query set it. Only an occluder writes depth; a
// probe must not change the buffer it is measured against.
void DrawScreenQuad(float x0, float y0, float x1, float y1, float z, bool write) {
  gpu::Device* d = PCRender_GetRenderer()->GetDevice();
  // The stride of 20 has to match V: four floats and one colour word.
  PCDynVertexBuffer* vb = PCBufferMgr::Get().GetDynVertexBuffer(4, 20, 0x44);
  struct V {
    float x, y, z, rhw;
    u32 color;
  };
  auto* v = reinterpret_cast<V*>(vb->Lock(4));
  // Direct3D 9 puts pixel centres on whole coordinates. Moving the corners by half a pixel makes a
  // quad from 10 to 20 cover exactly the pixels 10 to 19.
  v[0] = {x0 - 0.5f, y0 - 0.5f, z, 1, 0xFFFFFFFFu};
  v[1] = {x1 - 0.5f, y0 - 0.5f, z, 1, 0xFFFFFFFFu};
  v[2] = {x1 - 0.5f, y1 - 0.5f, z, 1, 0xFFFFFFFFu};
  v[3] = {x0 - 0.5f, y1 - 0.5f, z, 1, 0xFFFFFFFFu};
  PCStream::Get().Select(PCSL_ScreenQuad, vb, nullptr);
  d->SetRenderState(gpu::kRsZEnable, 1);
  d->SetRenderState(gpu::kRsZWriteEnable, write ? 1 : 0);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
  d->SetTexture(0, nullptr);
  PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(1);
  ib->Upload();
  d->SetIndices(ib->m_pIB);
  // The locked vertices may start anywhere in the shared dynamic buffer, so m_First is added to
  // the indices, which count from 0.
  d->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(vb->m_First), 0, 4, 0, 2);
  vb->Release();
}

void DrawGlProbe(PCOcclusionSource* s, float visibility) {
  auto* p = static_cast<GlProbe*>(s);
  // Draws only for a visibility of exactly 0; any other value leaves the frame untouched.
  if (visibility == 0.0f) DrawScreenQuad(p->x0, p->y0, p->x1, p->y1, p->z, false);
}

TEST_F(PostOnGl, OcclusionMeasuresHiddenVisibleAndOffScreenProbes) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    bool occluded;
    float visibility;
  };
  // The probe lies at depth 0.5 and the occluder at 0.2. In the third row the occluder covers
  // columns 0 to 19 of a probe 40 columns wide, which leaves 20 / 40 = 0.5. The last probe covers
  // no pixel at all, and its visibility is expected to be 0.
  const Case cases[] = {
      {"hidden", 10, 10, 20, 20, true, 0.0f},
      {"visible", 10, 10, 20, 20, false, 1.0f},
      {"half hidden", 0, 10, 40, 20, true, 0.5f},
      {"off the screen", -40, -40, -20, -20, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlProbe probe;
    probe.x0 = c.x0;
    probe.y0 = c.y0;
    probe.x1 = c.x1;
    probe.y1 = c.y1;
    probe.pfn_Draw = DrawGlProbe;
    // No real visibility is negative, so a query that never answers within the 40 frames fails the
    // comparison.
    float seen = -1.0f;
    PCOcclusionQuery* q = nullptr;
    for (int frame = 0; frame < 40; ++frame) {
      dd_->st_Driver.Clear(3, 0xFF000000u);
      // Set again each frame, as the quads do not choose a comparison and the occluder needs this
      // one to pass against the cleared depth.
      Dev()->SetRenderState(gpu::kRsZFunc, gpu::kCmpLessEqual);
      // The occluder covers x 0..20 in front of the probe.
      if (c.occluded) DrawScreenQuad(0, 0, 20, kH, 0.2f, true);
      q = PCOcclusionMgr::Get().Request(&probe);
      PCOcclusionMgr::Get().Update();
      dd_->st_Driver.Flip();
      // The first pair has answered.
      if (q->m_Read == 1) {
        seen = q->m_fVisibility;
        break;
      }
    }
    EXPECT_NEAR(seen, c.visibility, 0.01f);
    // The probe is local to this round, so the manager must let go of its query before the next
    // one starts.
    PCOcclusionMgr::Get().ReleaseDeviceObjects();
  }
}

}  // namespace

}  // namespace post_gl_test
