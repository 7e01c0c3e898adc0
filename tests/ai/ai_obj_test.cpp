// The object functions of scripts: lifetime and world membership, flag
// words, position and orientation, hierarchy and links.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_obj.h"
#include "ai_call_fixture.h"
#include "ai_fixture.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "support/damage.h"

namespace ai_obj_test {

namespace {

using aitool::Function;
using aitool::Vars;

// File keys in the bigfile that Script builds. Instances count up from kInstance, tracks from
// kTrack and reflexes from kReflex, so the gaps set the limits: 15 instances fit before kInstance
// + 15 reaches kModel, and 256 tracks fit before kTrack + 256 reaches kReflex. A key used twice
// would mix up two files.
constexpr u32 kInstance = 0x6E000001u;
constexpr u32 kModel = 0x6E000010u;
constexpr u32 kVars = 0x6E000011u;
constexpr u32 kTrack = 0x6E000100u;
constexpr u32 kReflex = 0x6E000200u;
constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;
// The default identity for Object. Tests that need an object without a behaviour part pass kBase
// alone, since the type-flag and time-factor functions answer differently there.
constexpr u32 kExt = kBase | OBJ_C_IdentityFlag_ExtendedObject;

// Test rows put before the program's rows: 4096 notes the running object,
// 4097 notes an int.
std::vector<OBJ_tdst_GameObject*> g_ran;
std::vector<i32> g_values;
// Records the current object, not the applied one, so a test can tell on whose behalf a script
// ran. Returning node + 1 hands the interpreter the next node; a track stops after this row only
// if something else ends it.
AI_tdst_Node* Note(AI_tdst_Node* node) {
  g_ran.push_back(AI_gpst_CurrentGameObject);
  return node + 1;
}
// Takes its int from the interpreter's stack, so a script has to push one first: "const int 5"
// followed by "func 4097" appends 5 to g_values and leaves the stack as it was before the pair.
AI_tdst_Node* NoteInt(AI_tdst_Node* node) {
  g_values.push_back(AI_TakeInt());
  return node + 1;
}

using aitest::F;
using aitest::I;
using aitest::O;
using aitest::V;
using aitest::Val;

// Fixture that puts two recording rows into the function table, gives every test a fresh current
// world, and tracks who frees what. An object starts in objects_ and is removed from there in
// TearDown, unless InWorld hands it to world_. Tests reach a library function in two ways: by id
// through Call or CallFor, which go through the interpreter, or straight through its AI_EvalFunc
// routine.
class AiObj : public aitest::AiTest {
 protected:
  // Prepares the table before any script is loaded or called. The recording lists are globals, so
  // they are emptied here; otherwise entries of an earlier test would show up in this one's
  // comparisons.
  void SetUp() override {
    aitest::AiTest::SetUp();
    // The view of the real rows has to be taken before AI_SetTable puts rows_ in their place,
    // because the loop below copies from it.
    const AI_tdst_TableView real = AI_GetTable(3);
    rows_.push_back({4096, 0, Note, nullptr});
    rows_.push_back({4097, 0, NoteInt, nullptr});
    // The test rows stand in for the real rows of the same ids.
    for (i32 i = 0; i < real.i_NbRows; ++i)
      if (real.pst_Rows[i].uw_Id != 4096 && real.pst_Rows[i].uw_Id != 4097) rows_.push_back(real.pst_Rows[i]);
    // The table is set from rows_, a member rather than a local, so the storage lives as long as
    // the test does. TearDown takes the table out again before the fixture and its vector go away.
    AI_SetTable(3, rows_.data(), static_cast<i32>(rows_.size()));
    // The id maps give a row number for an id. The two rows put in front move the program's rows
    // to other numbers, so maps built for the earlier table would lead an id to the wrong
    // function.
    AI_BuildIdMaps();
    AI_ResetContext();
    AI_ClearDestroyedObjects();
    g_ran.clear();
    g_values.clear();
    world_ = WOR_World_New();
    // This world becomes the current one. InWorld and the membership tests count on that: function
    // 8160, for example, answers 1 for an object added here and 0 for one that was not.
    WOR_World_Init(world_, 8, true);
    WOR_gpst_CurrentWorld = world_;
  }
  // Undoes SetUp and clears the engine globals that single tests set, such as the main actor, the
  // pending portal and the function stack level, so that no test starts with a pointer into the
  // objects of another.
  void TearDown() override {
    // Goes through the objects still held by the fixture. Those given to InWorld have left this
    // list and go with the world below; an object in both places would be freed twice.
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    objects_.clear();
    WOR_gpst_CurrentWorld = nullptr;
    WOR_FreeWorld(world_);
    for (auto* w : others_) WOR_FreeWorld(w);
    EVE_gb_WorldUpdate = 0;
    EVE_gpst_CurrentEvent = nullptr;
    OBJ_gpst_MainActor = nullptr;
    WOR_gpst_PendingPortal = nullptr;
    AI_gi_FunctionStackLevel = 0;
    // The row table is dropped while rows_ still exists, and the id maps are rebuilt for the table
    // without it, so neither refers to the vector once the fixture is destroyed.
    AI_SetTable(3, nullptr, 0);
    AI_BuildIdMaps();
    AI_ResetContext();
    aitest::AiTest::TearDown();
  }

  // Instances of a model whose tracks and reflexes run the node texts.
  std::vector<AI_tdst_Instance*> Script(const std::vector<std::string>& tracks,
                                        const std::vector<std::string>& reflexes = {}, int n = 1) {
    // Builds a complete bigfile in memory: one function file for each non-empty text, one
    // variables file naming the tracks and reflexes by key, one model listing them, and n
    // instances of that model. It then opens the file and loads the instances through the universe
    // loader, so the scripts take the same road as loaded data.
    bigtool::BigFileBuilder b;
    Vars vars;
    std::vector<aitool::ModelEntry> entries = {{kVars, ".ova"}};
    // Assembles one node text, stores it under the key and lists it in the model. A text that does
    // not assemble fails the test with the assembler's message, but the build goes on.
    auto add = [&](u32 key, const std::string& text) {
      Function f;
      std::string error;
      EXPECT_TRUE(aitool::Assemble(text, &f, &error)) << error;
      b.AddFile(key, aitool::FunctionFile(f));
      entries.push_back({key, ".ofc"});
    };
    for (size_t t = 0; t < tracks.size(); ++t) {
      // An empty track text adds no file and leaves the track's slot in vars as it was.
      // Script({""}, ...) thus gives an instance that has reflexes but no track code.
      if (tracks[t].empty()) continue;
      add(kTrack + static_cast<u32>(t), tracks[t]);
      vars.tracks[t] = kTrack + static_cast<u32>(t);
    }
    for (size_t e = 0; e < reflexes.size(); ++e) {
      // The reflex's place in the list is its number, so an empty text still takes a slot, with
      // key 0. In {"", "", "", "", a, b} the text a becomes reflex 4 under kReflex + 4 and b
      // reflex 5 under kReflex + 5; skipping the empty ones would make them 0 and 1.
      vars.reflexes.push_back(reflexes[e].empty() ? 0 : kReflex + static_cast<u32>(e));
      if (!reflexes[e].empty()) add(kReflex + static_cast<u32>(e), reflexes[e]);
    }
    b.AddFile(kVars, aitool::VarsFile(vars));
    b.AddFile(kModel, aitool::ModelFile(entries));
    for (int i = 0; i < n; ++i) b.AddFile(kInstance + static_cast<u32>(i), aitool::InstanceFile(kModel, 0));
    // A test may call Script more than once, or after another bigfile was opened. The old file is
    // closed and the loader's tables are set up again before the new one, which uses the same
    // keys, is opened.
    if (opened_) BIG_Close();
    LOA_InitTables();
    Open(b);
    std::vector<AI_tdst_Instance*> out;
    for (int i = 0; i < n; ++i) out.push_back(AI_LoadUniverseInstance(kInstance + static_cast<u32>(i)));
    return out;
  }

  // Creates an object that the fixture frees. It belongs to no world yet; tests that need
  // membership pass the result on to InWorld.
  OBJ_tdst_GameObject* Object(u32 identity = kExt) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    objects_.push_back(o);
    return o;
  }
  // The AI identity flag is added to kExt so that the object has the behaviour part that the next
  // line writes the instance into. Further flags can be given in identity and are combined with
  // these.
  OBJ_tdst_GameObject* Scripted(AI_tdst_Instance* instance, u32 identity = 0) {
    OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_AI | identity);
    o->pst_Behaviour->pst_AIInstance = instance;
    return o;
  }
  // An object the test world owns (and frees).
  OBJ_tdst_GameObject* InWorld(OBJ_tdst_GameObject* o) {
    // Moves the object from the fixture to the world. The world table and the object's own world
    // pointer are set separately, and both are needed. The object must still be in objects_: find
    // would otherwise return end(), which erase does not accept, so call this once per object and
    // only with one made by Object or Scripted.
    WOR_AddObject(world_, o, 0);
    o->pst_World = world_;
    objects_.erase(std::find(objects_.begin(), objects_.end(), o));
    return o;
  }
  // A second world that is not made current, for tests where an object has to end up somewhere
  // other than world_. TearDown frees it through others_.
  WOR_tdst_World* OtherWorld() {
    WOR_tdst_World* w = WOR_World_New();
    WOR_World_Init(w, 8, false);
    others_.push_back(w);
    return w;
  }

  // Runs library function id through the interpreter's function category on
  // the applied object; the node it returns.
  AI_tdst_Node* Call(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}) {
    // node_[0] is the node evaluated and node_[1] the one that follows it, so a normal return is
    // &node_[1]. Call does not look at the stack; use CallFor, or test AI_gi_StackLevel
    // afterwards, where the number of arguments taken matters.
    return aitest::EvalFunction(node_, id, applied, args);
  }
  // Checks the whole calling contract around one function: it must go on to the next node, leave a
  // result of the given kind, and have taken exactly its own arguments. An argument left behind,
  // or one taken too many, shows as a stack level other than 0 once the result is popped.
  Val CallFor(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args, Val::Kind result) {
    EXPECT_EQ(Call(id, applied, args), &node_[1]) << id;
    Val r = aitest::PopResult(result);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }

  // Makes the object both the current and the applied one, together with its instance, before
  // running the tracks. Script functions read these globals, so running the instance alone would
  // let them act on whatever the last call left there. The object needs a behaviour part with an
  // instance, as Scripted gives it.
  static i32 RunTracks(OBJ_tdst_GameObject* o) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = o->pst_Behaviour->pst_AIInstance.get();
    return AI_RunInstance(o->pst_Behaviour->pst_AIInstance.get());
  }

  std::vector<AI_tdst_TableRow> rows_;
  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<WOR_tdst_World*> others_;
  WOR_tdst_World* world_ = nullptr;
  // Node 0 holds the function node; node 1 exists so that "the next node" is a real address to
  // compare a return value with.
  AI_tdst_Node node_[2];
};

using aitest::ExpectVec;

// ---------------------------------------------------------------------------
// Lifetime, activation and world membership

