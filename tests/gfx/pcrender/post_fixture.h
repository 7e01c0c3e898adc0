// The process renderer on a recording device through the driver table, for
// the passes after the world (effects, shadows, off-screen pass, queries).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/render_fixture.h"
#include "platform/gpu/fake_device.h"

namespace test {

// Runs a test on the process renderer, started through the driver table but with a FakeSystem that
// records device calls. SetUp parks the system here and installs PostTakeSystem as the creation
// function, so the driver's Init picks it up. Derived tests adjust settings in Configure and
// engine state in BeforeInit, then search the recorded lines through the helpers. TearDown closes
// the driver before it frees the display data and puts the saved globals back.
inline gpu::FakeSystem*& PostNextSystem() {
  static gpu::FakeSystem* s = nullptr;
  return s;
}
// Hands the system over once, along with its reference; another call gets null until a new system
// is parked.
inline gpu::System* PostTakeSystem() {
  gpu::System* s = PostNextSystem();
  PostNextSystem() = nullptr;
  return s;
}

class PostPassTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    settings_->m_Width = 640;
    settings_->m_Height = 480;
    Configure();
    system_ = new gpu::FakeSystem();
    // A second reference for the fixture, so that script_ stays valid after the driver has dropped
    // its own.
    system_->AddRef();
    script_ = &system_->script;
    PostNextSystem() = system_;
    saved_ = PCRender_gpfnCreateSystem;
    PCRender_gpfnCreateSystem = PostTakeSystem;
    dd_ = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd_);
    // Saved before BeforeInit, which may replace the pointer.
    work_ = GRO_gst_VertexWork.pul_Colors;
    BeforeInit();
    ASSERT_EQ(dd_->st_Driver.Init(nullptr, dd_), 0);
    dev_ = static_cast<gpu::FakeDevice*>(PCRender_GetRenderer()->GetDevice());
  }
  void TearDown() override {
    dd_->st_Driver.Close(dd_);
    GDI_DestroyDisplayData(dd_);
    GRO_gst_VertexWork.pul_Colors = work_;
    GRO_gst_DrawState.pst_CurrentGeometry = nullptr;
    // Still set only if Init never took the system; the reference meant for the renderer is then
    // released here.
    if (PostNextSystem()) PostNextSystem()->Release();
    PostNextSystem() = nullptr;
    system_->Release();
    PCRender_gpfnCreateSystem = saved_;
    RenderTest::TearDown();
  }
  // Settings before the device exists.
  virtual void Configure() {}
  // Engine state set after the fixture saved it and before the driver starts.
  virtual void BeforeInit() {}

  std::vector<std::string>& Calls() { return script_->calls; }
  // Searching backwards from position 0 can match only at the start, so the rest of the line is
  // not scanned.
  static bool Starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
  size_t Find(const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < Calls().size(); ++i)
      if (Starts(Calls()[i], prefix)) return i;
    return std::string::npos;
  }
  size_t Count(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& c : Calls()) n += Starts(c, prefix);
    return n;
  }
  // The lines that start with one of the prefixes, in order.
  std::vector<std::string> Only(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
      for (const std::string& p : prefixes)
        if (Starts(c, p)) {
          out.push_back(c);
          // A line that fits several prefixes is listed once.
          break;
        }
    return out;
  }
  static std::string N(const void* resource) { return gpu::FakeDevice::Name(resource); }

  gpu::FakeSystem* system_ = nullptr;
  gpu::FakeScript* script_ = nullptr;
  gpu::FakeDevice* dev_ = nullptr;
  gpu::System* (*saved_)() = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
  u32* work_ = nullptr;
};

}  // namespace test
