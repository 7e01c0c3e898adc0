// The small level models: the screen flash, the counters, the bone
// attachment, the actor registration, the shuttle and the enemy reference
// check.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "models/managers/actor_registration/actor_registration.h"
#include "models/level/bone_attachment/bone_attachment.h"
#include "models/level/counters/counters.h"
#include "models/enemies/enemy_ref_check/enemy_ref_check.h"
#include "models/level/flash/flash.h"
#include "models/mechanisms/shuttle/shuttle.h"
#include "models/runtime/link_rows.h"
#include "models/enemies/enemy_models.h"
#include "models/runtime/rig_model_world.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

namespace small_level_models_test {

namespace {

using Strings = std::vector<std::string>;
std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }
bool Hidden(const OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }

// The rows of the small level models in the link table, as the data names
// them.
TEST(SmallLevelModelRows, RowsKeysAndNames) {
  test::ExpectLinkRows({
      {302, 0x33000b93u, "Flash_Start"},        {303, 0x33000b9du, "Flash_Destroy"},
      {304, 0x33000b9fu, "Flash_Update"},       {305, 0x32000f52u, "Counters_Tick"},
      {306, 0x057cc968u, "BoneAttachment_Spawn"}, {307, 0x3300011au, "ActorRegistration_Register"},
      {308, 0x0a00018eu, "Shuttle_Start"},      {309, 0x0a00018fu, "Shuttle_Bounce"},
      {324, 0x3202a4fbu, "EnemyRefCheck_Clear"}, {325, 0x3202a4fcu, "EnemyRefCheck_Check"},
  });
}

// ---------------------------------------------------------------------------
// The screen flash.

constexpr i32 kFlashEffect = 17;

// A full-screen effect that keeps the parameters it is given.
class Recorder : public PCEffectMotionTrail {
 public:
  explicit Recorder(PCEffectMgr* mgr) : PCEffectMotionTrail(mgr) {}
  void SetParam(i32 param, float value) override { values[param] = value; }
  float GetParam(i32 param) override {
    auto it = values.find(param);
    return it == values.end() ? -99.0f : it->second;
  }
  std::map<i32, float> values;
};

class Flash : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    PCEffectMgr& m = PCEffectMgr::Get();
    savedEnabled_ = m.m_Enabled;
    savedEffect_ = m.m_apEffects[kFlashEffect];
    m.m_Enabled = 0;
    recorder_ = new Recorder(&m);
    m.m_apEffects[kFlashEffect] = recorder_;
    savedFrameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.0f;
  }
  void TearDown() override {
    PCEffectMgr& m = PCEffectMgr::Get();
    m.m_apEffects[kFlashEffect] = savedEffect_;
    delete recorder_;
    m.m_Enabled = savedEnabled_;
    ENG_gf_FrameTime = savedFrameTime_;
    if (hero_) {
      // Freed with the world as a placed object.
      hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
      if (material_) {
        GRO_Release(OBJ_pst_GetVisual(hero_)->pst_Material);
        OBJ_pst_GetVisual(hero_)->pst_Material = nullptr;
      }
    }
    if (view_) view_->pst_DisplayData = savedDisplay_;
    SmallModelWorld::TearDown();
  }
  // The model with the start on track 0 and the update on track 1 (or the
  // tracks given), the object with a one-layer material at the level.
  void Load(const u32 (&tracks)[5], bool generated, i32 level = 0) {
    LoadModel(FLASH_gst_Model, {},
              {{FLASH_C_KeyStart, MOD_Native<Flash_Start>},
               {FLASH_C_KeyDestroy, MOD_Native<Flash_Destroy>},
               {FLASH_C_KeyUpdate, MOD_Native<Flash_Update>}},
              tracks);
    if (generated) hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    AI_EvalFunc_OBJSetIdentityFlags_C(hero_, OBJ_C_IdentityFlag_Visu, 0);
    ASSERT_NE(OBJ_pst_GetVisual(hero_), nullptr);
    material_ = GRO_SingleMaterialCreate();
    layer_ = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
    layer_->w_Texture = -1;
    layer_->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    material_->pst_FirstLayer = layer_;
    GRO_AddRefObject(&material_->st_Header);
    OBJ_pst_GetVisual(hero_)->pst_Material = &material_->st_Header;
    AI_EvalFunc_GEOSetLayerLevel_C(hero_, 0, 0, level);
  }
  // View 0 looks down Y from the origin (a 640 x 480 screen).
  void GiveCamera() {
    WOR_gpst_CurrentWorld = World();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_.l_Width = 640;
    display_.l_Height = 480;
    display_.st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& cam = display_.st_Camera;
    CAM_Init(&cam);
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_FocalX = cam.f_FocalY = 320.0f;
    cam.f_CenterX = 320.0f;
    cam.f_CenterY = 240.0f;
    cam.f_ViewportWidth = 640.0f;
    cam.f_ViewportHeight = 480.0f;
    view_ = &World()->dst_View[0];
    savedDisplay_ = view_->pst_DisplayData;
    view_->pst_DisplayData = &display_;
    MATH_SetIdentityMatrix(&view_->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view_->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
  }
  Flash_tdst_Vars* V() { return Flash_Vars(Instance()); }
  // The layer level as the material keeps it (its top five bits).
  i32 Level() const { return (layer_->uw_Level >> 8) & 0xF8; }
  float P(i32 p) const { return recorder_->GetParam(p); }
  static bool On() { return PCEffectMgr::Get().IsEnabled(kFlashEffect); }
  float Scale() {
    MATH_tdst_Vector s;
    MATH_GetScale(&s, OBJ_pst_GetAbsoluteMatrix(hero_));
    return s.x;
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  Recorder* recorder_ = nullptr;
  PCEffect* savedEffect_ = nullptr;
  u32 savedEnabled_ = 0;
  float savedFrameTime_ = 0.0f;
  GRO_tdst_SingleMaterial* material_ = nullptr;
  GRO_tdst_MaterialLayer* layer_ = nullptr;
  GDI_tdst_DisplayData display_{};
  WOR_tdst_View* view_ = nullptr;
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
};

// Placed in the level, the flash only ends its track: no effect, no scale,
// the level kept.
TEST_F(Flash, OnePlacedInTheLevelDoesNothing) {
  Load({FLASH_C_KeyStart, 0, 0, 0, 0}, false, 200);
  Step();
  EXPECT_EQ(Track(0), nullptr);
  EXPECT_FALSE(On());
  EXPECT_TRUE(recorder_->values.empty());
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(Level(), 200);
}

// A generated flash turns the effect on around its place on the screen of
// view 0, doubles its size and starts dark.
TEST_F(Flash, AGeneratedOneLightsTheScreenWhereItStands) {
  Load({FLASH_C_KeyStart, 0, 0, 0, 0}, true, 200);
  GiveCamera();
  const MATH_tdst_Vector screen{0.7f, 0.4f, 4.0f};
  MATH_tdst_Vector at{};
  AI_EvalFunc_CAMUnprojectPoint_C(0, &screen, &at);
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  Step();
  EXPECT_EQ(Track(0), nullptr);
  EXPECT_NEAR(V()->v_Screen.x, 0.7f, 1e-4);
  EXPECT_NEAR(V()->v_Screen.y, 0.4f, 1e-4);
  EXPECT_EQ(Scale(), 2.0f);
  EXPECT_EQ(Level(), 0);
  EXPECT_TRUE(On());
  const struct {
    i32 param;
    float value;
  } params[] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.2f}, {4, -0.1f}, {5, 0.0f}, {6, 0.3f}, {7, 1.0f}, {9, 255.0f}};
  for (const auto& c : params) EXPECT_NEAR(P(c.param), c.value, 1e-4) << c.param;
  EXPECT_EQ(P(8), -99.0f);  // never set
  EXPECT_EQ(recorder_->values.size(), 9u);
}