TEST_F(AiObj, DestroyingTheRunningObjectEndsItsTrack) {
  // The track notes the object, destroys it with 8113 and would note it again. One entry in g_ran
  // instead of two therefore proves that the run stopped at the destroy.
  auto inst = Script({"func 4096\nfunc 8113\nfunc 4096\nend"});
  OBJ_tdst_GameObject* o = InWorld(Scripted(inst[0]));
  RunTracks(o);
  EXPECT_EQ(g_ran, std::vector<OBJ_tdst_GameObject*>{o});  // the node after the destroy never ran
  // Both bits of the mask must be set, hence the comparison with the mask itself; a test against 0
  // would pass with one of them.
  EXPECT_EQ(o->ul_StatusFlags & 0x600000u, 0x600000u);
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
  // Destroyed for the rest of the frame, not in the next one.
  AI_gpst_CurrentGameObject = nullptr;
  // The object asked about comes as an argument, so 8179 works with no applied and no current
  // object. The answer changes from 1 to 0 through AI_ClearDestroyedObjects alone, while the
  // object stays as it is.
  EXPECT_EQ(CallFor(8179, nullptr, {O(o)}, Val::I).i, 1);
  AI_ClearDestroyedObjects();
  EXPECT_EQ(CallFor(8179, nullptr, {O(o)}, Val::I).i, 0);
}

// What counts is whether the destroyed object is the current one. For another object the handler
// returns the next node and puts the applied object back to self; the C routine tells the two
// cases apart by its return value, AI_C_NativeDone against AI_C_Destroyed.
TEST_F(AiObj, DestroyingAnotherObjectGoesOn) {
  OBJ_tdst_GameObject* self = Object();
  OBJ_tdst_GameObject* other = Object();
  AI_gpst_CurrentGameObject = self;
  EXPECT_EQ(Call(8113, other), &node_[1]);
  EXPECT_EQ(AI_gpst_ApplyGameObject, self);
  EXPECT_EQ(AI_EvalFunc_OBJDestroy_C(other), AI_C_NativeDone);
  EXPECT_EQ(AI_EvalFunc_OBJDestroy_C(self), AI_C_Destroyed);
  // Inside a called function the running object may not be destroyed.
  AI_gi_FunctionStackLevel = 1;
  // Level 1 stands for being inside a called function. Destroying self there stops with the
  // message, while the call after it shows that another object may still be destroyed at the same
  // level. TearDown puts the level back to 0.
  EXPECT_EQ(test::RunCatchingStops([&] { Call(8113, self); }),
            "The function [OBJ_Destroy] cannot be use inside a function");
  EXPECT_EQ(Call(8113, other), &node_[1]);
}

// One object more than the list holds. Index 199 is the 200th and last one recorded; index 200
// gets its status bits like the others but is not in the list, so 8179, which goes by the list,
// answers 0 for it.
TEST_F(AiObj, TheDestroyedListKeepsTwoHundredObjectsAFrame) {
  std::vector<OBJ_tdst_GameObject*> list;
  for (int i = 0; i < 201; ++i) list.push_back(Object());
  for (auto* o : list) AI_EvalFunc_OBJDestroy_C(o);
  EXPECT_EQ(AI_gi_NbDestroyedObjects, 200);
  EXPECT_EQ(list.back()->ul_StatusFlags & 0x600000u, 0x600000u);  // destroyed all the same
  EXPECT_EQ(CallFor(8179, nullptr, {O(list[199])}, Val::I).i, 1);
  EXPECT_EQ(CallFor(8179, nullptr, {O(list[200])}, Val::I).i, 0);
}

// A long game destroys far more than two hundred objects: each game step
// forgets the objects destroyed in it, so the list never fills and an object
// destroyed in any frame reads as destroyed for the rest of that frame.
// The test's world is not the container: the freed ones leave its own
// tables, which the next update walks.
TEST_F(AiObj, ALongGameNeverFillsTheDestroyedList) {
  // The test's world is the game's one active world for the test's time.
  struct OneActiveWorld {
    // Swaps the global world table for one that holds just the test's world, so that a game step
    // updates no other. The global is zeroed before the new table is created, which keeps the
    // saved copy's storage out of it. The destructor puts the old table back at the end of the
    // test body, before TearDown frees world_.
    explicit OneActiveWorld(WOR_tdst_World* w) : saved(WOR_gst_WorldTable) {
      WOR_gst_WorldTable = TAB_tdst_Table{};
      TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
      TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(w), 1);
    }
    ~OneActiveWorld() {
      TAB_Table_Destroy(&WOR_gst_WorldTable);
      WOR_gst_WorldTable = saved;
    }
    TAB_tdst_Table saved;
  } active(world_);
  // 120 frames of 25 make 3000 destroyed objects. At 25 a frame a list that was not emptied would
  // hold its 200 after 8 frames, so the count checks below would fail from the ninth frame on.
  constexpr int kFrames = 120, kPerFrame = 25;
  int destroyed = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(frame);
    std::vector<OBJ_tdst_GameObject*> made;
    for (int i = 0; i < kPerFrame; ++i) {
      // Odd indices become generated objects, even ones do not: 12 and 13 of each 25. The
      // generated ones are freed by the destroy call, so they go into the world and must stay out
      // of objects_, or TearDown would remove them a second time.
      OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kExt | (i % 2 ? OBJ_C_IdentityFlag_Generated : 0u));
      if (i % 2) {
        WOR_AddObject(world_, o, 0);
        o->pst_World = world_;
      } else {
        objects_.push_back(o);
      }
      made.push_back(o);
    }
    for (OBJ_tdst_GameObject* o : made) AI_EvalFunc_OBJDestroy_C(o);
    destroyed += kPerFrame;
    // Generated objects count as well, although their memory is already gone: the list has 25
    // entries, not 13.
    ASSERT_EQ(AI_gi_NbDestroyedObjects, kPerFrame);
    // The kept ones (the generated ones are freed) read as destroyed.
    for (int i = 0; i < kPerFrame; i += 2) ASSERT_EQ(CallFor(8179, nullptr, {O(made[i])}, Val::I).i, 1);
    WOR_gpst_CurrentWorld = world_;
    // The step is what empties the list; the test does not call AI_ClearDestroyedObjects itself.
    // The current world is set again before it in each frame, so every step starts from the same
    // world.
    ENG_GameStep(nullptr);
    ASSERT_EQ(AI_gi_NbDestroyedObjects, 0);
    // made[0] has an even index, so it still exists and may be asked about after the step.
    EXPECT_EQ(CallFor(8179, nullptr, {O(made[0])}, Val::I).i, 0);
  }
  EXPECT_GT(destroyed, 10 * AI_C_MaxDestroyedObjects);
  WOR_gpst_CurrentWorld = world_;
}

// After the destroy call o is used just as a number to search for and is not read through. An
// index of -1 means that the world's table no longer has the key; the destroyed list still counts
// the object.
TEST_F(AiObj, ADestroyedGeneratedObjectIsFreed) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kExt | OBJ_C_IdentityFlag_Generated);
  WOR_AddObject(world_, o, 0);
  o->pst_World = world_;
  AI_EvalFunc_OBJDestroy_C(o);
  EXPECT_EQ(TAB_KeyTable_FindIndex(&world_->st_AllObjects, plat::PtrToWord(o)), -1);
  EXPECT_EQ(AI_gi_NbDestroyedObjects, 1);
}

// Each of the two reflexes notes its own number, so the order in g_values is the order in which
// they ran. Deactivating with 1 must note nothing, and activating with 0 must give 5 before 4.
TEST_F(AiObj, ReactivationRunsReflexFiveThenFour) {
  auto inst = Script({""}, {"", "", "", "", "const int 4\nfunc 4097\nend", "const int 5\nfunc 4097\nend"});
  OBJ_tdst_GameObject* o = InWorld(Scripted(inst[0]));
  Call(8153, o, {I(1)});
  EXPECT_TRUE(g_values.empty());
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
  Call(8153, o, {I(0)});
  EXPECT_EQ(g_values, (std::vector<i32>{5, 4}));
  EXPECT_NE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
  // Deactivating an object already off does nothing; a reason of 254 or 255
  // re-initialises and runs the reflexes (once per life: uc_Kind bit 0).
  g_values.clear();
  o->uc_Kind &= ~1;
  AI_EvalFunc_OBJReinit_C(o, 255);
  EXPECT_EQ(g_values, (std::vector<i32>{5, 4}));
}

TEST_F(AiObj, DeactivationCutsAFatherGivenAtRunTime) {
  OBJ_tdst_GameObject* father = InWorld(Object());
  OBJ_tdst_GameObject* child = InWorld(Object());
  // The father is set through the script routine and not through loaded data; this is the kind of
  // link that deactivation removes. The Hierarchy identity bit has to go together with the father
  // pointer, which is why both are checked.
  AI_EvalFunc_OBJSetFather_C(child, father);
  ASSERT_EQ(OBJ_GetFather(child), father);
  AI_EvalFunc_OBJDeactivate_C(child, 1);
  EXPECT_EQ(OBJ_GetFather(child), nullptr);
  EXPECT_EQ(child->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy, 0u);
}

TEST_F(AiObj, ADuplicateHasRunItsReflexesAndJoinedTheWorldObjectsWorld) {
  auto inst = Script({""}, {"", "", "", "", "func 4096\nend", "func 4096\nend"}, 2);
  OBJ_tdst_GameObject* source = InWorld(Scripted(inst[0]));
  // Bit 0 marks the source as one whose reflexes have run. The duplicate must run its own all the
  // same, so it cannot simply take over that state.
  source->uc_Kind |= 1;
  OBJ_tdst_GameObject* worldObject = Object();
  WOR_tdst_World* other = OtherWorld();
  // Only the world pointer of this object is set; it is not added to the other world's table. That
  // is enough to send the duplicate there, although its source lives in world_.
  worldObject->pst_World = other;
  AI_gpst_CurrentGameObject = source;
  Val r = CallFor(8103, source, {V(1, 2, 3), O(worldObject)}, Val::O);
  ASSERT_NE(r.o, nullptr);
  // Both reflexes note the current object, and both entries are the duplicate even though the
  // source was current when 8103 was called. The duplicate is thus made current while its reflexes
  // run.
  EXPECT_EQ(g_ran, (std::vector<OBJ_tdst_GameObject*>{r.o, r.o}));
  EXPECT_EQ(r.o->pst_World.get(), other);
  EXPECT_GE(TAB_KeyTable_FindIndex(&other->st_AllObjects, plat::PtrToWord(r.o)), 0);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(r.o)->T, 1, 2, 3);
  // The duplicate is not in objects_, and it is taken out of the other world's table here, before
  // TearDown frees that world.
  WOR_RemoveFromAllObjects(other, r.o);
}

