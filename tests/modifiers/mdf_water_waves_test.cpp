// Water waves (type 17): the colour table, the integer step and its slopes,
// the mask, disturbances pushed by drawn objects, the update list, the
// stored form and the upload request the PC driver does not serve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"
#include "platform/debug_output.h"

namespace mdf_water_waves_test {

using V = MATH_tdst_Vector;

class WaterWaves : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    MDF_gpst_WaterList = nullptr;
    owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
    modifier = MDF_CreateModifier(owner, 17, nullptr);
    d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
  }
  void TearDown() override {
    MDF_Modifier_Delete(modifier);
    MDF_gpst_WaterList = nullptr;
  }
  // The simulation at a size, as the first update makes it.
  void Grid(u32 w, u32 h) {
    auto* block = static_cast<u8*>(MEM_AllocZeroed(5 * w * h));
    d->ul_Width = w;
    d->ul_Height = h;
    d->pw_Previous = reinterpret_cast<i16*>(block);
    d->pw_Current = reinterpret_cast<i16*>(block) + w * h;
    d->puc_Slopes = block + 4 * w * h;
    d->pul_Colors = static_cast<u32*>(MEM_AllocZeroed(4 * w * h));
  }
  i16& P(u32 x, u32 y) { return d->pw_Previous.get()[y * d->ul_Width + x]; }
  i16& C(u32 x, u32 y) { return d->pw_Current.get()[y * d->ul_Width + x]; }

  OBJ_tdst_GameObject* owner = nullptr;
  MDF_tdst_Modifier* modifier = nullptr;
  MDF_tdst_WaterWaves* d = nullptr;
};

TEST_F(WaterWaves, ColourTable) {
  for (int b : {0, 64, 128, 192}) EXPECT_EQ(MDF_gaul_WaterColors[b], 0u) << b;
  for (int b : {32, 96, 160, 224}) EXPECT_EQ(MDF_gaul_WaterColors[b] >> 24, 255u) << b;
  for (int b : {160, 224}) EXPECT_EQ(MDF_gaul_WaterColors[b] & 0xFFFFFF, 0x808080u) << b;
  for (int b : {32, 96}) EXPECT_EQ(MDF_gaul_WaterColors[b] & 0xFFFFFF, 0u) << b;
}

TEST_F(WaterWaves, SlopesOfNeighbouringHeights) {
  // The heights before the step become the slopes: h[i] - h[i + 1].
  struct Case {
    i16 a, b;
    u8 slope;
  };
  for (const Case& c : {Case{0, 0, 128}, Case{64, 0, 129}, Case{0, 64, 127}, Case{0, 1, 127}, Case{-8192, 8192, 128}}) {  // the last: -256 + 128, low 8 bits
    MDF_Modifier_Delete(modifier);
    modifier = MDF_CreateModifier(owner, 17, nullptr);
    d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
    Grid(4, 4);
    C(1, 1) = c.a;
    C(2, 1) = c.b;
    MDF_Water_Step(d);
    EXPECT_EQ(d->puc_Slopes.get()[1 * 4 + 1], c.slope) << c.a << " " << c.b;
    EXPECT_EQ(d->pul_Colors.get()[5], MDF_gaul_WaterColors[c.slope]);
  }
  // A flat grid: 128 everywhere, transparent black.
  MDF_Modifier_Delete(modifier);
  modifier = MDF_CreateModifier(owner, 17, nullptr);
  d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
  Grid(8, 8);
  MDF_Water_Step(d);
  for (u32 i = 0; i < 64; ++i) {
    EXPECT_EQ(d->puc_Slopes.get()[i], 128);
    EXPECT_EQ(d->pul_Colors.get()[i], 0u);
  }
}

