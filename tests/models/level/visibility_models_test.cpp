// Visibility rooms, gates and distance detail inside the runtime: the
// current room kept by the Global object, hide votes from the current room,
// from the camera's distance and from portals that the current room does
// not share, the forced visibility, the one-frame lag of a vote cast by a
// room updated later, the gate's start state and its side test, and the
// distance bands of the detail object on a real skeleton.
#include <algorithm>
#include <string>
#include <vector>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "models/level/io_vis_gate/io_vis_gate.h"
#include "models/level/io_vis_lod/io_vis_lod.h"
#include "models/level/io_vis_room/io_vis_room.h"
#include "models/runtime/small_model_world.h"

namespace visibility_models_test {

namespace fx {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;
using Objects = std::vector<OBJ_tdst_GameObject*>;

std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class VisWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
  }
  void TearDown() override {
    FreeGroups();
    if (displaySaved_ && World()->ul_NbViews > 0) World()->dst_View[0].pst_DisplayData = savedDisplay_;
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  // A test that loads again first stops the objects of the last load.
  void StopLastLoad() {
    for (AI_tdst_Instance* i : instances_)
      for (int t = 0; t < 5; ++t) i->apst_Tracks[t] = static_cast<AI_tdst_Function*>(nullptr);
    objects_.clear();
    calls_.Clear();
  }
  // Objects made by a later load run from the next pass on, as the first
  // load's do.
  void UnmarkAll() {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_SetMarkBits(o, World()->ul_AIPassCounter, OBJ_C_Mark_AIPass);
  }

  // A small active object with a 1 x 1 x 1 volume around its position.
  OBJ_tdst_GameObject* Point(V at) {
    OBJ_tdst_GameObject* o = HeroWorld::Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    return o;
  }
  // The object gets a box volume (local corners) and stands at `at`.
  static void Volume(OBJ_tdst_GameObject* o, V at, V min, V max) {
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    o->pst_BV->st_Min = o->pst_BV->st_BoxMin = min;
    o->pst_BV->st_Max = o->pst_BV->st_BoxMax = max;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
  }
  // View 0 of the world follows the object (the camera).
  void Watch(OBJ_tdst_GameObject* camera) {
    WOR_gpst_CurrentWorld = World();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    World()->dst_View[0].pst_Follow = camera;
  }

  // View 0 gets a camera at the origin (identity matrix) through which the
  // world is projected.
  void LookThroughViewZero() {
    WOR_gpst_CurrentWorld = World();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_ = GDI_tdst_DisplayData{};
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
    WOR_tdst_View* view = &World()->dst_View[0];
    if (!displaySaved_) savedDisplay_ = view->pst_DisplayData;
    displaySaved_ = true;
    view->pst_DisplayData = &display_;
    MATH_SetIdentityMatrix(&view->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
  }
  // The point in the middle of view 0 at the depth.
  static V Ahead(float depth) {
    const V middle{0.5f, 0.5f, depth};
    V out{0, 0, 0};
    AI_EvalFunc_CAMUnprojectPoint_C(0, &middle, &out);
    return out;
  }

  // A group object of the world whose group table lists the children; its
  // table freed with the test.
  OBJ_tdst_GameObject* GroupOf(const Objects& children) {
    OBJ_tdst_GameObject* g = Point({0, 0, 0});
    g->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    auto* group = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
    auto* table = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
    TAB_KeyTable_Create(table, 4, 1.0f);
    for (OBJ_tdst_GameObject* c : children) TAB_KeyTable_Add(table, plat::PtrToWord(c), 0);
    group->pst_AllObjects = table;
    g->pst_Behaviour->pst_Group = group;
    madeGroups_.push_back(g);
    return g;
  }
  // The object leaves the world and is removed.
  void Drop(OBJ_tdst_GameObject* o) {
    for (TAB_tdst_Table* t : {&World()->st_CobObjects, &World()->st_ActiveObjects})
      if (TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Remove(t, plat::PtrToWord(o));
    WOR_DetachObject(World(), o);
    OBJ_GameObject_Remove(o, 0);
  }
  // A group made by GroupOf: its table freed, then the object dropped.
  void DropGroup(OBJ_tdst_GameObject* g) {
    madeGroups_.erase(std::find(madeGroups_.begin(), madeGroups_.end(), g));
    FreeGroup(g);
    Drop(g);
  }
  static void FreeGroup(OBJ_tdst_GameObject* g) {
    auto* group = static_cast<GRP_tdst_Group*>(g->pst_Behaviour->pst_Group.get());
    g->pst_Behaviour->pst_Group = nullptr;
    TAB_Table_Destroy(group->pst_AllObjects.get());
    MEM_Free(group->pst_AllObjects.get());
    MEM_Free(group);
  }
  void FreeGroups() {
    for (OBJ_tdst_GameObject* g : madeGroups_) FreeGroup(g);
    madeGroups_.clear();
  }
  static bool Culled(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_PortalHidden) != 0; }
  static bool HiddenObj(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }

  Objects madeGroups_;
  WOR_tdst_World* savedWorld_ = nullptr;
  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  bool displaySaved_ = false;
};

// ---------------------------------------------------------------------------
// Rooms

// Rooms are unit-less boxes of 10 along X, room i from 20 i; each has its
// own group. Tracks: 0 the update, 1 the set-up (then the inside test).
class VisRooms : public VisWorld {
 protected:
  void LoadRooms(int n) {
    StopLastLoad();
    groups_.clear();
    LoadModel(IOVISROOM_gst_Model, {{"mi_RoomIndex", {static_cast<u32>(-1)}}},
              {{IOVISROOM_C_KeyUpdate, MOD_Native<IO_VisRoom_fn_Update>},
               {IOVISROOM_C_KeyCountPortalVotes, MOD_Native<IO_VisRoom_fn_CountPortalVotes>},
               {IOVISROOM_C_KeyInit, MOD_Native<IO_VisRoom_fn_Init>},
               {IOVISROOM_C_KeyCheckInside, MOD_Native<IO_VisRoom_fn_CheckInside>},
               {IOVISROOM_C_KeyUnregister, MOD_Native<IO_VisRoom_fn_Unregister>}},
              {IOVISROOM_C_KeyUpdate, IOVISROOM_C_KeyInit, 0, 0, 0}, n);
    UnmarkAll();
    LoadGlobalObject();
    for (int i = 0; i < n; ++i) {
      Volume(objects_[static_cast<size_t>(i)], {20.0f * static_cast<float>(i), 0.0f, 0.0f}, {0, 0, 0},
             {10, 10, 10});
      groups_.push_back(Loose());
      SetObj(i, IOVISROOM_C_Group, groups_.back());
    }
    Watch(Point({-100.0f, -100.0f, -100.0f}));  // the camera in no room
  }
  u8* Vars(int room) { return IO_VisRoom_Vars(instances_[static_cast<size_t>(room)]); }
  void SetObj(int room, u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Vars(room), at, plat::PtrToWord(o)); }
  void SetList(int room, u32 at, const std::vector<OBJ_tdst_GameObject*>& list) {
    for (size_t i = 0; i < list.size(); ++i) SetObj(room, at + 4 + 4 * static_cast<u32>(i), list[i]);
  }
  OBJ_tdst_GameObject* Room(int i) { return objects_[static_cast<size_t>(i)]; }
  // Puts a watched object into the room (its mo_Watched).
  OBJ_tdst_GameObject* WatchedIn(int room) {
    OBJ_tdst_GameObject* w = Point({20.0f * static_cast<float>(room) + 5.0f, 5.0f, 5.0f});
    SetObj(room, IOVISROOM_C_Watched, w);
    return w;
  }
  u32 CurrentRoom() {
    u32 w = 0;
    MOD_ReadOtherVar(plat::PtrToWord(global_), IOVISROOM_C_GlobalCurrentRoom, &w, 4);
    return w;
  }
  // One frame; the culled flag each room's update gave its group, in room
  // order (-1: no call).
  std::vector<int> Frame() {
    calls_.Clear();
    Step();
    std::vector<int> out;
    for (OBJ_tdst_GameObject* g : groups_) {
      int culled = -1;
      for (const std::string& c : calls_.Named("AI_EvalFunc_OBJSetChildrenCulled_C"))
        if (c.rfind("AI_EvalFunc_OBJSetChildrenCulled_C " + W(g) + " ", 0) == 0) culled = c.back() - '0';
      out.push_back(culled);
    }
    return out;
  }
  // The order in which the pass runs the rooms' updates.
  std::vector<OBJ_tdst_GameObject*> UpdateOrder() {
    calls_.Clear();
    Step();
    std::vector<OBJ_tdst_GameObject*> out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_OBJSetChildrenCulled_C"))
      for (size_t i = 0; i < groups_.size(); ++i)
        if (c.rfind("AI_EvalFunc_OBJSetChildrenCulled_C " + W(groups_[i]) + " ", 0) == 0) out.push_back(Room(int(i)));
    return out;
  }

  std::vector<OBJ_tdst_GameObject*> groups_;
};

// The set-up marks and registers the group, keeps the room's index, sets
// custom flag 0x800 and goes on to the inside test at once; without a group
// nothing is registered and the index stays.
TEST_F(VisRooms, SetUpRegistersTheGroupAndRunsTheInsideTestAtOnce) {
  LoadRooms(2);
  SetObj(1, IOVISROOM_C_Group, nullptr);
  WatchedIn(0);
  Step();
  EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJMarkChildrenRoom_C"), Strings{"AI_EvalFunc_OBJMarkChildrenRoom_C " + W(groups_[0])});
  EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJRegisterRoom_C"),
            Strings{"AI_EvalFunc_OBJRegisterRoom_C " + W(Room(0)) + " " + W(groups_[0])});
  // The engine's room table gives the first room of this world index 0.
  EXPECT_EQ(MOD_GetInt(Vars(0), IOVISROOM_C_RoomIndex), 0);
  EXPECT_EQ(MOD_GetInt(Vars(1), IOVISROOM_C_RoomIndex), -1);
  EXPECT_EQ(CurrentRoom(), plat::PtrToWord(Room(0)));  // the inside test ran in the same frame
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Room(i)->pst_Behaviour->uw_AIFlags & 0x800u) << i;
    EXPECT_EQ(instances_[static_cast<size_t>(i)]->apst_Tracks[1].get(), Function(IOVISROOM_C_KeyCheckInside)) << i;
  }
  EXPECT_EQ(Frame()[0], 0);
  EXPECT_NE(calls_.Named("AI_EvalFunc_OBJSetChildrenCulled_C " + W(groups_[0]) + " 0").size(), 0u);
}

