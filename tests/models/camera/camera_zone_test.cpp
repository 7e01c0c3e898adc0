// The camera zone's queries: plain reads and reads with a default, the field
// of view, relations, waypoint and look-at points, the box clamp, the
// trajectory point and height, the reference constraint, and the activation
// and release on behalf of an actor.
#include <cmath>
#include <string>

#include "ai/library/ai_color.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_manager_world.h"

namespace camera_zone_test {

namespace {

using cammgrtest::V;
using Strings = std::vector<std::string>;

class CameraZone : public cammgrtest::CameraManagerWorld {
 protected:
  void SetUp() override {
    CameraManagerWorld::SetUp();
    zone_ = zones_[0];
    waypoint_ = Loose();
    lookAt_ = Loose();
    SetPosition(waypoint_, {5, 6, 7});
    SetPosition(lookAt_, {-1, -2, -3});
  }
  static void SetPosition(OBJ_tdst_GameObject* o, V at) { AI_EvalFunc_OBJSetPosition_C(o, &at); }
  static void ExpectV(const V& a, const V& b, float tolerance = 0.0f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  CAM_Zone_tdst_Vars* V0() { return Z(0); }

  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* waypoint_ = nullptr;
  OBJ_tdst_GameObject* lookAt_ = nullptr;
};

// The plain reads give the variables as they are; an object without the
// zone's variables gives 0.
TEST_F(CameraZone, PlainReads) {
  V0()->mf_RestFollowRate = 1.5f;
  V0()->mf_MinStayTime = 2.5f;
  V0()->mf_ZShiftOffset = 3.5f;
  V0()->mf_FieldOfView = 0.8f;
  V0()->mi_ZoneType = 3;
  V0()->mi_Priority = -4;
  V0()->mf_EnterBlendStart = 0.3f;
  V0()->mi_LookAtActor = 9;
  V0()->mv_CameraOffset = {1, 2, 3};
  V0()->mo_Waypoint.Set(waypoint_);
  V0()->mo_TargetActor.Set(lookAt_);
  float f = 0;
  i32 n = 0;
  V v{};
  OBJ_tdst_GameObject* o = nullptr;
  CAM_Zone_GetRestFollowRate(zone_, &f);
  EXPECT_EQ(f, 1.5f);
  CAM_Zone_GetMinStayTime(zone_, &f);
  EXPECT_EQ(f, 2.5f);
  CAM_Zone_GetZShiftOffset(zone_, &f);
  EXPECT_EQ(f, 3.5f);
  CAM_Zone_GetFieldOfViewBase(zone_, &f);
  EXPECT_EQ(f, 0.8f);
  CAM_Zone_GetEnterBlendSpeed(zone_, &f);
  EXPECT_EQ(f, 0.3f);
  CAM_Zone_GetZoneType(zone_, &n);
  EXPECT_EQ(n, 3);
  CAM_Zone_GetPriority(zone_, &n);
  EXPECT_EQ(n, -4);
  CAM_Zone_IsLookAtActor(zone_, &n);
  EXPECT_EQ(n, 1);
  CAM_Zone_GetCameraOffset(zone_, &v);
  ExpectV(v, {1, 2, 3});
  CAM_Zone_GetWaypoint(zone_, &o);
  EXPECT_EQ(o, waypoint_);
  CAM_Zone_GetTargetActor(zone_, &o);
  EXPECT_EQ(o, lookAt_);
  CAM_Zone_GetZoneType(waypoint_, &n);
  EXPECT_EQ(n, 0);
  CAM_Zone_GetTargetActor(waypoint_, &o);
  EXPECT_EQ(o, nullptr);
}

// Blend time and speed factor take the default at 0, the turn rate at 0 or
// below; the rest follow speeds fall back to the speed factor when null.
TEST_F(CameraZone, ReadsWithADefault) {
  const struct {
    float value, blend, speed, turn;
  } cases[] = {{0.0f, 9.0f, 9.0f, 9.0f}, {-1.0f, -1.0f, -1.0f, 9.0f}, {2.0f, 2.0f, 2.0f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    V0()->mf_BlendTime = V0()->mf_SpeedFactor = V0()->mf_TurnRate = c.value;
    float f = 0;
    CAM_Zone_GetBlendTime(zone_, &f, 9.0f);
    EXPECT_EQ(f, c.blend);
    CAM_Zone_GetSpeedFactor(zone_, &f, 9.0f);
    EXPECT_EQ(f, c.speed);
    CAM_Zone_GetTurnRate(zone_, &f, 9.0f);
    EXPECT_EQ(f, c.turn);
  }
  V v{};
  V0()->mf_SpeedFactor = 4.0f;
  CAM_Zone_GetRestFollowSpeeds(zone_, &v);
  ExpectV(v, {4, 4, 4});
  V0()->mv_RestFollowSpeeds = {0, 0, 1};
  CAM_Zone_GetRestFollowSpeeds(zone_, &v);
  ExpectV(v, {0, 0, 1});
}

// The combat field of view wins only in a combat zone and when above 0.
TEST_F(CameraZone, FieldOfView) {
  const struct {
    i32 combat;
    float combatFov, want;
  } cases[] = {{1, 0.0f, 0.8f}, {1, 0.5f, 0.5f}, {0, 0.5f, 0.8f}, {1, -0.5f, 0.8f}};
  V0()->mf_FieldOfView = 0.8f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combat * 10 + c.combatFov);
    V0()->mi_IsCombatZone = c.combat;
    V0()->mf_Combat_FieldOfView = c.combatFov;
    float f = 0;
    CAM_Zone_GetFieldOfView(zone_, &f);
    EXPECT_EQ(f, c.want);
  }
}

// The relation towards a related zone is its type (above 3 reported and
// still given); towards another zone the default relation.
TEST_F(CameraZone, RelationTypes) {
  V0()->mo_RelatedZones[2].Set(zones_[1]);
  V0()->mi_RelationTypes[2] = 5;
  V0()->mo_RelatedZones[6].Set(zones_[2]);
  V0()->mi_RelationTypes[6] = 3;
  V0()->mi_DefaultRelation = 1;
  const struct {
    OBJ_tdst_GameObject* other;
    i32 want;
    Strings calls;
  } cases[] = {{zones_[1], 5, {"CAM_Report Unknown Relation Type"}}, {zones_[2], 3, {}}, {zones_[3], 1, {}}};
  for (const auto& c : cases) {
    calls_.Clear();
    i32 r = -1;
    CAM_Zone_GetRelationType(zone_, &r, c.other);
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(calls_.calls, c.calls);
  }
  i32 linked = -1;
  CAM_Zone_HasLinkedObject(zone_, &linked, zones_[4]);
  EXPECT_EQ(linked, 0);
  V0()->mo_LinkedObjects[4].Set(zones_[4]);
  CAM_Zone_HasLinkedObject(zone_, &linked, zones_[4]);
  EXPECT_EQ(linked, 1);
}

// The waypoint position for types 2-4, else the null vector; the look-at
// point: the look-at object plus the offset, else the waypoint (types 2 and
// 4), the look-at object alone (type 3), else (1, 1, 1).
TEST_F(CameraZone, WaypointAndLookAtPoints) {
  V0()->mv_LookAtOffset = {0, 0, 10};
  const struct {
    const char* what;
    i32 type;
    bool lookAt, waypoint;
    V position, target;
    size_t reports;
  } cases[] = {
      {"standard, look-at object", 2, true, true, {5, 6, 7}, {-1, -2, 7}, 0},
      {"free camera, waypoint", 4, false, true, {5, 6, 7}, {5, 6, 7}, 0},
      {"standard, nothing", 2, false, false, {0, 0, 0}, {1, 1, 1}, 1},
      {"reference, look-at object", 3, true, true, {5, 6, 7}, {-1, -2, -3}, 0},
      {"reference, waypoint only", 3, false, true, {5, 6, 7}, {1, 1, 1}, 0},
      {"type 5", 5, true, true, {0, 0, 0}, {1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    V0()->mi_ZoneType = c.type;
    V0()->mo_LookAtObject.Set(c.lookAt ? lookAt_ : nullptr);
    V0()->mo_Waypoint.Set(c.waypoint ? waypoint_ : nullptr);
    V p{9, 9, 9}, t{9, 9, 9};
    CAM_Zone_GetWaypointPosition(zone_, &p);
    CAM_Zone_GetLookAtTarget(zone_, &t);
    ExpectV(p, c.position);
    ExpectV(t, c.target);
    EXPECT_EQ(calls_.Named("CAM_Report").size(), c.reports);
  }
}

// The box (0, 0, 0)-(10, 10, 10) with margin 1 holds the position within
// -1..11 on each axis; a disabled box or another type leaves it.
TEST_F(CameraZone, ClampToBox) {
  V0()->mv_BoxMin = {0, 0, 0};
  V0()->mv_BoxMax = {10, 10, 10};
  V0()->mv_BoxMargin = {1, 1, 1};
  V0()->mo_Waypoint.Set(waypoint_);
  const struct {
    i32 type, enabled;
    V in, out;
  } cases[] = {
      {2, 1, {12, 5, 5}, {11, 5, 5}},   {2, 1, {-3, 5, 5}, {-1, 5, 5}},    {3, 1, {5, 30, -30}, {5, 11, -1}},
      {4, 1, {11, -1, 4}, {11, -1, 4}}, {2, 0, {12, -3, 5}, {12, -3, 5}}, {5, 1, {12, -3, 5}, {12, -3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.enabled);
    V0()->mi_ZoneType = c.type;
    V0()->mi_BoxEnabled = c.enabled;
    V out{};
    CAM_Zone_ClampToBox(zone_, &out, &c.in);
    ExpectV(out, c.out);
  }
  // A box whose axes all differ in bounds and margin, so a bound or margin
  // taken from another axis shows: x -1..11, y -6..8, z 1.5..20.5.
  V0()->mv_BoxMin = {0, -4, 2};
  V0()->mv_BoxMax = {10, 6, 20};
  V0()->mv_BoxMargin = {1, 2, 0.5f};
  V0()->mi_ZoneType = 2;
  V0()->mi_BoxEnabled = 1;
  const struct {
    V in, out;
  } uneven[] = {
      {{12, 9, 21}, {11, 8, 20.5f}},
      {{-2, -7, 1}, {-1, -6, 1.5f}},
      {{10.5f, 7.5f, 20.25f}, {10.5f, 7.5f, 20.25f}},
      {{-0.5f, -5.5f, 1.75f}, {-0.5f, -5.5f, 1.75f}},
      {{5, 30, -30}, {5, 8, 1.5f}},
  };
  for (const auto& c : uneven) {
    V out{};
    CAM_Zone_ClampToBox(zone_, &out, &c.in);
    ExpectV(out, c.out);
  }
  V0()->mv_BoxMin = {0, 0, 0};
  V0()->mv_BoxMax = {10, 10, 10};
  V0()->mv_BoxMargin = {1, 1, 1};
  calls_.Clear();
  V0()->mi_ZoneType = 2;
  V0()->mi_BoxEnabled = 1;
  V0()->mo_Waypoint.Set(nullptr);
  const V in{12, 5, 5};
  V out{};
  CAM_Zone_ClampToBox(zone_, &out, &in);
  ExpectV(out, {11, 5, 5});
  EXPECT_EQ(calls_.calls, Strings{"CAM_Report No waypoint associated with the zone"});
}

// With min 2, max 6.2, far (2, 10, 3) and near (-2, 4, 1) the point at
// distance 4 is (0, 7, 2); beyond 6.0 the far point, below 2 the near one;
// far and near points apart on one axis only still blend; equal far and
// near points give the near point.
TEST_F(CameraZone, TrajectoryPoint) {
  V0()->mf_TrajMin = 2.0f;
  V0()->mf_TrajMax = 6.2f;
  V0()->mv_TrajectoryFar = {2, 10, 3};
  V0()->mv_TrajectoryNear = {-2, 4, 1};
  const struct {
    float d;
    V want;
  } cases[] = {{4.0f, {0, 7, 2}}, {7.0f, {2, 10, 3}}, {1.0f, {-2, 4, 1}}, {6.0f, {2, 10, 3}}, {2.0f, {-2, 4, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    C()->mf_TrajDistance = c.d;
    V out{};
    CAM_Zone_GetTrajectoryPoint(zone_, &out);
    ExpectV(out, c.want, 1e-5f);
  }
  const struct {
    V far, want;
  } oneAxis[] = {{{2, 4, 1}, {0, 4, 1}}, {{-2, 4, 3}, {-2, 4, 2}}};
  for (const auto& c : oneAxis) {
    V0()->mv_TrajectoryFar = c.far;
    C()->mf_TrajDistance = 4.0f;
    V out{};
    CAM_Zone_GetTrajectoryPoint(zone_, &out);
    ExpectV(out, c.want, 1e-5f);
  }
  V0()->mv_TrajectoryFar = {-2, 4, 1};
  for (float d : {1.0f, 4.0f, 9.0f}) {
    C()->mf_TrajDistance = d;
    V out{};
    CAM_Zone_GetTrajectoryPoint(zone_, &out);
    ExpectV(out, {-2, 4, 1});
  }
}

// The free-camera height runs from the near height to the far one over the
// trajectory span; a span of 0 gives the near height; other types 0.
TEST_F(CameraZone, TrajectoryHeight) {
  V0()->mf_HeightNear = 1.0f;
  V0()->mf_HeightFar = 3.0f;
  const struct {
    i32 type;
    float min, max, a, want;
  } cases[] = {{4, 2.0f, 6.2f, 4.0f, 2.0f}, {4, 2.0f, 6.2f, 2.0f, 3.0f}, {4, 2.0f, 6.2f, 6.0f, 1.0f},
               {4, 0.0f, 0.2f, 4.0f, 1.0f}, {4, 0.0f, 0.2f, 0.0f, 1.0f}, {2, 2.0f, 6.2f, 4.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max * 10 + c.a);
    V0()->mi_ZoneType = c.type;
    V0()->mf_TrajMin = c.min;
    V0()->mf_TrajMax = c.max;
    float out = -9.0f;
    CAM_Zone_GetTrajectoryHeight(zone_, &out, c.a, 0);
    EXPECT_NEAR(out, c.want, 1e-5f);
    EXPECT_TRUE(std::isfinite(out));
  }
}

// The constraint takes the named axes from the reference position in the
// reference's axes; kind 0 gives the reference position itself; without a
// reference the position comes back with a report.
TEST_F(CameraZone, ConstrainToReference) {
  const V position{1, 2, 3};
  const struct {
    i32 kind;
    V want;
  } cases[] = {{0, {5, 6, 7}}, {1, {1, 6, 7}}, {2, {5, 2, 7}}, {3, {5, 6, 3}}, {4, {1, 2, 7}},
               {5, {5, 2, 3}}, {6, {1, 6, 3}}, {7, {1, 2, 3}}, {-1, {1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    V at{5, 6, 7}, out{};
    CAM_Zone_ConstrainToReference(zone_, &out, waypoint_, &position, &at, c.kind);
    ExpectV(out, c.want, 1e-5f);
  }
  // A turned waypoint: the constraint still gives its position for kind 0.
  const V sight{1, 0, 0};
  AI_EvalFunc_OBJSetSight_C(waypoint_, &sight);
  V0()->mi_ZoneType = 2;
  V0()->mi_ConstraintKind = 0;
  V0()->mo_Waypoint.Set(waypoint_);
  V out{};
  CAM_Zone_ProjectOnReference(zone_, &out, &position);
  ExpectV(out, {5, 6, 7}, 1e-4f);
  // Another type leaves the out argument.
  V0()->mi_ZoneType = 6;
  out = {8, 8, 8};
  CAM_Zone_ProjectOnReference(zone_, &out, &position);
  ExpectV(out, {8, 8, 8});
  calls_.Clear();
  V at{5, 6, 7};
  CAM_Zone_ConstrainToReference(zone_, &out, nullptr, &position, &at, 0);
  ExpectV(out, position);
  ExpectV(at, {5, 6, 7});
  EXPECT_EQ(calls_.calls, Strings{"CAM_Report No reference associated with the zone"});
}

// Activation on behalf of an actor with zone flags 1 or 3 marks the cut
// effect and activates the zone in the manager; the release sets the effect
// from the actor's bars (with the flag) or clears it on flag bit 1, and the
// manager returns to its return zone.
TEST_F(CameraZone, ActivateAndReleaseForAnActor) {
  OBJ_tdst_GameObject* actor = zones_[5];
  u8* a = OtherVars(actor);
  Register({0, 1});
  M()->mi_RequestedState = 1;
  const struct {
    i32 flags, effect;
  } activations[] = {{1, 1}, {3, 1}, {2, 0}, {0, 0}};
  for (const auto& c : activations) {
    SCOPED_TRACE(c.flags);
    calls_.Clear();
    V0()->mi_CutDisplayEffect = 0;
    M()->mi_SelectedZone = 1;
    MOD_SetInt(a, 144, c.flags);
    CAM_Zone_ActivateForActor(zone_, actor, 0);
    EXPECT_EQ(V0()->mi_CutDisplayEffect, c.effect);
    EXPECT_EQ(M()->mi_SelectedZone, 0);
    EXPECT_EQ(calls_.Named("CAM_Main_EnterZone"),
              Strings{"CAM_Main_EnterZone " + W(camera_) + " " + W(zone_) + " " + W(zone_) + " 1"});
  }
  const struct {
    i32 flag, bars, flags, before, effect;
  } releases[] = {{1, 1, 0, 0, 1}, {1, 0, 2, 1, 0}, {0, 1, 2, 1, 0}, {0, 1, 1, 1, 1}};
  for (const auto& c : releases) {
    SCOPED_TRACE(c.flag * 100 + c.bars * 10 + c.flags);
    V0()->mi_CutDisplayEffect = c.before;
    MOD_SetInt(a, 48, c.bars);
    MOD_SetInt(a, 144, c.flags);
    M()->mi_ZoneEntered = 1;
    CAM_Zone_ReleaseForActor(zone_, actor, c.flag, 1);
    EXPECT_EQ(V0()->mi_CutDisplayEffect, c.effect);
    EXPECT_EQ(M()->mi_ZoneEntered, 0);
  }
}

// The debug colours of the relation kinds.
TEST_F(CameraZone, DebugColours) {
  const struct {
    i32 kind, c0, c1, c2;
  } cases[] = {{0, 255, 255, 255}, {1, 255, 0, 255}, {2, 64, 64, 0}, {3, 0, 255, 64}, {4, 255, 255, 255}};
  for (const auto& c : cases) {
    u32 out = 0;
    CAM_Zone_GetDebugColor(zone_, &out, c.kind);
    EXPECT_EQ(out, AI_EvalFunc_COLORMake_C(c.c0, c.c1, c.c2, 0)) << c.kind;
  }
  V0()->mo_RelatedZones[0].Set(zones_[1]);
  V0()->mo_LinkedObjects[0].Set(zones_[2]);
  calls_.Clear();
  CAM_Zone_DrawDebug(zone_);
  EXPECT_EQ(calls_.calls, Strings{});
}

}  // namespace

}  // namespace camera_zone_test
