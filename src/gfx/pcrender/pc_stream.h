// Vertex layouts: PCStream owns the renderer's vertex declarations and binds
// one with its buffers for each kind of draw, telling PCRenderState which
// vertex components are present. The drawing of element index lists
// (PCIndexList) is in pc_stream.cpp.
#pragma once
#include "gfx/pcrender/pc_index_list.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

class PCVertexBufferBase;
class PCIndexBuffer;

// Vertex layouts.
enum PCStreamLayout : u32 {
  PCSL_TwoStreams = 0,
  PCSL_SecondStream = 1,
  PCSL_Plain = 2,
  PCSL_Skinned = 3,
  PCSL_ColorStream = 4,
  PCSL_ColorStream2 = 5,
  PCSL_Immediate = 6,
  PCSL_Sprite = 7,
  PCSL_ScreenQuad = 8,
  PCSL_ScreenRect = 9,
  PCSL_Effect = 10,
  PCSL_PointSprite = 11,
  PCSL_None = 12,
};

// Bytes per vertex of the one-stream layouts the renderer fills itself.
constexpr u32 PCSL_ImmediateStride = 36;
constexpr u32 PCSL_SpriteStride = 24;
constexpr u32 PCSL_ScreenRectStride = 28;
constexpr u32 PCSL_PointSpriteStride = 20;

class PCStream {
 public:
  static PCStream& Get();

  void Init(gpu::Device* device);
  void Release();
  // Binds a layout and its buffers; layouts above 11 do nothing.
  u32 Select(u32 layout, PCVertexBufferBase* buffer, PCVertexBufferBase* second);
  void Reselect();
  void ResetSecondStream();
  // The remembered layout and buffers of another stream state.
  void CopyFrom(const PCStream& other);

  gpu::Device* m_pDevice = nullptr;
  gpu::VertexDeclaration* m_pHeld = nullptr;
  gpu::VertexDeclaration* m_apDecl[13] = {};
  u32 m_Layout = PCSL_None;
  PCVertexBufferBase* m_pBuffer = nullptr;
  PCVertexBufferBase* m_pSecond = nullptr;

 private:
  void Bind(u32 stream, PCVertexBufferBase* buffer);
};
