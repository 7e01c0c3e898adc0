// The light beam overlay (type 23): beams generated over the owner's
// frame points by mode, their noise-free placement, the camera fade, the
// queue drawn after the world and its clock, stored forms and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "gfx/cam/camera.h"
#include "gfx/color/color.h"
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

namespace mdf_overlay_test {

namespace {

using V = MATH_tdst_Vector;

// One recorded draw call. The colours are held by value because the vertex work buffer they come
// from is global, so a pointer into it could show later contents.
struct Drawn {
  const void* element;
  u32 count;
  std::vector<u32> colours;
};
std::vector<Drawn> g_drawn;
// Takes the place of the display driver's DrawElement, so tests see what the queue submits without
// rendering. A null colour buffer is recorded as an empty list, so a test must check that a draw
// happened before it indexes the colours.
i32 RecordElement(const void* e, const MATH_tdst_Vector*, const void*, u32 count) {
  const u32* c = GRO_gst_VertexWork.pul_Colors;
  g_drawn.push_back({e, count, c ? std::vector<u32>(c, c + count) : std::vector<u32>{}});
  return 0;
}

// Each test shares three pieces of global state with the modifier code: the overlay queue, the
// overlay clock and the frame time. SetUp and TearDown bring them to known values. The usual path
// is Read or Mode to make a modifier, Build to generate and queue it, then MDF_Overlay_DrawQueue
// to reach RecordElement.
class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drawn.clear();
    dd_ = mdfdraw::NewDisplay(0x1);
    dd_->st_Driver.DrawElement = RecordElement;
    dd_->st_Camera.st_Matrix.T = {0.5f, 0.5f, 100.0f};
    owner_ = mdfdraw::NewOwner();
    // Beams start in the unit square at z 0 and end in the one at z 5.
    frame_ = GRO_GeometryCreate(7, 0, 0, 0);
    // Points 0 to 2 give the corner and two edges of the start parallelogram, and points 4 to 6
    // those of the end one. Point 3 belongs to neither, and a beam built from it would land far
    // outside the expected ranges.
    const V points[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    std::memcpy(frame_->dst_Point.get(), points, sizeof(points));
    saved_ = ENG_gf_FrameTime;
    // The overlay clock advances by this amount when a queue with overlays is drawn, so the clock
    // values in the tests are multiples of 0.5 from their start.
    ENG_gf_FrameTime = 0.5f;
    MDF_Overlay_DrawQueue();  // an empty queue: the clock at 0
  }
  void TearDown() override {
    // A null source empties the object's modifier chain. This comes first because destroying an
    // overlay also takes it out of the queue; the draw below then finds nothing that refers to the
    // freed frame or owner.
    MDF_DuplicateModifiers(owner_, nullptr);
    for (OBJ_tdst_GameObject* o : others_) {
      MDF_DuplicateModifiers(o, nullptr);
      OBJ_GameObject_Remove(o, 0);
    }
    OBJ_GameObject_Remove(owner_, 0);
    GRO_GeometryFree(frame_);
    // GRO_GeometryFree leaves the geometry's own block allocated, so it is returned separately and
    // in this order.
    MEM_Free(frame_);
    MDF_Overlay_DrawQueue();
    mdfdraw::FreeDisplay(dd_);
    ENG_gf_FrameTime = saved_;
  }
  // Replaces the modifiers of o (the fixture's owner when null) with one type 23 record, passed
  // through the real chain loader. Pointers from an earlier Read on the same object are dead
  // afterwards. The result is null when the loader refuses the record, and bad receives the
  // cursor's error flag.
  MDF_tdst_Modifier* Read(const mdftool::Bytes& data, OBJ_tdst_GameObject* o = nullptr, bool* bad = nullptr) {
    o = o ? o : owner_;
    MDF_DuplicateModifiers(o, nullptr);
    // The chain's byte order follows the loader's global flag, so a caller that wants big-endian
    // data must set that flag before calling and encode the record the same way.
    const mdftool::Bytes chain = mdftool::WriteClosedChain({{23, 0, data}}, LOA_gb_BigEndianData != 0);
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(chain.size())));
    std::memcpy(buffer, chain.data(), chain.size());
    LOA_tdst_Cursor c{buffer, buffer + chain.size(), false};
    MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, 1, o);
    if (bad) *bad = c.b_Bad;
    MEM_Free(buffer);
    // Moves the read index up to the write index, so that requests queued by this load do not stay
    // pending for a later one.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    return o->pst_Behaviour->pst_Modifiers.get();
  }
  static MDF_tdst_Overlay* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Overlay*>(m->p_Data.get()); }
  // Beams are generated in the type's Unapply callback, which receives the frame geometry. Each
  // successful call also adds a queue entry, so building twice without drawing queues the overlay
  // twice.
  void Build(MDF_tdst_Modifier* m) { m->pst_Type->pfn_Unapply(m, &frame_->st_Header); }
  // Fields not given here keep the defaults of mdftool::Overlay. The counts go into the record
  // unchecked, so a test can store 0xFFFFFFFF.
  MDF_tdst_Modifier* Mode(u32 mode, u32 a, u32 b, u32 flags = 0) {
    mdftool::Overlay v;
    v.mode = mode;
    v.countA = a;
    v.countB = b;
    v.flags = flags;
    return Read(mdftool::OverlayData(v));
  }
  // The beams' starts as (u, v) pairs, sorted.
  static std::vector<std::pair<float, float>> Starts(MDF_tdst_Modifier* m, u32 n) {
    // The start parallelogram is the unit square at the origin, so a start's x and y are its u and
    // v. Sorting by u, then v, makes the comparison independent of generation order; expected
    // lists must be in that same order.
    std::vector<std::pair<float, float>> out;
    for (u32 i = 0; i < n; ++i) out.push_back({Data(m)->pst_Beams.get()[i].st_Start.x, Data(m)->pst_Beams.get()[i].st_Start.y});
    std::sort(out.begin(), out.end());
    return out;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  // Further objects a test creates. Adding them here is enough for TearDown to strip their
  // modifiers and remove them.
  std::vector<OBJ_tdst_GameObject*> others_;
  GRO_tdst_Geometry* frame_ = nullptr;
  float saved_ = 0;
};

