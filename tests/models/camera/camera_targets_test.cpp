// The camera's targets and trajectory settings: the enemies near the hero,
// the zone's combat settings, the height shift, the limit on the trajectory
// distance and the position used for an actor.
#include "models/camera/camera_frame_world.h"

namespace camera_targets_test {

namespace {

using camframe::Strings;
using camframe::V;

constexpr u32 kHeroModelKey = 0xcc000230u;

class CameraTargets : public camframe::CameraFrameWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraFrameWorld::AddFiles(b);
    b.AddFile(kHeroModelKey, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraFrameWorld::SetUp();
    LOA_AddAddress(BIG_KeyToPos(kHeroModelKey), InstanceOf(heroObject_)->pst_Model.get());
  }
  float ZShift(i32 source) {
    float out = 99.0f;
    fnf_ComputeZShift(camera_, &out, source);
    return out;
  }
  // The same limits and shape for the combat values and the current zone.
  void Shape(float mn, float mx, float offset, float exponent) {
    C()->mf_Cur_Combat_TrajMin = mn;
    C()->mf_Cur_Combat_TrajMax = mx;
    C()->mf_Cur_ZShiftOffset = offset;
    C()->mf_Cur_ZShiftExponent = exponent;
    Z(0)->mf_TrajMin = mn;
    Z(0)->mf_TrajMax = mx;
    Z(0)->mf_ZShiftOffset = offset;
    Z(0)->mf_ZShiftExponent = exponent;
    C()->mo_CurrentZone.Set(zones_[0]);
  }
};

// The shift over [-4, 4] with offset 0.2 and exponent 1.5, from the combat
// values and from the zone alike: 0 at and beyond both limits, steep just
// below the far one; an offset that brings the steep term's base to 0 or
// below is reported and gives 0.
TEST_F(CameraTargets, ZShiftFromCombatAndZone) {
  const struct {
    float offset, x, want;
    const char* report;
  } cases[] = {
      {0.2f, 0.0f, 1.5736f, nullptr},   {0.2f, -4.0f, 0.0f, nullptr},  {0.2f, -5.0f, 0.0f, nullptr},
      {0.2f, 4.0f, 0.0f, nullptr},      {0.2f, 6.0f, 0.0f, nullptr},   {0.2f, -3.0f, 0.3842f, nullptr},
      {0.2f, 3.8f, 6.8353f, nullptr},
      {-0.2f, 3.9f, 0.0f, "ComputeZShift,fnf_ComputeZShift() Division by 0, first part of exponent"},
  };
  for (i32 source : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(source) + " x " + std::to_string(c.x));
      Shape(-4.0f, 4.0f, c.offset, 1.5f);
      // The set not asked for has a shape of its own.
      if (source == 0) {
        C()->mf_Cur_Combat_TrajMin = -2.0f;
        C()->mf_Cur_Combat_TrajMax = 9.0f;
        C()->mf_Cur_ZShiftOffset = 0.7f;
        C()->mf_Cur_ZShiftExponent = 1.1f;
      } else {
        Z(0)->mf_TrajMin = -2.0f;
        Z(0)->mf_TrajMax = 9.0f;
        Z(0)->mf_ZShiftOffset = 0.7f;
        Z(0)->mf_ZShiftExponent = 1.1f;
      }
      C()->mf_TrajDistance = c.x;
      calls_.Clear();
      EXPECT_NEAR(ZShift(source), c.want, 1e-4);
      EXPECT_EQ(calls_.Named("AIC_ReportError"),
                c.report ? Strings{std::string("AIC_ReportError ") + c.report} : Strings{});
    }
  }
}

// Without a current zone the zone's shift is 0 (the combat one still
// computed); an unknown source is reported and gives 0.
TEST_F(CameraTargets, ZShiftWithoutZoneOrSource) {
  Shape(-4.0f, 4.0f, 0.2f, 1.5f);
  C()->mf_TrajDistance = 0.0f;
  C()->mo_CurrentZone.Set(nullptr);
  EXPECT_EQ(ZShift(0), 0.0f);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            Strings{"AIC_ReportError Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift"});
  EXPECT_NEAR(ZShift(1), 1.5736f, 1e-4);
  for (i32 source : {2, -1}) {
    calls_.Clear();
    EXPECT_EQ(ZShift(source), 0.0f);
    EXPECT_EQ(calls_.Named("AIC_ReportError"),
              Strings{"AIC_ReportError Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate"});
  }
}

