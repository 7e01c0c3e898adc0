/*
 * Tests of the frame step, the main loop, the game step and the per-world update, mostly through
 * the order of the named steps they report. The engine passes a step's name to
 * ENG_gpfn_StepObserver; the fixture points that at Record, which appends it to g_steps, and a
 * test compares the list or counts names in it. Tests that need something to happen in the middle
 * of a frame install RecordAndAct and a g_onStep hook. The state is global, so SetUp resets it,
 * and tests that look at frames one by one clear g_steps between them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/bigfile/bigfile.h"
#include "app/app.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "platform/p32.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"

namespace main_loop_test {

namespace {

// A global because the observer is a plain function pointer and cannot carry the fixture with it.
std::vector<std::string> g_steps;
void Record(const char* step) { g_steps.push_back(step); }

// What the frame step does when the recording hook sees a step.
void (*g_onStep)(const std::string&) = nullptr;
// The step is recorded before the hook acts, so it is in the list whatever the hook does. Hooks
// are plain function pointers too, so they cannot capture.
void RecordAndAct(const char* step) {
  g_steps.push_back(step);
  if (g_onStep) g_onStep(step);
}

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_steps.clear();
    g_onStep = nullptr;
    APP_gi_ErrorCode = 0;
    ENG_gb_LoopRunning = 0;
    ENG_gb_Quit = 0;
    ENG_gb_Pause = 0;
    ENG_gb_Paused = 0;
    ENG_gb_FirstFrame = 0;
    WOR_gb_ResetRequest = 0;
    WOR_gb_ListMerged = 0;
    WOR_gc_PendingWorld = 255;
    WOR_InitWorldTable();
    // No bigfile: the first world the loop loads is none, whatever an
    // earlier test of the process left open.
    BIG_Close();
    // The step functions are replaceable pointers; they are put back to the engine's own in case
    // an earlier test of the process changed them.
    ENG_gpfn_GameStep = ENG_GameStep;
    ENG_gpfn_PreStep = ENG_PreStepCallback;
    ENG_gpfn_Display = ENG_DisplayCallback;
    GDI_gpst_MainDisplayData = &display_;
    // Installed last, so that the set-up's own calls are not recorded.
    ENG_gpfn_StepObserver = Record;
  }
  void TearDown() override {
    // Detached before the worlds are closed, so that closing them records nothing.
    ENG_gpfn_StepObserver = nullptr;
    // The display context dies with the fixture, right after this function; the engine must not
    // keep a pointer to it.
    GDI_gpst_MainDisplayData = nullptr;
    WOR_CloseAllWorlds();
    WOR_gc_PendingWorld = 255;
    APP_gi_ErrorCode = 0;
    ENG_gb_Pause = 0;
    ENG_gb_Paused = 0;
  }
  size_t Count(const std::string& step) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& s : g_steps) n += s == step;
    return n;
  }

  // A display context with the PC driver, so frames begin and end through
  // its driver table.
  static GDI_tdst_DisplayData* MakeDisplay() {
    GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd);
    return dd;
  }
  // GoogleTest runs TearDown before it destroys the fixture, so the worlds are closed while the
  // display context still exists.
  ~MainLoop() override { GDI_DestroyDisplayData(dd_); }

  // Has to stay declared before display_: members are initialised in the order of declaration, and
  // display_ is bound to what this points at.
  GDI_tdst_DisplayData* const dd_ = MakeDisplay();
  GDI_tdst_DisplayData& display_ = *dd_;
};

TEST_F(MainLoop, FrameStepRunsItsStepsInOrder) {
  // No world is in the table, so no per-world step shows up. AI_ClearDestroyedObjects is reported
  // from inside the game step.
  ENG_FrameStep();
  std::vector<std::string> expected = {
      "PumpMessages", "TIM_Update",    "PreStep",
      "MenuUpdate",   "IGM_Update",    "GameStep",
      "AI_ClearDestroyedObjects",  "Display",       "TextureUpkeep",
      "SND_fn_lUpdateBankLoading",     "WOR_FlushDeferredDeletions"};
  EXPECT_EQ(g_steps, expected);
}

TEST_F(MainLoop, WithoutADisplayContextNothingIsDrawnNorAnimated) {
  // Only the two drawing steps depend on the display context; the game step still has to run.
  GDI_gpst_MainDisplayData = nullptr;
  ENG_FrameStep();
  EXPECT_EQ(Count("Display"), 0u);
  EXPECT_EQ(Count("TextureUpkeep"), 0u);
  EXPECT_EQ(Count("GameStep"), 1u);
}

TEST_F(MainLoop, PauseRequestSkipsTheGameStepAndIsEnteredAndLeftOnce) {
  ENG_gb_Pause = 1;
  ENG_FrameStep();
  ASSERT_FALSE(g_steps.empty());
  // The request is looked at before anything else in the frame, even before the message pump.
  EXPECT_EQ(g_steps.front(), "PauseEntry");
  EXPECT_EQ(Count("GameStep"), 0u);
  EXPECT_EQ(Count("Display"), 1u);  // the pump, menus and display go on
  EXPECT_EQ(ENG_gb_Paused, 1);

  g_steps.clear();
  // The request is still set, but the pause has already been entered, so the second paused frame
  // reports neither entry nor exit.
  ENG_FrameStep();
  EXPECT_EQ(Count("PauseEntry"), 0u);
  EXPECT_EQ(Count("PauseExit"), 0u);

  g_steps.clear();
  ENG_gb_Pause = 0;
  ENG_FrameStep();
  EXPECT_EQ(Count("PauseEntry"), 0u);
  EXPECT_EQ(Count("GameStep"), 1u);
  // Leaving the pause comes at the very end: the frame that drops the request already runs its
  // game step and then reports the exit.
  EXPECT_EQ(g_steps.back(), "PauseExit");
  EXPECT_EQ(ENG_gb_Paused, 0);
}

TEST_F(MainLoop, PauseRequestedDuringThePumpStartsAtTheNextFrame) {
  ENG_gpfn_StepObserver = RecordAndAct;
  // The pump runs after the frame's entry check. The request therefore skips this frame's game
  // step at once, but the pause is entered only at the start of the next frame.
  g_onStep = [](const std::string& s) {
    if (s == "PumpMessages") ENG_gb_Pause = 1;
  };
  ENG_FrameStep();
  EXPECT_EQ(Count("PauseEntry"), 0u);
  EXPECT_EQ(Count("GameStep"), 0u);
  g_onStep = nullptr;
  g_steps.clear();
  ENG_FrameStep();
  EXPECT_EQ(g_steps.front(), "PauseEntry");
}

TEST_F(MainLoop, PauseSetAndWithdrawnInOnePumpDoesNothing) {
  ENG_gpfn_StepObserver = RecordAndAct;
  g_onStep = [](const std::string& s) {
    if (s == "PumpMessages") {
      // Only the value left when the pump ends counts, so both frames run their game step.
      ENG_gb_Pause = 1;
      ENG_gb_Pause = 0;
    }
  };
  ENG_FrameStep();
  ENG_FrameStep();
  EXPECT_EQ(Count("PauseEntry"), 0u);
  EXPECT_EQ(Count("PauseExit"), 0u);
  EXPECT_EQ(Count("GameStep"), 2u);
}

TEST_F(MainLoop, ResetRequestIsAppliedBeforeTheInputStep) {
  WOR_gb_ResetRequest = 1;
  ENG_FrameStep();
  // The first four steps are enough: without the request, PreStep would directly follow
  // TIM_Update.
  std::vector<std::string> head(g_steps.begin(), g_steps.begin() + 4);
  std::vector<std::string> expected = {"PumpMessages", "TIM_Update", "ApplyWorldListChanges",
                                       "PreStep"};
  EXPECT_EQ(head, expected);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
}

TEST_F(MainLoop, AnExitCodeSetDuringAFrameEndsTheLoopAfterThatFrame) {
  ENG_gpfn_StepObserver = RecordAndAct;
  // Static because the hook cannot capture, and zeroed on the next line so that repeated runs in
  // one process count from the start.
  static int pumps;
  pumps = 0;
  g_onStep = [](const std::string& s) {
    // The counter goes up only on the pump step, because && skips the increment for other names.
    if (s == "PumpMessages" && ++pumps == 3) APP_gi_ErrorCode = 1002;
  };
  // Differs from the 255 that SetUp stores, so the check below proves that the loop put 255 back.
  WOR_gc_PendingWorld = 254;
  ENG_MainLoop();
  EXPECT_EQ(Count("PumpMessages"), 3u);
  EXPECT_EQ(Count("WOR_FlushDeferredDeletions"), 3u);  // the third frame ran to its end
  EXPECT_EQ(Count("LoadFirstWorld"), 1u);
  EXPECT_EQ(g_steps.front(), "LoadFirstWorld");
  EXPECT_EQ(WOR_gc_PendingWorld, 255);
  EXPECT_EQ(ENG_gb_LoopRunning, 0);
}

TEST_F(MainLoop, QuitEndsTheLoopAfterTheFrame) {
  ENG_gpfn_StepObserver = RecordAndAct;
  g_onStep = [](const std::string& s) {
    if (s == "PumpMessages") {
      EXPECT_EQ(ENG_gb_LoopRunning, 1);
      // Set in the first pump; the frame is still finished, as the flush count below shows, and no
      // second one starts.
      ENG_gb_Quit = 1;
    }
  };
  ENG_MainLoop();
  EXPECT_EQ(Count("PumpMessages"), 1u);
  EXPECT_EQ(Count("WOR_FlushDeferredDeletions"), 1u);
  EXPECT_EQ(ENG_gb_LoopRunning, 0);
}

// A world with one bound view that has a callback, and one that has none.
struct TestWorld {
  WOR_tdst_World world{};
  WOR_tdst_View views[2]{};
  explicit TestWorld(GDI_tdst_DisplayData* dd) {
    views[0].pst_DisplayData = dd;
    views[0].pfn_Callback = [](WOR_tdst_View*) { g_steps.push_back("View"); };
    views[1].pst_DisplayData = nullptr;
    views[1].pfn_Callback = [](WOR_tdst_View*) { g_steps.push_back("UnboundView"); };
    // The world points at the array in this same object, so a TestWorld must stay where it was
    // built and not be copied.
    world.dst_View = views;
    world.ul_NbViews = 2;
  }
};

// World records are engine records (the world table keeps them in 4-byte
// words): they come from the engine allocator.
class EngineWorld {
 public:
  // The memory comes from the engine allocator and the object is built into it, so the destructor
  // has to call ~TestWorld itself and then MEM_Free. Do not copy an EngineWorld, as both copies
  // would free the same block.
  explicit EngineWorld(GDI_tdst_DisplayData* dd)
      : w_(new (Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(TestWorld))) TestWorld(dd)) {}
  ~EngineWorld() {
    w_->~TestWorld();
    MEM_Free(w_);
  }
  TestWorld* operator->() const { return w_; }

 private:
  TestWorld* w_;
};

TEST_F(MainLoop, PerWorldUpdateRunsItsStepsInOrder) {
  EngineWorld w(&display_);
  // Requests for one-off work: the update must do the sorting and clear both flags, which is
  // checked below.
  w->world.b_AISortPending = 1;
  w->world.b_BroadPhaseDirty = 1;
  ENG_gb_FirstFrame = 1;
  WOR_UpdateWorld(&w->world);
  // OBJ_UpdateWorldHierarchy is there twice on purpose: before the dynamics, and again once the
  // collisions are handled, because objects may have moved.
  std::vector<std::string> expected = {
      "WOR_UpdateWorld",          "WOR_SortAITable",
      "COL_BroadPhaseSort",       "MDF_ApplyFrameStartModifiers",
      "COL_BroadPhaseUpdate",     "EVE_UpdateWorld",
      "ANI_UpdateWorldActions",   "AI_RunWorldObjects",
      "OBJ_UpdateWorldHierarchy", "DYN_UpdateWorld",
      "COL_WorldCollisionPass",   "COL_WorldSweptCollision",
      "DYN_ProcessCollisionReports", "OBJ_UpdateWorldHierarchy",
      "AI_RunReflexAll",          "MDF_ApplyWorldModifiers",
      "ANI_RefreshWorldSkeletons", "OBJ_UpdateBoneChildren",
      "ViewCallback",             "View",
      "MDF_UnapplyFrameEndModifiers"};
  EXPECT_EQ(g_steps, expected);
  EXPECT_EQ(w->world.b_AISortPending, 0);
  EXPECT_EQ(w->world.b_BroadPhaseDirty, 0);
  EXPECT_EQ(WOR_gpst_CurrentWorld, &w->world);
}

TEST_F(MainLoop, GameStepUpdatesOnlyActiveWorldsAndSortsTheBroadPhaseOnce) {
  EngineWorld active(&display_), inactive(&display_);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(&inactive->world), 0);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(&inactive->world), 0);
  TAB_KeyTable_Remove(&WOR_gst_WorldTable, plat::PtrToWord(&inactive->world));  // a hole
  // The last argument is the value stored with the world: 1 marks it active, and a world with 0 is
  // skipped.
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(&active->world), 1);
  ENG_gb_FirstFrame = 1;
  ENG_GameStep(nullptr);
  EXPECT_EQ(Count("WOR_UpdateWorld"), 1u);
  EXPECT_EQ(WOR_gpst_CurrentWorld, &active->world);
  EXPECT_EQ(Count("COL_BroadPhaseSort"), 1u);
  EXPECT_EQ(g_steps.back(), "AI_ClearDestroyedObjects");
  EXPECT_EQ(ENG_gb_FirstFrame, 0);

  // The first game step cleared ENG_gb_FirstFrame, so the second must not sort again.
  g_steps.clear();
  ENG_GameStep(nullptr);
  EXPECT_EQ(Count("COL_BroadPhaseSort"), 0u);
}

TEST_F(MainLoop, GameStepAppliesWorldChangesBeforeTheWorlds) {
  // A reset request puts the list changes first, with or without a merge; a merge alone goes
  // straight to the start reflexes. Both flags must be used up either way.
  struct Case {
    i32 merged, reset;
    const char* first;
  } cases[] = {
      {1, 1, "ApplyWorldListChanges"},
      {0, 1, "ApplyWorldListChanges"},
      {1, 0, "RunInitReflexes"},
  };
  EngineWorld w(&display_);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(&w->world), 1);
  for (const Case& c : cases) {
    g_steps.clear();
    WOR_gb_ListMerged = c.merged;
    WOR_gb_ResetRequest = c.reset;
    ENG_GameStep(nullptr);
    ASSERT_FALSE(g_steps.empty());
    EXPECT_EQ(g_steps.front(), c.first) << c.merged << c.reset;
    EXPECT_EQ(WOR_gb_ListMerged, 0);
    EXPECT_EQ(WOR_gb_ResetRequest, 0);
  }
}

// The start reflexes after a world change run once, and after a reset pass
// only while the main loop runs (a reset asked for outside it, as a tool
// does, leaves them to the caller).
TEST_F(MainLoop, AWorldChangeRunsTheStartReflexesOnce) {
  // Of the two cases without a reset, both run the reflexes once. With a reset it depends on the
  // loop flag: {1, 0, 1} gives one run and {0, 0, 1} none.
  struct Case {
    i32 loop, merged, reset;
    size_t runs;
  } cases[] = {
      {1, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 0}, {0, 1, 1, 0}, {0, 1, 0, 1},
  };
  EngineWorld w(&display_);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(&w->world), 1);
  for (const Case& c : cases) {
    g_steps.clear();
    // Set by hand, since the test calls the game step without ENG_MainLoop.
    ENG_gb_LoopRunning = c.loop;
    WOR_gb_ListMerged = c.merged;
    WOR_gb_ResetRequest = c.reset;
    ENG_GameStep(nullptr);
    EXPECT_EQ(Count("RunInitReflexes"), c.runs) << c.loop << c.merged << c.reset;
    EXPECT_EQ(ENG_gb_LoopRunning, c.loop);
    // Nothing left for the next frame.
    g_steps.clear();
    ENG_GameStep(nullptr);
    EXPECT_EQ(Count("RunInitReflexes"), 0u);
  }
  // TearDown does not reset this flag, so it is put back here.
  ENG_gb_LoopRunning = 0;
}

TEST_F(MainLoop, DisplayAttachesTheDisplayedWorldOnlyWhenItChanges) {
  EngineWorld a(&display_), b(&display_);
  std::snprintf(a->world.sz_Name, sizeof(a->world.sz_Name), "SuperWorld 0");
  std::snprintf(b->world.sz_Name, sizeof(b->world.sz_Name), "SuperWorld 1");

  ENG_SelectDisplayWorld(&display_);  // nothing to show
  EXPECT_EQ(Count("GDI_AttachWorld"), 0u);

  WOR_gpst_DisplayedWorld = &a->world;
  ENG_SelectDisplayWorld(&display_);
  // The second call sees the same world under the same name and must not attach it again.
  ENG_SelectDisplayWorld(&display_);
  EXPECT_EQ(Count("GDI_AttachWorld"), 1u);
  EXPECT_EQ(display_.pst_World, &a->world);

  // The world's address is the same as before; only the name tells that it changed.
  std::snprintf(a->world.sz_Name, sizeof(a->world.sz_Name), "SuperWorld 2");  // renamed
  ENG_SelectDisplayWorld(&display_);
  EXPECT_EQ(Count("GDI_AttachWorld"), 2u);

  // Forces one attach although nothing changed, and is cleared by the call that serves it.
  WOR_gb_ForceDisplayAttach = 1;
  ENG_SelectDisplayWorld(&display_);
  EXPECT_EQ(Count("GDI_AttachWorld"), 3u);
  EXPECT_EQ(WOR_gb_ForceDisplayAttach, 0);

  WOR_gpst_DisplayedWorld = &b->world;
  ENG_SelectDisplayWorld(&display_);
  EXPECT_EQ(Count("GDI_AttachWorld"), 4u);
  EXPECT_EQ(display_.pst_World, &b->world);

  // A name that fills all 60 characters of its field is remembered whole.
  std::memset(b->world.sz_Name, 'W', sizeof(b->world.sz_Name));
  ENG_SelectDisplayWorld(&display_);
  ENG_SelectDisplayWorld(&display_);
  ENG_SelectDisplayWorld(&display_);
  EXPECT_EQ(Count("GDI_AttachWorld"), 5u);
}

}  // namespace

namespace {

// 0x100 has a zero low byte and gives 1; 0xFF00FF has 0xFF there and gives 0, whatever the upper
// bytes hold.
TEST(EngineHelpers, InputCodeTestComparesTheLowByteWithZero) {
  struct {
    u32 code;
    i32 expected;
  } cases[] = {{0x100, 1}, {0, 1}, {1, 0}, {0xFF00FF, 0}, {0xFFFFFF00u, 1}};
  for (const auto& c : cases) EXPECT_EQ(INO_IsCode(c.code), c.expected) << c.code;
}

}  // namespace

}  // namespace main_loop_test
