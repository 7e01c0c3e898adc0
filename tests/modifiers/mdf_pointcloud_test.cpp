// The surface point cloud (type 11): the distance fade and the pass choice,
// subdivision, the points a triangle gives (inner ones, shared edges once,
// jitter, colours), batches of 256 drawn once per layer, the path over a
// waypoint network and the view-angle level, stored forms and textures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/library/ai_obj.h"
#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "mdf/mdf_writer.h"
#include "mdf_draw_fixture.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

namespace mdf_pointcloud_test {

namespace {

using V = MATH_tdst_Vector;

struct Drawn {
  i32 count;
  float halfSize;
  float width;
  std::vector<V> points;
  std::vector<u32> colours;
};
std::vector<Drawn> g_drawn;

i32 RecordSprites(const void* list, const MATH_tdst_Vector* points) {
  const auto* s = static_cast<const GRO_tdst_SpriteElement*>(list);
  Drawn d{s->l_NbSprites, std::bit_cast<float>(s->ul_Param1), std::bit_cast<float>(s->ul_Param2), {}, {}};
  const GRO_tdst_StripPair* e = s->pst_Sprites.get();
  for (i32 i = 0; i < s->l_NbSprites; ++i) {
    d.points.push_back(points[e[i].uw_Point]);
    const u32* c = GRO_gst_VertexWork.pul_Colors;
    d.colours.push_back(c ? c[e[i].uw_Point] : 0);
  }
  g_drawn.push_back(d);
  return 0;
}

bool Near(const V& a, const V& b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

}  // namespace

class PointCloud : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drawn.clear();
    dd_ = mdfdraw::NewDisplay(0x1);
    dd_->st_Driver.DrawSprites = RecordSprites;
    GDI_DisplayListsInit();
    dd_->st_MatrixStack.pst_Top->T.z = 5.0f;
    owner_ = mdftest::NewObject(0, 0, 0, OBJ_C_IdentityFlag_Visu);
    owner_->uc_Fade = 255;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : linked_) {
      OBJ_tdst_NetworkLinks* parts = o->pst_Behaviour->pst_NetworkLinks.get();
      auto* entries = static_cast<OBJ_tdst_NetworkLinkEntry*>(parts->p_Entries.get());
      MEM_Free(entries[0].dst_Links.get());
      MEM_Free(entries);
      MEM_Free(parts);
      o->pst_Behaviour->pst_NetworkLinks = nullptr;
    }
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    MEM_Free(network_);
    MDF_DuplicateModifiers(owner_, nullptr);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
    if (v->pst_Material) GRO_Release(v->pst_Material);
    v->pst_Material = nullptr;
    v->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(owner_, 0);
    if (geometry_) {
      GRO_GeometryFree(geometry_);
      MEM_Free(geometry_);
    }
    GDI_DisplayListsReset();
    mdfdraw::FreeDisplay(dd_);
  }

  MDF_tdst_PointCloud* Add(const mdftool::PointCloud& p) {
    EXPECT_GT(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{11, 0, mdftool::PointCloudData(p)}})), 0);
    modifier_ = MDF_FindModifier(owner_, 11, true, 0);
    return static_cast<MDF_tdst_PointCloud*>(modifier_->p_Data.get());
  }
  // A cloud drawn in the main pass, without jitter.
  static mdftool::PointCloud Plain(i32 level) {
    mdftool::PointCloud p;
    p.flags = 0;
    p.subdivisions = level;
    return p;
  }
  // The geometry: points, one colour each, and elements of triangles
  // {material id, {i0, i1, i2, ...}}.
  GRO_tdst_Geometry* Geometry(const std::vector<V>& points, const std::vector<u32>& colours,
                              const std::vector<std::pair<i32, std::vector<u16>>>& elements) {
    geometry_ = GRO_GeometryCreate(static_cast<i32>(points.size()), 0, static_cast<i32>(elements.size()),
                                   static_cast<i32>(colours.size()));
    std::memcpy(geometry_->dst_Point.get(), points.data(), points.size() * sizeof(V));
    for (size_t i = 0; i < colours.size(); ++i) geometry_->pul_Colors.get()[1 + i] = colours[i];
    for (size_t e = 0; e < elements.size(); ++e) {
      GRO_tdst_Element& el = geometry_->dst_Element.get()[e];
      el.l_MaterialId = elements[e].first;
      el.l_NbTriangles = static_cast<i32>(elements[e].second.size() / 3);
      GRO_ElementAllocTriangles(&el);
      for (i32 t = 0; t < el.l_NbTriangles; ++t)
        for (int c = 0; c < 3; ++c) el.dst_Triangle.get()[t].auw_Index[c] = elements[e].second[3 * t + c];
    }
    return geometry_;
  }
  // The unit-4 right triangle (0, 0, 0), (4, 0, 0), (0, 4, 0) as given.
  GRO_tdst_Geometry* Corner(std::vector<u16> order = {0, 1, 2}) {
    return Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {}, {{0, order}});
  }
  void Draw() {
    OBJ_pst_GetVisual(owner_)->pst_GraphicObject = &geometry_->st_Header;
    dd_->pst_CurrentPoints = geometry_->dst_Point.get();
    dd_->pst_CurrentObject = owner_;
    MDF_ApplyGeometryModifiers(owner_);
    MDF_UnapplyGeometryModifiers(owner_);
  }
  // The points of the first layer's draws.
  std::vector<V> FirstLayerPoints() const {
    std::vector<V> out;
    for (size_t i = 0; i < g_drawn.size(); i += MDF_C_PointCloudLayers)
      out.insert(out.end(), g_drawn[i].points.begin(), g_drawn[i].points.end());
    return out;
  }
  OBJ_tdst_GameObject* Waypoint(float x, float y, float z) {
    OBJ_tdst_GameObject* o = mdftest::NewObject(x, y, z);
    objects_.push_back(o);
    return o;
  }
  void Link(OBJ_tdst_GameObject* from, WOR_tdst_Network* n, OBJ_tdst_GameObject* to) {
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLink)));
    link->pst_Target = to;
    entry->pst_Network = n;
    entry->dst_Links = link;
    entry->ul_NbLinks = 1;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    from->pst_Behaviour->pst_NetworkLinks = parts;
    linked_.push_back(from);
  }
  WOR_tdst_Network* Network(OBJ_tdst_GameObject* root) {
    network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
    network_->pst_Root = root;
    return network_;
  }

  // The owner's material: a multi-material whose sub-material i has one
  // layer with texture textures[i] and the level word 0x0123.
  GRO_tdst_MultiMaterial* GiveMaterials(const std::vector<i16>& textures) {
    GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi, static_cast<i32>(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i) {
      GRO_tdst_SingleMaterial* s = GRO_SingleMaterialCreate();
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      l->w_Texture = textures[i];
      l->uw_Level = 0x0123;
      l->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
      s->pst_FirstLayer = l;
      multi->dpst_SubMaterial.get()[i] = s;
    }
    GRO_AddRefObject(&multi->st_Header);
    OBJ_pst_GetVisual(owner_)->pst_Material = &multi->st_Header;
    return multi;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  GRO_tdst_Geometry* geometry_ = nullptr;
  MDF_tdst_Modifier* modifier_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<OBJ_tdst_GameObject*> linked_;
};

