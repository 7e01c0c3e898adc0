// The gizmo ribbon trail (type 9) through a recording driver: the ring of
// 8 samples a point, its restart, the draw list of the world display, the
// strip handed to the driver, and the stored forms.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "mdf/mdf_writer.h"
#include "mdf_draw_fixture.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_trail_test {

namespace {

using V = MATH_tdst_Vector;

struct Strip {
  std::vector<V> points;
  std::vector<float> uvs;  // u, v per point
  i32 triangles = 0;
  u16 depth = 0;  // the matrix stack's depth at the draw
};
std::vector<Strip> g_strips;

i32 RecordElement(const void* e, const MATH_tdst_Vector* points, const void* uvs, u32 count) {
  Strip s;
  s.points.assign(points, points + count);
  const auto* uv = static_cast<const float*>(uvs);
  if (uv) s.uvs.assign(uv, uv + 2 * count);
  s.triangles = static_cast<const GRO_tdst_Element*>(e)->l_NbTriangles;
  s.depth = GDI_gpst_CurrentDisplayData->st_MatrixStack.uw_Depth;
  g_strips.push_back(s);
  return 0;
}

class Trail : public ::testing::Test {
 protected:
  void SetUp() override {
    g_strips.clear();
    dd_ = mdfdraw::NewDisplay(0x9);
    dd_->st_Driver.DrawElement = RecordElement;
    owner_ = Object();
    savedFrame_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 1.0f / 60.0f;
    MDF_Trail_DrawAll();  // an empty list: nothing registered before
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      MDF_DuplicateModifiers(o, nullptr);
      OBJ_GameObject_Remove(o, 0);
    }
    MDF_Trail_Shutdown();
    mdfdraw::FreeDisplay(dd_);
    ENG_gf_FrameTime = savedFrame_;
  }
  OBJ_tdst_GameObject* Object() {
    OBJ_tdst_GameObject* o = mdfdraw::NewOwner();
    objects_.push_back(o);
    return o;
  }
  MDF_tdst_Modifier* Read(OBJ_tdst_GameObject* o, const mdftool::Bytes& data, bool* bad = nullptr) {
    const mdftool::Bytes chain = mdftool::WriteClosedChain({{9, 0, data}});
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(chain.size())));
    std::memcpy(buffer, chain.data(), chain.size());
    LOA_tdst_Cursor c{buffer, buffer + chain.size(), false};
    MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, 1, o);
    if (bad) *bad = c.b_Bad;
    MEM_Free(buffer);
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    return o->pst_Behaviour->pst_Modifiers.get();
  }
  static MDF_tdst_Trail* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Trail*>(m->p_Data.get()); }
  // A trail of one point of width 1 along the owner's Z axis (mode 0),
  // sampled in world space unless flags say otherwise.
  MDF_tdst_Modifier* OnePoint(u32 flags = 0x2, float period = 0) {
    mdftool::Trail t;
    t.flags = flags;
    t.period = period;
    t.points = {{0, 1.0f}};
    return Read(owner_, mdftool::TrailData(t));
  }
  // One displayed frame: the owner at x, the display pass, the trails.
  void Frame(float x, bool apply = true) {
    OBJ_pst_GetAbsoluteMatrix(owner_)->T = {x, 0, 0};
    if (apply) MDF_ApplyFlaggedModifiers(owner_, MDF_C_Flag_DisplayTime);
    MDF_Trail_DrawAll();
  }
  // The x of the A edges of the last strip, oldest first.
  static std::vector<float> EdgeX() {
    std::vector<float> out;
    const Strip& s = g_strips.back();
    for (size_t i = 0; i < s.points.size(); i += 2) out.push_back(s.points[i].x);
    return out;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  float savedFrame_ = 0;
};

