// Vertex declarations, layout selection and element index lists.
#include "gfx/pcrender/pc_stream.h"

#include <cstring>
#include <vector>

#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/d3d_error.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"

namespace {

using gpu::VertexElement;
// Describes twelve vertex layouts to the device and binds one with its buffers for a draw. Init
// builds a declaration for each layout; Select binds declaration and buffers, tells PCRenderState
// which components the vertices carry, and remembers the choice for Reselect. Index lists and
// dynamic draws then issue the draw calls, so Select has to come first. The mode bits it sets
// reach the device with the next PCRenderState::Commit.
constexpr VertexElement End = gpu::kDeclEnd;

VertexElement E(u16 stream, u16 offset, u8 type, u8 usage, u8 index = 0) {
  return {stream, offset, type, 0, usage, index};
}

// Texture sets by layout.
constexpr u32 kTexSets[12] = {2, 2, 1, 1, 1, 1, 1, 1, 0, 1, 4, 0};

// The element list of a layout (0 to 11).
std::vector<VertexElement> Elements(u32 layout) {
  using namespace gpu;
  // Offsets are running byte sums and must match the vertex data: layout 6 has 12 bytes of
  // position, 12 of normal, 4 of colour and 8 of texture coordinate, which makes
  // PCSL_ImmediateStride, 36.
  const VertexElement pos = E(0, 0, kDeclFloat3, kUsagePosition);
  // Positions that are already transformed; Select leaves PCRS_Transform out for the layouts that
  // use them.
  const VertexElement posT = E(0, 0, kDeclFloat4, kUsagePositionT);
  switch (layout) {
    case 0:
    case 1:
      return {pos, E(0, 12, kDeclFloat2, kUsageTexCoord, 0), E(1, 0, kDeclColor, kUsageColor),
              E(1, 4, kDeclFloat2, kUsageTexCoord, 1), End};
    case 2:
      return {pos, E(0, 12, kDeclFloat3, kUsageNormal), E(0, 24, kDeclFloat2, kUsageTexCoord), End};
    case 3:
      return {pos, E(0, 12, kDeclFloat3, kUsageNormal), E(0, 24, kDeclShort4, kUsageBlendIndices),
              E(0, 32, kDeclFloat3, kUsageBlendWeight), E(0, 44, kDeclFloat2, kUsageTexCoord), End};
    case 4:
    case 5:
      return {pos, E(0, 12, kDeclFloat3, kUsageNormal), E(0, 24, kDeclFloat2, kUsageTexCoord),
              E(1, 0, kDeclColor, kUsageColor), End};
    case 6:
      return {pos, E(0, 12, kDeclFloat3, kUsageNormal), E(0, 24, kDeclColor, kUsageColor),
              E(0, 28, kDeclFloat2, kUsageTexCoord), End};
    case 7:
      return {pos, E(0, 12, kDeclColor, kUsageColor), E(0, 16, kDeclFloat2, kUsageTexCoord), End};
    case 8:
      return {posT, E(0, 16, kDeclColor, kUsageColor), End};
    case 9:
      return {posT, E(0, 16, kDeclColor, kUsageColor), E(0, 20, kDeclFloat2, kUsageTexCoord), End};
    case 10:
      return {posT,
              E(0, 16, kDeclColor, kUsageColor),
              E(0, 20, kDeclFloat2, kUsageTexCoord, 0),
              E(0, 28, kDeclFloat2, kUsageTexCoord, 1),
              E(0, 36, kDeclFloat2, kUsageTexCoord, 2),
              E(0, 44, kDeclFloat2, kUsageTexCoord, 3),
              End};
    case 11:
      return {pos, E(0, 12, kDeclFloat1, kUsagePSize), E(0, 16, kDeclColor, kUsageColor), End};
    default:
      return {End};
  }
}

}  // namespace

PCStream& PCStream::Get() {
  static PCStream s;
  return s;
}

void PCStream::Init(gpu::Device* device) {
  m_pDevice = device;
  if (!device) return;
  for (u32 layout = 0; layout < 12; ++layout) {
    const std::vector<VertexElement> list = Elements(layout);
    gpu::VertexDeclaration* decl = nullptr;
    const gpu::Result hr = device->CreateVertexDeclaration(list.data(), &decl);
    if (gpu::Failed(hr)) {
      D3DError("PCStream::Init", "IDirect3DDevice9::CreateVertexDeclaration", hr);
      // A layout that fails keeps a null slot and the loop goes on, so the others stay usable.
      decl = nullptr;
    }
    m_apDecl[layout] = decl;
  }
  // Shares the sprite layout's pointer without a reference of its own, which is why Release just
  // sets it to null.
  m_pHeld = m_apDecl[PCSL_Sprite];
  if (m_pHeld) device->SetVertexDeclaration(m_pHeld);
}

void PCStream::Release() {
  for (gpu::VertexDeclaration*& decl : m_apDecl) {
    if (decl) decl->Release();
    decl = nullptr;
  }
  m_pHeld = nullptr;
  m_Layout = PCSL_None;
  m_pBuffer = m_pSecond = nullptr;
  m_pDevice = nullptr;
}

void PCStream::Bind(u32 stream, PCVertexBufferBase* buffer) {
  // A pending upload goes first so that the draw reads current vertices.
  if (buffer->m_bDirty) buffer->Upload();
  m_pDevice->SetStreamSource(stream, buffer->m_pVB, 0, buffer->m_Stride);
}