TEST_F(PointCloud, TheDistanceFadeAndThePassChoice) {
  Corner();
  struct Case {
    u8 fade;
    float visibility;
    u32 flags, state;
    bool drawn, queued;
  };
  // Fade x visibility below about 45.25 draws nothing; flag 0x01 draws
  // only in the secondary pass (else the owner is queued for it), without
  // it nothing draws in that pass.
  for (const Case& c : {Case{45, 1.0f, 0, 0, false, false}, Case{46, 1.0f, 0, 0, true, false},
                        Case{91, 0.5f, 0, 0, true, false}, Case{90, 0.5f, 0, 0, false, false},
                        Case{255, 0.17f, 0, 0, false, false}, Case{255, 1.0f, 1, 0, false, true},
                        Case{255, 1.0f, 1, 0x4, true, false}, Case{255, 1.0f, 0, 0x4, false, false}}) {
    SCOPED_TRACE(testing::Message() << int(c.fade) << " " << c.visibility << " " << c.flags << " " << c.state);
    MDF_DuplicateModifiers(owner_, nullptr);
    g_drawn.clear();
    mdftool::PointCloud p = Plain(2);
    p.visibility = c.visibility;
    p.flags = c.flags;
    Add(p);
    owner_->uc_Fade = c.fade;
    dd_->ul_DrawState = c.state;
    Draw();
    EXPECT_EQ(!g_drawn.empty(), c.drawn);
    EXPECT_EQ((dd_->ul_DrawState & GDI_Cul_DS_Queued) != 0, c.queued);
  }
}

