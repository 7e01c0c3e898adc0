// World, sector and camera functions of scripts, and the shared handlers of
// the inert ids.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_sector.h"
#include "ai/library/ai_world.h"
#include "ai_call_fixture.h"
#include "ai_fixture.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/eng/eng.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "world/world_writer.h"

namespace ai_wor_test {

namespace {

// Evaluates script functions by id through two interpreter nodes and the value stack, then checks
// what they changed in worlds, sectors, portals and views. The AiWor fixture starts a test with a
// fresh world and empty tables; its helpers put the arguments in, evaluate one id and pop the
// result that id is expected to leave. Sector tests create a sector first and then update an
// object's membership, which gives the object its sector number and slot. Visibility and camera
// tests also need view 0 with display data. The last fixture loads world lists from a built big
// file instead of making its world by hand.
constexpr u32 kExt = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kHidden = OBJ_C_StatusFlag_PortalHidden;
// 2 to the power 31, which a float holds exactly. Projection gives it in x, y and z for a point
// that a perspective camera has beside it or behind it.
constexpr float kOff = 2147483648.0f;

using aitest::F;
using aitest::I;
using aitest::O;
using aitest::V;
using aitest::Val;
// An array variable passed by reference: its words (dimension first).
Val Arr(u8* words) { return aitest::R(words); }

// The engine calls plain function pointers, which cannot carry test state, so the counts live in
// globals. SetUp sets them back to 0.
int g_callbacks = 0;
void CountingCallback(WOR_tdst_View*) { ++g_callbacks; }
int g_setCamera = 0;
void CountingSetCamera(CAM_tdst_Camera*) { ++g_setCamera; }

// Keeps what a test makes in lists until TearDown: loose objects in objects_, group holders in
// groups_, worlds in worlds_. An object given to a world leaves objects_, because freeing that
// world frees it too.
class AiWor : public aitest::AiTest {
 protected:
  void SetUp() override {
    aitest::AiTest::SetUp();
    MATH_InitModule();
    // The calls find their table row through these maps, so they are built before a test evaluates
    // an id.
    AI_BuildIdMaps();
    AI_ResetContext();
    AI_SectorResetAll();
    WOR_InitWorldTable();
    // The world becomes current but is not entered in WOR_gst_WorldTable. A test that addresses it
    // by index has to add it first, and the order of adding decides its number.
    world_ = NewWorld();
    WOR_gpst_CurrentWorld = world_;
    g_callbacks = g_setCamera = 0;
  }
  void TearDown() override {
    // Loose objects are removed while the worlds still exist. Those passed to InWorld are no
    // longer in this list and go with WOR_FreeWorld below.
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    objects_.clear();
    AI_SectorResetAll();
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    GDI_gpst_CurrentDisplayData = nullptr;
    // The table lists no world once freed: removing the objects of the next
    // world looks through every listed one.
    TAB_Table_Destroy(&WOR_gst_WorldTable);
    WOR_gst_WorldTable = TAB_tdst_Table{};
    for (auto* w : worlds_) WOR_FreeWorld(w);
    // Freed after the worlds, because view 0 may still point to it. In tests that made no camera
    // the pointer is null and delete does nothing.
    delete dd_;
    // These globals outlive a test. A reset request or a function level left set would change how
    // the next test's calls behave.
    WOR_gb_ResetRequest = 0;
    AI_gi_FunctionStackLevel = 0;
    EVE_gb_WorldUpdate = 0;
    EVE_gpst_CurrentEvent = nullptr;
    EVE_gpst_CurrentState = nullptr;
    AI_ResetContext();
    aitest::AiTest::TearDown();
  }

  // Registers the world for freeing but leaves it out of the world table, so a test can also use
  // it as a world that has no index.
  WOR_tdst_World* NewWorld() {
    WOR_tdst_World* w = WOR_World_New();
    WOR_World_Init(w, 8, true);
    worlds_.push_back(w);
    return w;
  }
  OBJ_tdst_GameObject* Object(u32 identity = kExt) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    // The flag is set by hand. That alone does not enter the object in a world's list of active
    // objects.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    objects_.push_back(o);
    return o;
  }
  // An active object at p with a box volume of half size h around it.
  OBJ_tdst_GameObject* Boxed(const MATH_tdst_Vector& p, float h = 0.5f) {
    OBJ_tdst_GameObject* o = Object();
    o->pst_Matrix->T = p;
    o->pst_BV->st_Min = MATH_tdst_Vector{-h, -h, -h};
    o->pst_BV->st_Max = MATH_tdst_Vector{h, h, h};
    return o;
  }
  // A sphere uses the same two vectors as a box: the radius goes into st_Max.x and a marker into
  // st_Max.z.
  OBJ_tdst_GameObject* Sphered(const MATH_tdst_Vector& p, float r) {
    OBJ_tdst_GameObject* o = Object();
    o->pst_Matrix->T = p;
    o->pst_BV->st_Min = MATH_tdst_Vector{0, 0, 0};
    o->pst_BV->st_Max = MATH_tdst_Vector{r, 0, 0};
    const i32 marker = OBJ_C_BV_SphereMarker;
    // The marker is an integer bit pattern. Assigning it to the float would convert the number and
    // change the bits, so the four bytes are copied.
    std::memcpy(&o->pst_BV->st_Max.z, &marker, 4);
    return o;
  }
  // The world owns (and frees) the object from now on.
  void InWorld(OBJ_tdst_GameObject* o, WOR_tdst_World* w) {
    // The object must come from Object() or one of the helpers built on it, as the erase below
    // needs to find it in objects_. Without the erase, TearDown would remove the object and the
    // world would then free it a second time.
    WOR_AddObject(w, o, 0);
    o->pst_World = w;
    objects_.erase(std::find(objects_.begin(), objects_.end(), o));
  }
  // A group part listing the members (freed by the fixture).
  void Group(OBJ_tdst_GameObject* o, const std::vector<OBJ_tdst_GameObject*>& members) {
    // The key table and the group part are taken from the engine's allocator because FreeGroups
    // returns both with MEM_Free. An empty member list is allowed and gives a group with no keys.
    auto* table = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
    TAB_KeyTable_Create(table, 8, 0.1f);
    for (auto* m : members) TAB_KeyTable_Add(table, plat::PtrToWord(m), 0);
    auto* group = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
    group->pst_AllObjects = table;
    o->pst_Behaviour->pst_Group = group;
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    groups_.push_back(o);
  }
  // Has to run before the holders are removed, so a test that calls Group ends with it. Pointer
  // and identity bit are both cleared, so that removing the holder later does not reach the freed
  // group.
  void FreeGroups() {
    for (auto* o : groups_) {
      auto* group = static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
      // The table's contents go first, then the table, then the group that points to it.
      TAB_Table_Destroy(group->pst_AllObjects.get());
      MEM_Free(group->pst_AllObjects.get());
      MEM_Free(group);
      o->pst_Behaviour->pst_Group = nullptr;
      o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Group;
    }
    groups_.clear();
  }
  // View 0 of the current world with display data: a perspective camera
  // of 90 degrees on a 640 x 480 screen, at the origin looking along -Y.
  WOR_tdst_View* CameraView() {
    // There is one display-data pointer for the fixture, so this is called at most once in a test;
    // a second call would lose the first block.
    dd_ = new GDI_tdst_DisplayData{};
    dd_->l_Width = 640;
    dd_->l_Height = 480;
    dd_->st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& c = dd_->st_Camera;
    CAM_Init(&c);
    c.f_FieldOfVision = 1.5707964f;
    // The focal length follows from the screen and the angle: half the width over the tangent of
    // half the angle, 320 / tan(45 degrees) = 320 pixels.
    c.f_FocalX = c.f_FocalY = 320.0f;
    c.f_CenterX = 320.0f;
    c.f_CenterY = 240.0f;
    c.f_ViewportWidth = 640.0f;
    c.f_ViewportHeight = 480.0f;
    WOR_tdst_View* v = &world_->dst_View[0];
    v->pst_DisplayData = dd_;
    MATH_SetIdentityMatrix(&v->st_CameraMatrix);
    v->pfn_Callback = CountingCallback;
    // Done after the fields are filled: the camera gets its matrix, then the view matrix is
    // computed, then the frustum planes. A later change to the fields or the matrix is not seen in
    // the planes until they are computed again.
    CAM_SetObjectMatrix(&c, &v->st_CameraMatrix);
    CAM_ComputeViewMatrix(&c);
    CAM_ComputeFrustumPlanes(&c);
    return v;
  }

