// Wind sources (type 27): the stored form, the zone test (with a wall in a
// collision scene), the wind vector, the table and the receivers that hold
// sources.
#include <gtest/gtest.h>

#include <cstring>

#include "../collision/col_scene.h"
#include "base/loader/loa_read.h"
#include "base/tab/table.h"
#include "collision/col/col_ray.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/wind_receiver.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/value_noise.h"
#include "swing_fixture.h"

namespace mdf_wind_test {
namespace {

using mdftool::Bytes;
using swing::LiveBlocks;

class Wind : public ColContactTest {
 protected:
  void SetUp() override {
    ColContactTest::SetUp();
    TAB_KeyTable_Create(&world_->st_CobObjects, 8, 1.0f);
    TAB_KeyTable_Create(&world_->st_ActiveObjects, 8, 1.0f);
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    TAB_Registry_Init();
    MDF_CreateWindSources();
    gameTime_ = ENG_gf_GameTime;
  }
  void TearDown() override {
    for (MDF_tdst_Modifier* m : mods_) MDF_Modifier_Delete(m);
    MDF_DestroyWindSources();
    TAB_Registry_Close();
    TAB_Table_Destroy(&world_->st_CobObjects);
    TAB_Table_Destroy(&world_->st_ActiveObjects);
    ENG_gf_GameTime = gameTime_;
    ColContactTest::TearDown();
  }
  // A wind source on an owner at the point, blowing along +y (or the axis
  // given as the owner's y row), reinitialised.
  MDF_tdst_WindSource* Source(V at, V y = {0, 1, 0}, bool reinit = true) {
    OBJ_tdst_GameObject* owner = Object(0);
    MATH_tdst_Matrix* m = M(owner);
    MATH_SetIdentityMatrix(m);
    V up{0, 0, 1};
    if (y.z == 0) {
      m->J = y;
      MATH_CrossProduct(&m->I, &m->J, &up);
      m->K = up;
    }
    m->T = at;
    MATH_UpdateMatrixType(m);
    MDF_tdst_Modifier* mod = MDF_CreateModifier(owner, MDF_C_Type_WindSource, nullptr);
    mods_.push_back(mod);
    if (reinit) MDF_gast_Types[MDF_C_Type_WindSource].pfn_Reinit(mod);
    return MDF_WindSource_OfModifier(mod);
  }
  // A receiver object with a small sphere volume at the point.
  OBJ_tdst_GameObject* Target(V at, float radius = 0.2f) {
    OBJ_tdst_GameObject* o = Object(0);
    MATH_SetIdentityMatrix(M(o));
    M(o)->T = at;
    o->pst_BV->st_Min = {0, 0, 0};
    o->pst_BV->st_Max = {radius, 0, 0};
    const i32 marker = OBJ_C_BV_SphereMarker;
    std::memcpy(&o->pst_BV->st_Max.z, &marker, 4);
    return o;
  }
  static i64 Load(MDF_tdst_Modifier* m, const Bytes& data) {
    Bytes copy = data;
    copy.push_back(0);
    LOA_tdst_Cursor c{copy.data(), copy.data() + data.size(), false};
    const u32 used = MDF_gast_Types[MDF_C_Type_WindSource].pfn_Load(m, &c);
    return c.b_Bad ? -1 : static_cast<i64>(used);
  }
  std::vector<MDF_tdst_Modifier*> mods_;
  float gameTime_ = 0;
};

// ---------------------------------------------------------------------------
// Stored form.

TEST_F(Wind, VersionZeroReadsTheParametersOtherVersionsOneWord) {
  OBJ_tdst_GameObject* owner = Object(0);
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, MDF_C_Type_WindSource, nullptr);
  mods_.push_back(m);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  mdftool::WindSource w;
  w.minStrength = 2;
  w.maxStrength = 6;
  w.gustRandom = 0.25f;
  w.gustBias = 0.5f;
  w.gustJitter = 0.125f;
  w.gustFrequency = 3;
  w.halfWidth = 4;
  w.halfDepth = 5;
  w.waverAmplitude = 0.75f;
  w.waverFrequency = 7;
  for (bool big : {false, true}) {
    LOA_gb_BigEndianData = big;
    EXPECT_EQ(Load(m, mdftool::WindSourceData(w, {false, big})), 48);
    const MDF_tdst_WindSource* s = MDF_WindSource_OfModifier(m);
    const float got[10] = {s->f_MinStrength, s->f_MaxStrength, s->f_GustRandom,    s->f_GustBias,       s->f_GustJitter,
                           s->f_GustFrequency, s->f_HalfWidth, s->f_HalfDepth, s->f_WaverAmplitude, s->f_WaverFrequency};
    const float want[10] = {2, 6, 0.25f, 0.5f, 0.125f, 3, 4, 5, 0.75f, 7};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], want[i]) << i << " big " << big;
  }
  LOA_gb_BigEndianData = 0;
  // Version 1: four bytes, the defaults stay.
  MDF_tdst_Modifier* other = MDF_CreateModifier(owner, MDF_C_Type_WindSource, nullptr);
  mods_.push_back(other);
  EXPECT_EQ(Load(other, Bytes{1, 0, 0, 0, 9, 9, 9, 9}), 4);
  EXPECT_EQ(MDF_WindSource_OfModifier(other)->f_HalfWidth, 10.0f);
  EXPECT_EQ(MDF_WindSource_OfModifier(other)->f_MaxStrength, 1.0f);
  // Cut short: refused.
  Bytes cut = mdftool::WindSourceData(w);
  cut.resize(40);
  EXPECT_EQ(Load(other, cut), -1);
  // A copy takes the parameters, not the registration.
  MDF_tdst_Modifier* copy = MDF_CreateModifier(owner, MDF_C_Type_WindSource, m->p_Data.get());
  mods_.push_back(copy);
  EXPECT_EQ(MDF_WindSource_OfModifier(copy)->f_HalfDepth, 5.0f);
  EXPECT_EQ(MDF_WindSource_OfModifier(copy)->l_RefCount, 1);
  EXPECT_EQ(MDF_WindSource_OfModifier(copy)->pst_Owner.get(), nullptr);
}

