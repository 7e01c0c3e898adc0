// The OpenGL device, headless on Mesa: what small draws leave in the frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/gpu/gl_fixture.h"
#include "platform/gpu/locked_rects.h"
#include "platform/gpu/gl_internal.h"

namespace gl_device_test {

namespace {

using test::GlTest;
using test::ScreenVertex;

constexpr u32 kClear = 0xFF102030;

TEST_F(GlTest, ClearFillsTheViewportOnly) {
  device_->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kClear, 1.0f, 0);
  gpu::Viewport v = {4, 8, 10, 6, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(v), gpu::kOk);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0x80FF0000, 1.0f, 0);
  auto f = Frame();
  EXPECT_EQ(At(f, 4, 8), 0x80FF0000u);
  EXPECT_EQ(At(f, 13, 13), 0x80FF0000u);
  EXPECT_EQ(At(f, 3, 8), kClear);
  EXPECT_EQ(At(f, 14, 13), kClear);
  EXPECT_EQ(At(f, 4, 14), kClear);
  EXPECT_EQ(At(f, 4, 7), kClear);
  EXPECT_EQ(device_->Clear(1, nullptr, gpu::kClearTarget, 0, 1.0f, 0), gpu::kInvalidCall);
}

TEST_F(GlTest, PretransformedQuadWithHalfPixelOffsetsCoversExactlyItsPixels) {
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(2, 3, 6, 5, 0xFFFFFFFF));
  auto f = Frame();
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      ASSERT_EQ(At(f, x, y), inside ? 0xFFFFFFFFu : kClear) << x << "," << y;
    }
  }
}

TEST_F(GlTest, VertexColoursAreArgbWords) {
  device_->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 4, 4, 0x80112233));
  EXPECT_EQ(At(Frame(), 1, 1), 0x80112233u);
}

// Texels of each format, written by hand, and the colour each reads as.
struct FormatCase {
  u32 format;
  std::vector<u8> level;  // 4 x 4 texels (one block for DXT)
  std::vector<u32> want;  // 16 ARGB colours, top row first
};

std::vector<u8> Words32(const std::vector<u32>& w) {
  std::vector<u8> b(w.size() * 4);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}
std::vector<u8> Words16(const std::vector<u16>& w) {
  std::vector<u8> b(w.size() * 2);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

std::vector<FormatCase> FormatCases() {
  std::vector<FormatCase> cases;
  {
    std::vector<u32> t(16);
    for (u32 i = 0; i < 16; ++i) t[i] = (i * 16u) << 24 | (i * 15u) << 16 | (255 - i * 15u) << 8 | (i * 7u);
    cases.push_back({gpu::kFmtA8R8G8B8, Words32(t), t});
    std::vector<u32> opaque = t;
    for (u32& v : opaque) v |= 0xFF000000u;
    cases.push_back({gpu::kFmtX8R8G8B8, Words32(t), opaque});
  }
  {
    // R5G6B5: red 31 -> 255, green 63 -> 255, 16 -> 130 (bits repeated).
    std::vector<u16> t(16, 0);
    std::vector<u32> want(16, 0xFF000000u);
    t[0] = 0xF800, want[0] = 0xFFFF0000;
    t[1] = 0x07E0, want[1] = 0xFF00FF00;
    t[2] = 0x001F, want[2] = 0xFF0000FF;
    t[3] = 0x8410, want[3] = 0xFF848284;  // r 16, g 32, b 16
    cases.push_back({gpu::kFmtR5G6B5, Words16(t), want});
  }
  {
    std::vector<u16> t(16, 0);
    std::vector<u32> want(16, 0x00000000u);
    t[0] = 0xFC00, want[0] = 0xFFFF0000;  // a 1, r 31
    t[1] = 0x03E0, want[1] = 0x0000FF00;  // a 0, g 31
    t[5] = 0x801F, want[5] = 0xFF0000FF;
    cases.push_back({gpu::kFmtA1R5G5B5, Words16(t), want});
  }
  {
    std::vector<u16> t(16, 0);
    std::vector<u32> want(16, 0);
    t[0] = 0xF800, want[0] = 0xFF880000;
    t[15] = 0x50A3, want[15] = 0x5500AA33;  // a 5, r 0, g 10, b 3
    cases.push_back({gpu::kFmtA4R4G4B4, Words16(t), want});
  }
  // DXT1: colour 0 red (0xF800), colour 1 blue (0x001F); c0 > c1 gives
  // four-colour mode; indices 0 and 1 only, texel i takes index i & 1.
  {
    std::vector<u8> b = {0x00, 0xF8, 0x1F, 0x00};
    std::vector<u32> want;
    for (u32 row = 0; row < 4; ++row) {
      b.push_back(0x44);  // 01 00 01 00: texels 0, 2 index 0; 1, 3 index 1
      for (u32 x = 0; x < 4; ++x) want.push_back(x & 1 ? 0xFF0000FFu : 0xFFFF0000u);
    }
    cases.push_back({gpu::kFmtDxt1, b, want});
  }
  // DXT3: explicit 4-bit alphas (texel i: i), then a DXT1 colour block.
  {
    std::vector<u8> b;
    for (u32 i = 0; i < 16; i += 2) b.push_back(static_cast<u8>(i | (i + 1) << 4));
    b.insert(b.end(), {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44});
    std::vector<u32> want;
    for (u32 i = 0; i < 16; ++i) want.push_back((i * 17u) << 24 | ((i & 1) ? 0x0000FFu : 0xFF0000u));
    cases.push_back({gpu::kFmtDxt3, b, want});
  }
  // DXT5: alpha 0 = 200, alpha 1 = 40, 3-bit indices 0/1 alternating.
  {
    std::vector<u8> b = {200, 40};
    // 16 indices of 3 bits: 0,1,0,1... -> bits 001 000 repeating from the
    // low end: texel 0 = 0, texel 1 = 1.
    u64 bits = 0;
    for (u32 i = 0; i < 16; ++i) bits |= static_cast<u64>(i & 1) << (3 * i);
    for (u32 i = 0; i < 6; ++i) b.push_back(static_cast<u8>(bits >> (8 * i)));
    b.insert(b.end(), {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44});
    std::vector<u32> want;
    for (u32 i = 0; i < 16; ++i) want.push_back((i & 1) ? 0x280000FFu : 0xC8FF0000u);
    cases.push_back({gpu::kFmtDxt5, b, want});
  }
  return cases;
}

TEST_F(GlTest, TexturedQuadReadsBackItsTexelsInEveryFormat) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.format);
    gpu::Texture* staging = nullptr;
    gpu::Texture* bound = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, c.format, gpu::kPoolSystemMem, &staging), gpu::kOk);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, c.format, gpu::kPoolDefault, &bound), gpu::kOk);
    gpu::LockedRect lr{};
    ASSERT_EQ(staging->LockRect(0, &lr, nullptr, 0), gpu::kOk);
    const u32 rows = gpu::FormatRows(c.format, 4), pitch = gpu::FormatPitch(c.format, 4);
    for (u32 r = 0; r < rows; ++r) std::memcpy(static_cast<u8*>(lr.bits) + r * lr.pitch, &c.level[r * pitch], pitch);
    staging->UnlockRect(0);
    ASSERT_EQ(device_->UpdateTexture(staging, bound), gpu::kOk);
    device_->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
    TextureOnly(bound);
    Draw(Quad(8, 8, 12, 12, 0xFFFFFFFF));
    auto f = Frame();
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(At(f, 8 + i % 4, 8 + i / 4), c.want[i]) << "texel " << i;
    device_->SetTexture(0, nullptr);
    staging->Release();
    bound->Release();
  }
}