TEST_F(WaterWaves, StepDampsWithAnArithmeticShiftAndClamps) {
  struct Case {
    i32 n, out;
  };
  // One inner cell: n = -P before the damping.
  for (const Case& c : {Case{-1, 0}, Case{255, 255}, Case{256, 255}, Case{-256, -255}, Case{20000, 8192},
                        Case{-20000, -8192}}) {
    MDF_Modifier_Delete(modifier);
    modifier = MDF_CreateModifier(owner, 17, nullptr);
    d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
    Grid(3, 3);
    i16* written = d->pw_Previous.get();
    if (c.n > 8192 || c.n < -8192) {
      // Through the neighbours: (4 x v) >> 1.
      const i16 v = static_cast<i16>(c.n / 2);
      C(1, 0) = C(1, 2) = C(2, 1) = v;  // cleared first except the right border
      C(2, 1) = v;
      P(1, 1) = static_cast<i16>(-v);
    } else {
      P(1, 1) = static_cast<i16>(-c.n);
    }
    MDF_Water_Step(d);
    EXPECT_EQ(d->pw_Current.get(), written);  // the arrays traded places
    EXPECT_EQ(written[4], c.out) << c.n;
  }
}

// Grids taller than wide and wider than tall: the neighbours above and
// below are one row (the width) away, never the height.
TEST_F(WaterWaves, OneRaisedCellSpreadsToItsFourNeighboursOnAGridNotSquare) {
  for (u32 w : {4u, 6u}) {
    const u32 h = w == 4 ? 5u : 4u;
    MDF_Modifier_Delete(modifier);
    modifier = MDF_CreateModifier(owner, 17, nullptr);
    d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
    Grid(w, h);
    C(2, 2) = 100;
    MDF_Water_Step(d);
    // (100 >> 1) less its 256th on each neighbour inside the borders:
    // (3, 2) is on the right border of the 4-wide grid, (2, 3) on the
    // bottom border of the 4-tall one.
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x) {
        const bool inner = x >= 1 && x + 1 < w && y >= 1 && y + 1 < h;
        const bool next = inner && ((x == 2 && (y == 1 || y == 3)) || (y == 2 && (x == 1 || x == 3)));
        EXPECT_EQ(C(x, y), next ? 50 : 0) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

TEST_F(WaterWaves, NarrowGridsZeroTheirBordersAndStillMakeTheImage) {
  for (u32 w : {1u, 2u}) {
    for (u32 h : {1u, 2u, 5u}) {
      MDF_Modifier_Delete(modifier);
      modifier = MDF_CreateModifier(owner, 17, nullptr);
      d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
      Grid(w, h);
      for (u32 i = 0; i < w * h; ++i) d->pw_Current.get()[i] = d->pw_Previous.get()[i] = 100;
      MDF_Water_Step(d);
      for (u32 x = 0; x < w; ++x) {
        EXPECT_EQ(d->pw_Current.get()[x], 0);
        EXPECT_EQ(d->pw_Previous.get()[(h - 1) * w + x], 0);
      }
      // The last pixel compares with 0 after the last cell.
      EXPECT_EQ(d->puc_Slopes.get()[w * h - 1], 128);
      EXPECT_EQ(d->pul_Colors.get()[w * h - 1], MDF_gaul_WaterColors[128]);
    }
  }
}

TEST_F(WaterWaves, MaskClearsItsCellsAndStopsAtTheEndOfItsColumns) {
  mdftool::WaterWaves w;
  w.mask = true;
  w.rowCounts = {0, 2, 5, 0};
  w.columns = {1, 9, 2};  // 9 is past the width; row 2 asks for more than is left
  mdftool::Bytes b = mdftool::WaterWavesData(w);
  LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
  ASSERT_EQ(MDF_Water_Load(modifier, &cur), 16u + 4 + 3);
  Grid(4, 4);
  for (u32 i = 0; i < 16; ++i) d->pw_Previous.get()[i] = 7;
  MDF_Water_ApplyMask(d);
  EXPECT_EQ(P(1, 1), 0);
  EXPECT_EQ(P(2, 2), 0);
  EXPECT_EQ(P(3, 1), 7);
  int cleared = 0;
  for (u32 i = 0; i < 16; ++i) cleared += d->pw_Previous.get()[i] == 0;
  EXPECT_EQ(cleared, 2);
  // A mask of another height is not used.
  d->ul_Height = 3;
  d->pw_Previous.get()[5] = 7;
  MDF_Water_ApplyMask(d);
  EXPECT_EQ(P(1, 1), 7);
  d->ul_Height = 4;
}

TEST_F(WaterWaves, StoredForm) {
  struct Case {
    mdftool::WaterWaves w;
    i64 used;  // -1: refused
  };
  mdftool::WaterWaves none, mask, tooManyRows, tooManyCells, empty;
  mask.mask = true;
  mask.rowCounts = {1, 2, 3};
  mask.columns = {4, 5};
  tooManyRows = mask;
  tooManyRows.rows = 0xFFFFFFF0;
  tooManyCells = mask;
  tooManyCells.cells = 3;
  empty.mask = true;
  for (const Case& c : {Case{none, 8}, Case{mask, 21}, Case{tooManyRows, -1}, Case{tooManyCells, -1}, Case{empty, 16}}) {
    for (bool big : {false, true}) {
      mdftool::Bytes b = mdftool::WaterWavesData(c.w, {false, big});
      LOA_gb_BigEndianData = big;
      LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
      const u32 used = MDF_Water_Load(modifier, &cur);
      if (c.used < 0) {
        EXPECT_TRUE(cur.b_Bad);
      } else {
        EXPECT_FALSE(cur.b_Bad);
        EXPECT_EQ(used, static_cast<u32>(c.used));
        EXPECT_EQ(cur.Left(), 0u);
      }
    }
  }
  LOA_gb_BigEndianData = 0;
  // A copy has its own mask arrays.
  mdftool::Bytes b = mdftool::WaterWavesData(mask);
  LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
  MDF_Water_Load(modifier, &cur);
  MDF_tdst_Modifier* copy = MDF_CreateModifier(owner, 17, d);
  auto* cd = static_cast<MDF_tdst_WaterWaves*>(copy->p_Data.get());
  EXPECT_EQ(cd->ul_MaskRows, 3u);
  EXPECT_NE(cd->puc_MaskColumns.get(), d->puc_MaskColumns.get());
  EXPECT_EQ(cd->puc_MaskColumns.get()[1], 5);
  MDF_Modifier_Delete(copy);
}

TEST_F(WaterWaves, DrawnObjectsStampNestedSquares) {
  Grid(16, 16);
  // The surface spans (0..16, 0..16) in the plane z = 0.
  const V u = {16, 0, 0}, v = {0, 16, 0}, o = {0, 0, 0};
  MDF_Water_SetFrame(d, &u, &v, &o);
  MDF_Water_Unapply(modifier, nullptr);
  ASSERT_EQ(MDF_gpst_WaterList.get(), d);
  OBJ_tdst_GameObject* wader =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(wader));
  GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 0, 0);
  g->dst_Point.get()[0] = {8.2f, 8.2f, 0.05f};
  g->dst_Point.get()[1] = {8.8f, 8.8f, -0.05f};
  g->dst_Point.get()[2] = {8.5f, 8.5f, 3.0f};  // off the plane: not counted
  MDF_Water_Disturb(wader, &g->st_Header);
  // Mean (8.5, 8.5): cell (8, 8).
  EXPECT_EQ(P(8, 8), 4 * 256);
  EXPECT_EQ(C(8, 8), -4 * 256);
  EXPECT_EQ(P(9, 8), 4 * 256);
  EXPECT_EQ(P(12, 8), 256);
  EXPECT_EQ(P(4, 4), 256);
  EXPECT_EQ(P(13, 8), 0);
  // The owner never disturbs its own water; points outside the square do nothing.
  MDF_Water_Disturb(owner, &g->st_Header);
  EXPECT_EQ(P(8, 8), 4 * 256);
  for (i32 i = 0; i < 3; ++i) g->dst_Point.get()[i] = {20.0f + i, 3.0f, 0.0f};
  MDF_Water_Disturb(wader, &g->st_Header);
  EXPECT_EQ(P(8, 8), 4 * 256);
  // A cell near the edge wraps round.
  g->dst_Point.get()[0] = g->dst_Point.get()[1] = g->dst_Point.get()[2] = {0.5f, 0.5f, 0.0f};
  MDF_Water_Disturb(wader, &g->st_Header);
  EXPECT_EQ(P(0, 0), 4 * 256);
  EXPECT_EQ(P(15, 15), 4 * 256);  // distance 1 across both edges
  EXPECT_EQ(P(12, 0), 256);       // distance 4
  EXPECT_EQ(P(3, 3), 2 * 256);
  GRO_GeometryFree(g);
  OBJ_GameObject_Remove(wader, 0);
}