TEST_F(Trail, PeriodZeroSpansTheLastEightFrames) {
  MDF_tdst_Modifier* m = OnePoint();
  EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_DisplayTime);
  for (int f = 1; f <= 10; ++f) Frame(static_cast<float>(f));
  ASSERT_EQ(g_strips.size(), 10u);
  EXPECT_EQ(EdgeX(), (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10}));
  // Edge B is the point plus the width along the gizmo's Z axis; v runs
  // from 0 at the newest sample to 1 at the oldest, u across.
  const Strip& s = g_strips.back();
  EXPECT_EQ(s.points[1].z, 1.0f);
  EXPECT_EQ(s.triangles, 14);
  EXPECT_FLOAT_EQ(s.uvs[0], 1.0f);    // oldest: along = 1
  EXPECT_FLOAT_EQ(s.uvs[2 * 14], 0.0f);  // newest
  EXPECT_EQ(s.uvs[1], 0.0f);
  EXPECT_EQ(s.uvs[3], 1.0f);
  // The first frame (a restart) filled the ring with its one sample.
  g_strips.clear();
  MDF_Trail_DrawAll();  // not registered: not drawn
  EXPECT_TRUE(g_strips.empty());
}

TEST_F(Trail, AFrameWithoutRegistrationRestartsAtTheCurrentPlace) {
  OnePoint();
  for (int f = 1; f <= 5; ++f) Frame(static_cast<float>(f));
  Frame(6, false);
  Frame(7);
  EXPECT_EQ(EdgeX(), std::vector<float>(8, 7.0f));
}

TEST_F(Trail, ASamplePeriodKeepsOverwritingTheNewestSample) {
  OnePoint(0x2, 0.04f);  // a new sample every third frame of 1/60 s
  for (int f = 1; f <= 7; ++f) Frame(static_cast<float>(f));
  // Frame 1 restarts (every slot 1); frames 2 and 3 overwrite the newest,
  // frame 4 adds (the time passed the period), 5 and 6 overwrite, 7 adds.
  EXPECT_EQ(EdgeX(), (std::vector<float>{1, 1, 1, 1, 1, 3, 6, 7}));
}

TEST_F(Trail, TheDrawList) {
  MDF_tdst_Modifier* m = OnePoint();
  // Registered twice in a frame: drawn once.
  MDF_ApplyFlaggedModifiers(owner_, MDF_C_Flag_DisplayTime);
  MDF_ApplyFlaggedModifiers(owner_, MDF_C_Flag_DisplayTime);
  EXPECT_EQ(MDF_Trail_RegisteredCount(), 2u);
  MDF_Trail_DrawAll();
  EXPECT_EQ(g_strips.size(), 1u);
  EXPECT_EQ(MDF_Trail_RegisteredCount(), 0u);
  // 33 registrations: the count stays 32, and the list is emptied.
  for (int i = 0; i < 33; ++i) MDF_Trail_Register(Data(m));
  EXPECT_EQ(MDF_Trail_RegisteredCount(), 32u);
  MDF_Trail_DrawAll();
  EXPECT_EQ(MDF_Trail_RegisteredCount(), 0u);
  EXPECT_EQ(g_strips.size(), 2u);
  // A registered trail destroyed before the draw is not drawn.
  MDF_ApplyFlaggedModifiers(owner_, MDF_C_Flag_DisplayTime);
  MDF_DuplicateModifiers(owner_, nullptr);
  MDF_Trail_DrawAll();
  EXPECT_EQ(g_strips.size(), 2u);
  // The world display's flags.
  EXPECT_EQ(dd_->ul_DefaultDrawMask & 0x402u, 0x2u);
  EXPECT_TRUE(dd_->ul_CurrentDrawMask & 0x800u);
}

