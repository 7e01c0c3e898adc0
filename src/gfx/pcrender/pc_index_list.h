// The index list of one geometry element, made at load: three 16-bit
// indices per triangle in a pooled index buffer, drawn straight from the
// geometry's static vertex buffer.
#pragma once
#include "platform/gpu/device.h"
#include "platform/types.h"

class PCIndexBuffer;

class PCIndexList {
 public:
  // Engine memory: geometry elements keep the list in a 4-byte word.
  static void* operator new(size_t size);
  static void operator delete(void* p);

  // A list of n triangles with the 3n indices given (none for n = 0).
  static PCIndexList* Create(u32 n, const u16* indices);
  // Gives the index buffer back; the list itself is then deleted.
  void Release();
  bool Draw(gpu::Device* device);
  bool DrawWithState(gpu::Device* device);

  u32 m_Unused = 0;
  u32 m_TriangleCount = 0;
  PCIndexBuffer* m_pBuffer = nullptr;
};