TEST_F(WaterWaves, UndrawnSurfaceLeavesTheList) {
  MDF_Water_Unapply(modifier, nullptr);
  MDF_Water_Unapply(modifier, nullptr);  // listed once
  EXPECT_EQ(MDF_gpst_WaterList.get(), d);
  EXPECT_EQ(d->pst_NextWater.get(), nullptr);
  MDF_Water_UpdateAll();  // drawn: stays, its mark cleared
  EXPECT_EQ(MDF_gpst_WaterList.get(), d);
  EXPECT_FALSE(d->ul_Flags & MDF_C_WaterWaves_Drawn);
  MDF_Water_UpdateAll();  // not drawn since: out
  EXPECT_EQ(MDF_gpst_WaterList.get(), nullptr);
  EXPECT_FALSE(d->ul_Flags & MDF_C_WaterWaves_Listed);
  // Without a known grid texture it is never simulated.
  EXPECT_FALSE(MDF_Water_Update(d));
  EXPECT_EQ(d->pw_Previous.get(), nullptr);
}

TEST_F(WaterWaves, PCDriverAnswersTheUploadWithAWarning) {
  GDI_tdst_DisplayData* pc = GDI_CreateDisplayData();
  ASSERT_EQ(GDI_InstallPCDriver(pc), 1);
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = pc;
  std::string seen;
  plat::SetDebugSink([&](const char* t) { seen += t; });
  Grid(4, 4);
  MDF_Water_Step(d);
  plat::SetDebugSink({});
  GDI_gpst_CurrentDisplayData = saved;
  GDI_DestroyDisplayData(pc);
  EXPECT_NE(seen.find("Unsupported request id (0x00000025)"), std::string::npos) << seen;
}