TEST_F(PointCloud, LevelTwoGivesThreeInnerPointsAndEdgesByTheirIndexOrder) {
  struct Case {
    std::vector<u16> order;
    std::vector<V> points;
  };
  // Inner points in rows of i, then the edges whose far corner has the
  // lower index: P0-P2 for (0, 1, 2); P0-P1 and P1-P2 for (2, 1, 0).
  const Case cases[] = {
      {{0, 1, 2}, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}},
      {{2, 1, 0}, {{1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {1, 3, 0}, {2, 2, 0}, {3, 1, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order[0]);
    MDF_DuplicateModifiers(owner_, nullptr);
    if (geometry_) {
      GRO_GeometryFree(geometry_);
      MEM_Free(geometry_);
    }
    g_drawn.clear();
    Corner(c.order);
    Add(Plain(2));
    Draw();
    const std::vector<V> got = FirstLayerPoints();
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(Near(got[i], c.points[i])) << i << ": " << got[i].x << ", " << got[i].y;
  }
}

TEST_F(PointCloud, ASharedEdgeGetsItsPointsOnce) {
  // Two triangles over the square, sharing the diagonal 1-2.
  Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}}, {}, {{0, {0, 1, 2, 2, 1, 3}}});
  Add(Plain(2));
  Draw();
  const std::vector<V> got = FirstLayerPoints();
  EXPECT_EQ(got.size(), 15u);
  int onDiagonal = 0;
  for (const V& p : got) onDiagonal += std::fabs(p.x + p.y - 4.0f) < 1e-4f;
  EXPECT_EQ(onDiagonal, 3);
}

TEST_F(PointCloud, PointsTakeTheColourOfTheirPlace) {
  // Red grows along P0-P1, green along P0-P2; alpha falls by 0x10 a step
  // along P0-P1 (0x80 to 0x40) and rises by 0x10 along P0-P2 (to 0xC0).
  Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {0x80000000u, 0x400000FFu, 0xC000FF00u}, {{0, {0, 1, 2}}});
  Add(Plain(2));
  Draw();
  ASSERT_FALSE(g_drawn.empty());
  const Drawn& d = g_drawn[0];
  ASSERT_EQ(d.colours.size(), 6u);
  // (1, 1): a quarter of 255 in each (255 x 128 / 4 = 8160, >> 7 = 63).
  EXPECT_EQ(d.colours[0], 0x80003F3Fu);
  EXPECT_EQ(d.colours[1], 0x90007F3Fu);  // (1, 2)
  EXPECT_EQ(d.colours[2], 0x70003F7Fu);  // (2, 1)
  EXPECT_EQ(d.colours[3], 0x90003F00u);  // edge point (0, 1)
}