// The current room follows the watched object or the camera, and becomes 0
// when the current room loses both.
TEST_F(VisRooms, TheCurrentRoomFollowsTheWatchedObjectAndTheCamera) {
  LoadRooms(2);
  OBJ_tdst_GameObject* w = WatchedIn(0);
  Step();
  EXPECT_EQ(CurrentRoom(), plat::PtrToWord(Room(0)));
  const V away{-50.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(w, &away);
  Step();
  EXPECT_EQ(CurrentRoom(), 0u);
  Watch(Point({25.0f, 5.0f, 5.0f}));  // the camera in room 1
  Step();
  EXPECT_EQ(CurrentRoom(), plat::PtrToWord(Room(1)));
}

// A room holding the camera (or its watched object) is drawn whatever the
// votes: the current room of another's watched object hides it and the
// camera is farther than its distance. Without the camera inside it is
// culled from the second frame on.
TEST_F(VisRooms, ARoomHoldingTheCameraIsDrawnWhateverTheVotes) {
  for (bool cameraInside : {true, false}) {
    SCOPED_TRACE(cameraInside);
    LoadRooms(2);
    WatchedIn(1);
    SetList(1, IOVISROOM_C_HideRooms, {Room(0)});
    MOD_SetFloat(Vars(0), IOVISROOM_C_MaxCameraDistance, 1.0f);
    if (cameraInside) Watch(Point({9.0f, 9.0f, 9.0f}));
    Frame();
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Frame()[0], cameraInside ? 0 : 1) << f;
  }
}