TEST_F(Overlay, GridBeamsRunFromStartToEndParallelogram) {
  MDF_tdst_Modifier* m = Mode(0, 2, 3);
  EXPECT_EQ(m->ul_Flags & MDF_C_Flag_PassMask, 0u);  // a geometry-time modifier
  Build(m);
  ASSERT_EQ(Data(m)->ul_NbStored, 6u);
  const MDF_tdst_OverlayBeam* b = Data(m)->pst_Beams.get();
  // A count of n places beams at (i + 1) / (n + 1), off the edges: 2 gives 1/3 and 2/3, 3 gives
  // 1/4, 1/2 and 3/4. The second count varies fastest, hence index 3 * i + j below.
  const float us[2] = {1.0f / 3, 2.0f / 3}, vs[3] = {0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const MDF_tdst_OverlayBeam& beam = b[3 * i + j];
      EXPECT_FLOAT_EQ(beam.st_Start.x, us[i]);
      EXPECT_FLOAT_EQ(beam.st_Start.y, vs[j]);
      EXPECT_FLOAT_EQ(beam.st_Direction.x, 0.0f);
      // The direction is the full step from start to end, not a unit vector; f_Length is a factor
      // on it, so 1 reaches z 5.
      EXPECT_FLOAT_EQ(beam.st_Direction.z, 5.0f);
      EXPECT_EQ(beam.f_Length, 1.0f);
    }
  // The quads: 4 points a beam, the start pair 0.1 either side across.
  const GRO_tdst_Geometry* g = Data(m)->pst_Geometry.get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->l_NbPoints, 24);
  EXPECT_EQ(g->dst_Element.get()[0].l_NbTriangles, 12);
  const V* p = g->dst_Point.get();
  EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z), 0.2f, 1e-5f);
  EXPECT_NEAR(p[2].z, 5.0f, 1e-5f);
  EXPECT_EQ(MDF_Overlay_QueueCount(), 1u);
}