// The update by the clock: parameter 5 falls to -0.5 in 0.1 s and comes back
// in 0.05 s, then the effect goes off; the level rises to 255 in 0.3 s and
// falls to 0 in 0.2 s, cut to an integer (the material keeps its top five
// bits).
TEST_F(Flash, TheUpdateFollowsTheClock) {
  Load({0, 0, 0, 0, 0}, true);
  const struct {
    float t;
    bool on;
    float param5;
    i32 level;
  } cases[] = {
      {0.0f, true, 0.0f, 0},       {0.05f, true, -0.25f, 40},  // 42.5
      {0.125f, true, -0.25f, 104},                              // 106.25
      {0.1499f, true, -0.001f, 120},                            // 127.4
      {0.15f, false, 0.0f, 120},                                // 127.5 cut to 127
      {0.299f, false, 0.0f, 248},                               // 254.15
      {0.3f, false, 0.0f, 248},                                 // 255
      {0.45f, false, 0.0f, 56},                                 // 63.75 cut to 63
      {0.5f, false, 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    AI_EvalFunc_GFXSetScreenEffect_C(kFlashEffect, 1, 5, 7.0f);
    V()->f_Time = c.t;
    RunOnTrack(hero_, 1, Flash_Update);
    EXPECT_EQ(On(), c.on);
    if (c.on) EXPECT_NEAR(P(5), c.param5, 1e-3);
    else EXPECT_EQ(P(5), 7.0f);
    EXPECT_EQ(Level(), c.level);
    EXPECT_EQ(V()->f_Time, c.t);  // no frame time
  }
}

// The clock grows by the frame time; once past 0.5 s (not at it) the level
// returns to 0 and the track goes on with the destroy, which takes the
// object on the next turn.
TEST_F(Flash, ItGoesOnTheTurnAfterItsClockPassesHalfASecond) {
  Load({0, FLASH_C_KeyUpdate, 0, 0, 0}, false);
  ENG_gf_FrameTime = 0.125f;
  for (i32 turn = 1; turn <= 4; ++turn) {
    Step();
    EXPECT_EQ(V()->f_Time, 0.125f * static_cast<float>(turn));
    EXPECT_EQ(Track(1), Function(FLASH_C_KeyUpdate));
  }
  EXPECT_EQ(Level(), 152);  // t 0.375: 159.375
  Step();  // t 0.5 at the start of the turn: level 0, clock 0.625
  EXPECT_EQ(V()->f_Time, 0.625f);
  EXPECT_EQ(Track(1), Function(FLASH_C_KeyDestroy));
  EXPECT_FALSE(Hidden(hero_));
  Step();
  EXPECT_TRUE(Hidden(hero_));  // a placed object is hidden by the destroy
}

// Past 0.5 s in the middle of the fall, the level is set back to 0.
TEST_F(Flash, TheLevelReturnsToZeroWhenItEnds) {
  Load({0, FLASH_C_KeyUpdate, 0, 0, 0}, false);
  ENG_gf_FrameTime = 0.2f;
  V()->f_Time = 0.4f;
  Step();
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(Track(1), Function(FLASH_C_KeyDestroy));
}

TEST_F(Flash, TheDestroyAnswersTheDestroysResult) {
  Load({0, 0, 0, 0, 0}, false);
  EXPECT_EQ(static_cast<u32>(RunOnTrack(hero_, 0, Flash_Destroy)), AI_C_Destroyed);
  EXPECT_TRUE(Hidden(hero_));
}

class Counters : public smalltest::SmallModelWorld {};

TEST_F(Counters, EachTickAddsOneToAllSixteen) {
  LoadModel(COUNTERS_gst_Model, {}, {{COUNTERS_C_KeyTick, MOD_Native<Counters_Tick>}},
            {COUNTERS_C_KeyTick, 0, 0, 0, 0});
  u8* v = Instance()->pc_VarsBuffer.get();
  for (u32 i = 0; i < 16; ++i) MOD_SetInt(v, 4 * i, static_cast<i32>(i) - 3);
  EXPECT_EQ(RunOnTrack(hero_, 0, Counters_Tick), MOD_C_Done);
  RunOnTrack(hero_, 0, Counters_Tick);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(MOD_GetInt(v, 4 * i), static_cast<i32>(i) - 1) << i;
}

class Shuttle : public smalltest::SmallModelWorld {
 protected:
  void Load(float distance) {
    LoadModel(SHUTTLE_gst_Model, {{"f_Distance", {aitool::FloatWord(distance)}}, {"f_Speed", {aitool::FloatWord(2.0f)}}},
              {{SHUTTLE_C_KeyStart, MOD_Native<Shuttle_Start>}, {SHUTTLE_C_KeyBounce, MOD_Native<Shuttle_Bounce>}},
              {SHUTTLE_C_KeyStart, 0, 0, 0, 0});
    const MATH_tdst_Vector at{-2.0f, 1.0f, 0.5f}, sight{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    AI_EvalFunc_OBJSetSight_C(hero_, &sight);
  }
  Shuttle_tdst_Vars* V() { return Shuttle_Vars(Instance()); }
  MATH_tdst_Vector Speed() {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }
  void MoveTo(float y) {
    const MATH_tdst_Vector at{-2.0f, y, 0.5f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    RunOnTrack(hero_, 1, Shuttle_Bounce);
  }
};

TEST_F(Shuttle, ItRunsToThePointAheadAndBack) {
  Load(3.0f);
  RunOnTrack(hero_, 0, Shuttle_Start);
  EXPECT_EQ(V()->v_From.x, -2.0f);
  EXPECT_EQ(V()->v_From.y, 1.0f);
  EXPECT_EQ(V()->v_From.z, 0.5f);
  EXPECT_EQ(V()->v_To.x, -2.0f);
  EXPECT_EQ(V()->v_To.y, 4.0f);
  EXPECT_EQ(V()->v_To.z, 0.5f);
  EXPECT_EQ(Speed().x, 0.0f);
  EXPECT_EQ(Speed().y, 2.0f);
  EXPECT_EQ(Speed().z, 0.0f);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(hero_, 0x1u), 0);
  MoveTo(4.0f);  // at the far end, not past it
  EXPECT_EQ(Speed().y, 2.0f);
  MoveTo(4.01f);
  EXPECT_EQ(Speed().y, -2.0f);
  EXPECT_EQ(V()->v_From.y, 4.0f);
  EXPECT_EQ(V()->v_To.y, 1.0f);
  MoveTo(2.0f);
  EXPECT_EQ(Speed().y, -2.0f);
  MoveTo(0.9f);
  EXPECT_EQ(Speed().y, 2.0f);
}

TEST_F(Shuttle, WithNoDistanceItReversesWheneverItMoved) {
  Load(0.0f);
  RunOnTrack(hero_, 0, Shuttle_Start);
  EXPECT_EQ(Speed().y, 0.0f);
  MoveTo(1.0f);
  EXPECT_EQ(V()->v_From.y, 1.0f);
  MoveTo(1.5f);
  EXPECT_EQ(V()->v_From.y, 1.0f);  // both ends are the start: the swap changes nothing
  EXPECT_EQ(Speed().y, 0.0f);
}


// ---------------------------------------------------------------------------
// The bone attachment, on the rig whose bones are on channels 0-2; the third
// bone is moved to channel 20 where a test wants one there.

constexpr u32 kTemplateKey = 0x057CC7FFu;
const MOD_tdst_VarLayout kOneInt[] = {{0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Unused"}};
const MOD_tdst_Model kPlainModel = {"Plain", kOneInt, 1};

class BoneAttachment : public rigtest::RigModel {
 protected:
  void SetUp() override {
    RigModel::SetUp();
    extraFiles_.push_back({kTemplateKey, {0, 0, 0, 0}});
    LoadModel(kPlainModel, {}, {{BONEATTACHMENT_C_KeySpawn, MOD_Native<BoneAttachment_Spawn>}},
              {BONEATTACHMENT_C_KeySpawn, 0, 0, 0, 0});
    LoadRig();
    template_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kTemplateKey), template_);
  }
  void TearDown() override {
    LOA_DeleteAddress(template_);
    RigModel::TearDown();
  }
  // The bone of index 2 answers channel 20.
  OBJ_tdst_GameObject* BoneOn20() {
    OBJ_tdst_GameObject* bone = Bone(2);
    OBJ_pst_GetAnim(rig_)->st_Shape.pst_Shape->auc_Channel[2] = 20;
    return bone;
  }
  std::set<OBJ_tdst_GameObject*> WorldObjects() {
    std::set<OBJ_tdst_GameObject*> out;
    TAB_tdst_Table& t = World()->st_AllObjects;
    for (u32* p = t.pul_Base.get(); p && p < t.pul_Next.get(); ++p)
      if (!TAB_IsEmptyEntry(*p)) out.insert(plat::WordToPtr<OBJ_tdst_GameObject>(*p));
    return out;
  }
  static OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.get() : nullptr;
  }
  OBJ_tdst_GameObject* template_ = nullptr;
};

// A copy of the template appears at the bone, turned as the bone and hung
// from it; the track ends.
TEST_F(BoneAttachment, ACopyHangsFromTheBoneOfChannel20) {
  OBJ_tdst_GameObject* bone = BoneOn20();
  ASSERT_NE(bone, nullptr);
  ASSERT_EQ(ANI_GetBoneByChannel(rig_, 20), bone);
  MATH_tdst_Vector at{}, sight{}, banking{};
  AI_EvalFunc_OBJGetPosition_C(bone, &at);
  AI_EvalFunc_OBJGetSight_C(bone, &sight);
  AI_EvalFunc_OBJGetBanking_C(bone, &banking);
  const std::set<OBJ_tdst_GameObject*> before = WorldObjects();
  Step();
  EXPECT_EQ(RigInstance()->apst_Tracks[0].get(), nullptr);
  std::vector<OBJ_tdst_GameObject*> added;
  for (OBJ_tdst_GameObject* o : WorldObjects())
    if (!before.count(o)) added.push_back(o);
  ASSERT_EQ(added.size(), 1u);
  OBJ_tdst_GameObject* copy = added[0];
  EXPECT_NE(copy, template_);
  EXPECT_EQ(FatherOf(copy), bone);
  MATH_tdst_Vector p{}, s{}, b{};
  AI_EvalFunc_OBJGetPosition_C(copy, &p);
  AI_EvalFunc_OBJGetSight_C(copy, &s);
  AI_EvalFunc_OBJGetBanking_C(copy, &b);
  EXPECT_NEAR(p.x, at.x, 1e-5);
  EXPECT_NEAR(p.y, at.y, 1e-5);
  EXPECT_NEAR(p.z, at.z, 1e-5);
  EXPECT_NEAR(s.x, sight.x, 1e-5);
  EXPECT_NEAR(s.y, sight.y, 1e-5);
  EXPECT_NEAR(s.z, sight.z, 1e-5);
  EXPECT_NEAR(b.x, banking.x, 1e-5);
  EXPECT_NEAR(b.y, banking.y, 1e-5);
  EXPECT_NEAR(b.z, banking.z, 1e-5);
}

// Without a bone on channel 20, or without the template, nothing is made;
// the track ends all the same.
TEST_F(BoneAttachment, NothingIsMadeWithoutTheBoneOrTheTemplate) {
  const struct {
    const char* what;
    bool bone;
    bool templateBound;
  } cases[] = {{"no bone on channel 20", false, true}, {"no template", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bone) BoneOn20();
    if (!c.templateBound) LOA_DeleteAddress(template_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    RigInstance()->apst_Tracks[0] = Function(BONEATTACHMENT_C_KeySpawn);
    const std::set<OBJ_tdst_GameObject*> before = WorldObjects();
    Step();
    EXPECT_EQ(RigInstance()->apst_Tracks[0].get(), nullptr);
    EXPECT_EQ(WorldObjects(), before);
  }
}

// ---------------------------------------------------------------------------
// The actor registration.

constexpr u32 kActorManagerKey = 0x080003B6u;

class ActorRegistration : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kActorManagerKey, {0, 0, 0, 0}});
    LoadModel(kPlainModel, {}, {{ACTORREGISTRATION_C_KeyRegister, MOD_Native<ActorRegistration_Register>}},
              {ACTORREGISTRATION_C_KeyRegister, 0, 0, 0, 0});
  }
};