// A room in both the show and the hide list of the current room is drawn:
// the forced visibility wins in its update. In the hide list only, it is
// culled.
TEST_F(VisRooms, ForcedVisibilityWinsOverAHideVote) {
  struct Case {
    bool show, hide;
    int culled;
  } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.show) + std::to_string(c.hide));
    LoadRooms(2);
    WatchedIn(0);
    if (c.show) SetList(0, IOVISROOM_C_ShowRooms, {Room(1)});
    if (c.hide) SetList(0, IOVISROOM_C_HideRooms, {Room(1)});
    Frame();
    for (int f = 0; f < 2; ++f) EXPECT_EQ(Frame()[1], c.culled) << f;
  }
}

// Votes count from one update of a room to the next: a vote cast by a room
// the pass updates later takes effect in the next frame, one cast by a room
// updated earlier in the same frame; a vote is spent by the update.
TEST_F(VisRooms, AVoteFromARoomUpdatedLaterTakesEffectNextFrame) {
  LoadRooms(2);
  const std::vector<OBJ_tdst_GameObject*> order = UpdateOrder();
  ASSERT_EQ(order.size(), 2u);
  const int first = order[0] == Room(0) ? 0 : 1, second = 1 - first;
  struct Case {
    int voter, hidden;
    std::vector<int> culledByFrame;
  } cases[] = {{second, first, {0, 1, 1}}, {first, second, {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voter);
    LoadRooms(2);
    OBJ_tdst_GameObject* w = WatchedIn(c.voter);
    SetList(c.voter, IOVISROOM_C_HideRooms, {Room(c.hidden)});
    std::vector<int> got;
    for (int f = 0; f < 3; ++f) got.push_back(Frame()[static_cast<size_t>(c.hidden)]);
    EXPECT_EQ(got, c.culledByFrame);
    // The voter loses the watched object: no more votes, drawn again once
    // the last vote is spent.
    const V away{-50.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(w, &away);
    Frame();
    EXPECT_EQ(Frame()[static_cast<size_t>(c.hidden)], 0);
  }
}

// Portal votes of a room that is not the current one: it stays drawn while
// one of its portals, open and in view, stands in the current room's first
// or second portal list; a closed portal (status 0x200000), one outside the
// view or an unshared one does not count; a room without portals never
// votes. With portals in use the drawn children are limited to the shared
// portals, the current room's first list before its second.
TEST_F(VisRooms, PortalsSharedWithTheCurrentRoomKeepARoomDrawn) {
  struct Case {
    const char* name;
    int sharedIn;  // 0 none, 1 the current room's first list, 2 its second
    bool closed, culledInView, noPortals;
    int culled;
  } cases[] = {
      {"first list", 1, false, false, false, 0}, {"second list", 2, false, false, false, 0},
      {"unshared", 0, false, false, false, 1},   {"closed", 1, true, false, false, 1},
      {"out of view", 2, false, true, false, 1}, {"no portals", 0, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.answers.clear();
    LoadRooms(2);
    WatchedIn(0);
    // View 0 sees the portal 4 units ahead, or not when it stands behind.
    LookThroughViewZero();
    OBJ_tdst_GameObject* p = Loose();
    OBJ_tdst_GameObject* other = Loose();
    const V ahead = Ahead(4.0f);
    const V at = c.culledInView ? V{-ahead.x, -ahead.y, -ahead.z} : ahead;
    AI_EvalFunc_OBJSetPosition_C(p, &at);
    if (c.closed) p->ul_StatusFlags |= 0x200000u;
    // The shared portal first in the room's list, or after another.
    if (!c.noPortals) SetList(1, IOVISROOM_C_Portals, c.sharedIn == 1 ? Objects{p, other} : Objects{other, p});
    SetList(0, IOVISROOM_C_Portals, {Loose()});
    if (c.sharedIn == 1) SetList(0, IOVISROOM_C_Portals, {p});
    if (c.sharedIn == 2) SetList(0, IOVISROOM_C_Portals2, {p});
    Frame();
    for (int f = 0; f < 2; ++f) EXPECT_EQ(Frame()[1], c.culled) << f;
  }
}

// The drawn children of a room beside the current one are limited to the
// portals both share, in the current room's order (first list, then the
// second), only when the room uses portals.
TEST_F(VisRooms, UsingPortalsLimitsTheChildrenToTheSharedOnes) {
  for (int use : {1, 0, 2}) {  // 2: in use, but the room has no group
    SCOPED_TRACE(use);
    LoadRooms(2);
    WatchedIn(0);
    MOD_SetInt(Vars(1), IOVISROOM_C_UsePortals, use);
    if (use == 2) SetObj(1, IOVISROOM_C_Group, nullptr);
    OBJ_tdst_GameObject* a = Loose();
    OBJ_tdst_GameObject* b = Loose();
    OBJ_tdst_GameObject* c = Loose();
    SetList(1, IOVISROOM_C_Portals, {a, b, c});
    SetList(0, IOVISROOM_C_Portals, {c, Loose()});
    SetList(0, IOVISROOM_C_Portals2, {a});
    Frame();
    Frame();
    const Strings want = {"AI_EvalFunc_OBJCullChildrenByPortals_C " + W(groups_[1]) + " 0 " +
                          std::to_string(MOD_GetInt(Vars(1), IOVISROOM_C_RoomIndex)) + " " + W(c) + " " + W(a)};
    EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJCullChildrenByPortals_C"), use == 1 ? want : Strings{});
  }
}

// The camera's distance: farther than the room's limit votes it hidden (the
// same frame, the room's own vote), a limit of 0 never.
TEST_F(VisRooms, ACameraFartherThanTheLimitHidesTheRoom) {
  struct Case {
    float limit;
    int culled;
  } cases[] = {{10.0f, 1}, {200.0f, 0}, {0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    LoadRooms(1);
    MOD_SetFloat(Vars(0), IOVISROOM_C_MaxCameraDistance, c.limit);
    EXPECT_EQ(Frame()[0], c.culled);
  }
}

// A room whose group table lists children: a hide vote culls them (status
// 0x20000), marked as room children at the set-up; the vote spent, they are
// drawn again; the unregistered room leaves them drawn.
TEST_F(VisRooms, AHiddenRoomCullsItsChildrenAndUnregisteringDrawsThem) {
  LoadRooms(1);
  OBJ_tdst_GameObject* a = Point({2, 2, 2});
  OBJ_tdst_GameObject* b = Point({3, 3, 3});
  OBJ_tdst_GameObject* group = GroupOf({a, b});
  SetObj(0, IOVISROOM_C_Group, group);
  MOD_SetFloat(Vars(0), IOVISROOM_C_MaxCameraDistance, 10.0f);  // the camera is far: hidden
  Step();
  EXPECT_GE(MOD_GetInt(Vars(0), IOVISROOM_C_RoomIndex), 0);
  for (OBJ_tdst_GameObject* o : {a, b}) {
    EXPECT_NE(o->ul_StatusFlags & 0x10000u, 0u);
    EXPECT_TRUE(Culled(o));
  }
  MOD_SetFloat(Vars(0), IOVISROOM_C_MaxCameraDistance, 0.0f);
  Step();
  for (OBJ_tdst_GameObject* o : {a, b}) EXPECT_FALSE(Culled(o));
  MOD_SetFloat(Vars(0), IOVISROOM_C_MaxCameraDistance, 10.0f);
  Step();
  ASSERT_TRUE(Culled(a));
  {
    MOD_ProcFrame frame(Room(0));
    IO_VisRoom_fn_Unregister();
  }
  for (OBJ_tdst_GameObject* o : {a, b}) EXPECT_FALSE(Culled(o));
}

// Through the shared portals: the children are drawn only while a shared
// portal and the child itself are in view 0.
TEST_F(VisRooms, SharedPortalsDrawOnlyTheChildrenInView) {
  LoadRooms(2);
  LookThroughViewZero();
  WatchedIn(0);
  MOD_SetInt(Vars(1), IOVISROOM_C_UsePortals, 1);
  const V ahead = Ahead(4.0f), behind{-ahead.x, -ahead.y, -ahead.z};
  OBJ_tdst_GameObject* seen = Point(ahead);
  OBJ_tdst_GameObject* unseen = Point(behind);
  SetObj(1, IOVISROOM_C_Group, GroupOf({seen, unseen}));
  OBJ_tdst_GameObject* portal = Point(ahead);
  SetList(1, IOVISROOM_C_Portals, {portal});
  SetList(0, IOVISROOM_C_Portals, {portal});
  Frame();
  Frame();
  EXPECT_FALSE(Culled(seen));
  EXPECT_TRUE(Culled(unseen));
  // The portal out of view: nothing is seen through it.
  AI_EvalFunc_OBJSetPosition_C(portal, &behind);
  Frame();
  EXPECT_TRUE(Culled(seen));
  EXPECT_TRUE(Culled(unseen));
  // Two shared portals, one in view: seen through it, whichever comes first
  // (a closed portal after an open one closes nothing).
  OBJ_tdst_GameObject* open = Point(ahead);
  for (bool openFirst : {true, false}) {
    SCOPED_TRACE(openFirst);
    const Objects both = openFirst ? Objects{open, portal} : Objects{portal, open};
    SetList(1, IOVISROOM_C_Portals, both);
    SetList(0, IOVISROOM_C_Portals, both);
    Frame();
    EXPECT_FALSE(Culled(seen));
    EXPECT_TRUE(Culled(unseen));
  }
}

// A room registered again keeps its index and lists its new group's
// objects; a room of an earlier world that never unregistered leaves the
// table at the next registration.
TEST_F(VisRooms, ARoomRegisteredAgainKeepsItsIndexWithItsNewGroup) {
  LoadRooms(2);
  Step();
  const i32 first = MOD_GetInt(Vars(0), IOVISROOM_C_RoomIndex), second = MOD_GetInt(Vars(1), IOVISROOM_C_RoomIndex);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_NE(first, second);
  OBJ_tdst_GameObject* a = Point({2, 2, 2});
  OBJ_tdst_GameObject* b = Point({3, 3, 3});
  OBJ_tdst_GameObject* fresh = GroupOf({a});
  OBJ_tdst_GameObject* old = GroupOf({b});
  ASSERT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Room(1), old), second);
  EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Room(1), fresh), second);
  EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Room(0), groups_[0]), first);
  // The objects listed for the index are the new group's alone.
  AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, second, 1);
  EXPECT_TRUE(Culled(a));
  EXPECT_FALSE(Culled(b));
  AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, second, 0);
  EXPECT_FALSE(Culled(a));
  // Without a group nothing is registered.
  EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Point({1, 1, 1}), nullptr), -1);
  // A room outside the current world (one of an earlier world that never
  // unregistered) is dropped at the next registration: its index is given
  // again.
  OBJ_tdst_GameObject* outsider = Loose();
  const i32 outsiderIndex = AI_EvalFunc_OBJRegisterRoom_C(outsider, old);
  ASSERT_GT(outsiderIndex, second);
  EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Room(1), fresh), second);
  EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(Point({4, 4, 4}), old), outsiderIndex);
}