  // Returns the node at which evaluation goes on. For an ordinary function that is node_[1]; one
  // that stops the pass returns a control node instead, so such tests call this directly.
  AI_tdst_Node* Call(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    return aitest::EvalFunction(node_, id, applied, args);
  }
  // For ids that leave no result. The stack level must be back at 0, which shows that the
  // arguments were taken and nothing was pushed.
  void Run(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    EXPECT_EQ(Call(id, applied, args), &node_[1]) << id;
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
  }
  // Copies the four bytes without checking the type row, so Obj can use it for object references
  // as well. Use it for ids that push exactly one value.
  i32 Int(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    EXPECT_EQ(Call(id, applied, args), &node_[1]) << id;
    AI_tdst_StackEntry e = AI_PopEntry();
    i32 r;
    std::memcpy(&r, e.pv_Value, 4);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }
  float Float(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    EXPECT_EQ(Call(id, applied, args), &node_[1]) << id;
    AI_tdst_StackEntry e = AI_PopEntry();
    // The row is checked because an integer result would otherwise be read as a float with the
    // same bits, and an integer 0 would even compare equal to 0.0.
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Float) << id;
    float r;
    std::memcpy(&r, e.pv_Value, 4);
    return r;
  }
  MATH_tdst_Vector Vec(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    EXPECT_EQ(Call(id, applied, args), &node_[1]) << id;
    AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Vector) << id;
    MATH_tdst_Vector r;
    std::memcpy(&r, e.pv_Value, 12);
    return r;
  }
  // Object references lie on the stack as 32-bit words, so the result is read as an int and turned
  // back into a pointer. A word of 0 stands for no object.
  OBJ_tdst_GameObject* Obj(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    const u32 w = static_cast<u32>(Int(id, applied, args));
    return plat::WordToPtr<OBJ_tdst_GameObject>(w);
  }

  static u16 SectorOf(OBJ_tdst_GameObject* o) { return AI_SectorIndexOf(o); }
  static u16 SlotOf(OBJ_tdst_GameObject* o) { return AI_SectorSlotOf(o); }

  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<OBJ_tdst_GameObject*> groups_;
  std::vector<WOR_tdst_World*> worlds_;
  WOR_tdst_World* world_ = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
  AI_tdst_Node node_[2];
};

// The tolerance is absolute. With 0 the values must be equal, which is how the tests compare
// against kOff.
void ExpectVec(const MATH_tdst_Vector& a, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, x, tol);
  EXPECT_NEAR(a.y, y, tol);
  EXPECT_NEAR(a.z, z, tol);
}

// ---------------------------------------------------------------------------
// Worlds

TEST_F(AiWor, ActivatingAnEntryWithoutAWorldShowsTheNextActiveWorldOrNone) {
  WOR_tdst_World* a = NewWorld();
  WOR_tdst_World* b = NewWorld();
  WOR_tdst_World* c = NewWorld();
  for (auto* w : {a, b, c}) TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(w), 0);
  // Removing the key empties its entry without moving the later ones: c is still at index 2
  // afterwards.
  TAB_KeyTable_Remove(&WOR_gst_WorldTable, plat::PtrToWord(a));  // entry 0: a hole
  ASSERT_EQ(WOR_GetWorldIndex(c), 2);

  WOR_gpst_DisplayedWorld = world_;
  // Entry 0 has no world to show and no later entry is active yet, so the display world becomes
  // null instead of staying at world_.
  Run(8001, nullptr, {I(0)});
  EXPECT_EQ(WOR_gpst_DisplayedWorld, nullptr);  // nothing active at or after 0
  // Bit 0 of an entry's value marks it active. With it set on entry 2, the search from 0 passes
  // the inactive b at entry 1 and shows c.
  TAB_pst_KeyBase(&WOR_gst_WorldTable)[2].ul_Value |= 1;
  Run(8001, nullptr, {I(0)});
  EXPECT_EQ(WOR_gpst_DisplayedWorld, c);
  // Entry 1 does hold a world, so b is shown directly although it was inactive until now.
  Run(8001, nullptr, {I(1)});
  EXPECT_EQ(WOR_gpst_DisplayedWorld, b);
  Run(8002, nullptr, {I(1)});
  EXPECT_EQ(TAB_pst_KeyBase(&WOR_gst_WorldTable)[1].ul_Value & 1, 0u);
  EXPECT_EQ(WOR_gpst_DisplayedWorld, b);  // deactivating leaves the display world
  // An index past the table: nothing.
  Run(8001, nullptr, {I(3)});
  // The table has entries 0 to 2, so 3 and -1 lie just past its two ends.
  Run(8002, nullptr, {I(-1)});
  EXPECT_EQ(WOR_gpst_DisplayedWorld, b);
}

TEST_F(AiWor, CurrentIndexValuesAndObjectsByIndex) {
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world_), 0);
  WOR_tdst_World* other = NewWorld();
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(other), 0);
  EXPECT_EQ(Int(8012, nullptr), 0);
  WOR_gpst_CurrentWorld = NewWorld();  // not in the table
  // The table holds two entries, 0 and 1. For a current world that is not among them the answer is
  // 2, the number of entries and not -1, so a script cannot tell this case by a negative value.
  EXPECT_EQ(Int(8012, nullptr), 2);
  WOR_gpst_CurrentWorld = world_;

  Run(8015, nullptr, {I(1), I(77)});
  EXPECT_EQ(other->ul_WorldWord, 77u);
  EXPECT_EQ(Int(8016, nullptr, {I(1)}), 77);

  OBJ_tdst_GameObject* o = Object();
  InWorld(o, other);
  // The object was added last, so its index is the count less one; n + 1 below is the first index
  // past the end.
  const u32 n = WOR_World_ObjectCount(other) - 1;
  EXPECT_EQ(Obj(8003, nullptr, {I(1), I(static_cast<i32>(n))}), o);
  // Indices past the tables give the "none" answers and change nothing.
  EXPECT_EQ(Int(8003, nullptr, {I(1), I(static_cast<i32>(n + 1))}), 0);
  // World 5 does not exist and gives 0, the same answer as an object index past the end.
  EXPECT_EQ(Int(8003, nullptr, {I(5), I(0)}), 0);
  Run(8015, nullptr, {I(9), I(1)});
  EXPECT_EQ(Int(8016, nullptr, {I(-3)}), 0);
}