TEST_F(PointCloud, PointsOnTheFarEdgeBlendItsTwoCorners) {
  // The triangle (2, 1, 0) over black P0, red P1 and green P2: its edges
  // P0-P1 and P1-P2 are drawn, the latter from P1 toward P2.
  Geometry({{0, 4, 0}, {4, 0, 0}, {0, 0, 0}}, {0x8000FF00u, 0x800000FFu, 0x80000000u}, {{0, {2, 1, 0}}});
  Add(Plain(2));
  Draw();
  ASSERT_FALSE(g_drawn.empty());
  const Drawn& d = g_drawn[0];
  ASSERT_EQ(d.colours.size(), 9u);
  const std::vector<V> got = FirstLayerPoints();
  ASSERT_EQ(got.size(), 9u);
  // Red falls by a quarter at each step, green rises by one.
  const struct {
    V at;
    u32 colour;
  } edge[] = {{{3, 1, 0}, 0x80003FBFu}, {{2, 2, 0}, 0x80007F7Fu}, {{1, 3, 0}, 0x8000BF3Fu}};
  for (u32 j = 0; j < 3; ++j) {
    EXPECT_TRUE(Near(got[6 + j], edge[j].at)) << j;
    EXPECT_EQ(d.colours[6 + j], edge[j].colour) << j;
  }
}

