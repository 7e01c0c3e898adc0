// The buffer manager on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/pcrender/d3d_error.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/render_fixture.h"

namespace buffer_mgr_test {

namespace {

// Each test talks to the process-wide manager behind Get(), bound to a recording device that the
// fixture owns, and then compares the recorded calls, the buffers' fields and the live resource
// count with expected values. The manager outlives a test, so Init and Shutdown must pair up, or
// buffers and the device pointer would carry over into the next one.
class BufferMgr : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    mgr().Init(&device_);
  }
  void TearDown() override {
    mgr().Shutdown();
    RenderTest::TearDown();
  }
  static PCBufferMgr& mgr() { return PCBufferMgr::Get(); }
  std::vector<std::string> Locks() { return device_.Script().CallsNamed("VertexBuffer::Lock"); }
  gpu::FakeDevice device_;
};

// Creation returns an object even when the device refuses: the system copy exists and m_pIB alone
// stays null. Callers can therefore write and upload as usual, and a later restore can supply the
// device half.
TEST_F(BufferMgr, FailedIndexBufferCreationWritesTheLineAndExitCodeAndTheFrameGoesOn) {
  device_.FailNext("CreateIndexBuffer", gpu::kOutOfMemory);
  PCIndexBuffer* ib = mgr().CreateIndexBuffer(30);
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->m_pIB, nullptr);
  EXPECT_EQ(NewLog(),
            "[D3DError] PCIndexBuffer::Init() - Call to IDirect3DDevice9::CreateIndexBuffer() failed "
            "[E_OUTOFMEMORY]\n");
  EXPECT_EQ(APP_GetErrorCode(), 1002);
  // 1002 is 0x3EA, stored as the little-endian bytes EA 03 00 00. The explicit length keeps the
  // two zero bytes, at which a plain C string would end.
  EXPECT_EQ(test::ReadFile(dir_ / "JIXError.DAT"), std::string("\xEA\x03\x00\x00", 4));
  // Without a device buffer nothing is uploaded; the frame ends normally.
  ib->m_pData[0] = 7;
  ib->m_bDirty = 1;
  device_.Calls().clear();
  ib->Upload();
  EXPECT_TRUE(device_.Calls().empty());
  mgr().EndFrame();
  // A reset creates it again and fills it from the system copy.
  mgr().ReleaseDeviceObjects();
  mgr().RestoreDeviceObjects();
  ASSERT_NE(ib->m_pIB, nullptr);
  EXPECT_EQ(ib->m_bDirty, 0);
}

TEST_F(BufferMgr, FailedVertexBufferCreationNamesTheClass) {
  // The count of 2 makes both creations below fail, so each class writes its own line.
  device_.FailNext("CreateVertexBuffer", gpu::kOutOfVideoMemory, 2);
  PCVertexBuffer* vb = mgr().CreateVertexBuffer(4, 28, 0x144);
  PCDynVertexBuffer* dyn = mgr().GetDynVertexBuffer(4, 20, 0x44);
  EXPECT_EQ(vb->m_pVB, nullptr);
  EXPECT_EQ(dyn->m_pVB, nullptr);
  EXPECT_EQ(NewLog(),
            "[D3DError] PCVertexBuffer::Init() - Call to IDirect3DDevice9::CreateVertexBuffer() failed "
            "[D3DERR_OUTOFVIDEOMEMORY]\n"
            "[D3DError] PCDynVertexBuffer::Init() - Call to IDirect3DDevice9::CreateVertexBuffer() failed "
            "[D3DERR_OUTOFVIDEOMEMORY]\n");
  EXPECT_EQ(APP_GetErrorCode(), 1002);
  device_.Calls().clear();
  dyn->Lock(4);
  dyn->Upload();
  vb->Upload();
  EXPECT_TRUE(device_.Calls().empty());
}

// Dynamic buffers are shared by FVF alone. The second request for 0x144 adds a reference, and its
// different count and stride (100 and 99) are ignored; growth happens later, in Lock.
TEST_F(BufferMgr, OneDynamicBufferPerFvfGrowsToExactlyTheLockedCount) {
  PCDynVertexBuffer* a = mgr().GetDynVertexBuffer(4, 28, 0x144);
  PCDynVertexBuffer* b = mgr().GetDynVertexBuffer(100, 99, 0x144);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->m_Capacity, 4u);
  EXPECT_EQ(a->m_Stride, 28u);
  EXPECT_EQ(a->m_RefCount, 2);
  EXPECT_NE(mgr().GetDynVertexBuffer(4, 20, 0x44), a);
  device_.Calls().clear();
  a->Lock(10);
  EXPECT_EQ(a->m_Capacity, 10u);
  // 10 vertices of 28 bytes give 280 bytes, with no rounding up.
  EXPECT_EQ(device_.Script().CallsNamed("CreateVertexBuffer"),
            std::vector<std::string>{"CreateVertexBuffer(280, 0x208, 0x144, 0)"});
}