// ---------------------------------------------------------------------------
// The zone.

// A source made from another takes each of its parameters into its own
// field (every value different, so that no two can stand in for each
// other).
TEST_F(Wind, ASourceMadeFromAnotherTakesEachParameter) {
  MDF_tdst_WindSource* from = Source({0, 0, 0});
  float* fields[] = {&from->f_HalfWidth,   &from->f_HalfDepth,   &from->f_MinStrength, &from->f_MaxStrength,
                     &from->f_GustRandom,  &from->f_GustBias,    &from->f_GustJitter,  &from->f_GustFrequency,
                     &from->f_WaverAmplitude, &from->f_WaverFrequency};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = 1.5f + static_cast<float>(i);
  MDF_tdst_Modifier* original = mods_.back();
  MDF_tdst_Modifier* copy = MDF_CreateModifier(Object(0), MDF_C_Type_WindSource, original->p_Data.get());
  mods_.push_back(copy);
  MDF_tdst_WindSource* s = MDF_WindSource_OfModifier(copy);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s, from);
  const float got[] = {s->f_HalfWidth,   s->f_HalfDepth,   s->f_MinStrength, s->f_MaxStrength,
                       s->f_GustRandom,  s->f_GustBias,    s->f_GustJitter,  s->f_GustFrequency,
                       s->f_WaverAmplitude, s->f_WaverFrequency};
  for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], 1.5f + static_cast<float>(i)) << i;
}

