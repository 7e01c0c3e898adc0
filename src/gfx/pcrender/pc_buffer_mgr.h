// Vertex and index buffers of the renderer: a system-memory copy that is
// the master of the data and a write-only device buffer filled from it, all
// owned by the one buffer manager so that a device reset can drop and
// rebuild every device buffer in one place.
#pragma once
#include <list>
#include <map>

#include "platform/gpu/device.h"
#include "platform/types.h"

class PCBufferMgr;

// 16-bit index buffer, counted by references.
class PCIndexBuffer {
 public:
  // Engine memory: records that keep a buffer hold it in a 4-byte word.
  static void* operator new(size_t size);
  static void operator delete(void* p);
  explicit PCIndexBuffer(u32 count);
  ~PCIndexBuffer();
  void Init(bool bUpload);
  // Grows to `count` indices (content undefined, dirty); false when it
  // already holds that many.
  bool Resize(u32 count);
  void Upload();
  void ReleaseDeviceObjects();
  i32 Release();
  void AddRef() { ++m_RefCount; }

  gpu::IndexBuffer* m_pIB = nullptr;
  u16* m_pData = nullptr;
  u32 m_Count = 0;
  u8 m_bDirty = 1;
  i32 m_RefCount = 1;
  // Its place in the manager's list of live buffers.
  std::list<PCIndexBuffer*>::iterator m_Entry;

 private:
  bool CreateDeviceBuffer();
};

class PCVertexBufferBase {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p);
  PCVertexBufferBase(u32 capacity, u32 stride, u32 fvf);
  virtual ~PCVertexBufferBase();
  virtual void Init(bool bUpload) = 0;
  virtual void ReleaseDeviceObjects();
  virtual void Upload() = 0;
  virtual i32 Release() = 0;
  void AddRef() { ++m_RefCount; }

  gpu::VertexBuffer* m_pVB = nullptr;
  u8* m_pData = nullptr;
  u32 m_Capacity = 0;
  u32 m_Stride = 0;
  u32 m_FVF = 0;
  u8 m_bDirty = 1;
  i32 m_RefCount = 1;
  // Its place in the manager's list of live static buffers.
  std::list<PCVertexBufferBase*>::iterator m_Entry;
};

// Static vertex buffer: writers fill m_pData, set m_bDirty and Upload.
class PCVertexBuffer : public PCVertexBufferBase {
 public:
  using PCVertexBufferBase::PCVertexBufferBase;
  ~PCVertexBuffer() override;
  void Init(bool bUpload) override;
  void Upload() override;
  i32 Release() override;
};

// Dynamic ring buffer, one per FVF code: Lock(n), write n vertices, Upload,
// draw from m_First.
class PCDynVertexBuffer : public PCVertexBufferBase {
 public:
  using PCVertexBufferBase::PCVertexBufferBase;
  ~PCDynVertexBuffer() override;
  void Init(bool bUpload) override;
  u8* Lock(u32 n);
  void Upload() override;
  i32 Release() override;

  u32 m_First = 0;
  u32 m_Cursor = 0;
  u32 m_Count = 0;
};

class PCBufferMgr {
 public:
  PCBufferMgr() = default;
  ~PCBufferMgr();
  PCBufferMgr(const PCBufferMgr&) = delete;
  PCBufferMgr& operator=(const PCBufferMgr&) = delete;

  static PCBufferMgr& Get();

  void Init(gpu::Device* pDevice);
  PCIndexBuffer* CreateIndexBuffer(u32 count);
  PCIndexBuffer* GetQuadIndexBuffer(u32 nQuads);
  PCVertexBuffer* CreateVertexBuffer(u32 capacity, u32 stride, u32 fvf);
  PCDynVertexBuffer* GetDynVertexBuffer(u32 capacity, u32 stride, u32 fvf);
  void ReleaseIndexBuffer(PCIndexBuffer* buffer);
  void ReleaseVertexBuffer(PCVertexBufferBase* buffer);
  void ReleaseDynVertexBuffer(PCDynVertexBuffer* buffer);
  void Purge(bool bDynamic);
  void EndFrame();
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
  void Shutdown();

  gpu::Device* m_pDevice = nullptr;
  u8 m_bInit = 0;
  std::list<PCIndexBuffer*> m_IndexBuffers;
  std::list<PCIndexBuffer*> m_ReleasedIndexBuffers;
  PCIndexBuffer* m_pQuadIndexBuffer = nullptr;
  std::list<PCVertexBufferBase*> m_VertexBuffers;
  std::list<PCVertexBufferBase*> m_ReleasedVertexBuffers;
  std::map<u32, PCDynVertexBuffer*> m_DynVertexBuffers;
  std::list<PCDynVertexBuffer*> m_ReleasedDynVertexBuffers;

 private:
  void FillQuads();
};
