// The renderer's driver entries, layout selection and element drawing on
// the recording device, and a frame through the driver table on headless
// OpenGL.
#include "gfx/pcrender/pc_graphics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_stream.h"
#include "engine/obj/obj.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "gfx/pcrender/post_fixture.h"
#include "gfx/pcrender/render_fixture.h"
#include "gfx/tex/tex_file.h"
#include "platform/debug_output.h"
#include "support/live_blocks.h"

namespace driver_test {

namespace {

// Collects debug output for as long as it lives. The sink captures this, so the object must stay
// where it was built. The destructor sets an empty sink and does not bring back an earlier one, so
// two of these must not overlap.
struct CapturedDebug {
  std::string text;
  CapturedDebug() { plat::SetDebugSink([this](const char* t) { text += t; }); }
  ~CapturedDebug() { plat::SetDebugSink({}); }
};

// The process renderer on a recording device, through the driver table.
class Driver : public test::PostPassTest {
 protected:
  // These globals outlive a test. Clearing them before Init keeps a draw from reading a colour
  // block or geometry that stood on a finished test's stack.
  void BeforeInit() override {
    GRO_gst_VertexWork.pul_Colors = nullptr;
    GRO_gst_VertexWork.ul_ColorConstant = 0;
    GRO_gst_VertexWork.ul_AlphaOverride = 0;
    GRO_gst_DrawState.pst_CurrentGeometry = nullptr;
  }
  // Hands over the recorded calls and empties the record, so the next check sees just what
  // follows.
  std::vector<std::string> Take() {
    std::vector<std::string> c = Calls();
    Calls().clear();
    return c;
  }
  PCDynVertexBuffer* ElementBuffer() { return PCRender_GetRenderer()->m_pDynVB; }
  // Points at the latest batch in the system copy of the renderer's buffer. m_First moves with the
  // locks, so fetch the pointer again after a draw; an old one still shows the earlier batch.
  const PCImmediateVertex* Expanded() {
    PCDynVertexBuffer* vb = ElementBuffer();
    return reinterpret_cast<const PCImmediateVertex*>(vb->m_pData) + vb->m_First;
  }
};

// The searches for the later calls start from the position of the one before, so a matching call
// earlier in the record cannot stand in for the expected one.
TEST_F(Driver, InitCloseAndFlipReachTheManagersInOrder) {
  // Init: device, declarations (twelve layouts), the render state's
  // device, then the default target and the stored viewport.
  const size_t device = Find("CreateDevice");
  const size_t decl = Find("CreateVertexDeclaration");
  const size_t state = Find("GetDeviceCaps", decl);
  const size_t target = Find("SetRenderTarget", state);
  ASSERT_NE(device, std::string::npos);
  EXPECT_LT(device, decl);
  ASSERT_NE(state, std::string::npos);
  ASSERT_NE(target, std::string::npos);
  EXPECT_EQ(Calls().back(), "SetViewport(0, 0, 640, 480, 0, 1)");
  EXPECT_EQ(Count("CreateVertexDeclaration"), 12u);
  EXPECT_EQ(PCDrawModeState::Get().m_pDevice, dev_);
  EXPECT_EQ(PCRenderState::Get().m_pDevice, dev_);

  // Flip: the draw states are sent again, the frame is presented and the
  // dynamic buffers rewound.
  Calls().clear();
  // The dirty word is cleared and ten vertices are taken from the ring first, so that both checks
  // after Flip show a real change.
  PCDrawModeState::Get().m_Dirty = 0;
  ElementBuffer()->Lock(10);
  dd_->st_Driver.Flip();
  EXPECT_EQ(Take(), (std::vector<std::string>{"EndScene()", "Present()", "BeginScene()", "TestCooperativeLevel()"}));
  EXPECT_EQ(PCDrawModeState::Get().m_Dirty, 0xFFFFFFFFu);
  EXPECT_EQ(PCDrawModeState::Get().m_AppliedFlags, 0xFFFFFFFFu);
  EXPECT_EQ(ElementBuffer()->m_First, 0u);
  // A device that asks to be reset is reset and begins a new scene.
  dev_->cooperativeLevel = gpu::kDeviceNotReset;
  dd_->st_Driver.Flip();
  const size_t reset = Find("Reset(");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_LT(Find("TestCooperativeLevel"), reset);
  EXPECT_NE(Find("BeginScene", reset), std::string::npos);
  // Put back so that the tear-down does not meet a device still asking for a reset.
  dev_->cooperativeLevel = gpu::kOk;
}

// The managers are process-wide and outlive the device, so their declarations, buffers and device
// pointers must be null or empty after Close; a later use would otherwise reach a device that is
// gone.
TEST_F(Driver, CloseReleasesEverythingAndTheDeviceLast) {
  Calls().clear();
  dd_->st_Driver.Close(dd_);
  EXPECT_EQ(Calls().back(), "EndScene()");
  EXPECT_EQ(PCRender_GetRenderer()->GetDevice(), nullptr);
  for (gpu::VertexDeclaration* d : PCStream::Get().m_apDecl) EXPECT_EQ(d, nullptr);
  EXPECT_TRUE(PCBufferMgr::Get().m_DynVertexBuffers.empty());
  EXPECT_EQ(PCEffectMgr::Get().m_pDevice, nullptr);
  EXPECT_EQ(PCEffectMgr_gpDevice, nullptr);  // the effects' passes reach no device
  // A second close (the tear-down's) finds nothing left to release.
}

// The fixture has already run Init, so the driver is closed first and the fake system replaced by
// one whose adapter refuses to create a device.
TEST_F(Driver, InitStopsAtAFailedDevice) {
  dd_->st_Driver.Close(dd_);
  system_->Release();
  system_ = new gpu::FakeSystem();
  // This reference belongs to the fixture, so the record can still be read after the failed Init
  // has let go of the system.
  system_->AddRef();
  // The script lives inside the system, so this pointer has to move to the new one together with
  // system_.
  script_ = &system_->script;
  system_->adapters[0].createFails = true;
  test::PostNextSystem() = system_;
  // Init returns a negative value after one attempt and does not go on to create declarations.
  EXPECT_LT(dd_->st_Driver.Init(nullptr, dd_), 0);
  EXPECT_EQ(Count("CreateDevice"), 1u);
  EXPECT_EQ(Count("CreateVertexDeclaration"), 0u);
}

// aspectIndex chooses a built-in ratio, or leaves the choice to aspect when it has no entry; fit
// goes into the view settings' flags. viewport is the expected first device call, and y the top
// row written back to the camera.
struct CameraCase {
  const char* name;
  i32 aspectIndex;
  float aspect;
  u32 fit;
  const char* viewport;
  i32 y;
};

// Each case passes a horizontal scale of 0, which makes SetCamera work out the viewport and store
// it in the camera. The last part passes a scale other than 0, which is kept and just turned into
// pixels.
TEST_F(Driver, SetCameraFitsTheViewportAndWritesItBack) {
  // The target is 640 x 480. Index 1 means a ratio of 0.75 and ignores the aspect of 9: 640 * 0.75
  // = 480 rows. An aspect of 0.5 gives 320 rows, centred at (480 - 320) / 2 = 80. An aspect of 1
  // would need 640 rows, so flag 1 narrows the picture to 480 columns, centred at (640 - 480) / 2
  // = 80.
  const CameraCase cases[] = {
      {"4:3 by index", 1, 9.0f, 0, "SetViewport(0, 0, 640, 480, 0, 1)", 0},
      {"index 0 uses the aspect", 0, 0.5f, 0, "SetViewport(0, 80, 640, 320, 0, 1)", 80},
      {"index 7 uses the aspect", 7, 0.5f, 0, "SetViewport(0, 80, 640, 320, 0, 1)", 80},
      {"too high, refit", 0, 1.0f, 1, "SetViewport(80, 0, 480, 480, 0, 1)", 0},
      {"fit to height", 1, 0.0f, 4, "SetViewport(0, 0, 640, 480, 0, 1)", 0},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAM_tdst_Camera cam = dd_->st_Camera;
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_Zoom = 1.0f;
    cam.f_NearPlane = 1.0f;
    cam.f_FarPlane = 3.0f;
    cam.f_ViewportScaleX = 0.0f;
    // A stale left edge, to show that the computed viewport replaces it.
    cam.f_ViewportLeft = 0.3f;
    dd_->st_ViewSettings.f_Ratio = 1.0f;
    dd_->st_ViewSettings.l_AspectIndex = c.aspectIndex;
    dd_->st_ViewSettings.f_Aspect = c.aspect;
    dd_->st_ViewSettings.ul_Flags = c.fit;
    Calls().clear();
    dd_->st_Driver.SetCamera(&cam);
    EXPECT_EQ(Find(c.viewport), 0u) << (Calls().empty() ? "" : Calls()[0]);
    EXPECT_EQ(cam.f_ViewportLeft, 0.0f);
    EXPECT_EQ(cam.f_ViewportScaleX, 1.0f);
    EXPECT_EQ(cam.f_ViewportScaleY, 1.0f);
    EXPECT_EQ(cam.l_ViewportY, c.y);
    // The depth entries are the same in all cases, because the planes do not change; the two scale
    // entries follow the fit.
    const PCMatrix& p = PCRenderState::Get().m_Projection;
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.05f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(p.m[2][2], 2.0f);
    // The field of view is 90 degrees and the tangent of its half is 1, so the fitted axis gets
    // scale 1. Fitting to height gives 1 vertically and 0.75 across; otherwise it is 1 across and
    // 1 / 0.75 vertically. The vertical scale is negative, so a larger y in view space lands lower
    // on the screen.
    if (c.fit & 4) {
      EXPECT_FLOAT_EQ(p.m[0][0], 0.75f);
      EXPECT_FLOAT_EQ(p.m[1][1], -1.0f);
    } else if (c.aspectIndex == 1) {
      EXPECT_FLOAT_EQ(p.m[0][0], 1.0f);
      EXPECT_FLOAT_EQ(p.m[1][1], -1.0f / 0.75f);
    }
  }
  // A camera that has its viewport keeps it.
  CAM_tdst_Camera cam = dd_->st_Camera;
  cam.f_FieldOfVision = 1.0f;
  cam.f_Zoom = 1.0f;
  cam.f_ViewportLeft = 0.5f;
  cam.f_ViewportTop = 0.0f;
  cam.f_ViewportScaleX = 0.5f;
  cam.f_ViewportScaleY = 0.5f;
  dd_->st_ViewSettings.l_AspectIndex = 1;
  dd_->st_ViewSettings.ul_Flags = 0;
  Calls().clear();
  dd_->st_Driver.SetCamera(&cam);
  // Left is 0.5 * 640 = 320, and the half scales give 320 x 240 pixels.
  EXPECT_EQ(Calls()[0], "SetViewport(320, 0, 320, 240, 0, 1)");
  EXPECT_EQ(cam.l_ViewportX, 320);
}

TEST_F(Driver, DrawRectangleCornersHalfAPixelOutAndColourSwapped) {
  Calls().clear();
  EXPECT_EQ(dd_->st_Driver.DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, 0x80332211u, 4), 0);
  // The manager files dynamic buffers by FVF; at() throws if the rectangle did not create one for
  // 0x144.
  PCDynVertexBuffer* vb = PCBufferMgr::Get().m_DynVertexBuffers.at(0x144);
  struct V {
    float x, y, z, rhw;
    u32 color;
    float u, v;
  };
  // V has to match the buffer's 28-byte vertex field by field, since the bytes are read directly.
  const V* v = reinterpret_cast<const V*>(vb->m_pData) + vb->m_First;
  EXPECT_EQ(v[0].x, -0.5f);
  EXPECT_EQ(v[0].y, -0.5f);
  EXPECT_EQ(v[2].x, 639.5f);
  EXPECT_EQ(v[2].y, 479.5f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[3].v, 1.0f);
  EXPECT_EQ(v[0].rhw, 1.0f);
  // Red and blue change places and alpha and green stay: 0x80332211 becomes 0x80112233.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i].color, 0x80112233u);
  EXPECT_EQ(Calls().back(), "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)");
  EXPECT_NE(Find("SetRenderState(22, 0x1)"), std::string::npos);  // no culling
  EXPECT_NE(Find("SetRenderState(7, 0x0)"), std::string::npos);   // no depth test
  EXPECT_NE(Find("SetRenderState(14, 0x0)"), std::string::npos);  // no depth write
  EXPECT_NE(Find("SetRenderState(20, 0x2)"), std::string::npos);  // blend mode 4: one, one
  EXPECT_EQ(PCRenderState::Get().m_Mode & PCRS_Transform, 0u);    // pre-transformed
  // The rectangle sets device states directly, so the draw-mode object marks everything as unsent,
  // and the next draw sends its states again.
  EXPECT_EQ(PCDrawModeState::Get().m_Dirty, 0xFFFFFFFFu);
}

// A geometry of n points and its one element, in engine memory.
struct TestGeometry {
  GRO_tdst_Geometry* g;
  GRO_tdst_Element* e;
  // Point i is (i, i + 0.5, i + 0.25) and coordinate i is (0.1 i, 0.2 i), so an expected number
  // tells which index and axis it came from. The triangle count is stored before the allocation,
  // which gets no other size than the one in the element.
  TestGeometry(u32 points, u32 uvs, u32 triangles) {
    g = GRO_GeometryCreate(static_cast<i32>(points), static_cast<i32>(uvs), 1, 0);
    e = g->dst_Element.get();
    e->l_NbTriangles = static_cast<i32>(triangles);
    GRO_ElementAllocTriangles(e);
    for (u32 i = 0; i < points; ++i) g->dst_Point.get()[i] = {float(i), float(i) + 0.5f, float(i) + 0.25f};
    for (u32 i = 0; i < uvs; ++i) {
      g->dst_UV.get()[i][0] = 0.1f * float(i);
      g->dst_UV.get()[i][1] = 0.2f * float(i);
    }
  }
  // The three strip blocks are freed from the inside out, while the pointers to them can still be
  // read, and pst_Strips is cleared so that GRO_GeometryFree does not meet a freed block.
  // p_IndexBuffer is not handled here: a test that sets it must clear it and release its list.
  ~TestGeometry() {
    if (GRO_tdst_Strips* s = e->pst_Strips.get()) {
      MEM_Free(s->pst_Strip.get()->pst_Pairs.get());
      MEM_Free(s->pst_Strip.get());
      MEM_Free(s);
      e->pst_Strips = nullptr;
    }
    GRO_GeometryFree(g);
    MEM_Free(g);
  }
  void Triangle(u32 i, u16 a, u16 b, u16 c, u16 ua, u16 ub, u16 uc) {
    GRO_tdst_Triangle& t = e->dst_Triangle.get()[i];
    t.auw_Index[0] = a;
    t.auw_Index[1] = b;
    t.auw_Index[2] = c;
    t.auw_UV[0] = ua;
    t.auw_UV[1] = ub;
    t.auw_UV[2] = uc;
  }
  // One strip of the given pairs.
  void Strip(std::vector<GRO_tdst_StripPair> pairs) {
    // Call this once for a geometry, because the destructor frees a single set of blocks. The
    // blocks come from engine memory to match the MEM_Free calls there. A pair holds the point
    // index first and the coordinate index second.
    auto* s = static_cast<GRO_tdst_Strips*>(MEM_AllocZeroed(sizeof(GRO_tdst_Strips)));
    auto* strip = static_cast<GRO_tdst_Strip*>(MEM_AllocZeroed(sizeof(GRO_tdst_Strip)));
    auto* p = static_cast<GRO_tdst_StripPair*>(MEM_AllocZeroed(sizeof(GRO_tdst_StripPair) * pairs.size()));
    std::memcpy(p, pairs.data(), sizeof(GRO_tdst_StripPair) * pairs.size());
    strip->l_NbVertices = static_cast<u32>(pairs.size());
    strip->pst_Pairs = p;
    s->ul_StripWord = 1;
    s->l_NbStrips = 1;
    s->pst_Strip = strip;
    e->pst_Strips = s;
  }
  const float (*UVs())[2] { return g->dst_UV.get(); }
  const MATH_tdst_Vector* Points() { return g->dst_Point.get(); }
  u32 PointCount() { return static_cast<u32>(g->l_NbPoints); }
};

// Without strips or an index list, each triangle is expanded into three full vertices, so v[3 * i
// + k] is corner k of triangle i and two triangles give six. The same element is drawn four times
// with different inputs to show where each vertex takes its colour and coordinates from.
TEST_F(Driver, ImmediateElementsTakeCornersColoursAndCoordinates) {
  TestGeometry t(4, 6, 2);
  t.Triangle(0, 0, 1, 2, 5, 4, 3);
  t.Triangle(1, 3, 2, 1, 0, 1, 2);
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  // A colour block: its count, then the colours (one short of the points).
  u32 block[4] = {3, 0x11223344u, 0x55667788u, 0x99AABBCCu};
  // The draw finds the colour count in the word before the first colour, so the pointer must go to
  // the second word of the block.
  GRO_gst_VertexWork.pul_Colors = block + 1;
  GRO_gst_VertexWork.ul_AlphaOverride = 0x01000000u;
  PCDrawModeState::Get().SetDrawMode(0x400, 0, -1);  // forced alpha
  Calls().clear();
  EXPECT_EQ(dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), t.PointCount()), 0);
  EXPECT_EQ(Calls().back(), "DrawPrimitive(4, 0, 2)");
  const PCImmediateVertex* v = Expanded();
  EXPECT_EQ(v[1].x, 1.0f);
  EXPECT_EQ(v[1].y, 1.5f);
  // Point 1 has colour 0x55667788. Its alpha is 0x55 | 0xFF = 0xFF, then ^ 0x01 = 0xFE, and 66 77
  // 88 turns into 88 77 66.
  EXPECT_EQ(v[1].color, 0xFE887766u);  // (c | forced alpha) ^ mask, red and blue swapped
  // The block counts three colours, so point 3 starts from 0 and still goes through the alpha
  // step: 0x00 | 0xFF, then ^ 0x01, is 0xFE.
  EXPECT_EQ(v[3].color, 0xFE000000u);  // point 3: past the block, 0
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);       // the corner's coordinate index 5
  EXPECT_FLOAT_EQ(v[5].v, 0.4f);       // the second triangle's last corner: coordinate 2
  EXPECT_EQ(PCRenderState::Get().m_Mode & (PCRS_CpuVertices | PCRS_Color | PCRS_Normal),
            PCRS_CpuVertices | PCRS_Color | PCRS_Normal);

  // Coordinates by point and the constant colour.
  GRO_gst_VertexWork.pul_Colors = nullptr;
  GRO_gst_VertexWork.ul_ColorConstant = 0x000000FFu;
  GRO_gst_VertexWork.ul_AlphaOverride = 0;
  // With 0x2 set, the point index also picks the coordinates and auw_UV is not used, so v[3],
  // which is point 3, gets u = 0.3. Forced alpha is still on from above, which is why the constant
  // 0x000000FF comes out opaque.
  dd_->ul_DrawState = 0x2;
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), t.PointCount());
  v = Expanded();
  EXPECT_FLOAT_EQ(v[3].u, 0.3f);
  EXPECT_EQ(v[3].color, 0xFFFF0000u);
  // Face-mapped: three pairs a triangle in order, grey.
  dd_->ul_DrawState = 0x2000;
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), t.PointCount());
  v = Expanded();
  // Vertex 4 takes pair 4, although its corner names coordinate 1.
  EXPECT_FLOAT_EQ(v[4].u, 0.4f);
  EXPECT_EQ(v[4].color, 0xFF808080u);
  // No coordinates: (0, 0).
  dd_->ul_DrawState = 0;
  dd_->st_Driver.DrawElement(t.e, t.Points(), nullptr, t.PointCount());
  EXPECT_EQ(Expanded()[2].u, 0.0f);
  EXPECT_EQ(Expanded()[2].v, 0.0f);
}

