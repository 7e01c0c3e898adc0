// The halo sprite (type 32) drawn through a recording driver: its tint of
// the material, the material given back as found, its stored forms, the
// camera pull, the occlusion path through the renderer's halo batch, and
// copies.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "app/app.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_occlusion_mgr.h"
#include "mdf/mdf_writer.h"
#include "mdf_draw_fixture.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

namespace mdf_halo_test {

namespace {

using V = MATH_tdst_Vector;

// One sprite draw as the driver saw it.
struct Draw {
  std::vector<i32> textures;  // SetDrawMode's texture per layer drawn before it
  u32 color = 0;              // the drawing material's colour word
  const GRO_tdst_Object* material = nullptr;
  V point{};
  float halfSize = 0;
  u16 depth = 0;  // the matrix stack's depth
};
std::vector<Draw> g_draws;
std::vector<i32> g_modes;
// Sub-materials whose colour words and layers each draw also records.
std::vector<GRO_tdst_SingleMaterial*> g_watched;
std::vector<std::vector<u32>> g_watchedColors;
std::vector<std::vector<size_t>> g_watchedLayers;
int g_setMatrix = 0;

void RecordMode(i16 texture, u32, u32) { g_modes.push_back(texture); }
i32 RecordSprites(const void* s, const MATH_tdst_Vector* points) {
  const auto* sprite = static_cast<const GRO_tdst_SpriteElement*>(s);
  Draw d;
  d.textures = g_modes;
  g_modes.clear();
  const auto* m = reinterpret_cast<const GRO_tdst_SingleMaterial*>(GRO_gst_DrawState.pst_CurrentMaterial);
  d.material = GRO_gst_DrawState.pst_CurrentMaterial;
  d.color = m ? m->ul_Color : 0;
  d.point = points[sprite->pst_Sprites.get()[0].uw_Point];
  d.halfSize = std::bit_cast<float>(sprite->ul_Param1);
  d.depth = GDI_gpst_CurrentDisplayData->st_MatrixStack.uw_Depth;
  g_draws.push_back(d);
  std::vector<u32> colors;
  std::vector<size_t> layers;
  for (GRO_tdst_SingleMaterial* w : g_watched) {
    colors.push_back(w->ul_Color);
    size_t n = 0;
    for (GRO_tdst_MaterialLayer* l = w->pst_FirstLayer.get(); l && n < 8; l = l->pst_Next.get()) ++n;
    layers.push_back(n);
  }
  g_watchedColors.push_back(colors);
  g_watchedLayers.push_back(layers);
  return 0;
}
i32 RecordMatrix(const MATH_tdst_Matrix*) {
  ++g_setMatrix;
  return 0;
}

class Halo : public ::testing::Test {
 protected:
  void SetUp() override {
    g_draws.clear();
    g_modes.clear();
    g_watched.clear();
    g_watchedColors.clear();
    g_watchedLayers.clear();
    g_setMatrix = 0;
    settings_ = new GameSettingsMgr();
    settings_->m_abVideoOptions[6] = false;
    APP_gp_GameSettings = settings_;
    dd_ = mdfdraw::NewDisplay(0x9);  // visible, textured
    dd_->st_Driver.SetDrawMode = RecordMode;
    dd_->st_Driver.DrawSprites = RecordSprites;
    dd_->st_Driver.SetMatrix = RecordMatrix;
    owner_ = mdfdraw::NewOwner();
    plat::SRand(7);
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : {owner_, other_})
      if (o) {
        MDF_DuplicateModifiers(o, nullptr);
        OBJ_GameObject_Remove(o, 0);
      }
    for (GRO_tdst_SingleMaterial* m : materials_) GRO_Release(&m->st_Header);
    mdfdraw::FreeDisplay(dd_);
    APP_gp_GameSettings = nullptr;
    delete settings_;
    PCOcclusionMgr::Get().ReleaseDeviceObjects();
  }

