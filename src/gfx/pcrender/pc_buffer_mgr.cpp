/*
 * Keeps vertex and index data twice, in memory and in device buffers, under one manager that owns
 * the buffer objects. Writers fill the memory copy and mark it dirty, and Upload then carries it
 * to the device. A buffer whose last reference goes is moved to a released list and deleted by a
 * later Purge. When the device must be reset, the device buffers are dropped and made again, and
 * the memory copies refill the static and index ones. The manager needs its device from Init
 * before buffers are created; without one each creation is reported as failed.
 */
#include "gfx/pcrender/pc_buffer_mgr.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "app/app.h"
#include "base/memory/allocator.h"
#include "gfx/pcrender/d3d_error.h"

namespace {

// Device buffer sizes are 32-bit: a size past that is refused by the device
// call (and reported like any failed creation).
u32 DeviceBytes(u64 bytes) {
  return bytes > std::numeric_limits<u32>::max() ? 0 : static_cast<u32>(bytes);
}

}  // namespace

// ---------------------------------------------------------------- index buffer
void* PCIndexBuffer::operator new(size_t size) {
  // The object comes from the game's allocator, while its data array uses the ordinary new[] and
  // delete[]. Each must be freed the way it was made.
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void PCIndexBuffer::operator delete(void* p) { MEM_Free(p); }
void* PCVertexBufferBase::operator new(size_t size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void PCVertexBufferBase::operator delete(void* p) { MEM_Free(p); }

PCIndexBuffer::PCIndexBuffer(u32 count) : m_pData(new u16[count]()), m_Count(count) {}

PCIndexBuffer::~PCIndexBuffer() {
  ReleaseDeviceObjects();
  delete[] m_pData;
}

bool PCIndexBuffer::CreateDeviceBuffer() {
  gpu::Device* device = PCBufferMgr::Get().m_pDevice;
  // A missing device takes the same path as a refused creation, so both are logged and set the
  // error code.
  gpu::Result hr = device ? device->CreateIndexBuffer(DeviceBytes(2ull * m_Count), gpu::kUsageWriteOnly,
                                                      gpu::kFmtIndex16, gpu::kPoolDefault, &m_pIB)
                          : gpu::kInvalidCall;
  if (gpu::Failed(hr)) {
    m_pIB = nullptr;
    APP_SetErrorCode(1002);
    D3DError("PCIndexBuffer::Init", "IDirect3DDevice9::CreateIndexBuffer", hr);
    return false;
  }
  // A new device buffer has no contents yet, so the memory copy counts as not uploaded.
  m_bDirty = 1;
  return true;
}

void PCIndexBuffer::Init(bool bUpload) {
  if (m_pIB) return;
  if (CreateDeviceBuffer() && bUpload) Upload();
}

// Grows but never shrinks. True means the old contents are gone and the caller must fill the
// buffer again: with 600 indices, a request for 300 changes nothing, while 900 gives a new zeroed
// array.
bool PCIndexBuffer::Resize(u32 count) {
  if (m_Count >= count) return false;
  ReleaseDeviceObjects();
  delete[] m_pData;
  m_pData = new u16[count]();
  m_Count = count;
  CreateDeviceBuffer();
  return true;
}

void PCIndexBuffer::Upload() {
  // A buffer whose device buffer could not be made keeps its data dirty and
  // is not uploaded.
  if (!m_bDirty || !m_pIB) return;
  void* dst = nullptr;
  const u32 bytes = DeviceBytes(2ull * m_Count);
  // A failed lock returns with the dirty flag still set, so the next Upload tries again.
  if (gpu::Failed(m_pIB->Lock(0, bytes, &dst, gpu::kLockNoSysLock))) return;
  std::memcpy(dst, m_pData, bytes);
  m_pIB->Unlock();
  m_bDirty = 0;
}

void PCIndexBuffer::ReleaseDeviceObjects() {
  if (m_pIB) {
    m_pIB->Release();
    m_pIB = nullptr;
  }
}

i32 PCIndexBuffer::Release() {
  const i32 left = --m_RefCount;
  // The object isn't deleted here; it waits in the released list for Purge. The caller must not
  // use it after giving up its reference.
  if (left == 0) PCBufferMgr::Get().ReleaseIndexBuffer(this);
  return left;
}

// ---------------------------------------------------------------- vertex buffers
PCVertexBufferBase::PCVertexBufferBase(u32 capacity, u32 stride, u32 fvf)
    : m_pData(new u8[static_cast<size_t>(capacity) * stride]()), m_Capacity(capacity), m_Stride(stride), m_FVF(fvf) {}

// Frees just the memory copy. The derived destructors run before this one and release the device
// buffer.
PCVertexBufferBase::~PCVertexBufferBase() { delete[] m_pData; }

void PCVertexBufferBase::ReleaseDeviceObjects() {
  if (m_pVB) {
    m_pVB->Release();
    m_pVB = nullptr;
  }
}

PCVertexBuffer::~PCVertexBuffer() { ReleaseDeviceObjects(); }

void PCVertexBuffer::Init(bool bUpload) {
  if (m_pVB) return;
  gpu::Device* device = PCBufferMgr::Get().m_pDevice;
  // The product is formed in 64 bits, so a large size reaches DeviceBytes whole instead of
  // wrapping.
  gpu::Result hr = device ? device->CreateVertexBuffer(DeviceBytes(static_cast<u64>(m_Stride) * m_Capacity),
                                                       gpu::kUsageWriteOnly, m_FVF, gpu::kPoolDefault, &m_pVB)
                          : gpu::kInvalidCall;
  if (gpu::Failed(hr)) {
    m_pVB = nullptr;
    APP_SetErrorCode(1002);
    D3DError("PCVertexBuffer::Init", "IDirect3DDevice9::CreateVertexBuffer", hr);
    return;
  }
  m_bDirty = 1;
  if (bUpload) Upload();
}

void PCVertexBuffer::Upload() {
  if (!m_bDirty || !m_pVB) return;
  void* dst = nullptr;
  const u32 bytes = DeviceBytes(static_cast<u64>(m_Capacity) * m_Stride);
  if (gpu::Failed(m_pVB->Lock(0, bytes, &dst, gpu::kLockNoSysLock))) return;
  std::memcpy(dst, m_pData, bytes);
  m_pVB->Unlock();
  m_bDirty = 0;
}

i32 PCVertexBuffer::Release() {
  const i32 left = --m_RefCount;
  if (left == 0) PCBufferMgr::Get().ReleaseVertexBuffer(this);
  return left;
}

PCDynVertexBuffer::~PCDynVertexBuffer() { ReleaseDeviceObjects(); }

// The dynamic usage is what allows the discard and no-overwrite locks in Upload. The positions
// restart at 0, so the first upload into the new buffer is a discarding one.
void PCDynVertexBuffer::Init(bool bUpload) {
  if (m_pVB) return;
  gpu::Device* device = PCBufferMgr::Get().m_pDevice;
  gpu::Result hr = device ? device->CreateVertexBuffer(DeviceBytes(static_cast<u64>(m_Stride) * m_Capacity),
                                                       gpu::kUsageDynamic | gpu::kUsageWriteOnly, m_FVF,
                                                       gpu::kPoolDefault, &m_pVB)
                          : gpu::kInvalidCall;
  if (gpu::Failed(hr)) {
    m_pVB = nullptr;
    APP_SetErrorCode(1002);
    D3DError("PCDynVertexBuffer::Init", "IDirect3DDevice9::CreateVertexBuffer", hr);
    return;
  }
  m_First = m_Cursor = m_Count = 0;
  m_bDirty = 1;
  if (bUpload) Upload();
}

// Returns room for n vertices in the memory copy; the device sees nothing until Upload. The
// pointer is good until a larger request replaces the array.
u8* PCDynVertexBuffer::Lock(u32 n) {
  if (n > m_Capacity) {
    ReleaseDeviceObjects();
    delete[] m_pData;
    m_pData = new u8[static_cast<size_t>(n) * m_Stride]();
    m_Capacity = n;
    m_First = m_Cursor = m_Count = 0;
    Init(false);
  }
  // A block that doesn't fit in the rest starts over at the beginning. With capacity 100 and the
  // cursor at 80, 20 vertices go at 80, but 30 go at 0.
  if (m_Cursor + n > m_Capacity) m_Cursor = 0;
  m_First = m_Cursor;
  m_Count = n;
  m_bDirty = 1;
  return m_pData + static_cast<size_t>(m_First) * m_Stride;
}

void PCDynVertexBuffer::Upload() {
  if (!m_bDirty || !m_pVB) return;
  // Starting at 0 discards the old contents, so the device need not wait for draws still using
  // them. A later block lies behind what was already uploaded, so it can promise not to overwrite
  // that.
  const u32 flags = (m_First == 0 ? gpu::kLockDiscard : gpu::kLockNoOverwrite) | gpu::kLockNoSysLock;
  const u32 offset = m_First * m_Stride;
  const u32 bytes = m_Count * m_Stride;
  void* dst = nullptr;
  if (gpu::Failed(m_pVB->Lock(offset, bytes, &dst, flags))) return;
  std::memcpy(dst, m_pData + offset, bytes);
  m_pVB->Unlock();
  // The cursor moves on upload, not in Lock, so locking twice without an upload in between gives
  // the same start again.
  m_Cursor += m_Count;
  m_bDirty = 0;
}

i32 PCDynVertexBuffer::Release() {
  const i32 left = --m_RefCount;
  if (left == 0) PCBufferMgr::Get().ReleaseDynVertexBuffer(this);
  return left;
}

// ---------------------------------------------------------------- manager
PCBufferMgr& PCBufferMgr::Get() {
  static PCBufferMgr manager;
  return manager;
}

PCBufferMgr::~PCBufferMgr() { Shutdown(); }

void PCBufferMgr::Init(gpu::Device* pDevice) {
  // A second call is ignored until Shutdown has cleared the flag.
  if (m_bInit) return;
  m_pDevice = pDevice;
  m_bInit = 1;
}

PCIndexBuffer* PCBufferMgr::CreateIndexBuffer(u32 count) {
  auto* buffer = new PCIndexBuffer(count);
  buffer->Init(false);
  // The buffer keeps its own list position for ReleaseIndexBuffer. It is listed even if its device
  // buffer failed, and RestoreDeviceObjects then tries to create it again.
  buffer->m_Entry = m_IndexBuffers.insert(m_IndexBuffers.end(), buffer);
  return buffer;
}

void PCBufferMgr::FillQuads() {
  PCIndexBuffer* ib = m_pQuadIndexBuffer;
  ib->m_bDirty = 1;
  // Each quad has four vertices and two triangles, 0-1-2 and 0-2-3: quad 2 gets 8, 9, 10, 8, 10,
  // 11. Indices are 16-bit, and 65535 is the last vertex of quad 16383.
  for (u32 i = 0; i < ib->m_Count / 6; ++i) {
    u16* q = ib->m_pData + 6 * i;
    const u16 v = static_cast<u16>(4 * i);
    q[0] = v;
    q[1] = static_cast<u16>(v + 1);
    q[2] = static_cast<u16>(v + 2);
    q[3] = v;
    q[4] = static_cast<u16>(v + 2);
    q[5] = static_cast<u16>(v + 3);
  }
}

PCIndexBuffer* PCBufferMgr::GetQuadIndexBuffer(u32 nQuads) {
  const u32 n = nQuads * 6;
  if (!m_pQuadIndexBuffer) {
    m_pQuadIndexBuffer = CreateIndexBuffer(n);
    // The manager holds a reference of its own, given back in ReleaseDeviceObjects or Shutdown.
    m_pQuadIndexBuffer->AddRef();
    FillQuads();
  } else if (m_pQuadIndexBuffer->Resize(n)) {
    FillQuads();
  }
  return m_pQuadIndexBuffer;
}

PCVertexBuffer* PCBufferMgr::CreateVertexBuffer(u32 capacity, u32 stride, u32 fvf) {
  auto* buffer = new PCVertexBuffer(capacity, stride, fvf);
  buffer->Init(false);
  buffer->m_Entry = m_VertexBuffers.insert(m_VertexBuffers.end(), buffer);
  return buffer;
}

PCDynVertexBuffer* PCBufferMgr::GetDynVertexBuffer(u32 capacity, u32 stride, u32 fvf) {
  // Buffers are shared by vertex format alone. Capacity and stride count just when a new one is
  // made; an existing one grows through Lock.
  auto it = m_DynVertexBuffers.find(fvf);
  if (it != m_DynVertexBuffers.end()) {
    it->second->AddRef();
    return it->second;
  }
  auto* buffer = new PCDynVertexBuffer(capacity, stride, fvf);
  buffer->Init(false);
  m_DynVertexBuffers[fvf] = buffer;
  return buffer;
}

// A released buffer moves from the live list to the released one in place,
// through the entry it keeps: no search over a world's buffers.
void PCBufferMgr::ReleaseIndexBuffer(PCIndexBuffer* buffer) {
  m_ReleasedIndexBuffers.splice(m_ReleasedIndexBuffers.end(), m_IndexBuffers, buffer->m_Entry);
}

void PCBufferMgr::ReleaseVertexBuffer(PCVertexBufferBase* buffer) {
  m_ReleasedVertexBuffers.splice(m_ReleasedVertexBuffers.end(), m_VertexBuffers, buffer->m_Entry);
}

void PCBufferMgr::ReleaseDynVertexBuffer(PCDynVertexBuffer* buffer) {
  // Taking the format out of the map lets the next request for it create a fresh buffer while this
  // one waits to be deleted.
  m_DynVertexBuffers.erase(buffer->m_FVF);
  m_ReleasedDynVertexBuffers.push_back(buffer);
}

void PCBufferMgr::Purge(bool bDynamic) {
  for (PCVertexBufferBase* b : m_ReleasedVertexBuffers) delete b;
  m_ReleasedVertexBuffers.clear();
  for (PCIndexBuffer* b : m_ReleasedIndexBuffers) delete b;
  m_ReleasedIndexBuffers.clear();
  // EndFrame passes false, so released dynamic buffers outlive the frame and go at a device
  // release or at shutdown.
  if (bDynamic) {
    for (PCDynVertexBuffer* b : m_ReleasedDynVertexBuffers) delete b;
    m_ReleasedDynVertexBuffers.clear();
  }
}

void PCBufferMgr::EndFrame() {
  // Rewinding makes each buffer's first upload of the next frame start at 0 and discard the old
  // contents.
  for (auto& [fvf, b] : m_DynVertexBuffers) b->m_First = b->m_Cursor = b->m_Count = 0;
  Purge(false);
}

// Direct3D 9 can't reset a device while default-pool buffers exist, so they are released here.
// Live objects keep their memory copy for RestoreDeviceObjects.
void PCBufferMgr::ReleaseDeviceObjects() {
  if (!m_bInit) return;
  if (m_pQuadIndexBuffer) {
    // Released before Purge, so that if this was the last reference the buffer is deleted there.
    // The null pointer makes GetQuadIndexBuffer build a new one when next asked.
    m_pQuadIndexBuffer->Release();
    m_pQuadIndexBuffer = nullptr;
  }
  Purge(true);
  for (PCIndexBuffer* b : m_IndexBuffers) b->ReleaseDeviceObjects();
  for (PCVertexBufferBase* b : m_VertexBuffers) b->ReleaseDeviceObjects();
  for (auto& [fvf, b] : m_DynVertexBuffers) b->ReleaseDeviceObjects();
}

void PCBufferMgr::RestoreDeviceObjects() {
  if (!m_bInit) return;
  for (PCIndexBuffer* b : m_IndexBuffers) b->Init(true);
  for (PCVertexBufferBase* b : m_VertexBuffers) b->Init(true);
  // Dynamic buffers are recreated without an upload, as Init has just set their vertex count to 0
  // and the next Lock supplies new data.
  for (auto& [fvf, b] : m_DynVertexBuffers) b->Init(false);
}

// Deletes live buffers whatever references remain, so pointers held elsewhere are invalid
// afterwards. A second call, such as the destructor's, finds empty lists and does nothing.
void PCBufferMgr::Shutdown() {
  if (m_pQuadIndexBuffer) {
    m_pQuadIndexBuffer->Release();
    m_pQuadIndexBuffer = nullptr;
  }
  Purge(true);
  for (PCIndexBuffer* b : m_IndexBuffers) delete b;
  m_IndexBuffers.clear();
  for (PCVertexBufferBase* b : m_VertexBuffers) delete b;
  m_VertexBuffers.clear();
  for (auto& [fvf, b] : m_DynVertexBuffers) delete b;
  m_DynVertexBuffers.clear();
  m_bInit = 0;
  m_pDevice = nullptr;
}