// A stage whose transform flags say projected samples at its coordinates
// divided by their last component (the off-screen pass samples the screen
// copy that way).
TEST_F(GlTest, ProjectedStagesDivideTheirCoordinates) {
  gpu::ShaderCode *vsCode = nullptr, *psCode = nullptr;
  vsCode = Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT1, c3\n");
  psCode = Assemble("ps.1.1\ntex t1\nmov r0, t1\n");
  gpu::VertexShader* vs = nullptr;
  gpu::PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vsCode, &vs), gpu::kOk);
  ASSERT_EQ(device_->CreatePixelShader(psCode, &ps), gpu::kOk);
  const gpu::VertexElement elements[] = {{0, 0, gpu::kDeclFloat3, 0, gpu::kUsagePosition, 0}, gpu::kDeclEnd};
  gpu::VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), gpu::kOk);
  // Red then green; the coordinates (1, 2, 0, 4) are (0.25, 0.5) divided.
  gpu::Texture *staging = nullptr, *bound = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &staging), gpu::kOk);
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolDefault, &bound), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(staging->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  const u32 texels[2] = {0xFFFF0000u, 0xFF00FF00u};
  std::memcpy(lr.bits, texels, sizeof texels);
  staging->UnlockRect(0);
  ASSERT_EQ(device_->UpdateTexture(staging, bound), gpu::kOk);
  device_->SetTexture(1, bound);
  device_->SetSamplerState(1, gpu::kSampAddressU, gpu::kAddressClamp);
  device_->SetSamplerState(1, gpu::kSampAddressV, gpu::kAddressClamp);
  const float c3[4] = {1.0f, 2.0f, 0.0f, 4.0f};
  device_->SetVertexShaderConstantF(3, c3, 1);
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  device_->SetVertexDeclaration(decl);
  const float quad[6][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  void* p = nullptr;
  ASSERT_EQ(vb_->Lock(0, sizeof quad, &p, gpu::kLockDiscard), gpu::kOk);
  std::memcpy(p, quad, sizeof quad);
  vb_->Unlock();
  device_->SetStreamSource(0, vb_, 0, 12);
  const struct {
    u32 flags, want;
  } cases[] = {{2, 0xFF00FF00u}, {2 | gpu::kTtfProjected, 0xFFFF0000u}, {1, 0xFF00FF00u}, {3, 0xFF00FF00u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    device_->SetTextureStageState(1, gpu::kTssTextureTransformFlags, c.flags);
    ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
    EXPECT_EQ(At(Frame(), 16, 16), c.want);
  }
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  device_->SetVertexDeclaration(nullptr);
  device_->SetTexture(1, nullptr);
  decl->Release();
  vs->Release();
  ps->Release();
  vsCode->Release();
  psCode->Release();
  staging->Release();
  bound->Release();
}

std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.push_back(line); }

// A GLSL compile failure and GL errors left by a draw each give one line in
// the Direct3D error form, with the driver's log or the error code.
// A present interval reaches the window as its swap interval, at creation
// and at every reset: the default and one wait for the retrace, immediate
// does not.
TEST_F(GlTest, PresentIntervalsReachTheWindow) {
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);  // made with the default
  struct Case {
    u32 interval;
    int swap;
  } cases[] = {{gpu::kPresentIntervalImmediate, 0},
               {gpu::kPresentIntervalDefault, 1},
               {gpu::kPresentIntervalImmediate, 0},
               {gpu::kPresentIntervalOne, 1}};
  for (const Case& c : cases) {
    gpu::PresentParams p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    p.presentationInterval = c.interval;
    ASSERT_EQ(device_->Reset(&p), gpu::kOk);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), c.swap) << std::hex << c.interval;
  }
}

// Texts up to the longest are assembled; a longer one is refused before it
// is read.
TEST_F(GlTest, ShaderTextsUpToTheLongestAreAssembled) {
  std::string text = "ps.1.1\nmov r0, c0\n;";
  text.resize(gpu::kMaxShaderTextBytes, 'x');
  gpu::ShaderCode* code = nullptr;
  std::string errors;
  ASSERT_EQ(device_->AssembleShader(text.c_str(), static_cast<u32>(text.size()), &code, &errors), gpu::kOk) << errors;
  code->Release();
  text += 'x';
  code = nullptr;
  EXPECT_EQ(device_->AssembleShader(text.c_str(), static_cast<u32>(text.size()), &code, &errors), gpu::kInvalidCall);
  EXPECT_EQ(code, nullptr);
}

TEST_F(GlTest, CompileLogsAndGlErrorsAreReportedOnce) {
  g_lines.clear();
  gpu::MessageSink old = gpu::SetMessageSink(Capture);
  gpu::SetGlErrorChecks(true);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);  // the device's context is current
  EXPECT_EQ(gpu::CompileGlsl(GL_FRAGMENT_SHADER, "#version 330 core\nvoid main() { nonsense; }\n", nullptr), 0u);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].rfind("[D3DError] GlDevice::CompileGlsl() - Call to glCompileShader() failed [", 0), 0u)
      << g_lines[0];
  EXPECT_NE(g_lines[0].find("nonsense"), std::string::npos) << g_lines[0];
  EXPECT_EQ(g_lines[0].back(), '\n');
  EXPECT_EQ(g_lines[0].find('\n'), g_lines[0].size() - 1);
  // An error left in the context is reported by the next draw, once.
  g_lines.clear();
  DiffuseOnly();
  for (int i = 0; i < 3; ++i) {
    GLuint never = 0x7FFFFFF0;
    glBindBuffer(GL_ARRAY_BUFFER, never);  // not a buffer name: invalid operation
    Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  }
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "[D3DError] GlDevice::DrawPrimitive() - Call to glDrawArrays() failed [GL error 0x0502]\n");
  // Shaders that compile but do not link together: the link log, one line.
  g_lines.clear();
  const GLuint vs = gpu::CompileGlsl(
      GL_VERTEX_SHADER, "#version 330 core\nout vec4 shared_v;\nvoid main() { shared_v = vec4(1.0); gl_Position = shared_v; }\n",
      nullptr);
  const GLuint fs = gpu::CompileGlsl(
      GL_FRAGMENT_SHADER,
      "#version 330 core\nin vec3 shared_v;\nout vec4 c;\nvoid main() { c = vec4(shared_v, 1.0); }\n", nullptr);
  ASSERT_NE(vs, 0u);
  ASSERT_NE(fs, 0u);
  std::string log;
  EXPECT_EQ(gpu::LinkGlsl(vs, fs, &log), 0u);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].rfind("[D3DError] GlDevice::ProgramFor() - Call to glLinkProgram() failed [", 0), 0u)
      << g_lines[0];
  EXPECT_NE(g_lines[0].find("shared_v"), std::string::npos) << g_lines[0];
  EXPECT_FALSE(log.empty());
  glDeleteShader(vs);
  glDeleteShader(fs);
  // A pixel program the driver cannot link: every draw with it is refused,
  // and the failure is reported at the first only.
  gpu::ShaderCode* code = nullptr;
  const char text[] = "ps.1.1\nmov r0, v0\n";
  ASSERT_EQ(device_->AssembleShader(text, sizeof text, &code, nullptr), gpu::kOk);
  gpu::PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(code, &ps), gpu::kOk);
  const char* broken = "#version 330 core\nvoid main() { nonsense; }\n";
  glShaderSource(static_cast<gpu::GlPixelShader*>(ps)->shader, 1, &broken, nullptr);
  glCompileShader(static_cast<gpu::GlPixelShader*>(ps)->shader);
  g_lines.clear();
  device_->SetPixelShader(ps);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kInvalidCall) << i;
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].rfind("[D3DError] GlDevice::ProgramFor() - Call to glLinkProgram() failed [", 0), 0u)
      << g_lines[0];
  device_->SetPixelShader(nullptr);
  ps->Release();
  code->Release();
  gpu::SetMessageSink(old);
}

// The driver's programs that live now, by name.
std::set<GLuint> LivePrograms() {
  std::set<GLuint> live;
  for (GLuint n = 1; n < (1u << 16); ++n)
    if (glIsProgram(n)) live.insert(n);
  return live;
}