TEST_F(AiObj, HideSuspendAndResume) {
  OBJ_tdst_GameObject* o = InWorld(Object(kExt | OBJ_C_IdentityFlag_Visu));
  // Hiding returns the upper 16 bits of the status word as they are after the change, which is why
  // the result is compared with the object's flags read afterwards.
  const u32 high = AI_EvalFunc_OBJHide_C(o, 1);
  EXPECT_EQ(high, o->ul_StatusFlags & 0xFFFF0000u);
  EXPECT_NE(o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList, 0u);
  const u32 before = o->ul_StatusFlags;
  // 8152 knows the values 0 and 1; a 7 must change no status bit at all, so the whole word is
  // compared with its value before the call.
  Call(8152, o, {I(7)});
  EXPECT_EQ(o->ul_StatusFlags, before);
  Call(8152, o, {I(0)});
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  Call(8478, o);
  EXPECT_NE(o->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated, 0u);
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
  // Cleared by hand so that the 1 expected after 8479 can only come from the resume, which has to
  // put the object back into collision sorting.
  world_->b_BroadPhaseDirty = 0;
  Call(8479, o);
  EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated, 0u);
  EXPECT_NE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
  EXPECT_EQ(world_->b_BroadPhaseDirty, 1u);
  // An object that is never suspended stays.
  o->ul_StatusFlags |= 0x8000000u;
  AI_EvalFunc_OBJSuspend_C(o);
  EXPECT_NE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active, 0u);
}

TEST_F(AiObj, WorldMembership) {
  OBJ_tdst_GameObject* o = InWorld(Object());
  OBJ_tdst_GameObject* stranger = Object();
  // Three answers of 8160: an object in the current world, one that was never added, and no object
  // at all. The null case must give 0 and still leave the stack balanced.
  EXPECT_EQ(CallFor(8160, o, {}, Val::I).i, 1);
  EXPECT_EQ(CallFor(8160, stranger, {}, Val::I).i, 0);
  EXPECT_EQ(CallFor(8160, nullptr, {}, Val::I).i, 0);
  // Moving a non-generated object to the container world changes only its
  // world pointer.
  WOR_tdst_World* other = OtherWorld();
  stranger->pst_World = other;
  // The number of entries is taken before the move, so that the check can show that the container
  // world's table did not grow although the object now points to that world.
  const i32 used = world_->st_AllObjects.l_NbUsed;
  WOR_gpst_ContainerWorld = world_;
  Call(8481, stranger);
  WOR_gpst_ContainerWorld = nullptr;
  EXPECT_EQ(stranger->pst_World.get(), world_);
  EXPECT_EQ(world_->st_AllObjects.l_NbUsed, used);
  // Both objects now point to world_, and that is enough for 8476 to answer 1: stranger is still
  // not in the world's table.
  EXPECT_EQ(CallFor(8476, stranger, {O(o)}, Val::I).i, 1);
  // Joining a world: the hero forgets its portal.
  OBJ_gpst_MainActor = stranger;
  // Any address that is not null will do as a pending portal here. The test compares the pointer
  // with null and does not read a portal through it.
  WOR_gpst_PendingPortal = reinterpret_cast<WOR_tdst_Portal*>(&other);
  stranger->pst_World = other;
  Call(8475, stranger, {O(o)});
  EXPECT_EQ(stranger->pst_World.get(), world_);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  // A key the bigfile lacks leaves the world.
  Call(8483, stranger, {I(0x12345678)});
  EXPECT_EQ(stranger->pst_World.get(), world_);
}

// ---------------------------------------------------------------------------
// Flag words, from one table: each case on a fresh object, through the
// handler and, where there is one, through the C routine.

struct FlagCase {
  const char* what;
  u16 id;
  // May be null when a fresh object already is the wanted start. It runs once for each object made
  // for the case, so it must not count on being called a single time.
  std::function<void(OBJ_tdst_GameObject*)> setUp;
  std::vector<Val> args;
  Val::Kind result;
  // Gets the object after the call together with the popped result. The same check serves the
  // handler and the C routine, so both must leave the same state and the same value. Cases with
  // result None ignore the second argument.
  std::function<void(OBJ_tdst_GameObject*, const Val&)> check;
  std::function<Val(OBJ_tdst_GameObject*)> viaC;  // null: no C routine
};

// Most of these functions take a set mask and a clear mask and apply them in that order. For 8133
// the word 0x00F0 becomes 0x10F1 with 0x1001 set, then 0x10C1 with 0x0030 cleared. For 8138, 0x0F
// becomes 0x3F and then 0x3C. A bit in both masks therefore ends up clear.
TEST_F(AiObj, FlagFunctions) {
  // Writes the integer -1 over the bits of st_Max.z, which marks the volume as a sphere. It is
  // copied as raw bytes because assigning -1 would store the float -1.0 with other bits. The box
  // corners are filled with 5 so that a range worked out from them by mistake would not come out
  // as the expected 8.
  auto sphere = [](OBJ_tdst_GameObject* o) {
    o->pst_BV = static_cast<OBJ_tdst_BV*>(MEM_AllocZeroed(sizeof(OBJ_tdst_BV)));
    const i32 marker = -1;
    std::memcpy(&o->pst_BV->st_Max.z, &marker, 4);
    o->pst_BV->st_BoxMin = {-5, -5, -5};
    o->pst_BV->st_BoxMax = {5, 5, 5};
  };
  // The field is an unsigned word that carries a float's bits, so it is reinterpreted; a plain
  // conversion would turn the bit pattern into a huge number.
  auto range = [](OBJ_tdst_GameObject* o) { return std::bit_cast<float>(o->pst_Behaviour->ul_DrawDistance); };
  // Some expected values worked out: 8131 keeps its masks to bits 8-15, so setting 0x1234 adds
  // 0x1200 and the 0x34 is dropped. 8162 reads the mark byte as signed, hence 0x81 is -127. 8144
  // multiplies by 8 and reads its byte as unsigned: 127 gives 1016 and 128 gives 1024. 8471 cuts
  // toward zero, so 2.7 reads as 2 and -2.7 as -2. 8115 changes the word to 0x01010003 but returns
  // its upper half, 0x01010000.
  const FlagCase cases[] = {
      {"8131 changes only bits 8-15", 8131, [](auto* o) { o->ul_StatusFlags = 0xABCD00EFu; }, {I(0x1234), I(0)},
       Val::None, [](auto* o, const Val&) { EXPECT_EQ(o->ul_StatusFlags, 0xABCD12EFu); }, nullptr},
      {"8131 clears bits 8-15 only", 8131, [](auto* o) { o->ul_StatusFlags = 0xABCDFFEFu; }, {I(0), I(0xFFFF0F00)},
       Val::None, [](auto* o, const Val&) { EXPECT_EQ(o->ul_StatusFlags, 0xABCDF0EFu); }, nullptr},
      {"8136 returns the whole status word", 8136, [](auto* o) { o->ul_StatusFlags = 0x00040F01u; }, {I(0x0300)},
       Val::I, [](auto* o, const Val& r) { EXPECT_EQ(static_cast<u32>(r.i), 0x00040C01u); EXPECT_EQ(o->ul_StatusFlags, 0x00040C01u); },
       nullptr},
      {"8162 with frame mark 0x80 is negative", 8162, [](auto* o) { o->uc_Marks = 0x81; }, {}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, -127); }, nullptr},
      {"8144 on 127", 8144, [](auto* o) { o->uc_VisiCoef = 127; }, {}, Val::F,
       [](auto*, const Val& r) { EXPECT_EQ(r.f, 1016.0f); }, nullptr},
      {"8144 on 128", 8144, [](auto* o) { o->uc_VisiCoef = 128; }, {}, Val::F,
       [](auto*, const Val& r) { EXPECT_EQ(r.f, 1024.0f); }, nullptr},
      {"8143 fade", 8143, [](auto* o) { o->uc_Fade = 255; }, {}, Val::F,
       [](auto*, const Val& r) { EXPECT_FLOAT_EQ(r.f, 1.0f); }, nullptr},
      {"8471 after 8470 of 2.7", 8471, [](auto* o) { AI_EvalFunc_OBJSetBaseFactor_C(o, 2.7f); }, {}, Val::F,
       [](auto*, const Val& r) { EXPECT_EQ(r.f, 2.0f); }, [](auto* o) { return F(static_cast<float>(AI_EvalFunc_OBJGetBaseFactor_C(o))); }},
      {"8471 after 8470 of -2.7", 8471, [](auto* o) { AI_EvalFunc_OBJSetBaseFactor_C(o, -2.7f); }, {}, Val::F,
       [](auto*, const Val& r) { EXPECT_EQ(r.f, -2.0f); }, [](auto* o) { return F(static_cast<float>(AI_EvalFunc_OBJGetBaseFactor_C(o))); }},
      {"8470 sets the factor", 8470, nullptr, {F(3.5f)}, Val::None,
       [](auto* o, const Val&) { EXPECT_EQ(o->pst_Behaviour->f_TimeFactor, 3.5f); },
       [](auto* o) { AI_EvalFunc_OBJSetBaseFactor_C(o, 3.5f); return Val{}; }},
      {"8171 on a sphere", 8171, sphere, {}, Val::None,
       [range](auto* o, const Val&) { EXPECT_EQ(range(o), 8.0f); EXPECT_NE(o->pst_Behaviour->uw_AIFlags & 0x08, 0); },
       [](auto* o) { AI_EvalFunc_OBJComputeSqrRange_C(o); return Val{}; }},
      {"8171 on a box", 8171,
       [](auto* o) {
         // The larger magnitudes lie in different corners: 3 comes from the minimum's x and 4 from
         // the maximum's y. The expected 33 is 3 x 3 + 4 x 4 + 8, so using one corner alone would
         // give another number.
         o->pst_BV = static_cast<OBJ_tdst_BV*>(MEM_AllocZeroed(sizeof(OBJ_tdst_BV)));
         o->pst_BV->st_BoxMin = {-3, 1, 0};
         o->pst_BV->st_BoxMax = {2, -4, 0};
       },
       {}, Val::None, [range](auto* o, const Val&) { EXPECT_FLOAT_EQ(range(o), 33.0f); },
       [](auto* o) { AI_EvalFunc_OBJComputeSqrRange_C(o); return Val{}; }},
      {"8169 sets the range", 8169, nullptr, {I(12)}, Val::None, [range](auto* o, const Val&) { EXPECT_EQ(range(o), 12.0f); },
       nullptr},
      {"8115 status flags", 8115, [](auto* o) { o->ul_StatusFlags = 0x00110003u; }, {I(0x01000000), I(0x00100000)}, Val::I,
       [](auto* o, const Val& r) { EXPECT_EQ(static_cast<u32>(r.i), 0x01010000u); EXPECT_EQ(o->ul_StatusFlags, 0x01010003u); },
       [](auto* o) { return I(static_cast<i32>(AI_EvalFunc_OBJSetStatusFlags_C(o, 0x01000000u, 0x00100000u))); }},
      {"8116 upper status", 8116, [](auto* o) { o->ul_StatusFlags = 0x12345678u; }, {}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(static_cast<u32>(r.i), 0x12340000u); },
       [](auto* o) { return I(static_cast<i32>(AI_EvalFunc_OBJGetStatusFlags_C(o))); }},
      {"8117 lower status", 8117, [](auto* o) { o->ul_StatusFlags = 0x12345678u; }, {}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x5678); }, nullptr},
      {"8132 status bits", 8132, [](auto* o) { o->ul_StatusFlags = 0x12345678u; }, {}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x5600); }, nullptr},
      {"8135 tests bits 8-15 only", 8135, [](auto* o) { o->ul_StatusFlags = 0x000100FFu; }, {I(0x100FF)}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0); }, nullptr},
      {"8142 identity test", 8142, nullptr, {I(static_cast<i32>(OBJ_C_IdentityFlag_ExtendedObject))}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 1); },
       [](auto* o) { return I(AI_EvalFunc_OBJTestIdentityFlags_C(o, OBJ_C_IdentityFlag_ExtendedObject)); }},
      {"8130 identity word", 8130, nullptr, {}, Val::I, [](auto* o, const Val& r) { EXPECT_EQ(static_cast<u32>(r.i), o->ul_IdentityFlags); },
       nullptr},
      {"8133 type flags", 8133, [](auto* o) { o->pst_Behaviour->uw_BehaviourFlags = 0x00F0; }, {I(0x1001), I(0x0030)}, Val::None,
       [](auto* o, const Val&) { EXPECT_EQ(o->pst_Behaviour->uw_BehaviourFlags, 0x10C1); },
       [](auto* o) { AI_EvalFunc_OBJSetTypeFlags_C(o, 0x1001, 0x0030); return Val{}; }},
      {"8137 type test", 8137, [](auto* o) { o->pst_Behaviour->uw_BehaviourFlags = 0x0006; }, {I(0x0C)}, Val::I,
       [](auto*, const Val& r) { EXPECT_NE(r.i, 0); }, [](auto* o) { return I(AI_EvalFunc_OBJTestTypeFlags_C(o, 0x0C) ? 1 : 0); }},
      {"8145 type toggle", 8145, [](auto* o) { o->pst_Behaviour->uw_BehaviourFlags = 0x0006; }, {I(0x0C)}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x000A); }, nullptr},
      {"8134 type flags", 8134, [](auto* o) { o->pst_Behaviour->uw_BehaviourFlags = 0x8001; }, {}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x8001); }, nullptr},
      {"8167 AI flags", 8167, [](auto* o) { o->pst_Behaviour->uw_AIFlags = 0x00FF; }, {I(0x0100), I(0x000F)}, Val::None,
       [](auto* o, const Val&) { EXPECT_EQ(o->pst_Behaviour->uw_AIFlags, 0x01F0); },
       [](auto* o) { AI_EvalFunc_OBJSetCustomFlags_C(o, 0x0100, 0x000F); return Val{}; }},
      {"8138 user flags", 8138, [](auto* o) { o->uc_UserFlags = 0x0F; }, {I(0x30), I(0x03)}, Val::I,
       [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x3C); }, [](auto* o) { return I(AI_EvalFunc_OBJSetUserFlags_C(o, 0x30, 0x03)); }},
      {"8139 user flags", 8139, [](auto* o) { o->uc_UserFlags = 0x9C; }, {}, Val::I, [](auto*, const Val& r) { EXPECT_EQ(r.i, 0x9C); },
       [](auto* o) { return I(AI_EvalFunc_OBJGetUserFlags_C(o)); }},
      {"8140 marks", 8140, [](auto* o) { o->uc_Marks = 0x0F; }, {I(0x80), I(0x03)}, Val::None,
       [](auto* o, const Val&) { EXPECT_EQ(o->uc_Marks, 0x8C); }, nullptr},
      {"8141 initial marks", 8141, [](auto* o) { o->uc_Marks = 0x01; }, {I(0xFF)}, Val::None,
       [](auto* o, const Val&) { EXPECT_EQ(o->uc_Marks, 0x0D); }, nullptr},
      {"8484 takes its text", 8484, nullptr, {I(0)}, Val::I, [](auto*, const Val& r) { EXPECT_EQ(r.i, 1); }, nullptr},
      {"8485", 8485, nullptr, {}, Val::I, [](auto*, const Val& r) { EXPECT_EQ(r.i, -1); }, nullptr},
      {"8163 drops two", 8163, nullptr, {V(1, 2, 3), I(4)}, Val::None, [](auto*, const Val&) {}, nullptr},
      {"8175 without collision", 8175, nullptr, {}, Val::I, [](auto*, const Val& r) { EXPECT_EQ(r.i, 0); },
       [](auto* o) { return I(AI_EvalFunc_OBJGetCobFlag_C(o)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* a = Object();
    if (c.setUp) c.setUp(a);
    Val r = CallFor(c.id, a, c.args, c.result);
    c.check(a, r);
    if (c.viaC) {
      // The second object starts from the same setup and has not been through the handler, so a
      // change made by the first call cannot hide a C routine that does nothing.
      OBJ_tdst_GameObject* b = Object();
      if (c.setUp) c.setUp(b);
      c.check(b, c.viaC(b));
    }
  }
}

TEST_F(AiObj, FlagGettersWithoutAnObject) {
  // The answers without an object differ and scripts can see them: setting user flags gives -1,
  // while reading them gives 0. The base factor of an object without a behaviour part is 1, the
  // neutral factor, not 0.
  EXPECT_EQ(AI_EvalFunc_OBJSetUserFlags_C(nullptr, 1, 0), -1);
  EXPECT_EQ(AI_EvalFunc_OBJGetUserFlags_C(nullptr), 0);
  EXPECT_EQ(AI_EvalFunc_OBJGetStatusFlags_C(nullptr), 0u);
  EXPECT_EQ(AI_EvalFunc_OBJGetBaseFactor_C(Object(kBase)), 1);
  EXPECT_EQ(CallFor(8117, nullptr, {}, Val::I).i, 0);
  // The type-flag functions on an object without a behaviour part.
  OBJ_tdst_GameObject* plain = Object(kBase);
  EXPECT_EQ(AI_EvalFunc_OBJSetTypeFlags_C(plain, 1, 0), nullptr);
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(plain, 1), 0u);
  EXPECT_EQ(CallFor(8134, plain, {}, Val::I).i, 0);
  EXPECT_EQ(CallFor(8145, plain, {I(1)}, Val::I).i, 0);
  // There is nothing to set here, but the handler must still take its two arguments; CallFor
  // checks that the stack is empty.
  CallFor(8133, plain, {I(1), I(0)}, Val::None);
}