// The object joins group 1 of the actor manager, once; without a manager the
// call names none. The track ends either way.
TEST_F(ActorRegistration, TheObjectJoinsTheActorsOfTheManager) {
  OBJ_tdst_GameObject* manager = Loose();
  for (bool bound : {true, false}) {
    SCOPED_TRACE(bound);
    if (bound) LOA_AddAddress(BIG_KeyToPos(kActorManagerKey), manager);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Instance()->apst_Tracks[0] = Function(ACTORREGISTRATION_C_KeyRegister);
    calls_.Clear();
    Step();
    Step();
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
    EXPECT_EQ(calls_.Named("Actor_Manager_AddActor"),
              Strings{"Actor_Manager_AddActor " + (bound ? W(manager) : std::string("0")) + " 1 " + W(hero_)});
    if (bound) LOA_DeleteAddress(manager);
  }
}

// ---------------------------------------------------------------------------
// The enemy reference check.

class EnemyRefCheck : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) { enemytest::AddEnemyModels(b); };
    LoadModel(ENEMYREFCHECK_gst_Model, {},
              {{ENEMYREFCHECK_C_KeyClear, MOD_Native<EnemyRefCheck_Clear>},
               {ENEMYREFCHECK_C_KeyCheck, MOD_Native<EnemyRefCheck_Check>}},
              {0, 0, 0, 0, 0});
    LoadEnemyModels();
  }
  EnemyRefCheck_tdst_Vars* V() { return EnemyRefCheck_Vars(Instance()); }
};

