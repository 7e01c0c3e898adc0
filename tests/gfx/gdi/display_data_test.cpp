// Display data: creation, the PC driver table, window and world attach and
// the frame bracket, watched through a driver that records its calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/math/math.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"

namespace display_data_test {

namespace {

// The recording lambdas have to become plain function pointers and so cannot capture the fixture.
// Their log and their prepared answers live in these globals, which SetUp resets before each test.
std::vector<std::string> g_calls;
i32 g_initResult = 0;
void* g_reattachAnswer = nullptr;
// The current display data as it was during the latest driver call, which lets a test check that
// it was set before the driver ran and not merely afterwards.
GDI_tdst_DisplayData* g_currentAtCall = nullptr;

void Note(const std::string& call) {
  g_calls.push_back(call);
  g_currentAtCall = GDI_gpst_CurrentDisplayData;
}
// Lower-case digits without a prefix, so window 0xA000 is logged as "a000". Expected strings must
// be written the same way.
std::string Hex(uintptr_t v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%lx", static_cast<unsigned long>(v));
  return buf;
}

// A driver that records every call it gets.
void InstallRecordingDriver(GDI_tdst_DisplayData* dd) {
  // Entries not assigned below keep what GDI_CreateDisplayData put there, and calls to them leave
  // no trace in the log.
  GDI_tdst_DriverInterface& d = dd->st_Driver;
  d.CreateDeviceData = [](GDI_tdst_DisplayData*) -> void* { Note("CreateDeviceData"); return nullptr; };
  d.DestroyDeviceData = [](void*) { Note("DestroyDeviceData"); };
  // The result comes from g_initResult, so a test can choose what the device creation answers.
  // Reattach does the same with g_reattachAnswer.
  d.Init = [](plat::Window* w, GDI_tdst_DisplayData*) {
    Note("Init " + Hex(reinterpret_cast<uintptr_t>(w)));
    return g_initResult;
  };
  d.Close = [](GDI_tdst_DisplayData*) { Note("Close"); return 0; };
  d.Reattach = [](plat::Window*, GDI_tdst_DisplayData*) { Note("Reattach"); return g_reattachAnswer; };
  d.Clear = [](u32 mode, u32 color) { Note("Clear " + std::to_string(mode) + " " + Hex(color)); return 0; };
  d.DrawRectangle = [](float, float, float, float, u32, u32) { Note("DrawRectangle"); return 0; };
  d.Flip = [] { Note("Flip"); };
  d.SetMatrix = [](const MATH_tdst_Matrix*) { Note("SetMatrix"); return 0; };
  d.SetCamera = [](CAM_tdst_Camera* c) { Note("SetCamera " + Hex(reinterpret_cast<uintptr_t>(c))); };
  d.DrawElement = [](const void*, const MATH_tdst_Vector*, const void*, u32) { Note("DrawElement"); return 0; };
  d.Request = [](u32 id, uintptr_t arg) -> u32 { Note("Request " + std::to_string(id) + " " + Hex(arg)); return 0; };
  d.SetDrawMode = [](i16, u32, u32) { Note("SetDrawMode"); };
  d.DrawSprites = [](const void*, const MATH_tdst_Vector*) { Note("DrawSprites"); return 0; };
  d.InitTextureManager = [](GDI_tdst_DisplayData*, u32 t, u32 p) {
    Note("InitTextureManager " + std::to_string(t) + " " + std::to_string(p));
    return 0;
  };
}

// No window exists behind these values. They may be compared and printed, but never dereferenced.
plat::Window* const kWindowA = reinterpret_cast<plat::Window*>(uintptr_t{0xA000});
plat::Window* const kWindowB = reinterpret_cast<plat::Window*>(uintptr_t{0xB000});

class DisplayData : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    g_calls.clear();
    g_initResult = 0;
    g_reattachAnswer = nullptr;
    dd_ = GDI_CreateDisplayData();
    // The recorder goes in only after creation, so driver calls made while creating the record
    // never appear in a test's log.
    InstallRecordingDriver(dd_);
  }
  void TearDown() override {
    GDI_DestroyDisplayData(dd_);
    // Checked after each test, including those that leave dd_ as the current display data:
    // destroying the current record must also clear the global pointer to it.
    EXPECT_EQ(GDI_gpst_CurrentDisplayData, nullptr);
  }
  std::string Ptr(const void* p) const { return Hex(reinterpret_cast<uintptr_t>(p)); }

  GDI_tdst_DisplayData* dd_ = nullptr;
};