  // The halo read from its stored form; returns the bytes the record used.
  MDF_tdst_Modifier* Read(const mdftool::Bytes& data, u32* used = nullptr) {
    const mdftool::Bytes chain = mdftool::WriteClosedChain({{32, 0, data}}, LOA_gb_BigEndianData != 0);
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(chain.size())));
    std::memcpy(buffer, chain.data(), chain.size());
    LOA_tdst_Cursor c{buffer, buffer + chain.size(), false};
    const u32 n = MDF_LoadModifierChain(&owner_->pst_Behaviour->pst_Modifiers, &c, 1, owner_);
    if (used) *used = n - 8;
    MEM_Free(buffer);
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;  // keys are never resolved here
    return owner_->pst_Behaviour->pst_Modifiers.get();
  }
  static MDF_tdst_Halo* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Halo*>(m->p_Data.get()); }

  // A single material of the colour with layers of the given textures.
  GRO_tdst_SingleMaterial* Material(u32 color, std::vector<i16> textures) {
    auto* m = reinterpret_cast<GRO_tdst_SingleMaterial*>(GRO_CreateEmpty(GRO_Cl_SingleMaterial));
    m->ul_Color = color;
    for (size_t i = textures.size(); i-- > 0;) {
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      l->w_Texture = textures[i];
      l->pst_Next = m->pst_FirstLayer;
      m->pst_FirstLayer = l;
    }
    materials_.push_back(m);
    return m;
  }
  static std::vector<i16> Layers(GRO_tdst_SingleMaterial* m) {
    std::vector<i16> out;
    for (GRO_tdst_MaterialLayer* l = m->pst_FirstLayer.get(); l && out.size() < 8; l = l->pst_Next.get())
      out.push_back(l->w_Texture);
    return out;
  }
  // One display pass over the owner: Apply before, Unapply after.
  void Show(OBJ_tdst_GameObject* o = nullptr) {
    o = o ? o : owner_;
    MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime);
    MDF_UnapplyDisplayModifiers(o);
  }
  void OcclusionOn() {
    settings_->m_abVideoOptions[6] = true;
    settings_->m_Caps = GSM_kCapsOcclusionQueries;
  }

  GameSettingsMgr* settings_ = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* other_ = nullptr;
  std::vector<GRO_tdst_SingleMaterial*> materials_;
};

TEST_F(Halo, DefaultIntensitiesKeepTheColourAndTheMaterialGetsItsWordBack) {
  MDF_tdst_Modifier* m = Read(mdftool::HaloData({}));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  GRO_tdst_SingleMaterial* mat = Material(0x80C08040u, {3});
  Data(m)->pst_Material = &mat->st_Header;
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].color, 0x00C08040u);
  EXPECT_EQ(mat->ul_Color, 0x80C08040u);
  // The sprite's half size is half the sprite size; the matrix was pushed
  // for the draw and dropped after it.
  EXPECT_EQ(g_draws[0].halfSize, 2.0f);
  EXPECT_EQ(g_draws[0].depth, 1);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0);
  EXPECT_EQ(g_setMatrix, 1);
}

TEST_F(Halo, IntensityLimitsScaleTheColourBytes) {
  struct Case {
    float lo, hi;
    u32 color, drawn;
  } cases[] = {
      {127.5f, 127.5f, 0xFF80FF40u, 0x00407F20u},  // half of each byte, truncated
      {510.0f, 510.0f, 0x00804020u, 0x00FF8040u},  // doubled, limited to 255
      {-255.0f, -255.0f, 0x00FFFFFFu, 0x00000000u},  // a negative product gives 0
      {0.0f, 0.0f, 0x00FFFFFFu, 0x00000000u},
  };
  for (const Case& c : cases) {
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Halo h;
    h.intensityMin = c.lo;
    h.intensityMax = c.hi;
    MDF_tdst_Modifier* m = Read(mdftool::HaloData(h));
    GRO_tdst_SingleMaterial* mat = Material(c.color, {1});
    Data(m)->pst_Material = &mat->st_Header;
    g_draws.clear();
    Show();
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].color, c.drawn) << c.lo;
    EXPECT_EQ(mat->ul_Color, c.color);
  }
}