// Only a set reference that runs the first enemy model is reported; the
// check changes nothing, the clear forgets the reference.
TEST_F(EnemyRefCheck, OnlyAnEnemyReferenceIsReported) {
  OBJ_tdst_GameObject* soldier = LooseSoldier();
  OBJ_tdst_GameObject* bird = LooseEnemy(enemytest::kBirdInstance);
  OBJ_tdst_GameObject* plain = Loose();
  const struct {
    const char* what;
    OBJ_tdst_GameObject* ref;
    i32 reported;
  } cases[] = {{"none", nullptr, 0}, {"soldier", soldier, 1}, {"bird", bird, 0}, {"plain", plain, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EnemyRefCheck_Test(hero_, c.ref), c.reported);
    V()->o_Ref.Set(c.ref);
    calls_.Clear();
    EXPECT_EQ(RunOnTrack(hero_, 0, EnemyRefCheck_Check), MOD_C_Done);
    EXPECT_EQ(calls_.Named("EnemyRefCheck_Test"), Strings{"EnemyRefCheck_Test " + W(hero_) + " " + W(c.ref)});
    EXPECT_EQ(V()->o_Ref.Get(), c.ref);
  }
  EXPECT_EQ(RunOnTrack(hero_, 0, EnemyRefCheck_Clear), MOD_C_Done);
  EXPECT_EQ(V()->o_Ref.ul_Word, 0u);
}

}  // namespace

}  // namespace small_level_models_test
