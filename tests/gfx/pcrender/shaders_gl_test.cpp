// The pixel-shader slots and the generated vertex programs on the headless
// OpenGL device, through the shader translator.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/render_fixture.h"
#include "gfx/pcrender/vertex_shader_mgr.h"

namespace shaders_gl_test {

namespace {

// Draws through the two shader managers on a 16 by 16 device and checks the outcome by colour or
// by draw result. A test sets the capability bits first, then calls Init on the managers it uses
// with the fixture's device, and picks programs with Set before drawing. Two tests draw a quad and
// read one pixel back; the third draws one triangle per vertex program and looks at return codes
// and the log. The managers are singletons while the device lives for one test, so TearDown has
// them drop their device objects before the device goes.
class ShadersOnGl : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    test::GlDriverBegin();
    system_ = gpu::CreateGlSystem();
    gpu::PresentParams p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    ASSERT_EQ(system_->CreateDevice(0, nullptr, 0x46, &p, &device_), gpu::kOk);
    // With culling off, the quad's winding cannot make it vanish.
    device_->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  }
  // Runs from the inside out: manager objects, then the device's bindings, the device, the system
  // and last the driver that SetUp began first. The null checks matter because a failed ASSERT in
  // SetUp still leads here, with device_ possibly unset.
  void TearDown() override {
    VertexShaderMgr::Get().ReleaseDeviceObjects();
    PixelShaderMgr::Get().ReleaseDeviceObjects();
    if (device_) {
      device_->SetVertexShader(nullptr);
      device_->SetPixelShader(nullptr);
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetVertexDeclaration(nullptr);
      device_->Release();
    }
    if (system_) system_->Release();
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  // Reads the front buffer, so it has to present first, and a second call would present again. The
  // copy goes to a system-memory surface of the back buffer's size. Rows are lr.pitch bytes apart,
  // which may exceed 16 * 4, and the result is laid out as 0xAARRGGBB.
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
  // A pre-transformed quad over pixels [0, 4) x [0, 4) with one texture set.
  void Quad(u32 color) {
    // The positions sit half a pixel up and left because Direct3D 9 puts pixel centres at whole
    // coordinates: -0.5 to 3.5 encloses centres 0 to 3. The struct is 28 bytes with no padding,
    // and its field order has to agree with the vertex format passed to SetFVF.
    struct V {
      float x, y, z, rhw;
      u32 c;
      float u, v;
    } q[6] = {{-0.5f, -0.5f, 0, 1, color, 0, 0}, {3.5f, -0.5f, 0, 1, color, 1, 0}, {3.5f, 3.5f, 0, 1, color, 1, 1},
              {-0.5f, -0.5f, 0, 1, color, 0, 0}, {3.5f, 3.5f, 0, 1, color, 1, 1}, {-0.5f, 3.5f, 0, 1, color, 0, 1}};
    gpu::VertexBuffer* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof q, 0, 0x144, gpu::kPoolDefault, &vb), gpu::kOk);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, q, sizeof q);
    vb->Unlock();
    device_->SetFVF(0x144);
    device_->SetStreamSource(0, vb, 0, sizeof(V));
    EXPECT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
    // The stream is unbound before the buffer is released, so the device does not keep pointing at
    // this quad's vertices.
    device_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
  }

  gpu::System* system_ = nullptr;
  gpu::Device* device_ = nullptr;
};

TEST_F(ShadersOnGl, EverySlotProgramAssemblesAndTheConstantSlotDrawsItsColour) {
  settings_->m_Caps = GSM_kCapsPixelShader11;
  PixelShaderMgr::Get().Init(device_);
  EXPECT_EQ(NewLog(), "");  // no assembly or creation failed
  for (int slot : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    // The cast gives null when a slot holds another kind of shader, so this also proves that the
    // slot was given a programmable one.
    auto* p = dynamic_cast<PCProgrammablePixelShader*>(PixelShaderMgr::Get().m_apShaders[slot]);
    ASSERT_NE(p, nullptr) << slot;
    EXPECT_NE(p->m_pShader, nullptr) << slot;
  }
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000, 1.0f, 0);
  PixelShaderMgr::Get().Set(8);
  // Scaled to bytes, 0.2, 0.4 and 0.6 become 51, 102 and 153, that is 0x33, 0x66 and 0x99, the
  // colour expected below. The quad is white, so a program that passed on the vertex colour would
  // fail.
  const float c7[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  device_->SetPixelShaderConstantF(7, c7, 1);
  Quad(0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 1), 0xFF336699u);
}

TEST_F(ShadersOnGl, ProgramAModulatesTextureAndDiffuseDoubled) {
  settings_->m_Caps = GSM_kCapsPixelShader11;
  PixelShaderMgr::Get().Init(device_);
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  t->LockRect(0, &lr, nullptr, 0);
  // The three colour bytes differ, so swapped channels would show up in the result.
  const u32 texel = 0x80804020;
  std::memcpy(lr.bits, &texel, 4);
  t->UnlockRect(0);
  device_->SetTexture(0, t);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000, 1.0f, 0);
  PixelShaderMgr::Get().Set(1);
  Quad(0xFF808080);  // half grey: doubled, it gives the texel back
  const u32 got = Pixel(1, 1);
  // rgb = 2 x 0.502 x texel; alpha = 0x80 x 1.0 (not doubled).
  EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), 0x81, 1);
  EXPECT_NEAR(static_cast<int>((got >> 8) & 0xFF), 0x40, 1);
  EXPECT_NEAR(static_cast<int>(got & 0xFF), 0x20, 1);
  EXPECT_NEAR(static_cast<int>(got >> 24), 0x80, 1);
  device_->SetTexture(0, nullptr);
  t->Release();
}