TEST_F(DisplayData, CreationGivesTheInitialValues) {
  // The record's address must fit in 32 bits, and so must that of its vertex buffer below.
  EXPECT_LE(reinterpret_cast<uintptr_t>(dd_), 0xFFFFFFFFu);
  EXPECT_EQ(dd_->ul_DefaultDrawMask, 0x0D22557Fu);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x0D22557Fu);
  EXPECT_EQ(dd_->st_ViewSettings.ul_Flags, 0u);
  EXPECT_EQ(dd_->st_ViewSettings.f_Ratio, 1.0f);
  EXPECT_EQ(dd_->st_ViewSettings.f_Aspect, 1.0f);
  EXPECT_EQ(dd_->st_ViewSettings.l_AspectIndex, 2);
  EXPECT_EQ(dd_->st_TexSettings.ul_Flags, 0x0090710Du);
  EXPECT_EQ(dd_->st_Camera.f_FarPlane, 500000.0f);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Capacity, 16);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0);
  EXPECT_EQ(dd_->ul_DisplayFlags, 0u);
  EXPECT_EQ(dd_->ul_FrameCounter, 0u);
  EXPECT_EQ(dd_->pst_World, nullptr);
  EXPECT_EQ(dd_->h_Wnd, nullptr);
  // ASSERT stops the test here, since the loop below reads through this pointer.
  ASSERT_NE(dd_->pst_VertexBuffer, nullptr);
  EXPECT_LE(reinterpret_cast<uintptr_t>(dd_->pst_VertexBuffer), 0xFFFFFFFFu);
  EXPECT_EQ(dd_->puc_VertexCursor, dd_->pst_VertexBuffer);
  bool allZero = true;
  // The bytes are gathered into one flag, so a dirty buffer gives a single failure and not one for
  // each byte.
  for (u32 i = 0; i < GDI_Cul_VertexBufferSize; ++i) allZero &= dd_->pst_VertexBuffer[i] == 0;
  EXPECT_TRUE(allZero);
}

// Uses a record of its own, because dd_ already carries the recording driver.
TEST_F(DisplayData, PCDriverFillsEveryEntry) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  EXPECT_EQ(GDI_InstallPCDriver(dd), 1);
  // Reads the driver table as a plain array of 24 pointers. This holds only while the structure
  // consists of pointer-sized entries without gaps, and a new entry needs a higher count here to
  // be covered.
  void* const* entries = reinterpret_cast<void* const*>(&dd->st_Driver);
  for (int i = 0; i < 24; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i + 1;
  EXPECT_EQ(dd->st_Driver.SetMatrix2, dd->st_Driver.SetMatrix);
  EXPECT_EQ(dd->st_Driver.CreateDeviceData(dd), nullptr);
  EXPECT_EQ(dd->st_Driver.Reattach(kWindowA, dd), nullptr);
  EXPECT_EQ(dd->st_Driver.InitTextureManager(dd, 500, 150), 0);
  EXPECT_EQ(dd->st_Driver.LoadTextureAlt(dd, nullptr, nullptr, 0), 0);
  // Requests the platform does not act on are harmless: the answer is 0.
  EXPECT_EQ(dd->st_Driver.Request(99, 0), 0u);
  // A frame runs through the PC entries.
  GDI_BeginFrame(dd);
  GDI_EndFrame(dd);
  EXPECT_EQ(dd->ul_FrameCounter, 1u);
  GDI_DestroyDisplayData(dd);
}

// No world is attached, so the clear colour is 0. Mode 3 is the ordinary clear, and the flip comes
// last, after fog and camera have been handed over.
TEST_F(DisplayData, FrameCallsTheDriverInOrder) {
  GDI_BeginFrame(dd_);
  // Read before GDI_EndFrame, so it shows the value during the last driver call that
  // GDI_BeginFrame made.
  EXPECT_EQ(g_currentAtCall, dd_);
  GDI_EndFrame(dd_);
  std::vector<std::string> expected = {"Clear 3 0", "Request 1 " + Ptr(&dd_->st_Fog),
                                       "SetCamera " + Ptr(&dd_->st_Camera), "Flip"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(dd_->ul_FrameCounter, 1u);
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, dd_);
}

TEST_F(DisplayData, BeginFrameBasesTheMatrixStackOnTheViewMatrix) {
  // Leaves the stack one level deep, so the check for depth 0 shows that GDI_BeginFrame resets it
  // and does not rely on balanced pushes and drops.
  GDI_PushMatrix(&dd_->st_MatrixStack, &MATH_gst_IdentityMatrix);
  GDI_BeginFrame(dd_);
  const GDI_tdst_MatrixStack& s = dd_->st_MatrixStack;
  EXPECT_EQ(s.uw_Depth, 0);
  EXPECT_EQ(s.pst_Top, &s.dst_Matrix[0]);
  EXPECT_EQ(std::memcmp(&s.dst_Matrix[0], &dd_->st_Camera.st_InverseMatrix, sizeof(MATH_tdst_Matrix)), 0);
  // The initial camera sits at (0, -20, 2): its view matrix takes it to the origin.
  EXPECT_EQ(s.dst_Matrix[0].T.y, 2.0f);
  EXPECT_EQ(s.dst_Matrix[0].T.z, 20.0f);
}