TEST_F(Trail, VerticesPerPointAndTheMatrix) {
  struct Case {
    u32 flags;
    size_t vertices;
    i32 triangles;
    u16 depth;  // the owner's matrix pushed unless samples are in world space
  } cases[] = {{0x2, 16, 14, 0}, {0x3, 64, 56, 0}, {0x0, 16, 14, 1}, {0x1, 64, 56, 1}};
  for (const Case& c : cases) {
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Trail t;
    t.flags = c.flags;
    t.points = {{0, 1.0f}, {5, 2.0f}};  // two points, one past the gizmos
    Read(owner_, mdftool::TrailData(t));
    g_strips.clear();
    Frame(1);
    Frame(2);
    ASSERT_EQ(g_strips.size(), 4u) << c.flags;
    EXPECT_EQ(g_strips[3].points.size(), c.vertices) << c.flags;
    EXPECT_EQ(g_strips[3].triangles, c.triangles) << c.flags;
    EXPECT_EQ(g_strips[3].depth, c.depth) << c.flags;
    EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0);
    // Without world space the samples stay at the gizmo: x 0.
    if (!(c.flags & 0x2)) {
      EXPECT_EQ(g_strips[3].points[0].x, 0.0f);
    }
  }
  // Smoothed: v steps by 1/28 from the newest sample.
  const Strip& s = g_strips.back();
  EXPECT_FLOAT_EQ(s.uvs[2 * 2 * 27], 1.0f / 28.0f);
  EXPECT_FLOAT_EQ(s.uvs[2 * 2 * 28], 0.0f);
}

TEST_F(Trail, CentredWidthAndGizmoAxes) {
  // A gizmo turned so that its Z axis is the world's X; centred width 2.
  OBJ_SetExtraMatrixCount(owner_, 1, false);
  auto* g = static_cast<MATH_tdst_Matrix*>(owner_->pst_Body->pst_ExtraMatrices->p_Array.get());
  MATH_SetIdentityMatrix(g);
  g->K = {1, 0, 0};
  g->I = {0, 0, -1};
  g->T = {0, 0, 3};
  mdftool::Trail t;
  t.flags = 0x12;
  t.points = {{0, 2.0f}};
  t.offset[1] = 0.5f;
  Read(owner_, mdftool::TrailData(t));
  Frame(10);
  const Strip& s = g_strips.back();
  EXPECT_FLOAT_EQ(s.points[0].x, 9.0f);
  EXPECT_FLOAT_EQ(s.points[1].x, 11.0f);
  EXPECT_FLOAT_EQ(s.points[0].y, 0.5f);
  EXPECT_FLOAT_EQ(s.points[0].z, 3.0f);
}

TEST_F(Trail, StoredForms) {
  struct Case {
    u32 version;
    bool stream, big;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
  for (const Case& c : cases) {
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Trail t;
    t.version = c.version;
    t.flags = 0x2 | 0x8;  // bit 3 is cleared on reading
    t.points = {{2, 0.5f}, {3, 0.25f}};
    t.axisMode = 4;
    t.period = 0.1f;
    t.id = 7;
    t.offset[0] = 0.5f;
    t.offset[1] = -0.75f;
    t.offset[2] = 1.5f;
    LOA_gb_BigEndianData = c.big;
    LOA_gb_DynamicLoading = c.stream ? 1 : 0;
    LOA_gi_SpeedMode = c.stream ? LOA_kSpeedModeOn : 0;
    const mdftool::Bytes bytes = mdftool::TrailData(t, {c.stream, c.big});
    const mdftool::Bytes chain = mdftool::WriteClosedChain({{9, 0, bytes}}, c.big);
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(chain.size())));
    std::memcpy(buffer, chain.data(), chain.size());
    LOA_tdst_Cursor cur{buffer, buffer + chain.size(), false};
    const u32 used = MDF_LoadModifierChain(&owner_->pst_Behaviour->pst_Modifiers, &cur, 1, owner_);
    MEM_Free(buffer);
    LOA_gb_BigEndianData = 0;
    LOA_gi_SpeedMode = 0;
    LOA_gb_DynamicLoading = 0;
    MDF_tdst_Modifier* m = owner_->pst_Behaviour->pst_Modifiers.get();
    ASSERT_NE(m, nullptr) << c.version << " " << c.stream << c.big;
    EXPECT_EQ(used, bytes.size() + 8) << c.version;
    const MDF_tdst_Trail* d = Data(m);
    EXPECT_EQ(d->ul_Flags, 0x2u);
    EXPECT_EQ(d->ul_NbPoints, 2u);
    EXPECT_EQ(d->pst_Points.get()[1].ul_Gizmo, 3u);
    EXPECT_EQ(d->pst_Points.get()[1].f_Width, 0.25f);
    EXPECT_EQ(d->ul_AxisMode, c.version >= 1 ? 4u : 0u);
    EXPECT_EQ(d->f_SamplePeriod, c.version >= 2 ? 0.1f : 0.0f);
    EXPECT_EQ(d->ul_TrailId, c.version >= 3 ? 7u : 0u);
    EXPECT_EQ(d->st_Offset.x, c.version >= 4 ? 0.5f : 0.0f);
    EXPECT_EQ(d->st_Offset.y, c.version >= 4 ? -0.75f : 0.0f);
    EXPECT_EQ(d->st_Offset.z, c.version >= 4 ? 1.5f : 0.0f);
    EXPECT_EQ(d->pst_Points.get()[0].ul_Gizmo, 2u);
    EXPECT_EQ(d->pst_Points.get()[0].f_Width, 0.5f);
    EXPECT_EQ(d->pst_Owner.get(), owner_);
    EXPECT_EQ(d->pst_Material.get(), nullptr);
  }
}

