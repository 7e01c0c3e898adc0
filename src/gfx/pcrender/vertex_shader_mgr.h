// The renderer's vertex programs: one vs_1_1 program written per shader key
// from fixed fragments, assembled, created and cached; one key bit selects
// the hand-written water program instead.
#pragma once
#include <map>

#include "platform/gpu/device.h"
#include "platform/types.h"

// A growing, zero-terminated program text.
class ShaderText {
 public:
  ShaderText() = default;
  ~ShaderText();
  ShaderText(const ShaderText&) = delete;
  ShaderText& operator=(const ShaderText&) = delete;

  gpu::Result Reserve(u32 n);
  gpu::Result Append(const char* s, u32 len);
  gpu::Result Append(const char* s);
  // Formats behind the text; a text that does not fit grows the buffer and
  // is formatted again, so the length never passes the text.
  gpu::Result Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  u32 m_Capacity = 0;
  char* m_pText = nullptr;
  u32 m_Length = 0;
};

// Shader key bits.
constexpr u32 VSK_TexTransform = 1u << 0;
constexpr u32 VSK_Lighting = 1u << 1;
constexpr u32 VSK_Skinning = 1u << 14;
constexpr u32 VSK_SwappedTexSets = 1u << 16;
constexpr u32 VSK_Color = 1u << 17;
constexpr u32 VSK_Transform = 1u << 18;
constexpr u32 VSK_Normal = 1u << 19;
constexpr u32 VSK_TexSetShift = 20;
constexpr u32 VSK_Water = 1u << 23;
constexpr u32 VSK_Chrome0 = 1u << 24;
constexpr u32 VSK_Chrome1 = 1u << 25;
constexpr u32 VSK_EyeOffset = 1u << 26;
constexpr u32 VSK_PointSize = 1u << 27;
constexpr u32 VSK_Shadow = 1u << 28;

class VertexShaderMgr {
 public:
  struct Entry {
    u32 key = 0;
    u32 extra = 0;
    gpu::VertexShader* shader = nullptr;
  };

  VertexShaderMgr() = default;
  ~VertexShaderMgr();
  VertexShaderMgr(const VertexShaderMgr&) = delete;
  VertexShaderMgr& operator=(const VertexShaderMgr&) = delete;

  static VertexShaderMgr& Get();

  void Init(gpu::Device* pDevice);
  void Set(u32 key, u32 extra);
  void CreateWaterShader();
  void ReleaseDeviceObjects();

  // The program text of a key (without the water bit), as Set writes it.
  static void BuildText(u32 key, ShaderText* text);

  gpu::Device* m_pDevice = nullptr;
  std::map<u32, Entry> m_Shaders;
  gpu::VertexShader* m_pWaterShader = nullptr;
  u32 m_bWaterShader = 0;
};

// The water program's text, as CreateWaterShader assembles it.
const char* VertexShaderMgr_WaterProgram();