// A released shader takes the driver programs drawn with it along, and only
// those: the fixed path's program and the other shader's stay.
TEST_F(GlTest, ReleasedShadersTakeOnlyTheirOwnProgramsAlong) {
  gpu::ShaderCode *vsCode = nullptr, *psCode = nullptr;
  vsCode = Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\n");
  psCode = Assemble("ps.1.1\nmov r0, v0\n");
  gpu::VertexShader* vs = nullptr;
  gpu::PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vsCode, &vs), gpu::kOk);
  ASSERT_EQ(device_->CreatePixelShader(psCode, &ps), gpu::kOk);
  const gpu::VertexElement elements[] = {{0, 0, gpu::kDeclFloat3, 0, gpu::kUsagePosition, 0}, gpu::kDeclEnd};
  gpu::VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), gpu::kOk);
  gpu::VertexBuffer* positions = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(3 * 12, 0, 0, gpu::kPoolDefault, &positions), gpu::kOk);
  const float triangle[3][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
  void* p = nullptr;
  ASSERT_EQ(positions->Lock(0, 0, &p, 0), gpu::kOk);
  std::memcpy(p, triangle, sizeof triangle);
  positions->Unlock();
  auto drawFixed = [&] {
    device_->SetVertexDeclaration(nullptr);
    DiffuseOnly();
    Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  };
  auto drawProgram = [&](gpu::PixelShader* pixel) {
    device_->SetVertexDeclaration(decl);
    device_->SetStreamSource(0, positions, 0, 12);
    device_->SetVertexShader(vs);
    device_->SetPixelShader(pixel);
    ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 1), gpu::kOk);
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
  };
  drawFixed();
  const std::set<GLuint> fixed = LivePrograms();
  drawProgram(ps);
  const std::set<GLuint> withBoth = LivePrograms();
  drawProgram(nullptr);
  const std::set<GLuint> all = LivePrograms();
  ASSERT_EQ(withBoth.size(), fixed.size() + 1);
  ASSERT_EQ(all.size(), fixed.size() + 2);
  std::set<GLuint> left = all;
  for (GLuint n : withBoth)
    if (!fixed.count(n)) left.erase(n);
  ps->Release();
  drawFixed();  // the last program drawn is no longer in use
  EXPECT_EQ(LivePrograms(), left);
  vs->Release();
  drawFixed();
  EXPECT_EQ(LivePrograms(), fixed);
  device_->SetStreamSource(0, nullptr, 0, 0);
  decl->Release();
  positions->Release();
  vsCode->Release();
  psCode->Release();
}

TEST_F(GlTest, ManagedTexturesUploadAtUnlockAndDefaultOnesCannotBeLocked) {
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  const u32 texels[2] = {0xFF00FF00u, 0xFF00FF00u};
  std::memcpy(lr.bits, texels, 8);
  std::memcpy(static_cast<u8*>(lr.bits) + lr.pitch, texels, 8);
  t->UnlockRect(0);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
  TextureOnly(t);
  Draw(Quad(0, 0, 2, 2, 0xFFFFFFFF));
  EXPECT_EQ(At(Frame(), 1, 1), 0xFF00FF00u);
  // The level past the last is not there to lock.
  EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kInvalidCall);
  EXPECT_EQ(t->UnlockRect(1), gpu::kInvalidCall);
  device_->SetTexture(0, nullptr);
  t->Release();
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolDefault, &t), gpu::kOk);
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kInvalidCall);
  t->Release();
  EXPECT_EQ(device_->CreateTexture(0, 2, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolDefault, &t), gpu::kInvalidCall);
  EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, gpu::kFmtP8, gpu::kPoolDefault, &t), gpu::kInvalidCall);
}

// A locked rectangle starts at its own corner (in whole blocks for the
// block formats), in textures kept in memory as in plain surfaces.
TEST_F(GlTest, LockedRectsStartAtTheirCorner) {
  gputest::ExpectLockedRects(
      device_, {
                   {gpu::kFmtA8R8G8B8, {2, 3, 6, 8}, gpu::kOk, 3, 8},
                   {gpu::kFmtR5G6B5, {1, 5, 2, 6}, gpu::kOk, 5, 2},
                   {gpu::kFmtDxt1, {4, 4, 8, 8}, gpu::kOk, 1, 8},
                   {gpu::kFmtDxt5, {4, 0, 8, 4}, gpu::kOk, 0, 16},
                   {gpu::kFmtDxt1, {2, 4, 8, 8}, gpu::kInvalidCall, 0, 0},
                   {gpu::kFmtA8R8G8B8, {0, 0, 9, 8}, gpu::kInvalidCall, 0, 0},
               });
  gpu::Surface* s = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s), gpu::kOk);
  gpu::LockedRect whole{}, part{};
  ASSERT_EQ(s->LockRect(&whole, nullptr, 0), gpu::kOk);
  s->UnlockRect();
  const gpu::Rect rect = {3, 1, 5, 2};
  ASSERT_EQ(s->LockRect(&part, &rect, 0), gpu::kOk);
  EXPECT_EQ(static_cast<u8*>(part.bits) - static_cast<u8*>(whole.bits), static_cast<ptrdiff_t>(whole.pitch + 12));
  s->UnlockRect();
  s->Release();
}

// A lockable render target is read back at lock; what a writing lock
// changed reaches the target at unlock, what a read-only lock changed does
// not. A target made without the flag cannot be locked.
TEST_F(GlTest, LockableRenderTargetsSendWritesBackAtUnlock) {
  gpu::Surface *rt = nullptr, *fixed = nullptr, *bb = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, gpu::kFmtA8R8G8B8, 0, 0, true, &rt), gpu::kOk);
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, gpu::kFmtA8R8G8B8, 0, 0, false, &fixed), gpu::kOk);
  ASSERT_EQ(device_->GetBackBuffer(0, 0, &bb), gpu::kOk);
  gpu::LockedRect lr{};
  EXPECT_EQ(fixed->LockRect(&lr, nullptr, 0), gpu::kInvalidCall);
  ASSERT_EQ(device_->SetRenderTarget(0, rt), gpu::kOk);
  device_->SetDepthStencilSurface(nullptr);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFFFF0000, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 8, 2, 0xFF00FF00));  // the top two rows green
  device_->SetRenderTarget(0, bb);
  // Read-only: the rows as drawn, top first; writes stay in the copy.
  ASSERT_EQ(rt->LockRect(&lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
  u32 texel = 0;
  std::memcpy(&texel, lr.bits, 4);
  EXPECT_EQ(texel, 0xFF00FF00u);
  std::memcpy(&texel, static_cast<u8*>(lr.bits) + 7 * lr.pitch, 4);
  EXPECT_EQ(texel, 0xFFFF0000u);
  const u32 blue = 0xFF0000FFu;
  std::memcpy(lr.bits, &blue, 4);
  ASSERT_EQ(rt->UnlockRect(), gpu::kOk);
  // Writing: a 2 x 2 rectangle at (2, 4) turns blue.
  const gpu::Rect rect = {2, 4, 4, 6};
  ASSERT_EQ(rt->LockRect(&lr, &rect, 0), gpu::kOk);
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 2; ++x) std::memcpy(static_cast<u8*>(lr.bits) + y * lr.pitch + 4 * x, &blue, 4);
  ASSERT_EQ(rt->UnlockRect(), gpu::kOk);
  EXPECT_EQ(rt->UnlockRect(), gpu::kInvalidCall);
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  ASSERT_EQ(device_->StretchRect(rt, nullptr, bb, nullptr, gpu::kFilterPoint), gpu::kOk);
  auto f = Frame();
  EXPECT_EQ(At(f, 0, 0), 0xFF00FF00u);  // the read-only write was not sent
  EXPECT_EQ(At(f, 31, 31), 0xFFFF0000u);
  const struct {
    u32 x, y, want;  // on the 32 x 32 frame: each target texel is 4 x 4
  } pixels[] = {{9, 17, blue}, {14, 22, blue}, {7, 17, 0xFFFF0000u}, {16, 17, 0xFFFF0000u}, {9, 15, 0xFFFF0000u},
                {9, 24, 0xFFFF0000u}};
  for (const auto& p : pixels) EXPECT_EQ(At(f, p.x, p.y), p.want) << p.x << "," << p.y;
  fixed->Release();
  rt->Release();
  bb->Release();
}

// The names of the driver's textures that live now.
std::set<GLuint> LiveTextures() {
  std::set<GLuint> live;
  for (GLuint n = 1; n < (1u << 16); ++n)
    if (glIsTexture(n)) live.insert(n);
  return live;
}