TEST_F(DisplayData, KeepColorFlagAffectsExactlyOneFrame) {
  WOR_tdst_World w{};
  w.ul_BackgroundColor = 0xFF112233u;
  dd_->pst_World = &w;
  // Bit 0x400000 turns the next clear from mode 3 into mode 2 and is then removed by
  // GDI_BeginFrame. Bit 0x1 is there to show that the other flags survive.
  dd_->ul_DisplayFlags = 0x400000u | 0x1u;
  GDI_BeginFrame(dd_);
  GDI_BeginFrame(dd_);
  // The third frame has no world, so its clear colour falls back to 0.
  dd_->pst_World = nullptr;
  GDI_BeginFrame(dd_);
  std::vector<std::string> clears;
  for (const auto& c : g_calls)
    if (c.rfind("Clear", 0) == 0) clears.push_back(c);
  EXPECT_EQ(clears, (std::vector<std::string>{"Clear 2 ff112233", "Clear 3 ff112233", "Clear 3 0"}));
  EXPECT_EQ(dd_->ul_DisplayFlags, 0x1u);
  // Three begins without any GDI_EndFrame count as three frames: the counter advances at the start
  // of a frame.
  EXPECT_EQ(dd_->ul_FrameCounter, 3u);
}

// The attach passes on the result of the driver's Init unchanged. Even with -5 the texture manager
// is still set up and the window and its size are stored.
TEST_F(DisplayData, FirstAttachCreatesTheDeviceAndReturnsItsResult) {
  g_initResult = -5;
  EXPECT_EQ(GDI_AttachWindow(dd_, kWindowA), -5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Init a000", "InitTextureManager 500 150"}));
  EXPECT_EQ(dd_->h_Wnd, kWindowA);
  EXPECT_EQ(dd_->l_Width, 800);
  EXPECT_EQ(dd_->l_Height, 600);
  // Maps a horizontal position in 0 to 800 onto 0 to 255, so 400 becomes 127.5.
  EXPECT_FLOAT_EQ(dd_->f_ByteScale, 255.0f / 800.0f);
}

TEST_F(DisplayData, ReattachKeepsTheDeviceAndAnswersByTheDriver) {
  WOR_tdst_World w{};
  // First re-attach of a new record: the device is created for the window.
  EXPECT_EQ(GDI_ReattachWindow(dd_, kWindowA), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Init a000", "InitTextureManager 500 150", "Reattach"}));
  EXPECT_EQ(GDI_gb_Reattaching, 0);

  // Attaching another window while re-attaching keeps the device: no Close,
  // no second Init; the driver re-attached, so the world comes back.
  EXPECT_EQ(GDI_AttachWorld(dd_, &w), 1);
  g_calls.clear();
  // A non-null answer from the driver means success: the call returns 1 and the world attached
  // before is kept.
  g_reattachAnswer = dd_;
  EXPECT_EQ(GDI_ReattachWindow(dd_, kWindowB), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Reattach"}));
  EXPECT_EQ(dd_->h_Wnd, kWindowB);
  EXPECT_EQ(dd_->pst_World, &w);

  // A null answer leaves the context without a world.
  g_reattachAnswer = nullptr;
  EXPECT_EQ(GDI_ReattachWindow(dd_, kWindowA), 0);
  EXPECT_EQ(dd_->pst_World, nullptr);
}

// Detaching closes the device and clears both window and world. A plain attach over an existing
// window also closes the device, unlike the re-attach in the test above.
TEST_F(DisplayData, DetachWindowClosesTheDeviceAndDropsTheWorld) {
  WOR_tdst_World w{};
  GDI_AttachWindow(dd_, kWindowA);
  GDI_AttachWorld(dd_, &w);
  g_calls.clear();
  EXPECT_EQ(GDI_DetachWindow(dd_), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Close"}));
  EXPECT_EQ(dd_->h_Wnd, nullptr);
  EXPECT_EQ(dd_->pst_World, nullptr);

  // Attaching a window over an attached one closes the old device first.
  GDI_AttachWindow(dd_, kWindowA);
  g_calls.clear();
  GDI_AttachWindow(dd_, kWindowB);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Close", "Init b000", "InitTextureManager 500 150"}));
}

// Attaching a world makes the record current, replaces an earlier world without a detach, and
// accepts null as a way to clear it. Only a null record gives 0, and the driver is not involved at
// any point.
TEST_F(DisplayData, WorldAttachAndDetach) {
  WOR_tdst_World a{}, b{};
  EXPECT_EQ(GDI_AttachWorld(nullptr, &a), 0);
  GDI_gpst_CurrentDisplayData = nullptr;
  EXPECT_EQ(GDI_AttachWorld(dd_, &a), 1);
  EXPECT_EQ(dd_->pst_World, &a);
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, dd_);
  EXPECT_EQ(GDI_AttachWorld(dd_, &b), 1);
  EXPECT_EQ(dd_->pst_World, &b);
  EXPECT_EQ(GDI_DetachWorld(dd_), 1);
  EXPECT_EQ(dd_->pst_World, nullptr);
  EXPECT_EQ(GDI_AttachWorld(dd_, nullptr), 1);
  EXPECT_EQ(dd_->pst_World, nullptr);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DisplayData, DestroyIgnoresNull) {
  // The pointer is set by hand so that a null destroy which cleared it would be noticed.
  GDI_gpst_CurrentDisplayData = dd_;
  GDI_DestroyDisplayData(nullptr);
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, dd_);
  GDI_gpst_CurrentDisplayData = nullptr;
}

}  // namespace

}  // namespace display_data_test
