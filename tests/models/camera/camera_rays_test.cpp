// The camera's obstruction tests: the filtered ray, the cache of ray slots
// and the move that empties it.
#include "ai/library/ai_col.h"
#include "ai/library/ai_time.h"
#include "models/camera/camera_frame_world.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"

namespace camera_rays_test {

namespace {

using camframe::V;

class CameraRays : public camframe::CameraFrameWorld {
 protected:
  OBJ_tdst_GameObject* Ray(V from, V dir, i32 flags) {
    OBJ_tdst_GameObject* hit = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    CAM_Main_RayTest(camera_, &hit, &from, &dir, -1, 0, 0, flags);
    return hit;
  }
  i32 Cached(i32 slot, V from = {0, 0, 0}, V dir = {10, 0, 0}) {
    i32 out = -1;
    CAM_Main_CachedRayTest(camera_, &out, slot, &from, &dir, -1, 0, 0, 0);
    return out;
  }
};

// The first pass takes the nearest hit unless a flag drops it; the second
// pass runs only when not all of 0x02, 0x04, 0x08 are set (never with
// 0x6F); a direction within 1e-4 of null casts nothing.
TEST_F(CameraRays, FilterFlagsAndPasses) {
  OBJ_tdst_GameObject* body = WallAtX(5);
  C()->mo_TrackedActor.Set(body);
  const struct {
    const char* what;
    V from, dir;
    i32 flags;
    bool hit;
    size_t casts;
  } cases[] = {
      {"plain", {0, 0, 0}, {10, 0, 0}, 0, true, 1},
      {"actor skipped, second pass", {0, 0, 0}, {10, 0, 0}, 0x02, false, 2},
      {"0x6F: no second pass", {0, 0, 0}, {10, 0, 0}, 0x6F, false, 1},
      {"no first pass", {0, 0, 0}, {10, 0, 0}, 0x10, false, 1},
      {"short of the wall", {0, 0, 0}, {4, 0, 0}, 0, false, 2},
      {"null direction", {4.99995f, 0, 0}, {9e-5f, 0, 0}, 0, false, 0},
      {"just beyond null", {4.9999f, 0, 0}, {2e-4f, 0, 0}, 0, true, 1},
      {"beyond null in y only", {4.99995f, 0, 0}, {9e-5f, 2e-4f, 0}, 0, true, 1},
      {"beyond null in z only", {4.99995f, 0, 0}, {9e-5f, 0, 2e-4f}, 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    EXPECT_EQ(Ray(c.from, c.dir, c.flags), c.hit ? body : nullptr);
    EXPECT_EQ(Casts(), c.casts);
  }
}

// Flag 0x01 passes over an object whose cob set carries the value-2 mark
// (the library's flag-2 test on the real object).
TEST_F(CameraRays, FlagOnePassesOverMarkedObjects) {
  OBJ_tdst_GameObject* wall = WallAtX(5);
  COL_tdst_CobSet* set = COL_GetCobSet(wall);
  ASSERT_NE(set, nullptr);
  const struct {
    u8 mark;
    i32 flags;
    bool hit;
  } cases[] = {{2, 0x01, false}, {2, 0x00, true}, {0, 0x01, true}, {1, 0x01, true}, {3, 0x01, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mark) << " " << c.flags);
    set->uc_Byte2 = c.mark;
    EXPECT_EQ(Ray({0, 0, 0}, {10, 0, 0}, c.flags), c.hit ? wall : nullptr);
  }
  set->uc_Byte2 = 0;
}

// Flag 0x40 takes the camera's own zone flag 0x400 off during each cast and
// puts it back after; without it the flag stays as it is.
TEST_F(CameraRays, OwnZoneFlagAroundEachCast) {
  COL_tdst_ZoneSet* zones = GiveCameraZones();
  std::vector<i32> during;
  calls_.onCall = [&](const std::string& call) {
    if (call.rfind("CAM_Main_RayCast", 0) == 0) during.push_back(zones->uw_CrossingBits);
  };
  const struct {
    i32 flags;
    u16 before;
    std::vector<i32> during;
    u16 after;
  } cases[] = {{0x40, 0x401, {0x001, 0x001}, 0x401}, {0x40, 0x001, {0x001, 0x001}, 0x401}, {0x00, 0x401, {0x401, 0x401}, 0x401}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags * 0x10000 + c.before);
    zones->uw_CrossingBits = c.before;
    during.clear();
    EXPECT_EQ(Ray({0, 0, 0}, {10, 0, 0}, c.flags), nullptr);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(zones->uw_CrossingBits, c.after);
  }
  calls_.onCall = nullptr;
}

// Slot 13 with interval 0.5 casts at 0 s, keeps its answer at 0.3 s and
// casts again at 0.5 s; slot -1 casts at every call. The last hit is kept.
TEST_F(CameraRays, CachedSlotsCastOncePerInterval) {
  C()->af_RaySlotInterval[13] = 0.5f;
  C()->af_RaySlotMinCount[13] = 0.0f;
  CAM_Main_ResetRayCache(camera_);
  OBJ_tdst_GameObject* wall = WallAtX(5);
  const struct {
    float time;
    bool wall;
    i32 slot, result;
    size_t casts;
  } steps[] = {{0.0f, true, 13, 1, 1},  {0.3f, false, 13, 1, 0}, {0.5f, false, 13, 0, 1},
               {0.6f, true, 13, 0, 0},  {0.6f, true, -1, 1, 1}, {0.6f, false, -1, 0, 1},
               {0.6f, true, 20, 1, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.time) + " slot " + std::to_string(s.slot));
    ENG_gf_GameTime = s.time;
    if (s.wall)
      OBJ_pst_GetAbsoluteMatrix(wall)->T = V{0, 0, 0};
    else
      Remove(wall);
    calls_.Clear();
    EXPECT_EQ(Cached(s.slot), s.result);
    EXPECT_EQ(Tests(), s.casts);
    if (s.casts) EXPECT_EQ(C()->mo_LastHitObject.Get(), s.result ? wall : nullptr);
  }
  EXPECT_EQ(C()->mi_RaySlotResult[13], 0);
  EXPECT_EQ(C()->af_RaySlotTime[13], 0.5f);
}