TEST_F(AiWor, SuspendAndResumeObjectsByIdentityMask) {
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world_), 0);
  OBJ_tdst_GameObject* lit = Object(kExt | OBJ_C_IdentityFlag_Lights);
  OBJ_tdst_GameObject* kept = Object(kExt | OBJ_C_IdentityFlag_Lights);
  OBJ_tdst_GameObject* other = Object(kExt);
  // This status bit exempts the object from suspension, so two objects with the same identity bits
  // end up differently.
  kept->ul_StatusFlags |= 0x8000000u;
  for (auto* o : {lit, kept, other}) {
    InWorld(o, world_);
    // Object() set the flag without listing the object. Clearing it first lets the activation
    // start from an inactive object and enter it in st_ActiveObjects, which the lambda below looks
    // at.
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    WOR_ActivateObject(o, world_);
  }
  auto active = [&](OBJ_tdst_GameObject* o) {
    return TAB_KeyTable_FindIndex(&world_->st_ActiveObjects, plat::PtrToWord(o)) >= 0;
  };
  world_->b_BroadPhaseDirty = 0;
  // A mask of 0 matches no identity bit, so no object is suspended; the broad phase is still
  // marked dirty, because the mark depends on the world being found and not on a match.
  Run(8010, nullptr, {I(0), I(0)});
  EXPECT_TRUE(active(lit) && active(kept) && active(other));
  EXPECT_EQ(world_->b_BroadPhaseDirty, 1u);

  // Of the two objects with the lights bit, only the one without the exempting status is taken
  // out. It gets the temporary flag, which tells a suspended object from one that was simply
  // inactive.
  Run(8010, nullptr, {I(0), I(static_cast<i32>(OBJ_C_IdentityFlag_Lights))});
  EXPECT_FALSE(active(lit));
  EXPECT_TRUE(lit->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
  EXPECT_TRUE(active(kept));  // status 0x8000000 keeps it
  EXPECT_FALSE(kept->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
  EXPECT_TRUE(active(other));

  world_->b_BroadPhaseDirty = 0;
  // Resuming with mask 0 likewise brings nothing back but marks the broad phase.
  Run(8011, nullptr, {I(0), I(0)});
  EXPECT_FALSE(active(lit));
  EXPECT_EQ(world_->b_BroadPhaseDirty, 1u);
  // Set by hand so that the 0 expected after the resume shows a change and not the starting value.
  world_->b_AISortPending = 1;
  Run(8011, nullptr, {I(0), I(static_cast<i32>(OBJ_C_IdentityFlag_Lights))});
  EXPECT_TRUE(active(lit));
  EXPECT_FALSE(lit->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
  EXPECT_EQ(world_->b_AISortPending, 0u);
  // A world index past the table: nothing, not even the broad-phase mark.
  world_->b_BroadPhaseDirty = 0;
  // The mask -1 has every bit set and would match all three objects, so an unchanged `lit` shows
  // that the index was rejected before the objects were looked at.
  Run(8010, nullptr, {I(4), I(-1)});
  EXPECT_TRUE(active(lit));
  EXPECT_EQ(world_->b_BroadPhaseDirty, 0u);
}

TEST_F(AiWor, PortalsOnePerOwnerAndTheListFreedWithTheLast) {
  OBJ_tdst_GameObject* owner = Sphered({0, 0, 0}, 2.0f);
  InWorld(owner, world_);
  // One word for the dimension and three for values. The first value is the owner's own reference;
  // the other two stay 0.
  u8 array[4 * 4] = {};
  const i32 dimension = 3;
  std::memcpy(array, &dimension, 4);
  const u32 receiver = plat::PtrToWord(owner);
  std::memcpy(array + 4, &receiver, 4);
  Run(8026, owner, {I(0x11), I(0x22), Arr(array), I(1), I(5)});
  ASSERT_EQ(world_->ul_NbPortals, 1u);
  EXPECT_EQ(world_->dpst_Portals[0]->pst_Owner, owner);
  EXPECT_EQ(world_->dpst_Portals[0]->ul_NbObjects, 1u);
  EXPECT_EQ(world_->dpst_Portals[0]->ul_WordB, 5u);
  // The same owner asks again: the portal count stays at 1 and no second entry is made.
  Run(8026, owner, {I(0x11), I(0x22), Arr(array), I(1), I(5)});
  EXPECT_EQ(world_->ul_NbPortals, 1u);
  // A count above the array's dimension copies the dimension's values.
  OBJ_tdst_GameObject* second = Sphered({5, 0, 0}, 1.0f);
  InWorld(second, world_);
  // The script asks for 400 values from an array of 3. Copying stops at the dimension, so
  // ul_NbObjects becomes 3 and nothing is read past the 16 bytes.
  Run(8026, second, {I(0x11), I(0x22), Arr(array), I(400), I(0)});
  ASSERT_EQ(world_->ul_NbPortals, 2u);
  EXPECT_EQ(world_->dpst_Portals[1]->ul_NbObjects, 3u);

  // Removal goes by owner: this takes the second portal and leaves the first. Repeating it finds
  // no entry for the object and must not take someone else's.
  Run(8030, second);
  EXPECT_EQ(world_->ul_NbPortals, 1u);
  Run(8030, second);  // none left for it
  EXPECT_EQ(world_->ul_NbPortals, 1u);
  Run(8030, owner);
  EXPECT_EQ(world_->ul_NbPortals, 0u);
  // With the last portal gone the list itself is freed and its pointer is null.
  EXPECT_EQ(world_->dpst_Portals, nullptr);
}

TEST_F(AiWor, AddPortalStopsOnAVolumeThatIsNoSphere) {
  // A box volume lacks the sphere marker. The failure ends the process with code 255, so the call
  // is made in the child process of the death test and the fixture goes on unharmed.
  OBJ_tdst_GameObject* owner = Boxed({0, 0, 0});
  u8 array[8] = {};
  EXPECT_EXIT(Call(8026, owner, {I(1), I(2), Arr(array), I(0), I(0)}), ::testing::ExitedWithCode(255),
              "AddPortal: Object must have a spherical BV");
}

TEST_F(AiWor, ReinitRequestsAResetAndStopsThePass) {
  // The function returns the control node for stopping the pass and not the next node. The reset
  // is only requested through the flag; the world is not rebuilt within the call.
  EXPECT_EQ(Call(8009, nullptr), AI_Control(AI_C_StopPass));
  EXPECT_EQ(WOR_gb_ResetRequest, 1);
  WOR_gb_ResetRequest = 0;
  EXPECT_EQ(AI_EvalFunc_WORReinit_C(), 3);
  EXPECT_EQ(WOR_gb_ResetRequest, 1);
  // Pretends that a script function is being executed. The call must then end the process with the
  // message below; TearDown sets the level back to 0.
  AI_gi_FunctionStackLevel = 1;
  EXPECT_EXIT(Call(8009, nullptr), ::testing::ExitedWithCode(255),
              "The function \\[WORReinit\\] cannot be use inside a function");
}

TEST_F(AiWor, DisplayValueLoadedKeysAndTheHeroWorld) {
  EXPECT_EQ(Float(8029, nullptr), 0.0f);
  // The float is still taken from the stack when there is no display data, as Run checks by
  // expecting an empty stack.
  Run(8028, nullptr, {F(2.5f)});  // without display data: nothing
  GDI_tdst_DisplayData dd{};
  GDI_gpst_CurrentDisplayData = &dd;
  Run(8028, nullptr, {F(2.5f)});
  EXPECT_EQ(dd.f_ScriptValue, 2.5f);
  EXPECT_EQ(Float(8029, nullptr), 2.5f);
  // The block is a local variable, so the global must let go of it before the test returns.
  GDI_gpst_CurrentDisplayData = nullptr;

  EXPECT_EQ(Int(8031, nullptr), 0);
  OBJ_tdst_GameObject* hero = Object();
  hero->pst_World = world_;
  world_->ul_Key = 0x3D000001u;
  OBJ_gpst_MainActor = hero;
  // Keys are unsigned while scripts see an int, so the result is turned back before the
  // comparison.
  EXPECT_EQ(static_cast<u32>(Int(8031, nullptr)), 0x3D000001u);
  OBJ_gpst_MainActor = nullptr;
  // The world pointer was set by hand and the hero was not added to the world. Clearing it keeps
  // the later removal from treating the object as one of the world's.
  hero->pst_World = nullptr;

  bigtool::BigFileBuilder b;
  b.AddFile(0x3D000100u, aitest::Str("obj"));
  Open(b);
  EXPECT_EQ(Int(8025, nullptr, {I(0x3D000100)}), -1);  // known, not loaded
  EXPECT_EQ(Int(8025, nullptr, {I(0x3D000999)}), -1);  // unknown
  EXPECT_EQ(Int(8000, nullptr, {I(0x3D000999)}), -1);  // no such world
  // Loaded objects are found by file position, so the key is first converted with BIG_KeyToPos.
  // The test enters the hero as if it had been loaded from that file.
  LOA_AddAddress(BIG_KeyToPos(0x3D000100u), hero);
  EXPECT_EQ(Obj(8025, nullptr, {I(0x3D000100)}), hero);
  EXPECT_EQ(AI_EvalFunc_WORKeyToObject_C(0x3D000100u), hero);
  // The entry must go before the hero is freed in TearDown, or the address table would keep a
  // pointer to freed memory.
  LOA_DeleteAddress(hero);
}

TEST_F(AiWor, LoadingAWorldEntersItOnceInTheTable) {
  constexpr u32 kWorld = 0x3D000200u;
  constexpr u32 kList = 0x3D000201u;
  worldtool::WowFile w;
  w.name = "Loaded";
  w.objectListKey = kList;
  // The world file names the key of its object list, so both files are needed; the list itself is
  // empty.
  const worldtool::Bytes wow = worldtool::Wow(w);
  const worldtool::Bytes list = worldtool::KeyList({});
  bigtool::BigFileBuilder b;
  b.AddFile(kWorld, bigtool::Bytes(wow.begin(), wow.end()));
  b.AddFile(kList, bigtool::Bytes(list.begin(), list.end()));
  Open(b);
  // Takes entry 0, so the loaded world has to come out at 1 and a result of 0 would show up as
  // wrong.
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world_), 0);
  const i32 index = Int(8000, nullptr, {I(static_cast<i32>(kWorld))});
  ASSERT_EQ(index, 1);
  WOR_tdst_World* loaded = WOR_WorldOfKey(kWorld);
  ASSERT_NE(loaded, nullptr);
  // The fixture did not make this world, so it is added to the list that TearDown frees.
  worlds_.push_back(loaded);
  EXPECT_EQ(WOR_GetWorldIndex(loaded), 1);
  EXPECT_STREQ(loaded->sz_Name, "Loaded");
  // Already loaded: the same entry, no second world.
  EXPECT_EQ(Int(8000, nullptr, {I(static_cast<i32>(kWorld))}), 1);
  // The distance between the end and the base of the table counts its entries: world_ and one
  // loaded world, in spite of two load calls.
  EXPECT_EQ(TAB_pst_KeyNext(&WOR_gst_WorldTable) - TAB_pst_KeyBase(&WOR_gst_WorldTable), 2);
}