// Returns 0 before touching the remembered state if the layout, the device or a required buffer is
// missing, so Reselect still has the previous choice.
u32 PCStream::Select(u32 layout, PCVertexBufferBase* a, PCVertexBufferBase* b) {
  if (layout > 11 || !m_pDevice) return 0;
  PCRenderState& rs = PCRenderState::Get();
  const u32 sets = kTexSets[layout] << PCRS_TexSetShift;
  // These fields are replaced together, so no component bit of the previous layout survives.
  // Layout 10, with four texture sets, puts 4 << 20 = 0x400000 in the set field.
  const u32 mask = PCRS_Color | PCRS_Normal | PCRS_Transform | PCRS_TexSetMask;
  switch (layout) {
    case 0:
    case 1:
    case 4:
    case 5: {
      if (!a || !b) return 0;
      Bind(0, a);
      Bind(1, b);
      m_pDevice->SetVertexDeclaration(m_apDecl[layout]);
      m_pDevice->SetFVF(0);
      const u32 normal = (layout == 4 || layout == 5) ? PCRS_Normal : 0;
      rs.SetModeBits(mask, PCRS_Color | normal | PCRS_Transform | sets);
      rs.SetBoneCount(0);
      break;
    }
    case 2:
    case 3:
      if (!a) return 0;
      Bind(0, a);
      // Detaches a second buffer that an earlier layout may have left bound.
      m_pDevice->SetStreamSource(1, nullptr, 0, 0);
      m_pDevice->SetVertexDeclaration(m_apDecl[layout]);
      m_pDevice->SetFVF(0);
      rs.SetModeBits(mask, PCRS_Normal | PCRS_Transform | sets);
      // Layout 3 carries blend indices and weights, so its bone count is left to the caller. The
      // other layouts reset it, which also clears the skinning bit.
      if (layout == 2) rs.SetBoneCount(0);
      break;
    default: {
      // A null buffer is allowed here; DrawDynamic, for one, binds stream 0 itself.
      if (a)
        Bind(0, a);
      else
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
      m_pDevice->SetStreamSource(1, nullptr, 0, 0);
      m_pDevice->SetVertexDeclaration(m_apDecl[layout]);
      m_pDevice->SetFVF(0);
      const u32 normal = layout == 6 ? PCRS_Normal : 0;
      const u32 transform = (layout == 8 || layout == 9 || layout == 10) ? 0 : PCRS_Transform;
      rs.SetModeBits(mask, PCRS_Color | normal | transform | sets);
      rs.SetBoneCount(0);
      break;
    }
  }
  m_Layout = layout;
  m_pBuffer = a;
  m_pSecond = b;
  return 1;
}

// The remembered buffers are not owned here, so they must still exist when this runs.
void PCStream::Reselect() {
  if (m_Layout == PCSL_None) return;
  Select(m_Layout, m_pBuffer, m_pSecond);
}

// The remembered layout and buffers are kept, so Reselect can bind them again afterwards.
void PCStream::ResetSecondStream() {
  if (m_pDevice) {
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetStreamSource(1, nullptr, 0, 0);
    m_pDevice->SetVertexDeclaration(m_pHeld);
  }
  PCRenderState::Get().SetModeBits(PCRS_Color, PCRS_Color);
}

// Binds nothing; a following Reselect applies the choice with this object's own device and
// declarations.
void PCStream::CopyFrom(const PCStream& other) {
  m_Layout = other.m_Layout;
  m_pBuffer = other.m_pBuffer;
  m_pSecond = other.m_pSecond;
}

// ---------------------------------------------------------------- index lists

bool PCIndexList::Draw(gpu::Device* device) {
  // An empty list counts as drawn, even without a device or a buffer.
  if (m_TriangleCount == 0) return true;
  if (!device || !m_pBuffer) return false;
  if (m_pBuffer->m_bDirty) m_pBuffer->Upload();
  device->SetIndices(m_pBuffer->m_pIB);
  // The draw call wants the size of the vertex range. The capacity of the buffer Select remembered
  // for stream 0 serves as its upper bound, so the list's indices must belong to that buffer.
  const PCVertexBufferBase* vb = PCStream::Get().m_pBuffer;
  const u32 vertices = vb ? vb->m_Capacity : 0;
  return !gpu::Failed(device->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, vertices, 0, m_TriangleCount));
}

bool PCIndexList::DrawWithState(gpu::Device* device) {
  PCRenderState::Get().Commit();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Without display data the flags are 0, which means no depth test, no fog and kCullCw culling.
  PCDrawModeState::Get().Apply(dd ? dd->ul_CurrentDrawMask : 0);
  return Draw(device);
}

// ---------------------------------------------------------------- dynamic draws

void PCRender::DrawDynamic(u32 primitive, u32 count) {
  // Sets neither layout nor render state, so Select, Commit and Apply belong before the call.
  // count is in primitives: two triangles of a triangle list read six vertices from m_First on.
  PCDynVertexBuffer* vb = m_pDynVB;
  if (!m_pDevice || !vb) return;
  if (vb->m_bDirty) vb->Upload();
  m_pDevice->SetStreamSource(0, vb->m_pVB, 0, vb->m_Stride);
  m_pDevice->DrawPrimitive(primitive, vb->m_First, count);
}