// A removed room, or a removed group of a room, leaves the engine's table at
// once: the room's index lists nothing more, also when objects made later
// take the freed memory.
TEST_F(VisRooms, ARemovedRoomOrGroupLeavesTheTable) {
  LoadRooms(1);
  for (bool dropRoom : {true, false}) {
    SCOPED_TRACE(dropRoom);
    OBJ_tdst_GameObject* child = Point({2, 2, 2});
    OBJ_tdst_GameObject* group = GroupOf({child});
    OBJ_tdst_GameObject* room = Point({1, 1, 1});
    const i32 index = AI_EvalFunc_OBJRegisterRoom_C(room, group);
    ASSERT_GE(index, 0);
    AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, index, 1);
    ASSERT_TRUE(Culled(child));  // the index lists the group
    AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, index, 0);
    if (dropRoom)
      Drop(room);
    else
      DropGroup(group);
    // Later rooms and groups, one of which may stand at the freed address.
    for (int i = 0; i < 4; ++i) GroupOf({child});
    OBJ_tdst_GameObject* later = Point({3, 3, 3});
    AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, index, 1);
    EXPECT_FALSE(Culled(child));
    if (dropRoom) {
      // The slot is free: the next room takes the index.
      EXPECT_EQ(AI_EvalFunc_OBJRegisterRoom_C(later, group), index);
      AI_EvalFunc_OBJUnregisterRoom_C(later);
    } else {
      AI_EvalFunc_OBJUnregisterRoom_C(room);
    }
    AI_EvalFunc_OBJSetChildrenCulled_C(nullptr, index, 1);
    EXPECT_FALSE(Culled(child));
  }
}