// The expansion reads the arrays through 16-bit indices stored in the element, so these are
// checked against the array they would read. One bad corner skips the whole element and logs a
// line.
TEST_F(Driver, ElementsWithIndicesOutsideTheArraysAreSkipped) {
  TestGeometry t(3, 3, 1);
  t.Triangle(0, 0, 1, 2, 0, 1, 2);
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  // Each case breaks one limit. The count passed by the caller matters as well as the geometry's
  // own: point 2 lies within the three points, yet past a given count of 2.
  struct Case {
    const char* name;
    u16 point, uv;
    u32 geoFlags;
    u32 pointCount;
  } cases[] = {
      {"point past the points", 3, 0, 0, 3},
      {"point past the given count", 2, 0, 0, 2},
      {"coordinate past the coordinates", 0, 3, 0, 3},
      {"per-point coordinates past the coordinates", 2, 0, 0x2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Triangle(0, 0, 1, c.point, 0, 1, c.uv);
    // Three points but two coordinate pairs, so point 2 has none when the coordinates are taken by
    // point.
    if (c.geoFlags == 0x2) t.g->l_NbUVs = 2;
    dd_->ul_DrawState = c.geoFlags;
    Calls().clear();
    // The log keeps growing over the cases. Searching from its former end makes sure that a line
    // from an earlier case does not satisfy this one.
    const size_t logBefore = NewLog().size();
    dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), c.pointCount);
    EXPECT_EQ(Count("DrawPrimitive"), 0u);
    EXPECT_NE(NewLog().find("[Error] Xbox_DrawElementImmediate() - Element indices out of range", logBefore),
              std::string::npos);
    t.g->l_NbUVs = 3;
  }
  // Face-mapped elements need three coordinate pairs a triangle.
  t.Triangle(0, 0, 1, 2, 0, 0, 0);
  // Face mapping would read pairs 0, 1 and 2 for the one triangle, so two pairs are too few even
  // though the triangle's own coordinate indices are all 0.
  t.g->l_NbUVs = 2;
  dd_->ul_DrawState = 0x2000;
  Calls().clear();
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), 3);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  t.g->l_NbUVs = 3;
  dd_->ul_DrawState = 0;
}