// Every generated vertex program of a table of keys that between them emit
// each fragment in each form compiles, and links with a translated pixel
// program in a draw.
TEST_F(ShadersOnGl, GeneratedVertexProgramsCompileAndLink) {
  settings_->m_Caps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11;
  std::vector<u32> keys;
  const u32 lit = VSK_Lighting | VSK_Transform | VSK_Normal;
  // Each slot has a three-bit field starting at bit 2, so kind 4 in slot 1 is 4 << 5. The loops
  // give 16 keys, each with a single slot filled.
  for (u32 slot = 0; slot < 4; ++slot)
    for (u32 kind = 1; kind <= 4; ++kind) keys.push_back(lit | kind << (2 + 3 * slot));
  keys.push_back(VSK_Skinning | VSK_Transform | VSK_Normal);
  // Skinning together with two filled slots: kind 3 in slot 0 and kind 4 in slot 1.
  keys.push_back(VSK_Skinning | lit | (3u << 2) | (4u << 5));
  for (u32 sets = 0; sets <= 4; ++sets) keys.push_back(VSK_Transform | VSK_Color | sets << VSK_TexSetShift);
  keys.push_back(VSK_Transform | VSK_TexTransform | (1u << VSK_TexSetShift));
  keys.push_back(VSK_Transform | VSK_SwappedTexSets | (2u << VSK_TexSetShift));
  keys.push_back(VSK_Transform | VSK_Normal | VSK_Chrome0 | (1u << VSK_TexSetShift));
  keys.push_back(VSK_Transform | VSK_Normal | VSK_Chrome1 | (2u << VSK_TexSetShift));
  keys.push_back(VSK_Transform | VSK_EyeOffset);
  keys.push_back(VSK_Transform | VSK_PointSize | VSK_Color);
  keys.push_back(VSK_Transform | VSK_Shadow | VSK_Color | (1u << VSK_TexSetShift));
  keys.push_back(VSK_Color);  // pre-transformed
  // Every input a program may declare, in one declaration.
  const gpu::VertexElement elements[] = {
      {0, 0, gpu::kDeclFloat3, 0, gpu::kUsagePosition, 0},    {0, 12, gpu::kDeclFloat3, 0, gpu::kUsageBlendWeight, 0},
      {0, 24, gpu::kDeclFloat3, 0, gpu::kUsageNormal, 0},     {0, 36, gpu::kDeclColor, 0, gpu::kUsageColor, 0},
      {0, 40, gpu::kDeclFloat1, 0, gpu::kUsagePSize, 0},      {0, 44, gpu::kDeclFloat4, 0, gpu::kUsageBlendIndices, 0},
      {0, 60, gpu::kDeclFloat2, 0, gpu::kUsageTexCoord, 0},   {0, 68, gpu::kDeclFloat2, 0, gpu::kUsageTexCoord, 1},
      {0, 76, gpu::kDeclFloat2, 0, gpu::kUsageTexCoord, 2},   {0, 84, gpu::kDeclFloat2, 0, gpu::kUsageTexCoord, 3},
      gpu::kDeclEnd};
  gpu::VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), gpu::kOk);
  gpu::VertexBuffer* vb = nullptr;
  // One triangle of 92-byte vertices: the last element starts at 84 and takes 8 bytes. The
  // contents are not written, since no pixel is checked here.
  ASSERT_EQ(device_->CreateVertexBuffer(3 * 92, 0, 0, gpu::kPoolDefault, &vb), gpu::kOk);
  PixelShaderMgr::Get().Init(device_);
  for (bool invert : {false, true}) {
    settings_->m_Caps = (settings_->m_Caps & ~GSM_kCapsInvertFogRange) | (invert ? GSM_kCapsInvertFogRange : 0);
    // The programs are dropped and set up anew after the capability changes, so that the second
    // round does not reuse those of the first.
    VertexShaderMgr::Get().ReleaseDeviceObjects();
    VertexShaderMgr::Get().Init(device_);
    ASSERT_NE(VertexShaderMgr::Get().m_pWaterShader, nullptr);
    std::vector<u32> all = keys;
    // The water program is held in m_pWaterShader and not looked up in m_Shaders, which is why the
    // check inside the loop skips this key.
    all.push_back(VSK_Water);
    for (u32 key : all) {
      SCOPED_TRACE(testing::Message() << std::hex << key << (invert ? " inverted fog" : ""));
      VertexShaderMgr::Get().Set(key, 0);
      if (!(key & VSK_Water)) {
        ASSERT_NE(VertexShaderMgr::Get().m_Shaders[key].shader, nullptr);
      }
      device_->SetVertexDeclaration(decl);
      device_->SetStreamSource(0, vb, 0, 92);
      // The water program is paired with pixel slot 7 and the others with slot 1. Linking needs
      // both stages, so an error between them can only surface at the draw.
      PixelShaderMgr::Get().Set((key & VSK_Water) ? 7 : 1);
      EXPECT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 1), gpu::kOk);
    }
  }
  // Covers both fog rounds: a compile or link message from any key would be left in the log.
  EXPECT_EQ(NewLog(), "");
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetVertexDeclaration(nullptr);
  device_->SetVertexShader(nullptr);
  vb->Release();
  decl->Release();
}

}  // namespace

}  // namespace shaders_gl_test