// Textures and render targets made and released over many frames give
// their driver images back: as many live after as before.
TEST_F(GlTest, ReleasedTexturesAndTargetsGiveBackTheirImages) {
  DiffuseOnly();
  Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  Frame();
  const size_t before = LiveTextures().size();
  for (int frame = 0; frame < 20; ++frame) {
    gpu::Texture *t = nullptr, *target = nullptr;
    gpu::Surface* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, gpu::kUsageRenderTarget, gpu::kFmtA8R8G8B8, gpu::kPoolDefault, &target),
              gpu::kOk);
    ASSERT_EQ(device_->CreateRenderTarget(4, 4, gpu::kFmtA8R8G8B8, 0, 0, false, &rt), gpu::kOk);
    TextureOnly(t);
    Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
    device_->SetTexture(0, nullptr);
    Frame();
    t->Release();
    target->Release();
    rt->Release();
  }
  Frame();
  EXPECT_EQ(LiveTextures().size(), before);
}

// One small draw over a cleared frame and the pixel it should leave.
struct DrawCase {
  const char* name;
  void (*setup)(gpu::Device* d);
  u32 color;     // vertex colour of the quad
  float z;       // its depth
  u32 want;      // pixel (2, 2) afterwards
};

void NoState(gpu::Device*) {}

TEST_F(GlTest, SmallDrawsLeaveTheExpectedPixels) {
  const DrawCase cases[] = {
      {"opaque", NoState, 0xFF00FF00, 0.5f, 0xFF00FF00},
      {"blend src alpha / inv src alpha",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
         d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
         d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
       },
       0x80FFFFFF, 0.5f, 0xBF889098},  // 0.502 * 255 + 0.498 * (0x10, 0x20, 0x30); alpha .502*.502+.498
      {"blend one / one",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
         d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
         d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne);
       },
       0x00010203, 0.5f, 0xFF112233},
      {"blend zero / inv src colour",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
         d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendZero);
         d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcColor);
       },
       0xFFFFFF00, 0.5f, 0x00000030},
      {"alpha test greater passes",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsAlphaTestEnable, 1);
         d->SetRenderState(gpu::kRsAlphaFunc, gpu::kCmpGreater);
         d->SetRenderState(gpu::kRsAlphaRef, 0x40);
       },
       0x41FF0000, 0.5f, 0x41FF0000},
      {"alpha test greater fails at the reference",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsAlphaTestEnable, 1);
         d->SetRenderState(gpu::kRsAlphaFunc, gpu::kCmpGreater);
         d->SetRenderState(gpu::kRsAlphaRef, 0x40);
       },
       0x40FF0000, 0.5f, kClear},
      {"depth less-equal behind the cleared depth fails",
       [](gpu::Device* d) { d->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0); }, 0xFF00FF00, 0.5f, kClear},
      {"depth less-equal in front passes",
       [](gpu::Device* d) { d->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0); }, 0xFF00FF00, 0.25f,
       0xFF00FF00},
      {"no depth surface: nothing is depth tested, and there is no depth to clear",
       [](gpu::Device* d) {
         d->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0);
         d->SetDepthStencilSurface(nullptr);
         for (u32 flags : {gpu::kClearZBuffer, gpu::kClearStencil})
           EXPECT_EQ(d->Clear(0, nullptr, flags, 0, 1.0f, 0), gpu::kInvalidCall) << flags;
       },
       0xFF00FF00, 0.5f, 0xFF00FF00},
      {"the depth surface set again is tested again; a colour surface is no depth surface",
       [](gpu::Device* d) {
         d->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0);
         gpu::Surface *depth = nullptr, *back = nullptr;
         ASSERT_EQ(d->GetDepthStencilSurface(&depth), gpu::kOk);
         ASSERT_EQ(d->GetBackBuffer(0, 0, &back), gpu::kOk);
         EXPECT_EQ(d->SetDepthStencilSurface(nullptr), gpu::kOk);
         EXPECT_EQ(d->SetDepthStencilSurface(back), gpu::kInvalidCall);
         EXPECT_EQ(d->SetDepthStencilSurface(depth), gpu::kOk);
         depth->Release();
         back->Release();
       },
       0xFF00FF00, 0.5f, kClear},
      {"depth off ignores the depth buffer",
       [](gpu::Device* d) {
         d->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0);
         d->SetRenderState(gpu::kRsZEnable, 0);
       },
       0xFF00FF00, 0.5f, 0xFF00FF00},
      {"colour mask green and alpha",
       [](gpu::Device* d) { d->SetRenderState(gpu::kRsColorWriteEnable, 0x2 | 0x8); }, 0x7FFFFFFF, 0.5f,
       0x7F10FF30},
      {"culling clockwise removes the clockwise quad",
       [](gpu::Device* d) { d->SetRenderState(gpu::kRsCullMode, gpu::kCullCw); }, 0xFF00FF00, 0.5f, kClear},
      {"culling counter-clockwise keeps the clockwise quad",
       [](gpu::Device* d) { d->SetRenderState(gpu::kRsCullMode, gpu::kCullCcw); }, 0xFF00FF00, 0.5f, 0xFF00FF00},
      {"linear table fog halfway",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsFogEnable, 1);
         d->SetRenderState(gpu::kRsFogTableMode, gpu::kFogLinear);
         d->SetRenderState(gpu::kRsFogColor, 0xFF0000FF);
         const float start = 0.0f, end = 1.0f;
         u32 s, e;
         std::memcpy(&s, &start, 4);
         std::memcpy(&e, &end, 4);
         d->SetRenderState(gpu::kRsFogStart, s);
         d->SetRenderState(gpu::kRsFogEnd, e);
       },
       0xFFFF0000, 0.5f, 0xFF800080},
      // exp(-density * z) and exp(-(density * z)^2) at z 0.5 give one half.
      {"exponential table fog halfway",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsFogEnable, 1);
         d->SetRenderState(gpu::kRsFogTableMode, gpu::kFogExp);
         d->SetRenderState(gpu::kRsFogColor, 0xFF0000FF);
         const float density = 1.3862944f;  // 2 ln 2
         u32 bits;
         std::memcpy(&bits, &density, 4);
         d->SetRenderState(gpu::kRsFogDensity, bits);
       },
       0xFFFF0000, 0.5f, 0xFF800080},
      {"squared exponential table fog halfway",
       [](gpu::Device* d) {
         d->SetRenderState(gpu::kRsFogEnable, 1);
         d->SetRenderState(gpu::kRsFogTableMode, gpu::kFogExp2);
         d->SetRenderState(gpu::kRsFogColor, 0xFF0000FF);
         const float density = 1.6651092f;  // 2 sqrt(ln 2)
         u32 bits;
         std::memcpy(&bits, &density, 4);
         d->SetRenderState(gpu::kRsFogDensity, bits);
       },
       0xFFFF0000, 0.5f, 0xFF800080},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    gpu::PresentParams p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    ASSERT_EQ(device_->Reset(&p), gpu::kOk);  // every state back to its default
    device_->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    device_->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kClear, 1.0f, 0);
    DiffuseOnly();
    c.setup(device_);
    Draw(Quad(0, 0, 4, 4, c.color, c.z));  // corners clockwise on screen
    const u32 got = At(Frame(), 2, 2);
    // One step of rounding either way per channel.
    for (u32 shift = 0; shift < 32; shift += 8) {
      const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((c.want >> shift) & 0xFF);
      EXPECT_LE(std::abs(g - w), 1) << std::hex << got << " want " << c.want;
    }
  }
}