TEST_F(PointCloud, JitterPicksItsRandomPairBySlot) {
  Corner();
  MDF_tdst_PointCloud* d = Add(Plain(2));
  d->f_JitterSpread = 1.0f;
  for (u32 k = 0; k < MDF_C_PointCloudBuffer; ++k) MDF_gaf_PointCloudRandom[k] = 0.01f * static_cast<float>(k);
  Draw();
  const std::vector<V> got = FirstLayerPoints();
  ASSERT_EQ(got.size(), 6u);
  // a = (1, 0, 0), b = (0, 1, 0): slot k moves by (R[k], R[k + 1]).
  const V lattice[6] = {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
  for (u32 k = 0; k < 6; ++k) {
    const V want{lattice[k].x + 0.01f * k, lattice[k].y + 0.01f * (k + 1), 0};
    EXPECT_TRUE(Near(got[k], want)) << k;
  }
}

TEST_F(PointCloud, BatchesOf256AreDrawnOncePerLayerWithItsSize) {
  Corner();
  mdftool::PointCloud p = Plain(5);  // 465 inner points and 31 on one edge
  p.pointSize = 0.5f;
  p.sizeFactor = 2.0f;
  p.flags = 0x04;
  for (int l = 0; l < 4; ++l) {
    p.layers[l].size = static_cast<float>(l + 1);
    p.layers[l].width = 0.25f * static_cast<float>(4 - l);
  }
  Add(p);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
  m->Sx = 4.0f;
  m->Sy = m->Sz = 1.0f;
  m->lType |= MATH_Ci_Scale;
  Draw();
  ASSERT_EQ(g_drawn.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(g_drawn[i].count, i < 4 ? 256 : 240) << i;
    // Half of 0.5 x the layer's factor x 2, over the x scale 4.
    EXPECT_FLOAT_EQ(g_drawn[i].halfSize, 0.5f * (0.5f * static_cast<float>(i % 4 + 1) * 2.0f / 4.0f)) << i;
    EXPECT_EQ(g_drawn[i].width, 0.25f * static_cast<float>(4 - i % 4)) << i;
  }
}

TEST_F(PointCloud, SubdivisionByEdgeSizeAndElementMask) {
  struct Case {
    i32 limit;
    float threshold;
    float edge1, edge2;
    i32 level;
  };
  // The smaller squared edge m, quartered per level until at most the
  // threshold.
  for (const Case& c : {Case{8, 1.0f, 4, 8, 2}, Case{8, 16.0f, 4, 8, 0}, Case{8, 4.0f, 4, 3, 1}, Case{1, 1.0f, 4, 4, 1},
                        Case{3, 0.0f, 4, 4, 3}, Case{8, 1.0f, 1.5f, 9, 1}}) {
    const V e1{c.edge1, 0, 0}, e2{0, c.edge2, 0};
    EXPECT_EQ(MDF_PointCloud_SubdivisionCount(c.limit, c.threshold, &e1, &e2), c.level)
        << c.limit << " " << c.threshold << " " << c.edge1 << " " << c.edge2;
  }
  // Edges of 4 and a size of 2: level 1 (no inner point, one edge point),
  // whatever the level asked; element 1 is masked out.
  Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {}, {{0, {0, 1, 2}}, {1, {0, 1, 2}}});
  mdftool::PointCloud p = Plain(6);
  p.subdivSize = 2.0f;
  p.elementMask = 0x1;
  Add(p);
  Draw();
  const std::vector<V> got = FirstLayerPoints();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(Near(got[0], V{0, 2, 0}));
  // Level 0 and triangles naming missing points give none.
  g_drawn.clear();
  static_cast<MDF_tdst_PointCloud*>(modifier_->p_Data.get())->l_Subdivisions = -3;
  Draw();
  EXPECT_TRUE(g_drawn.empty());
  geometry_->dst_Element.get()[0].dst_Triangle.get()[0].auw_Index[1] = 3;
  static_cast<MDF_tdst_PointCloud*>(modifier_->p_Data.get())->l_Subdivisions = 2;
  Draw();
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(PointCloud, ThePathOverANetworkBendsTheCloud) {
  // Waypoints at heights 1, 3 and 3 along x; the cloud 2 above the path.
  OBJ_tdst_GameObject* a = Waypoint(0, 0, 1);
  OBJ_tdst_GameObject* b = Waypoint(4, 0, 3);
  OBJ_tdst_GameObject* c = Waypoint(8, 0, 3);
  WOR_tdst_Network* n = Network(a);
  Link(a, n, b);
  Link(b, n, c);
  Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {}, {{0, {0, 1, 2}}});
  mdftool::PointCloud p = Plain(2);
  p.version = 10;
  p.pathHeight = 2.0f;
  p.pathMode = 1;
  MDF_tdst_PointCloud* d = Add(p);
  AI_EvalFunc_OBJSetModifierTarget_C(owner_, reinterpret_cast<OBJ_tdst_GameObject*>(n));
  EXPECT_EQ(d->pst_PathNetwork.get(), n);
  Draw();
  EXPECT_EQ(d->l_PathCount, 3);
  EXPECT_EQ(d->b_PathHasHeight, 1u);
  // Filled to 5 points with the last one; directions to the previous.
  EXPECT_EQ(d->ast_PathPoints[4].x, 8.0f);
  EXPECT_EQ(d->apst_PathObjects[4].get(), c);
  EXPECT_NEAR(d->ast_PathDirections[1].x, std::sqrt(0.8f), 1e-6f);
  // The centroid (4/3, 4/3, 0) projects onto the first segment at a sixth
  // of it (height 1 + 1/3): every point of the flat triangle is at that
  // plus 2.
  const float h = 1.0f + 2.0f / 6.0f + 2.0f;
  const std::vector<V> bent = FirstLayerPoints();
  ASSERT_EQ(bent.size(), 6u);
  for (const V& q : bent) EXPECT_NEAR(q.z, h, 1e-5f);
  // The built path stays while its count is set.
  *OBJ_pst_GetPosition(b) = V{4, 0, 9};
  Draw();
  EXPECT_EQ(d->ast_PathPoints[1].z, 3.0f);

  // A wave over the path: each corner's height moves by 0.5 cos(y).
  d->f_WaveAmplitude = 0.5f;
  d->f_WaveFrequency = 1.0f;
  d->f_WavePhase = 1.5707964f;
  g_drawn.clear();
  Draw();
  const std::vector<V> waved = FirstLayerPoints();
  ASSERT_EQ(waved.size(), 6u);
  // (1, 1): P0 + a + b, with P0 and P1 at y = 0 and P2 at y = 4.
  const float z0 = h + 0.5f * std::cos(0.0f), z2 = h + 0.5f * std::cos(4.0f);
  EXPECT_NEAR(waved[0].z, z0 + (z2 - z0) / 4.0f, 1e-4f);
  // Past the segments, the nearest point's height.
  const V beyond{20, 0, 0};
  EXPECT_EQ(MDF_PointCloud_NearestPathHeight(d, &beyond), 3.0f);
  // Within one segment: its projection's height; within both: the mean.
  const V side{2, 5, 2};
  EXPECT_NEAR(MDF_PointCloud_NearestPathHeight(d, &side), 2.0f, 1e-6f);
  const V both{4.2f, 0, -2};
  EXPECT_NEAR(MDF_PointCloud_NearestPathHeight(d, &both), (1.0f + 2.0f * 0.54f + 3.0f) / 2.0f, 1e-5f);
}

