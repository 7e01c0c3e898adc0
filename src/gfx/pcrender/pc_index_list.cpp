/*
 * Builds and frees triangle index lists, each owning one buffer from the buffer manager, or none
 * when it has no triangles.
 */
#include "gfx/pcrender/pc_index_list.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "gfx/pcrender/pc_buffer_mgr.h"

void* PCIndexList::operator new(size_t size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void PCIndexList::operator delete(void* p) { MEM_Free(p); }

PCIndexList* PCIndexList::Create(u32 n, const u16* indices) {
  auto* list = new PCIndexList();
  list->m_TriangleCount = n;
  if (n > 0) {
    PCIndexBuffer* ib = PCBufferMgr::Get().CreateIndexBuffer(3 * n);
    // Three 16-bit indices take 6 bytes: 10 triangles copy 60 bytes into 30 indices.
    std::memcpy(ib->m_pData, indices, static_cast<size_t>(n) * 6);
    ib->m_bDirty = 1;
    ib->Upload();
    list->m_pBuffer = ib;
  }
  return list;
}

void PCIndexList::Release() {
  if (m_pBuffer) m_pBuffer->Release();
  m_pBuffer = nullptr;
  delete this;
}
