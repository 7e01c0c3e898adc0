// The recording device and the device-independent helpers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/fake_device.h"
#include "platform/gpu/locked_rects.h"
#include "support/temp_dir.h"

namespace fake_device_test {

namespace {

// A stride is the sum of the parts that a Direct3D vertex code selects. 0x142 is a position of 12
// bytes, a colour of 4 and one texture pair of 8, so 24; 0x144 has the four-float position of 16
// instead and gives 28. 0x152 adds a normal of 12 to 0x142 for 36, and 0x444 is 16 + 4 + four
// pairs of 8, so 52.
TEST(GpuCodes, FvfStridesAndResultNames) {
  EXPECT_EQ(gpu::FvfStride(0x144), 28u);
  EXPECT_EQ(gpu::FvfStride(0x142), 24u);
  EXPECT_EQ(gpu::FvfStride(0x62), 20u);
  EXPECT_EQ(gpu::FvfStride(0x44), 20u);
  EXPECT_EQ(gpu::FvfStride(0x152), 36u);
  EXPECT_EQ(gpu::FvfStride(0x444), 52u);
  EXPECT_STREQ(gpu::ResultName(gpu::kOutOfMemory), "E_OUTOFMEMORY");
  EXPECT_STREQ(gpu::ResultName(gpu::kInvalidCall), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(gpu::ResultName(gpu::kDeviceNotReset), "D3DERR_DEVICENOTRESET");
  EXPECT_STREQ(gpu::ResultName(0x7), "Unknown");
  // Eight pixels of DXT1 are two blocks of 8 bytes, and two pixel rows of DXT5 still need one row
  // of blocks. Three 16-bit pixels give 6, so the pitch is not padded to four bytes.
  EXPECT_EQ(gpu::FormatPitch(gpu::kFmtDxt1, 8), 16u);
  EXPECT_EQ(gpu::FormatRows(gpu::kFmtDxt5, 2), 1u);
  EXPECT_EQ(gpu::FormatPitch(gpu::kFmtR5G6B5, 3), 6u);
}

// Release builds check GL errors only when TARVEK_GL_CHECKS is set to
// something other than 0 as the process starts; other builds always do.
TEST(GpuCodesDeathTest, GlErrorChecksFollowTheEnvironmentAtStart) {
  // The threadsafe style runs the test program afresh for each death test, so the child reads the
  // variable at its own start. The fast style only forks, and the child would inherit whatever
  // this process had read before the loop changed the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* was = std::getenv("TARVEK_GL_CHECKS");
  // The text is copied because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = was ? was : "";
  const struct {
    const char* value;
    bool on;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}};
  for (const auto& c : cases) {
    if (c.value) setenv("TARVEK_GL_CHECKS", c.value, 1);
    else unsetenv("TARVEK_GL_CHECKS");
#if defined(NDEBUG)
    const int want = c.on ? 1 : 0;
#else
    const int want = 1;
#endif
    // The call runs in the child, and its answer comes back as the exit status, 1 for on and 0 for
    // off. _Exit ends the child without running exit handlers or static destructors, and the empty
    // pattern accepts whatever it printed.
    EXPECT_EXIT(std::_Exit(gpu::GlErrorChecks() ? 1 : 0), testing::ExitedWithCode(want), "")
        << (c.value ? c.value : "(unset)");
  }
  // Puts back the caller's setting, with unset kept apart from empty, so that later tests start
  // from the same environment.
  if (was) setenv("TARVEK_GL_CHECKS", saved.c_str(), 1);
  else unsetenv("TARVEK_GL_CHECKS");
}

// A windowed renderer presents with the default interval: it waits for the
// retrace like interval one; only immediate presents at once.
TEST(GpuCodes, PresentIntervalsGiveSwapIntervals) {
  EXPECT_EQ(gpu::SwapIntervalOf(gpu::kPresentIntervalDefault), 1);
  EXPECT_EQ(gpu::SwapIntervalOf(gpu::kPresentIntervalOne), 1);
  EXPECT_EQ(gpu::SwapIntervalOf(gpu::kPresentIntervalImmediate), 0);
}

// Format codes are those that texture files and the renderer's data carry.
TEST(GpuCodes, FormatCodesAreTheDirect3DNumbers) {
  // The block formats' numbers are four ASCII characters with the first in the lowest byte:
  // 0x31545844 is the bytes 44 58 54 31, which read DXT1. The other formats are small plain
  // numbers, and the device's call records print those in decimal.
  struct Case {
    u32 format, code;
  } cases[] = {{gpu::kFmtDxt1, 0x31545844}, {gpu::kFmtDxt3, 0x33545844}, {gpu::kFmtDxt5, 0x35545844},
               {gpu::kFmtA8R8G8B8, 21},     {gpu::kFmtX8R8G8B8, 22},     {gpu::kFmtR5G6B5, 23},
               {gpu::kFmtD24S8, 75},        {gpu::kFmtIndex16, 101}};
  for (const Case& c : cases) EXPECT_EQ(c.format, c.code) << std::hex << c.code;
}

// Result codes are the Direct3D numbers (logs print them), each with its
// name.
TEST(GpuCodes, ResultCodesAreTheDirect3DNumbers) {
  struct Case {
    gpu::Result result;
    u32 code;
    const char* name;
  } cases[] = {
      {gpu::kOk, 0, "S_OK"},
      {gpu::kFalse, 1, "S_FALSE"},
      {gpu::kNotImplemented, 0x80004001u, "E_NOTIMPL"},
      {gpu::kFail, 0x80004005u, "E_FAIL"},
      {gpu::kOutOfMemory, 0x8007000Eu, "E_OUTOFMEMORY"},
      {gpu::kInvalidArg, 0x80070057u, "E_INVALIDARG"},
      {gpu::kOutOfVideoMemory, 0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
      {gpu::kWasStillDrawing, 0x8876021Cu, "D3DERR_WASSTILLDRAWING"},
      {gpu::kDriverInternalError, 0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
      {gpu::kNotFound, 0x88760866u, "D3DERR_NOTFOUND"},
      {gpu::kMoreData, 0x88760867u, "D3DERR_MOREDATA"},
      {gpu::kDeviceLost, 0x88760868u, "D3DERR_DEVICELOST"},
      {gpu::kDeviceNotReset, 0x88760869u, "D3DERR_DEVICENOTRESET"},
      {gpu::kNotAvailable, 0x8876086Au, "D3DERR_NOTAVAILABLE"},
      {gpu::kInvalidCall, 0x8876086Cu, "D3DERR_INVALIDCALL"},
      {gpu::kInvalidData, 0x88760B59u, "D3DXERR_INVALIDDATA"},
  };
  for (const Case& c : cases) {
    // Compared as unsigned because the failure codes have their top bit set and the table lists
    // them as u32.
    EXPECT_EQ(static_cast<u32>(c.result), c.code) << c.name;
    EXPECT_STREQ(gpu::ResultName(c.result), c.name) << std::hex << c.code;
  }
}

// Block formats hold 4 x 4 pixels a block: a row of blocks covers four
// pixel rows, and a part block counts whole, at widths well past one block.
TEST(GpuCodes, BlockFormatsRoundUpToWholeBlocks) {
  // One size serves as the width for the pitch and as the height for the rows. DXT1 at 17 needs
  // five blocks of 8 bytes, so 40 and 5 rows; DXT3 at 13 needs four blocks of 16, so 64 and 4.
  // Formats without blocks take one row per pixel row: 17 pixels of 4 bytes are 68, with 17 rows.
  struct Case {
    u32 format, size, pitch, rows;
  } cases[] = {
      {gpu::kFmtDxt1, 1, 8, 1},      {gpu::kFmtDxt1, 4, 8, 1},       {gpu::kFmtDxt1, 5, 16, 2},
      {gpu::kFmtDxt1, 16, 32, 4},    {gpu::kFmtDxt1, 17, 40, 5},     {gpu::kFmtDxt3, 13, 64, 4},
      {gpu::kFmtDxt5, 256, 1024, 64}, {gpu::kFmtA8R8G8B8, 17, 68, 17}, {gpu::kFmtR5G6B5, 256, 512, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gpu::FormatPitch(c.format, c.size), c.pitch) << c.format << " " << c.size;
    EXPECT_EQ(gpu::FormatRows(c.format, c.size), c.rows) << c.format << " " << c.size;
  }
}

// Besides the ranges, this shows that a refused lock leaves no lock behind: after the out-of-range
// calls on the buffer, and after the null-pointer call on texture level 1, the next valid lock
// succeeds.
TEST(FakeDevice, LockRangesAreChecked) {
  gpu::FakeDevice d;
  gpu::VertexBuffer* vb = nullptr;
  ASSERT_EQ(d.CreateVertexBuffer(64, gpu::kUsageWriteOnly, 0, gpu::kPoolDefault, &vb), gpu::kOk);
  void* p = nullptr;
  // 60 + 8 is 68, four bytes past the end of the 64-byte buffer.
  EXPECT_EQ(vb->Lock(60, 8, &p, 0), gpu::kInvalidCall);
  // The sum wraps in 32 bits to 0x10, which would look inside the buffer, so the check has to hold
  // for ranges whose end overflows.
  EXPECT_EQ(vb->Lock(0xFFFFFFF0u, 0x20, &p, 0), gpu::kInvalidCall);
  // Ranges that end at the end are taken; a size of 0 means all of it only
  // from the start, elsewhere it locks nothing.
  struct Range {
    u32 offset, size;
  } inside[] = {{60, 4}, {64, 0}, {8, 0}};
  for (const Range& r : inside) {
    EXPECT_EQ(vb->Lock(r.offset, r.size, &p, 0), gpu::kOk) << r.offset << " " << r.size;
    vb->Unlock();
  }
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), gpu::kOk);  // 0, 0: all of it
  EXPECT_EQ(vb->Lock(0, 4, &p, 0), gpu::kInvalidCall);  // already locked
  // The refused second lock did not disturb the first, which is still there to be undone once; a
  // further unlock has nothing to undo and is refused.
  EXPECT_EQ(vb->Unlock(), gpu::kOk);
  EXPECT_EQ(vb->Unlock(), gpu::kInvalidCall);
  vb->Release();
  gpu::IndexBuffer* ib = nullptr;
  EXPECT_EQ(d.CreateIndexBuffer(0, 0, gpu::kFmtIndex16, gpu::kPoolDefault, &ib), gpu::kInvalidCall);
  gpu::Texture* t = nullptr;
  EXPECT_EQ(d.CreateTexture(0, 4, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &t), gpu::kInvalidCall);
  // Asking for 0 levels gives the whole chain down to one pixel: 8, 4, 2 and 1, so four levels
  // numbered 0 to 3.
  ASSERT_EQ(d.CreateTexture(8, 8, 0, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &t), gpu::kOk);
  EXPECT_EQ(t->Levels(), 4u);
  gpu::LockedRect lr{};
  // The right edge of 9 is one past the width of 8; the other three edges fit.
  const gpu::Rect outside = {4, 4, 9, 8};
  EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), gpu::kInvalidCall);
  // Level 4 is the first one past the end of the chain.
  EXPECT_EQ(t->LockRect(4, &lr, nullptr, 0), gpu::kInvalidCall);
  EXPECT_EQ(t->LockRect(1, nullptr, nullptr, 0), gpu::kInvalidCall);
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kOk);
  EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kInvalidCall);  // already locked
  EXPECT_EQ(t->UnlockRect(1), gpu::kOk);
  t->Release();
  // The buffer and the texture are released and the refused calls made nothing, so the two still
  // counted are resources that this test did not create.
  EXPECT_EQ(d.liveResources, 2u);
}