// Mode 5 keeps the grid places where i + j is even: 3 x 3 leaves 5 of 9. Mode 2 spaces places from
// edge to edge and keeps those within 0.5 of the centre. For 3 x 5, (0, 0.25) lies about 0.56 away
// and is dropped, while (0.5, 0.25) stays, which leaves 7.
TEST_F(Overlay, CheckerboardAndDiscCounts) {
  struct Case {
    u32 mode, a, b;
    std::vector<std::pair<float, float>> starts;
  } cases[] = {
      {5, 3, 3, {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.75f, 0.25f}, {0.75f, 0.75f}}},
      {5, 2, 2, {{1.0f / 3, 1.0f / 3}, {2.0f / 3, 2.0f / 3}}},
      // Three across (u), two along (v): the counts cannot stand in for each other.
      {5, 3, 2, {{0.25f, 1.0f / 3}, {0.5f, 2.0f / 3}, {0.75f, 1.0f / 3}}},
      {2, 3, 3, {{0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}, {1, 0.5f}}},
      {2, 3, 5, {{0, 0.5f}, {0.5f, 0}, {0.5f, 0.25f}, {0.5f, 0.5f}, {0.5f, 0.75f}, {0.5f, 1}, {1, 0.5f}}},
      {2, 0, 3, {}},
      {0, 0xFFFFFFFFu, 3, {}},  // a negative count is 0
  };
  for (const Case& c : cases) {
    MDF_tdst_Modifier* m = Mode(c.mode, c.a, c.b);
    Build(m);
    // With a count of zero there may be no beam array at all, so the stored count is used only
    // when the pointer is set.
    const u32 n = Data(m)->pst_Beams ? Data(m)->ul_NbStored : 0;
    ASSERT_EQ(n, c.starts.size()) << c.mode << " " << c.a << "x" << c.b;
    const auto got = Starts(m, n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(got[i].first, c.starts[i].first, 1e-6f);
      EXPECT_NEAR(got[i].second, c.starts[i].second, 1e-6f);
    }
  }
}

TEST_F(Overlay, ParameterZeroHidesTheOverlayFromTheNextFrame) {
  MDF_tdst_Modifier* m = Mode(0, 1, 1);
  Build(m);
  MDF_Overlay_DrawQueue();
  EXPECT_EQ(g_drawn.size(), 1u);
  // The earlier overlay has been drawn and the queue is empty, so a count of 0 after the next
  // Build means that this Build added nothing.
  Data(m)->af_Param[0] = 0.0f;
  Build(m);
  EXPECT_EQ(MDF_Overlay_QueueCount(), 0u);
  // This small value still shows the overlay, so the cut-off lies somewhere from 0 up to 0.0002.
  Data(m)->af_Param[0] = 0.0002f;
  Build(m);
  EXPECT_EQ(MDF_Overlay_QueueCount(), 1u);
}

TEST_F(Overlay, ABeamAimedAtTheCameraFades) {
  mdftool::Overlay v;
  v.mode = 3;
  v.flags = MDF_C_Overlay_FadeAtCamera;
  // All three beams start at the origin and the camera is straight up the z axis, so the dot with
  // the way to the camera is the direction's z: 1, 0.0632 and 0. Only the first is past 0.998.
  v.beams = {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0.998f, 0, 0.0632f}, {0, 0, 0, 1, 0, 0}};
  v.colours[0] = v.colours[1] = 0xFFFFFFFFu;
  MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
  dd_->st_Camera.st_Matrix.T = {0, 0, 10};
  Build(m);
  // The first word of the colour array is not a vertex colour: vertex n is at n + 1. Past that
  // word, beam n's four colours start at 4n.
  const u32* colours = Data(m)->pst_Geometry->pul_Colors.get() + 1;
  EXPECT_LE(colours[0] & 0xFF, 2u) << std::hex << colours[0];  // dot 1: factor 1 - 500 x 0.002
  EXPECT_EQ(colours[4] & 0xFFFFFF, 0xFFFFFFu);             // dot below 0.998: kept
  EXPECT_EQ(colours[8] & 0xFFFFFF, 0xFFFFFFu);
}