// ---------------------------------------------------------------------------
// Position and orientation

TEST_F(AiObj, MoveIsSpreadOverTheEventFromTheEventPass) {
  // An event's length is counted in frames at 60 a second. 30 frames last 0.5 s, so a step of 0.25
  // s moves the object by half of the vector: 2 x 0.25 / 0.5 = 1. An event of 0 frames has no
  // length to divide by and must move by the whole vector.
  EVE_tdst_Event event{};
  event.uw_NumFrames = 30;
  struct Case {
    const char* what;
    u8 inEventPass;
    u16 frames;
    float dt;
    float expectedX;
  } cases[] = {
      {"AI pass: the whole vector", 0, 30, 0.25f, 2.0f},
      {"event pass: vector x dt / (n / 60)", 1, 30, 0.25f, 1.0f},
      {"event of 0 frames: unscaled", 1, 0, 0.25f, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This flag alone decides between the first two cases: the frame count, the step and the
    // current event are the same in both.
    EVE_gb_WorldUpdate = c.inEventPass;
    event.uw_NumFrames = c.frames;
    EVE_gpst_CurrentEvent = &event;
    EVE_gf_TimeInEvent = c.dt;
    OBJ_tdst_GameObject* a = Object();
    Call(8100, a, {V(2, 0, 0)});
    EXPECT_FLOAT_EQ(OBJ_pst_GetAbsoluteMatrix(a)->T.x, c.expectedX);
    OBJ_tdst_GameObject* b = Object();
    MATH_tdst_Vector v{2, 0, 0};
    AI_EvalFunc_OBJMove_C(b, &v);
    EXPECT_FLOAT_EQ(OBJ_pst_GetAbsoluteMatrix(b)->T.x, c.expectedX);
  }
}

TEST_F(AiObj, RotatingAChildLocallyKeepsItsLocalTranslation) {
  OBJ_tdst_GameObject* father = Object();
  // The father is turned and moved so that local and global values of the child differ. With
  // positions like 11.3 and 7.1, a translation that is taken to global space and back would hardly
  // return with identical bits, and that is what the comparison for 8105 relies on.
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(father), 0.3f);
  OBJ_pst_GetAbsoluteMatrix(father)->T = {10, 5, 3};
  for (u16 id : {8105, 8109}) {
    SCOPED_TRACE(id);
    OBJ_tdst_GameObject* child = Object();
    OBJ_pst_GetAbsoluteMatrix(child)->T = {11.3f, 7.1f, 6.7f};
    AI_EvalFunc_OBJSetFather_C(child, father);
    const MATH_tdst_Vector local = OBJ_GetLocalMatrix(child)->T;
    Call(id, child, {F(0.7f)});
    const MATH_tdst_Vector after = OBJ_GetLocalMatrix(child)->T;
    if (id == 8105) {
      // Compared byte for byte: the local rotation must leave the stored translation untouched,
      // not merely recompute it closely. The global rotation does recompute, so its branch allows
      // 1e-4.
      EXPECT_EQ(std::memcmp(&after, &local, 12), 0);
    } else {
      // The global rotation keeps the global position; the local one follows it.
      MATH_tdst_Matrix expected;
      OBJ_ComputeHierarchyMatrix(child, &expected, true);
      ExpectVec(OBJ_pst_GetAbsoluteMatrix(child)->T, 11.3f, 7.1f, 6.7f, 1e-4f);
      ExpectVec(after, local.x, local.y, local.z, 1e-4f);
    }
    // Angle 0 does nothing at all.
    const MATH_tdst_Matrix m = *OBJ_pst_GetAbsoluteMatrix(child);
    Call(id, child, {F(0.0f)});
    EXPECT_EQ(std::memcmp(&m, OBJ_pst_GetAbsoluteMatrix(child), sizeof m), 0);
  }
}

TEST_F(AiObj, PositionOfABoneGoesThroughItsChain) {
  OBJ_tdst_GameObject* root = Object();
  OBJ_pst_GetAbsoluteMatrix(root)->T = {10, 0, 0};
  OBJ_tdst_GameObject* upper = Object(kBase | OBJ_C_IdentityFlag_Bone);
  OBJ_tdst_GameObject* lower = Object(kBase | OBJ_C_IdentityFlag_Bone);
  // The hierarchy part has to exist before its father pointer can be written. Passing the old
  // flags plus the new bit adds the part and keeps what the bone already has.
  OBJ_ChangeIdentityFlags(upper, upper->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, upper->ul_IdentityFlags);
  OBJ_ChangeIdentityFlags(lower, lower->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, lower->ul_IdentityFlags);
  OBJ_pst_GetHierarchy(upper)->pst_Father = root;
  OBJ_pst_GetHierarchy(lower)->pst_Father = upper;
  OBJ_GetLocalMatrix(upper)->T = {0, 1, 0};
  OBJ_GetLocalMatrix(lower)->T = {0, 0, 2};
  // The translation was written straight into the matrix, so the type word has to be told about
  // it; matrix code goes by these bits to see which parts matter.
  OBJ_GetLocalMatrix(upper)->lType |= MATH_Ci_Translation;
  OBJ_GetLocalMatrix(lower)->lType |= MATH_Ci_Translation;
  // With the upper bone turned a quarter about Z, the chain gives (10, 0, 0) + (0, 1, 0) + (0, 0,
  // 2) = (10, 1, 2): the last offset lies on the turning axis and is not changed. The default
  // sight (0, -1, 0) does turn, into (1, 0, 0).
  MATH_RotateLocalZ(OBJ_GetLocalMatrix(upper), 1.5707964f);
  // The search climbs past bones and stops at the first object that is not one, here two steps up.
  EXPECT_EQ(OBJ_FindSkeletonRoot(lower), root);
  Val r = CallFor(8101, lower, {}, Val::V);
  ExpectVec(r.v, 10, 1, 2);
  MATH_tdst_Vector c;
  AI_EvalFunc_OBJGetPosition_C(lower, &c);
  ExpectVec(c, 10, 1, 2);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(lower)->T, 0, 0, 0);  // its own matrix is not kept
  // Its sight through the same chain: the upper bone's quarter turn.
  ExpectVec(CallFor(8119, lower, {}, Val::V).v, 1, 0, 0);
}