TEST_F(Wind, TheZoneIsAHalfBoxInFrontOfTheOwner) {
  MDF_tdst_WindSource* s = Source({10, 0, 0});
  // A zone wider than it is deep, so that the two bounds cannot stand in
  // for each other.
  s->f_HalfWidth = 10.0f;
  s->f_HalfDepth = 4.0f;
  struct Case {
    const char* name;
    V at;
    i32 inside;
  } cases[] = {
      {"on the source's plane", {10, 0, 0}, 1},
      {"behind the plane", {10, -0.01f, 0}, 0},
      {"far ahead", {10, 500, 0}, 1},
      {"at the half width", {20, 3, 0}, 1},
      {"at minus the half width", {0, 3, 0}, 1},
      {"past the half width", {20.01f, 3, 0}, 0},
      {"past minus the half width", {-0.01f, 3, 0}, 0},
      {"across more than the half depth", {17, 3, 0}, 1},
      {"at the half depth", {10, 3, -4}, 1},
      {"past the half depth", {10, 3, 4.01f}, 0},
      {"past minus the half depth", {10, 3, -4.01f}, 0},
      {"deeper than the half depth, within the half width", {10, 3, 8}, 0},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Target(c.at);
    float d = 0;
    EXPECT_EQ(MDF_WindSource_TestObject(s, o, &d), c.inside) << c.name;
    if (!c.inside) {
      EXPECT_EQ(d, 3.402822e38f) << c.name;
    }
  }
  // A turned source: its zone turns with it (y axis along -x).
  MDF_tdst_WindSource* turned = Source({0, 0, 0}, {-1, 0, 0});
  EXPECT_EQ(MDF_WindSource_TestObject(turned, Target({-5, 0, 0}), nullptr), 1);
  EXPECT_EQ(MDF_WindSource_TestObject(turned, Target({5, 0, 0}), nullptr), 0);
  // A source never reinitialised reaches nothing; neither does a null object.
  MDF_tdst_WindSource* idle = Source({0, 0, 0}, {0, 1, 0}, false);
  EXPECT_EQ(MDF_WindSource_TestObject(idle, Target({0, 1, 0}), nullptr), 0);
  EXPECT_EQ(MDF_WindSource_TestObject(s, nullptr, nullptr), 0);
}

TEST_F(Wind, AWallBetweenTheObjectAndTheSourceBlocksTheWind) {
  // The source at the origin blows along +y; a wall in the plane y = 4.
  MDF_tdst_WindSource* s = Source({0, 0, 0});
  OBJ_tdst_GameObject* wall = WithMesh(Wall());
  MATH_tdst_Matrix* m = M(wall);
  MATH_SetIdentityMatrix(m);
  // Turn the wall's plane x = 0 into y = 4, facing +y (toward the rays).
  m->I = {0, 1, 0};
  m->J = {-1, 0, 0};
  m->K = {0, 0, 1};
  m->lType = MATH_Ci_Rotation;
  MATH_tdst_Vector at{0, 4, 0};
  OBJ_SetTranslation(wall, &at);
  wall->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active;
  wall->pst_BV->st_Min = {-6, -6, -6};
  wall->pst_BV->st_Max = {6, 6, 6};
  TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(wall), wall->ul_IdentityFlags);
  TAB_KeyTable_Add(&world_->st_ActiveObjects, plat::PtrToWord(wall), wall->ul_IdentityFlags);
  // A floor below the scene is never in the way of the rays along the wind.
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  MATH_SetIdentityMatrix(M(floor));
  MATH_tdst_Vector below{0, 4, -1};
  OBJ_SetTranslation(floor, &below);
  floor->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active;
  floor->pst_BV->st_Min = {-6, -6, -1};
  floor->pst_BV->st_Max = {6, 6, 1};
  TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(floor), floor->ul_IdentityFlags);
  float d = 0;
  EXPECT_EQ(MDF_WindSource_TestObject(s, Target({0, 2, 0}), &d), 1);  // before the wall
  EXPECT_NEAR(d, 2.0f - 0.1f, 1e-5f);  // from the half-radius point back to the plane
  EXPECT_EQ(MDF_WindSource_TestObject(s, Target({0, 8, 0}), nullptr), 0);   // behind it
  EXPECT_EQ(MDF_WindSource_TestObject(s, Target({8, 8, 0}), nullptr), 1);   // beside it
}