TEST_F(Halo, AHaloBetweenZeroAndFullFlickersAndTakesOneRandomNumberPerDraw) {
  mdftool::Halo h;
  h.intensityMin = 0;
  h.intensityMax = 255;
  MDF_tdst_Modifier* m = Read(mdftool::HaloData(h));
  GRO_tdst_SingleMaterial* mat = Material(0x00FFFFFFu, {1});
  std::set<u32> colors;
  for (bool withMaterial : {true, false}) {
    Data(m)->pst_Material = withMaterial ? &mat->st_Header : nullptr;
    plat::SRand(100);
    for (int i = 0; i < 6; ++i) {
      Show();
      if (withMaterial) colors.insert(g_draws.back().color);
    }
    // Six draws took six numbers: the next is the seventh of the seed.
    const i32 next = plat::Rand();
    plat::SRand(100);
    for (int i = 0; i < 6; ++i) plat::Rand();
    EXPECT_EQ(next, plat::Rand()) << "material " << withMaterial;
  }
  EXPECT_GE(colors.size(), 5u);
  // Without a material the sprite draws with the default one.
  EXPECT_EQ(g_draws.back().material, &GRO_gst_DefaultMaterial.st_Header);
  // The minimum is the intensity at a random 0, the maximum at 1: a draw
  // at a random r off the middle gives 255 r, not 255 (1 - r).
  Data(m)->pst_Material = &mat->st_Header;
  plat::SRand(100);
  const float r = static_cast<float>(plat::Rand()) / static_cast<float>(plat::kRandMax);
  ASSERT_GT(std::fabs(r - 0.5f), 0.1f);
  plat::SRand(100);
  Show();
  EXPECT_NEAR(static_cast<float>(g_draws.back().color & 0xFF), 255 * r, 1.0f);
}

TEST_F(Halo, OnlyTheFirstLayerDrawsAndAllLayersRemain) {
  MDF_tdst_Modifier* m = Read(mdftool::HaloData({}));
  GRO_tdst_SingleMaterial* mat = Material(0x00FFFFFFu, {4, 5, 6});
  Data(m)->pst_Material = &mat->st_Header;
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].textures, (std::vector<i32>{4}));
  EXPECT_EQ(Layers(mat), (std::vector<i16>{4, 5, 6}));
}

TEST_F(Halo, EveryMaterialOfAMultiMaterialIsTintedAndCutToItsFirstLayer) {
  mdftool::Halo h;
  h.intensityMin = 127.5f;
  h.intensityMax = 127.5f;
  MDF_tdst_Modifier* m = Read(mdftool::HaloData(h));
  GRO_tdst_SingleMaterial* a = Material(0xFF80FF40u, {4, 5});
  GRO_tdst_SingleMaterial* b = Material(0x80204080u, {6, 7, 8});
  // Two materials, the first named twice: it is tinted once.
  GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
  GRO_MultiMaterialSetCount(multi, 4);
  multi->dpst_SubMaterial.get()[0] = a;
  multi->dpst_SubMaterial.get()[1] = b;
  multi->dpst_SubMaterial.get()[2] = nullptr;
  multi->dpst_SubMaterial.get()[3] = a;
  Data(m)->pst_Material = &multi->st_Header;
  g_watched = {a, b};
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].material, &a->st_Header);
  EXPECT_EQ(g_draws[0].color, 0x00407F20u);
  EXPECT_EQ(g_draws[0].textures, (std::vector<i32>{4}));
  EXPECT_EQ(g_watchedColors[0], (std::vector<u32>{0x00407F20u, 0x00102040u}));
  EXPECT_EQ(g_watchedLayers[0], (std::vector<size_t>{1, 1}));
  // Both are given back as found.
  EXPECT_EQ(a->ul_Color, 0xFF80FF40u);
  EXPECT_EQ(b->ul_Color, 0x80204080u);
  EXPECT_EQ(Layers(a), (std::vector<i16>{4, 5}));
  EXPECT_EQ(Layers(b), (std::vector<i16>{6, 7, 8}));
  // The halo batch's drawing tints them the same way.
  g_draws.clear();
  MDF_Halo_DrawWithVisibility(m, 0.5f);
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_watchedColors[1], (std::vector<u32>{0x00203F10u, 0x00081020u}));
  EXPECT_EQ(b->ul_Color, 0x80204080u);
  multi->dpst_SubMaterial.get()[0] = nullptr;
  multi->dpst_SubMaterial.get()[1] = nullptr;
  multi->dpst_SubMaterial.get()[3] = nullptr;
  GRO_Release(&multi->st_Header);
}