TEST_F(AiObj, SettingTheHerosPositionForgetsItsPortal) {
  OBJ_tdst_GameObject* hero = Object();
  OBJ_gpst_MainActor = hero;
  WOR_gpst_PendingPortal = reinterpret_cast<WOR_tdst_Portal*>(hero);
  Call(8102, hero, {V(4, 5, 6)});
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(hero)->T, 4, 5, 6);
  // The counterpart: moving an object that is not the main actor must leave the pending portal
  // alone.
  OBJ_tdst_GameObject* other = Object();
  WOR_gpst_PendingPortal = reinterpret_cast<WOR_tdst_Portal*>(hero);
  MATH_tdst_Vector p{1, 1, 1};
  AI_EvalFunc_OBJSetPosition_C(other, &p);
  EXPECT_NE(WOR_gpst_PendingPortal, nullptr);
}

// Position and orientation from one table: each case on a fresh object,
// through the handler and through the C routine.
TEST_F(AiObj, PositionAndOrientationFunctions) {
  constexpr float kQuarter = 1.5707964f;
  OBJ_tdst_GameObject* target = Object();
  OBJ_pst_GetAbsoluteMatrix(target)->T = {4, 0, 3};
  OBJ_pst_GetAbsoluteMatrix(target)->lType |= MATH_Ci_Translation;
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(target), kQuarter);
  auto at123 = [](OBJ_tdst_GameObject* o) {
    OBJ_pst_GetAbsoluteMatrix(o)->T = {1, 2, 3};
    OBJ_pst_GetAbsoluteMatrix(o)->lType |= MATH_Ci_Translation;
  };
  // Checks sight and banking as a pair, because setting one may force the other to be adjusted so
  // that the axes stay at right angles. The banking is the matrix's K axis.
  auto axes = [](OBJ_tdst_GameObject* o, MATH_tdst_Vector sight, MATH_tdst_Vector banking) {
    MATH_tdst_Vector s, b;
    OBJ_GetSightVector(o, &s);
    b = OBJ_pst_GetAbsoluteMatrix(o)->K;
    ExpectVec(s, sight.x, sight.y, sight.z);
    ExpectVec(b, banking.x, banking.y, banking.z);
  };
  auto pos = [](OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; };
  // Where the numbers come from: the hint (0, 0.3, 1) has length 1.0440, which gives (0, 0.2873,
  // 0.9578). From the origin to the target is 5 units, so the sight is (0.8, 0, 0.6). From (1, 2,
  // 3) to the target the squared distance is 9 + 4 + 0, and the height difference of 0 makes 8170
  // give the same 13. In 8125 the banking wins: the sight (1, 0, 0.2) loses its part along Z and
  // becomes (1, 0, 0).
  const FlagCase cases[] = {
      {"8101 position", 8101, at123, {}, Val::V, [](auto*, const Val& r) { ExpectVec(r.v, 1, 2, 3); },
       [](auto* o) { Val r; r.kind = Val::V; AI_EvalFunc_OBJGetPosition_C(o, &r.v); return r; }},
      {"8120 initial position without an initial matrix", 8120, at123, {}, Val::V,
       [](auto*, const Val& r) { ExpectVec(r.v, 1, 2, 3); },
       [](auto* o) { Val r; r.kind = Val::V; AI_EvalFunc_OBJGetInitialPosition_C(o, &r.v); return r; }},
      {"8102 set position", 8102, nullptr, {V(4, 5, 6)}, Val::None,
       [pos](auto* o, const Val&) { MATH_tdst_Vector p = pos(o); ExpectVec(p, 4, 5, 6); },
       [](auto* o) { MATH_tdst_Vector v{4, 5, 6}; AI_EvalFunc_OBJSetPosition_C(o, &v); return Val{}; }},
      {"8118 set sight", 8118, nullptr, {V(2, 0, 0)}, Val::None,
       [axes](auto* o, const Val&) { axes(o, {1, 0, 0}, {0, 0, 1}); },
       [](auto* o) { MATH_tdst_Vector v{2, 0, 0}; AI_EvalFunc_OBJSetSight_C(o, &v); return Val{}; }},
      {"8121 orient by sight with a hint", 8121, nullptr, {V(1, 0, 0), V(0, 0.3f, 1)}, Val::None,
       [axes](auto* o, const Val&) { axes(o, {1, 0, 0}, {0, 0.2873479f, 0.9578263f}); },
       [](auto* o) {
         MATH_tdst_Vector s{1, 0, 0}, h{0, 0.3f, 1};
         AI_EvalFunc_OBJOrientBySight_C(o, &s, &h);
         return Val{};
       }},
      {"8125 sight and banking: the banking kept", 8125, nullptr, {V(1, 0, 0.2f), V(0, 0, 1)}, Val::None,
       [axes](auto* o, const Val&) { axes(o, {1, 0, 0}, {0, 0, 1}); },
       [](auto* o) {
         MATH_tdst_Vector s{1, 0, 0.2f}, b{0, 0, 1};
         AI_EvalFunc_OBJSetSightAndBanking_C(o, &s, &b);
         return Val{};
       }},
      {"8124 set banking", 8124, nullptr, {V(0, 0, -3)}, Val::None,
       [](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->K, 0, 0, -1); },
       [](auto* o) { MATH_tdst_Vector b{0, 0, -3}; AI_EvalFunc_OBJSetBanking_C(o, &b); return Val{}; }},
      {"8104 local XYZ: a quarter turn about Z", 8104, nullptr, {V(0, 0, kQuarter)}, Val::None,
       [](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); },
       [](auto* o) { MATH_tdst_Vector a{0, 0, kQuarter}; AI_EvalFunc_OBJRotateLocalXYZ_C(o, &a); return Val{}; }},
      {"8107 local Z", 8107, nullptr, {F(kQuarter)}, Val::None,
       [](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); },
       [](auto* o) { AI_EvalFunc_OBJRotateLocalZ_C(o, kQuarter); return Val{}; }},
      {"8106 local Y", 8106, nullptr, {F(kQuarter)}, Val::None,
       [](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->K, 1, 0, 0); },
       [](auto* o) { AI_EvalFunc_OBJRotateLocalY_C(o, kQuarter); return Val{}; }},
      {"8111 global Z keeps the position", 8111, at123, {F(kQuarter)}, Val::None,
       [pos](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); MATH_tdst_Vector p = pos(o); ExpectVec(p, 1, 2, 3); },
       [](auto* o) { AI_EvalFunc_OBJRotateGlobalZ_C(o, kQuarter); return Val{}; }},
      {"8108 global XYZ", 8108, nullptr, {V(0, 0, kQuarter)}, Val::None,
       [](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); },
       [](auto* o) { MATH_tdst_Vector a{0, 0, kQuarter}; AI_EvalFunc_OBJRotateGlobalXYZ_C(o, &a); return Val{}; }},
      {"8164 about the object's own axis", 8164, at123, {V(0, 0, 1), F(kQuarter)}, Val::None,
       [pos](auto* o, const Val&) { ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); MATH_tdst_Vector p = pos(o); ExpectVec(p, 1, 2, 3); },
       [](auto* o) { MATH_tdst_Vector a{0, 0, 1}; AI_EvalFunc_OBJRotateAroundAxis_C(o, &a, kQuarter); return Val{}; }},
      {"8151 sight to an object", 8151, nullptr, {O(target)}, Val::None,
       [axes](auto* o, const Val&) { axes(o, {0.8f, 0, 0.6f}, {-0.6f, 0, 0.8f}); },
       [target](auto* o) { AI_EvalFunc_OBJSightToObject_C(o, target); return Val{}; }},
      {"8155 copy of a matrix", 8155, nullptr, {O(target)}, Val::None,
       [pos](auto* o, const Val&) { MATH_tdst_Vector p = pos(o); ExpectVec(p, 4, 0, 3); ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 0, 1, 0); },
       [target](auto* o) { AI_EvalFunc_OBJCopyMatrix_C(o, target); return Val{}; }},
      {"8154 position of an object", 8154, nullptr, {O(target)}, Val::None,
       [pos](auto* o, const Val&) { MATH_tdst_Vector p = pos(o); ExpectVec(p, 4, 0, 3); ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->I, 1, 0, 0); },
       [target](auto* o) { AI_EvalFunc_OBJSetPositionFromObject_C(o, target); return Val{}; }},
      {"8180 move along the own axes", 8180, [](auto* o) { MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(o), 1.5707964f); },
       {V(2, 0, 0)}, Val::None, [pos](auto* o, const Val&) { MATH_tdst_Vector p = pos(o); ExpectVec(p, 0, 2, 0); },
       [](auto* o) { MATH_tdst_Vector v{2, 0, 0}; AI_EvalFunc_OBJMoveLocal_C(o, &v); return Val{}; }},
      {"8168 squared distance", 8168, at123, {O(target)}, Val::F, [](auto*, const Val& r) { EXPECT_FLOAT_EQ(r.f, 9.0f + 4.0f); },
       [target](auto* o) { return F(AI_EvalFunc_OBJSqrDist_C(o, target)); }},
      {"8170 squared horizontal distance", 8170, at123, {O(target)}, Val::F, [](auto*, const Val& r) { EXPECT_FLOAT_EQ(r.f, 13.0f); },
       [target](auto* o) { return F(AI_EvalFunc_OBJSqrDistHorizontal_C(o, target)); }},
      {"8122 horizontal", 8122, [](auto* o) { MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(o), 1.5707964f); }, {}, Val::V,
       [](auto*, const Val& r) { ExpectVec(r.v, 0, 1, 0); },
       [](auto* o) { Val r; r.kind = Val::V; AI_EvalFunc_OBJGetHorizontal_C(o, &r.v); return r; }},
      {"8123 banking", 8123, [](auto* o) { MATH_RotateGlobalX(OBJ_pst_GetAbsoluteMatrix(o), 1.5707964f); }, {}, Val::V,
       [](auto*, const Val& r) { ExpectVec(r.v, 0, -1, 0); },
       [](auto* o) { Val r; r.kind = Val::V; AI_EvalFunc_OBJGetBanking_C(o, &r.v); return r; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* a = Object();
    if (c.setUp) c.setUp(a);
    Val r = CallFor(c.id, a, c.args, c.result);
    c.check(a, r);
    OBJ_tdst_GameObject* b = Object();
    if (c.setUp) c.setUp(b);
    // viaC is called without a null test, so a case added to this table must bring a C routine,
    // unlike in the flag table above.
    c.check(b, c.viaC(b));
  }
}