// ---------------------------------------------------------------------------
// The wind vector.

TEST_F(Wind, DefaultGustsSwingTheStrengthOncePerCell) {
  MDF_tdst_WindSource* s = Source({0, 0, 0}, {-1, 0, 0});
  struct Case {
    float time, strength;
  } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {1.25f, 0.84375f}, {2, 0}};
  for (const Case& c : cases) {
    ENG_gf_GameTime = c.time;
    MDF_WindSource_Update(s);
    SCOPED_TRACE(c.time);
    ExpectNear(s->st_Wind, {-c.strength, 0, 0}, 1e-6f);
  }
  // Min and max strengths scale the gust (at a gust off the middle, so that
  // the two ends cannot stand in for each other); wavering turns the
  // direction, its frequency scaling the time and its amplitude the turn.
  s->f_MinStrength = 2;
  s->f_MaxStrength = 4;
  s->f_WaverAmplitude = 0.5f;
  s->f_WaverFrequency = 2;
  ENG_gf_GameTime = 1.25f;
  MDF_WindSource_Update(s);
  const float strength = 2 + 0.84375f * 2;
  EXPECT_NEAR(MATH_NormVector(&s->st_Wind), strength, 1e-5f);
  const float x = 0.5f * MATH_ValueNoise1D(2.5f), z = 0.5f * MATH_ValueNoise1D(2.5f + 46.71f);
  EXPECT_FLOAT_EQ(s->st_LocalDir.x, x);
  EXPECT_FLOAT_EQ(s->st_LocalDir.z, z);
  // Along (x, 1, z) in the owner's axes (x -> +y, y -> -x, z -> +z).
  V dir{-1, x, z};
  MATH_NormalizeEqualVector(&dir);
  ExpectNear(s->st_Wind, {strength * dir.x, strength * dir.y, strength * dir.z}, 1e-5f);
}

// The gust's four parameters each reach their own place of the wave:
// frequency scales the time, then bias, jitter and random in that order.
TEST_F(Wind, TheGustParametersKeepTheirPlaces) {
  MDF_tdst_WindSource* s = Source({0, 0, 0}, {-1, 0, 0});
  // Bias alone, worked by hand: half way through cell 0 (time 0.25 at
  // frequency 2) the ramp 0.5 biased by 0.5 is 2/3, smoothed 20/27.
  s->f_GustFrequency = 2;
  s->f_GustBias = 0.5f;
  ENG_gf_GameTime = 0.25f;
  MDF_WindSource_Update(s);
  ExpectNear(s->st_Wind, {-20.0f / 27.0f, 0, 0}, 1e-5f);
  // All four apart.
  s->f_GustFrequency = 0.75f;
  s->f_GustBias = 0.4f;
  s->f_GustJitter = 0.2f;
  s->f_GustRandom = 0.3f;
  s->f_MinStrength = 1;
  s->f_MaxStrength = 3;
  for (float t : {1.7f, 3.1f}) {
    SCOPED_TRACE(t);
    ENG_gf_GameTime = t;
    MDF_WindSource_Update(s);
    const float g = MATH_JitteredWave(t * 0.75f, 0.4f, 0.2f, 0.3f);
    ExpectNear(s->st_Wind, {-(1 + 2 * g), 0, 0}, 1e-5f);
  }
}

TEST_F(Wind, ASourceNeverReinitialisedStaysStillAndOutOfTheTable) {
  MDF_tdst_WindSource* s = Source({0, 0, 0}, {0, 1, 0}, false);
  ENG_gf_GameTime = 0.5f;
  MDF_gast_Types[MDF_C_Type_WindSource].pfn_Apply(mods_.back(), nullptr);
  EXPECT_EQ(s->st_Wind.x, 0.0f);
  EXPECT_EQ(s->st_Wind.y, 0.0f);
  EXPECT_EQ(MDF_GetWindSources()->l_NbUsed, 0);
  // Reinit registers it once, however often it runs.
  MDF_gast_Types[MDF_C_Type_WindSource].pfn_Reinit(mods_.back());
  MDF_gast_Types[MDF_C_Type_WindSource].pfn_Reinit(mods_.back());
  EXPECT_EQ(MDF_GetWindSources()->l_NbUsed, 1);
}