TEST_F(GlTest, PointSpritesCoverTheirSizeAndSampleTheWholeTexture) {
  struct PointVertex {
    float x, y, z, size;
    u32 color;
  };
  gpu::VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(PointVertex), 0, 0x62, gpu::kPoolDefault, &vb), gpu::kOk);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  // Clip-space position (no transform on the fixed path): the frame's centre.
  const PointVertex v = {0.0f, 0.0f, 0.5f, 7.0f, 0xFFFFFFFF};
  std::memcpy(p, &v, sizeof v);
  vb->Unlock();
  // A 2 x 2 texture: left column red, right column blue.
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  t->LockRect(0, &lr, nullptr, 0);
  const u32 row[2] = {0xFFFF0000u, 0xFF0000FFu};
  std::memcpy(lr.bits, row, 8);
  std::memcpy(static_cast<u8*>(lr.bits) + lr.pitch, row, 8);
  t->UnlockRect(0);
  device_->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kClear, 1.0f, 0);
  TextureOnly(t);
  device_->SetRenderState(gpu::kRsPointSpriteEnable, 1);
  device_->SetFVF(0x62);
  device_->SetStreamSource(0, vb, 0, sizeof(PointVertex));
  ASSERT_EQ(device_->DrawPrimitive(gpu::kPointList, 0, 1), gpu::kOk);
  auto f = Frame();
  // 7 pixels wide around the centre (16, 16): x 13 .. 19.
  EXPECT_EQ(At(f, 13, 16), 0xFFFF0000u);
  EXPECT_EQ(At(f, 19, 16), 0xFF0000FFu);
  EXPECT_EQ(At(f, 12, 16), kClear);
  EXPECT_EQ(At(f, 20, 16), kClear);
  EXPECT_EQ(At(f, 16, 12), kClear);
  EXPECT_EQ(At(f, 14, 13), 0xFFFF0000u);
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0, 0);
  t->Release();
  vb->Release();
}

TEST_F(GlTest, StretchRectCopiesBetweenTargetsAndTheBackBuffer) {
  gpu::Texture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, gpu::kUsageRenderTarget, gpu::kFmtA8R8G8B8, gpu::kPoolDefault, &rt),
            gpu::kOk);
  gpu::Surface* rts = nullptr;
  gpu::Surface* bb = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &rts), gpu::kOk);
  ASSERT_EQ(device_->GetBackBuffer(0, 0, &bb), gpu::kOk);
  // Draw into the target: top half green, bottom half red.
  ASSERT_EQ(device_->SetRenderTarget(0, rts), gpu::kOk);
  device_->SetDepthStencilSurface(nullptr);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFFFF0000, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 8, 4, 0xFF00FF00));
  device_->SetRenderTarget(0, bb);
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  const gpu::Rect src = {0, 2, 8, 6};    // rows 2..5: 2 green, 2 red
  const gpu::Rect dst = {10, 10, 18, 14};
  ASSERT_EQ(device_->StretchRect(rts, &src, bb, &dst, gpu::kFilterPoint), gpu::kOk);
  auto f = Frame();
  EXPECT_EQ(At(f, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(At(f, 17, 11), 0xFF00FF00u);
  EXPECT_EQ(At(f, 10, 12), 0xFFFF0000u);
  EXPECT_EQ(At(f, 17, 13), 0xFFFF0000u);
  EXPECT_EQ(At(f, 9, 10), kClear);
  EXPECT_EQ(At(f, 10, 14), kClear);
  // The target is also a texture: sampling it shows the same rows.
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  TextureOnly(rt);
  Draw(Quad(0, 0, 8, 8, 0xFFFFFFFF));
  f = Frame();
  EXPECT_EQ(At(f, 3, 0), 0xFF00FF00u);
  EXPECT_EQ(At(f, 3, 7), 0xFFFF0000u);
  const gpu::Rect outside = {0, 0, 9, 8};
  EXPECT_EQ(device_->StretchRect(rts, &outside, bb, nullptr, gpu::kFilterPoint), gpu::kInvalidCall);
  device_->SetTexture(0, nullptr);
  rts->Release();
  bb->Release();
  rt->Release();
}

// A render target made on its own takes draws like a texture's level, and
// refuses sizes and formats it cannot hold.
TEST_F(GlTest, StandaloneRenderTargetsTakeDrawsAndRefuseBadArguments) {
  gpu::Caps caps;
  device_->GetDeviceCaps(&caps);
  gpu::Surface* rt = nullptr;
  struct Case {
    u32 width, height, format;
  } bad[] = {{0, 8, gpu::kFmtA8R8G8B8}, {8, 0, gpu::kFmtA8R8G8B8}, {caps.maxTextureWidth + 1, 8, gpu::kFmtA8R8G8B8},
             {8, caps.maxTextureHeight + 1, gpu::kFmtA8R8G8B8}, {8, 8, gpu::kFmtDxt1}};
  for (const Case& c : bad) {
    EXPECT_EQ(device_->CreateRenderTarget(c.width, c.height, c.format, 0, 0, false, &rt), gpu::kInvalidCall)
        << c.width << "x" << c.height << " " << c.format;
  }
  EXPECT_EQ(device_->CreateRenderTarget(8, 8, gpu::kFmtA8R8G8B8, 0, 0, false, nullptr), gpu::kInvalidCall);
  // The largest sizes themselves are taken.
  for (const Case& c : {Case{caps.maxTextureWidth, 1, gpu::kFmtA8R8G8B8}, Case{1, caps.maxTextureHeight, gpu::kFmtR5G6B5}}) {
    ASSERT_EQ(device_->CreateRenderTarget(c.width, c.height, c.format, 0, 0, false, &rt), gpu::kOk)
        << c.width << "x" << c.height;
    rt->Release();
  }
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, gpu::kFmtA8R8G8B8, 0, 0, false, &rt), gpu::kOk);
  gpu::Surface* bb = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, &bb), gpu::kOk);
  ASSERT_EQ(device_->SetRenderTarget(0, rt), gpu::kOk);
  device_->SetDepthStencilSurface(nullptr);
  device_->Clear(0, nullptr, gpu::kClearTarget, 0xFF0000FF, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 4, 8, 0xFF00FF00));
  device_->SetRenderTarget(0, bb);
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  ASSERT_EQ(device_->StretchRect(rt, nullptr, bb, nullptr, gpu::kFilterPoint), gpu::kOk);
  auto f = Frame();
  EXPECT_EQ(At(f, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(At(f, 31, 31), 0xFF0000FFu);
  rt->Release();
  bb->Release();
}

TEST_F(GlTest, OcclusionQueryCountsPassedSamplesWithoutWaiting) {
  device_->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kClear, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF, 0.2f));  // an occluder
  gpu::Query* q = nullptr;
  ASSERT_EQ(device_->CreateQuery(gpu::kQueryOcclusion, &q), gpu::kOk);
  u32 samples = 99;
  EXPECT_EQ(q->GetData(&samples, 4, 0), gpu::kInvalidCall);
  q->Issue(gpu::kIssueBegin);
  Draw(Quad(2, 0, 8, 4, 0xFFFFFFFF, 0.5f));  // half of it behind the occluder
  q->Issue(gpu::kIssueEnd);
  gpu::Result r;
  int polls = 0;
  // The result comes when the rasteriser is done; GetData never waits.
  while ((r = q->GetData(&samples, 4, gpu::kGetDataFlush)) == gpu::kFalse && polls < 20000) {
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(r, gpu::kOk);
  EXPECT_EQ(samples, 16u);  // x 4..7, y 0..3
  q->Release();
}

TEST_F(GlTest, DrawsOutsideTheirBuffersAreRefused) {
  DiffuseOnly();
  device_->SetFVF(test::kScreenFvf);
  device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex));
  EXPECT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 62, 1), gpu::kInvalidCall);  // 62 + 3 > 64
  EXPECT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 61, 1), gpu::kOk);
  gpu::IndexBuffer* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, gpu::kFmtIndex16, gpu::kPoolDefault, &ib), gpu::kOk);
  void* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  const u16 idx[6] = {0, 1, 2, 0, 2, 64};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  device_->SetIndices(ib);
  EXPECT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 3, 0, 1), gpu::kOk);
  EXPECT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 65, 0, 2), gpu::kInvalidCall);  // index 64
  EXPECT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, 62, 0, 3, 0, 1), gpu::kInvalidCall);
  EXPECT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 3, 3, 2), gpu::kInvalidCall);  // past the indices
  device_->SetIndices(nullptr);
  ib->Release();
  void* q = nullptr;
  EXPECT_EQ(vb_->Lock(64 * sizeof(ScreenVertex) - 4, 8, &q, 0), gpu::kInvalidCall);
}