// Four pairs make one strip of 4 - 2 = 2 triangles, sent as primitive type 5.
TEST_F(Driver, StripsDrawOneStripEachAndShortStripsNothing) {
  TestGeometry t(4, 4, 0);
  t.Strip({{0, 3}, {1, 2}, {2, 1}, {3, 0}});
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  Calls().clear();
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), 4);
  EXPECT_EQ(Calls().back(), "DrawPrimitive(5, 0, 2)");
  // The first pair is {0, 3}: point 0 with coordinate 3, so u is 0.3.
  EXPECT_FLOAT_EQ(Expanded()[0].u, 0.3f);
  EXPECT_EQ(Expanded()[3].x, 3.0f);
  // Without coordinates a face-mapped strip draws with (0, 0).
  dd_->ul_DrawState = 0x10;
  dd_->st_Driver.DrawElement(t.e, t.Points(), nullptr, 4);
  EXPECT_EQ(Expanded()[0].u, 0.0f);
  dd_->ul_DrawState = 0;
  // A strip of two vertices draws nothing; a pair past the points skips it.
  t.e->pst_Strips.get()->pst_Strip.get()->l_NbVertices = 2;
  Calls().clear();
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), 4);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  // Back to full length, so that the bad point index 9 is the one reason left for drawing nothing.
  t.e->pst_Strips.get()->pst_Strip.get()->l_NbVertices = 4;
  t.e->pst_Strips.get()->pst_Strip.get()->pst_Pairs.get()[2].uw_Point = 9;
  dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), 4);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  t.e->pst_Strips.get()->pst_Strip.get()->pst_Pairs.get()[2].uw_Point = 2;
}

using DriverDeathTest = Driver;

// Flag 0x10 together with coordinates ends the process, whereas the same flag without coordinates
// draws normally. EXPECT_EXIT makes the call in a child process and checks for exit code 255, so
// the test program itself goes on.
TEST_F(DriverDeathTest, FaceMappedStripsWithCoordinatesStop) {
  TestGeometry t(4, 4, 0);
  t.Strip({{0, 0}, {1, 1}, {2, 2}});
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  dd_->ul_DrawState = 0x10;
  // The child inherits this variable, which answers the message box so that the run does not wait
  // for a click.
  setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
  EXPECT_EXIT(dd_->st_Driver.DrawElement(t.e, t.Points(), t.UVs(), 4), ::testing::ExitedWithCode(255), "");
  unsetenv("TARVEK_MESSAGEBOX_ANSWER");
  dd_->ul_DrawState = 0;
}

// Lighting is switched on beforehand, so a path that changed the mode before noticing that there
// is nothing to draw would be caught. Both the copying call and the driver entry have to leave it
// on.
TEST_F(Driver, AnEmptyElementDrawsNothingAndKeepsTheLighting) {
  TestGeometry t(3, 0, 0);
  PCRenderState::Get().SetLighting(true);
  u8* copy = Xbox_DrawElementImmediate(t.e, t.Points(), nullptr, 3, true);
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(PCRenderState::Get().m_Mode & PCRS_Lighting);
  Calls().clear();
  dd_->st_Driver.DrawElement(t.e, t.Points(), nullptr, 3);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  EXPECT_TRUE(PCRenderState::Get().m_Mode & PCRS_Lighting);
  PCRenderState::Get().SetLighting(false);
}