// The distance is held under the maximum always, and over the minimum only
// while the free camera resets or orients itself (then out = 1).
TEST_F(CameraTargets, LimitTrajDistance) {
  const struct {
    float distance;
    i32 reset, locked;
    float after;
    i32 out;
  } cases[] = {
      {5.0f, 0, 0, 3.0f, 0},  {0.5f, 0, 0, 0.5f, 0}, {0.5f, 1, 0, 1.0f, 1}, {0.5f, 0, 1, 1.0f, 1},
      {2.0f, 1, 1, 2.0f, 1},  {5.0f, 1, 0, 3.0f, 1}, {3.0f, 0, 0, 3.0f, 0}, {1.0f, 0, 1, 1.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.reset) + std::to_string(c.locked));
    C()->mf_TrajDistance = c.distance;
    C()->mi_FreeReset = c.reset;
    C()->mi_FreeOrientLocked = c.locked;
    i32 out = 7;
    CAM_Main_LimitTrajDistance(camera_, &out, 1.0f, 3.0f);
    EXPECT_EQ(C()->mf_TrajDistance, c.after);
    EXPECT_EQ(out, c.out);
  }
}

// An actor's position: none gives the null vector, the hero (also as the
// main actor's code 1) gives the camera's hero point, anything else its
// position.
TEST_F(CameraTargets, ActorPosition) {
  Move(heroObject_, {1, 2, 3});
  Move(actor_, {4, 5, 6});
  C()->mv_HeroPoint = {7, 8, 9};
  OBJ_gpst_MainActor = heroObject_;
  const struct {
    OBJ_tdst_GameObject* object;
    V want;
  } cases[] = {{nullptr, {0, 0, 0}},
               {heroObject_, {7, 8, 9}},
               {reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(1)), {7, 8, 9}},
               {actor_, {4, 5, 6}}};
  for (const auto& c : cases) {
    V out{99, 99, 99};
    CAM_Main_GetActorPosition(camera_, &out, c.object);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.y, c.want.y);
    EXPECT_EQ(out.z, c.want.z);
  }
}

// Enemies are targets within 6.0 m of the hero point horizontally, height
// aside; a ninth one finds no room; entries that are empty or not in the
// world are reported and skipped; the count never reads past the table.
TEST_F(CameraTargets, TargetListTakesTheEnemiesNearTheHero) {
  C()->mv_HeroPoint = V{0, 0, 0};
  const std::string invalid = "AIC_ReportError Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid";
  OBJ_tdst_GameObject* at6 = InWorld({6.0f, 0, 0});
  OBJ_tdst_GameObject* near = InWorld({0, 5.99f, 10.0f});
  OBJ_tdst_GameObject* diagonal = InWorld({4.3f, 4.3f, 0});
  OBJ_tdst_GameObject* outside = Loose();
  Move(outside, {1, 0, 0});
  std::vector<OBJ_tdst_GameObject*> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(InWorld({0.5f * static_cast<float>(i), 0, 0}));
  const struct {
    std::vector<OBJ_tdst_GameObject*> enemies;
    i32 count;
    std::vector<OBJ_tdst_GameObject*> targets;
    size_t reports;
  } cases[] = {
      {{at6, near}, kCountOfEnemies, {near}, 0},
      {{diagonal}, kCountOfEnemies, {}, 0},
      {nine, kCountOfEnemies, {nine.begin(), nine.begin() + 8}, 0},
      {{nullptr, outside, near}, kCountOfEnemies, {near}, 2},
      {{near}, 50, {near}, 9},
      {{near}, -3, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.targets.size());
    EnemyList(c.enemies, c.count);
    calls_.Clear();
    fnv_UpdateTargetList(camera_);
    EXPECT_EQ(C()->mi_TargetCount, static_cast<i32>(c.targets.size()));
    for (i32 i = 0; i < CAM_C_NbTargets; ++i)
      EXPECT_EQ(C()->mo_Targets[i].Get(), i < static_cast<i32>(c.targets.size()) ? c.targets[i] : nullptr);
    EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings(c.reports, invalid));
  }
}

