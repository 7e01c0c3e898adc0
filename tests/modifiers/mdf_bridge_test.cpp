// The sagging bridge (type 29): its stored form, the line's step, the
// standers it carries and the landing sound, and the skin of the drawn
// geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "collision/col/col.h"
#include "engine/vcr/vcr.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "mdf/mdf_writer.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_bridge.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_bridge_test {

using mdftool::Bytes;
using V = MATH_tdst_Vector;

std::vector<std::pair<OBJ_tdst_GameObject*, u32>> gSounds;
i32 Watch(OBJ_tdst_GameObject* o, u32 sound) {
  gSounds.emplace_back(o, sound);
  return 1;
}

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    gSounds.clear();
    MDF_gpfn_BridgeSound = Watch;
    dd_ = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    GDI_gpst_CurrentDisplayData = dd_;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = nullptr;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
        auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
        v->pst_GraphicObject = nullptr;
        if (g) GRO_GeometryFree(g);
      }
      OBJ_GameObject_Remove(o, 0);
    }
    GDI_gpst_CurrentDisplayData = nullptr;
    MEM_Free(dd_);
    WOR_gpst_CurrentWorld = savedWorld_;
    MDF_gpfn_BridgeSound = savedSound_;
  }

  OBJ_tdst_GameObject* Object(float x = 0, float y = 0, float z = 0, u32 extra = 0) {
    objects_.push_back(mdftest::NewObject(x, y, z, extra));
    return objects_.back();
  }
  static i64 Read(OBJ_tdst_GameObject* o, const Bytes& data) {
    return mdftest::LoadChain(o, mdftool::WriteClosedChain({{29, 0, data}}));
  }
  static MDF_tdst_Modifier* Mod(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }

  // A bridge along Y on an owner at the origin: points every `spacing` from
  // y = 0, reinit done.
  MDF_tdst_Bridge* Make(u32 n, float spacing, float segment, mdftool::Bridge stored = {}) {
    owner_ = Object();
    stored.segmentLength = segment;
    stored.points.clear();
    for (u32 i = 0; i < n; ++i) stored.points.push_back({0, spacing * static_cast<float>(i), 0});
    EXPECT_GT(Read(owner_, mdftool::BridgeData(stored)), 0);
    MDF_Bridge_Reinit(Mod(owner_));
    return MDF_GetType29Data(owner_);
  }
  void Step(MDF_tdst_Bridge* d, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      MDF_Bridge_Integrate(d, owner_, 1.0f / 30.0f);
      MDF_Bridge_Constrain(d);
      MDF_Bridge_Standers(d, owner_);
    }
  }

  OBJ_tdst_GameObject* owner_ = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  WOR_tdst_World* savedWorld_ = nullptr;
  i32 (*savedSound_)(OBJ_tdst_GameObject*, u32) = MDF_gpfn_BridgeSound;
};

// ---------------------------------------------------------------------------
// Stored form.