TEST_F(AiWor, WorldFunctionsKeepTheAppliedObjectPortalsResetIt) {
  // Two different objects are needed to tell "kept" from "reset": after a reset the apply object
  // equals the current one.
  OBJ_tdst_GameObject* current = Object();
  OBJ_tdst_GameObject* applied = Sphered({0, 0, 0}, 1.0f);
  InWorld(applied, world_);
  AI_gpst_CurrentGameObject = current;
  Int(8012, applied);
  EXPECT_EQ(AI_gpst_ApplyGameObject, applied);
  // World functions leave the apply object as it was, so a later call without an object keyword
  // would still act on `applied`. The portal functions below go back to `current`.
  Run(8005, applied, {I(1), I(2)});
  Run(8024, applied, {I(1), O(current)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, applied);
  Run(8030, applied);
  EXPECT_EQ(AI_gpst_ApplyGameObject, current);
  // Four zero bytes are an array of dimension 0, which is enough for a portal with no values.
  u8 array[4] = {};
  Run(8026, applied, {I(0), I(0), Arr(array), I(0), I(0)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, current);
}

// ---------------------------------------------------------------------------
// Sectors

TEST_F(AiWor, SectorsAreCreatedOnlyWithAFlagAndUpToFifty) {
  OBJ_tdst_GameObject* owner = Object();
  // A flag of 0 gives -1 and uses up no number, so the loop below still starts at 0.
  EXPECT_EQ(Int(15350, owner, {I(0)}), -1);
  EXPECT_EQ(AI_gi_NbSectors, 0);
  // One object may own many sectors; numbers are given in the order of creation. When the table is
  // full the answer is -1 and the count stays put.
  for (i32 n = 0; n < AI_C_MaxSectors; ++n) ASSERT_EQ(Int(15350, owner, {I(1)}), n);
  EXPECT_EQ(Int(15350, owner, {I(1)}), -1);
  EXPECT_EQ(AI_gi_NbSectors, AI_C_MaxSectors);
  EXPECT_EQ(AI_gast_Sectors[7].pst_Owner, owner);
  EXPECT_EQ(AI_gast_Sectors[7].l_NbMembers, 0);
}

TEST_F(AiWor, MembershipGoesToTheLowerSectorAndFollowsTheObject) {
  // Sector 0 is a box from -5 to 5 on x, sector 1 a sphere from 1 to 7. The member at x = 3 fits
  // both and goes to the lower number, although it is nearer to the sphere's centre.
  OBJ_tdst_GameObject* a = Boxed({0, 0, 0}, 5.0f);
  OBJ_tdst_GameObject* b = Sphered({4, 0, 0}, 3.0f);
  EXPECT_EQ(AI_EvalFunc_OBJSectorCreate_C(a, 1), 0);
  EXPECT_EQ(AI_EvalFunc_OBJSectorCreate_C(b, 1), 1);
  OBJ_tdst_GameObject* m = Boxed({3, 0, 0});  // inside both
  m->ul_StatusFlags |= kHidden;
  OBJ_UpdateSectorMembership(m);
  EXPECT_EQ(SectorOf(m), 0);
  EXPECT_EQ(SlotOf(m), 0);
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, 1);
  EXPECT_FALSE(m->ul_StatusFlags & kHidden);

  // The hidden flag is cleared when membership changes. Setting it again shows that an update
  // which finds the same sector leaves it alone, so a hidden sector does not reappear at the next
  // update.
  m->ul_StatusFlags |= kHidden;
  OBJ_UpdateSectorMembership(m);  // the same sector: nothing changes
  EXPECT_TRUE(m->ul_StatusFlags & kHidden);

  // At x = 6 the member's box begins at 5.5, outside sector 0, and its centre is 2 from the
  // sphere's centre, inside radius 3.
  m->pst_Matrix->T = MATH_tdst_Vector{6, 0, 0};  // only in b
  OBJ_UpdateSectorMembership(m);
  EXPECT_EQ(SectorOf(m), 1);
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, 0);
  EXPECT_EQ(AI_gast_Sectors[1].l_NbMembers, 1);
  EXPECT_FALSE(m->ul_StatusFlags & kHidden);

  // With this status bit the object is taken out of its sector although its position still fits.
  // It is also shown again, since no sector is left to unhide it.
  m->ul_StatusFlags |= 0x10000000u | kHidden;  // belongs to no sector
  OBJ_UpdateSectorMembership(m);
  EXPECT_EQ(SectorOf(m), AI_C_NoSector);
  EXPECT_EQ(SlotOf(m), AI_C_NoSector);
  EXPECT_EQ(AI_gast_Sectors[1].l_NbMembers, 0);
  EXPECT_FALSE(m->ul_StatusFlags & kHidden);
}