// A script's sight or banking can give no direction: two opposite sights
// blended halfway give zero. The object then keeps its own; the other
// vector still applies, and no axis becomes a non-number.
TEST_F(AiObj, ASightOrBankingWithoutADirectionKeepsTheObjectsOwn) {
  // A fresh object has sight (0, -1, 0) and banking (0, 0, 1); these are the values expected
  // wherever the given vector is unusable. They differ from the usable vectors in the cases where
  // something has to change.
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    MATH_tdst_Vector sight, banking;
    // Chooses the routine: true passes the banking alone to OBJSetBanking_C and ignores the case's
    // sight, false passes both to OBJSetSightAndBanking_C.
    bool bankingOnly;
    MATH_tdst_Vector wantSight, wantBanking;
  } cases[] = {
      {"opposite sights blended halfway", {0, 0, 0}, {0, 0, 1}, false, {0, -1, 0}, {0, 0, 1}},
      {"a sight that is not a number", {1, nan, 0}, {0, 0, 1}, false, {0, -1, 0}, {0, 0, 1}},
      {"a zero banking", {1, 0, 0}, {0, 0, 0}, false, {1, 0, 0}, {0, 0, 1}},
      {"a zero banking alone", {}, {0, 0, 0}, true, {0, -1, 0}, {0, 0, 1}},
      {"a banking alone", {}, {0, 0, -3}, true, {0, -1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Object();
    if (c.bankingOnly)
      AI_EvalFunc_OBJSetBanking_C(o, &c.banking);
    else
      AI_EvalFunc_OBJSetSightAndBanking_C(o, &c.sight, &c.banking);
    MATH_tdst_Vector sight;
    OBJ_GetSightVector(o, &sight);
    ExpectVec(sight, c.wantSight.x, c.wantSight.y, c.wantSight.z);
    const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    ExpectVec(m->K, c.wantBanking.x, c.wantBanking.y, c.wantBanking.z);
    // The third axis is checked too. It follows from the other two, so dividing by a zero length
    // would show there even when sight and banking look right.
    for (const MATH_tdst_Vector* axis : {&m->I, &m->J, &m->K}) EXPECT_TRUE(MATH_IsFiniteVector(axis));
  }
}

TEST_F(AiObj, PointInSight) {
  // The result is the distance to the point when it is in view and 0 when it is not, so 0 means
  // "not seen" and not "very near". A maximum distance of 0 sees nothing; it does not stand for no
  // limit.
  OBJ_tdst_GameObject* o = Object();  // looks along -Y
  struct Case {
    const char* what;
    MATH_tdst_Vector point;
    float cosLimit, maxDistance;
    i32 flat;
    float expected;
  } cases[] = {
      {"ahead", {0, -5, 0}, 0.5f, 10.0f, 0, 5.0f},
      {"maximum distance 0", {0, -5, 0}, 0.5f, 0.0f, 0, 0.0f},
      {"beyond", {0, -15, 0}, 0.5f, 10.0f, 0, 0.0f},
      {"behind", {0, 5, 0}, 0.5f, 10.0f, 0, 0.0f},
      {"above, flat", {0, -3, 4}, 0.9f, 10.0f, 1, 3.0f},
      {"at the object", {0, 0, 0}, -2.0f, 10.0f, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJPointInSight_C(o, &c.point, c.cosLimit, c.maxDistance, c.flat), c.expected);
    Val r = CallFor(8165, o, {V(c.point.x, c.point.y, c.point.z), F(c.cosLimit), F(c.maxDistance), I(c.flat)}, Val::F);
    EXPECT_FLOAT_EQ(r.f, c.expected);
  }
}

TEST_F(AiObj, VectorGettersAndSetters) {
  OBJ_tdst_GameObject* o = Object();
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(o), 1.5707964f);
  // Without an initial matrix the initial sight is the current one.
  Val sight = CallFor(8119, o, {}, Val::V);
  Val initial = CallFor(8166, o, {}, Val::V);
  ExpectVec(initial.v, sight.v.x, sight.v.y, sight.v.z);
  ExpectVec(sight.v, 1, 0, 0);
  MATH_tdst_Vector c;
  AI_EvalFunc_OBJGetInitialSight_C(o, &c);
  ExpectVec(c, 1, 0, 0);
  // The length of the given vector does not matter: (0, 3, 0) reads back as (0, 1, 0). The banking
  // is read as well, to show that turning the sight in the horizontal plane leaves it upright.
  Call(8118, o, {V(0, 3, 0)});
  ExpectVec(CallFor(8119, o, {}, Val::V).v, 0, 1, 0);
  ExpectVec(CallFor(8123, o, {}, Val::V).v, 0, 0, 1);
  Call(8126, o, {V(2, 3, 4)});
  ExpectVec(CallFor(8127, o, {}, Val::V).v, 2, 3, 4);
  EXPECT_FLOAT_EQ(CallFor(8129, o, {}, Val::F).f, 4.0f);
  OBJ_tdst_GameObject* p = Object();
  OBJ_pst_GetAbsoluteMatrix(p)->T = {3, 4, 12};
  // From the origin to (3, 4, 12): 9 + 16 + 144 = 169, and 9 + 16 = 25 without the height.
  EXPECT_FLOAT_EQ(CallFor(8168, o, {O(p)}, Val::F).f, 169.0f);
  EXPECT_FLOAT_EQ(CallFor(8170, o, {O(p)}, Val::F).f, 25.0f);
  Call(8154, o, {O(p)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->T, 3, 4, 12);
  // A null object must leave the position as the call before set it, not move the object to the
  // origin.
  Call(8154, o, {O(nullptr)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(o)->T, 3, 4, 12);
  // Turning about the object's own Z axis by a quarter turn.
  OBJ_tdst_GameObject* q = Object();
  OBJ_pst_GetAbsoluteMatrix(q)->T = {1, 2, 3};
  Call(8164, q, {V(0, 0, 1), F(1.5707964f)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(q)->T, 1, 2, 3);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(q)->I, 0, 1, 0);
  // After the quarter turn the object's own X axis points along the world's Y, so a local step of
  // 1 in X takes y from 2 to 3.
  Call(8180, q, {V(1, 0, 0)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(q)->T, 1, 3, 3);
}

TEST_F(AiObj, LocalReadsWithoutAHierarchyPartGiveTheZeroVector) {
  OBJ_tdst_GameObject* o = Object();
  // Objects made with the default identity have no hierarchy part. The readers still have to push
  // a vector, since a script will pop one; a missing result would upset the stack for the nodes
  // after it.
  for (u16 id : {8182, 8183, 8184, 8185}) {
    SCOPED_TRACE(id);
    ExpectVec(CallFor(id, o, {}, Val::V).v, 0, 0, 0);
  }
  Call(8181, o, {V(1, 1, 1), V(1, 0, 0), V(0, -1, 0), V(0, 0, 1)});
  EXPECT_EQ(CallFor(8150, o, {}, Val::O).o, nullptr);
  Call(8258, o);
}

// ---------------------------------------------------------------------------
// Hierarchy and links

TEST_F(AiObj, SetFatherReturnsThePreviousFatherAndRegistersUnderABoneOnce) {
  OBJ_tdst_GameObject* bone = Object(kBase | OBJ_C_IdentityFlag_Bone);
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* other = Object();
  // The father before the call is returned: nothing the first time, then the bone itself although
  // it is set again. Repeating the same father must not register the child a second time, which
  // the count below checks.
  EXPECT_EQ(CallFor(8156, o, {O(bone)}, Val::O).o, nullptr);
  EXPECT_EQ(CallFor(8156, o, {O(bone)}, Val::O).o, bone);
  EXPECT_EQ(AI_EvalFunc_OBJSetFather_C(o, bone), bone);
  const u32 w = plat::PtrToWord(o);
  i32 count = 0;
  // Counts by walking the used entries, because a plain lookup would find the first entry and miss
  // a duplicate.
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(&world_->st_BoneChildren); e < TAB_pst_KeyNext(&world_->st_BoneChildren); ++e)
    count += e->ul_Key == w;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CallFor(8150, o, {}, Val::O).o, bone);
  // The new father is not a bone. After this and the cut through 8157 the child must be gone from
  // the bone table as well, or a search there would still find it.
  EXPECT_EQ(AI_EvalFunc_OBJSetFather_C(o, other), bone);
  Call(8157, o);
  EXPECT_EQ(OBJ_GetFather(o), nullptr);
  EXPECT_EQ(TAB_KeyTable_FindIndex(&world_->st_BoneChildren, w), -1);
}

TEST_F(AiObj, GetChildrenWritesAtMostTheArraysDimension) {
  OBJ_tdst_GameObject* father = InWorld(Object());
  for (int i = 0; i < 3; ++i) AI_EvalFunc_OBJSetFather_C(InWorld(Object()), father);
  // Layout of a script array of two elements: 4 bytes for the dimension, two slots of 4 bytes, and
  // then 4 bytes that are not part of it. The guard value at offset 4 + 4 x 2 = 12 shows any write
  // past the second slot.
  u8 array[4 + 4 * 2 + 4] = {};
  const i32 dimension = 2;
  std::memcpy(array, &dimension, 4);
  const u32 guard = 0xDEADBEEFu;
  std::memcpy(array + 12, &guard, 4);
  struct Case {
    i32 max;
    i32 expected;
  } cases[] = {{0, 0}, {1, 1}, {10, 2}};
  // The smaller of the two limits holds. The father has three children, so a maximum of 10 gives
  // 2, the array's dimension, and a maximum of 1 gives 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    AI_gpst_ApplyGameObject = father;
    // The array goes in as a reference, which is not among the argument values the other tests
    // pass to Call. So the arguments are pushed and the function node is filled by hand, with the
    // row number looked up from the id as the interpreter needs it.
    AI_PushValueRef({AI_C_TypeRow_Int, array});
    AI_PushInt(c.max);
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[8159]), 0, 3};
    AI_EvalCat_Function(&node_[0]);
    EXPECT_EQ(aitest::PopResult(Val::I).i, c.expected);
    u32 after;
    std::memcpy(&after, array + 12, 4);
    EXPECT_EQ(after, guard);
  }
  // With room for 0 children the null buffer must not be written to.
  EXPECT_EQ(AI_FindChildren(father, nullptr, 0), 0);
}