// A locked rectangle starts at its own corner (in whole blocks for the
// block formats), and the record names it left, top, right, bottom.
TEST(FakeDevice, LockedRectsStartAtTheirCorner) {
  gpu::FakeDevice d;
  // The last two numbers of an accepted case fit its corner as a row and a byte offset in that
  // row. Left 2, top 3 at 4 bytes a pixel is row 3, byte 8; for DXT1, left 4, top 4 is block row
  // 1, byte 8, one block in. The last two cases are refused because their left or top edge of 2
  // falls inside a block.
  gputest::ExpectLockedRects(&d, {
                                     {gpu::kFmtA8R8G8B8, {2, 3, 6, 8}, gpu::kOk, 3, 8},
                                     {gpu::kFmtR5G6B5, {1, 5, 2, 6}, gpu::kOk, 5, 2},
                                     {gpu::kFmtDxt1, {4, 4, 8, 8}, gpu::kOk, 1, 8},
                                     {gpu::kFmtDxt5, {0, 4, 4, 8}, gpu::kOk, 1, 0},
                                     {gpu::kFmtDxt1, {2, 4, 8, 8}, gpu::kInvalidCall, 0, 0},
                                     {gpu::kFmtDxt1, {4, 2, 8, 8}, gpu::kInvalidCall, 0, 0},
                                 });
  const std::vector<std::string> locks = d.Script().CallsNamed("Texture::LockRect");
  // Six cases leave twelve recorded locks, and the second of them carries the first case's
  // rectangle. The count covers the refused locks too, as a call is recorded whatever its result.
  ASSERT_EQ(locks.size(), 12u);
  EXPECT_NE(locks[1].find(", 0, [2 3 6 8], 0x0)"), std::string::npos) << locks[1];
  gpu::Surface* s = nullptr;
  ASSERT_EQ(d.CreateRenderTarget(8, 4, gpu::kFmtR5G6B5, 0, 0, true, &s), gpu::kOk);
  // The record prints the format as its number, 23 for kFmtR5G6B5, and the boolean as 1.
  EXPECT_EQ(d.Calls().back(), "CreateRenderTarget(8, 4, 23, 0, 0, 1)");
  s->Release();
}

