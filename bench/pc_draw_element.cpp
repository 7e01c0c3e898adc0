// 10,000 small indexed elements (one quad each, from one static vertex
// buffer) drawn through the driver's element entry on the OpenGL device;
// the same buffers and draw calls sent to the device directly with the
// states set once; and the same draws as plain GL calls on buffers of their
// own, with no device layer: draws per second of each and their ratios.
// driver_over_gl is the driver path's draws a second over the plain GL
// loop's.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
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

// Draws the same grid of quads along three paths and compares the time each takes. Scene brings up
// the driver and owns the vertex buffer and the elements, from which DriverFrame and BareFrame
// draw. PlainGl copies the vertices out of Scene and builds its own GL objects in the same
// context, so it can only be made once that context is current. The benchmark therefore draws one
// untimed driver frame first, then runs the three frames in turn and adds up their times
// separately. PlainGl is declared after Scene and so is destroyed before the driver closes.
constexpr u32 kElements = 10000;

// When the driver's Init fails, the constructor returns early with ok false and with vb and
// elements still null; the destructor tests for both.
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
      // Element i sits in column i % 100 and row i / 100: element 250 starts at x = 0, y = -0.96.
      // Quads are 0.015 wide on a 0.02 pitch, so neighbours do not touch.
      const float x = -1.0f + 0.02f * static_cast<float>(i % 100), y = -1.0f + 0.02f * static_cast<float>(i / 100);
      const float corners[4][2] = {{x, y}, {x + 0.015f, y}, {x + 0.015f, y + 0.015f}, {x, y + 0.015f}};
      for (const auto& c : corners) {
        // Eight floats make up the 32-byte stride given to CreateVertexBuffer. The position comes
        // first, which PlainGl's attribute setup relies on; z = 2 lies between the near and far
        // planes set below.
        const float vertex[8] = {c[0], c[1], 2.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
        std::memcpy(v, vertex, sizeof vertex);
        v += 8;
      }
    }
    vb->m_bDirty = 1;
    vb->Upload();
    // Zeroed memory gives every element field not set in the loop a value of zero.
    elements = static_cast<GRO_tdst_Element*>(MEM_AllocZeroed(sizeof(GRO_tdst_Element) * kElements));
    for (u32 i = 0; i < kElements; ++i) {
      // The indices are absolute positions in the shared vertex buffer. The last quad ends at
      // 39999, so the mask changes nothing at this count; from 16,384 elements on the base would
      // wrap to the start of the buffer.
      const u16 base = static_cast<u16>((4 * i) & 0xFFFF);
      const u16 idx[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                          base, static_cast<u16>(base + 2), static_cast<u16>(base + 3)};
      elements[i].l_NbTriangles = 2;
      elements[i].p_IndexBuffer = PCIndexList::Create(2, idx);
    }
    CAM_tdst_Camera& cam = dd->st_Camera;
    // Half pi, a right angle. The plain GL shader gets the matching scale by using z as w.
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
    // Set last, so true means that the whole scene was built.
    ok = true;
  }
  ~Scene() {
    // The index buffers are released before the array that points to them is freed, and all
    // buffers go before the driver is closed.
    for (u32 i = 0; elements && i < kElements; ++i) {
      static_cast<PCIndexList*>(elements[i].p_IndexBuffer.get())->Release();
    }
    if (elements) MEM_Free(elements);
    if (vb) vb->Release();
    dd->st_Driver.Close(dd);
    GDI_DestroyDisplayData(dd);
    // The global points at the settings member, which is about to go away with this object.
    APP_gp_GameSettings = nullptr;
  }

  // One frame through the driver's element entry.
  void DriverFrame() {
    // The vertex buffer is selected once per frame, so from one element to the next only the index
    // buffer changes.
    PCStream::Get().Select(PCSL_Plain, vb, nullptr);
    for (u32 i = 0; i < kElements; ++i) dd->st_Driver.DrawElement(&elements[i], nullptr, nullptr, 0);
    dd->st_Driver.Flip();
  }
  // The same frame sent to the device directly: states once, then the
  // index buffer and the draw of each element.
  void BareFrame() {
    gpu::Device* d = PCRender_GetRenderer()->GetDevice();
    PCStream::Get().Select(PCSL_Plain, vb, nullptr);
    // The render states and the draw mode are applied here, ahead of the loop. What remains per
    // element is one SetIndices and one draw, which makes the difference from DriverFrame the cost
    // of the driver's own work per element.
    PCRenderState::Get().Commit();
    PCDrawModeState::Get().Apply(dd->ul_CurrentDrawMask);
    for (u32 i = 0; i < kElements; ++i) {
      auto* list = static_cast<PCIndexList*>(elements[i].p_IndexBuffer.get());
      d->SetIndices(list->m_pBuffer->m_pIB);
      // Each draw names the full range of 4 * kElements vertices, because the element's indices
      // already point at its own quad; the 2 is the triangle count.
      d->DrawIndexedPrimitive(gpu::kTriangleList, 0, 0, 4 * kElements, 0, 2);
    }
    // Ends the frame as DriverFrame does, so the cost of the flip is in both times.
    dd->st_Driver.Flip();
  }
};