// Identity and draw-mask words: set first, then clear; the other bits kept.
TEST_F(AiObj, IdentityAndDrawMaskSetThenClear) {
  OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_Reserved27);
  Call(8161, o, {I(static_cast<i32>(OBJ_C_IdentityFlag_Msg)), I(static_cast<i32>(OBJ_C_IdentityFlag_Reserved27))});
  EXPECT_EQ(o->ul_IdentityFlags, kExt | OBJ_C_IdentityFlag_Msg);
  EXPECT_EQ(AI_gi_StackLevel, 0);

  OBJ_tdst_GameObject* v = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_pst_GetVisual(v)->ul_DrawMask = 0x0F00F00Fu;
  Call(8177, v, {I(0x30), I(0x101)});
  // 0x0F00F00F with 0x30 set is 0x0F00F03F; clearing 0x101 then leaves 0x0F00F03E. Bit 0x100 was
  // not set to begin with, and clearing it must do no harm.
  EXPECT_EQ(OBJ_pst_GetVisual(v)->ul_DrawMask, (0x0F00F00Fu | 0x30u) & ~0x101u);
  Call(8177, v, {I(0x101), I(0x101)});  // cleared after being set
  EXPECT_EQ(OBJ_pst_GetVisual(v)->ul_DrawMask & 0x101u, 0u);
  OBJ_tdst_GameObject* bare = Object();
  Call(8177, bare, {I(0x30), I(0)});  // no visual: nothing
  EXPECT_EQ(AI_gi_StackLevel, 0);
}

// Turning about the world Y axis, a uniform scale, and the way back to the
// initial matrix.
TEST_F(AiObj, GlobalYTurnUniformScaleAndInitialPosition) {
  // The identity flag gives the object its initial matrix, which has to be there before the copy
  // below is written and before 8172 can go back to it.
  OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_HasInitialPos);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  m->T = {1, 2, 3};
  m->lType |= MATH_Ci_Translation;
  *OBJ_pst_GetInitialMatrix(o) = *m;
  Call(8110, o, {F(0.5f)});
  EXPECT_NEAR(m->I.x, std::cos(0.5f), 1e-5f);
  // Only the size of the Z part is checked, so the test does not fix the direction of the turn.
  EXPECT_NEAR(std::fabs(m->I.z), std::sin(0.5f), 1e-5f);
  EXPECT_NEAR(m->I.y, 0.0f, 1e-6f);
  ExpectVec(m->J, 0, 1, 0);  // the Y axis stays
  ExpectVec(m->T, 1, 2, 3);
  Call(8128, o, {F(2.5f)});
  MATH_tdst_Vector scale;
  MATH_GetScale(&scale, m);
  ExpectVec(scale, 2.5f, 2.5f, 2.5f, 1e-4f);
  ExpectVec(m->T, 1, 2, 3);
  // Back to the initial matrix.
  m->T = {7, 8, 9};
  Call(8172, o);
  ExpectVec(m->T, 1, 2, 3);
  ExpectVec(m->I, 1, 0, 0);
  EXPECT_EQ(AI_gi_StackLevel, 0);
}

// Hiding and deactivating a group acts on every member, not on the group's
// own object; a reinitialisation for reasons 254 and 255 runs reflexes 5
// then 4 of a scripted object.
TEST_F(AiObj, GroupsAndReinitialisation) {
  OBJ_tdst_GameObject* g = Object(kExt | OBJ_C_IdentityFlag_Group);
  OBJ_tdst_GameObject* m1 = Object();
  OBJ_tdst_GameObject* m2 = Object();
  // The group and its table are built by hand, with the members' pointers as keys. The test owns
  // this memory and frees it itself further down.
  auto* group = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
  auto* table = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
  TAB_KeyTable_Create(table, 4, 1.0f);
  for (auto* m : {m1, m2}) TAB_KeyTable_Add(table, plat::PtrToWord(m), 0);
  group->pst_AllObjects = table;
  g->pst_Behaviour->pst_Group = group;
  auto flag = [](OBJ_tdst_GameObject* o, u32 f) { return (o->ul_StatusFlags & f) != 0; };
  Call(15300, g, {I(1)});
  EXPECT_TRUE(flag(m1, OBJ_C_StatusFlag_NotDisplayed));
  EXPECT_TRUE(flag(m2, OBJ_C_StatusFlag_NotDisplayed));
  EXPECT_FALSE(flag(g, OBJ_C_StatusFlag_NotDisplayed));
  // Hiding and deactivating are separate: after 15300 the members are not displayed but also not
  // disabled. Both are undone by the same functions with 0.
  EXPECT_FALSE(flag(m1, OBJ_C_StatusFlag_Disabled));
  Call(15301, g, {I(1)});
  EXPECT_TRUE(flag(m1, OBJ_C_StatusFlag_Disabled));
  EXPECT_TRUE(flag(m2, OBJ_C_StatusFlag_Disabled));
  EXPECT_FALSE(flag(g, OBJ_C_StatusFlag_Disabled));
  Call(15300, g, {I(0)});
  Call(15301, g, {I(0)});
  EXPECT_FALSE(flag(m1, OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled));
  EXPECT_FALSE(flag(m2, OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled));
  EXPECT_EQ(AI_gi_StackLevel, 0);
  // The group is detached before it is freed, so that removing g in TearDown does not find a
  // pointer to released memory.
  g->pst_Behaviour->pst_Group = nullptr;
  TAB_Table_Destroy(table);
  MEM_Free(table);
  MEM_Free(group);

  auto inst = Script({"end"}, {"", "", "", "", "const int 4\nfunc 4097\nend", "const int 5\nfunc 4097\nend"});
  OBJ_tdst_GameObject* s = Scripted(inst[0]);
  // Reasons 254 and 255 run the reflexes, and 253 and 1 must not. The list is emptied for each
  // reason, so an earlier run cannot make a later one pass.
  for (auto [reason, ran] : {std::pair{254, true}, {255, true}, {253, false}, {1, false}}) {
    g_values.clear();
    Call(8114, s, {I(reason)});
    EXPECT_EQ(g_values, ran ? std::vector<i32>({5, 4}) : std::vector<i32>{}) << reason;
  }
}

// Graphics shared from a source visual (its material only where the object
// has none), dropped with a null source; materials taken from a source, a
// multi-material's sub-material by the index modulo its count.
TEST_F(AiObj, SharedGraphicsAndMaterialsFromAnotherObject) {
  GRO_InitTypeTable();
  // Six materials in one block: 0 is the object's own graphic, 1 and 2 are the source's shape and
  // material, and 3 to 5 become sub-materials. As they share one allocation, none may be freed
  // singly; the reference count of 5 keeps each clear of 0.
  auto* gro = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(6 * sizeof(GRO_tdst_SingleMaterial)));
  for (i32 i = 0; i < 6; ++i) {
    GRO_Init(&gro[i].st_Header, GRO_Cl_SingleMaterial);
    gro[i].st_Header.l_RefCount = 5;  // never released to nothing here
  }
  GRO_tdst_Object* own = &gro[0].st_Header;
  GRO_tdst_Object* shape = &gro[1].st_Header;
  GRO_tdst_Object* material = &gro[2].st_Header;
  OBJ_tdst_GameObject* o = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* src = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_pst_GetVisual(o)->pst_GraphicObject = own;
  OBJ_pst_GetVisual(src)->pst_GraphicObject = shape;
  OBJ_pst_GetVisual(src)->pst_Material = material;
  Call(8190, o, {O(src)});
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_GraphicObject.get(), shape);
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Material.get(), material);
  // The pointers above were assigned directly and changed no count, so what is seen here comes
  // from 8190: the old graphic goes from 5 to 4, and the two taken over go from 5 to 6. The null
  // source below gives them back to 5.
  EXPECT_EQ(own->l_RefCount, 4);
  EXPECT_EQ(shape->l_RefCount, 6);
  EXPECT_EQ(material->l_RefCount, 6);
  EXPECT_EQ(OBJ_pst_GetVisual(src)->pst_GraphicObject.get(), shape);  // the source keeps its own
  Call(8190, o, {aitest::W(0)});
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_GraphicObject.get(), nullptr);
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Material.get(), nullptr);
  EXPECT_EQ(shape->l_RefCount, 5);
  EXPECT_EQ(material->l_RefCount, 5);

  // Sub-materials 3, 4, 5 of a multi-material.
  auto* multi = static_cast<GRO_tdst_MultiMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_MultiMaterial)));
  auto* slots = static_cast<P32<GRO_tdst_SingleMaterial>*>(MEM_AllocZeroed(3 * sizeof(P32<GRO_tdst_SingleMaterial>)));
  GRO_Init(&multi->st_Header, GRO_Cl_MultiMaterial);
  multi->st_Header.l_RefCount = 5;
  for (i32 i = 0; i < 3; ++i) slots[i] = &gro[3 + i];
  multi->l_NbSubMaterials = 3;
  multi->dpst_SubMaterial = slots;
  OBJ_pst_GetVisual(src)->pst_Material = &multi->st_Header;
  OBJ_tdst_GameObject* body = Object();
  ASSERT_NE(body->pst_Body.get(), nullptr);
  // The body keeps the material as a 32-bit word in ul_DisplayParam, so it is turned back into a
  // pointer for the comparison.
  auto runtime = [&] { return plat::WordToPtr<GRO_tdst_Object>(body->pst_Body->ul_DisplayParam); };
  Call(8158, body, {O(src), I(7)});
  // 7 modulo 3 is 1, and sub-material 1 is gro[3 + 1]. An index of -1 is not taken modulo the
  // count; it removes the material.
  EXPECT_EQ(runtime(), &gro[4].st_Header);  // 7 modulo 3
  Call(8158, body, {O(src), I(-1)});
  EXPECT_EQ(runtime(), nullptr);
  OBJ_pst_GetVisual(src)->pst_Material = material;
  Call(8158, body, {O(src), I(2)});  // a single material as it is
  EXPECT_EQ(runtime(), material);
  Call(8158, body, {O(body), I(2)});  // a source without a visual: kept
  EXPECT_EQ(runtime(), material);
  EXPECT_EQ(AI_gi_StackLevel, 0);

  // The visuals still point into the blocks freed below. The pointers are cleared first, as
  // TearDown removes both objects after that memory is gone.
  for (auto* x : {o, src}) {
    OBJ_pst_GetVisual(x)->pst_GraphicObject = nullptr;
    OBJ_pst_GetVisual(x)->pst_Material = nullptr;
  }
  MEM_Free(slots);
  MEM_Free(multi);
  MEM_Free(gro);
}

