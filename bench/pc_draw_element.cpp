// 10,000 small indexed elements (one quad each, from one static vertex
// buffer) drawn through the driver's element entry on the OpenGL device,
// and the same buffers and draw calls sent to the device directly with the
// states set once: draws per second of each and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "base/memory/allocator.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_stream.h"

namespace {

constexpr u32 kElements = 10000;

struct Scene {
  GameSettingsMgr settings;
  GDI_tdst_DisplayData* dd = nullptr;
  PCVertexBuffer* vb = nullptr;
  GRO_tdst_Element* elements = nullptr;
  bool ok = false;

  Scene() {
    settings.m_Width = 128;
    settings.m_Height = 128;
    APP_gp_GameSettings = &settings;
    dd = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd);
    if (dd->st_Driver.Init(nullptr, dd) != 0) return;
    // A grid of 100 x 100 small quads in front of the camera.
    vb = PCBufferMgr::Get().CreateVertexBuffer(4 * kElements, 32, 0x112);
    auto* v = reinterpret_cast<float*>(vb->m_pData);
    for (u32 i = 0; i < kElements; ++i) {
      const float x = -1.0f + 0.02f * static_cast<float>(i % 100), y = -1.0f + 0.02f * static_cast<float>(i / 100);
      const float corners[4][2] = {{x, y}, {x + 0.015f, y}, {x + 0.015f, y + 0.015f}, {x, y + 0.015f}};
      for (const auto& c : corners) {
        const float vertex[8] = {c[0], c[1], 2.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
        std::memcpy(v, vertex, sizeof vertex);
        v += 8;
      }
    }
    vb->m_bDirty = 1;
    vb->Upload();
    elements = static_cast<GRO_tdst_Element*>(MEM_AllocZeroed(sizeof(GRO_tdst_Element) * kElements));
    for (u32 i = 0; i < kElements; ++i) {
      const u16 base = static_cast<u16>((4 * i) & 0xFFFF);
      const u16 idx[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                          base, static_cast<u16>(base + 2), static_cast<u16>(base + 3)};
      elements[i].l_NbTriangles = 2;
      elements[i].p_IndexBuffer = PCIndexList::Create(2, idx);
    }
    CAM_tdst_Camera& cam = dd->st_Camera;
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_Zoom = 1.0f;
    cam.f_NearPlane = 0.1f;
    cam.f_FarPlane = 100.0f;
    cam.f_ViewportScaleX = 0.0f;
    dd->st_ViewSettings.l_AspectIndex = 1;
    dd->st_Driver.SetCamera(&cam);
    MATH_tdst_Matrix id;
    MATH_SetIdentityMatrix(&id);
    dd->st_Driver.SetMatrix(&id);
    dd->ul_CurrentDrawMask = 0x1000800;
    dd->st_Driver.SetDrawMode(-1, 0, 0);
    ok = true;
  }
  ~Scene() {
    for (u32 i = 0; elements && i < kElements; ++i) {
      static_cast<PCIndexList*>(elements[i].p_IndexBuffer.get())->Release();
    }
    if (elements) MEM_Free(elements);
    if (vb) vb->Release();
    dd->st_Driver.Close(dd);
    GDI_DestroyDisplayData(dd);
    APP_gp_GameSettings = nullptr;
  }

  // One frame through the driver's element entry.
  void DriverFrame() {
    PCStream::Get().Select(PCSL_Plain, vb, nullptr);
    for (u32 i = 0; i < kElements; ++i) dd->st_Driver.DrawElement(&elements[i], nullptr, nullptr, 0);
    dd->st_Driver.Flip();
  }
  // The same frame sent to the device directly: states once, then the
  // index buffer and the draw of each element.
  void BareFrame() {
    gpu::Device* d = PCRender_GetRenderer()->GetDevice();
    PCStream::Get().Select(PCSL_Plain, vb, nullptr);
    PCRenderState::Get().Commit();
    PCDrawModeState::Get().Apply(dd->ul_CurrentDrawMask);
    for (u32 i = 0; i < kElements; ++i) {
      auto* list = static_cast<PCIndexList*>(elements[i].p_IndexBuffer.get());
      d->SetIndices(list->m_pBuffer->m_pIB);
      d->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 4 * kElements, 0, 2);
    }
    dd->st_Driver.Flip();
  }
};

void BM_DrawElements(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double driverSeconds = 0.0, bareSeconds = 0.0;
  u64 frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.DriverFrame();
    const auto t1 = Clock::now();
    scene.BareFrame();
    const auto t2 = Clock::now();
    driverSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++frames;
  }
  const double draws = static_cast<double>(frames) * kElements;
  state.counters["driver_draws_per_s"] = draws / driverSeconds;
  state.counters["bare_draws_per_s"] = draws / bareSeconds;
  state.counters["driver_over_bare"] = bareSeconds / driverSeconds;
}
BENCHMARK(BM_DrawElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
