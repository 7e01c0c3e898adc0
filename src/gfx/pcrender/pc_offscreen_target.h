// The off-screen object pass: surfaces drawn through a copy of the finished
// screen (water). The objects are collected while the world is drawn, then
// drawn as a mask into the alpha of an off-screen copy of the screen, and
// again with three stages sampling that copy through projected coordinates.
#pragma once
#include "base/math/math.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The corners of a height-field patch: x0, x1, y0, y1 and the heights at
// (x0, y0), (x0, y1), (x1, y0), (x1, y1).
struct PCPatchCorners {
  float x0, x1, y0, y1;
  float z00, z01, z10, z11;
};

// What the height-field modifier does for the pass: its drawing of an
// object, the clearing of its drawn mark, and the matrix it keeps for the
// object. Unset hooks draw nothing.
struct PCOffscreenHooks {
  void (*pfn_Draw)(OBJ_tdst_GameObject* object) = nullptr;
  void (*pfn_ClearDrawn)(OBJ_tdst_GameObject* object) = nullptr;
  const MATH_tdst_Matrix* (*pfn_Matrix)(OBJ_tdst_GameObject* object) = nullptr;
};

class PCOffscreenTarget {
 public:
  static constexpr u32 kMaxObjects = 10;
  struct Entry {
    OBJ_tdst_GameObject* object;
    MATH_tdst_Matrix matrix;
  };

  static PCOffscreenTarget& Get();
  // Option 7 on, pixel and vertex shader 1.1, and the modifier's drawing
  // hook given.
  static bool Available();
  void Init(gpu::Device* device);
  void Create();
  void Release();
  // A full table records nothing: the caller draws the object normally.
  bool Register(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
  bool IsRegistered(OBJ_tdst_GameObject* object) const;
  void ClearRegistrations() { m_Count = 0; }
  // An object about to be freed leaves the frame's registrations.
  void Forget(OBJ_tdst_GameObject* object);
  // Draws the frame's registrations and clears them.
  void Draw();
  void DrawPatchQuad(const PCPatchCorners& patch);

  gpu::Device* m_pDevice = nullptr;
  gpu::Texture* m_pTexture = nullptr;  // sampled by stages 1 to 3 (not owned)
  gpu::Surface* m_pSurface = nullptr;
  Entry m_aEntries[kMaxObjects] = {};
  u32 m_Count = 0;
  PCOffscreenHooks m_Hooks;
};