// Shaders are made from code of their own kind, into a place given.
TEST(FakeDevice, ShadersNeedCodeOfTheirKindAndAPlace) {
  gpu::FakeDevice d;
  gpu::ShaderCode *vertex = nullptr, *pixel = nullptr;
  // The length of 7 counts the line end but not the terminating zero. The version line is accepted
  // with underscores here and with dots in the pixel shader below.
  ASSERT_EQ(d.AssembleShader("vs_1_1\n", 7, &vertex, nullptr), gpu::kOk);
  ASSERT_EQ(d.AssembleShader("ps.1.1\n", 7, &pixel, nullptr), gpu::kOk);
  gpu::VertexShader* vs = nullptr;
  gpu::PixelShader* ps = nullptr;
  EXPECT_EQ(d.CreateVertexShader(vertex, nullptr), gpu::kInvalidCall);
  EXPECT_EQ(d.CreateVertexShader(nullptr, &vs), gpu::kInvalidCall);
  EXPECT_EQ(d.CreateVertexShader(pixel, &vs), gpu::kInvalidCall);
  EXPECT_EQ(d.CreatePixelShader(pixel, nullptr), gpu::kInvalidCall);
  EXPECT_EQ(d.CreatePixelShader(nullptr, &ps), gpu::kInvalidCall);
  EXPECT_EQ(d.CreatePixelShader(vertex, &ps), gpu::kInvalidCall);
  // None of the refused calls wrote to its output, so a caller may test the pointer as well as the
  // result.
  EXPECT_EQ(vs, nullptr);
  EXPECT_EQ(ps, nullptr);
  ASSERT_EQ(d.CreateVertexShader(vertex, &vs), gpu::kOk);
  ASSERT_EQ(d.CreatePixelShader(pixel, &ps), gpu::kOk);
  vs->Release();
  ps->Release();
  vertex->Release();
  pixel->Release();
}

