// The pixel-shader slots of the renderer: drawers select a slot by index
// before drawing. With pixel-shader hardware most slots hold a small
// assembled program; otherwise the slots that have an equivalent program
// the fixed texture stages.
#pragma once
#include "platform/gpu/device.h"
#include "platform/types.h"

class PCPixelShader {
 public:
  virtual ~PCPixelShader() = default;
  virtual void Set() = 0;
};

class PCProgrammablePixelShader : public PCPixelShader {
 public:
  // bFromText: `source` is the program text of `length` bytes (its
  // terminating zero counted); otherwise the name of a file holding it.
  PCProgrammablePixelShader(const char* source, bool bFromText, u32 length);
  ~PCProgrammablePixelShader() override;
  void Set() override;

  gpu::PixelShader* m_pShader = nullptr;
};

class PCFixedShaderModulate2X : public PCPixelShader {
 public:
  void Set() override;
};
class PCFixedShaderDiffuseColor : public PCPixelShader {
 public:
  void Set() override;
};
class PCFixedShaderModulateColor : public PCPixelShader {
 public:
  void Set() override;
};
class PCFixedShaderTextureColor : public PCPixelShader {
 public:
  void Set() override;
};
class PCFixedShaderConstantColor : public PCPixelShader {
 public:
  void Set() override;
};
class PCFixedShaderFourTextures : public PCPixelShader {
 public:
  void Set() override;
};

class PixelShaderMgr {
 public:
  static constexpr u32 kSlotCount = 11;

  PixelShaderMgr() = default;
  ~PixelShaderMgr();
  PixelShaderMgr(const PixelShaderMgr&) = delete;
  PixelShaderMgr& operator=(const PixelShaderMgr&) = delete;

  static PixelShaderMgr& Get();

  void Init(gpu::Device* pDevice);
  // Puts slot `index` on the device; an empty slot (or an index past the
  // slots) leaves the pixel stage as it is.
  void Set(i32 index);
  void ReleaseDeviceObjects();

  gpu::Device* m_pDevice = nullptr;
  PCPixelShader* m_apShaders[kSlotCount] = {};
};

// The device the pixel-shader objects program.
extern gpu::Device* PixelShaderMgr_gpDevice;