// Colours from versions 1 and 3 come back halved, 0xFE as 0x7F, while version 4 keeps them. The
// data id survives in versions 3 and 4 and reads as 0 from version 1.
TEST_F(Overlay, StoredVersionsAndColours) {
  struct Case {
    u32 version;
    bool stream, big;
    u32 colour;  // the start colour as read
    u32 id;
  } cases[] = {{3, false, false, 0x7F7F7F7Fu, 9}, {4, true, true, 0xFEFEFEFEu, 9}, {1, false, true, 0x7F7F7F7Fu, 0}};
  for (const Case& c : cases) {
    mdftool::Overlay v;
    v.version = c.version;
    v.mode = 1;
    v.countA = 4;
    v.countB = 6;
    v.colours[0] = 0xFEFEFEFEu;
    v.dataId = 9;
    v.params[3] = 0.5f;
    LOA_gb_BigEndianData = c.big;
    LOA_gb_DynamicLoading = c.stream;
    LOA_gi_SpeedMode = c.stream ? LOA_kSpeedModeOn : 0;
    MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v, {c.stream, c.big}));
    // The loader's globals are restored before the assertions, because a failing ASSERT returns at
    // once and would leave them set for the following tests.
    LOA_gb_BigEndianData = 0;
    LOA_gb_DynamicLoading = 0;
    LOA_gi_SpeedMode = 0;
    ASSERT_NE(m, nullptr) << c.version;
    EXPECT_EQ(Data(m)->ul_CountA, 4u);
    EXPECT_EQ(Data(m)->ul_CountB, 6u);
    EXPECT_EQ(Data(m)->af_Param[3], 0.5f);
    EXPECT_NEAR(static_cast<double>(Data(m)->aul_Colour[0] & 0xFF), static_cast<double>(c.colour & 0xFF), 1.0)
        << c.version;
    EXPECT_EQ(Data(m)->ul_DataId, c.id);
  }
  // Version 0: the defaults, no material.
  mdftool::Overlay zero;
  zero.version = 0;
  MDF_tdst_Modifier* m = Read(mdftool::OverlayData(zero));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Data(m)->af_Param[0], 1.0f);
  EXPECT_EQ(Data(m)->ul_MaterialKey, 0xFFFFFFFFu);
}

// Each record holds one item but claims more. The two large counts also test the size arithmetic:
// at 16 bytes or more an item, 0x10000000 items no longer fit a 32-bit byte size. A refused record
// must give both a null chain and the cursor's error flag.
TEST_F(Overlay, StoredBeamAndPointCountsPastTheDataAreRefused) {
  for (u32 mode : {3u, 4u})
    for (i64 count : {i64{2}, i64{0x10000000}, i64{0xFFFFFFFF}}) {
      mdftool::Overlay v;
      v.mode = mode;
      v.beams = {{0, 0, 0, 0, 0, 1}};
      v.points = {mdftool::OverlayPoint{}};
      v.count = count;
      bool bad = false;
      EXPECT_EQ(Read(mdftool::OverlayData(v), nullptr, &bad), nullptr) << mode << " " << count;
      EXPECT_TRUE(bad);
    }
}