// Queued failures are matched by the call's name and used up in order, while the call itself still
// goes into the record. This lets a test check both what was attempted and how the caller coped.
TEST(FakeDevice, InjectedFailuresRecordTheCallAndCreateNothing) {
  gpu::FakeDevice d;
  // The count of 2 covers the next two CreateTexture calls; the third goes through without any
  // clearing of the script.
  d.FailNext("CreateTexture", gpu::kOutOfVideoMemory, 2);
  gpu::Texture* t = nullptr;
  EXPECT_EQ(d.CreateTexture(4, 4, 1, 0, gpu::kFmtR5G6B5, gpu::kPoolDefault, &t), gpu::kOutOfVideoMemory);
  EXPECT_EQ(d.CreateTexture(4, 4, 1, 0, gpu::kFmtR5G6B5, gpu::kPoolDefault, &t), gpu::kOutOfVideoMemory);
  EXPECT_EQ(t, nullptr);
  // The different usage value makes the successful call distinguishable from the two refused ones
  // in the record.
  EXPECT_EQ(d.CreateTexture(4, 4, 1, 0x1, gpu::kFmtR5G6B5, gpu::kPoolDefault, &t), gpu::kOk);
  EXPECT_EQ(d.Calls(), (std::vector<std::string>{"CreateTexture(4, 4, 1, 0x0, 23, 0)", "CreateTexture(4, 4, 1, 0x0, 23, 0)",
                                                  "CreateTexture(4, 4, 1, 0x1, 23, 0)"}));
  t->Release();
  // A failed assembly says why where it is asked to, and nowhere else.
  d.FailNext("AssembleShader", gpu::kInvalidCall, 2);
  gpu::ShaderCode* code = nullptr;
  std::string errors;
  EXPECT_EQ(d.AssembleShader("ps.1.1\n", 7, &code, &errors), gpu::kInvalidCall);
  EXPECT_EQ(errors, "injected failure");
  // The second injected failure passes no place for the message, which must be accepted just as a
  // failure with one is.
  EXPECT_EQ(d.AssembleShader("ps.1.1\n", 7, &code, nullptr), gpu::kInvalidCall);
  EXPECT_EQ(code, nullptr);
}