TEST_F(Halo, StoredVersionsReadTheirFields) {
  struct Case {
    u32 version, size;
  } cases[] = {{0, 48}, {2, 48}, {3, 40}, {7, 40}};
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      MDF_DuplicateModifiers(owner_, nullptr);
      mdftool::Halo h;
      h.version = c.version;
      h.occlusionSize = 0.5f;
      h.spriteSize = 3.0f;
      h.cameraPull = 0.25f;
      h.offset[0] = 1;
      h.offset[1] = 2;
      h.offset[2] = 3;
      h.intensityMin = 10;
      h.intensityMax = 20;
      h.skipped = std::bit_cast<u32>(99.0f);  // words a version below 3 skips
      LOA_gb_BigEndianData = big;
      const mdftool::Bytes bytes = mdftool::HaloData(h, {false, big});
      u32 used = 0;
      MDF_tdst_Modifier* m = Read(bytes, &used);
      LOA_gb_BigEndianData = 0;
      ASSERT_NE(m, nullptr) << c.version;
      EXPECT_EQ(bytes.size(), c.size);
      EXPECT_EQ(used, c.size) << c.version;
      const MDF_tdst_Halo* d = Data(m);
      EXPECT_EQ(d->f_OcclusionSize, 0.5f);
      EXPECT_EQ(d->f_SpriteSize, 3.0f);
      EXPECT_EQ(d->f_CameraPull, 0.25f);
      EXPECT_EQ(d->st_Offset.x, 1.0f);
      EXPECT_EQ(d->st_Offset.y, 2.0f);
      EXPECT_EQ(d->st_Offset.z, 3.0f);
      EXPECT_EQ(d->f_IntensityMin, 10.0f);
      EXPECT_EQ(d->f_IntensityMax, 20.0f);
      EXPECT_EQ(d->ul_MaterialKey, 0xFFFFFFFFu);
      EXPECT_EQ(d->pst_Material.get(), nullptr);
      EXPECT_EQ(d->b_Enabled, 1u);
    }
  }
  // A record cut short is refused with its chain.
  mdftool::Bytes cut = mdftool::HaloData({});
  cut.resize(36);
  MDF_DuplicateModifiers(owner_, nullptr);
  EXPECT_EQ(Read(cut), nullptr);
}

TEST_F(Halo, ByHandBytesOfVersion2) {
  // version 2, occlusion 1.0, skipped, sprite 2.0, skipped, pull 0.5,
  // offset (0, 0, 1), intensities 0 and 255, no material.
  const u32 words[12] = {2, 0x3F800000, 0x12345678, 0x40000000, 0x9ABCDEF0, 0x3F000000,
                         0, 0, 0x3F800000, 0, 0x437F0000, 0xFFFFFFFF};
  mdftool::Bytes bytes(48);
  std::memcpy(bytes.data(), words, 48);
  u32 used = 0;
  MDF_tdst_Modifier* m = Read(bytes, &used);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(used, 48u);
  EXPECT_EQ(Data(m)->f_SpriteSize, 2.0f);
  EXPECT_EQ(Data(m)->f_CameraPull, 0.5f);
  EXPECT_EQ(Data(m)->st_Offset.z, 1.0f);
  EXPECT_EQ(Data(m)->f_IntensityMax, 255.0f);
}

TEST_F(Halo, TheSpriteMovesTowardTheCameraInWorldAxes) {
  mdftool::Halo h;
  h.offset[0] = 1;
  h.cameraPull = 2;
  Read(mdftool::HaloData(h));
  OBJ_pst_GetAbsoluteMatrix(owner_)->T = {10, 0, 0};
  dd_->st_Camera.st_Matrix.T = {10, 0, 5};  // straight above the owner
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_FLOAT_EQ(g_draws[0].point.x, 1.0f);
  EXPECT_FLOAT_EQ(g_draws[0].point.z, 2.0f);
  // The camera at the owner's place: no pull.
  dd_->st_Camera.st_Matrix.T = {10, 0, 0};
  Show();
  EXPECT_FLOAT_EQ(g_draws[1].point.z, 0.0f);
}

// A halo made without a stored record draws with the table's defaults: a
// sprite of half size 2 at the owner's origin pulled 1 toward the camera,
// the material's colour unchanged; the batch would probe with 0.3.
TEST_F(Halo, AHaloMadeWithoutARecordDrawsWithTheDefaults) {
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner_, 32, nullptr);
  ASSERT_NE(m, nullptr);
  owner_->pst_Behaviour->pst_Modifiers = m;  // the owner's only modifier
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  EXPECT_EQ(Data(m)->f_OcclusionSize, 0.3f);
  EXPECT_EQ(Data(m)->ul_MaterialKey, 0xFFFFFFFFu);
  GRO_tdst_SingleMaterial* mat = Material(0x00405060u, {1});
  Data(m)->pst_Material = &mat->st_Header;
  OBJ_pst_GetAbsoluteMatrix(owner_)->T = {0, 0, 0};
  dd_->st_Camera.st_Matrix.T = {0, 0, 5};
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].halfSize, 2.0f);
  EXPECT_EQ(g_draws[0].point.x, 0.0f);
  EXPECT_EQ(g_draws[0].point.z, 1.0f);
  EXPECT_EQ(g_draws[0].color, 0x00405060u);
}