// A slot waits for its frame count too; the cached hit keeps the hit's
// element flags and surface flags apart.
TEST_F(CameraRays, FrameCountAndSlotFlags) {
  C()->af_RaySlotInterval[3] = 0.0f;
  C()->af_RaySlotMinCount[3] = 2.0f;
  CAM_Main_ResetRayCache(camera_);
  OBJ_tdst_GameObject* wall = WallAtX(5);
  COL_GetCobSet(wall)->dpst_Cobs.get()[0]->uc_Flags = 0x15;
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceFlags_C(wall, 0xffff);
  ASSERT_NE(surface, 0x15);
  std::vector<size_t> casts;
  for (i32 frame = 0; frame < 5; ++frame) {
    calls_.Clear();
    EXPECT_EQ(Cached(3), 1);
    casts.push_back(Tests());
  }
  EXPECT_EQ(casts, (std::vector<size_t>{1, 0, 0, 0, 1}));
  EXPECT_EQ(C()->mi_RaySlotCobFlags[3], 0x15);
  EXPECT_EQ(C()->mi_LastHitCobFlags, 0x15);
  EXPECT_EQ(C()->mi_RaySlotSurface[3], surface);
  EXPECT_EQ(C()->mi_LastHitSurface, surface);
}

// Moving the camera makes every slot due at once and forgets the last hit.
TEST_F(CameraRays, SetPositionMakesEverySlotDue) {
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) C()->af_RaySlotInterval[i] = 100.0f;
  CAM_Main_ResetRayCache(camera_);
  WallAtX(5);
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) Cached(i);
  calls_.Clear();
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) EXPECT_EQ(Cached(i), 1);
  EXPECT_EQ(Tests(), 0u);
  const V to{1, 2, 3};
  CAM_Main_SetPosition(camera_, &to);
  EXPECT_EQ(At(camera_).y, 2.0f);
  EXPECT_EQ(C()->mv_Position.z, 3.0f);
  EXPECT_EQ(C()->mo_LastHitObject.ul_Word, 0u);
  EXPECT_EQ(C()->mi_RaySlotResult[7], 0);
  calls_.Clear();
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) Cached(i);
  EXPECT_EQ(Tests(), static_cast<size_t>(CAM_C_NbRaySlots));
}

}  // namespace

}  // namespace camera_rays_test
