// A recording device for tests: every call is written to a log of lines
// ("SetRenderState(27, 1)"), resources hold real memory so locks and copies
// work, and a test can make chosen calls fail, lose the device, delay query
// results and choose the capabilities and adapters.
//
// Resources appear in the log as "#N" (their creation number, from 1) or
// "null". Floats are written with "%g".
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

namespace gpu {

// Calls, failures and settings shared by a fake system and its devices.
struct FakeScript {
  std::vector<std::string> calls;
  // Call name -> {result, times}: the next `times` calls of that name fail
  // with `result` (and create nothing).
  std::map<std::string, std::pair<Result, u32>> failures;
  u32 nextId = 1;

  void FailNext(const std::string& call, Result result, u32 times = 1) { failures[call] = {result, times}; }
  // Lines whose call name (the text before "(") is `name`.
  std::vector<std::string> CallsNamed(const std::string& name) const;
  // Every line that starts with one of the given names, in order.
  std::vector<std::string> CallsOf(const std::vector<std::string>& names) const;
  void Clear() { calls.clear(); }
};

struct FakeAdapter {
  AdapterInfo info;
  bool identifierFails = false;
  bool createFails = false;
  Caps caps;
  std::vector<u32> unsupportedFormats;
};

// The default capabilities of a fake device (a capable shader-1.1 card).
Caps FakeDefaultCaps();

class FakeDevice;

class FakeSystem : public System {
 public:
  FakeSystem();
  FakeScript script;
  std::vector<FakeAdapter> adapters;  // one capable adapter by default
  FakeDevice* lastDevice = nullptr;   // not owned

  u32 GetAdapterCount() override;
  Result GetAdapterIdentifier(u32 adapter, AdapterInfo* out) override;
  Result CheckDeviceFormat(u32 adapter, u32 displayFormat, u32 usage, u32 format) override;
  Result CreateDevice(u32 adapter, void* focusWindow, u32 flags, PresentParams* params, Device** out) override;
};

class FakeDevice : public Device {
 public:
  // A stand-alone device with its own script and default capabilities.
  FakeDevice();
  FakeDevice(FakeScript* script, const Caps& caps, const PresentParams& params);
  ~FakeDevice() override;

  FakeScript& Script() { return *script_; }
  std::vector<std::string>& Calls() { return script_->calls; }
  void FailNext(const std::string& call, Result result, u32 times = 1) { script_->FailNext(call, result, times); }

  // What TestCooperativeLevel answers (kDeviceLost, kDeviceNotReset ...).
  Result cooperativeLevel = kOk;
  // GetData of a query answers kFalse this many times after each Issue(end).
  u32 queryLatency = 0;
  // Passed samples that queries report.
  u32 queryResult = 0;
  Caps caps;
  PresentParams params;

  // The state as the calls left it.
  u32 renderStates[kRenderStateCount] = {};
  u32 stageStates[kMaxStages][kStageStateCount] = {};
  u32 samplerStates[kMaxStages][kSamplerStateCount] = {};
  Texture* textures[kMaxStages] = {};  // not owned references
  PixelShader* pixelShader = nullptr;
  VertexShader* vertexShader = nullptr;
  float vsConstants[kVertexConstants][4] = {};
  float psConstants[kPixelConstants][4] = {};
  u32 liveResources = 0;  // resources made by this device and not yet destroyed

  Result GetDeviceCaps(Caps* out) override;
  Result TestCooperativeLevel() override;
  Result Reset(PresentParams* params) override;
  Result BeginScene() override;
  Result EndScene() override;
  Result Present() override;
  Result Clear(u32 rectCount, const Rect* rects, u32 flags, u32 color, float z, u32 stencil) override;
  Result SetViewport(const Viewport& viewport) override;
  Result GetViewport(Viewport* out) override;
  Result SetGammaRamp(u32 swapChain, u32 flags, const GammaRamp& ramp) override;
  Result GetBackBuffer(u32 swapChain, u32 index, Surface** out) override;
  Result GetDepthStencilSurface(Surface** out) override;
  Result SetRenderTarget(u32 index, Surface* target) override;
  Result SetDepthStencilSurface(Surface* depth) override;
  Result CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool lockable,
                            Surface** out) override;
  Result CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** out) override;
  Result StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect, u32 filter) override;
  Result GetFrontBufferData(u32 swapChain, Surface* dst) override;
  Result CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) override;
  Result UpdateTexture(Texture* src, Texture* dst) override;
  Result SetTexture(u32 stage, Texture* texture) override;
  Result CreateVertexBuffer(u32 bytes, u32 usage, u32 fvf, u32 pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(u32 bytes, u32 usage, u32 format, u32 pool, IndexBuffer** out) override;
  Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) override;
  Result SetVertexDeclaration(VertexDeclaration* declaration) override;
  Result SetFVF(u32 fvf) override;
  Result SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result DrawPrimitive(u32 type, u32 startVertex, u32 primitiveCount) override;
  Result DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                              u32 primitiveCount) override;
  Result SetRenderState(u32 state, u32 value) override;
  Result GetRenderState(u32 state, u32* out) override;
  Result SetTextureStageState(u32 stage, u32 state, u32 value) override;
  Result SetSamplerState(u32 sampler, u32 state, u32 value) override;
  Result CreateVertexShader(ShaderCode* code, VertexShader** out) override;
  Result CreatePixelShader(ShaderCode* code, PixelShader** out) override;
  Result SetVertexShader(VertexShader* shader) override;
  Result SetPixelShader(PixelShader* shader) override;
  Result SetVertexShaderConstantF(u32 start, const float* values, u32 count) override;
  Result SetPixelShaderConstantF(u32 start, const float* values, u32 count) override;
  Result CreateQuery(u32 type, Query** out) override;
  Result AssembleShader(const char* text, u32 length, ShaderCode** out, std::string* errors) override;

  // The log name of a resource ("#3" or "null").
  static std::string Name(const void* resource);
  // Logs a call made on one of this device's resources.
  Result Enter(const std::string& call, const std::string& args);
  u32 NewId() { return script_->nextId++; }

 private:
  FakeScript own_;
  FakeScript* script_;
  Surface* backBuffer_ = nullptr;
  Surface* depth_ = nullptr;
  Viewport viewport_{};
  void MakeTargets();
};

}  // namespace gpu
