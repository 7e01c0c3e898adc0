/*
 * Checks frustum culling of boxes, spheres and objects, and portal culling between neighbouring
 * sectors, against bounds worked out by hand. MakeCamera fills a camera, and VIS_SetupFrustum puts
 * its position and planes into the global VIS_gst_FrustumCache, which the cull calls without a
 * camera argument depend on, so a camera changed by hand needs a new setup first. VisObject owns
 * the game objects a test creates. VisPortals adds three worlds joined by two portals in the
 * global VIS_gst_PortalManager and takes them down again in dependency order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/loader/loa_read.h"
#include "base/lst/list.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"

namespace vis_test {

namespace {

using V = MATH_tdst_Vector;

// A camera at `position` looking along +Z, with 45-degree side planes whose
// normals are exact (x + z >= 0 and so on), so boundary cases are exact.
void MakeCamera(CAM_tdst_Camera* camera, V position = {0, 0, 0}, bool perspective = true) {
  CAM_Init(camera);
  camera->ul_Flags = perspective ? CAM_Cul_Flags_Perspective : 0;
  camera->f_IsoFactor = 10.0f;
  camera->f_IsoZoom = 1.0f;
  MATH_SetIdentityMatrix(&camera->st_Matrix);
  camera->st_Matrix.T = position;
  camera->st_Matrix.lType = MATH_Ci_Translation;
  // Without rotation the inverse is just the negated translation. Tests that turn the camera
  // afterwards rewrite st_Matrix only, so this inverse then no longer matches it.
  MATH_SetIdentityMatrix(&camera->st_InverseMatrix);
  MATH_InitVector(&camera->st_InverseMatrix.T, -position.x, -position.y, -position.z);
  camera->st_InverseMatrix.lType = MATH_Ci_Translation;
  if (perspective) {
    // These normals have length sqrt(2), not 1, so a dot product with them gives the correct side
    // of a plane but not a distance.
    MATH_InitVector(&camera->ast_Planes[0], 0, 1, 1);
    MATH_InitVector(&camera->ast_Planes[1], 0, -1, 1);
    MATH_InitVector(&camera->ast_Planes[2], -1, 0, 1);
    MATH_InitVector(&camera->ast_Planes[3], 1, 0, 1);
  } else {
    MATH_InitVector(&camera->ast_Planes[0], 0, 1, 0);
    MATH_InitVector(&camera->ast_Planes[1], 0, -1, 0);
    MATH_InitVector(&camera->ast_Planes[2], -1, 0, 0);
    MATH_InitVector(&camera->ast_Planes[3], 1, 0, 0);
  }
}

// min and max are offsets from the camera position, so one case can serve the world, relative and
// camera space calls.
struct BoxCase {
  const char* name;
  bool perspective;
  V min, max;
  i32 culled;
  u8 clip;  // checked only when not culled
};

// A box is culled when even its innermost corner fails a plane. For x + z >= 0 that corner is
// (max.x, max.z): -10 + 6 = -4 is culled, -6 + 6 = 0 touches and is kept, -6.5 + 6 = -0.5 is
// culled. A kept box gets the side bit when its opposite corner is outside, as with -20 + 5. The
// orthographic cases are written for limits of 10 to the side and 10 behind.
const BoxCase kBoxCases[] = {
    {"in front", true, {-1, -1, 5}, {1, 1, 6}, 0, 0},
    {"behind the camera", true, {-1, -1, -6}, {1, 1, -5}, 1, 0},
    {"outside the x >= -z side", true, {-20, -1, 5}, {-10, 1, 6}, 1, 0},
    {"far corner exactly on a side plane", true, {-20, -1, 5}, {-6, 1, 6}, 0, VIS_Cuc_ClipSide},
    {"far corner just outside a side plane", true, {-20, -1, 5}, {-6.5f, 1, 6}, 1, 0},
    {"outside the y <= z side", true, {-1, 7, 5}, {1, 9, 6}, 1, 0},
    {"crossing a side plane", true, {-20, -1, 5}, {-3, 1, 6}, 0, VIS_Cuc_ClipSide},
    {"around the camera", true, {-1, -1, -1}, {1, 1, 1}, 0, VIS_Cuc_ClipNear | VIS_Cuc_ClipSide},
    {"orthographic: straddling the direction plane", false, {-1, -1, -12}, {1, 1, 0}, 0, VIS_Cuc_ClipNear},
    {"orthographic: within the offset behind", false, {-1, -1, -10}, {1, 1, -9}, 0, 0},
    {"orthographic: past the offset behind", false, {-1, -1, -12}, {1, 1, -10.5f}, 1, 0},
    {"orthographic: past the side half width", false, {10.5f, -1, 5}, {12, 1, 6}, 1, 0},
};

TEST(VisFrustum, BoxCasesAgreeAcrossWorldRelativeAndCameraSpaceTests) {
  // Whole numbers of this size add to the case values without rounding, so a corner that lies
  // exactly on a plane stays there after the move to world space.
  const V position{100, -50, 20};
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    CAM_tdst_Camera camera;
    MakeCamera(&camera, position, c.perspective);
    VIS_SetupFrustum(&camera);
    V min, max, rmin = c.min, rmax = c.max;
    MATH_AddVector(&min, &c.min, &position);
    MATH_AddVector(&max, &c.max, &position);
    u8 clip = 0xF0;  // the test only sets bits
    EXPECT_EQ(VIS_IsBoxCulled(&min, &max, &clip), c.culled);
    if (!c.culled) {
      EXPECT_EQ(clip, 0xF0 | c.clip);
    }
    // The clip pointer is optional: passing null must not change the answer.
    EXPECT_EQ(VIS_IsBoxCulled(&min, &max, nullptr), c.culled);
    EXPECT_EQ(VIS_IsRelativeBoxCulled(&rmin, &rmax), c.culled);
    if (c.perspective) {
      MATH_tdst_Matrix object;
      // With an identity object matrix the box's local space is world space, so the same min and
      // max can be passed on unchanged.
      MATH_SetIdentityMatrix(&object);
      EXPECT_EQ(VIS_IsBoxCulledByCamera(&min, &max, &object, &camera), c.culled);
    }
  }
}

TEST(VisFrustum, CacheTakesPlanesThroughTheCameraRotation) {
  CAM_tdst_Camera camera;
  MakeCamera(&camera, {10, 0, 0});
  // Looking along world +X: camera X is world -Z, camera Z is world +X.
  MATH_tdst_Matrix& m = camera.st_Matrix;
  MATH_InitVector(&m.I, 0, 0, -1);
  MATH_InitVector(&m.J, 0, 1, 0);
  MATH_InitVector(&m.K, 1, 0, 0);
  // MakeCamera marked the matrix as a translation only, so the type has to be widened once the
  // axes are rewritten.
  m.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
  VIS_SetupFrustum(&camera);
  const VIS_tdst_FrustumCache& c = VIS_gst_FrustumCache;
  EXPECT_EQ(c.st_Direction.x, 1.0f);
  // A direction component of 1 gives sign 1, while the zero z component gives 0.
  EXPECT_EQ(c.auc_DirectionSign[0], 1);
  EXPECT_EQ(c.auc_DirectionSign[2], 0);
  EXPECT_EQ(c.st_Position.x, 10.0f);
  // Plane 2 comes from camera normal 3 (1, 0, 1): world (1, 0, -1).
  EXPECT_EQ(c.st_Plane2.x, 1.0f);
  EXPECT_EQ(c.st_Plane2.z, -1.0f);
  EXPECT_EQ(c.st_Plane3.z, 1.0f);  // from normal 2 (-1, 0, 1)
  EXPECT_EQ(c.st_Plane0.y, 1.0f);
  EXPECT_EQ(c.st_Plane1.y, -1.0f);

  // The camera stands at x = 10 and looks along +X, so the first box begins 10 units ahead and the
  // second ends 9 units behind.
  const V aheadMin{20, -1, -1}, aheadMax{21, 1, 1};
  const V behindMin{0, -1, -1}, behindMax{1, 1, 1};
  EXPECT_EQ(VIS_IsBoxCulled(&aheadMin, &aheadMax, nullptr), 0);
  EXPECT_EQ(VIS_IsBoxCulled(&behindMin, &behindMax, nullptr), 1);
}

// A sphere is tested as the cube around it. For centre (-7, 0, 5) and radius 1 the innermost
// corner gives -6 + 6 = 0 and is kept, although the true distance to the plane, 2 / sqrt(2), is
// more than the radius. At z = -1.2 the corner gives 1 - 0.2 = 0.8, inside the side planes; at z =
// -10 it gives 1 - 9 = -8 and is culled.
TEST(VisFrustum, SphereUsesOnlyTheSidePlanes) {
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);
  struct {
    V centre;
    float radius;
    i32 culled;
  } cases[] = {
      {{0, 0, 10}, 1, 0},
      {{-7, 0, 5}, 1, 0},     // cube corner exactly on x + z = 0
      {{-7.5f, 0, 5}, 1, 1},  // just outside
      {{0, 7.5f, 5}, 1, 1},
      {{0, 0, -0.5f}, 1, 0},  // mostly behind, but no direction plane for spheres
      {{0, 0, -1.2f}, 1, 0},  // wholly behind the direction plane, inside the side planes
      {{0, 0, -10}, 1, 1},    // behind, outside the side planes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z);
    EXPECT_EQ(VIS_IsSphereCulled(&c.centre, c.radius), c.culled);
  }
}

// Objects made through Object() are kept in objects_ and removed in TearDown, so a test must not
// remove them itself.
class VisObject : public ::testing::Test {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  // Writes the position straight into the absolute matrix. Tests fill pst_BV right after this call
  // even when they pass identity 0, so they rely on the base object flag to bring a bounding
  // volume.
  OBJ_tdst_GameObject* Object(u32 identity, V position) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity | OBJ_C_IdentityFlag_BaseObject);
    objects_.push_back(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    m->T = position;
    m->lType |= MATH_Ci_Translation;
    return o;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

// The box spans x -6 to -2 and z 5 to 6 in the world. Its inner corner gives -2 + 6 = 4 and its
// outer one -6 + 5 = -1, so it is kept but crosses the side plane.
TEST_F(VisObject, BoxVolumesMoveWithTheObjectAndWriteVisualClipFlags) {
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_Visu, {-4, 0, 5});
  ASSERT_NE(o->pst_BV.get(), nullptr);
  ASSERT_NE(OBJ_pst_GetVisual(o), nullptr);
  MATH_InitVector(&o->pst_BV->st_Min, -2, -1, 0);
  MATH_InitVector(&o->pst_BV->st_Max, 2, 1, 1);
  OBJ_pst_GetVisual(o)->uc_ClipFlags = 0xF0;
  EXPECT_EQ(VIS_IsObjectCulled(o), 0);
  EXPECT_EQ(OBJ_pst_GetVisual(o)->uc_ClipFlags, VIS_Cuc_ClipSide);  // cleared first, then the side bit
  // The camera is at the origin, where camera-relative and world coordinates coincide, so both
  // calls must give the same answer.
  EXPECT_EQ(VIS_IsObjectCulledRelative(o), 0);

  // Only the matrix changes, not the volume: x now ends at -8, and -8 + 6 = -2 is outside.
  OBJ_pst_GetAbsoluteMatrix(o)->T = V{-10, 0, 5};
  EXPECT_EQ(VIS_IsObjectCulled(o), 1);
  EXPECT_EQ(VIS_IsObjectCulledRelative(o), 1);

  // An empty volume is never culled.
  MATH_InitVector(&o->pst_BV->st_Min, 0, 0, 0);
  // The object is still at (-10, 0, 5), where a plain point would fail with -10 + 5 = -5. Being
  // kept here therefore comes from the empty volume, not from the position.
  MATH_InitVector(&o->pst_BV->st_Max, 0, 0, 0);
  EXPECT_EQ(VIS_IsObjectCulled(o), 0);
  EXPECT_EQ(VIS_IsObjectCulledRelative(o), 0);
}

TEST_F(VisObject, SphereVolumesTestTheTransformedCentre) {
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);
  // The local centre must be added to the position for this to pass: (-7, 0, 5) touches the side
  // plane, while (-7, 0, 4) alone would give -6 + 5 = -1 and be culled.
  OBJ_tdst_GameObject* o = Object(0, {-7, 0, 4});
  const V centre{0, 0, 1}, unit{1, 1, 1};
  OBJ_BV_MakeSphere(o->pst_BV.get(), &centre, 1.0f, &unit);
  ASSERT_EQ(OBJ_BV_GetType(o->pst_BV.get()), OBJ_C_BV_Sphere);
  EXPECT_EQ(VIS_IsObjectCulled(o), 0);  // centre (-7, 0, 5): touching
  EXPECT_EQ(VIS_IsObjectCulledRelative(o), 0);
  OBJ_pst_GetAbsoluteMatrix(o)->T.x = -7.5f;
  EXPECT_EQ(VIS_IsObjectCulled(o), 1);
  EXPECT_EQ(VIS_IsObjectCulledRelative(o), 1);
}

// ---------------------------------------------------------------------------
// Portal culling through a chain of three sectors A - B - C along +Z.

constexpr u32 kKeyA = 0x0A000001, kKeyB = 0x0A000002, kKeyC = 0x0A000003;

// Each world is bound to a handle, and sectors and portals name worlds by the keys of those
// handles. Sector and portal bounds come from ordinary game objects, which the base class owns.
class VisPortals : public VisObject {
 protected:
  void SetUp() override {
    // Starts from an empty handle table, because the tests compare exact reference counts.
    LOA_ResetHandles();
    // The switch is global and one test leaves it at 0, so it is set again for each test.
    VIS_gi_PortalCulling = 1;
    const u32 keys[3] = {kKeyA, kKeyB, kKeyC};
    for (int i = 0; i < 3; ++i) {
      worlds_[i] = WOR_World_New();
      WOR_World_Init(worlds_[i], 16, true);
      // Looking the handle up takes one reference, which the counts in the tests include as the
      // fixture's own.
      handles_[i] = LOA_HandleFromKey(keys[i]);
      handles_[i]->pv_Address = worlds_[i];
    }
    // Sectors: A is z in [-5, 10], B [10, 30], C [30, 50]; x and y in [-50, 50].
    for (int i = 0; i < 3; ++i) {
      // Volumes are local to their owner: A starts at -5 and is 15 deep, so it ends at 10, exactly
      // where B starts. A camera on that shared plane is in both sectors.
      OBJ_tdst_GameObject* owner = Object(0, {0, 0, i == 0 ? -5.0f : (i == 1 ? 10.0f : 30.0f)});
      MATH_InitVector(&owner->pst_BV->st_Min, -50, -50, 0);
      MATH_InitVector(&owner->pst_BV->st_Max, 50, 50, i == 0 ? 15.0f : 20.0f);
      sectorOwners_[i] = owner;
      EXPECT_EQ(VIS_RoomPortals_AddRoom(&VIS_gst_PortalManager, keys[i], owner), 1);
    }
    // Portal A-B: a 4 x 4 window at z = 10; portal B-C at z = 30.
    portalAB_ = PortalOwner({0, 0, 10});
    portalBC_ = PortalOwner({0, 0, 30});
    EXPECT_EQ(VIS_RoomPortals_AddPortal(&VIS_gst_PortalManager, kKeyA, kKeyB, portalAB_), 1);
    EXPECT_EQ(VIS_RoomPortals_AddPortal(&VIS_gst_PortalManager, kKeyB, kKeyC, portalBC_), 1);
  }
  // The order matters. The portal manager lets go first, since it refers to the handles and owner
  // objects; then the worlds are emptied and freed, then the objects are removed, and the handles
  // are reset last.
  void TearDown() override {
    VIS_ResetPortals();
    for (int i = 0; i < 3; ++i) {
      // Portal culling creates this list on demand, so it is null for a world that was never
      // culled. The array's contents go before the array record itself.
      if (WOR_tdst_ObjectArray* a = worlds_[i]->pst_PortalObjects) {
        WOR_ObjectArray_Free(a);
        MEM_Free(a);
        worlds_[i]->pst_PortalObjects = nullptr;
      }
      // The display list is emptied before its world is freed, while the objects in it still
      // exist; they are removed later through objects_.
      LST_Clear(&worlds_[i]->st_DisplayList);
      WOR_FreeWorld(worlds_[i]);
    }
    VisObject::TearDown();
    LOA_ResetHandles();
  }
  // The slab is 0.2 thick, so the portal's near face lies 0.1 in front of the given position. The
  // clip tests depend on the same thickness.
  OBJ_tdst_GameObject* PortalOwner(V position) {
    OBJ_tdst_GameObject* o = Object(0, position);
    MATH_InitVector(&o->pst_BV->st_Min, -2, -2, -0.1f);
    MATH_InitVector(&o->pst_BV->st_Max, 2, 2, 0.1f);
    return o;
  }
  // A visible object (1 x 1 x 1 box) in world i.
  OBJ_tdst_GameObject* Thing(int i, V position, u32 identity = OBJ_C_IdentityFlag_Visu) {
    OBJ_tdst_GameObject* o = Object(identity, position);
    MATH_InitVector(&o->pst_BV->st_Min, -0.5f, -0.5f, -0.5f);
    MATH_InitVector(&o->pst_BV->st_Max, 0.5f, 0.5f, 0.5f);
    // Objects enter the table in call order, and the object list test expects that order in its
    // result.
    WOR_AddToAllObjects(worlds_[i], o);
    LST_Insert(&worlds_[i]->st_DisplayList, o);
    return o;
  }
  // Portal culling reports its result per object through this status bit rather than a return
  // value.
  static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_PortalHidden) != 0; }
  // Copies only the uc_NbPortals entries in use. They are indexes into the manager's portals, so
  // removing a portal can change them.
  std::vector<u8> Adjacency(int sector) {
    const VIS_tdst_Sector& s = VIS_gst_PortalManager.ast_Sectors[sector];
    return std::vector<u8>(s.auc_Portals, s.auc_Portals + s.uc_NbPortals);
  }

  WOR_tdst_World* worlds_[3] = {};
  LOA_tdst_Handle* handles_[3] = {};
  OBJ_tdst_GameObject* sectorOwners_[3] = {};
  OBJ_tdst_GameObject* portalAB_ = nullptr;
  OBJ_tdst_GameObject* portalBC_ = nullptr;
};

TEST_F(VisPortals, AdjacencyFollowsPortalOrderAndRemovals) {
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbSectors, 3u);
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbPortals, 2u);
  EXPECT_EQ(Adjacency(0), (std::vector<u8>{0}));
  EXPECT_EQ(Adjacency(1), (std::vector<u8>{0, 1}));
  EXPECT_EQ(Adjacency(2), (std::vector<u8>{1}));
  EXPECT_EQ(handles_[1]->i_RefCount, 4);  // ours, its sector, two portals

  // A portal that does not exist (keys in the other order) still rebuilds.
  VIS_gst_PortalManager.ast_Sectors[1].uc_NbPortals = 0;
  VIS_RoomPortals_RemovePortal(&VIS_gst_PortalManager, kKeyB, kKeyA);
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbPortals, 2u);
  EXPECT_EQ(Adjacency(1), (std::vector<u8>{0, 1}));

  VIS_RoomPortals_RemovePortal(&VIS_gst_PortalManager, kKeyA, kKeyB);  // the last portal moves into slot 0
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbPortals, 1u);
  EXPECT_EQ(Adjacency(0), (std::vector<u8>{}));
  EXPECT_EQ(Adjacency(1), (std::vector<u8>{0}));
  EXPECT_EQ(Adjacency(2), (std::vector<u8>{0}));
  // A keeps the fixture's and its sector's reference, while B drops from 4 to 3 with the portal
  // gone.
  EXPECT_EQ(handles_[0]->i_RefCount, 2);
  EXPECT_EQ(handles_[1]->i_RefCount, 3);

  VIS_RoomPortals_RemoveRoom(&VIS_gst_PortalManager, kKeyA);  // C moves into slot 0
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbSectors, 2u);
  EXPECT_EQ(VIS_gst_PortalManager.ast_Sectors[0].pst_World.get(), handles_[2]);
  EXPECT_EQ(handles_[0]->i_RefCount, 1);
}

TEST_F(VisPortals, AdditionsBeyondCapacityAreRefused) {
  OBJ_tdst_GameObject* owner = PortalOwner({0, 0, 0});
  // The same key is used over and over: duplicate rooms are accepted until the sector table is
  // full.
  for (u32 i = VIS_gst_PortalManager.ul_NbSectors; i < VIS_C_MaxSectors; ++i) EXPECT_EQ(VIS_RoomPortals_AddRoom(&VIS_gst_PortalManager, kKeyA, owner), 1);
  const i32 before = handles_[0]->i_RefCount;
  EXPECT_EQ(VIS_RoomPortals_AddRoom(&VIS_gst_PortalManager, kKeyA, owner), 0);
  // A refused room must not take a reference on the world's handle.
  EXPECT_EQ(handles_[0]->i_RefCount, before);
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbSectors, VIS_C_MaxSectors);
  // Sector B already has two portals; fill it past its 11 adjacency slots.
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(VIS_RoomPortals_AddPortal(&VIS_gst_PortalManager, kKeyB, kKeyC, owner), 1);
  EXPECT_EQ(Adjacency(1).size(), VIS_C_MaxSectorPortals);
}

TEST_F(VisPortals, FromTheFirstSectorOnlyWhatThePortalShowsOfTheNextWorldIsVisible) {
  // This box is outside even the full frustum, since -7.5 + 5.5 = -2. It still stays unhidden
  // below, because objects of the camera's own world are not portal culled.
  OBJ_tdst_GameObject* home = Thing(0, {8, 0, 5});
  OBJ_tdst_GameObject* throughPortal = Thing(1, {0, 0, 20});
  // The window's near corner at (2, 9.9) limits x to 20.5 * 2 / 9.9, about 4.1, at the box's far
  // face, and this box starts at x = 7.5.
  OBJ_tdst_GameObject* besidePortal = Thing(1, {8, 0, 20});  // in the full frustum, not in the portal's
  OBJ_tdst_GameObject* notDrawn = Thing(1, {0, 0, 21}, 0);   // neither visual nor animation: never listed
  OBJ_tdst_GameObject* farWorld = Thing(2, {0, 0, 40});
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);

  // The camera at z = 0 lies in A only, so A is returned although B is passed in.
  EXPECT_EQ(VIS_CullPortals(&camera, worlds_[1]), worlds_[0]);
  EXPECT_EQ(VIS_gst_PortalManager.pst_CurrentWorld.get(), handles_[0]);
  EXPECT_FALSE(Hidden(home));
  EXPECT_FALSE(Hidden(throughPortal));
  EXPECT_TRUE(Hidden(besidePortal));
  EXPECT_FALSE(Hidden(notDrawn));
  EXPECT_FALSE(Hidden(farWorld));  // C is not next to A
  ASSERT_NE(worlds_[1]->pst_PortalObjects, nullptr);
  // The undrawn object is not listed, which is why its hidden bit was never set.
  EXPECT_EQ(worlds_[1]->pst_PortalObjects->ul_Count, 2u);
  EXPECT_EQ(worlds_[2]->pst_PortalObjects, nullptr);
  // The camera and the cache are back to the full frustum.
  EXPECT_EQ(camera.ast_Planes[3].x, 1.0f);
  EXPECT_EQ(VIS_gst_FrustumCache.st_Plane2.x, 1.0f);

  // Turned around, the portal is out of sight and the whole next world hides.
  MATH_InitVector(&camera.st_Matrix.I, -1, 0, 0);
  MATH_InitVector(&camera.st_Matrix.K, 0, 0, -1);
  camera.st_Matrix.lType = MATH_Ci_Rotation;
  VIS_SetupFrustum(&camera);
  EXPECT_EQ(VIS_CullPortals(&camera, worlds_[1]), worlds_[0]);
  EXPECT_TRUE(Hidden(throughPortal));
  EXPECT_TRUE(Hidden(besidePortal));
  EXPECT_FALSE(Hidden(home));
}

TEST_F(VisPortals, FromTheMiddleSectorBothNeighboursAreCulled) {
  OBJ_tdst_GameObject* behind = Thing(0, {0, 0, 0});
  OBJ_tdst_GameObject* ahead = Thing(2, {0, 0, 40});
  OBJ_tdst_GameObject* aheadAside = Thing(2, {20, 0, 40});
  // Outside the full frustum too, 24.5 to the side at most 8.5 ahead, yet never hidden because B
  // is the camera's world.
  OBJ_tdst_GameObject* middle = Thing(1, {25, 0, 28});
  CAM_tdst_Camera camera;
  MakeCamera(&camera, {0, 0, 20});
  VIS_SetupFrustum(&camera);
  EXPECT_EQ(VIS_CullPortals(&camera, worlds_[1]), worlds_[1]);
  // The A-B portal is 10 units behind the camera, so nothing of A can be seen through it.
  EXPECT_TRUE(Hidden(behind));
  EXPECT_FALSE(Hidden(ahead));
  // Seen from z = 20 the B-C window again allows about 4.1 to the side, and this box starts at
  // 19.5. The full frustum would have kept it.
  EXPECT_TRUE(Hidden(aheadAside));
  EXPECT_FALSE(Hidden(middle));
}

TEST_F(VisPortals, OverlappingSectorsOrTheSwitchOffShowEverythingAgain) {
  OBJ_tdst_GameObject* besidePortal = Thing(1, {8, 0, 20});
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);
  VIS_CullPortals(&camera, worlds_[1]);
  // The object must really be hidden first, or the checks that it is shown again would prove
  // nothing.
  ASSERT_TRUE(Hidden(besidePortal));

  // At z = 10 the camera is in both A and B.
  MakeCamera(&camera, {0, 0, 10});
  VIS_SetupFrustum(&camera);
  // With two candidate sectors there is no single current world: the result is null and earlier
  // hidden bits are cleared.
  EXPECT_EQ(VIS_CullPortals(&camera, worlds_[1]), nullptr);
  EXPECT_FALSE(Hidden(besidePortal));
  EXPECT_EQ(VIS_gst_PortalManager.pst_CurrentWorld.get(), nullptr);

  MakeCamera(&camera);
  VIS_SetupFrustum(&camera);
  VIS_CullPortals(&camera, worlds_[1]);
  ASSERT_TRUE(Hidden(besidePortal));
  VIS_gi_PortalCulling = 0;
  // Switching off also has to undo what the last culling hid, not merely stop hiding more.
  EXPECT_EQ(VIS_CullPortals(&camera, worlds_[1]), nullptr);
  EXPECT_FALSE(Hidden(besidePortal));
}

TEST_F(VisPortals, WorldObjectListTakesDrawnObjectsNotGeneratedOnceAndIsKept) {
  OBJ_tdst_GameObject* visual = Thing(1, {0, 0, 20});
  OBJ_tdst_GameObject* animated = Thing(1, {0, 0, 21}, OBJ_C_IdentityFlag_Anims);
  OBJ_tdst_GameObject* generated = Thing(1, {0, 0, 22});
  Thing(1, {0, 0, 23}, 0);
  OBJ_tdst_GameObject* hidden = Thing(1, {0, 0, 24});
  OBJ_tdst_GameObject* last = Thing(1, {0, 0, 25});
  // A generated object (identity 0x20000) may be removed while the list
  // lives: it is left out. One hidden by the last culling (status 0x20000)
  // takes part.
  generated->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
  hidden->ul_StatusFlags |= OBJ_C_StatusFlag_PortalHidden;
  VIS_BuildWorldObjectList(handles_[1]);
  WOR_tdst_ObjectArray* list = worlds_[1]->pst_PortalObjects;
  ASSERT_NE(list, nullptr);
  // Six objects were added; the generated one and the one with neither drawing identity are
  // missing.
  ASSERT_EQ(list->ul_Count, 4u);
  EXPECT_EQ(list->ppst_Objects[0], visual);
  EXPECT_EQ(list->ppst_Objects[1], animated);
  EXPECT_EQ(list->ppst_Objects[2], hidden);
  EXPECT_EQ(list->ppst_Objects[3], last);  // the table's last object takes part too

  // An existing list is kept as it is, so an object added later does not appear in it.
  Thing(1, {0, 0, 26});
  VIS_BuildWorldObjectList(handles_[1]);
  EXPECT_EQ(worlds_[1]->pst_PortalObjects, list);
  EXPECT_EQ(list->ul_Count, 4u);

  // A handle whose world is not loaded builds nothing.
  handles_[2]->pv_Address = nullptr;
  VIS_BuildWorldObjectList(handles_[2]);
  handles_[2]->pv_Address = worlds_[2];
  EXPECT_EQ(worlds_[2]->pst_PortalObjects, nullptr);
}

TEST(VisClip, PortalSeenHeadOnNarrowsTheFrustumAndAGrazingOneDoesNot) {
  static OBJ_tdst_BV bv;  // portal records hold 4-byte words
  static V position;
  MATH_InitVector(&bv.st_Min, -2, -2, -0.1f);
  MATH_InitVector(&bv.st_Max, 2, 2, 0.1f);
  position = V{0, 0, 10};
  // The clip needs only the volume and the position here; both world handles are null. The record
  // points at position, so assigning to it later moves the portal.
  VIS_tdst_Portal portal{nullptr, nullptr, &bv, &position};
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  // No VIS_SetupFrustum comes before this, so the clip itself must refresh the cache that the box
  // checks below read.
  VIS_ClipCameraToPortal(&portal, &camera);
  // Normal 3 bounds x from below through the corner (-2, 0, 9.9), normal 2 from above through (2, 0, 9.9).
  EXPECT_GT(camera.ast_Planes[3].x, 0.0f);
  // Comparing z / x makes the length of the normal irrelevant. A plane through the camera and (-2,
  // 0, 9.9) needs -2 * x + 9.9 * z = 0, hence 2 / 9.9.
  EXPECT_NEAR(camera.ast_Planes[3].z / camera.ast_Planes[3].x, 2.0f / 9.9f, 1e-5f);
  EXPECT_NEAR(camera.ast_Planes[2].z / -camera.ast_Planes[2].x, 2.0f / 9.9f, 1e-5f);
  EXPECT_NEAR(camera.ast_Planes[0].z / camera.ast_Planes[0].y, 2.0f / 9.9f, 1e-5f);
  EXPECT_NEAR(camera.ast_Planes[1].z / -camera.ast_Planes[1].y, 2.0f / 9.9f, 1e-5f);
  const V inMin{-0.5f, -0.5f, 19.5f}, inMax{0.5f, 0.5f, 20.5f};
  const V outMin{7.5f, -0.5f, 19.5f}, outMax{8.5f, 0.5f, 20.5f};
  EXPECT_EQ(VIS_IsBoxCulled(&inMin, &inMax, nullptr), 0);
  EXPECT_EQ(VIS_IsBoxCulled(&outMin, &outMax, nullptr), 1);

  // Off to the side: a corner more than about 72.5 degrees from the view direction.
  position = V{40, 0, 10};
  MakeCamera(&camera);
  // The first clip left narrowed planes in the cache and MakeCamera resets only the camera, so the
  // full frustum has to be set up again.
  VIS_SetupFrustum(&camera);
  VIS_ClipCameraToPortal(&portal, &camera);
  EXPECT_EQ(camera.ast_Planes[3].x, 1.0f);
  EXPECT_EQ(camera.ast_Planes[3].z, 1.0f);
  EXPECT_EQ(VIS_IsBoxCulled(&outMin, &outMax, nullptr), 0);
}

// At the near face, z = 99.9, the portal reaches x = 150, past the 45-degree limit of 99.9, so
// clipping to it would widen the frustum. In y it reaches only 2, which gives a ratio of about
// 0.02.
TEST(VisClip, PortalWiderThanTheFrustumKeepsTheNormals) {
  static OBJ_tdst_BV bv;  // portal records hold 4-byte words
  static V position;
  MATH_InitVector(&bv.st_Min, -150, -2, -0.1f);
  MATH_InitVector(&bv.st_Max, 150, 2, 0.1f);
  position = V{0, 0, 100};
  VIS_tdst_Portal portal{nullptr, nullptr, &bv, &position};
  CAM_tdst_Camera camera;
  MakeCamera(&camera);
  VIS_ClipCameraToPortal(&portal, &camera);
  EXPECT_GT(camera.ast_Planes[0].z / camera.ast_Planes[0].y, 0.0f);
  EXPECT_LT(camera.ast_Planes[0].z / camera.ast_Planes[0].y, 1.0f);  // y narrowed
  EXPECT_EQ(camera.ast_Planes[3].x, 1.0f);  // x kept: the portal reaches past both side planes
  EXPECT_EQ(camera.ast_Planes[3].z, 1.0f);
  EXPECT_EQ(camera.ast_Planes[2].x, -1.0f);
}

}  // namespace

}  // namespace vis_test