// Drawn with a planar-projected layer whose texture the list knows: the
// frame follows the owner's axes, the next update builds the grid at the
// texture's size and hands the image to the driver for that texture; a
// palettized texture targets itself and takes its grid from its base.
TEST_F(WaterWaves, DrawnSurfaceSimulatesAtItsTextureSize) {
  TEX_InitList();
  const i16 grid = TEX_AddTexture(0x7100);
  const i16 shown = TEX_AddTexture(0x7101);
  TEX_GetTexture(grid)->w_Palette = 16;  // width
  TEX_GetTexture(grid)->w_Base = 8;      // height
  TEX_GetTexture(shown)->uw_Flags |= 0x40;
  TEX_GetTexture(shown)->w_Base = grid;
  auto* layer = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
  layer->w_Texture = shown;
  layer->ul_Flags = 6u << 20;  // planar
  layer->uw_Level = 2 << 4;    // along X and Y
  auto* material = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
  GRO_Init(&material->st_Header, GRO_Cl_SingleMaterial);
  material->pst_FirstLayer = layer;
  OBJ_pst_GetVisual(owner)->pst_Material = &material->st_Header;
  OBJ_pst_GetAbsoluteMatrix(owner)->T = V{1, 2, 3};

  struct Upload {
    int count = 0;
    u16 texture = 0;
    u32 first = 0;
  };
  static Upload seen;
  seen = {};
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  dd->st_Driver.Request = [](u32 id, uintptr_t arg) -> u32 {
    if (id != MDF_C_Request_UploadPixels) return 0;
    const auto* up = reinterpret_cast<const MDF_tdst_WaterUpload*>(arg);
    ++seen.count;
    seen.texture = up->w_Texture;
    seen.first = up->pul_Pixels[0];
    return 1;
  };
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = dd;
  MDF_Water_Unapply(modifier, nullptr);
  EXPECT_TRUE(d->ul_Flags & MDF_C_WaterWaves_GridKnown);
  EXPECT_EQ(d->w_GridTexture, static_cast<u16>(grid));
  EXPECT_EQ(d->w_TargetTexture, static_cast<u16>(shown));
  EXPECT_FLOAT_EQ(d->st_AxisU.x, 1.0f);
  EXPECT_FLOAT_EQ(d->st_AxisV.y, 1.0f);
  EXPECT_FLOAT_EQ(d->st_Origin.z, 3.0f);
  MDF_Water_UpdateAll();
  EXPECT_EQ(d->ul_Width, 16u);
  EXPECT_EQ(d->ul_Height, 8u);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.texture, static_cast<u16>(shown));
  EXPECT_EQ(seen.first, MDF_gaul_WaterColors[128]);
  // A scaled and offset layer: the axes over the scales, the origin moved
  // back by the offsets (u scale 2; v scale 4, offset 0.25 x 4 = 1).
  GRO_PackedUVSetScale(&layer->ul_UVWordU, 2.0f);
  GRO_PackedUVSetScale(&layer->ul_UVWordV, 4.0f);
  GRO_PackedUVSetOffset(&layer->ul_UVWordV, 0.25f);
  float t[6];
  GRO_MaterialLayerGetUVTransform(layer, t);
  ASSERT_FLOAT_EQ(t[0], 2.0f);
  ASSERT_FLOAT_EQ(t[3], 4.0f);
  ASSERT_FLOAT_EQ(t[5], 1.0f);
  MDF_Water_FindTexture(d, owner);
  EXPECT_FLOAT_EQ(d->st_AxisU.x, 0.5f);
  EXPECT_FLOAT_EQ(d->st_AxisV.y, 0.25f);
  EXPECT_FLOAT_EQ(d->st_AxisV.z, 0.0f);
  EXPECT_FLOAT_EQ(d->st_Origin.x, 1.0f);
  EXPECT_FLOAT_EQ(d->st_Origin.y, 1.75f);
  EXPECT_FLOAT_EQ(d->st_Origin.z, 3.0f);
  // Mapped through the owner's matrix (mapping source 1), the owner turned a
  // quarter about Z: the frame follows the owner's matrix twice over (a half
  // turn); the diagonal axis takes the mapping matrix's own axes; without a
  // mapping the diagonal axis keeps the last frame.
  GRO_PackedUVSetScale(&layer->ul_UVWordU, 1.0f);
  GRO_PackedUVSetScale(&layer->ul_UVWordV, 1.0f);
  GRO_PackedUVSetOffset(&layer->ul_UVWordV, 0.0f);
  MATH_tdst_Matrix* om = OBJ_pst_GetAbsoluteMatrix(owner);
  om->I = V{0, 1, 0};
  om->J = V{-1, 0, 0};
  om->lType |= MATH_Ci_Rotation;
  struct FrameCase {
    u16 level;
    V u, v;
  };
  const float h = 0.70710677f, t3 = 0.57735026f;
  const FrameCase frames[] = {
      {2 << 4, {0, 1, 0}, {-1, 0, 0}},                       // no mapping: the owner's X and Y
      {(2 << 4) | (1 << 6), {-1, 0, 0}, {0, -1, 0}},         // mapped: a half turn
      {(1 << 4) | (1 << 6), {-1, 0, 0}, {0, 0, 1}},          // mapped, X and Z
      {(3 << 4) | (1 << 6), {h, h, 0}, {t3, -t3, t3}},       // mapped, the diagonal
      {3 << 4, {h, h, 0}, {t3, -t3, t3}},                    // not mapped: the frame stays
  };
  for (const FrameCase& c : frames) {
    SCOPED_TRACE(c.level);
    layer->uw_Level = c.level;
    MDF_Water_FindTexture(d, owner);
    EXPECT_NEAR(d->st_AxisU.x, c.u.x, 1e-6f);
    EXPECT_NEAR(d->st_AxisU.y, c.u.y, 1e-6f);
    EXPECT_NEAR(d->st_AxisU.z, c.u.z, 1e-6f);
    EXPECT_NEAR(d->st_AxisV.x, c.v.x, 1e-6f);
    EXPECT_NEAR(d->st_AxisV.y, c.v.y, 1e-6f);
    EXPECT_NEAR(d->st_AxisV.z, c.v.z, 1e-6f);
    EXPECT_FLOAT_EQ(d->st_Origin.x, 1.0f);
    EXPECT_FLOAT_EQ(d->st_Origin.y, 2.0f);
  }
  MATH_SetIdentityMatrix(om);
  layer->uw_Level = 2 << 4;
  // A zero-sized grid texture builds nothing.
  MDF_tdst_Modifier* other = MDF_CreateModifier(owner, 17, nullptr);
  auto* od = static_cast<MDF_tdst_WaterWaves*>(other->p_Data.get());
  TEX_GetTexture(grid)->w_Base = 0;
  MDF_Water_Unapply(other, nullptr);
  EXPECT_FALSE(MDF_Water_Update(od));
  EXPECT_EQ(od->pw_Previous.get(), nullptr);
  MDF_Modifier_Delete(other);
  GDI_gpst_CurrentDisplayData = saved;
  GDI_DestroyDisplayData(dd);
  OBJ_pst_GetVisual(owner)->pst_Material = nullptr;
  MEM_Free(material);
  MEM_Free(layer);
  TEX_CloseList();
}