TEST_F(PointCloud, ANetworkWithoutUsableLinksDrawsTheCloudUnbent) {
  OBJ_tdst_GameObject* a = Waypoint(0, 0, 7);
  WOR_tdst_Network* n = Network(a);
  Geometry({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {}, {{0, {0, 1, 2}}});
  mdftool::PointCloud p = Plain(2);
  p.pathMode = 1;
  p.pathHeight = 2.0f;
  MDF_tdst_PointCloud* d = Add(p);
  struct Case {
    WOR_tdst_Network* network;
    const char* what;
  };
  // The first object without a link, an object given where a network is
  // expected, and no network at all.
  for (const Case& c : {Case{n, "no link"}, Case{reinterpret_cast<WOR_tdst_Network*>(a), "an object"},
                        Case{nullptr, "none"}}) {
    SCOPED_TRACE(c.what);
    g_drawn.clear();
    d->l_PathCount = -1;
    MDF_PointCloud_SetPathNetwork(modifier_, c.network);
    Draw();
    EXPECT_EQ(d->l_PathCount, 0);
    const std::vector<V> got = FirstLayerPoints();
    ASSERT_EQ(got.size(), 6u);
    for (const V& q : got) EXPECT_EQ(q.z, 0.0f);
  }
}

TEST_F(PointCloud, ANetworkLoopIsFollowedUpTo49Points) {
  OBJ_tdst_GameObject* a = Waypoint(0, 0, 0);
  OBJ_tdst_GameObject* b = Waypoint(1, 0, 0);
  WOR_tdst_Network* n = Network(a);
  Link(a, n, b);
  Link(b, n, a);
  mdftool::PointCloud p = Plain(2);
  MDF_tdst_PointCloud* d = Add(p);
  EXPECT_EQ(MDF_PointCloud_BuildPath(d, n), MDF_C_PointCloudPath);
  EXPECT_EQ(d->apst_PathObjects[48].get(), a);
  EXPECT_EQ(d->b_PathHasHeight, 0u);
}

TEST_F(PointCloud, TheViewAngleLevelGoesIntoEveryLayer) {
  Corner();
  GRO_tdst_MultiMaterial* multi = GiveMaterials({-1, -1});
  struct Case {
    float min, max;
    V view;
    u32 level;
  };
  // k = min + |Z| (max - min), clamped to [0, 1], Z of the view axis in
  // the owner's space.
  for (const Case& c : {Case{0.0f, 1.0f, {0, 0, 1}, 31}, Case{0.0f, 1.0f, {0, 1, 0}, 0},
                        Case{0.25f, 0.75f, {0, 0.6f, -0.8f}, 20}, Case{0.5f, 3.0f, {0, 0, 1}, 31},
                        Case{-1.0f, 0.0f, {0, 0, 1}, 0}}) {
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::PointCloud p = Plain(2);
    p.pathMode = 1;
    p.angleMin = c.min;
    p.angleMax = c.max;
    Add(p);
    dd_->st_Camera.st_Matrix.K = c.view;
    Draw();
    for (i32 i = 0; i < 2; ++i) {
      const u16 level = multi->dpst_SubMaterial.get()[i]->pst_FirstLayer->uw_Level;
      EXPECT_EQ(level >> 11, c.level) << c.min << " " << c.max;
      EXPECT_EQ(level & 0x7FFu, 0x123u);
    }
  }
}

TEST_F(PointCloud, StoredFormsByVersion) {
  for (u32 version = 0; version <= 10; ++version) {
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(testing::Message() << "version " << version << " big " << form);
      MDF_DuplicateModifiers(owner_, nullptr);
      mdftool::PointCloud p;
      p.version = version;
      p.pointSize = 0.5f;
      p.sizeFactor = 3.0f;
      p.pathHeight = 1.5f;
      p.subdivSize = 0.75f;
      p.subdivisions = 4;
      p.elementMask = 6;
      p.jitterSpread = 0.25f;
      p.layerBytes[2][5] = 9;
      p.layers[3] = {7, 2.0f, 3.0f, 4.0f};
      p.visibility = 0.5f;
      p.flags = 4;
      p.cameraOffset = -1.0f;
      p.pathMode = 1;
      p.wave[0] = 0.2f;
      p.wave[1] = 0.3f;
      p.wave[2] = 0.4f;
      p.wave[3] = 2.0f;
      p.stored[0] = 5.0f;
      p.stored[1] = 6.0f;
      p.stored[2] = 8.0f;
      p.angleMin = std::nanf("");
      p.angleMax = 0.6f;
      const mdftool::Bytes data = mdftool::PointCloudData(p, {false, form == 1});
      LOA_gb_BigEndianData = form;
      const i64 used = mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{11, 0, data}}, form == 1));
      LOA_gb_BigEndianData = 0;
      ASSERT_EQ(used, static_cast<i64>(8 + data.size()));
      auto* d = static_cast<MDF_tdst_PointCloud*>(MDF_FindModifier(owner_, 11, true, 0)->p_Data.get());
      EXPECT_EQ(d->f_PointSize, 0.5f);
      EXPECT_EQ(d->f_SizeFactor, 3.0f);
      EXPECT_EQ(d->f_PathHeight, version >= 1 ? 1.5f : 0.0f);
      EXPECT_EQ(d->f_SubdivSize, version >= 1 ? 0.75f : 0.0f);
      EXPECT_EQ(d->l_Subdivisions, version >= 1 ? 4 : 2);
      EXPECT_EQ(d->ul_ElementMask, version >= 2 ? 6u : 0xFFFFFFFFu);
      EXPECT_EQ(d->f_JitterSpread, version >= 3 ? 0.25f : 0.0f);
      EXPECT_EQ(d->ast_LayerBytes[2][5], version >= 4 ? 9 : 0);
      EXPECT_EQ(d->ast_Layers[3].ul_SubMaterial, version >= 5 ? 7u : 0u);
      EXPECT_EQ(d->ast_Layers[3].f_Size, version >= 5 ? 2.0f : 1.0f);
      EXPECT_EQ(d->ast_Layers[3].f_Param, version >= 5 ? 3.0f : 0.0f);
      EXPECT_EQ(d->ast_Layers[3].f_Width, version >= 5 ? 4.0f : 1.0f);
      EXPECT_EQ(d->ast_Layers[0].f_Size, 1.0f);
      EXPECT_EQ(d->f_Visibility, version >= 6 ? 0.5f : 1.0f);
      EXPECT_EQ(d->ul_Flags, version >= 7 ? 4u : 1u);
      EXPECT_EQ(d->f_CameraOffset, version >= 8 ? -1.0f : 0.0f);
      EXPECT_EQ(d->l_PathMode, version >= 9 ? 1u : 0u);
      EXPECT_EQ(d->f_AngleMax, version >= 9 ? 0.6f : 0.0f);
      EXPECT_EQ(d->f_WaveAmplitude, version >= 9 ? 0.2f : 0.0f);
      EXPECT_EQ(d->f_WavePhase, version >= 9 ? 0.3f : 0.0f);
      EXPECT_EQ(d->f_Param4, version >= 9 ? 0.4f : 0.0f);
      EXPECT_EQ(d->f_WaveFrequency, version >= 9 ? 2.0f : 0.0f);
      EXPECT_EQ(d->f_Param5, version >= 10 ? 5.0f : 0.0f);
      EXPECT_EQ(d->f_Param6, version >= 10 ? 6.0f : 0.0f);
      EXPECT_EQ(d->f_Param7, version >= 10 ? 8.0f : 0.0f);
      EXPECT_EQ(d->f_AngleMin, 0.0f);  // stored as no number
      EXPECT_EQ(d->l_PathCount, -1);
      EXPECT_EQ(d->l_LoadMarker, -1);
      EXPECT_EQ(d->p_MaterialOverride.word(), 0xFFFFFFFFu);
    }
  }
}