// Row 76 takes the room out of the engine's table.
TEST_F(VisRooms, UnregisterRemovesTheRoom) {
  LoadRooms(1);
  calls_.Clear();
  MOD_ProcFrame frame(Room(0));
  IO_VisRoom_fn_Unregister();
  EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJUnregisterRoom_C"), Strings{"AI_EvalFunc_OBJUnregisterRoom_C " + W(Room(0))});
}

// ---------------------------------------------------------------------------
// Gates

// The gate object runs the set-up on track 0; the hero is the main actor;
// entry zones are 4 x 4 x 4 boxes.
class VisGates : public VisWorld {
 protected:
  void LoadGate(std::map<std::string, std::vector<u32>> initial = {}) {
    StopLastLoad();
    LoadModel(IOVISGATE_gst_Model, initial,
              {{IOVISGATE_C_KeyInit, MOD_Native<IO_VisGate_fn_Init>},
               {IOVISGATE_C_KeyUpdate, MOD_Native<IO_VisGate_fn_Update>}},
              {IOVISGATE_C_KeyInit, 0, 0, 0, 0});
    UnmarkAll();
    hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    OBJ_gpst_MainActor = Point({100.0f, 100.0f, 100.0f});
  }
  u8* Vars() { return IO_VisGate_Vars(Instance()); }
  OBJ_tdst_GameObject* Zone(V at) {
    OBJ_tdst_GameObject* z = HeroWorld::Box({-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f});
    AI_EvalFunc_OBJSetPosition_C(z, &at);
    return z;
  }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Vars(), at, plat::PtrToWord(o)); }
  static void HeroTo(V at) { AI_EvalFunc_OBJSetPosition_C(OBJ_gpst_MainActor, &at); }
  // The hide flags the gate gave its children since the last call.
  Strings Hides() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_OBJHideChildren_C")) out.push_back(c.substr(c.rfind(' ') + 1));
    calls_.Clear();
    return out;
  }
  // Runs frames until the set-up has given the start state (at most 50).
  int FramesToStart() {
    for (int f = 1; f <= 50; ++f) {
      ENG_gf_GameTime += ENG_gf_FrameTime;
      Step();
      if (!calls_.Named("AI_EvalFunc_OBJHideChildren_C").empty()) return f;
    }
    return -1;
  }
};