TEST_F(Overlay, TheQueueDrawsBeamsAndSpritesAndItsClockWraps) {
  MDF_tdst_Modifier* m = Mode(0, 1, 2, MDF_C_Overlay_Sprites);
  Build(m);
  MDF_Overlay_DrawQueue();
  ASSERT_EQ(g_drawn.size(), 2u);  // beams, then sprites
  const GRO_tdst_Geometry* g = Data(m)->pst_Geometry.get();
  EXPECT_EQ(g_drawn[0].element, &g->dst_Element.get()[0]);
  EXPECT_EQ(g_drawn[1].element, &g->dst_Element.get()[1]);
  // The count is that of the whole geometry, not of the element drawn: two beams and two sprites
  // at 4 points each make 16.
  EXPECT_EQ(g_drawn[0].count, 16u);
  EXPECT_EQ(g_drawn[0].colours[0], 0xFFFFFFFFu);  // the beams' colours in the colour buffer
  EXPECT_EQ(MDF_gf_OverlayClock, 0.5f);
  // The clock runs on while overlays are drawn and wraps past an hour.
  MDF_gf_OverlayClock = 3599.75f;
  Build(m);
  // 3599.75 + 0.5 = 3600.25, and taking off the hour's 3600 seconds leaves 0.25, so the remainder
  // is kept rather than reset to 0.
  MDF_Overlay_DrawQueue();
  EXPECT_FLOAT_EQ(MDF_gf_OverlayClock, 0.25f);
  // A frame without overlays sets it back to 0.
  MDF_Overlay_DrawQueue();
  EXPECT_EQ(MDF_gf_OverlayClock, 0.0f);
  // One sprite at the origin with 0x8.
  m = Mode(0, 1, 2, MDF_C_Overlay_Sprites | MDF_C_Overlay_OneSprite);
  Build(m);
  // Two beams still take 8 points, but the single sprite adds only 4, with 2 triangles.
  EXPECT_EQ(Data(m)->pst_Geometry->l_NbPoints, 12);
  EXPECT_EQ(Data(m)->pst_Geometry->dst_Element.get()[1].l_NbTriangles, 2);
}

TEST_F(Overlay, The129thOverlayOfAFrameIsDroppedAndADestroyedOneLeavesTheQueue) {
  MDF_tdst_Modifier* m = Mode(0, 1, 1);
  // The queue does not merge repeated entries, so one modifier is enough to fill it. Destroying
  // that modifier must then remove all 128 entries, or the draw below would follow pointers to
  // freed data.
  for (int i = 0; i < 129; ++i) Build(m);
  EXPECT_EQ(MDF_Overlay_QueueCount(), 128u);
  MDF_DuplicateModifiers(owner_, nullptr);
  EXPECT_EQ(MDF_Overlay_QueueCount(), 0u);
  MDF_Overlay_DrawQueue();
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(Overlay, ACopyOwnsItsStoredBeams) {
  mdftool::Overlay v;
  v.mode = 3;
  v.beams = {{1, 2, 3, 0, 0, 1}};
  MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
  OBJ_tdst_GameObject* other = mdfdraw::NewOwner();
  others_.push_back(other);
  MDF_DuplicateModifiers(other, m);
  MDF_tdst_Modifier* copy = other->pst_Behaviour->pst_Modifiers.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Data(copy)->ul_Flags & MDF_C_Overlay_Copy);
  EXPECT_NE(Data(copy)->pst_Beams.get(), Data(m)->pst_Beams.get());
  // The original is destroyed before the copy is built, so a shared beam array would already be
  // gone at this point.
  MDF_DuplicateModifiers(owner_, nullptr);
  Build(copy);
  ASSERT_EQ(Data(copy)->ul_NbStored, 1u);
  EXPECT_EQ(Data(copy)->pst_Beams.get()[0].st_Start.z, 3.0f);
}

TEST_F(Overlay, CountsRaisedByAScriptGrowTheBuffers) {
  MDF_tdst_Modifier* m = Mode(0, 1, 1);
  Build(m);
  // The first Build sized the buffers for one beam and 4 points. The second needs 4 x 4 = 16 beams
  // and 64 points, so writing into the old buffers would overrun them.
  Data(m)->ul_CountA = 4;
  Data(m)->ul_CountB = 4;
  Build(m);
  EXPECT_EQ(Data(m)->ul_NbStored, 16u);
  EXPECT_EQ(Data(m)->pst_Geometry->l_NbPoints, 64);
}

