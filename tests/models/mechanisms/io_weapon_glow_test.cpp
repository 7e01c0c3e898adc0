// The weapon glow: its own material copy, the watch for the hero holding the
// right weapon within 10 m, and the layer level from the squared distance.
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "models/mechanisms/io_weapon_glow/io_weapon_glow.h"
#include "models/runtime/link_rows.h"
#include "models/runtime/small_model_world.h"

namespace io_weapon_glow_test {

namespace {

using Strings = std::vector<std::string>;
std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

constexpr float kDt = 0.02f;

// The glow's rows in the game's link table.
TEST(WeaponGlowRows, RowsKeysAndNames) {
  test::ExpectLinkRows({{771, 0x33001003u, "IO_WeaponGlow_fn_Init"},
                        {772, 0x33000FFDu, "IO_WeaponGlow_fn_Watch"},
                        {773, 0x33000FFAu, "IO_WeaponGlow_fn_Glow"}});
}

// The level: 255 at squared distance 4 and below, 0 at 100 and beyond,
// linear in the squared distance between, truncated.
TEST(WeaponGlowLevel, LevelFromTheSquaredDistance) {
  const struct {
    float d;
    i32 level;
  } cases[] = {{0.0f, 255}, {3.99f, 255}, {4.0f, 255}, {5.0f, 252}, {52.0f, 127},
               {99.0f, 2},  {99.9f, 0},   {100.0f, 0}, {400.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(IO_WeaponGlow_LevelAt(c.d), c.level) << c.d;
}

class Glow : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    savedFrameCounter_ = AI_guc_FrameCounter;
    AI_guc_FrameCounter = 0;
    ENG_gf_GameTime = 10.0f;
    extraFiles_.push_back({IOGLOW_C_HeroKey, {0, 0, 0, 0}});
  }
  void TearDown() override {
    if (hero_ && original_) {
      OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(hero_);
      GRO_Release(visual->pst_Material);
      visual->pst_Material = nullptr;
      GRO_Release(&original_->st_Header);
    }
    CloseWorld();
    ENG_gf_GameTime = savedTime_;
    AI_guc_FrameCounter = savedFrameCounter_;
    SmallModelWorld::TearDown();
  }

  // The glow object of the kind with a one-layer material (the layer off)
  // on tracks 0 (set-up) and 1 (watch); the hero bound under his key and
  // main actor, 20 m away. The set-up has run.
  void Load(i32 kind) {
    LoadModel(IOGLOW_gst_Model, {{"mi_WeaponKind", {static_cast<u32>(kind)}}},
              {{IOGLOW_C_KeyInit, MOD_Native<IO_WeaponGlow_fn_Init>},
               {IOGLOW_C_KeyWatch, MOD_Native<IO_WeaponGlow_fn_Watch>},
               {IOGLOW_C_KeyGlow, MOD_Native<IO_WeaponGlow_fn_Glow>}},
              {IOGLOW_C_KeyInit, IOGLOW_C_KeyWatch, 0, 0, 0});
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    AI_EvalFunc_OBJSetIdentityFlags_C(hero_, OBJ_C_IdentityFlag_Visu, 0);
    original_ = GRO_SingleMaterialCreate();
    auto* layer = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
    layer->w_Texture = -1;
    layer->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    original_->pst_FirstLayer = layer;
    // One reference for the object, one kept by the test.
    GRO_AddRefObject(&original_->st_Header);
    GRO_AddRefObject(&original_->st_Header);
    OBJ_pst_GetVisual(hero_)->pst_Material = &original_->st_Header;
    AI_EvalFunc_GEOSetLayerActive_C(hero_, 1, 0, 0);
    player_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(IOGLOW_C_HeroKey), player_);
    OBJ_gpst_MainActor = player_;
    PlaceHero(20.0f);
    Step();
    // The set-up runs once.
    Instance()->apst_Tracks[0] = nullptr;
    calls_.Clear();
  }