// ---------------------------------------------------------------------------
// Receivers.

TEST_F(Wind, TwoAttachedSourcesGiveTheirAverage) {
  MDF_tdst_WindSource* a = Source({0, 0, 0});
  MDF_tdst_WindSource* b = Source({0, 0, 0});
  a->st_Wind = {2, 0, 0};
  b->st_Wind = {0, 4, 2};
  OBJ_tdst_GameObject* o = Target({0, 3, 0});
  auto* r = new OBJ_WindReceiverDouble;
  o->pst_Behaviour->pst_WindReceiver = r;
  MATH_tdst_Vector w{9, 9, 9};
  // One source looked at per game time: two frames attach both.
  for (float t : {1.0f, 2.0f, 3.0f}) {
    ENG_gf_GameTime = t;
    EXPECT_EQ(MDF_EvaluateWindAt(o, &w), 1);
  }
  EXPECT_FLOAT_EQ(w.x, 1);
  EXPECT_FLOAT_EQ(w.y, 2);
  EXPECT_FLOAT_EQ(w.z, 1);
  EXPECT_EQ(a->l_RefCount, 2);
  EXPECT_EQ(b->l_RefCount, 2);
  // The object leaves both zones: they are let go one per frame.
  M(o)->T = {0, -3, 0};
  for (float t : {4.0f, 5.0f}) {
    ENG_gf_GameTime = t;
    MDF_EvaluateWindAt(o, &w);
  }
  EXPECT_EQ(MDF_EvaluateWindAt(o, &w), 0);
  EXPECT_EQ(a->l_RefCount, 1);
  EXPECT_EQ(b->l_RefCount, 1);
}

TEST_F(Wind, AReceiverKeepsADestroyedModifiersSourceUntilItLetsGo) {
  OBJ_tdst_GameObject* owner = Object(0);
  MATH_SetIdentityMatrix(M(owner));
  const u32 before = LiveBlocks();
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, MDF_C_Type_WindSource, nullptr);
  MDF_gast_Types[MDF_C_Type_WindSource].pfn_Reinit(m);
  MDF_tdst_WindSource* s = MDF_WindSource_OfModifier(m);
  s->st_Wind = {0, 3, 0};
  // The fixed kind: it holds the source of its target's first modifier.
  owner->pst_Behaviour->pst_Modifiers = m;
  auto* single = new OBJ_WindReceiverSingle;
  single->pst_Target = owner;
  single->Refresh();
  EXPECT_EQ(s->l_RefCount, 2);
  owner->pst_Behaviour->pst_Modifiers = nullptr;
  MDF_Modifier_Delete(m);
  EXPECT_EQ(MDF_GetWindSources()->l_NbUsed, 0);
  EXPECT_EQ(s->l_RefCount, 1);
  MATH_tdst_Vector w;
  EXPECT_TRUE(single->GetPosition(&w));
  EXPECT_EQ(w.y, 3.0f);
  delete single;  // lets go: the source is freed
  EXPECT_EQ(LiveBlocks(), before);
  // Another type's data is no source: the fixed kind holds nothing.
  MDF_tdst_Modifier* other = MDF_CreateModifier(owner, MDF_C_Type_GizmoSprings, nullptr);
  owner->pst_Behaviour->pst_Modifiers = other;
  auto* again = new OBJ_WindReceiverSingle;
  again->pst_Target = owner;
  again->Refresh();
  EXPECT_EQ(again->p_Source.get(), nullptr);
  delete again;
  owner->pst_Behaviour->pst_Modifiers = nullptr;
  MDF_Modifier_Delete(other);
}

}  // namespace
}  // namespace mdf_wind_test