// The same 10,000 quads as plain GL: one vertex buffer, one index buffer
// per element, a program that transforms and colours, a 128 x 128 target.
// The device's bindings are put back after each frame.
struct PlainGl {
  GLuint vao = 0, vbo = 0, fbo = 0, color = 0, depth = 0, program = 0;
  std::vector<GLuint> ibos;

  static GLuint Compile(GLenum kind, const char* text) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  }
  // Needs the device's context to be current, and the vertex data to be still readable at
  // vb->m_pData.
  explicit PlainGl(const Scene& scene) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    GLint oldArray = 0, oldVao = 0, oldFbo = 0, oldProgram = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldArray);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldFbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    // The element array binding belongs to the bound vertex array object. Binding this object
    // first keeps the index buffer uploads below from changing the device's own one.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(4 * kElements * 32), scene.vb->m_pData, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so vbo has to be bound before.
    // Only the first 12 of each vertex's 32 bytes are read.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    ibos.resize(kElements);
    glGenBuffers(static_cast<GLsizei>(kElements), ibos.data());
    for (u32 i = 0; i < kElements; ++i) {
      const u16 base = static_cast<u16>((4 * i) & 0xFFFF);
      const u16 idx[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                          base, static_cast<u16>(base + 2), static_cast<u16>(base + 3)};
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibos[i]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STATIC_DRAW);
    }
    // The device's vertex array comes back only after the last index buffer bind, for the same
    // reason.
    glBindVertexArray(static_cast<GLuint>(oldVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldArray));
    // Using z as w makes the perspective division: at z = 2, x = -1 lands at -0.5. Depth is 0.5 *
    // z / z = 0.5 for every quad.
    GLuint vs = Compile(GL_VERTEX_SHADER,
                        "#version 330 core\nlayout(location = 0) in vec3 p;\n"
                        "void main() { gl_Position = vec4(p.xy, p.z * 0.5, p.z); }\n");
    GLuint fs = Compile(GL_FRAGMENT_SHADER,
                        "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are attached to the program, so GL only marks them here and frees them when the
    // program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 128, 128);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
    glUseProgram(static_cast<GLuint>(oldProgram));
  }
  ~PlainGl() {
    glDeleteBuffers(static_cast<GLsizei>(ibos.size()), ibos.data());
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &color);
    glDeleteProgram(program);
  }
  void Frame() {
    // These queries and the restoring calls at the end are part of the timed frame, once per
    // 10,000 draws.
    GLint oldVao = 0, oldFbo = 0, oldProgram = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldFbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(0, 0, 128, 128);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    for (u32 i = 0; i < kElements; ++i) {
      // Changes only the state of vao, which is bound for the whole loop; the attribute setup from
      // the constructor stays in force.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibos[i]);
      // With an index buffer bound, the null pointer means offset 0 in that buffer.
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    // Waits until the GPU has finished, so the measured time includes the drawing itself and not
    // just the queuing of commands.
    glFinish();
    glBindVertexArray(static_cast<GLuint>(oldVao));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
    glUseProgram(static_cast<GLuint>(oldProgram));
  }
};

void BM_DrawElements(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  // The device's context is current on this thread once it has drawn.
  scene.DriverFrame();
  // Built before the timed loop, so creating 10,000 index buffers does not count towards any path.
  PlainGl gl(scene);
  using Clock = std::chrono::steady_clock;
  double driverSeconds = 0.0, bareSeconds = 0.0, glSeconds = 0.0;
  u64 frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.DriverFrame();
    const auto t1 = Clock::now();
    scene.BareFrame();
    const auto t2 = Clock::now();
    gl.Frame();
    const auto t3 = Clock::now();
    driverSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    glSeconds += std::chrono::duration<double>(t3 - t2).count();
    ++frames;
  }
  // Every path draws the same number of elements, so the ratios of draws per second reduce to
  // inverse ratios of time. With 4 ms for the driver and 3 ms for plain GL, driver_over_gl is 3 /
  // 4 = 0.75.
  const double draws = static_cast<double>(frames) * kElements;
  state.counters["driver_draws_per_s"] = draws / driverSeconds;
  state.counters["bare_draws_per_s"] = draws / bareSeconds;
  state.counters["gl_draws_per_s"] = draws / glSeconds;
  state.counters["driver_over_bare"] = bareSeconds / driverSeconds;
  state.counters["driver_over_gl"] = glSeconds / driverSeconds;
  std::printf("driver_over_gl=%.3f\n", glSeconds / driverSeconds);
}
// No manual time is set, so the time the library reports for an iteration covers all three frames
// together. The counters are the place to read each path by itself.
BENCHMARK(BM_DrawElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