TEST_F(Overlay, ANewOverlayHasItsDefaults) {
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner_, 23, nullptr);
  const MDF_tdst_Overlay* d = Data(m);
  EXPECT_EQ(d->ul_CountA, 1u);
  EXPECT_EQ(d->ul_CountB, 1u);
  // Indices 1 and 11, the amplitudes of the length and colour noise, start at 0, so a new overlay
  // has no such noise. Index 10, the colour factor before noise, starts at 1 and leaves the
  // colours whole.
  const float params[13] = {1, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(d->af_Param[i], params[i]) << i;
  EXPECT_EQ(d->aul_Colour[0], 0xFFFFFFFFu);
  EXPECT_EQ(d->aul_Colour[1], 0xFFFFFFFFu);
  EXPECT_EQ(d->aul_Colour[2], 0u);
  EXPECT_EQ(d->ul_MaterialKey, 0xFFFFFFFFu);
  EXPECT_EQ(d->b_Rebuild, 1u);
  // MDF_CreateModifier does not link the modifier into the owner's chain, so TearDown would not
  // reach it.
  MDF_Modifier_Delete(m);
}

TEST_F(Overlay, SkinnedPointsStartAtTheirWeightedBones) {
  // The drawn object's skeleton: bone 0 at (10, 0, 0), bone 1 at (0, 10, 0).
  OBJ_tdst_GameObject* shown = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
  others_.push_back(shown);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(shown));
  GRP_tdst_Group* skeleton = GRP_Create();
  const V at[2] = {{10, 0, 0}, {0, 10, 0}};
  for (const V& p : at) {
    OBJ_tdst_GameObject* bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    others_.push_back(bone);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(bone));
    OBJ_pst_GetAbsoluteMatrix(bone)->T = p;
    GRP_AddObject(skeleton, bone);
  }
  OBJ_pst_GetAnim(shown)->pst_Skeleton = skeleton;
  // The bones come from the object being displayed, not from the modifier's owner, which has no
  // skeleton here.
  dd_->pst_CurrentObject = shown;
  void* skin = MEM_AllocZeroed(16);  // any bone data
  frame_->p_Skin = skin;
  struct Case {
    u32 referenceBone;
    u32 beams;
  } cases[] = {{1, 2}, {2, 0}};  // a reference bone past the skeleton gives no beams
  for (const Case& c : cases) {
    mdftool::Overlay v;
    v.mode = 4;
    // countB is packed in this mode: the low half holds 1 to say that the reference is a bone, the
    // high half that bone's index.
    v.countB = 1 | (c.referenceBone << 16);  // the reference is a bone
    v.points = {mdftool::OverlayPoint{{1, 0, 0}, {0, 0, 0, 0}, {255, 0, 0, 0}},
                mdftool::OverlayPoint{{1, 0, 0}, {0, 7, 0, 0}, {255, 255, 0, 0}}};  // bone 7 is past the skeleton
    MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
    ASSERT_NE(m, nullptr);
    // The points are counted at load time, so this is 2 even for the case whose reference bone is
    // missing; only Build then yields no beams.
    ASSERT_EQ(Data(m)->ul_NbStored, 2u);
    Build(m);
    EXPECT_EQ(MDF_Overlay_QueueCount(), c.beams ? 1u : 0u) << c.referenceBone;
    if (!c.beams) continue;
    const MDF_tdst_OverlayBeam* b = Data(m)->pst_Beams.get();
    for (int k = 0; k < 2; ++k) {
      // Bone 0 moves the point (1, 0, 0) to (11, 0, 0), with weight 255 counting as full. The
      // second point gives the same result, so its missing bone adds nothing. The direction runs
      // from the reference bone at (0, 10, 0) to the start: (11, -10, 0), normalised.
      EXPECT_FLOAT_EQ(b[k].st_Start.x, 11.0f) << k;
      EXPECT_FLOAT_EQ(b[k].st_Direction.x, 11.0f / std::hypot(11.0f, 10.0f)) << k;
      EXPECT_FLOAT_EQ(b[k].st_Direction.y, -10.0f / std::hypot(11.0f, 10.0f)) << k;
    }
    MDF_Overlay_DrawQueue();
  }
  // Both borrowed pointers, the skin and the skeleton, are cleared by hand, so that TearDown does
  // not meet freed memory when it frees the frame and removes the shown object.
  frame_->p_Skin = nullptr;
  MEM_Free(skin);
  OBJ_pst_GetAnim(shown)->pst_Skeleton = nullptr;
  GRP_FreeGroupTable(skeleton);
}