// Walks the device through loss, the state in which a reset is possible, and recovery, then checks
// that the surfaces follow the new size. The second half drives an occlusion query whose answer is
// held back for a set number of polls.
TEST(FakeDevice, LossAndResetAndQueryLatency) {
  gpu::FakeDevice d;
  d.cooperativeLevel = gpu::kDeviceLost;
  EXPECT_EQ(d.Present(), gpu::kDeviceLost);
  d.cooperativeLevel = gpu::kDeviceNotReset;
  EXPECT_EQ(d.TestCooperativeLevel(), gpu::kDeviceNotReset);
  gpu::PresentParams p;
  p.backBufferWidth = 320;
  p.backBufferHeight = 200;
  // A reset without parameters is refused but still recorded, and the device stays in need of one
  // until the valid call below.
  EXPECT_EQ(d.Reset(nullptr), gpu::kInvalidCall);
  EXPECT_EQ(d.Calls().back(), "Reset(null)");
  EXPECT_EQ(d.Reset(&p), gpu::kOk);
  // Only the size was set on the parameters; the format 21, the windowed mode and the final 0x0
  // come from their defaults.
  EXPECT_EQ(d.Calls().back(), "Reset(320x200, 21, windowed, 0x0)");
  // The successful reset itself put the cooperative level back to kOk; the test does not assign
  // it.
  EXPECT_EQ(d.TestCooperativeLevel(), gpu::kOk);
  gpu::Surface* bb = nullptr;
  // The surface is handed out with a reference that the caller has to release, as is the depth
  // surface below.
  ASSERT_EQ(d.GetBackBuffer(0, 0, &bb), gpu::kOk);
  EXPECT_EQ(bb->Width(), 320u);
  bb->Release();
  gpu::Surface* depth = nullptr;
  ASSERT_EQ(d.GetDepthStencilSurface(&depth), gpu::kOk);
  EXPECT_EQ(depth->Width(), 320u);  // the back buffer's size
  EXPECT_EQ(depth->Height(), 200u);
  EXPECT_EQ(depth->Format(), static_cast<u32>(gpu::kFmtD24S8));
  depth->Release();

  // With a latency of 2, the first two polls after the end is issued answer kFalse, and the third
  // gives kOk and writes the configured 77.
  d.queryLatency = 2;
  d.queryResult = 77;
  gpu::Query* q = nullptr;
  ASSERT_EQ(d.CreateQuery(gpu::kQueryOcclusion, &q), gpu::kOk);
  u32 value = 0;
  EXPECT_EQ(q->GetData(&value, 4, 0), gpu::kInvalidCall);  // never issued
  q->Issue(gpu::kIssueBegin);
  q->Issue(gpu::kIssueEnd);
  EXPECT_EQ(q->GetData(&value, 4, 0), gpu::kFalse);
  EXPECT_EQ(q->GetData(&value, 4, 0), gpu::kFalse);
  EXPECT_EQ(q->GetData(&value, 4, 0), gpu::kOk);
  EXPECT_EQ(value, 77u);
  q->Release();
  EXPECT_EQ(d.CreateQuery(gpu::kQueryOcclusion, nullptr), gpu::kOk);  // the availability probe
}