// The set-up waits 0.1 s, then shows the children when the hero meets the
// show zone, hides them when he meets the hide zone, else follows
// mi_StartShown; it sets custom flag 0x800 and goes on to the update.
TEST_F(VisGates, TheStartStateComesAfterATenthOfASecond) {
  struct Case {
    const char* name;
    bool inShow, inHide;
    i32 startShown;
    const char* hide;
  } cases[] = {{"show zone", true, true, 0, "0"},
               {"hide zone", false, true, 1, "1"},
               {"start hidden", false, false, 0, "1"},
               {"start shown", false, false, 1, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadGate({{"mi_StartShown", {static_cast<u32>(c.startShown)}}});
    SetObj(IOVISGATE_C_ShowZone, Zone({0, 0, 0}));
    SetObj(IOVISGATE_C_HideZone, Zone({0, 30.0f, 0}));
    if (c.inShow) HeroTo({0, 0, 0});
    else if (c.inHide) HeroTo({0, 30.0f, 0});
    calls_.Clear();
    const int frames = FramesToStart();
    EXPECT_GE(frames, 5);  // 0.1 s of 0.02 s frames
    EXPECT_LE(frames, 7);
    EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJHideChildren_C"),
              Strings{"AI_EvalFunc_OBJHideChildren_C " + W(hero_) + " " + c.hide});
    EXPECT_TRUE(hero_->pst_Behaviour->uw_AIFlags & 0x800u);
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(IOVISGATE_C_KeyUpdate));
  }
}