TEST_F(PointCloud, AHandWrittenVersionZeroRecordAndTheOverrideMarker) {
  // Editor word, version 0, point size 0.25, size factor 2.0, unused word.
  const mdftool::Bytes data = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0x40, 9, 9, 9, 9};
  ASSERT_EQ(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{11, 0, data}})), 8 + 20);
  modifier_ = MDF_FindModifier(owner_, 11, true, 0);
  auto* d = static_cast<MDF_tdst_PointCloud*>(modifier_->p_Data.get());
  EXPECT_EQ(d->f_PointSize, 0.25f);
  EXPECT_EQ(d->f_SizeFactor, 2.0f);
  EXPECT_EQ(d->l_Subdivisions, 2);
  EXPECT_EQ(d->ul_Flags, 1u);
  // The first drawing (in the secondary pass) turns the marker into null
  // and draws with the owner's material.
  Corner();
  dd_->ul_DrawState = 0x4;
  Draw();
  EXPECT_EQ(d->p_MaterialOverride.get(), nullptr);
  EXPECT_FALSE(g_drawn.empty());
}

TEST_F(PointCloud, EveryCreationRefillsTheSharedRandomTable) {
  plat::SRand(5);
  std::vector<float> want(MDF_C_PointCloudBuffer);
  for (float& r : want) r = static_cast<float>(plat::Rand() & 255) / 256.0f - 0.5f;
  plat::SRand(5);
  Add(Plain(2));
  for (u32 k = 0; k < MDF_C_PointCloudBuffer; ++k) {
    EXPECT_EQ(MDF_gaf_PointCloudRandom[k], want[k]) << k;
    EXPECT_GE(MDF_gaf_PointCloudRandom[k], -0.5f);
    EXPECT_LT(MDF_gaf_PointCloudRandom[k], 0.5f);
  }
}

TEST_F(PointCloud, TexturesOfTheLayersSubMaterials) {
  GiveMaterials({10, 11, 12});
  mdftool::PointCloud p = Plain(2);
  p.layers[0].subMaterial = 2;
  p.layers[1].subMaterial = 0x100;  // low byte 0
  p.layers[2].subMaterial = 7;      // past the sub-materials
  p.layers[3].subMaterial = 2;
  Add(p);
  std::vector<u8> used(64, 0);
  MDF_ListModifierTextures(owner_->pst_Behaviour->pst_Modifiers.get(), used.data());
  EXPECT_EQ(used[10], 1);
  EXPECT_EQ(used[11], 0);
  EXPECT_EQ(used[12], 1);
}

}  // namespace mdf_pointcloud_test