// The buffer holds 10 vertices of 4 bytes. Lock places a batch behind the last one, or at 0 when
// it would not fit, and Upload sends just that range. A batch at 0 discards the old contents
// (0x2800); the others promise not to overwrite vertices already handed over (0x1800).
TEST_F(BufferMgr, RingUploadsWithNoOverwriteAndDiscardsAtTheStart) {
  PCDynVertexBuffer* dyn = mgr().GetDynVertexBuffer(10, 4, 0x2);
  const std::string vb = gpu::FakeDevice::Name(dyn->m_pVB);
  u8* p = dyn->Lock(4);
  EXPECT_EQ(p, dyn->m_pData);
  dyn->Upload();
  p = dyn->Lock(4);
  EXPECT_EQ(dyn->m_First, 4u);
  EXPECT_EQ(p, dyn->m_pData + 16);
  dyn->Upload();
  dyn->Lock(4);  // 8 + 4 > 10: back to the start
  EXPECT_EQ(dyn->m_First, 0u);
  dyn->Upload();
  // The batch before covers vertices 0 to 3, so this one starts at byte 16 and is 8 bytes long.
  dyn->Lock(2);
  dyn->Upload();
  // The end of the frame rewinds the ring, so the next batch discards at 0 although vertices 6 to
  // 9 are still free.
  mgr().EndFrame();
  dyn->Lock(1);
  dyn->Upload();
  EXPECT_EQ(Locks(), (std::vector<std::string>{
                         "VertexBuffer::Lock(" + vb + ", 0, 16, 0x2800)",
                         "VertexBuffer::Lock(" + vb + ", 16, 16, 0x1800)",
                         "VertexBuffer::Lock(" + vb + ", 0, 16, 0x2800)",
                         "VertexBuffer::Lock(" + vb + ", 16, 8, 0x1800)",
                         "VertexBuffer::Lock(" + vb + ", 0, 4, 0x2800)",
                     }));
}

// One quad index buffer is shared by all requests and grows in place, so earlier pointers stay
// valid. Its count is 2 after the first request and still 2 after two more, so a repeated request
// adds no reference.
TEST_F(BufferMgr, QuadIndexBufferGrowsOnceAndHoldsTwoTrianglesPerQuad) {
  PCIndexBuffer* q1 = mgr().GetQuadIndexBuffer(1);
  EXPECT_EQ(q1->m_Count, 6u);
  EXPECT_EQ(q1->m_RefCount, 2);
  PCIndexBuffer* q100 = mgr().GetQuadIndexBuffer(100);
  EXPECT_EQ(q1, q100);
  ASSERT_EQ(q100->m_Count, 600u);
  // Quad i uses vertices 4i to 4i + 3; quad 1 gives 4, 5, 6 and 4, 6, 7.
  for (u32 i = 0; i < 100; ++i) {
    const u16 v = static_cast<u16>(4 * i);
    const std::vector<u16> want = {v, u16(v + 1), u16(v + 2), v, u16(v + 2), u16(v + 3)};
    EXPECT_EQ(std::vector<u16>(q100->m_pData + 6 * i, q100->m_pData + 6 * i + 6), want) << i;
  }
  q100->Upload();
  device_.Calls().clear();
  EXPECT_EQ(mgr().GetQuadIndexBuffer(50), q1);
  EXPECT_EQ(q1->m_Count, 600u);
  EXPECT_EQ(q1->m_RefCount, 2);
  EXPECT_EQ(q1->m_bDirty, 0);
  EXPECT_TRUE(device_.Calls().empty());
}

TEST_F(BufferMgr, ResizeToFewerOrEqualKeepsTheBuffer) {
  PCIndexBuffer* ib = mgr().CreateIndexBuffer(12);
  gpu::IndexBuffer* device = ib->m_pIB;
  EXPECT_FALSE(ib->Resize(12));
  EXPECT_FALSE(ib->Resize(3));
  EXPECT_EQ(ib->m_pIB, device);
  EXPECT_TRUE(ib->Resize(13));
  EXPECT_EQ(ib->m_Count, 13u);
  EXPECT_EQ(ib->m_bDirty, 1);
}

// The last Release takes a buffer off the live list but leaves its memory and device buffer in
// place until a purge, so a pointer held within the frame still works.
TEST_F(BufferMgr, ReleasedBuffersLiveUntilTheirPurge) {
  PCIndexBuffer* ib = mgr().CreateIndexBuffer(3);
  PCVertexBuffer* vb = mgr().CreateVertexBuffer(3, 12, 0x2);
  PCDynVertexBuffer* dyn = mgr().GetDynVertexBuffer(3, 12, 0x2);
  EXPECT_EQ(ib->Release(), 0);
  EXPECT_EQ(vb->Release(), 0);
  EXPECT_EQ(dyn->Release(), 0);
  EXPECT_TRUE(mgr().m_IndexBuffers.empty());
  EXPECT_TRUE(mgr().m_DynVertexBuffers.empty());
  // Still usable by pointer.
  ib->m_pData[0] = 1;
  ib->Upload();
  dyn->Lock(2);
  dyn->Upload();
  const u32 live = device_.liveResources;
  mgr().EndFrame();  // index and static buffers go
  EXPECT_EQ(device_.liveResources, live - 2);
  EXPECT_EQ(mgr().m_ReleasedDynVertexBuffers.size(), 1u);
  mgr().ReleaseDeviceObjects();  // the dynamic one goes with a reset
  EXPECT_TRUE(mgr().m_ReleasedDynVertexBuffers.empty());
  // A new buffer of that FVF is a new one.
  EXPECT_NE(mgr().GetDynVertexBuffer(3, 12, 0x2), nullptr);
}