TEST_F(AiWor, AFullSectorTakesNoMoreMembers) {
  OBJ_tdst_GameObject* a = Boxed({0, 0, 0}, 50.0f);
  AI_EvalFunc_OBJSectorCreate_C(a, 1);
  std::vector<OBJ_tdst_GameObject*> in;
  // The bound is inclusive, so one object more than the limit is made. That last one fits by
  // position but gets no sector, and the others keep the slots they got in order.
  for (i32 i = 0; i <= AI_C_MaxSectorMembers; ++i) {
    OBJ_tdst_GameObject* m = Boxed({0, 0, 0});
    OBJ_UpdateSectorMembership(m);
    in.push_back(m);
  }
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, AI_C_MaxSectorMembers);
  EXPECT_EQ(SectorOf(in.back()), AI_C_NoSector);
  EXPECT_EQ(SlotOf(in[99]), 99);
}

TEST_F(AiWor, DeletingSectorZeroOfThreeMovesTheLastIntoItsNumber) {
  // The boxes reach 1 to each side and stand 10 apart, so no two overlap and each member below can
  // belong to one sector alone.
  OBJ_tdst_GameObject* owners[3] = {Boxed({0, 0, 0}, 1.0f), Boxed({10, 0, 0}, 1.0f), Boxed({20, 0, 0}, 1.0f)};
  for (auto* o : owners) AI_EvalFunc_OBJSectorCreate_C(o, 1);
  OBJ_tdst_GameObject* in0 = Boxed({0, 0, 0}, 0.1f);
  OBJ_tdst_GameObject* in2a = Boxed({20, 0, 0}, 0.1f);
  OBJ_tdst_GameObject* in2b = Boxed({20.5f, 0, 0}, 0.1f);
  for (auto* m : {in0, in2a, in2b}) OBJ_UpdateSectorMembership(m);
  // Hidden by hand in both sectors involved: the member of the deleted sector must be shown again,
  // the one in the moved sector must stay hidden.
  in0->ul_StatusFlags |= kHidden;
  in2b->ul_StatusFlags |= kHidden;
  ASSERT_EQ(SectorOf(in2b), 2);
  ASSERT_EQ(SlotOf(in2b), 1);

  // Deleting number 0 moves sector 2 into its place. The owners are then owners[2] and owners[1],
  // and the members of the moved sector get sector number 0 while their slots 0 and 1 stay. A
  // script that stored number 2 for that sector has to use 0 from here on.
  Run(15354, owners[0]);
  EXPECT_EQ(AI_gi_NbSectors, 2);
  EXPECT_EQ(AI_gast_Sectors[0].pst_Owner, owners[2]);
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, 2);
  EXPECT_EQ(SectorOf(in2a), 0);
  EXPECT_EQ(SlotOf(in2a), 0);
  EXPECT_EQ(SectorOf(in2b), 0);
  EXPECT_EQ(SlotOf(in2b), 1);
  EXPECT_TRUE(in2b->ul_StatusFlags & kHidden);
  EXPECT_EQ(SectorOf(in0), AI_C_NoSector);
  EXPECT_FALSE(in0->ul_StatusFlags & kHidden);
  // The place the sector moved from is emptied, so its owner is not found twice.
  EXPECT_EQ(AI_gast_Sectors[2].pst_Owner, nullptr);

  Run(15354, owners[0]);  // owns none now
  EXPECT_EQ(AI_gi_NbSectors, 2);
  // owners[1] has the last number, 1, so there is nothing to move into the gap.
  Run(15354, owners[1]);  // the last one only empties
  EXPECT_EQ(AI_gi_NbSectors, 1);
  EXPECT_EQ(AI_gast_Sectors[1].pst_Owner, nullptr);
}

TEST_F(AiWor, ARemovedObjectLeavesItsSector) {
  OBJ_tdst_GameObject* owner = Boxed({0, 0, 0}, 5.0f);
  AI_EvalFunc_OBJSectorCreate_C(owner, 1);
  OBJ_tdst_GameObject* first = Boxed({0, 0, 0});
  OBJ_tdst_GameObject* last = Boxed({1, 0, 0});
  OBJ_UpdateSectorMembership(first);
  OBJ_UpdateSectorMembership(last);
  // The test removes this object itself, so it must leave the fixture's list before TearDown goes
  // through it.
  objects_.erase(std::find(objects_.begin(), objects_.end(), first));
  OBJ_GameObject_Remove(first, 0);
  // `last` was in slot 1 and moves down into the freed slot 0, and its own slot word is updated
  // with it. Without that update a later removal would look in the wrong place.
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, 1);
  EXPECT_EQ(AI_gast_Sectors[0].apst_Members[0], last);
  EXPECT_EQ(SlotOf(last), 0);
  // After a reset the member words are stale: a removal leaves the (new) sectors alone.
  AI_SectorResetAll();
  AI_EvalFunc_OBJSectorCreate_C(owner, 1);
  OBJ_tdst_GameObject* fresh = Boxed({2, 0, 0});
  OBJ_UpdateSectorMembership(fresh);
  // The slot number alone is not enough to remove by: the entry must also name this object.
  // Otherwise `fresh` would be dropped because of the old words in `last`.
  AI_SectorRemoveObject(last);  // still says sector 0 slot 0, which holds fresh
  EXPECT_EQ(AI_gast_Sectors[0].l_NbMembers, 1);
  EXPECT_EQ(AI_gast_Sectors[0].apst_Members[0], fresh);
}

// A removed object leaves the main-actor portals: its own entry goes, and
// an entry that names it as portal object or reference keeps null there, so
// that an object made later at the same address is not taken for it.
TEST_F(AiWor, ARemovedObjectLeavesTheActorPortals) {
  OBJ_tdst_GameObject* actor = Object();
  OBJ_tdst_GameObject* other = Object();
  OBJ_tdst_GameObject* portal = Object();
  OBJ_tdst_GameObject* reference = Object();
  const auto remove = [this](OBJ_tdst_GameObject* o) {
    objects_.erase(std::find(objects_.begin(), objects_.end(), o));
    OBJ_GameObject_Remove(o, 0);
  };
  const i32 list[2] = {5, 6};
  // The two entries use the same pair of objects in swapped roles. Removing either object
  // therefore has to clear the portal field of one entry and the reference field of the other.
  ASSERT_GE(AI_EvalFunc_WORAddActorPortal_C(actor, portal, 3, list, 2, reference), 0);
  ASSERT_GE(AI_EvalFunc_WORAddActorPortal_C(other, reference, 4, list, 2, portal), 0);
  remove(portal);
  remove(reference);
  for (OBJ_tdst_GameObject* o : {actor, other}) {
    const AI_tdst_ActorPortal* p = AI_FindActorPortal(o);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pst_PortalObject, nullptr);
    EXPECT_EQ(p->pst_Reference, nullptr);
    // Losing an object empties the pointer alone; the entry's value and its copied list stay.
    EXPECT_EQ(p->l_Value, o == actor ? 3 : 4);
    EXPECT_EQ(p->al_List[1], 6);
  }
  remove(actor);
  // The lookup compares the address and does not read the removed object, so asking with the old
  // pointer is allowed here.
  EXPECT_EQ(AI_FindActorPortal(actor), nullptr);
  const AI_tdst_ActorPortal* kept = AI_FindActorPortal(other);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->l_Value, 4);
  AI_EvalFunc_WORRemoveActorPortal_C(other);
  EXPECT_EQ(AI_FindActorPortal(other), nullptr);
}