// The noise is sampled at the beam's start x and y times a scale. With a noise value of 0.1 and
// amplitude -3, the length is 1.3 without the clock flag and 0.7 with it. Amplitudes of 40 and -40
// are both run, so whichever sign the noise has, one of them pushes the length down towards the
// floor at 0.
TEST_F(Overlay, LengthNoiseIsAddedWithoutSignUnlessClockedAndNeverBelowZero) {
  struct Case {
    u32 flags;
    float amplitude, clock;
  } cases[] = {{0, 3, 0}, {0, -3, 0}, {MDF_C_Overlay_ClockLength, 3, 1.5f}, {MDF_C_Overlay_ClockLength, -3, 1.5f},
               {MDF_C_Overlay_ClockLength, 40, 1.5f}, {MDF_C_Overlay_ClockLength, -40, 1.5f}};
  for (const Case& c : cases) {
    mdftool::Overlay v;
    v.mode = 3;
    v.flags = c.flags;
    v.beams = {{0.3f, 0.7f, 0, 0, 0, 1}};
    v.params[1] = c.amplitude;
    v.params[2] = 1.0f;
    MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
    // Set after Read and just before Build, which samples the clock. The draw that ends each pass
    // moves the clock on, so it must be set again every time.
    MDF_gf_OverlayClock = c.clock;
    Build(m);
    const float t = c.flags ? c.clock : 1.0f;
    const float at[2] = {0.3f * t, 0.7f * t};
    const float n = c.amplitude * MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, at);
    const float expected = std::max(0.0f, 1.0f + (c.flags ? n : std::fabs(n)));
    EXPECT_FLOAT_EQ(Data(m)->pst_Beams.get()[0].f_Length, expected) << c.flags << " " << c.amplitude;
    MDF_Overlay_DrawQueue();
  }
}

TEST_F(Overlay, ColourNoiseScalesTheBeamColours) {
  mdftool::Overlay v;
  v.mode = 3;
  v.beams = {{0.3f, 0.7f, 0, 1, 0, 0}};
  v.params[10] = 0.5f;
  v.params[11] = 0.8f;
  v.params[12] = 1.0f;
  MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
  Build(m);
  const float at[2] = {0.3f, 0.7f};
  // The factor is parameter 10 plus parameter 11 times the noise, held to 0..1. Parameter 12
  // scales the sample position and is 1 here, so the start's x and y are used as they are. First
  // and last corner must match: the noise is taken per beam, not per corner.
  float k = 0.5f + 0.8f * MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, at);
  k = std::clamp(k, 0.0f, 1.0f);
  const u32* colours = Data(m)->pst_Geometry->pul_Colors.get() + 1;
  EXPECT_EQ(colours[0], COLOR_Scale(0xFFFFFFFFu, k));
  EXPECT_EQ(colours[3], COLOR_Scale(0xFFFFFFFFu, k));
}