TEST(FakeSystem, AdaptersAndFormatsAsConfigured) {
  gpu::FakeSystem s;
  // Set before the copy is made, so the second adapter lacks the format as well; the failing
  // identifier is set afterwards and affects the second adapter alone.
  s.adapters[0].unsupportedFormats = {gpu::kFmtDxt3};
  s.adapters.push_back(s.adapters[0]);
  s.adapters[1].identifierFails = true;
  EXPECT_EQ(s.GetAdapterCount(), 2u);
  gpu::AdapterInfo info;
  EXPECT_EQ(s.GetAdapterIdentifier(0, &info), gpu::kOk);
  EXPECT_EQ(info.vendorId, 0x10DEu);
  EXPECT_EQ(s.GetAdapterIdentifier(1, &info), gpu::kInvalidCall);
  // A failed query writes nothing: a fresh record stays empty.
  gpu::AdapterInfo none;
  EXPECT_EQ(s.GetAdapterIdentifier(1, &none), gpu::kInvalidCall);
  EXPECT_EQ(none.driverVersion, 0u);
  EXPECT_EQ(none.vendorId, 0u);
  EXPECT_EQ(none.deviceId, 0u);
  EXPECT_TRUE(none.description.empty());
  EXPECT_EQ(s.CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, gpu::kFmtDxt1), gpu::kOk);
  EXPECT_EQ(s.CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, gpu::kFmtDxt3), gpu::kNotAvailable);
  // This format is not in the list of unsupported ones above and is still refused, so the list
  // only adds to what the system turns down by itself.
  EXPECT_EQ(s.CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, gpu::kFmtP8), gpu::kNotAvailable);
  // The record names every argument in its place (adapter first).
  EXPECT_EQ(s.CheckDeviceFormat(1, gpu::kFmtX8R8G8B8, gpu::kUsageRenderTarget, gpu::kFmtR5G6B5), gpu::kOk);
  EXPECT_EQ(s.script.CallsNamed("CheckDeviceFormat").back(), "CheckDeviceFormat(1, 22, 0x1, 23)");
  gpu::PresentParams p;
  p.backBufferWidth = 64;
  p.backBufferHeight = 32;
  gpu::Device* d = nullptr;
  // Without a count the failure applies to one call, so the same request succeeds right after it.
  s.script.FailNext("CreateDevice", gpu::kNotAvailable);
  EXPECT_EQ(s.CreateDevice(0, nullptr, 0x46, &p, &d), gpu::kNotAvailable);
  ASSERT_EQ(s.CreateDevice(0, nullptr, 0x46, &p, &d), gpu::kOk);
  EXPECT_EQ(s.lastDevice, d);
  gpu::Caps caps;
  d->GetDeviceCaps(&caps);
  // In a Direct3D pixel shader version the upper half is 0xFFFF and the two low bytes are major
  // and minor, so this is version 1.1.
  EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0101u);
  EXPECT_EQ(caps.maxPointSize, 8192.0f);  // large enough for point sprites
  d->Release();
  // The creation record is kept by the system's script, so it can still be read after the device
  // is released.
  EXPECT_EQ(s.script.CallsNamed("CreateDevice").back(), "CreateDevice(0, 0x46, 64x32, 21, windowed, 0x0)");
}

TEST(GpuHelpers, MipFilterAveragesTwoByTwoBlocks) {
  gpu::FakeDevice d;
  gpu::Texture* t = nullptr;
  ASSERT_EQ(d.CreateTexture(2, 2, 2, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &t), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  // In order: upper left, upper right, lower left, lower right. Red and green sum to 0 + 4 + 8 +
  // 12 = 24 and average exactly 6, while alpha and blue need rounding.
  const u32 texels[4] = {0x00000000, 0xFF040404, 0x80080808, 0x7F0C0C0F};
  std::memcpy(lr.bits, texels, 8);
  // The second row is placed by the pitch the lock returned and not by the 8 bytes of pixel data,
  // since the two need not be equal.
  std::memcpy(static_cast<u8*>(lr.bits) + lr.pitch, texels + 2, 8);
  t->UnlockRect(0);
  ASSERT_EQ(gpu::FilterTexture(t), gpu::kOk);
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kOk);
  u32 v;
  std::memcpy(&v, lr.bits, 4);
  EXPECT_EQ(v, 0x80060607u);  // (0+255+128+127)/4 = 127.5 -> 128; (0+4+8+15+2)/4 = 7
  t->UnlockRect(1);
  t->Release();
}