// The first update builds the simulation at the grid texture's size, one
// pixel wide or high included; a size of 0 builds nothing.
TEST_F(WaterWaves, TheFirstUpdateBuildsTheGridAtTheTexturesSize) {
  TEX_InitList();
  const struct {
    i16 width, height;
    bool built;
  } cases[] = {{0, 3, false}, {1, 3, true}, {3, 0, false}, {3, 1, true}, {2, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    MDF_Modifier_Delete(modifier);
    modifier = MDF_CreateModifier(owner, 17, nullptr);
    d = static_cast<MDF_tdst_WaterWaves*>(modifier->p_Data.get());
    const i16 grid = TEX_AddTexture(static_cast<u32>(0x7300 + 16 * c.width + c.height));
    TEX_GetTexture(grid)->w_Palette = c.width;
    TEX_GetTexture(grid)->w_Base = c.height;
    d->w_GridTexture = static_cast<u16>(grid);
    d->ul_Flags |= MDF_C_WaterWaves_GridKnown;
    EXPECT_EQ(MDF_Water_Update(d), c.built);
    EXPECT_EQ(d->pw_Previous.get() != nullptr, c.built);
    if (c.built) {
      EXPECT_EQ(d->ul_Width, static_cast<u32>(c.width));
      EXPECT_EQ(d->ul_Height, static_cast<u32>(c.height));
    }
  }
  TEX_CloseList();
}

// The layer number counts along the material's layers; past the last one
// the last is taken.
TEST_F(WaterWaves, TheLayerNumberPicksTheSurfacesLayer) {
  TEX_InitList();
  i16 textures[3];
  GRO_tdst_MaterialLayer* layers[3];
  for (int i = 0; i < 3; ++i) {
    textures[i] = TEX_AddTexture(static_cast<u32>(0x7200 + i));
    TEX_GetTexture(textures[i])->w_Palette = static_cast<i16>(8 + 4 * i);
    TEX_GetTexture(textures[i])->w_Base = 4;
    layers[i] = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
    layers[i]->w_Texture = textures[i];
    layers[i]->ul_Flags = 6u << 20;  // planar
    layers[i]->uw_Level = 2 << 4;
  }
  layers[0]->pst_Next = layers[1];
  layers[1]->pst_Next = layers[2];
  auto* material = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
  GRO_Init(&material->st_Header, GRO_Cl_SingleMaterial);
  material->pst_FirstLayer = layers[0];
  OBJ_pst_GetVisual(owner)->pst_Material = &material->st_Header;
  const struct {
    u32 layer;
    int taken;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    d->l_Layer = c.layer;
    MDF_Water_FindTexture(d, owner);
    EXPECT_EQ(d->w_GridTexture, static_cast<u16>(textures[c.taken]));
  }
  OBJ_pst_GetVisual(owner)->pst_Material = nullptr;
  MEM_Free(material);
  for (GRO_tdst_MaterialLayer* l : layers) MEM_Free(l);
  TEX_CloseList();
}

}  // namespace mdf_water_waves_test