// With true as the last argument the expanded vertices are returned and not drawn. The caller owns
// the array and frees it with delete[].
TEST_F(Driver, CopiesHoldTheExpandedTriangles) {
  TestGeometry t(3, 3, 1);
  t.Triangle(0, 2, 1, 0, 0, 1, 2);
  Calls().clear();
  u8* copy = Xbox_DrawElementImmediate(t.e, t.Points(), t.UVs(), 3, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  const auto* v = reinterpret_cast<const PCImmediateVertex*>(copy);
  // Corner 0 names point 2, and corner 2 names coordinate 2, whose u is 0.2.
  EXPECT_EQ(v[0].x, 2.0f);
  EXPECT_FLOAT_EQ(v[2].u, 0.2f);
  delete[] copy;
}

// Select takes a layout as a whole or not at all. A two-stream layout without its second buffer,
// and number 12 when the layouts run from 0 to 11, both return 0 before the first device call, so
// layout, buffer and mode still agree with what the device has.
TEST_F(Driver, SelectWithAMissingSecondBufferChangesNothing) {
  PCDynVertexBuffer* vb = PCBufferMgr::Get().GetDynVertexBuffer(4, 28, 0x144);
  PCStream& s = PCStream::Get();
  s.Select(PCSL_ScreenRect, vb, nullptr);
  const u32 mode = PCRenderState::Get().m_Mode;
  Calls().clear();
  EXPECT_EQ(s.Select(PCSL_TwoStreams, vb, nullptr), 0u);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(s.m_Layout, static_cast<u32>(PCSL_ScreenRect));
  EXPECT_EQ(s.m_pBuffer, vb);
  EXPECT_EQ(PCRenderState::Get().m_Mode, mode);
  EXPECT_EQ(s.Select(12, vb, vb), 0u);
  EXPECT_TRUE(Calls().empty());
  // Both buffers: two streams, colours, two texture sets.
  EXPECT_EQ(s.Select(PCSL_TwoStreams, vb, vb), 1u);
  EXPECT_EQ(Count("SetStreamSource"), 2u);
  const u32 m = PCRenderState::Get().m_Mode;
  EXPECT_TRUE(m & PCRS_Color);
  EXPECT_FALSE(m & PCRS_Normal);
  EXPECT_EQ((m & PCRS_TexSetMask) >> PCRS_TexSetShift, 2u);
  // Unbinds the second stream before the test gives up its reference to the buffer.
  s.ResetSecondStream();
  vb->Release();
}

// The program a layout chooses reads what the layout's declaration holds,
// and the declaration reads only streams the selection binds.
TEST_F(Driver, EveryLayoutsProgramReadsWhatItsDeclarationHolds) {
  PCStream& s = PCStream::Get();
  // One buffer serves as both streams of every layout. Its contents do not matter, because
  // bindings, declarations and program text are compared and nothing is drawn.
  PCVertexBuffer* vb = PCBufferMgr::Get().CreateVertexBuffer(4, 64, 0);
  const auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
  for (u32 layout = 0; layout < PCSL_None; ++layout) {
    Calls().clear();
    ASSERT_EQ(s.Select(layout, vb, vb), 1u) << layout;
    // A later call for the same stream replaces the earlier result, so this ends as the state
    // after the selection; a null source counts as unbound.
    bool bound[2] = {};
    for (const std::string& c : Calls())
      for (u32 stream = 0; stream < 2; ++stream)
        if (Starts(c, "SetStreamSource(" + std::to_string(stream) + ", "))
          bound[stream] = !Starts(c, "SetStreamSource(" + std::to_string(stream) + ", null");
    bool normal = false, color = false, pretransformed = false;
    u32 sets = 0;
    ASSERT_NE(s.m_apDecl[layout], nullptr) << layout;
    // Collects from the declaration the same facts that the program's dcl lines give below:
    // normal, colour, kind of position and number of coordinate sets.
    for (const gpu::VertexElement& e : s.m_apDecl[layout]->Elements()) {
      EXPECT_TRUE(e.stream < 2 && bound[e.stream]) << "layout " << layout << " reads stream " << e.stream;
      normal |= e.usage == gpu::kUsageNormal;
      color |= e.usage == gpu::kUsageColor;
      pretransformed |= e.usage == gpu::kUsagePositionT;
      sets += e.usage == gpu::kUsageTexCoord;
    }
    ShaderText text;
    // The text is built from the mode that Select has just set. A mode bit that disagrees with the
    // declaration therefore shows up as a missing or extra dcl line.
    VertexShaderMgr::BuildText(PCRenderState::Get().m_Mode, &text);
    const std::string program = text.m_pText;
    EXPECT_EQ(has(program, "dcl_normal v2\n"), normal) << layout;
    EXPECT_EQ(has(program, "dcl_color0 v3\n"), color) << layout;
    u32 declared = 0;
    for (size_t at = program.find("dcl_texcoord"); at != std::string::npos; at = program.find("dcl_texcoord", at + 1))
      ++declared;
    EXPECT_EQ(declared, sets) << layout;
    // A position already on the screen is passed through untransformed.
    EXPECT_EQ(has(program, "mov r8, v0\nmov oPos, r8\n"), pretransformed) << layout;
  }
  vb->Release();
}

// An empty list counts as drawn: Draw returns true without a device call.
TEST_F(Driver, IndexListsDrawFromTheSelectedBuffer) {
  PCIndexList* empty = PCIndexList::Create(0, nullptr);
  Calls().clear();
  EXPECT_TRUE(empty->Draw(dev_));
  EXPECT_TRUE(Calls().empty());
  empty->Release();
  PCVertexBuffer* vb = PCBufferMgr::Get().CreateVertexBuffer(5, 36, 0x152);
  // An index list has no vertices of its own, so a buffer must be selected before it draws. The
  // vertex count of 5 in the draw call is that buffer's, and the 2 comes from the list's
  // triangles.
  PCStream::Get().Select(PCSL_Plain, vb, nullptr);
  const u16 indices[6] = {0, 1, 2, 2, 3, 4};
  PCIndexList* list = PCIndexList::Create(2, indices);
  Calls().clear();
  EXPECT_TRUE(list->DrawWithState(dev_));
  EXPECT_EQ(Calls().back(), "DrawIndexedPrimitive(4, 0, 0, 5, 0, 2)");
  // An element with an index list draws through it.
  TestGeometry t(3, 0, 0);
  // The element just borrows the list. The pointer is cleared again before the list is released
  // and before t is destroyed.
  t.e->p_IndexBuffer = list;
  Calls().clear();
  dd_->st_Driver.DrawElement(t.e, t.Points(), nullptr, 3);
  EXPECT_EQ(Calls().back(), "DrawIndexedPrimitive(4, 0, 0, 5, 0, 2)");
  t.e->p_IndexBuffer = nullptr;
  list->Release();
  vb->Release();
  // The device refuses the next indexed draw, and Draw passes that on as false.
  dev_->FailNext("DrawIndexedPrimitive", gpu::kInvalidCall);
  PCIndexList* failing = PCIndexList::Create(1, indices);
  EXPECT_FALSE(failing->Draw(dev_));
  failing->Release();
}

// A list lives in engine memory and goes with its buffer when released.
TEST_F(Driver, ReleasedIndexListsLeaveNoMemoryBehind) {
  const u16 indices[3] = {0, 1, 2};
  // Buffers released earlier may still be waiting for a purge. Freeing them before the count is
  // taken keeps the purge at the end from lowering the total below it.
  PCBufferMgr::Get().Purge(false);
  const u32 before = test::LiveEngineBlocks();
  // Several rounds with an empty and a one-triangle list, so a block lost for either kind shows up
  // in the final count.
  for (int round = 0; round < 3; ++round)
    for (u32 n : {0u, 1u}) PCIndexList::Create(n, indices)->Release();
  PCBufferMgr::Get().Purge(false);  // the buffers given back go at the frame's end
  EXPECT_EQ(test::LiveEngineBlocks(), before);
}

// Sprites are built on the CPU as quads of four vertices and two indexed triangles. An empty list
// draws nothing but still commits the pending render state: the dirty word drops to 0 and the
// matrices are sent as constants.
TEST_F(Driver, SpritesFaceTheCameraAndAnEmptyListOnlyCommits) {
  TestGeometry t(1, 0, 0);
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  t.g->dst_Point.get()[0] = {1.0f, 2.0f, 3.0f};
  MATH_tdst_Matrix id;
  MATH_SetIdentityMatrix(&id);
  dd_->st_MatrixStack.pst_Top = &id;
  auto* words = static_cast<u32*>(MEM_AllocZeroed(4));
  // A sprite is one word, with the point index in its low 16 bits and the scale above. 1.0f is
  // 0x3F800000, whose low half is 0, so it names point 0.
  words[0] = std::bit_cast<u32>(1.0f);  // point 0, scale 1
  GRO_tdst_SpriteElement s{};
  s.l_NbSprites = 0;
  s.pst_Sprites = reinterpret_cast<GRO_tdst_StripPair*>(words);
  // The two parameters carry floats as raw bits: first the size, then the ratio of width to size.
  s.ul_Param1 = std::bit_cast<u32>(2.0f);
  s.ul_Param2 = std::bit_cast<u32>(0.5f);
  // Marks the matrices as unsent, so that the commit below has something to do.
  PCRenderState::Get().m_Dirty |= PCRS_Dirty_Matrices;
  Calls().clear();
  EXPECT_EQ(dd_->st_Driver.DrawSprites(&s, t.Points()), 0);
  EXPECT_EQ(Count("Draw"), 0u);
  EXPECT_EQ(PCRenderState::Get().m_Dirty, 0u);
  EXPECT_NE(Count("SetVertexShaderConstantF(0, 12"), 0u);
  EXPECT_TRUE(PCRenderState::Get().m_Mode & PCRS_CpuVertices);

  s.l_NbSprites = 1;
  GRO_gst_VertexWork.ul_ColorConstant = 0xFF0000FFu;
  Calls().clear();
  dd_->st_Driver.DrawSprites(&s, t.Points());
  EXPECT_EQ(Calls().back(), "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)");
  PCDynVertexBuffer* vb = PCBufferMgr::Get().m_DynVertexBuffers.at(0x142);
  struct V {
    float x, y, z;
    u32 color;
    float u, v;
  };
  const V* v = reinterpret_cast<const V*>(vb->m_pData) + vb->m_First;
  // Size 2 and ratio 0.5 reach 2 * 0.5 = 1 to each side and 2 up and down from the point (1, 2),
  // so x runs from 0 to 2 and y from 0 to 4.
  const float expect[4][2] = {{2, 0}, {0, 0}, {0, 4}, {2, 4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expect[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expect[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].z, 3.0f);
    EXPECT_EQ(v[i].color, 0xFFFF0000u);
  }
  // A sprite word whose point is past the points draws nothing.
  words[0] = 0x3F800005u;
  // The low half of the word is 5 now, and the geometry has a single point.
  Calls().clear();
  dd_->st_Driver.DrawSprites(&s, t.Points());
  EXPECT_EQ(Count("Draw"), 0u);
  // The matrix is a local variable, so the matrix stack must not keep its address after the test.
  dd_->st_MatrixStack.pst_Top = nullptr;
  MEM_Free(words);
}

// A sprite spans size x ratio along the camera's right axis and size along
// its up axis (the first two columns of the current matrix), times the
// sprite's own scale.
TEST_F(Driver, SpriteCornersSpanTheCamerasRightAndUpAxes) {
  TestGeometry t(1, 0, 0);
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  t.g->dst_Point.get()[0] = {1.0f, 2.0f, 3.0f};
  auto* words = static_cast<u32*>(MEM_AllocZeroed(4));
  words[0] = std::bit_cast<u32>(1.0f);  // point 0, scale 1
  GRO_tdst_SpriteElement s{};
  s.l_NbSprites = 1;
  s.pst_Sprites = reinterpret_cast<GRO_tdst_StripPair*>(words);
  s.ul_Param1 = std::bit_cast<u32>(2.0f);
  s.ul_Param2 = std::bit_cast<u32>(0.25f);
  struct Case {
    const char* name;
    MATH_tdst_Vector I, J;
    float corners[4][2];
  };
  // Right (0.5 wide each way) and up (2 each way); turned a quarter about z,
  // right is -y and up is +x.
  const Case cases[] = {
      {"facing", {1, 0, 0}, {0, 1, 0}, {{1.5f, 0}, {0.5f, 0}, {0.5f, 4}, {1.5f, 4}}},
      {"turned", {0, 1, 0}, {-1, 0, 0}, {{-1, 1.5f}, {-1, 2.5f}, {3, 2.5f}, {3, 1.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MATH_tdst_Matrix m;
    MATH_SetIdentityMatrix(&m);
    // Corner 0 is the point plus half the width to the right, minus the size along up. In the
    // turned case right is (0, -1) and up is (1, 0), so it lies at (1 - 2, 2 - 0.5) = (-1, 1.5).
    m.I = c.I;
    m.J = c.J;
    // The axes were replaced by hand, so the type is still that of an identity matrix; the
    // rotation bit is added to match the new contents.
    m.lType |= MATH_Ci_Rotation;
    dd_->st_MatrixStack.pst_Top = &m;
    Calls().clear();
    dd_->st_Driver.DrawSprites(&s, t.Points());
    PCDynVertexBuffer* vb = PCBufferMgr::Get().m_DynVertexBuffers.at(0x142);
    struct V {
      float x, y, z;
      u32 color;
      float u, v;
    };
    // All four corners reach the device.
    const size_t lock = Find("VertexBuffer::Lock(");
    ASSERT_NE(lock, std::string::npos);
    // The lock must cover four vertices of 24 bytes, 96 in all. The positions below are read from
    // the system copy, which would look right even if too few bytes had been sent.
    EXPECT_NE(Calls()[lock].find(", " + std::to_string(4 * sizeof(V)) + ", 0x"), std::string::npos) << Calls()[lock];
    const V* v = reinterpret_cast<const V*>(vb->m_pData) + vb->m_First;
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, c.corners[i][0]) << i;
      EXPECT_FLOAT_EQ(v[i].y, c.corners[i][1]) << i;
      EXPECT_FLOAT_EQ(v[i].z, 3.0f) << i;
    }
  }
  dd_->st_MatrixStack.pst_Top = nullptr;
  MEM_Free(words);
}

// Ids 0 and 36 return 0 with a warning, while 31, 32 and 35 return 0 silently.
TEST_F(Driver, RequestsWarnOnUnknownIdsAndFogNeedsTheSettings) {
  CapturedDebug cap;
  EXPECT_EQ(dd_->st_Driver.Request(0, 0), 0u);
  EXPECT_EQ(dd_->st_Driver.Request(36, 0), 0u);
  EXPECT_EQ(cap.text,
            "\nWARNING: Xbox_l_Request(): Unsupported request id (0x00000000)\n"
            "\nWARNING: Xbox_l_Request(): Unsupported request id (0x00000024)\n");
  cap.text.clear();
  for (u32 id : {31u, 32u, 35u}) EXPECT_EQ(dd_->st_Driver.Request(id, 0), 0u);
  EXPECT_TRUE(cap.text.empty());

  GDI_tdst_Fog fog{};
  fog.uc_Flags = 1;
  fog.f_Start = 10.0f;
  fog.f_End = 20.0f;
  fog.ul_Color = 0x00332211u;
  fog.f_Density = 0.5f;
  // Fog needs the pixel fog capability, video option 8 and the fog's own flag together. The first
  // case has all three, and each later one takes a single condition away.
  struct Case {
    u32 caps;
    bool option;
    u8 flags;
    bool on;
  } cases[] = {
      {GSM_kCapsPixelFog, true, 1, true},
      {0, true, 1, false},
      {GSM_kCapsPixelFog, false, 1, false},
      {GSM_kCapsPixelFog, true, 0, false},
  };
  for (const Case& c : cases) {
    settings_->m_Caps = c.caps;
    settings_->m_abVideoOptions[8] = c.option;
    fog.uc_Flags = c.flags;
    Calls().clear();
    EXPECT_EQ(dd_->st_Driver.Request(1, reinterpret_cast<uintptr_t>(&fog)), 0u);
    EXPECT_EQ(PCDrawModeState::Get().m_FogOn, c.on ? 1u : 0u);
    EXPECT_EQ(PCRenderState::Get().m_Fog, c.on ? 1u : 0u);
    // The colour 0x00332211 goes out with red and blue exchanged, as 0x112233, and is sent just
    // when fog is on.
    EXPECT_EQ(Find("SetRenderState(34, 0x112233)") != std::string::npos, c.on);
    if (c.on) {
      // This equals 1 / (20 - 10), the inverse of the distance between fog start and end.
      EXPECT_FLOAT_EQ(PCRenderState::Get().Register(20)[3], 0.1f);
    }
  }
  settings_->m_abVideoOptions[8] = true;
  settings_->m_Caps = 0;
}

// A request names a pixel buffer and a texture. It is carried out when the instance registered for
// that texture has the same buffer and the size of the slot; the pixels then go to the staging
// texture, and UpdateTexture passes them on.
TEST_F(Driver, ProceduralPixelsGoToTheSlotOfTheirInstance) {
  const std::vector<u8> zero(16, 0);
  PCTextureDescriptor desc;
  desc.width = desc.height = 2;
  desc.bpp = 32;
  desc.kind = 16;
  desc.data = zero.data();
  desc.size = 16;
  PCTextureMgr::Get().LoadTexture(5, desc);
  u32 pixels[4] = {0xFF102030u, 0x80405060u, 0x11223344u, 0x55667788u};
  TEX_tdst_Procedural instance = {};
  instance.w_Texture = 5;
  instance.pul_Pixels = pixels;
  instance.uw_Width = instance.uw_Height = 2;
  // The list of procedural textures is global. It is replaced by the one local instance and put
  // back at the end, since that instance dies with the test.
  TEX_tdst_Procedural* savedList = TEX_gdst_Procedural;
  const i32 savedCount = TEX_gl_NbProcedural;
  TEX_gdst_Procedural = &instance;
  TEX_gl_NbProcedural = 1;
  gpu::Texture* staging = PCTextureMgr::Get().m_Textures[5].m_pStaging;
  // Reads one texel of the staging texture. Rows are found through the pitch, which may be larger
  // than the width in bytes, and the texture is unlocked again so that the next upload can lock
  // it.
  auto texel = [&](u32 x, u32 y) {
    gpu::LockedRect lr{};
    staging->LockRect(0, &lr, nullptr, gpu::kLockReadOnly);
    u32 v;
    std::memcpy(&v, static_cast<u8*>(lr.bits) + y * lr.pitch + 4 * x, 4);
    staging->UnlockRect(0);
    return v;
  };
  // A buffer that is not the instance's, or an instance of another size,
  // changes nothing.
  u32 other[4] = {};
  TEX_tdst_ProceduralPixels request{other, 5};
  Calls().clear();
  CapturedDebug cap;
  EXPECT_EQ(dd_->st_Driver.Request(GDI_Cul_Request_ProceduralPixels, reinterpret_cast<uintptr_t>(&request)), 0u);
  // The pixel buffer is right from here on, but the instance is 4 wide and the texture 2.
  instance.uw_Width = 4;
  request.pul_Pixels = pixels;
  dd_->st_Driver.Request(GDI_Cul_Request_ProceduralPixels, reinterpret_cast<uintptr_t>(&request));
  // Covers both refused requests, as the record has not been cleared between them.
  EXPECT_EQ(Count("UpdateTexture"), 0u);
  instance.uw_Width = 2;
  // Already in the device's order.
  dd_->st_Driver.Request(GDI_Cul_Request_ProceduralPixels, reinterpret_cast<uintptr_t>(&request));
  EXPECT_EQ(Count("UpdateTexture"), 1u);
  EXPECT_EQ(texel(0, 0), 0xFF102030u);
  EXPECT_EQ(texel(1, 1), 0x55667788u);
  EXPECT_EQ(cap.text, "");
  TEX_gdst_Procedural = savedList;
  TEX_gl_NbProcedural = savedCount;
}

// The map effect refreshes its palette every frame through request 22: the
// colours come out as after the palette's load.
TEST_F(Driver, APaletteRefreshGivesTheColoursOfItsLoad) {
  TEX_InitList();
  TEX_tdst_Palette* palette = TEX_GetPalette(TEX_AddPalette(0x12345));
  ASSERT_NE(palette, nullptr);
  auto* colors = static_cast<u32*>(MEM_AllocZeroed(16 * 4));
  colors[0] = 0xFF0000FFu;
  palette->pul_Colors = colors;
  palette->uw_Flags = 0x1 | 0x2;
  const i16 slot = palette->w_Index;
  ASSERT_EQ(dd_->st_Driver.LoadPalette(dd_, palette, slot), 0);
  // Loading turns 0xFF0000FF into 0xFFFF0000 by exchanging red and blue. The reload starts from
  // the same stored colours, so skipping the exchange or doing it twice would give another value.
  const u32 loaded = PCTextureMgr::Get().m_Palettes[slot][0];
  dd_->st_Driver.Request(GDI_Cul_Request_ReloadPalette, static_cast<uintptr_t>(slot));
  EXPECT_EQ(PCTextureMgr::Get().m_Palettes[slot][0], loaded);
  EXPECT_EQ(loaded, 0xFFFF0000u);
  PCTextureMgr::Get().UnloadPalette(slot);
  TEX_CloseList();  // frees the colours
}

TEST_F(Driver, DrawModeEntryTakesTheAlphaReferenceFromTheTopByte) {
  dd_->st_Driver.SetDrawMode(5, 0x10, 0x7F000000u);
  // 0x7F000000 >> 24 is 0x7F.
  EXPECT_EQ(PCDrawModeState::Get().m_AlphaRef, 0x7Fu);
  EXPECT_EQ(PCDrawModeState::Get().m_Texture, 5);
  EXPECT_EQ(PCDrawModeState::Get().m_DrawMode, 0x10u);
}

// Each effect in the table follows a single video option. Effect 21 depends on a capability bit,
// and effect 5 is refused even while that bit and the options are on.
TEST_F(Driver, EffectOptions) {
  struct Case {
    i32 effect;
    u32 option;
  } cases[] = {{1, 4}, {4, 3}, {17, 0}, {22, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Xbox_IsEffectAllowed(settings_, c.effect), 1) << c.effect;
    settings_->m_abVideoOptions[c.option] = false;
    EXPECT_EQ(Xbox_IsEffectAllowed(settings_, c.effect), 0) << c.effect;
    // Switched on again, so that the next case is decided by its own option.
    settings_->m_abVideoOptions[c.option] = true;
  }
  EXPECT_EQ(Xbox_IsEffectAllowed(settings_, 21), 0);
  settings_->m_Caps = GSM_kCapsColorDiffusion;
  EXPECT_EQ(Xbox_IsEffectAllowed(settings_, 21), 1);
  EXPECT_EQ(Xbox_IsEffectAllowed(settings_, 5), 0);
}

// Flag 3 goes out as 0x7, because clearing depth takes the stencil along; flag 1 stays 0x1 and
// clears colour alone. The count of 0 means that no rectangles limit the clear.
TEST_F(Driver, ClearSendsTheSwappedColourToTheWholeTarget) {
  Calls().clear();
  dd_->st_Driver.Clear(3, 0x00112233u);
  dd_->st_Driver.Clear(1, 0x00112233u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Clear(0, 0x7, 0x00332211, 1, 0)", "Clear(0, 0x1, 0x00332211, 1, 0)"}));
}


TEST_F(Driver, RotatedRectanglesTurnAboutTheirCentreWithHalvedColours) {
  gpu::Texture* tex = nullptr;
  ASSERT_EQ(dev_->CreateTexture(2, 2, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &tex), gpu::kOk);
  Calls().clear();
  Xbox_DrawRotatedRectangle(10.0f, 20.0f, 30.0f, 60.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x80FF0000u, 0xFF00FF00u,
                            0xFF0000FFu, 0xFFFFFFFFu, 1.5707964f, 1, tex);
  EXPECT_NE(Find("SetTexture(0, #"), std::string::npos);
  PCDynVertexBuffer* vb = PCBufferMgr::Get().m_DynVertexBuffers.at(0x144);
  struct V {
    float x, y, z, rhw;
    u32 color;
    float u, v;
  };
  const V* v = reinterpret_cast<const V*>(vb->m_pData) + vb->m_First;
  // Centre (20, 40); the corner (10, 20) is (-10, -20) from it and turns to
  // (-10 cos a - 20 sin a, 10 sin a - 20 cos a).
  EXPECT_NEAR(v[0].x, 0.0f, 1e-4);
  // At a quarter turn cos a is 0 and sin a is 1, so the offset (-10, -20) becomes (-20, 10) and
  // the corner lands on (0, 50). The opposite corner (30, 60) goes to (40, 30) in the same way.
  EXPECT_NEAR(v[0].y, 50.0f, 1e-4);
  EXPECT_NEAR(v[2].x, 40.0f, 1e-4);
  EXPECT_NEAR(v[2].y, 30.0f, 1e-4);
  // Each colour channel is halved and rounded down, 0xFF to 0x7F, while alpha stays whole; red and
  // blue also change places, so 0x80FF0000 gives 0x8000007F.
  EXPECT_EQ(v[0].color, 0x8000007Fu);
  EXPECT_EQ(v[1].color, 0xFF007F00u);
  EXPECT_EQ(v[3].color, 0xFF7F7F7Fu);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[2].v, 1.0f);
  EXPECT_EQ(PCDrawModeState::Get().m_DrawMode, 0x10204u);
  tex->Release();
}

TEST_F(Driver, LetterboxStatesOnlyWithBarsAndTheDrawStatesAreSentAgain) {
  settings_->m_abVideoOptions[1] = false;  // no soft focus: the effects draw nothing
  // Cleared first, so that the full dirty word below must come from the letterbox call.
  PCDrawModeState::Get().m_Dirty = 0;
  Calls().clear();
  Xbox_DrawLetterbox(dd_);
  // Only the effects' closing target and pixel stage; no bar state.
  EXPECT_EQ(Find("SetRenderState(7, 0x0)"), std::string::npos);
  EXPECT_EQ(Find("DrawIndexedPrimitive"), std::string::npos);
  EXPECT_EQ(Find("SetTexture(3, null)"), std::string::npos);
  EXPECT_EQ(PCDrawModeState::Get().m_Dirty, 0xFFFFFFFFu);
  // A height other than 0 turns the bars on. The record can stay as it is, because the checks
  // above have shown that these three states are not in it yet.
  dd_->f_Letterbox = 0.1f;
  Xbox_DrawLetterbox(dd_);
  EXPECT_NE(Find("SetRenderState(7, 0x0)"), std::string::npos);
  EXPECT_NE(Find("SetRenderState(168, 0xf)"), std::string::npos);
  EXPECT_NE(Find("SetTexture(3, null)"), std::string::npos);
  dd_->f_Letterbox = 0.0f;
}

// With PCRS_PointSprites set, a sprite is sent as one vertex of primitive type 1 and the device
// makes the square. These vertices use FVF 0x62, not the quads' 0x142, and the mode drops normals
// and texture sets to fit them.
TEST_F(Driver, PointSpritesAreOnePointEach) {
  TestGeometry t(1, 0, 0);
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  auto* words = static_cast<u32*>(MEM_AllocZeroed(4));
  words[0] = std::bit_cast<u32>(0.5f);  // point 0 (low 16 bits), scale 0.5
  GRO_tdst_SpriteElement s{};
  s.l_NbSprites = 1;
  s.pst_Sprites = reinterpret_cast<GRO_tdst_StripPair*>(words);
  s.ul_Param1 = std::bit_cast<u32>(3.0f);
  PCRenderState& rs = PCRenderState::Get();
  rs.m_Mode |= PCRS_PointSprites;
  Calls().clear();
  dd_->st_Driver.DrawSprites(&s, t.Points());
  EXPECT_EQ(Calls().back(), "DrawPrimitive(1, 0, 1)");
  struct V {
    float x, y, z, size;
    u32 color;
  };
  PCDynVertexBuffer* vb = PCBufferMgr::Get().m_DynVertexBuffers.at(0x62);
  const V* v = reinterpret_cast<const V*>(vb->m_pData) + vb->m_First;
  EXPECT_FLOAT_EQ(v[0].size, 3000.0f);
  EXPECT_EQ(rs.m_Mode & PCRS_Normal, 0u);
  EXPECT_EQ((rs.m_Mode & PCRS_TexSetMask), 0u);
  // The render state is shared by the whole process, so the mode bit is taken out again for later
  // draws.
  rs.m_Mode &= ~PCRS_PointSprites;
  MEM_Free(words);
}

// The first pair gives the start of one row and the second the start of the next; the draw then
// steps along both rows together, and the remaining pairs just add to the length. Starting at 0
// and 3, six vertices take points 0, 3, 1, 4, 2, 5, a strip of 6 - 2 = 4 triangles.
TEST_F(Driver, StripPairsWalkTwoRowsOfTheHeightField) {
  TestGeometry t(6, 0, 0);
  t.Strip({{0, 0}, {3, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  Calls().clear();
  Xbox_DrawStripPairs(t.e, t.Points());
  EXPECT_EQ(Calls().back(), "DrawPrimitive(5, 0, 4)");
  const float expect[6] = {0, 3, 1, 4, 2, 5};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Expanded()[k].x, expect[k]) << k;
  // Each vertex takes its point's position and normal, every axis its own.
  ASSERT_NE(t.g->dst_Normal.get(), nullptr);
  // Point 3 gets (31, 32, 33), for example, so a wrong value tells both the point and the axis it
  // came from.
  for (int i = 0; i < 6; ++i) t.g->dst_Normal.get()[i] = {10.0f * float(i) + 1, 10.0f * float(i) + 2, 10.0f * float(i) + 3};
  Xbox_DrawStripPairs(t.e, t.Points());
  for (int k = 0; k < 6; ++k) {
    const PCImmediateVertex& v = Expanded()[k];
    const float p = expect[k];
    EXPECT_EQ(v.x, p) << k;
    EXPECT_EQ(v.y, p + 0.5f) << k;
    EXPECT_EQ(v.z, p + 0.25f) << k;
    EXPECT_EQ(v.nx, 10.0f * p + 1) << k;
    EXPECT_EQ(v.ny, 10.0f * p + 2) << k;
    EXPECT_EQ(v.nz, 10.0f * p + 3) << k;
  }
  // A second row running past the points is skipped.
  t.e->pst_Strips.get()->pst_Strip.get()->pst_Pairs.get()[1].uw_Point = 4;
  // From point 4 the second row would need points 4, 5 and 6, but the last point is 5.
  Calls().clear();
  Xbox_DrawStripPairs(t.e, t.Points());
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
}

TEST_F(Driver, TexturesAndPalettesGoToTheTextureSlots) {
  u32 pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  TEX_tdst_FileInfo info{};
  info.uw_Width = info.uw_TargetWidth = 2;
  info.uw_Height = info.uw_TargetHeight = 2;
  info.uc_BPP = info.uc_TargetBPP = 32;
  info.uc_Format = TEX_Format_32;
  info.p_Pixels = reinterpret_cast<u8*>(pixels);
  Calls().clear();
  dd_->st_Driver.LoadTexture(dd_, nullptr, &info, 7);
  EXPECT_NE(Find("CreateTexture(2, 2, 1"), std::string::npos);
  EXPECT_NE(PCTextureMgr::Get().m_Textures[7].m_pTexture, nullptr);
  // Source -1 only gives the slot its palette.
  dd_->st_Driver.SetTexturePalette(dd_, 7, 0, 3, -1);
  EXPECT_EQ(PCTextureMgr::Get().m_Textures[7].m_Palette, 3u);
  EXPECT_NE(PCTextureMgr::Get().m_Textures[7].m_pTexture, nullptr);
  // With a source slot, that slot's contents are copied before the palette is set. Slot 8 is
  // empty, so slot 7 loses its texture and keeps just the new palette number.
  dd_->st_Driver.SetTexturePalette(dd_, 7, 0, 4, 8);  // a copy of the empty slot 8
  EXPECT_EQ(PCTextureMgr::Get().m_Textures[7].m_pTexture, nullptr);
  EXPECT_EQ(PCTextureMgr::Get().m_Textures[7].m_Palette, 4u);
  dd_->st_Driver.UnloadTexture(dd_, 7);
}

TEST_F(Driver, EnvironmentLayersUseTheSecondStage) {
  auto* layers = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(2 * sizeof(GRO_tdst_MaterialLayer)));
  layers[0].w_Texture = -1;
  layers[0].ul_Flags = 0x20 | 0x1;
  layers[0].ul_Flags2 = 0x40000000u;
  layers[0].pst_Next = &layers[1];
  layers[1].w_Texture = -1;
  layers[1].ul_Flags = 0x1000;
  // The chain of layers ends with a word of all ones, not with null, so the zeroed field has to be
  // overwritten.
  layers[1].pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
  PCDrawModeState& ds = PCDrawModeState::Get();
  PCRenderState& rs = PCRenderState::Get();
  Calls().clear();
  ds.SetEnvironmentLayer(&layers[0]);
  EXPECT_EQ(ds.m_DrawMode, 0x1u);
  // 0x40 is the top byte of ul_Flags2. Of the layer's flags 0x21, the draw mode holds 0x1 and
  // leaves 0x20 out.
  EXPECT_EQ(ds.m_AlphaRef, 0x40u);
  EXPECT_NE(Find("SetTexture(1, null)"), std::string::npos);
  EXPECT_NE(Find("SetPixelShaderConstantF(0, 1"), std::string::npos);
  // Coordinates are generated for the second stage alone; the first keeps those it is given.
  EXPECT_TRUE(rs.m_Mode & PCRS_TexGen1);
  EXPECT_FALSE(rs.m_Mode & PCRS_TexGen0);
  // Has to follow the layer's draw, because generation on the second stage would otherwise stay on
  // for whatever is drawn next.
  Xbox_EndEnvironmentLayer();
  EXPECT_FALSE(rs.m_Mode & PCRS_TexGen1);
  MEM_Free(layers);
}

// A textured draw of t under matrix m with a material of one untextured
// layer (freed with the material).
GRO_tdst_SingleMaterial* OneLayerMaterial(GDI_tdst_DisplayData* dd, MATH_tdst_Matrix* m, TestGeometry& t,
                                          GRO_tdst_MaterialLayer** layerOut) {
  // The display data keeps the addresses of the matrix and the points. Both must outlive the
  // draws, and the calling test clears the two matrix pointers before its local matrix goes away.
  dd->pst_CurrentMatrix = m;
  dd->st_MatrixStack.pst_Top = m;
  dd->pst_CurrentPoints = t.Points();
  dd->ul_CurrentDrawMask = 0x9;
  // The type table is set up and the material type registered in it before GRO_CreateEmpty is
  // asked for a material.
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  auto* material = reinterpret_cast<GRO_tdst_SingleMaterial*>(GRO_CreateEmpty(GRO_Cl_SingleMaterial));
  auto* layer = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
  layer->w_Texture = -1;
  // Zeroed memory would leave a null here, so the end mark is written by hand.
  layer->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
  material->pst_FirstLayer = layer;
  *layerOut = layer;
  return material;
}

// A tiled layer's UV transform reaches the vertex program (constants 12 and
// 13, transposed) with the transform bit; an untransformed layer after it
// draws with raw coordinates again, and so does a tiled layer whose
// coordinates are generated from the normals (they carry their own).
TEST_F(Driver, LayerUVTransformsReachTheRenderer) {
  TestGeometry t(3, 3, 1);
  t.Triangle(0, 0, 1, 2, 0, 1, 2);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  GRO_tdst_MaterialLayer* layer = nullptr;
  GRO_tdst_SingleMaterial* material = OneLayerMaterial(dd_, &m, t, &layer);
  PCRenderState& rs = PCRenderState::Get();
  struct Case {
    u32 wordU, wordV;
    u32 uvSource;
    bool transformed;
  };
  // The scales are stored as float bits. They differ, so an exchange of U and V would be noticed.
  const u32 two = std::bit_cast<u32>(2.0f), three = std::bit_cast<u32>(3.0f);
  const Case cases[] = {{two, three, 0, true}, {two, three, 10, false}, {two, three, 0, true}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transformed << " source " << c.uvSource);
    layer->ul_UVWordU = c.wordU;
    layer->ul_UVWordV = c.wordV;
    // Bits 20 to 23 hold the coordinate source. The other flags are kept from case to case.
    layer->ul_Flags = (layer->ul_Flags & ~(0xFu << 20)) | c.uvSource << 20;
    // Both registers are zeroed, so that values left by the case before cannot pass for new ones.
    std::memset(dev_->vsConstants[12], 0, 2 * sizeof dev_->vsConstants[12]);
    Calls().clear();
    GRO_DrawElementLayers(t.g, t.e, material);
    ASSERT_NE(Find("DrawPrimitive("), std::string::npos);
    EXPECT_EQ((rs.m_Mode & PCRS_TexMatrix2D) != 0, c.transformed);
    if (c.transformed) {
      // The constants must be on the device before the draw that reads them. A missing call fails
      // here as well, since Find then returns the largest position.
      EXPECT_LT(Find("SetVertexShaderConstantF(12"), Find("DrawPrimitive("));
      EXPECT_FLOAT_EQ(dev_->vsConstants[12][0], 2.0f);
      EXPECT_FLOAT_EQ(dev_->vsConstants[13][1], 3.0f);
    }
  }
  // Releasing the material also frees its layer. The pointers to the local matrix are cleared
  // after that.
  GRO_Release(&material->st_Header);
  dd_->pst_CurrentMatrix = nullptr;
  dd_->st_MatrixStack.pst_Top = nullptr;
}

// Layers whose coordinates come from the normals (sources 2 and 10) draw
// with the renderer's generation on and the current matrix's axes, scaled
// by -1/2, in the vertex program's constants 17 and 18; a geometry without
// normals gets no generation from source 10, and a later ordinary layer
// turns it off.
TEST_F(Driver, NormalGeneratedCoordinatesTakeTheCurrentMatrix) {
  TestGeometry t(3, 3, 1);
  t.Triangle(0, 0, 1, 2, 0, 1, 2);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.I = {1.0f, 2.0f, 3.0f};
  m.J = {4.0f, 5.0f, 6.0f};
  m.K = {7.0f, 8.0f, 9.0f};
  m.lType = MATH_Ci_Rotation;
  GRO_tdst_MaterialLayer* layer = nullptr;
  GRO_tdst_SingleMaterial* material = OneLayerMaterial(dd_, &m, t, &layer);
  PCRenderState& rs = PCRenderState::Get();
  // The geometry comes with its own normals, which the loop replaces by a new array or null; this
  // frees them before the pointer is overwritten.
  MEM_Free(t.g->dst_Normal.get());
  struct Case {
    u32 source;
    bool normals;
    bool generated;
  };
  const Case cases[] = {{10, true, true}, {0, true, false}, {2, true, true},
                        {0, true, false}, {10, false, false}};
  // Register 17 takes the x components of the three axes and register 18 the y components, times
  // -1/2: (1, 4, 7) gives (-0.5, -2, -3.5), and (2, 5, 8) gives (-1, -2.5, -4). The final 0.5
  // moves the result from -0.5..0.5 to 0..1.
  const float c17[4] = {-0.5f, -2.0f, -3.5f, 0.5f};
  const float c18[4] = {-1.0f, -2.5f, -4.0f, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SCOPED_TRACE(c.normals);
    t.g->dst_Normal = c.normals ? static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(3 * sizeof(MATH_tdst_Vector)))
                                : nullptr;
    std::memset(dev_->vsConstants[17], 0, 2 * sizeof dev_->vsConstants[17]);
    layer->ul_Flags = c.source << 20;
    Calls().clear();
    GRO_DrawElementLayers(t.g, t.e, material);
    ASSERT_NE(Find("DrawPrimitive("), std::string::npos);
    EXPECT_EQ((rs.m_Mode & PCRS_TexGen0) != 0, c.generated);
    if (c.generated) {
      EXPECT_LT(Find("SetVertexShaderConstantF(17, 2"), Find("DrawPrimitive("));
      for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(dev_->vsConstants[17][i], c17[i]) << i;
        EXPECT_FLOAT_EQ(dev_->vsConstants[18][i], c18[i]) << i;
      }
    }
    if (c.normals) MEM_Free(t.g->dst_Normal.get());
    // Cleared so that the destructor of t does not meet the array that was just freed.
    t.g->dst_Normal = nullptr;
  }
  GRO_Release(&material->st_Header);
  dd_->pst_CurrentMatrix = nullptr;
  dd_->st_MatrixStack.pst_Top = nullptr;
}

TEST_F(Driver, SecondStreamPassNeedsTheOptionAndTheCapability) {
  TestGeometry t(3, 0, 0);
  PCVertexBuffer* first = PCBufferMgr::Get().CreateVertexBuffer(3, 20, 0x102);
  PCVertexBuffer* second = PCBufferMgr::Get().CreateVertexBuffer(3, 12, 0x140);
  // The pass needs the geometry's buffer as the first stream, the visual's as the second and an
  // index list on the element. All three are borrowed, so the pointers are taken out before the
  // releases at the end.
  t.g->pst_DeviceBuffer = first;
  OBJ_tdst_Visual visual{};
  visual.pst_VertexBuffer = second;
  const u16 indices[3] = {0, 1, 2};
  PCIndexList* list = PCIndexList::Create(1, indices);
  t.e->p_IndexBuffer = list;
  Calls().clear();
  Xbox_DrawSecondStream(t.g, &visual);
  EXPECT_TRUE(Calls().empty());
  // Without this capability the first call sent nothing at all; the same call now goes through.
  settings_->m_Caps = GSM_kCapsStreamsCount;
  Xbox_DrawSecondStream(t.g, &visual);
  EXPECT_EQ(Count("SetStreamSource(1, #"), 1u);
  EXPECT_EQ(Count("DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)"), 1u);
  EXPECT_NE(Find("SetSamplerState(0, 1, 0x4)"), std::string::npos);
  EXPECT_EQ(Calls().back().rfind("SetVertexDeclaration", 0), 0u);  // the held declaration again
  // The second-stream bit is on just during the pass, so that the next ordinary draw does not
  // expect two buffers. The draw states are marked unsent below because the pass has set some of
  // its own.
  EXPECT_FALSE(PCRenderState::Get().m_Mode & PCRS_SecondStream);
  EXPECT_TRUE(PCRenderState::Get().m_Mode & PCRS_Color);
  EXPECT_EQ(PCDrawModeState::Get().m_Dirty, 0xFFFFFFFFu);
  // A visual without a second stream: the pass is refused as a whole.
  visual.pst_VertexBuffer = nullptr;
  Calls().clear();
  Xbox_DrawSecondStream(t.g, &visual);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  // The refusal comes before the stage states are set, so no half of the pass is left on the
  // device.
  EXPECT_EQ(Count("SetTextureStageState"), 0u);
  EXPECT_FALSE(PCRenderState::Get().m_Mode & PCRS_SecondStream);
  settings_->m_Caps = 0;
  t.e->p_IndexBuffer = nullptr;
  t.g->pst_DeviceBuffer = nullptr;
  list->Release();
  first->Release();
  second->Release();
}

// ---------------------------------------------------------------- OpenGL

class DriverOnGl : public test::RenderTest {
 protected:
  // The OpenGL side is opened before the driver's Init and closed after its Close, because the
  // driver's device lives in between. The small target of 64 x 48 lets a test look at every pixel.
  void SetUp() override {
    RenderTest::SetUp();
    test::GlDriverBegin();
    settings_->m_Width = 64;
    settings_->m_Height = 48;
    dd_ = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd_);
    // The colour pointer is a global that the tests overwrite; TearDown puts this value back.
    work_ = GRO_gst_VertexWork.pul_Colors;
    ASSERT_EQ(dd_->st_Driver.Init(nullptr, dd_), 0);
  }
  // Goes backwards through SetUp. The current geometry is cleared too, since it may point to one
  // that stood on the finished test's stack.
  void TearDown() override {
    dd_->st_Driver.Close(dd_);
    GDI_DestroyDisplayData(dd_);
    GRO_gst_VertexWork.pul_Colors = work_;
    GRO_gst_DrawState.pst_CurrentGeometry = nullptr;
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  // The presented frame, top row first.
  std::vector<u32> Frame() {
    // The pixels come from the front buffer, so call this after Flip: a picture that has not been
    // presented is not in it. The device copies into a surface in system memory, which can be
    // locked for reading.
    gpu::Device* d = PCRender_GetRenderer()->GetDevice();
    std::vector<u32> out(64 * 48);
    gpu::Surface* s = nullptr;
    d->CreateOffscreenPlainSurface(64, 48, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s);
    d->GetFrontBufferData(0, s);
    gpu::LockedRect lr{};
    s->LockRect(&lr, nullptr, gpu::kLockReadOnly);
    // A row holds 64 * 4 = 256 bytes of pixels, but the surface's pitch may be larger, so the rows
    // are copied one by one.
    for (u32 y = 0; y < 48; ++y) std::memcpy(&out[y * 64], static_cast<u8*>(lr.bits) + y * lr.pitch, 64 * 4);
    s->UnlockRect();
    s->Release();
    return out;
  }
  GDI_tdst_DisplayData* dd_ = nullptr;
  u32* work_ = nullptr;
};

// Every pixel is compared, so an edge that is off by half a pixel shows up as a wrong row or
// column. Colours go in with red in the low byte and are read back with red above green:
// 0xFF0000FF appears as 0xFFFF0000.
TEST_F(DriverOnGl, RectanglesCoverExactlyTheirPixels) {
  GDI_tdst_DriverInterface& drv = dd_->st_Driver;
  drv.Clear(3, 0xFF000000u);
  EXPECT_EQ(drv.DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, 0xFF0000FFu, 0), 0);
  // The size is a fraction of the target: 0.25 * 64 = 16 columns, 8 to 23, and 0.5 * 48 = 24 rows,
  // 4 to 27.
  EXPECT_EQ(drv.DrawRectangle(8.0f, 4.0f, 0.25f, 0.5f, 0xFF00FF00u, 0), 0);
  drv.Flip();
  const std::vector<u32> f = Frame();
  for (u32 y = 0; y < 48; ++y) {
    for (u32 x = 0; x < 64; ++x) {
      const bool inner = x >= 8 && x < 24 && y >= 4 && y < 28;
      ASSERT_EQ(f[y * 64 + x], inner ? 0xFF00FF00u : 0xFFFF0000u) << x << ", " << y;
    }
  }
}