// The device sends only what changed between draws: every kind of change
// still reaches the next draw (states, stages, textures, targets, buffer
// contents, index ranges).
TEST_F(GlTest, ChangesBetweenDrawsReachTheNextDraw) {
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  DiffuseOnly();
  Draw(Quad(0, 0, 8, 8, 0xFFFF0000u));
  // Colour writes off: the next quad leaves nothing.
  device_->SetRenderState(gpu::kRsColorWriteEnable, 0);
  Draw(Quad(0, 0, 8, 8, 0xFF00FF00u));
  device_->SetRenderState(gpu::kRsColorWriteEnable, 0xF);
  // Texture factor through stage 0: a uniform of the same program.
  device_->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaTFactor);
  device_->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaTFactor);
  device_->SetRenderState(gpu::kRsTextureFactor, 0xFF0000FFu);
  Draw(Quad(8, 0, 16, 8, 0xFFFFFFFFu));
  device_->SetRenderState(gpu::kRsTextureFactor, 0xFF00FF00u);
  Draw(Quad(16, 0, 24, 8, 0xFFFFFFFFu));
  // A texture bound on the stage: another program.
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  const u32 texel = 0xFF808080u;
  std::memcpy(lr.bits, &texel, 4);
  t->UnlockRect(0);
  TextureOnly(t);
  Draw(Quad(24, 0, 32, 8, 0xFFFFFFFFu));
  // A read-only lock of the vertices changes nothing on the device; a
  // discarding lock of the first range leaves that range's new vertices.
  DiffuseOnly();
  void* p = nullptr;
  ASSERT_EQ(vb_->Lock(0, 6 * sizeof(ScreenVertex), &p, gpu::kLockReadOnly), gpu::kOk);
  std::memset(p, 0, 6 * sizeof(ScreenVertex));  // not sent: the lock was read-only
  vb_->Unlock();
  std::vector<ScreenVertex> quad = Quad(0, 8, 8, 16, 0xFFFFFF00u);
  ASSERT_EQ(vb_->Lock(0, 6 * sizeof(ScreenVertex), &p, gpu::kLockDiscard), gpu::kOk);
  std::memcpy(p, quad.data(), 6 * sizeof(ScreenVertex));
  vb_->Unlock();
  device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex));
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  // Indices written again are measured again: a range now past the
  // vertices is refused.
  gpu::IndexBuffer* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, gpu::kFmtIndex16, gpu::kPoolDefault, &ib), gpu::kOk);
  const u16 inside[6] = {0, 1, 2, 3, 4, 5}, outside[6] = {0, 1, 2, 3, 4, 64};
  for (const u16* idx : {inside, outside}) {
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), gpu::kOk);
    std::memcpy(p, idx, 12);
    ib->Unlock();
    device_->SetIndices(ib);
    EXPECT_EQ(device_->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 6, 0, 2),
              idx == inside ? gpu::kOk : gpu::kInvalidCall);
  }
  device_->SetIndices(nullptr);
  ib->Release();
  // Locks of a later range, discarding and not: the range's new vertices
  // reach the draws from it.
  const struct {
    u32 first, flags;
    float x0;
    u32 color;
  } ranges[] = {{6, gpu::kLockDiscard, 0, 0xFFFF8000u}, {12, 0, 8, 0xFF8000FFu}};
  for (const auto& r : ranges) {
    quad = Quad(r.x0, 16, r.x0 + 8, 24, r.color);
    ASSERT_EQ(vb_->Lock(r.first * sizeof(ScreenVertex), 6 * sizeof(ScreenVertex), &p, r.flags), gpu::kOk);
    std::memcpy(p, quad.data(), 6 * sizeof(ScreenVertex));
    vb_->Unlock();
    ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, r.first, 2), gpu::kOk);
  }
  // Another render target, then the back buffer again.
  gpu::Surface* rt = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(kWidth, kHeight, gpu::kFmtA8R8G8B8, 0, 0, false, &rt), gpu::kOk);
  gpu::Surface* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, &back), gpu::kOk);
  device_->SetRenderTarget(0, rt);
  Draw(Quad(8, 8, 16, 16, 0xFFFF00FFu));  // not on the back buffer
  device_->SetRenderTarget(0, back);
  Draw(Quad(16, 8, 24, 16, 0xFF00FFFFu));
  // The depth surface off for draws into another target and back, then on
  // again: the next draw is tested against it.
  gpu::Surface* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), gpu::kOk);
  device_->Clear(0, nullptr, gpu::kClearZBuffer, 0, 0.25f, 0);
  device_->SetDepthStencilSurface(nullptr);
  device_->SetRenderTarget(0, rt);
  Draw(Quad(16, 16, 24, 24, 0xFFFFFFFFu));
  device_->SetRenderTarget(0, back);
  Draw(Quad(16, 16, 24, 24, 0xFF00FF00u, 0.5f));  // nothing to test against
  device_->SetDepthStencilSurface(depth);
  Draw(Quad(16, 16, 24, 24, 0xFFFF0000u, 0.5f));  // behind the cleared depth
  depth->Release();
  auto f = Frame();
  EXPECT_EQ(At(f, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(At(f, 12, 4), 0xFF0000FFu);
  EXPECT_EQ(At(f, 20, 4), 0xFF00FF00u);
  EXPECT_EQ(At(f, 28, 4), 0xFF808080u);
  EXPECT_EQ(At(f, 4, 12), 0xFFFFFF00u);
  EXPECT_EQ(At(f, 12, 12), kClear);
  EXPECT_EQ(At(f, 20, 12), 0xFF00FFFFu);
  EXPECT_EQ(At(f, 4, 20), 0xFFFF8000u);
  EXPECT_EQ(At(f, 12, 20), 0xFF8000FFu);
  EXPECT_EQ(At(f, 20, 20), 0xFF00FF00u);
  device_->SetTexture(0, nullptr);
  t->Release();
  back->Release();
  rt->Release();
}

// Alpha test and fog switched on and off between draws of one program,
// fixed stages and a pixel program alike: each draw does what its states
// say, whatever the draw before it needed.
TEST_F(GlTest, AlphaTestAndFogFollowTheStatesFromDrawToDraw) {
  gpu::ShaderCode* code = nullptr;
  const char text[] = "ps.1.1\nmov r0, v0\n";
  ASSERT_EQ(device_->AssembleShader(text, sizeof text, &code, nullptr), gpu::kOk);
  gpu::PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(code, &ps), gpu::kOk);
  const float fogEnd = 1.0f;
  u32 fogEndBits;
  std::memcpy(&fogEndBits, &fogEnd, 4);
  for (gpu::PixelShader* program : {static_cast<gpu::PixelShader*>(nullptr), ps}) {
    SCOPED_TRACE(program ? "pixel program" : "fixed stages");
    device_->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    device_->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kClear, 1.0f, 0);
    DiffuseOnly();
    device_->SetPixelShader(program);
    device_->SetRenderState(gpu::kRsAlphaFunc, gpu::kCmpGreater);
    device_->SetRenderState(gpu::kRsAlphaRef, 0x40);
    device_->SetRenderState(gpu::kRsFogTableMode, gpu::kFogLinear);
    device_->SetRenderState(gpu::kRsFogColor, 0xFF0000FF);
    device_->SetRenderState(gpu::kRsFogStart, 0);
    device_->SetRenderState(gpu::kRsFogEnd, fogEndBits);
    const struct {
      u32 alphaTest, fog;
      u32 color, want;
    } steps[] = {
        {0, 0, 0x40FF0000u, 0x40FF0000u},  // no test: drawn
        {1, 0, 0x40FF0000u, kClear},       // at the reference: not drawn
        {1, 0, 0x41FF0000u, 0x41FF0000u},  // above it: drawn
        {0, 0, 0x20FF0000u, 0x20FF0000u},  // test off again: drawn
        {0, 1, 0xFFFF0000u, 0xFF800080u},  // halfway into the fog
        {0, 0, 0xFFFF0000u, 0xFFFF0000u},  // fog off again
        {1, 1, 0x30FF0000u, kClear},       // both: the test still holds
    };
    for (u32 i = 0; i < std::size(steps); ++i) {
      device_->SetRenderState(gpu::kRsAlphaTestEnable, steps[i].alphaTest);
      device_->SetRenderState(gpu::kRsFogEnable, steps[i].fog);
      const float x = static_cast<float>(4 * i);
      Draw(Quad(x, 0, x + 4, 4, steps[i].color, 0.5f));
    }
    device_->SetRenderState(gpu::kRsAlphaTestEnable, 0);
    device_->SetRenderState(gpu::kRsFogEnable, 0);
    const std::vector<u32> f = Frame();
    for (u32 i = 0; i < std::size(steps); ++i) {
      const u32 got = At(f, 4 * i + 2, 2);
      for (u32 shift = 0; shift < 32; shift += 8) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((steps[i].want >> shift) & 0xFF);
        EXPECT_LE(std::abs(g - w), 1) << "step " << i << ": " << std::hex << got << " want " << steps[i].want;
      }
    }
  }
  device_->SetPixelShader(nullptr);
  ps->Release();
  code->Release();
}