// The two-bone solution takes its bones and lengths in script order: middle,
// root, length middle-to-end, length root-to-middle.
TEST_F(AiObj, SolvingTwoBonesTakesTheLengthsInOrder) {
  // Builds the same three positions anew each time, since solving changes the matrices. The script
  // call, the direct call and the one with swapped lengths thus all start alike.
  auto chain = [&] {
    std::vector<OBJ_tdst_GameObject*> c = {Object(), Object(), Object()};  // end, middle, root
    const MATH_tdst_Vector at[3] = {{0.5f, 0.25f, 3.0f}, {0, 0.1f, 1.75f}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
      OBJ_pst_GetAbsoluteMatrix(c[i])->T = at[i];
      OBJ_pst_GetAbsoluteMatrix(c[i])->lType |= MATH_Ci_Translation;
    }
    return c;
  };
  auto byScript = chain();
  Call(8259, byScript[0], {O(byScript[1]), O(byScript[2]), F(1.25f), F(2.0f)});
  EXPECT_EQ(AI_gi_StackLevel, 0);
  auto direct = chain();
  AI_SolveIK(direct[0], direct[1], direct[2], 1.25f, 2.0f);
  auto swapped = chain();
  // A control: if swapping the lengths gave the same pose, the comparison with the direct call
  // would prove nothing about their order. It is enough that one axis or position differs by more
  // than 1e-4.
  AI_SolveIK(swapped[0], swapped[1], swapped[2], 2.0f, 1.25f);
  bool differs = false;
  for (int i = 1; i < 3; ++i) {
    const MATH_tdst_Matrix& a = *OBJ_pst_GetAbsoluteMatrix(byScript[i]);
    const MATH_tdst_Matrix& b = *OBJ_pst_GetAbsoluteMatrix(direct[i]);
    const MATH_tdst_Matrix& w = *OBJ_pst_GetAbsoluteMatrix(swapped[i]);
    for (auto [x, y, z] : {std::tuple{a.I, b.I, w.I}, {a.J, b.J, w.J}, {a.K, b.K, w.K}, {a.T, b.T, w.T}}) {
      // The tolerance is 0, since the handler and the direct call are expected to run the same
      // solver with the same input.
      ExpectVec(x, y.x, y.y, y.z, 0.0f);
      differs = differs || std::fabs(x.x - z.x) + std::fabs(x.y - z.y) + std::fabs(x.z - z.z) > 1e-4f;
    }
  }
  EXPECT_TRUE(differs);  // the lengths swapped would show
}

TEST_F(AiObj, VisualLinks) {
  OBJ_tdst_GameObject* o = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* fromData = Object();
  OBJ_tdst_GameObject* linked = Object();
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  // A link written straight into the visual, with no flag bits set, counts as coming from loaded
  // data. The script's attempt to replace it must have no effect, so the getter still returns
  // fromData.
  v->pst_RefObject1 = fromData;
  v->uc_VisualFlags = 0;
  Call(8186, o, {O(linked)});
  EXPECT_EQ(CallFor(8187, o, {}, Val::O).o, fromData);
  v->pst_RefObject1 = nullptr;
  AI_EvalFunc_OBJSetVisualLink_C(o, linked);
  EXPECT_EQ(AI_EvalFunc_OBJGetVisualLink_C(o), linked);
  // Setting a link from a script also sets the two bits of 0x18. They mark the link as the
  // script's own, which is what allows the next call to replace it.
  EXPECT_EQ(v->uc_VisualFlags & 0x18, 0x18);
  AI_EvalFunc_OBJSetVisualLink_C(o, fromData);  // a script's link may be replaced
  EXPECT_EQ(AI_EvalFunc_OBJGetVisualLink_C(o), fromData);
  // The second link of an animated object is overwritten in every case.
  OBJ_tdst_GameObject* a = Object(kBase | OBJ_C_IdentityFlag_Anims);
  ASSERT_NE(OBJ_pst_GetAnim(a), nullptr);
  OBJ_pst_GetAnim(a)->pst_RefObject2 = fromData;
  Call(8193, a, {O(linked)});
  EXPECT_EQ(CallFor(8194, a, {}, Val::O).o, linked);
  EXPECT_EQ(AI_EvalFunc_OBJGetVisualLink2_C(a), linked);
  // Refresh and value words.
  v->uc_VisualFlags = 0x40;
  Call(8188, o);
  // The refresh clears 0x40 and sets 0x08. The same change is expected from 8192, which also
  // writes its value into the words of aul_Zero2.
  EXPECT_EQ(v->uc_VisualFlags, 0x08);
  v->uc_VisualFlags = 0x40;
  Call(8192, o, {I(0x11223344)});
  EXPECT_EQ(v->uc_VisualFlags, 0x08);
  EXPECT_EQ(v->aul_Zero2[0], 0x11223344u);
  EXPECT_EQ(v->aul_Zero2[2], 0x11223344u);
  // The state of one visual copied to another.
  OBJ_tdst_GameObject* t = Object(kBase | OBJ_C_IdentityFlag_Visu);
  v->uc_VisualFlags = 0x4F;
  Call(8191, t, {O(o)});
  // The copy takes over 0x4F and adds 0x10, giving 0x5F, so the flag byte is not an exact
  // duplicate of the source's.
  EXPECT_EQ(OBJ_pst_GetVisual(t)->uc_VisualFlags, 0x5F);
  EXPECT_EQ(OBJ_pst_GetVisual(t)->aul_Zero2[1], 0x11223344u);
  // Neither part: nothing.
  OBJ_tdst_GameObject* bare = Object();
  Call(8186, bare, {O(linked)});
  EXPECT_EQ(AI_EvalFunc_OBJGetVisualLink_C(bare), nullptr);
}

TEST_F(AiObj, HierarchyFunctionsWithoutTheirParts) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* father = Object();
  // The object has a father, but the father has none. The two-bone solution needs both levels, so
  // 8258 must leave the matrix as it is, byte for byte.
  AI_EvalFunc_OBJSetFather_C(o, father);
  // Without a grandfather nothing is solved.
  const MATH_tdst_Matrix m = *OBJ_pst_GetAbsoluteMatrix(o);
  Call(8258, o);
  EXPECT_EQ(std::memcmp(&m, OBJ_pst_GetAbsoluteMatrix(o), sizeof m), 0);
  // Modifiers of a type the object does not have: nothing.
  Call(8173, o, {I(15), I(-1), I(1)});
  // The handler and the C routine get the same three values. Neither may touch the object, and the
  // reader 8480 still has to deliver a vector, here zero.
  AI_EvalFunc_OBJSetModifierInactive_C(o, 15, -1, 1);
  ExpectVec(CallFor(8480, o, {}, Val::V).v, 0, 0, 0);
  EXPECT_EQ(OBJ_GetWindReceiver(nullptr), nullptr);
  EXPECT_EQ(OBJ_GetFather(nullptr), nullptr);
  Call(8178, o);
  Call(15303, o, {I(0), O(nullptr)});
  AI_EvalFunc_OBJSetMaterialFromObject_C(o, nullptr, -1);
  EXPECT_EQ(o->pst_Body->ul_DisplayParam, 0u);
}

TEST_F(AiObj, TheCobSetMarkAndTheVisualFlagByte) {
  // The mark: identity 0x100 and the value 2 in the cob set's first free
  // byte (the third byte of a cob set file).
  OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_Visu);
  OBJ_EnsureBehaviourParts(o);
  EXPECT_EQ(AI_EvalFunc_OBJHasFlag2_C(o), 0);  // no collision record
  COL_tdst_CobSet* set = COL_CreateCobSet(o);
  ASSERT_NE(set, nullptr);
  // The value is compared as a whole and not tested as a bit: 3 and 6 contain the bit of 2 and
  // still give 0. The second byte does not count, and without the Cobs identity bit even the right
  // value gives 0.
  const struct {
    u32 identity;
    u8 byte2, byte3;
    i32 expect;
  } marks[] = {{OBJ_C_IdentityFlag_Cobs, 2, 0, 1}, {0, 2, 0, 0},         {OBJ_C_IdentityFlag_Cobs, 0, 2, 0},
               {OBJ_C_IdentityFlag_Cobs, 3, 0, 0}, {OBJ_C_IdentityFlag_Cobs, 6, 0, 0}};
  for (const auto& m : marks) {
    SCOPED_TRACE(testing::Message() << m.identity << " " << int(m.byte2) << " " << int(m.byte3));
    // Replaces just the Cobs bit and keeps the object's other identity bits, so each row sees the
    // same object apart from the mark.
    o->ul_IdentityFlags = (o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Cobs) | m.identity;
    set->uc_Byte2 = m.byte2;
    set->uc_Byte3 = m.byte3;
    EXPECT_EQ(AI_EvalFunc_OBJHasFlag2_C(o), m.expect);
  }
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Cobs;
  EXPECT_EQ(AI_EvalFunc_OBJHasFlag2_C(nullptr), 0);

  // The visual flag byte: set, then clear, only with a visual; the
  // uncounted bit stays the engine's.
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  ASSERT_NE(v, nullptr);
  v->uc_VisualFlags = 0x08;
  AI_EvalFunc_OBJSetVisualFlags_C(o, 0, 8);
  EXPECT_EQ(v->uc_VisualFlags, 0x00);
  // Setting comes first: 0x08 with 0x18 set is 0x18, and clearing 0x10 leaves 0x08.
  AI_EvalFunc_OBJSetVisualFlags_C(o, 0x18, 0x10);  // both: cleared
  EXPECT_EQ(v->uc_VisualFlags, 0x08);
  AI_EvalFunc_OBJSetVisualFlags_C(o, 0x181, 0);  // above the byte: dropped
  // Of 0x181 just the lowest bit gets in: 0x08 becomes 0x09, and 0x100 and 0x80 leave no trace.
  EXPECT_EQ(v->uc_VisualFlags, 0x09);
  AI_EvalFunc_OBJSetVisualFlags_C(o, 0, -1);
  EXPECT_EQ(v->uc_VisualFlags, 0x00);
  v->uc_VisualFlags = OBJ_C_VisualFlag_Uncounted | 0x08;
  AI_EvalFunc_OBJSetVisualFlags_C(o, 0, 0xFF);
  // Even a clear mask of 0xFF leaves the uncounted bit standing, so a script cannot change it.
  EXPECT_EQ(v->uc_VisualFlags, OBJ_C_VisualFlag_Uncounted);
  v->uc_VisualFlags = 0;
  OBJ_tdst_GameObject* plain = Object();
  AI_EvalFunc_OBJSetVisualFlags_C(plain, 8, 0);
  AI_EvalFunc_OBJSetVisualFlags_C(nullptr, 8, 0);
  // Identity 0x4000 alone is not enough: the visual record must be there.
  plain->ul_IdentityFlags |= OBJ_C_IdentityFlag_Visu;
  AI_EvalFunc_OBJSetVisualFlags_C(plain, 8, 0);
  // The bit was set by hand with no visual record behind it. It is taken off again so that the
  // object's identity fits its parts when TearDown removes it.
  plain->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
}

TEST_F(AiObj, ObjectFunctionsResetTheAppliedPair) {
  OBJ_tdst_GameObject* self = Object();
  OBJ_tdst_GameObject* other = Object();
  AI_gpst_CurrentGameObject = self;
  // The call acts on other, then makes the current object the applied one again. The next node of
  // a script thus works on the script's own object unless it names another.
  Call(8140, other, {I(1), I(0)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, self);
  EXPECT_EQ(other->uc_Marks & 1, 1);
  // The current-object getter and the destroyed test leave it.
  AI_gpst_ApplyGameObject = other;
  EXPECT_EQ(CallFor(8112, other, {}, Val::O).o, self);
  EXPECT_EQ(AI_gpst_ApplyGameObject, other);
  CallFor(8179, other, {O(self)}, Val::I);
  EXPECT_EQ(AI_gpst_ApplyGameObject, other);
}

}  // namespace

}  // namespace ai_obj_test