TEST_F(AiWor, HidingASectorAndItsGroupAndKeepingGroupsOut) {
  OBJ_tdst_GameObject* owner = Boxed({0, 0, 0}, 5.0f);
  AI_EvalFunc_OBJSectorCreate_C(owner, 1);
  OBJ_tdst_GameObject* member = Boxed({0, 0, 0});
  OBJ_UpdateSectorMembership(member);
  // Stands at x = 30, outside the sector, and its membership is not updated. A change of its flag
  // can thus come only from the group.
  OBJ_tdst_GameObject* grouped = Boxed({30, 0, 0});
  OBJ_tdst_GameObject* holder = Object();
  Group(holder, {grouped});
  // The arguments are a sector number and whether to hide. The call covers the members of that
  // sector and those of the applied object's group.
  Run(15302, holder, {I(0), I(1)});
  EXPECT_TRUE(member->ul_StatusFlags & kHidden);
  EXPECT_TRUE(grouped->ul_StatusFlags & kHidden);
  Run(15302, holder, {I(-1), I(0)});
  EXPECT_TRUE(member->ul_StatusFlags & kHidden);  // -1: the group only
  EXPECT_FALSE(grouped->ul_StatusFlags & kHidden);
  // Sector 7 does not exist, so the member stays hidden; the number must be checked against the
  // sectors in use.
  Run(15302, holder, {I(7), I(0)});  // no such sector
  EXPECT_TRUE(member->ul_StatusFlags & kHidden);
  Run(15302, holder, {I(0), I(0)});
  EXPECT_FALSE(member->ul_StatusFlags & kHidden);
  // Marks the group's members with a status bit and leaves the sector's member without it,
  // although both were hidden by the same call above.
  Run(15353, holder);
  EXPECT_TRUE(grouped->ul_StatusFlags & 0x10000u);
  EXPECT_FALSE(member->ul_StatusFlags & 0x10000u);
  FreeGroups();
}

// Sets up one sector in front of the camera with two objects in it, one straight ahead and one to
// the side. Both are within the 90 degree view, so what separates them is whether a portal lies in
// between. The holder's group is empty, which leaves the sector's members as the candidates.
class AiWorVisibility : public AiWor {
 protected:
  void SetUp() override {
    AiWor::SetUp();
    CameraView();
    // The sector box reaches from -15 to 15 on x and from -35 to -5 on y, which holds both objects
    // at y = -30.
    owner_ = Boxed({0, -20, 0}, 15.0f);
    AI_EvalFunc_OBJSectorCreate_C(owner_, 1);
    ahead_ = Boxed({0, -30, 0}, 0.5f);      // behind the portal, in its narrowed view
    aside_ = Boxed({-12, -30, 0}, 0.5f);    // in the camera's view, not through the portal
    for (auto* o : {ahead_, aside_}) OBJ_UpdateSectorMembership(o);
    holder_ = Object();
    Group(holder_, {});
  }
  void TearDown() override {
    // Must come before the base TearDown, which removes the holder.
    FreeGroups();
    AiWor::TearDown();
  }
  void Test(const std::vector<OBJ_tdst_GameObject*>& portals) {
    // Holds the dimension, the portals and one more word left at 0. For two portals the dimension
    // is 3 and the array takes 16 bytes, so the list ends in a null reference.
    std::vector<u8> array(4 + 4 * (portals.size() + 1), 0);
    const i32 dimension = static_cast<i32>(portals.size() + 1);
    std::memcpy(array.data(), &dimension, 4);
    for (size_t i = 0; i < portals.size(); ++i) {
      const u32 w = plat::PtrToWord(portals[i]);
      std::memcpy(array.data() + 4 + 4 * i, &w, 4);
    }
    Run(15352, holder_, {Arr(array.data()), I(0), I(0)});
  }
  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* ahead_ = nullptr;
  OBJ_tdst_GameObject* aside_ = nullptr;
  OBJ_tdst_GameObject* holder_ = nullptr;
};

TEST_F(AiWorVisibility, WithoutAVisiblePortalEveryCandidateIsHidden) {
  Test({});
  EXPECT_TRUE(ahead_->ul_StatusFlags & kHidden);
  EXPECT_TRUE(aside_->ul_StatusFlags & kHidden);
  // The view's callback runs once for the whole test, even when there is no portal to look
  // through.
  EXPECT_EQ(g_callbacks, 1);
  // A portal behind the camera is culled: the same.
  ahead_->ul_StatusFlags &= ~kHidden;
  // The camera looks along -Y, so a box at y = 10 lies wholly behind it. The flag was cleared just
  // before, so it must have been set by this call.
  Test({Boxed({0, 10, 0}, 1.0f)});
  EXPECT_TRUE(ahead_->ul_StatusFlags & kHidden);
}

TEST_F(AiWorVisibility, APortalShowsWhatLiesInItsNarrowedView) {
  ahead_->ul_StatusFlags |= kHidden;
  // The near face of this portal is at distance 9 and reaches 1 to the side, a slope of about
  // 0.11. The object straight ahead fits in; the other one begins at 11.5 / 30.5, about 0.38, and
  // stays hidden.
  Test({Boxed({0, -10, 0}, 1.0f)});
  EXPECT_FALSE(ahead_->ul_StatusFlags & kHidden);
  EXPECT_TRUE(aside_->ul_StatusFlags & kHidden);
  // A second portal towards the other object shows it too.
  Test({Boxed({0, -10, 0}, 1.0f), Boxed({-4, -10, 0}, 1.0f)});
  EXPECT_FALSE(ahead_->ul_StatusFlags & kHidden);
  // Seen from the camera, the second portal covers slopes from about 3/11 = 0.27 to 5/9 = 0.56.
  // The object at the side spans about 0.38 to 0.42 and lies within that. One portal is enough to
  // show an object; the results of the portals add up.
  EXPECT_FALSE(aside_->ul_StatusFlags & kHidden);
}

TEST_F(AiWorVisibility, APortalAtTheEdgeOfTheViewStopsTheTest) {
  // The portal's worst corner is 1 ahead, 3.5 to the side and 1.5 up or down: atan(3.81 / 1) is
  // about 75 degrees. The flags are set to the opposite of what a finished test would give, so a
  // change to either would be noticed.
  ahead_->ul_StatusFlags &= ~kHidden;
  aside_->ul_StatusFlags |= kHidden;
  // In the view, but a corner lies about 75 degrees from the viewing
  // direction: the flags stay as they were (through the portal `ahead_`
  // would be hidden, `aside_` shown).
  Test({Boxed({-2.0f, -2.5f, 0}, 1.5f)});
  EXPECT_FALSE(ahead_->ul_StatusFlags & kHidden);
  EXPECT_TRUE(aside_->ul_StatusFlags & kHidden);
  // Without the occlusion switch no portal counts.
  VIS_gi_PortalCulling = 0;
  Test({Boxed({0, -10, 0}, 1.0f)});
  // The switch is an engine global that TearDown does not restore, so later tests would run
  // without portals if it stayed 0.
  VIS_gi_PortalCulling = 1;
  EXPECT_TRUE(aside_->ul_StatusFlags & kHidden);
}

// ---------------------------------------------------------------------------
// Cameras

