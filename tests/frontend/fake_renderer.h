// The renderer created on the recording device, for the tests that apply
// video settings: display resets, gamma ramps and shadow textures are seen
// in the device's call script.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "platform/gpu/fake_device.h"

namespace fetest {

class FakeRenderer {
 public:
  // Creates the renderer's device on a new recording system.
  void Start() {
    system_ = new gpu::FakeSystem();
    Next() = system_;
    saved_ = PCRender_gpfnCreateSystem;
    PCRender_gpfnCreateSystem = &TakeNext;
    ASSERT_EQ(PCRender_GetRenderer()->Create(nullptr, nullptr), gpu::kOk);
    PCTextureMgr::Get().Init(PCRender_GetRenderer()->GetDevice(), 0, 0);
    system_->script.calls.clear();
  }
  void Stop() {
    if (system_ == nullptr) return;
    PCTextureMgr::Get().ReleaseAll();
    PCTextureMgr::Get().m_pDevice = nullptr;
    PCStream::Get().Release();
    PCRenderState::Get().SetDevice(nullptr);
    PCBufferMgr::Get().Shutdown();
    PixelShaderMgr::Get().ReleaseDeviceObjects();
    VertexShaderMgr::Get().ReleaseDeviceObjects();
    PCRender_GetRenderer()->Release();
    if (Next() != nullptr) Next()->Release();
    Next() = nullptr;
    PCRender_gpfnCreateSystem = saved_;
    system_ = nullptr;
  }
  // Display resets since Start.
  size_t Resets() const {
    size_t n = 0;
    for (const std::string& c : system_->script.calls) n += c.rfind("Reset(", 0) == 0;
    return n;
  }
  gpu::FakeSystem* System() { return system_; }

 private:
  static gpu::FakeSystem*& Next() {
    static gpu::FakeSystem* next = nullptr;
    return next;
  }
  static gpu::System* TakeNext() {
    gpu::System* s = Next();
    Next() = nullptr;
    return s;
  }

  gpu::FakeSystem* system_ = nullptr;
  gpu::System* (*saved_)() = nullptr;
};

}  // namespace fetest