TEST_F(Halo, OnTheOcclusionPathTheBatchDrawsItWithItsVisibility) {
  OcclusionOn();
  MDF_tdst_Modifier* m = Read(mdftool::HaloData({}));
  GRO_tdst_SingleMaterial* mat = Material(0x00FFFFFFu, {1});
  Data(m)->pst_Material = &mat->st_Header;
  Show();
  // The modifier's own draw neither draws nor pushes a matrix.
  EXPECT_TRUE(g_draws.empty());
  EXPECT_EQ(g_setMatrix, 0);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0);
  // The batch draws it once at the end of the display, at half its sprite
  // size and with the visibility it measured (none yet: black).
  PCOcclusionMgr::Get().Update();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].color, 0u);
  EXPECT_EQ(g_draws[0].halfSize, 2.0f);
  EXPECT_EQ(g_draws[0].point.x, 0.0f);  // no pull toward the camera on this path
  EXPECT_EQ(mat->ul_Color, 0x00FFFFFFu);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0);
  // Fully visible: 1.5 x 255 limited to 255, the colour as it is.
  g_draws.clear();
  MDF_Halo_DrawWithVisibility(m, 1.0f);
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].color, 0x00FFFFFFu);
  // A disabled halo is not registered.
  Data(m)->b_Enabled = 0;
  g_draws.clear();
  Show();
  PCOcclusionMgr::Get().Update();
  EXPECT_TRUE(g_draws.empty());
}

TEST_F(Halo, ARegisteredHaloThatIsDestroyedIsNotDrawnByTheBatch) {
  OcclusionOn();
  Read(mdftool::HaloData({}));
  Show();
  MDF_DuplicateModifiers(owner_, nullptr);
  PCOcclusionMgr::Get().Update();
  EXPECT_TRUE(g_draws.empty());
}

TEST_F(Halo, ACopySharesTheMaterialAndBuildsItsOwnGeometry) {
  MDF_tdst_Modifier* m = Read(mdftool::HaloData({}));
  GRO_tdst_SingleMaterial* mat = Material(0x00FFFFFFu, {1});
  Data(m)->pst_Material = &mat->st_Header;
  Data(m)->b_Enabled = 0;
  Show();
  ASSERT_NE(Data(m)->pst_Points.get(), nullptr);
  other_ = mdfdraw::NewOwner();
  MDF_DuplicateModifiers(other_, m);
  MDF_tdst_Modifier* copy = other_->pst_Behaviour->pst_Modifiers.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Data(copy)->pst_Material.get(), &mat->st_Header);
  EXPECT_EQ(Data(copy)->b_Enabled, 1u);
  EXPECT_EQ(Data(copy)->pst_Points.get(), nullptr);
  EXPECT_EQ(copy->pst_Owner.get(), other_);
  Show(other_);
  ASSERT_NE(Data(copy)->pst_Points.get(), nullptr);
  EXPECT_NE(Data(copy)->pst_Points.get(), Data(m)->pst_Points.get());
  // Destroying the source leaves the copy whole.
  MDF_DuplicateModifiers(owner_, nullptr);
  g_draws.clear();
  Show(other_);
  ASSERT_EQ(g_draws.size(), 1u);
}

TEST_F(Halo, ListTexturesMarksTheMaterialsTextures) {
  MDF_tdst_Modifier* m = Read(mdftool::HaloData({}));
  u8 used[8] = {};
  MDF_ListModifierTextures(m, used);
  EXPECT_EQ(used[2], 0);
  Data(m)->pst_Material = &Material(0, {2})->st_Header;
  MDF_ListModifierTextures(m, used);
  EXPECT_EQ(used[2], 1);
}

TEST_F(Halo, AFullMatrixStackDrawsWithoutDroppingAnotherMatrix) {
  Read(mdftool::HaloData({}));
  // Pushed to the last push the stack allows.
  while (GDI_PushMatrix(&dd_->st_MatrixStack, &MATH_gst_IdentityMatrix) != 0) {
  }
  const u16 depth = dd_->st_MatrixStack.uw_Depth;
  Show();
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, depth);
}

}  // namespace

}  // namespace mdf_halo_test