TEST_F(AiWor, FieldOfViewChangesRunTheCallbackOnlyOnAChange) {
  WOR_tdst_View* v = CameraView();
  dd_->st_Driver.SetCamera = CountingSetCamera;
  v->f_FieldOfView = 1.0f;
  // The value equals the one stored in the view, so neither the view's callback nor the driver is
  // called.
  Run(12505, nullptr, {I(0), F(1.0f)});
  EXPECT_EQ(g_callbacks, 0);
  EXPECT_EQ(g_setCamera, 0);
  // A real change goes to the view and to its camera, makes that display data current and calls
  // the driver once.
  Run(12505, nullptr, {I(0), F(0.5f)});
  EXPECT_EQ(g_callbacks, 1);
  EXPECT_EQ(g_setCamera, 1);
  EXPECT_EQ(v->f_FieldOfView, 0.5f);
  EXPECT_EQ(dd_->st_Camera.f_FieldOfVision, 0.5f);
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, dd_);
  EXPECT_EQ(Float(12506, nullptr, {I(0)}), 0.5f);
  // Outside the event pass the blend sets its target at once.
  Run(12518, nullptr, {I(0), F(0.2f), F(0.8f)});
  EXPECT_EQ(v->f_FieldOfView, 0.8f);
  // Inside: half of a one-second event gives half the way.
  EVE_tdst_Event event{};
  // 60 frames make one second, so a time of 0.5 s is half of the event: 0.2 + 0.5 * (0.8 - 0.2) =
  // 0.5.
  event.uw_NumFrames = 60;
  EVE_tdst_TrackState state{};
  state.f_Time = 0.5f;
  // The blend goes by time only while this flag is set. The event and state are locals; TearDown
  // clears the globals that point to them.
  EVE_gb_WorldUpdate = 1;
  EVE_gpst_CurrentEvent = &event;
  EVE_gpst_CurrentState = &state;
  Run(12518, nullptr, {I(0), F(0.2f), F(0.8f)});
  EXPECT_NEAR(v->f_FieldOfView, 0.5f, 1e-6f);
  // A view that does not exist, or no world: nothing, 0.0.
  Run(12505, nullptr, {I(3), F(0.1f)});
  WOR_gpst_CurrentWorld = nullptr;
  EXPECT_EQ(Float(12506, nullptr, {I(0)}), 0.0f);
}

TEST_F(AiWor, ProjectAndUnprojectPoints) {
  CameraView();
  // Screen positions are shares of the viewport, so the middle is 0.5, 0.5. The third value is one
  // over the depth: 1 / 10 = 0.1.
  ExpectVec(Vec(12511, nullptr, {I(0), V(0, -10, 0)}), 0.5f, 0.5f, 0.1f);
  ExpectVec(Vec(12511, nullptr, {I(0), V(0, 10, 0)}), kOff, kOff, kOff, 0.0f);
  // Depth 0 would mean dividing by zero, so a point at the camera itself is treated like one
  // behind it.
  ExpectVec(Vec(12511, nullptr, {I(0), V(0, 0, 0)}), kOff, kOff, kOff, 0.0f);
  // Camera X is the world's -X, camera Y the world's -Z.
  const MATH_tdst_Vector p = Vec(12511, nullptr, {I(0), V(1, -10, 2)});
  // World x = 1 becomes camera -1, and -1 * 320 / 10 = -32 pixels, which is -0.05 of 640 and gives
  // 0.45. World z = 2 becomes camera -2, so -64 pixels of 480.
  ExpectVec(p, 0.45f, 0.5f - 64.0f / 480.0f, 0.1f);
  // The way back takes the depth itself as the third value, 10 here, and not the 0.1 that
  // projecting returned. Passing p.z would give a different point.
  ExpectVec(Vec(12517, nullptr, {I(0), V(p.x, p.y, 10.0f)}), 1.0f, -10.0f, 2.0f);
  // An orthographic camera skips the division and has nothing behind it.
  dd_->st_Camera.ul_Flags &= ~CAM_Cul_Flags_Perspective;
  const MATH_tdst_Vector q = Vec(12511, nullptr, {I(0), V(1, -10, 2)});
  // Without the division by depth, the offsets are -320 of 640 and -640 of 480 pixels. The result
  // may lie outside the range 0 to 1; it is not clamped.
  ExpectVec(q, 0.0f, 0.5f - 640.0f / 480.0f, 0.1f);
  ExpectVec(Vec(12517, nullptr, {I(0), V(q.x, q.y, 10.0f)}), 1.0f, -10.0f, 2.0f);
  // Points behind the camera are still projected, so the sign of the third value, 1 / -10, is what
  // tells them apart.
  ExpectVec(Vec(12511, nullptr, {I(0), V(0, 10, 0)}), 0.5f, 0.5f, -0.1f);
  // Without display data: the zero vector.
  world_->dst_View[0].pst_DisplayData = nullptr;
  ExpectVec(Vec(12511, nullptr, {I(0), V(0, -10, 0)}), 0, 0, 0);
}

TEST_F(AiWor, ViewsFollowObjectsAndAreReused) {
  OBJ_tdst_GameObject* a = Object();
  OBJ_tdst_GameObject* b = Object();
  // Setting the view's object returns the one it followed before, null at first. A script can keep
  // that result to restore the view later.
  EXPECT_EQ(Obj(12500, a, {I(0)}), nullptr);
  EXPECT_EQ(Obj(12500, b, {I(0)}), a);
  EXPECT_EQ(Obj(12504, nullptr, {I(0)}), b);
  EXPECT_EQ(AI_EvalFunc_CAMSetViewObject_C(a, 0), b);

  // View 0 is already in use, so the first free number is 1. The five arguments are taken from the
  // stack even though they are 0.
  EXPECT_EQ(Int(12501, nullptr, {I(0), I(0), I(0), I(0), I(0)}), 1);
  EXPECT_EQ(Int(12501, nullptr, {I(0), I(0), I(0), I(0), I(0)}), 2);
  Run(12502, nullptr, {I(1)});
  // A released view has no callback, and the next request gets its number again, before number 3
  // is used.
  EXPECT_EQ(world_->dst_View[1].pfn_Callback, nullptr);
  EXPECT_EQ(Int(12501, nullptr, {I(0), I(0), I(0), I(0), I(0)}), 1);

  // Only x and y are kept. The z of 9 is dropped and reads back as 0.
  Run(12507, nullptr, {I(1), V(0.25f, 0.5f, 9)});
  Run(12509, nullptr, {I(1), V(0.5f, 0.25f, 9)});
  ExpectVec(Vec(12508, nullptr, {I(1)}), 0.25f, 0.5f, 0);
  ExpectVec(Vec(12510, nullptr, {I(1)}), 0.5f, 0.25f, 0);

  // Without a current world: null and zero answers (no read through a null world).
  WOR_gpst_CurrentWorld = nullptr;
  EXPECT_EQ(Obj(12504, nullptr, {I(0)}), nullptr);
  EXPECT_EQ(Obj(12500, a, {I(0)}), nullptr);
  ExpectVec(Vec(12508, nullptr, {I(0)}), 0, 0, 0);
  ExpectVec(Vec(12510, nullptr, {I(0)}), 0, 0, 0);
  EXPECT_EQ(Int(12512, nullptr, {I(0)}), 0);
  // Creating a view answers -1 without a world, since 0 would be a valid view number.
  EXPECT_EQ(Int(12501, nullptr, {I(0), I(0), I(0), I(0), I(0)}), -1);
}