// Each channel's average rounds to the nearest: a quarter past rounds
// down, a half up; 16-bit formats alike.
TEST(GpuHelpers, MipFilterRoundsEachChannelToTheNearest) {
  // In 0x0821 and 0x8421 each colour channel is 1, and in 0x1042 and 0x0842 each is 2, so three of
  // one and one of the other sum to 5 and two of each to 6. One-bit alpha rounds in the same way:
  // 3 / 4 becomes 1 and 1 / 4 becomes 0.
  struct Case {
    u32 format;
    u32 texels[4];
    u32 want;
  } cases[] = {
      {gpu::kFmtA8R8G8B8, {0x01010101, 0x01010101, 0x01010101, 0x02020202}, 0x01010101},  // 5 / 4
      {gpu::kFmtA8R8G8B8, {0x01010101, 0x01010101, 0x02020202, 0x02020202}, 0x02020202},  // 6 / 4
      {gpu::kFmtR5G6B5, {0x0821, 0x0821, 0x0821, 0x1042}, 0x0821},                      // 5 / 4 in each
      {gpu::kFmtR5G6B5, {0x0821, 0x0821, 0x1042, 0x1042}, 0x1042},
      {gpu::kFmtA1R5G5B5, {0x8421, 0x8421, 0x8421, 0x0842}, 0x8421},  // alpha 3 / 4 up
      {gpu::kFmtA1R5G5B5, {0x8421, 0x0421, 0x0842, 0x0842}, 0x0842},  // alpha 1 / 4 down
      {gpu::kFmtA4R4G4B4, {0x1111, 0x1111, 0x1111, 0x2222}, 0x1111},
      {gpu::kFmtA4R4G4B4, {0x1111, 0x1111, 0x2222, 0x2222}, 0x2222},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    gpu::FakeDevice d;
    gpu::Texture* t = nullptr;
    ASSERT_EQ(d.CreateTexture(2, 2, 2, 0, c.format, gpu::kPoolSystemMem, &t), gpu::kOk);
    const u32 unit = c.format == gpu::kFmtA8R8G8B8 ? 4 : 2;
    gpu::LockedRect lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
    // i / 2 is the row and i % 2 the column. Copying only unit bytes takes the low part of each
    // u32, which is where a 16-bit texel sits on a little-endian machine.
    for (u32 i = 0; i < 4; ++i)
      std::memcpy(static_cast<u8*>(lr.bits) + (i / 2) * lr.pitch + (i % 2) * unit, &c.texels[i], unit);
    t->UnlockRect(0);
    ASSERT_EQ(gpu::FilterTexture(t), gpu::kOk);
    ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kOk);
    // Cleared first because a 16-bit format fills only two of the four bytes, while the comparison
    // looks at all of them.
    u32 v = 0;
    std::memcpy(&v, lr.bits, unit);
    EXPECT_EQ(v, c.want) << std::hex << v;
    t->UnlockRect(1);
    t->Release();
  }
}

// Each texel of a level averages its own 2 x 2 block of the level above,
// on every row and column of a larger texture.
TEST(GpuHelpers, MipFilterTakesEachBlockOfEveryRow) {
  gpu::FakeDevice d;
  gpu::Texture* t = nullptr;
  ASSERT_EQ(d.CreateTexture(4, 4, 3, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &t), gpu::kOk);
  // The first three blocks have a colour channel each and the fourth has all three, so a block
  // read from the wrong place changes the result visibly.
  const u32 blocks[4] = {0xFF100000, 0xFF002000, 0xFF000030, 0xFF404040};  // flat 2 x 2 blocks
  gpu::LockedRect lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  // Row 3, column 1 takes index (3 / 2) * 2 + 1 / 2 = 2, the lower left block.
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 4; ++x)
      std::memcpy(static_cast<u8*>(lr.bits) + y * lr.pitch + 4 * x, &blocks[(y / 2) * 2 + x / 2], 4);
  t->UnlockRect(0);
  ASSERT_EQ(gpu::FilterTexture(t), gpu::kOk);
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kOk);
  for (u32 i = 0; i < 4; ++i) {
    u32 v;
    std::memcpy(&v, static_cast<u8*>(lr.bits) + (i / 2) * lr.pitch + 4 * (i % 2), 4);
    EXPECT_EQ(v, blocks[i]) << i;
  }
  t->UnlockRect(1);
  // The last level averages the four texels of level 1, so a filter that stopped after one level
  // would fail here. Alpha stays full: (4 * 255 + 2) / 4 is 255.
  ASSERT_EQ(t->LockRect(2, &lr, nullptr, 0), gpu::kOk);
  u32 v;
  std::memcpy(&v, lr.bits, 4);
  EXPECT_EQ(v, 0xFF14181Cu);  // (0x10 + 0x40 + 2) / 4, (0x20 + 0x40 + 2) / 4, (0x30 + 0x40 + 2) / 4
  t->UnlockRect(2);
  t->Release();
  // Every column its own: texel x of the next level takes columns 2x and
  // 2x + 1 of both rows (red 16 x, green 16 y).
  ASSERT_EQ(d.CreateTexture(8, 2, 2, 0, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &t), gpu::kOk);
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  for (u32 y = 0; y < 2; ++y) {
    for (u32 x = 0; x < 8; ++x) {
      // The largest red is 16 * 7 = 112, so no channel spills into its neighbour.
      const u32 texel = 0xFF000000u | (16 * x) << 16 | (16 * y) << 8;
      std::memcpy(static_cast<u8*>(lr.bits) + y * lr.pitch + 4 * x, &texel, 4);
    }
  }
  t->UnlockRect(0);
  ASSERT_EQ(gpu::FilterTexture(t), gpu::kOk);
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), gpu::kOk);
  for (u32 x = 0; x < 4; ++x) {
    std::memcpy(&v, static_cast<u8*>(lr.bits) + 4 * x, 4);
    // Texel 1 takes columns 2 and 3, with red 32 and 48, whose average 40 is 32 * 1 + 8. Green is
    // 0 in one row and 16 in the other, so it is 8 throughout.
    EXPECT_EQ(v, 0xFF000000u | (32 * x + 8) << 16 | 8u << 8) << x;
  }
  t->UnlockRect(1);
  t->Release();
}