TEST_F(Bridge, ReadsTheStoredLineAndSkins) {
  OBJ_tdst_GameObject* o = Object();
  mdftool::Bridge b;
  b.flags = 0;
  b.segmentLength = 0.5f;
  b.standerWeight = 7;
  b.windScale = 3;
  b.gravity[0] = 1.5f;
  b.gravity[1] = -2;
  b.points = {{0, 0.5f, 1}, {1, -0.5f, 1.25f}, {2, 0.75f, 1.5f}};
  b.vertexSkin = {{1, 0.25f}};
  b.meshSkin = {{0, 1}, {2, 0.5f}};
  const Bytes data = mdftool::BridgeData(b);
  EXPECT_EQ(Read(o, data), static_cast<i64>(data.size()) + 8);
  MDF_tdst_Bridge* d = MDF_GetType29Data(o);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ul_NbPoints, 3u);
  EXPECT_EQ(d->ul_Flags, 0u);
  EXPECT_EQ(d->f_SegmentLength, 0.5f);
  EXPECT_EQ(d->f_StanderWeight, 7.0f);
  EXPECT_EQ(d->f_WindScale, 3.0f);
  EXPECT_EQ(d->st_Gravity.x, 1.5f);
  EXPECT_EQ(d->st_Gravity.y, -2.0f);
  EXPECT_EQ(d->st_Gravity.z, -25.0f);
  const V rest[3] = {{0, 0.5f, 1}, {1, -0.5f, 1.25f}, {2, 0.75f, 1.5f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d->dst_RestPos.get()[i].x, rest[i].x) << i;
    EXPECT_EQ(d->dst_RestPos.get()[i].y, rest[i].y) << i;
    EXPECT_EQ(d->dst_RestPos.get()[i].z, rest[i].z) << i;
  }
  EXPECT_EQ(d->ul_NbVertexSkin, 1u);
  EXPECT_EQ(d->dst_VertexSkin.get()[0].uc_Point, 1u);
  EXPECT_EQ(d->dst_VertexSkin.get()[0].f_T, 0.25f);
  EXPECT_EQ(d->ul_NbMeshSkin, 2u);
  EXPECT_EQ(d->dst_MeshSkin.get()[0].uc_Point, 0u);
  EXPECT_EQ(d->dst_MeshSkin.get()[0].f_T, 1.0f);
  EXPECT_EQ(d->dst_MeshSkin.get()[1].uc_Point, 2u);
  EXPECT_EQ(d->dst_MeshSkin.get()[1].f_T, 0.5f);
  EXPECT_EQ(Mod(o)->ul_Flags & MDF_C_Flag_PassMask, 0u);  // geometry time
  u32 count = 0;
  EXPECT_EQ(MDF_GetType29Data(o, &count), d->dst_Pos.get());
  EXPECT_EQ(count, 3u);
}

// Written by hand: a non-zero marker is the whole record.
TEST_F(Bridge, ANonZeroMarkerIsFourBytes) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Read(o, Bytes{1, 0, 0, 0}), 12);
  MDF_tdst_Bridge* d = MDF_GetType29Data(o);
  EXPECT_EQ(d->ul_NbPoints, 0u);
  EXPECT_EQ(d->f_StanderWeight, 60.0f);
  EXPECT_EQ(d->ul_Flags, MDF_C_Bridge_AlongY);
  MDF_Bridge_Reinit(Mod(o));
  MDF_Bridge_Apply(Mod(o), nullptr);  // no line: nothing to step
}

TEST_F(Bridge, BadCountsRefuseTheRecord) {
  struct Case {
    const char* what;
    size_t points;
    i64 forced;
    size_t skins;
  } cases[] = {
      {"two points", 2, -1, 0},
      {"points past the data", 3, 0x20000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdftool::Bridge b;
    b.points.assign(c.points, {0, 0, 0});
    b.pointCount = c.forced;
    EXPECT_EQ(Read(Object(), mdftool::BridgeData(b)), -1);
  }
  // A skin count past the data.
  mdftool::Bridge b;
  b.points.assign(3, {0, 0, 0});
  Bytes data = mdftool::BridgeData(b);
  data.resize(data.size() - 8);
  for (u8 x : {0xFF, 0xFF, 0xFF, 0x0F}) data.push_back(x);
  EXPECT_EQ(Read(Object(), data), -1);
}

// ---------------------------------------------------------------------------
// The line.

TEST_F(Bridge, EndsNeverMoveAndARestingLineStaysAtRest) {
  MDF_tdst_Bridge* d = Make(5, 1, 1);
  d->st_Gravity = V{0, 0, 0};
  Step(d, 10);
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(d->dst_Pos.get()[i].y, static_cast<float>(i));
    EXPECT_FLOAT_EQ(d->dst_Pos.get()[i].z, 0);
  }
  d->st_Gravity = V{0, 0, -1000};
  d->f_SegmentLength = 3;
  Step(d, 20);
  EXPECT_LT(d->dst_Pos.get()[2].z, 0.0f);
  for (u32 i : {0u, 4u}) {
    EXPECT_EQ(d->dst_Pos.get()[i].y, static_cast<float>(i));
    EXPECT_EQ(d->dst_Pos.get()[i].z, 0.0f);
  }
}