TEST_F(Trail, CountsPastTheDataAreRefused) {
  for (i64 count : {i64{3}, i64{1000}, i64{0x20000000}, i64{0xFFFFFFFF}}) {
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Trail t;
    t.points = {{0, 1.0f}, {1, 1.0f}};
    t.count = count;
    bool bad = false;
    EXPECT_EQ(Read(owner_, mdftool::TrailData(t), &bad), nullptr) << count;
    EXPECT_TRUE(bad);
  }
}

TEST_F(Trail, ACopyOwnsItsArraysAndSamplesItsOwnObject) {
  MDF_tdst_Modifier* m = OnePoint();
  OBJ_tdst_GameObject* other = Object();
  MDF_DuplicateModifiers(other, m);
  MDF_tdst_Modifier* copy = other->pst_Behaviour->pst_Modifiers.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ul_Flags & MDF_C_Flag_DisplayTime);
  EXPECT_NE(Data(copy)->pst_Points.get(), Data(m)->pst_Points.get());
  EXPECT_NE(Data(copy)->pst_Samples.get(), Data(m)->pst_Samples.get());
  EXPECT_EQ(Data(copy)->pst_Owner.get(), other);
  MDF_DuplicateModifiers(owner_, nullptr);  // the source goes first
  OBJ_pst_GetAbsoluteMatrix(other)->T = {4, 0, 0};
  MDF_ApplyFlaggedModifiers(other, MDF_C_Flag_DisplayTime);
  MDF_Trail_DrawAll();
  ASSERT_EQ(g_strips.size(), 1u);
  EXPECT_EQ(g_strips[0].points[0].x, 4.0f);
}

TEST_F(Trail, GizmosAsReferencesAreTakenRelativeToTheOwner) {
  // The owner at x 10; its gizmo 0 refers to a matrix at x 12, gizmo 1 is
  // a null reference: the owner's origin.
  OBJ_SetExtraMatrixCount(owner_, 2, true);
  auto* refs = static_cast<OBJ_tdst_MatrixRef*>(owner_->pst_Body->pst_ExtraMatrices->p_Array.get());
  auto* target = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(sizeof(MATH_tdst_Matrix)));
  MATH_SetIdentityMatrix(target);
  target->T = {12, 0, 0};
  target->lType |= MATH_Ci_Translation;
  refs[0].pst_Matrix = target;
  mdftool::Trail t;
  t.flags = 0x2;
  t.points = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}};  // gizmo 2 is one past the count
  Read(owner_, mdftool::TrailData(t));
  Frame(10);
  ASSERT_EQ(g_strips.size(), 3u);
  EXPECT_FLOAT_EQ(g_strips[0].points[0].x, 12.0f);
  EXPECT_FLOAT_EQ(g_strips[1].points[0].x, 10.0f);
  EXPECT_FLOAT_EQ(g_strips[2].points[0].x, 10.0f);
  MDF_DuplicateModifiers(owner_, nullptr);
  OBJ_SetExtraMatrixCount(owner_, 0, false);
  MEM_Free(target);
}

}  // namespace

}  // namespace mdf_trail_test