TEST_F(AiWor, CullingAndDisplayWidthOfAView) {
  CameraView();
  OBJ_tdst_GameObject* ahead = Boxed({0, -10, 0});
  OBJ_tdst_GameObject* behind = Boxed({0, 10, 0});
  EXPECT_EQ(Int(12516, ahead, {I(0)}), 0);
  EXPECT_EQ(Int(12516, behind, {I(0)}), 1);
  // The callback ran once for each of the two culling tests, whatever their answer.
  EXPECT_EQ(g_callbacks, 2);
  EXPECT_EQ(Int(12512, nullptr, {I(0)}), 640);
  EXPECT_EQ(Int(12513, nullptr, {I(0)}), 640);
  // A view that does not exist gives 0, the same as "not culled", so a wrong view number makes
  // objects count as visible.
  EXPECT_EQ(Int(12516, ahead, {I(4)}), 0);
}

// ---------------------------------------------------------------------------
// Shared handlers of inert ids

TEST_F(AiWor, InertIdsTakeTheirArgumentsAndKeepOrResetTheAppliedObject) {
  // Describes what an id must do although it has no effect: how many arguments it takes, what kind
  // of result it leaves, and whether the apply object goes back to the current one.
  struct Case {
    u16 id;
    int args;
    Val::Kind result;
    float value;
    bool reset;
  } cases[] = {
      {4096, 1, Val::None, 0, false},  {12519, 1, Val::None, 0, false}, {12008, 1, Val::None, 0, true},
      {12058, 1, Val::None, 0, true},  {12521, 2, Val::None, 0, false}, {12061, 2, Val::None, 0, true},
      {12069, 4, Val::None, 0, false}, {8027, 0, Val::I, -1, false},    {15106, 0, Val::I, -1, false},
      {12013, 0, Val::F, 0, false},    {12014, 1, Val::I, -1, false},   {12054, 1, Val::I, -1, true},
      {12016, 1, Val::F, 0, false},    {12018, 2, Val::I, -1, true},    {12022, 2, Val::I, -1, true},
      {12029, 2, Val::I, -1, false},   {12076, 2, Val::F, 0, false},    {12033, 4, Val::I, 0, false},
      {12032, 5, Val::I, 0, false},    {8013, 1, Val::None, 0, false},  {16310, 1, Val::None, 0, false},
      {16308, 2, Val::None, 0, false}, {8455, 1, Val::None, 0, true},
  };
  OBJ_tdst_GameObject* current = Object();
  OBJ_tdst_GameObject* applied = Object();
  AI_gpst_CurrentGameObject = current;
  for (const Case& c : cases) {
    // A known value under the arguments shows a wrong count in both directions: taking too few
    // leaves a 9 on top of it, taking too many removes it.
    AI_PushInt(12345);  // below the arguments: stays
    std::vector<Val> args(static_cast<size_t>(c.args), I(9));
    EXPECT_EQ(Call(c.id, applied, args), &node_[1]) << c.id;
    if (c.result != Val::None) {
      AI_tdst_StackEntry e = AI_PopEntry();
      // A script expression expects the type its function declares, so even a constant result must
      // carry the right row.
      EXPECT_EQ(e.w_Row, c.result == Val::I ? AI_C_TypeRow_Int : AI_C_TypeRow_Float) << c.id;
      if (c.result == Val::I) {
        i32 r;
        std::memcpy(&r, e.pv_Value, 4);
        EXPECT_EQ(r, static_cast<i32>(c.value)) << c.id;
      } else {
        float r;
        std::memcpy(&r, e.pv_Value, 4);
        EXPECT_EQ(r, c.value) << c.id;
      }
    }
    // Read after the result has been popped, so it must be the next value, and the stack is empty
    // after it.
    EXPECT_EQ(AI_TakeInt(), 12345) << c.id;
    EXPECT_EQ(AI_gi_StackLevel, 0) << c.id;
    EXPECT_EQ(AI_gpst_ApplyGameObject, c.reset ? current : applied) << c.id;
  }
}

TEST_F(AiWor, AfterAKeptInertIdTheNextFunctionActsOnTheAppliedObject) {
  OBJ_tdst_GameObject* current = Object();
  OBJ_tdst_GameObject* applied = Object();
  AI_gpst_CurrentGameObject = current;
  Call(12519, applied, {I(0)});
  // The sector function runs without the object keyword: still on `applied`.
  node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[15350]), 0, 3};
  AI_PushInt(1);
  AI_EvalCat_Function(&node_[0]);
  EXPECT_EQ(AI_TakeInt(), 0);
  EXPECT_EQ(AI_gast_Sectors[0].pst_Owner, applied);
  // The sector function resets the apply object, so the effect of the kept one ends after this
  // call.
  EXPECT_EQ(AI_gpst_ApplyGameObject, current);
}

// WORLoadList through the table: the key converted from the script's int,
// the list loaded into the container world, 0 left as the result.
class AiWorList : public aitest::AiTest {
 protected:
  void SetUp() override {
    aitest::AiTest::SetUp();
    AI_BuildIdMaps();
    AI_ResetContext();
    LOA_gb_DynamicLoading = 0;
    // No world is made by hand here. The world pointers start at null and the loading code under
    // test fills them.
    WOR_gpst_CurrentWorld = WOR_gpst_ContainerWorld = WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
  }
  void TearDown() override {
    LOA_gb_DynamicLoading = 1;
    // Worlds are closed first, then the deletions which that put off are carried out, and the list
    // table is freed last.
    WOR_CloseAllWorlds();
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    AI_ResetContext();
    aitest::AiTest::TearDown();
  }
};

TEST_F(AiWorList, LoadListTakesTheKeyAndLeavesZero) {
  constexpr u32 kListA = 0xBE000001u;  // a key past the int range: taken as its bits
  constexpr u32 kListB = 0xBE000002u;
  constexpr u32 kWorld1 = 0xBE000011u, kWorld2 = 0xBE000012u;
  constexpr u32 kObjects1 = 0xBE000021u, kObjects2 = 0xBE000022u;
  // The two tool libraries have byte containers of their own, so contents are copied from one kind
  // to the other.
  auto big = [](const worldtool::Bytes& b) { return bigtool::Bytes(b.begin(), b.end()); };
  auto wow = [&](u32 objects, const char* name) {
    worldtool::WowFile w;
    w.name = name;
    w.objectListKey = objects;
    return big(worldtool::Wow(w));
  };
  // Each list names one world, and each world has an object list of its own that is empty. Six
  // files are needed for two loads, and the different world keys show which list was loaded.
  bigtool::BigFileBuilder b;
  b.AddFile(kListA, big(worldtool::WorldList({worldtool::World(kWorld1)})));
  b.AddFile(kListB, big(worldtool::WorldList({worldtool::World(kWorld2)})));
  b.AddFile(kWorld1, wow(kObjects1, "One"));
  b.AddFile(kWorld2, wow(kObjects2, "Two"));
  b.AddFile(kObjects1, big(worldtool::KeyList({})));
  b.AddFile(kObjects2, big(worldtool::KeyList({})));
  Open(b);
  WOR_LoadFirstWorld(0xFFFFFFFFu);
  AI_tdst_Node node[2];
  // The list added second is loaded first, so the result cannot come from the order in the file.
  // After the second round the loaded worlds must be those of list A alone, which shows that a
  // load replaces the previous list.
  for (u32 key : {kListB, kListA}) {
    SCOPED_TRACE(key);
    aitest::EvalFunction(node, 8006, nullptr, {aitest::I(static_cast<i32>(key))});
    // The key was taken and one result pushed, so the level is 1; popping the result brings it
    // back to 0 for the next round.
    ASSERT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(aitest::PopResult(aitest::Val::I).i, 0);
    ASSERT_NE(WOR_gdul_LoadedWorlds, nullptr);
    EXPECT_EQ(*WOR_gdul_LoadedWorlds, (std::vector<u32>{key == kListA ? kWorld1 : kWorld2}));
  }
}

}  // namespace

}  // namespace ai_wor_test