// Coincident neighbours would divide by zero in each of the three segment
// rules: such segments are skipped.
TEST_F(Bridge, CoincidentPointsAreSkipped) {
  struct Case {
    const char* what;
    std::vector<float> ys;
  } cases[] = {
      {"first segment", {0, 0, 2, 3}},
      {"interior segment", {0, 1, 1, 3}},
      {"last segment", {0, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MDF_tdst_Bridge* d = Make(4, 1, 1);
    for (u32 i = 0; i < 4; ++i) d->dst_Pos.get()[i].y = c.ys[i];
    MDF_Bridge_Constrain(d);
    for (u32 i = 0; i < 4; ++i) EXPECT_TRUE(MATH_IsFiniteVector(&d->dst_Pos.get()[i])) << i;
  }
}

TEST_F(Bridge, SegmentLookup) {
  MDF_tdst_Bridge* d = Make(5, 1, 1);
  struct Case {
    float y;
    u32 segment;
    float fraction;
  } cases[] = {
      {0.0f, 5, 0},  // the first point's coordinate: outside
      {4.0f, 5, 0},  // the last point's
      {-1.0f, 5, 0},
      {0.25f, 0, 0.25f},
      {2.5f, 2, 0.5f},
      {3.0f, 3, 0.0f},
      {3.75f, 3, 0.75f},
  };
  for (const Case& c : cases) {
    float f = -1;
    const V at{0, c.y, 0};
    EXPECT_EQ(MDF_Bridge_FindSegment(d, &at, &f), c.segment) << c.y;
    if (c.segment < 5) {
      EXPECT_FLOAT_EQ(f, c.fraction) << c.y;
    }
  }
}

TEST_F(Bridge, StandersPushTheLineAndLandingPlaysOnce) {
  MDF_tdst_Bridge* d = Make(5, 1, 1);
  d->st_Gravity = V{0, 0, 0};
  OBJ_tdst_GameObject* hero = Object(0, 1.25f, 0);
  OBJ_tdst_GameObject* atEnd = Object(0, 4, 0);
  MDF_Bridge_AddStander(d, hero);
  MDF_Bridge_AddStander(d, atEnd);
  MDF_Bridge_Standers(d, owner_);
  // 60 split 3 : 1 between points 1 and 2; the one at the end pushes nothing.
  EXPECT_FLOAT_EQ(d->dst_Force.get()[1].z, -45.0f);
  EXPECT_FLOAT_EQ(d->dst_Force.get()[2].z, -15.0f);
  EXPECT_EQ(d->dst_Force.get()[4].z, 0.0f);
  ASSERT_EQ(gSounds.size(), 1u);
  EXPECT_EQ(gSounds[0].first, owner_);
  EXPECT_EQ(gSounds[0].second, 0x60068u);
  EXPECT_EQ(d->ul_NbStanders, 0u);
  EXPECT_EQ(d->ul_NbPrevStanders, 2u);
  // Standing on: no sound; the line carries the hero down with it.
  for (int i = 0; i < 5; ++i) {
    MDF_Bridge_AddStander(d, hero);
    Step(d);
  }
  EXPECT_EQ(gSounds.size(), 1u);
  EXPECT_LT(OBJ_pst_GetPosition(hero)->z, 0.0f);
  EXPECT_FLOAT_EQ(OBJ_pst_GetPosition(hero)->y, 1.25f);  // never along the line
  // Off the bridge for a step, then back: a new landing.
  Step(d);
  MDF_Bridge_AddStander(d, hero);
  Step(d);
  EXPECT_EQ(gSounds.size(), 2u);
}

TEST_F(Bridge, ASixthStanderIsIgnored) {
  MDF_tdst_Bridge* d = Make(3, 1, 1);
  for (int i = 0; i < 6; ++i) MDF_Bridge_AddStander(d, Object(0, 1, 0));
  EXPECT_EQ(d->ul_NbStanders, 5u);
  MDF_Bridge_Standers(d, owner_);
  EXPECT_EQ(gSounds.size(), 5u);
}

// A step outside a rewind keeps the current and previous positions apart
// (they swap only on the first step after a rewind).
TEST_F(Bridge, AStepSagsFromRest) {
  MDF_tdst_Bridge* d = Make(3, 1, 1);
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  EXPECT_LT(d->dst_Pos.get()[1].z, 0.0f);
  EXPECT_EQ(d->dst_PrevPos.get()[1].z, 0.0f);
  EXPECT_LT(d->dst_Displacement.get()[1].z, 0.0f);
  EXPECT_FLOAT_EQ(d->f_StepTime, 1.0f / 30.0f);
  // Deactivated: no step.
  const float z = d->dst_Pos.get()[1].z;
  Mod(owner_)->ul_Flags |= MDF_C_Flag_ObjectDeactivated;
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  EXPECT_EQ(d->dst_Pos.get()[1].z, z);
}

// ---------------------------------------------------------------------------
// The skin.

// The drawn vertices move by the blended displacement; entries at the last
// point or past the line, and vertices past the skin table, stay.
TEST_F(Bridge, SkinMovesOnlyVerticesWithASegment) {
  mdftool::Bridge b;
  b.vertexSkin = {{0, 0.5f}, {1, 1}, {2, 0}, {7, 0}};
  MDF_tdst_Bridge* d = Make(3, 1, 1, b);
  d->st_Gravity = V{0, 0, 0};
  d->dst_Pos.get()[1].z = -2;
  d->dst_PrevPos.get()[1].z = -2;
  d->dst_Pos.get()[1].y = 1.5f;  // along the line: not a displacement
  GRO_tdst_Geometry* g = GRO_GeometryCreate(5, 0, 0, 0);
  for (i32 i = 0; i < 5; ++i) g->dst_Point.get()[i] = V{0, 0, 10};
  dd_->pst_CurrentObject = owner_;
  dd_->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
  dd_->pst_CurrentPoints = g->dst_Point.get();
  MDF_Bridge_Apply(Mod(owner_), &g->st_Header);
  const V* drawn = dd_->pst_CurrentPoints;
  // The constraint pulls point 1 back a little; read the displacement.
  const float z1 = d->dst_Displacement.get()[1].z;
  EXPECT_LT(z1, 0.0f);
  EXPECT_EQ(d->dst_Displacement.get()[1].y, 0.0f);
  EXPECT_FLOAT_EQ(drawn[0].z, 10 + 0.5f * z1);
  EXPECT_FLOAT_EQ(drawn[1].z, 10);   // t = 1 on segment 1: point 2
  EXPECT_FLOAT_EQ(drawn[2].z, 10);   // the last point has no segment
  EXPECT_FLOAT_EQ(drawn[3].z, 10);   // past the line
  EXPECT_FLOAT_EQ(drawn[4].z, 10);   // past the table
  EXPECT_EQ(g->dst_Point.get()[0].z, 10.0f);  // the stored geometry is untouched
  GRO_GeometryFree(g);
}

void ExpectVec(const V& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// The collision object rides on the line too: a mesh's vertices move from
// their saved copy, and both ends of its orientable edges from their saved
// places, whatever the collision object's shape; plain edges and ends off
// the line stay.
TEST_F(Bridge, CollisionMeshAndEdgesFollowTheLine) {
  for (const u8 type : {u8{5}, u8{1}}) {
    SCOPED_TRACE(type);
    mdftool::Bridge b;
    b.meshSkin = {{0, 0.5f}};
    MDF_tdst_Bridge* d = Make(3, 1, 1, b);
    owner_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
    COL_tdst_CobSet* set = COL_CreateCobSet(owner_);
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uc_Type = type;
    cob->uw_Refs = 1;
    COL_tdst_CobMesh* mesh = nullptr;
    if (type == 5) {
      mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
      mesh->ul_NbVertices = 1;
      mesh->dst_Vertices = static_cast<V*>(MEM_AllocZeroed(sizeof(V)));
      mesh->dst_Vertices.get()[0] = V{0, 0.5f, 1};
      cob->p_Shape = mesh;
    } else {
      auto* holder = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
      holder->p_Geometry = MEM_AllocZeroed(sizeof(COL_tdst_BoxShape));
      cob->p_Shape = holder;
    }
    auto* list = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
    auto* events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(2 * sizeof(P32<COL_CLineEvent>)));
    auto* edge = static_cast<COL_COrientableLineEvent*>(COL_NewLineEvent(COL_C_LineEventOrientable));
    edge->st_A = edge->st_SavedA = V{0, 0.5f, 1};
    edge->st_B = edge->st_SavedB = V{0, 5, 1};  // past the line's end
    COL_CLineEvent* plain = COL_NewLineEvent(COL_C_LineEventPlain);
    plain->st_A = V{0, 0.5f, 1};
    events[0] = edge;
    events[1] = plain;
    list->ul_Count = 2;
    list->dpst_Events = events;
    cob->pst_LineEvents = list;
    auto* table = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(sizeof(P32<COL_tdst_Cob>)));
    table[0] = cob;
    set->dpst_Cobs = table;
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 0xFF;

    d->st_Gravity = V{0, 0, 0};
    d->dst_Pos.get()[1].z = d->dst_PrevPos.get()[1].z = -2;
    GRO_tdst_Geometry* g = GRO_GeometryCreate(1, 0, 0, 0);
    dd_->pst_CurrentObject = owner_;
    dd_->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
    dd_->pst_CurrentPoints = g->dst_Point.get();
    // Where the line lies under a place now: the end or vertex is its saved
    // place plus the displacement blended there.
    auto under = [&](const V& at) {
      float f = 0;
      const u32 i = MDF_Bridge_FindSegment(d, &at, &f);
      EXPECT_EQ(i, 0u);
      const V* D = d->dst_Displacement.get();
      return at.z + D[0].z + (D[1].z - D[0].z) * f;
    };
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step);
      MDF_Bridge_Apply(Mod(owner_), &g->st_Header);
      EXPECT_NE(d->dst_Displacement.get()[1].z, 0.0f);
      ExpectVec(edge->st_A, 0, 0.5f, under(edge->st_SavedA));
      ExpectVec(edge->st_B, 0, 5, 1);
      ExpectVec(edge->st_SavedA, 0, 0.5f, 1);
      ExpectVec(plain->st_A, 0, 0.5f, 1);
      if (mesh) {
        ASSERT_NE(mesh->dst_SavedVertices.get(), nullptr);
        ExpectVec(mesh->dst_SavedVertices.get()[0], 0, 0.5f, 1);
        EXPECT_NEAR(mesh->dst_Vertices.get()[0].z, 1 + 0.5f * d->dst_Displacement.get()[1].z, 1e-5f);
      }
    }
    GRO_GeometryFree(g);
  }
}

// While the recorder rewinds the line holds still and keeps no speed; the
// first step after it trades the positions with the previous ones.
TEST_F(Bridge, ARewindFreezesTheLineAndTheStepAfterSwaps) {
  MDF_tdst_Bridge* d = Make(3, 1, 1);
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  const V pos = d->dst_Pos.get()[1];
  VCR_gpst_Recorder = VCR_Create();
  VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  ExpectVec(d->dst_Pos.get()[1], pos.x, pos.y, pos.z);
  ExpectVec(d->dst_PrevPos.get()[1], pos.x, pos.y, pos.z);
  VCR_gpst_Recorder->l_State = VCR_C_Off;
  MDF_Bridge_Apply(Mod(owner_), nullptr);
  // The step moved the point on, then the swap put it back.
  ExpectVec(d->dst_Pos.get()[1], pos.x, pos.y, pos.z);
  EXPECT_LT(d->dst_PrevPos.get()[1].z, pos.z);
  VCR_Destroy(VCR_gpst_Recorder);
  VCR_gpst_Recorder = nullptr;
}

}  // namespace mdf_bridge_test