TEST_F(GlTest, ASecondThreadDrawsOnTheSameDevice) {
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  device_->Present();  // the first thread's frame is out before the other draws
  std::thread other([this] {
    test::GlDriverBegin();
    DiffuseOnly();
    Draw(Quad(0, 0, 4, 4, 0xFF00FF00));
    device_->Present();
    test::GlDriverEnd();
  });
  other.join();
  Draw(Quad(4, 0, 8, 4, 0xFFFF0000));
  auto f = Frame();
  EXPECT_EQ(At(f, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(At(f, 5, 1), 0xFFFF0000u);
  // And once more, after the first thread drew again.
  std::thread again([this] {
    test::GlDriverBegin();
    Draw(Quad(8, 0, 12, 4, 0xFF0000FF));
    test::GlDriverEnd();
  });
  again.join();
  EXPECT_EQ(At(Frame(), 9, 1), 0xFF0000FFu);
}

// What a draw reads reaches it in place: the colour of a declared layout
// without a vertex program, texture sets of a layout without colours, and
// the constants of both program kinds.
TEST_F(GlTest, ColoursSetsAndConstantsReachTheDrawInPlace) {
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  // Clip-space positions and an ARGB word each, through a declaration:
  // the left half of the frame.
  struct ColourVertex {
    float x, y, z;
    u32 color;
  };
  const ColourVertex left[6] = {{-1, -1, 0, 0xFF00FF00}, {0, -1, 0, 0xFF00FF00}, {0, 1, 0, 0xFF00FF00},
                                {-1, -1, 0, 0xFF00FF00}, {0, 1, 0, 0xFF00FF00}, {-1, 1, 0, 0xFF00FF00}};
  const gpu::VertexElement elements[] = {{0, 0, gpu::kDeclFloat3, 0, gpu::kUsagePosition, 0},
                                         {0, 12, gpu::kDeclColor, 0, gpu::kUsageColor, 0},
                                         gpu::kDeclEnd};
  gpu::VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), gpu::kOk);
  gpu::VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof left, 0, 0, gpu::kPoolDefault, &vb), gpu::kOk);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), gpu::kOk);
  std::memcpy(p, left, sizeof left);
  vb->Unlock();
  DiffuseOnly();
  device_->SetVertexDeclaration(decl);
  device_->SetStreamSource(0, vb, 0, sizeof(ColourVertex));
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  device_->SetVertexDeclaration(nullptr);
  // Pre-transformed positions and one texture set, no colour: the texel.
  struct TexVertex {
    float x, y, z, rhw, u, v;
  };
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  const u32 texels[2] = {0xFFFF0000u, 0xFF0000FFu};
  std::memcpy(lr.bits, texels, sizeof texels);
  t->UnlockRect(0);
  // Every corner at (0.75, 0.25): the right texel.
  const TexVertex a = {15.5f, -0.5f, 0, 1, 0.75f, 0.25f}, b = {31.5f, -0.5f, 0, 1, 0.75f, 0.25f},
                  c = {31.5f, 7.5f, 0, 1, 0.75f, 0.25f}, d = {15.5f, 7.5f, 0, 1, 0.75f, 0.25f};
  const TexVertex quad[6] = {a, b, c, a, c, d};
  ASSERT_EQ(vb_->Lock(0, sizeof quad, &p, gpu::kLockDiscard), gpu::kOk);
  std::memcpy(p, quad, sizeof quad);
  vb_->Unlock();
  TextureOnly(t);
  device_->SetFVF(0x104);  // position with 1/w, one texture set
  device_->SetStreamSource(0, vb_, 0, sizeof(TexVertex));
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  device_->SetTexture(0, nullptr);
  // A vertex format with a normal before the colour: the colour is read
  // past the normal (clip-space positions, rows 8 to 15 of the right half).
  struct NormalVertex {
    float x, y, z, nx, ny, nz;
    u32 color;
  };
  const NormalVertex n0 = {0, 0, 0, 0, 0, 1, 0xFFFF00FF}, n1 = {1, 0, 0, 0, 0, 1, 0xFFFF00FF},
                     n2 = {1, 0.5f, 0, 0, 0, 1, 0xFFFF00FF}, n3 = {0, 0.5f, 0, 0, 0, 1, 0xFFFF00FF};
  const NormalVertex withNormals[6] = {n0, n1, n2, n0, n2, n3};
  ASSERT_EQ(vb_->Lock(0, sizeof withNormals, &p, gpu::kLockDiscard), gpu::kOk);
  std::memcpy(p, withNormals, sizeof withNormals);
  vb_->Unlock();
  DiffuseOnly();
  device_->SetFVF(0x52);  // position, normal, colour
  device_->SetStreamSource(0, vb_, 0, sizeof(NormalVertex));
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  // Programs: the vertex one passes c5 on as the colour, the pixel one
  // gives c1 where the colour is above a half.
  gpu::ShaderCode *vsCode = nullptr, *psCode = nullptr;
  vsCode = Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c5\n");
  psCode = Assemble("ps.1.1\nmov r0, v0\ncnd r0, r0.a, c1, r0\n");
  gpu::VertexShader* vs = nullptr;
  gpu::PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vsCode, &vs), gpu::kOk);
  ASSERT_EQ(device_->CreatePixelShader(psCode, &ps), gpu::kOk);
  const gpu::VertexElement positions[] = {{0, 0, gpu::kDeclFloat3, 0, gpu::kUsagePosition, 0}, gpu::kDeclEnd};
  gpu::VertexDeclaration* posDecl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(positions, &posDecl), gpu::kOk);
  // The lower right quarter, twice: colour alpha below and above a half.
  const float quarter[6][3] = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}};
  ASSERT_EQ(vb_->Lock(0, sizeof quarter, &p, gpu::kLockDiscard), gpu::kOk);
  std::memcpy(p, quarter, sizeof quarter);
  vb_->Unlock();
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  device_->SetVertexDeclaration(posDecl);
  device_->SetStreamSource(0, vb_, 0, 12);
  const float c1[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  device_->SetPixelShaderConstantF(1, c1, 1);
  const float dim[4] = {0.0f, 0.0f, 1.0f, 0.4f}, bright[4] = {0.0f, 0.0f, 1.0f, 0.6f};
  device_->SetVertexShaderConstantF(5, dim, 1);
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  auto f = Frame();
  EXPECT_EQ(At(f, 4, 20), 0xFF00FF00u);   // the declared colour
  EXPECT_EQ(At(f, 20, 4), 0xFF0000FFu);   // the right texel
  EXPECT_EQ(At(f, 24, 12), 0xFFFF00FFu);  // the colour past the normal
  EXPECT_EQ(At(f, 24, 24), 0x660000FFu);  // c5 passed on, alpha 0.4
  device_->SetVertexShaderConstantF(5, bright, 1);
  ASSERT_EQ(device_->DrawPrimitive(gpu::kTriangleList, 0, 2), gpu::kOk);
  EXPECT_EQ(At(Frame(), 24, 24), 0xCC336699u);  // c1
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  device_->SetVertexDeclaration(nullptr);
  device_->SetStreamSource(0, nullptr, 0, 0);
  posDecl->Release();
  decl->Release();
  vs->Release();
  ps->Release();
  vsCode->Release();
  psCode->Release();
  t->Release();
  vb->Release();
}