// With targets, a combat zone's settings are copied (inverted limits
// swapped with a report); other zones bring back the defaults; without a
// target nothing changes, whatever the zone.
TEST_F(CameraTargets, TargetsBringTheZonesCombatSettings) {
  C()->mv_HeroPoint = V{0, 0, 0};
  C()->mo_CurrentZone.Set(zones_[0]);
  Z(0)->mf_Combat_TrajMax = 2.0f;
  Z(0)->mf_Combat_TrajMin = 5.0f;
  Z(0)->mf_Combat_ZShiftExponent = 2.0f;
  Z(0)->mf_Combat_ZShiftOffset = 0.3f;
  Z(0)->mf_Combat_HeightFar = 1.0f;
  Z(0)->mf_Combat_HeightNear = 2.0f;
  Z(0)->mv_Combat_TargetOffset = V{0.5f, -0.25f, 1};
  OBJ_tdst_GameObject* enemy = InWorld({1, 0, 0});
  const struct {
    bool target;
    i32 combat;
    float max, min, exponent, offset, far, near;
    V targetOffset;
    i32 changed;
    size_t reports;
  } cases[] = {
      {false, 1, 9.0f, 8.0f, 7.0f, 0.7f, 6.0f, 5.0f, {6, 7, 8}, 0, 0},
      {true, 1, 5.0f, 2.0f, 2.0f, 0.3f, 1.0f, 2.0f, {0.5f, -0.25f, 1}, 1, 1},
      {true, 0, 4.0f, -4.0f, 1.5f, 0.2f, 1.2f, 3.0f, {0, 0, 2}, 1, 0},
      {false, 0, 9.0f, 8.0f, 7.0f, 0.7f, 6.0f, 5.0f, {6, 7, 8}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + std::to_string(c.combat));
    EnemyList(c.target ? std::vector<OBJ_tdst_GameObject*>{enemy} : std::vector<OBJ_tdst_GameObject*>{});
    Z(0)->mi_IsCombatZone = Z(0)->mi_HasCombatSettings = c.combat;
    C()->mf_Cur_Combat_TrajMax = 9.0f;
    C()->mf_Cur_Combat_TrajMin = 8.0f;
    C()->mf_Cur_ZShiftExponent = 7.0f;
    C()->mf_Cur_ZShiftOffset = 0.7f;
    C()->mf_Cur_Combat_HeightFar = 6.0f;
    C()->mf_Cur_Combat_HeightNear = 5.0f;
    C()->mv_Cur_TargetOffset = V{6, 7, 8};
    C()->mi_CombatSettingsChanged = 0;
    calls_.Clear();
    fnv_UpdateTargetList(camera_);
    EXPECT_EQ(C()->mf_Cur_Combat_TrajMax, c.max);
    EXPECT_EQ(C()->mf_Cur_Combat_TrajMin, c.min);
    EXPECT_EQ(C()->mf_Cur_ZShiftExponent, c.exponent);
    EXPECT_EQ(C()->mf_Cur_ZShiftOffset, c.offset);
    EXPECT_EQ(C()->mf_Cur_Combat_HeightFar, c.far);
    EXPECT_EQ(C()->mf_Cur_Combat_HeightNear, c.near);
    EXPECT_EQ(C()->mv_Cur_TargetOffset.x, c.targetOffset.x);
    EXPECT_EQ(C()->mv_Cur_TargetOffset.y, c.targetOffset.y);
    EXPECT_EQ(C()->mv_Cur_TargetOffset.z, c.targetOffset.z);
    EXPECT_EQ(C()->mi_CombatSettingsChanged, c.changed);
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.reports);
  }
}

// The look-at offset: the zone's in zone mode, raised in hero mode 7 when
// the zone asks (2.75 during actions 149-177 but 157), else the default.
TEST_F(CameraTargets, LookAtOffsetFromTheZone) {
  Z(0)->mv_LookAtOffset = V{1, 0, 0.5f};
  const V fallback{0, 0, 9};
  const struct {
    i32 mode, minHeight, heroMode, action;
    V want;
  } cases[] = {{1, 0, 7, 0, {1, 0, 0.5f}},    {1, 1, 7, 0, {1, 0, 1.75f}}, {1, 1, 7, 150, {1, 0, 2.75f}},
               {1, 1, 7, 157, {1, 0, 1.75f}}, {1, 1, 3, 150, {1, 0, 0.5f}}, {2, 1, 7, 0, {0, 0, 9}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_CurrentMode = c.mode;
    C()->mi_HeroAction = c.action;
    Z(0)->mi_MinLookHeight = c.minHeight;
    MOD_SetInt(OtherVars(heroObject_), 1208, c.heroMode);
    V out;
    CAM_Main_GetLookAtOffset(camera_, &out, &fallback);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.z, c.want.z);
  }
}

}  // namespace

}  // namespace camera_targets_test