TEST_F(BufferMgr, RestoreRebuildsLiveBuffersFromTheirSystemCopies) {
  PCIndexBuffer* ib = mgr().CreateIndexBuffer(3);
  PCVertexBuffer* vb = mgr().CreateVertexBuffer(2, 4, 0x0);
  PCDynVertexBuffer* dyn = mgr().GetDynVertexBuffer(2, 4, 0x2);
  PCIndexBuffer* quad = mgr().GetQuadIndexBuffer(1);  // the test keeps a reference
  ib->m_pData[2] = 9;
  ib->Upload();
  vb->m_pData[5] = 3;
  vb->m_bDirty = 1;
  vb->Upload();
  const u32 base = device_.liveResources;
  mgr().ReleaseDeviceObjects();
  EXPECT_EQ(ib->m_pIB, nullptr);
  EXPECT_EQ(vb->m_pVB, nullptr);
  EXPECT_EQ(dyn->m_pVB, nullptr);
  // The manager drops its own reference here. The test's reference keeps the object listed, which
  // is why the restore below still rebuilds it.
  EXPECT_EQ(mgr().m_pQuadIndexBuffer, nullptr);
  EXPECT_EQ(device_.liveResources, base - 4);
  device_.Calls().clear();
  mgr().RestoreDeviceObjects();
  // Index buffers come back first, then static and dynamic vertex buffers. The dynamic one is
  // created but not filled.
  EXPECT_EQ(device_.Script().CallsOf({"CreateIndexBuffer", "CreateVertexBuffer", "IndexBuffer::Lock",
                                      "VertexBuffer::Lock"}),
            (std::vector<std::string>{
                "CreateIndexBuffer(6, 0x8, 101, 0)",
                "IndexBuffer::Lock(" + gpu::FakeDevice::Name(ib->m_pIB) + ", 0, 6, 0x800)",
                "CreateIndexBuffer(12, 0x8, 101, 0)",
                "IndexBuffer::Lock(" + gpu::FakeDevice::Name(quad->m_pIB) + ", 0, 12, 0x800)",
                "CreateVertexBuffer(8, 0x8, 0x0, 0)",
                "VertexBuffer::Lock(" + gpu::FakeDevice::Name(vb->m_pVB) + ", 0, 8, 0x800)",
                "CreateVertexBuffer(8, 0x208, 0x2, 0)",
            }));
  void* bytes = nullptr;
  ASSERT_EQ(ib->m_pIB->Lock(0, 6, &bytes, 0), gpu::kOk);
  EXPECT_EQ(static_cast<u16*>(bytes)[2], 9);
  ib->m_pIB->Unlock();
  // The manager's quad buffer is made anew on demand; the old one lives on
  // with the test's reference.
  EXPECT_NE(mgr().GetQuadIndexBuffer(1), quad);
  EXPECT_EQ(quad->Release(), 0);
}

// Init is ignored while a device is set; Shutdown clears the pointer.
TEST_F(BufferMgr, AManagerStartsUninitialisedAndKeepsTheDeviceOfItsFirstInit) {
  PCBufferMgr fresh;
  fresh.Init(&device_);
  EXPECT_EQ(fresh.m_pDevice, &device_);
  gpu::FakeDevice other;
  fresh.Init(&other);
  EXPECT_EQ(fresh.m_pDevice, &device_);
  fresh.Shutdown();
  EXPECT_EQ(fresh.m_pDevice, nullptr);
}

TEST_F(BufferMgr, NothingHappensBeforeInitAndShutdownFreesEverything) {
  mgr().Shutdown();
  mgr().ReleaseDeviceObjects();
  mgr().RestoreDeviceObjects();
  EXPECT_TRUE(device_.Calls().empty());
  mgr().Init(&device_);
  // The extra reference shows that Shutdown frees a buffer whose count has not reached zero.
  mgr().CreateIndexBuffer(3)->AddRef();
  mgr().CreateVertexBuffer(3, 12, 0x2);
  mgr().GetDynVertexBuffer(3, 12, 0x2);
  mgr().GetQuadIndexBuffer(4);
  mgr().Shutdown();
  EXPECT_EQ(device_.liveResources, 2u);  // back buffer and depth buffer
  EXPECT_EQ(mgr().m_pDevice, nullptr);
}

}  // namespace

}  // namespace buffer_mgr_test