// Leaving an entry zone along its sight shows the children, against it
// hides them; nothing happens while the hero stays in a zone or before he
// was in one, and leaving is told once.
TEST_F(VisGates, LeavingAZoneAlongItsSightShowsAgainstItHides) {
  for (float side : {3.0f, -3.0f}) {
    SCOPED_TRACE(side);
    LoadGate({{"mi_ZoneCount", {2}}});
    OBJ_tdst_GameObject* zone = Zone({0, 0, 0});
    SetObj(IOVISGATE_C_EntryZones + 4 + 4, zone);  // the second slot
    FramesToStart();
    calls_.Clear();
    Step();
    EXPECT_EQ(Hides(), Strings{});  // never entered
    HeroTo({0.5f, 0.5f, 0.5f});
    Step();
    Step();
    EXPECT_EQ(Hides(), Strings{});
    EXPECT_EQ(MOD_GetInt(Vars(), IOVISGATE_C_Entered), 1);
    EXPECT_EQ(MOD_GetObjectWord(Vars(), IOVISGATE_C_LastZone), plat::PtrToWord(zone));
    V sight{};
    AI_EvalFunc_OBJGetSight_C(zone, &sight);
    HeroTo({sight.x * side, sight.y * side, sight.z * side});
    Step();
    EXPECT_EQ(Hides(), Strings{side > 0 ? "0" : "1"});
    Step();
    EXPECT_EQ(Hides(), Strings{});
  }
}

// The gate's own group table: leaving a zone against its sight hides the
// children, along it shows them again.
TEST_F(VisGates, TheGateHidesAndShowsTheChildrenOfItsGroup) {
  LoadGate({{"mi_ZoneCount", {1}}, {"mi_StartShown", {1}}});
  OBJ_tdst_GameObject* zone = Zone({0, 0, 0});
  SetObj(IOVISGATE_C_EntryZones + 4, zone);
  OBJ_tdst_GameObject* a = Point({5, 5, 5});
  OBJ_tdst_GameObject* b = Point({6, 6, 6});
  OBJ_tdst_GameObject* donor = GroupOf({a, b});
  hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
  hero_->pst_Behaviour->pst_Group = donor->pst_Behaviour->pst_Group;
  FramesToStart();
  EXPECT_FALSE(HiddenObj(a));
  V sight{};
  AI_EvalFunc_OBJGetSight_C(zone, &sight);
  for (float side : {-3.0f, 3.0f}) {
    SCOPED_TRACE(side);
    HeroTo({0.5f, 0.5f, 0.5f});
    Step();
    HeroTo({sight.x * side, sight.y * side, sight.z * side});
    Step();
    for (OBJ_tdst_GameObject* o : {a, b}) EXPECT_EQ(HiddenObj(o), side < 0);
  }
  hero_->pst_Behaviour->pst_Group = nullptr;
  hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Group;
}