// A name has to match up to the opening bracket: SetTexture does not pick up SetTextureStageState,
// and the mere beginning Set finds nothing. With several names the result keeps the order of the
// record, so Present comes last although it was asked for first.
TEST(FakeScript, CallsByNameMatchWholeNamesInOrder) {
  gpu::FakeScript s;
  s.calls = {"SetTexture(0, 1)", "SetTextureStageState(0, 1, 2)", "Clear(0)", "SetTexture(1, 0)", "Present()"};
  EXPECT_EQ(s.CallsNamed("SetTexture"), (std::vector<std::string>{"SetTexture(0, 1)", "SetTexture(1, 0)"}));
  EXPECT_EQ(s.CallsOf({"Present", "SetTexture"}),
            (std::vector<std::string>{"SetTexture(0, 1)", "SetTexture(1, 0)", "Present()"}));
  EXPECT_TRUE(s.CallsOf({"Set"}).empty());
}

// Saves part of a surface and compares the file byte by byte. Alpha is dropped, each pixel becomes
// blue, green, red, and the rows are written from the bottom up.
TEST(GpuHelpers, BmpHasBottomUpBgrRowsPaddedToFourBytes) {
  test::TempDir dir;
  gpu::FakeDevice d;
  gpu::Surface* s = nullptr;
  ASSERT_EQ(d.CreateOffscreenPlainSurface(3, 2, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s), gpu::kOk);
  gpu::LockedRect lr{};
  ASSERT_EQ(s->LockRect(&lr, nullptr, 0), gpu::kOk);
  const u32 top[3] = {0xFF112233, 0xFF445566, 0xFF778899};
  const u32 bottom[3] = {0x00AABBCC, 0x00DDEEFF, 0x00010203};
  std::memcpy(lr.bits, top, 12);
  std::memcpy(static_cast<u8*>(lr.bits) + lr.pitch, bottom, 12);
  s->UnlockRect();
  // Leaves out column 0, so the picture is 2 x 2. A row is 2 * 3 = 6 bytes, padded to 8, and the
  // file is 54 header bytes plus two such rows, 70 in all.
  const gpu::Rect right = {1, 0, 3, 2};
  ASSERT_EQ(gpu::SaveSurfaceToBmp((dir / "a.bmp").c_str(), s, &right), gpu::kOk);
  const std::string f = test::ReadFile(dir / "a.bmp");
  ASSERT_EQ(f.size(), 54u + 2 * 8);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<u8>(f[18]), 2);  // width
  EXPECT_EQ(static_cast<u8>(f[22]), 2);  // height
  EXPECT_EQ(static_cast<u8>(f[28]), 24);
  // The whole header, field by field (little-endian words).
  std::string header = "BM";
  // Appends the low bytes of v, lowest first, so the expected header does not depend on the byte
  // order of the machine.
  auto word = [&header](u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  word(70, 4), word(0, 4), word(54, 4);                  // file size, reserved, pixel offset
  word(40, 4), word(2, 4), word(2, 4), word(1, 2), word(24, 2);  // info size, width, height, planes, bits
  // In the BMP layout these are no compression, the 16 bytes of pixel data, the horizontal and
  // vertical resolution in pixels per metre, and two palette counts of zero.
  word(0, 4), word(16, 4), word(2835, 4), word(2835, 4), word(0, 4), word(0, 4);
  EXPECT_EQ(f.substr(0, 54), header);
  // The explicit length of 8 keeps the two padding zeros, at which a string built from the bare
  // literal would end. 0x00DDEEFF comes out as FF EE DD, from the second column on.
  EXPECT_EQ(f.substr(54, 8), std::string("\xFF\xEE\xDD\x03\x02\x01\0\0", 8));  // bottom row first
  EXPECT_EQ(f.substr(62, 8), std::string("\x66\x55\x44\x99\x88\x77\0\0", 8));
  s->Release();
}

}  // namespace

}  // namespace fake_device_test