TEST_F(Overlay, SpritesAtEachBeamStartOrOneAtTheOrigin) {
  struct Case {
    u32 flags;
    V centre;  // of the last sprite
  } cases[] = {{MDF_C_Overlay_Sprites, {0.5f, 0.5f, 0}}, {MDF_C_Overlay_Sprites | MDF_C_Overlay_OneSprite, {0, 0, 0}}};
  for (const Case& c : cases) {
    MDF_tdst_Modifier* m = Mode(0, 1, 1, c.flags);
    Data(m)->aul_Colour[2] = 0xFF808080u;
    Build(m);
    const GRO_tdst_Geometry* g = Data(m)->pst_Geometry.get();
    ASSERT_EQ(g->l_NbPoints, 8);
    // Points 0 to 3 are the beam's and 4 to 7 the sprite's. A 1 x 1 grid starts its beam at (0.5,
    // 0.5), so the corners run from 0.4 to 0.6, or from -0.1 to 0.1 for the single sprite.
    const V* p = g->dst_Point.get();
    // The sprite's corners: centre -/+ 0.1 along the start edges' axes.
    EXPECT_FLOAT_EQ(p[4].x, c.centre.x - 0.1f);
    EXPECT_FLOAT_EQ(p[4].y, c.centre.y - 0.1f);
    EXPECT_FLOAT_EQ(p[7].x, c.centre.x + 0.1f);
    EXPECT_FLOAT_EQ(p[7].y, c.centre.y + 0.1f);
    EXPECT_EQ(g->pul_Colors.get()[1 + 7], 0xFF808080u);
    const GRO_tdst_Triangle* t = g->dst_Element.get()[1].dst_Triangle.get();
    // Sprite triangles index the point array shared with the beams, so their indices start after
    // the beam points, at 4.
    EXPECT_EQ(t[0].auw_Index[0], 4);
    EXPECT_EQ(t[1].auw_Index[2], 7);
    MDF_Overlay_DrawQueue();
  }
}

TEST_F(Overlay, OldSkinnedRecordsSkipTheirPointWords) {
  mdftool::Overlay v;
  v.version = 6;
  v.mode = 4;
  v.points = {mdftool::OverlayPoint{}, mdftool::OverlayPoint{}};
  v.dataId = 5;
  MDF_tdst_Modifier* m = Read(mdftool::OverlayData(v));
  ASSERT_NE(m, nullptr);
  // No points are kept from this version, but their words must still be stepped over. The data id
  // comes after them, so reading 5 shows that the cursor moved by the right amount.
  EXPECT_EQ(Data(m)->ul_NbStored, 0u);
  EXPECT_EQ(Data(m)->ul_DataId, 5u);
  v.count = 1000;  // more words than the record holds
  bool bad = false;
  EXPECT_EQ(Read(mdftool::OverlayData(v), nullptr, &bad), nullptr);
  EXPECT_TRUE(bad);
}

TEST_F(Overlay, TheMaterialReferenceIsHeldByEachOverlayAndGivenBack) {
  MDF_tdst_Modifier* m = Mode(0, 1, 1);
  GRO_tdst_Object* material = GRO_CreateEmpty(GRO_Cl_SingleMaterial);
  // This reference keeps the material alive after both overlays are gone, so that its count can
  // still be read.
  GRO_AddRefObject(material);  // the test's own
  Data(m)->pst_GraphicMaterial = material;
  EXPECT_EQ(MDF_GetGraphicObject(m), material);
  // Storing the pointer takes no reference by itself, yet destroying the overlay gives one back,
  // so the matching one is added by hand.
  GRO_AddRefObject(material);  // what the world's activation takes
  const i32 held = material->l_RefCount;
  OBJ_tdst_GameObject* other = mdfdraw::NewOwner();
  others_.push_back(other);
  MDF_DuplicateModifiers(other, m);
  EXPECT_EQ(material->l_RefCount, held + 1);
  EXPECT_EQ(MDF_GetGraphicObject(other->pst_Behaviour->pst_Modifiers.get()), material);
  MDF_DuplicateModifiers(other, nullptr);
  MDF_DuplicateModifiers(owner_, nullptr);
  // The copy took one and returned it, which brings the count back to held; destroying the first
  // overlay then takes it to held - 1.
  EXPECT_EQ(material->l_RefCount, held - 1);
  GRO_Release(material);
  // Other types hold no graphic object.
  MDF_tdst_Modifier* halo = MDF_CreateModifier(owner_, 32, nullptr);
  EXPECT_EQ(MDF_GetGraphicObject(halo), nullptr);
  MDF_Modifier_Delete(halo);
}

}  // namespace

}  // namespace mdf_overlay_test