// A zone count above the 20 slots is cut to 20: the word after the last
// slot (mi_Entered, 1 once the hero was inside, the hero's own code) is
// never taken for a zone, so leaving is still seen.
TEST_F(VisGates, AZoneCountAboveTheSlotsIsCutToTwenty) {
  for (u32 count : {21u, 1000u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(count);
    LoadGate({{"mi_ZoneCount", {count}}});
    OBJ_tdst_GameObject* zone = Zone({0, 0, 0});
    SetObj(IOVISGATE_C_EntryZones + 4 + 4 * 19, zone);  // the last slot
    FramesToStart();
    HeroTo({0.5f, 0.5f, 0.5f});
    Step();
    calls_.Clear();
    HeroTo({0, 0, 50.0f});
    Step();
    EXPECT_EQ(Hides().size(), 1u);
  }
}

// ---------------------------------------------------------------------------
// Distance detail

// The detail object has a skeleton of four bones on channels 0 to 3; the
// camera stands on the X axis.
class VisLod : public VisWorld {
 protected:
  void TearDown() override {
    TearDownSkeleton();
    VisWorld::TearDown();
  }
  void TearDownSkeleton() {
    if (ANI_tdst_Anim* a = hero_ ? OBJ_pst_GetAnim(hero_) : nullptr) {
      if (a->pst_Skeleton) GRP_FreeGroupTable(a->pst_Skeleton.get());
      a->pst_Skeleton = nullptr;
      MEM_Free(a->st_Shape.pst_Shape.get());
      a->st_Shape.pst_Shape = nullptr;
    }
    shape_ = nullptr;
  }
  void LoadLod(i32 channels, const std::vector<float>& distances) {
    TearDownSkeleton();
    StopLastLoad();
    std::vector<u32> words;
    for (float d : distances) words.push_back(aitool::FloatWord(d));
    words.resize(IOVISLOD_C_NbDistances, 0);
    LoadModel(IOVISLOD_gst_Model, {{"mi_ChannelCount", {static_cast<u32>(channels)}}, {"af_LodDistances", words}},
              {{IOVISLOD_C_KeyUpdate, MOD_Native<IO_VisLod_fn_Update>}}, {IOVISLOD_C_KeyUpdate, 0, 0, 0, 0});
    UnmarkAll();
    hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    GRP_tdst_Group* skeleton = GRP_Create();
    shape_ = ANI_CreateShape();
    for (u8 i = 0; i < 4; ++i) {
      GRP_AddObject(skeleton, Loose());
      shape_->auc_Channel[i] = i;
    }
    OBJ_pst_GetAnim(hero_)->pst_Skeleton = skeleton;
    OBJ_pst_GetAnim(hero_)->st_Shape.pst_Shape = shape_;
  }
  // The variants the channels 0 to 3 hold after one frame with the camera at
  // the distance.
  std::vector<int> At(float distance) {
    Watch(Point({distance, 0.0f, 0.0f}));
    Step();
    return {shape_->auc_Visual[0], shape_->auc_Visual[1], shape_->auc_Visual[2], shape_->auc_Visual[3]};
  }
  ANI_tdst_Shape* shape_ = nullptr;
};

// The variant is the band of the camera's distance minus one: nearer than
// the first distance -1 (the channel keeps what it had), the list ends at
// its first 0.0, and only the first mi_ChannelCount channels change.
TEST_F(VisLod, TheCameraDistancePicksTheVariant) {
  struct Case {
    std::vector<float> distances;
    float at;
    int variant;
  } cases[] = {
      {{10.0f, 20.0f, 30.0f}, 5.0f, -1},  {{10.0f, 20.0f, 30.0f}, 10.0f, 0}, {{10.0f, 20.0f, 30.0f}, 25.0f, 1},
      {{10.0f, 20.0f, 30.0f}, 99.0f, 2},  {{10.0f, 0.0f, 30.0f}, 99.0f, 0},  {{0.0f, 20.0f}, 99.0f, -1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 99.0f, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    LoadLod(3, c.distances);
    const int v = c.variant;
    EXPECT_EQ(At(c.at), (std::vector<int>{v, v, v, -1}));
  }
}

// Without a camera nothing changes; a channel count far above the skeleton's
// channels stops at them.
TEST_F(VisLod, NoCameraNoChangeAndTheChannelCountIsBounded) {
  LoadLod(3, {10.0f});
  Watch(nullptr);
  Step();
  EXPECT_EQ(shape_->auc_Visual[0], -1);
  LoadLod(0x7FFFFFFF, {10.0f});
  EXPECT_EQ(At(50.0f), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace fx

}  // namespace visibility_models_test