TEST_F(DriverOnGl, AFrameDrawsAColouredTriangleWhereTheCameraPutsIt) {
  GDI_tdst_DriverInterface& drv = dd_->st_Driver;
  TestGeometry t(3, 0, 1);
  // The coordinate indices are placeholders, as the geometry has no coordinates and the draw below
  // passes null for them.
  t.Triangle(0, 0, 1, 2, 0, 0, 0);
  // In front of the camera, right of and below the view's centre.
  t.g->dst_Point.get()[0] = {0.4f, 0.3f, 2.0f};
  t.g->dst_Point.get()[1] = {1.6f, 0.3f, 2.0f};
  t.g->dst_Point.get()[2] = {1.0f, 1.2f, 2.0f};
  drv.Clear(3, 0xFF000000u);
  CAM_tdst_Camera& cam = dd_->st_Camera;
  cam.f_FieldOfVision = 1.5707964f;
  cam.f_Zoom = 1.0f;
  cam.f_NearPlane = 0.1f;
  cam.f_FarPlane = 100.0f;
  // A scale of 0 asks SetCamera to work out the viewport; with aspect index 1 that is the full 64
  // x 48, as 64 * 0.75 = 48.
  cam.f_ViewportScaleX = 0.0f;
  dd_->st_ViewSettings.l_AspectIndex = 1;
  dd_->st_ViewSettings.ul_Flags = 0;
  drv.SetCamera(&cam);
  MATH_tdst_Matrix id;
  MATH_SetIdentityMatrix(&id);
  drv.SetMatrix(&id);
  GRO_gst_VertexWork.pul_Colors = nullptr;
  GRO_gst_VertexWork.ul_ColorConstant = 0xFF0000FFu;  // red
  GRO_gst_VertexWork.ul_AlphaOverride = 0;
  GRO_gst_DrawState.pst_CurrentGeometry = t.g;
  dd_->ul_DrawState = 0;
  dd_->ul_CurrentDrawMask = 0x1000800;
  // Texture -1 selects none, so the constant colour alone decides the pixels.
  drv.SetDrawMode(-1, 0, 0);
  drv.DrawElement(t.e, t.Points(), nullptr, 3);
  drv.Flip();
  const std::vector<u32> f = Frame();
  // The centre of the triangle: x = 64 (1 + 1.0 / 2) / 2, y = 48 (1 + 0.6 / 1.5) / 2.
  EXPECT_EQ(f[33 * 64 + 48], 0xFFFF0000u);
  // These three pixels are the tested one mirrored about the view's centre: column 48 to 16, row
  // 33 to 14. They stay black, so a picture flipped on either axis would fail.
  EXPECT_EQ(f[33 * 64 + 16], 0xFF000000u);
  EXPECT_EQ(f[14 * 64 + 48], 0xFF000000u);
  EXPECT_EQ(f[14 * 64 + 16], 0xFF000000u);
  u32 red = 0;
  for (u32 p : f) red += p == 0xFFFF0000u;
  // Pixel area of the projected triangle: 19.2 x 14.4 / 2.
  EXPECT_GT(red, 110u);
  EXPECT_LT(red, 165u);
}

}  // namespace

}  // namespace driver_test