// Constant ranges may end at the last register, not past it.
TEST_F(GlTest, ShaderConstantRangesEndAtTheLastRegister) {
  std::vector<float> values(4 * (gpu::kVertexConstants + 1), 0.5f);
  struct Case {
    bool pixel;
    u32 start, count;
    gpu::Result result;
  } cases[] = {
      {false, gpu::kVertexConstants - 1, 1, gpu::kOk},
      {false, 0, gpu::kVertexConstants, gpu::kOk},
      {false, gpu::kVertexConstants - 1, 2, gpu::kInvalidCall},
      {false, gpu::kVertexConstants, 1, gpu::kInvalidCall},
      {true, gpu::kPixelConstants - 1, 1, gpu::kOk},
      {true, 0, gpu::kPixelConstants, gpu::kOk},
      {true, gpu::kPixelConstants - 1, 2, gpu::kInvalidCall},
  };
  for (const Case& c : cases) {
    const gpu::Result r = c.pixel ? device_->SetPixelShaderConstantF(c.start, values.data(), c.count)
                                  : device_->SetVertexShaderConstantF(c.start, values.data(), c.count);
    EXPECT_EQ(r, c.result) << c.pixel << " " << c.start << " " << c.count;
  }
}

// The limits the device reports are those it takes: the last stage,
// stream and constant are taken, one past them refused.
TEST_F(GlTest, TheReportedLimitsAreWhatTheDeviceTakes) {
  gpu::Caps caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), gpu::kOk);
  gpu::Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
  const float values[4] = {};
  for (u32 past : {0u, 1u}) {
    const gpu::Result want = past ? gpu::kInvalidCall : gpu::kOk;
    EXPECT_EQ(device_->SetTexture(caps.maxSimultaneousTextures - 1 + past, t), want) << past;
    EXPECT_EQ(device_->SetTexture(caps.maxSimultaneousTextures - 1 + past, nullptr), want) << past;
    EXPECT_EQ(device_->SetTextureStageState(caps.maxTextureBlendStages - 1 + past, gpu::kTssColorOp, gpu::kTopDisable),
              want)
        << past;
    EXPECT_EQ(device_->SetStreamSource(caps.maxStreams - 1 + past, nullptr, 0, 0), want) << past;
    EXPECT_EQ(device_->SetVertexShaderConstantF(caps.maxVertexShaderConst - 1 + past, values, 1), want) << past;
  }
  t->Release();
}

// A device the system refuses to make leaves nothing made and the live
// device as it was: its context stays current for the GL work that follows.
TEST_F(GlTest, RefusedDevicesLeaveTheLiveOneAsItWas) {
  device_->Clear(0, nullptr, gpu::kClearTarget, kClear, 1.0f, 0);
  SDL_GLContext live = SDL_GL_GetCurrentContext();
  ASSERT_NE(live, nullptr);
  struct Case {
    const char* name;
    u32 adapter, format;
    bool params, out;
  } cases[] = {
      {"second adapter", 1, gpu::kFmtA8R8G8B8, true, true},
      {"no parameters", 0, gpu::kFmtA8R8G8B8, false, true},
      {"nowhere to put it", 0, gpu::kFmtA8R8G8B8, true, false},
      {"block format back buffer", 0, gpu::kFmtDxt1, true, true},
      {"palette back buffer", 0, gpu::kFmtP8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpu::PresentParams p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 8;
    p.backBufferFormat = c.format;
    gpu::Device* d = nullptr;
    EXPECT_EQ(system_->CreateDevice(c.adapter, nullptr, gpu::kCreateHardwareVertexProcessing, c.params ? &p : nullptr,
                                    c.out ? &d : nullptr),
              gpu::kInvalidCall);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), live);
    const GLuint shader = gpu::CompileGlsl(GL_FRAGMENT_SHADER, "#version 330 core\nvoid main() {}\n", nullptr);
    EXPECT_NE(shader, 0u);
    glDeleteShader(shader);
  }
  DiffuseOnly();
  Draw(Quad(0, 0, 4, 4, 0xFF00FF00));
  EXPECT_EQ(At(Frame(), 1, 1), 0xFF00FF00u);
}

// The automatic depth surface is there when the device was asked for one,
// and only then.
TEST(GlSystem, TheDepthSurfaceComesWithAutoDepthOnly) {
  test::GlDriverBegin();
  gpu::System* s = gpu::CreateGlSystem();
  for (bool autoDepth : {true, false}) {
    gpu::PresentParams p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 24;
    p.enableAutoDepthStencil = autoDepth;
    gpu::Device* d = nullptr;
    ASSERT_EQ(s->CreateDevice(0, nullptr, gpu::kCreateHardwareVertexProcessing, &p, &d), gpu::kOk);
    gpu::Surface* depth = nullptr;
    EXPECT_EQ(d->GetDepthStencilSurface(nullptr), gpu::kInvalidCall);
    EXPECT_EQ(d->GetDepthStencilSurface(&depth), autoDepth ? gpu::kOk : gpu::kNotFound) << autoDepth;
    EXPECT_EQ(depth != nullptr, autoDepth);
    if (depth) {
      EXPECT_EQ(depth->Width(), 8u);  // the back buffer's size
      EXPECT_EQ(depth->Height(), 24u);
      EXPECT_EQ(depth->Format(), static_cast<u32>(gpu::kFmtD24S8));
      depth->Release();
    }
    EXPECT_EQ(d->Release(), 0u);
  }
  s->Release();
  test::GlDriverEnd();
}

// A size of zero in either direction takes the window's size; without a
// window, 640 x 480.
TEST(GlSystem, AZeroSizeTakesTheWindowsSize) {
  test::GlDriverBegin();
  gpu::System* s = gpu::CreateGlSystem();
  const struct {
    u32 width, height;
  } cases[] = {{0, 0}, {24, 0}, {0, 16}};
  for (const auto& c : cases) {
    gpu::PresentParams p;  // a size not given stays at its default
    if (c.width) p.backBufferWidth = c.width;
    if (c.height) p.backBufferHeight = c.height;
    p.enableAutoDepthStencil = false;
    gpu::Device* d = nullptr;
    ASSERT_EQ(s->CreateDevice(0, nullptr, gpu::kCreateHardwareVertexProcessing, &p, &d), gpu::kOk);
    gpu::Surface* bb = nullptr;
    ASSERT_EQ(d->GetBackBuffer(0, 0, &bb), gpu::kOk);
    EXPECT_EQ(bb->Width(), 640u) << c.width << "x" << c.height;
    EXPECT_EQ(bb->Height(), 480u) << c.width << "x" << c.height;
    bb->Release();
    EXPECT_EQ(d->Release(), 0u);
  }
  s->Release();
  test::GlDriverEnd();
}

TEST(GlSystem, OneAdapterNamedByTheGlStrings) {
  test::GlDriverBegin();
  gpu::System* s = gpu::CreateGlSystem();
  EXPECT_EQ(s->GetAdapterCount(), 1u);
  gpu::AdapterInfo info;
  ASSERT_EQ(s->GetAdapterIdentifier(0, &info), gpu::kOk);
  EXPECT_EQ(info.vendorId, 0u);
  EXPECT_EQ(info.deviceId, 0u);
  EXPECT_FALSE(info.description.empty());
  EXPECT_FALSE(info.driver.empty());
  EXPECT_EQ(s->GetAdapterIdentifier(1, &info), gpu::kInvalidCall);
  EXPECT_EQ(s->CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, gpu::kFmtDxt5), gpu::kOk);
  EXPECT_EQ(s->CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, gpu::kFmtP8), gpu::kNotAvailable);
  EXPECT_EQ(s->CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, gpu::kUsageRenderTarget, gpu::kFmtR5G6B5), gpu::kOk);
  s->Release();
  test::GlDriverEnd();
}

}  // namespace

}  // namespace gl_device_test