  void PlaceHero(float x, float y = 0.0f, float z = 0.0f) {
    const MATH_tdst_Vector at{x, y, z};
    AI_EvalFunc_OBJSetPosition_C(player_, &at);
  }
  void Frame() {
    ENG_gf_GameTime += kDt;
    Step();
  }
  AI_tdst_Function* Track() { return Instance()->apst_Tracks[1].get(); }
  bool Watching() { return Track() == Function(IOGLOW_C_KeyWatch); }
  bool Glowing() { return Track() == Function(IOGLOW_C_KeyGlow); }
  bool FramesUntilGlowing() {
    for (i32 i = 0; i < 11 && !Glowing(); ++i) Frame();
    return Glowing();
  }

  // The glowing layer of the object's own material.
  GRO_tdst_MaterialLayer* Layer() {
    return GRO_MaterialGetLayer(OBJ_pst_GetVisual(hero_)->pst_Material, 0, 0);
  }
  bool LayerOn() { return !(Layer()->ul_Flags & GRO_Cul_LF_Hidden); }
  // The level as the material keeps it (its top five bits).
  i32 StoredLevel() { return (Layer()->uw_Level >> 8) & 0xF8; }

  // The glow's layer calls since the last clear, as "name-tail value".
  Strings LayerCalls() const {
    Strings out;
    for (const std::string& c : calls_.calls) {
      if (c.rfind("AI_EvalFunc_GEOSetLayerLevel_C ", 0) == 0) out.push_back("level " + c.substr(c.rfind(' ') + 1));
      if (c.rfind("AI_EvalFunc_GEOSetLayerActive_C ", 0) == 0) out.push_back("on " + c.substr(c.rfind(' ') + 1));
    }
    return out;
  }

  float savedTime_ = 0.0f;
  u8 savedFrameCounter_ = 0;
  GRO_tdst_SingleMaterial* original_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
};

// The set-up gives the object a copy of its material: the glow lights the
// copy and leaves the shared original.
TEST_F(Glow, TheSetUpCopiesTheMaterial) {
  Load(0);
  GRO_tdst_Object* own = OBJ_pst_GetVisual(hero_)->pst_Material;
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &original_->st_Header);
  PlaceHero(1.0f);
  ASSERT_TRUE(FramesUntilGlowing());
  Frame();
  EXPECT_TRUE(LayerOn());
  EXPECT_EQ(StoredLevel(), 248);
  GRO_tdst_MaterialLayer* shared = GRO_MaterialGetLayer(&original_->st_Header, 0, 0);
  EXPECT_TRUE(shared->ul_Flags & GRO_Cul_LF_Hidden);
  EXPECT_EQ((shared->uw_Level >> 8) & 0xF8, 0);
}

// The watch looks every 11 frames for the main actor within 10 m (squared
// distance below 100) holding the weapon of the object's kind; then the
// layer goes on at level 0 and the glow starts. The main actor here runs
// no hero instance, so the hero's weapon kind reads 0: the object's kind
// decides.
TEST_F(Glow, TheWatchWantsTheRightWeaponWithinTenMetres) {
  const struct {
    float x, y, z;
    i32 kind;
    bool glows;
  } cases[] = {{9.99f, 0.0f, 0.0f, 0, true}, {10.0f, 0.0f, 0.0f, 0, false}, {0.0f, 5.99f, 7.99f, 0, true},
               {0.0f, 6.0f, 8.0f, 0, false},  {5.0f, 0.0f, 0.0f, 1, false},  {0.0f, 0.0f, 0.0f, 3, false}};
  Load(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " " << c.kind);
    Instance()->apst_Tracks[1] = Function(IOGLOW_C_KeyWatch);
    IO_WeaponGlow_Vars(Instance())->mi_WeaponKind = c.kind;
    PlaceHero(c.x, c.y, c.z);
    for (i32 i = 0; i < 11 && !Glowing(); ++i) {
      calls_.Clear();
      Frame();
    }
    EXPECT_EQ(Glowing(), c.glows);
    if (c.glows) {
      EXPECT_EQ(LayerCalls(), (Strings{"on 1", "level 0"}));
      // Layer 0 of material 1.
      EXPECT_EQ(calls_.Named("AI_EvalFunc_GEOSetLayerActive_C"),
                Strings{"AI_EvalFunc_GEOSetLayerActive_C " + W(hero_) + " 1 0 1"});
      EXPECT_EQ(calls_.Named("AI_EvalFunc_GEOSetLayerLevel_C"),
                Strings{"AI_EvalFunc_GEOSetLayerLevel_C " + W(hero_) + " 1 0 0"});
      EXPECT_EQ(calls_.Named("Tarvek_GetWeaponKind"), Strings{"Tarvek_GetWeaponKind " + W(player_)});
    } else {
      EXPECT_TRUE(LayerCalls().empty());
      EXPECT_EQ(Watching(), true);
    }
    EXPECT_EQ(calls_.Named("AI_EvalFunc_GEOSetLayerActive_C").size(), c.glows ? 1u : 0u);
  }
}

// The watch looks only one frame in 11.
TEST_F(Glow, TheWatchLooksOnceInElevenFrames) {
  Load(0);
  PlaceHero(3.0f);
  ASSERT_TRUE(FramesUntilGlowing());
  Instance()->apst_Tracks[1] = Function(IOGLOW_C_KeyWatch);
  for (i32 i = 0; i < 10; ++i) {
    Frame();
    EXPECT_TRUE(Watching()) << i;
  }
  Frame();
  EXPECT_TRUE(Glowing());
}

// Without a main actor the watch waits, and a glow stays as it is.
TEST_F(Glow, WithoutTheMainActorNothingChanges) {
  Load(0);
  OBJ_gpst_MainActor = nullptr;
  for (i32 i = 0; i < 22; ++i) Frame();
  EXPECT_TRUE(Watching());
  Instance()->apst_Tracks[1] = Function(IOGLOW_C_KeyGlow);
  calls_.Clear();
  Frame();
  EXPECT_TRUE(Glowing());
  EXPECT_TRUE(LayerCalls().empty());
}

// While glowing, the level follows the distance every frame, 255 at 2 m and
// closer; a change of weapon does not end it; beyond 10 m the last level
// is 0, the layer goes off and the watch starts again.
TEST_F(Glow, TheLevelFollowsTheDistanceUntilTheHeroLeaves) {
  Load(0);
  PlaceHero(9.0f);
  ASSERT_TRUE(FramesUntilGlowing());
  // The kinds no longer match.
  IO_WeaponGlow_Vars(Instance())->mi_WeaponKind = 2;
  const struct {
    float x;
    const char* level;
    i32 stored;
  } steps[] = {{9.0f, "level 50", 48}, {1.0f, "level 255", 248}, {2.0f, "level 255", 248},
               {7.0f, "level 135", 128}, {10.0f, "level 0", 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.x);
    PlaceHero(s.x);
    calls_.Clear();
    Frame();
    EXPECT_EQ(LayerCalls(), Strings{s.level});
    EXPECT_EQ(StoredLevel(), s.stored);
    EXPECT_TRUE(LayerOn());
    EXPECT_TRUE(Glowing());
  }
  PlaceHero(10.01f);
  calls_.Clear();
  Frame();
  EXPECT_EQ(LayerCalls(), (Strings{"level 0", "on 0"}));
  EXPECT_EQ(calls_.Named("AI_EvalFunc_GEOSetLayerActive_C"),
            Strings{"AI_EvalFunc_GEOSetLayerActive_C " + W(hero_) + " 1 0 0"});
  EXPECT_FALSE(LayerOn());
  EXPECT_TRUE(Watching());
}

}  // namespace
}  // namespace io_weapon_glow_test
