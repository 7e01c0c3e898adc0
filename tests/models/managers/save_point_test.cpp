// The save point: its trigger message, the steps that fire the checkpoint
// zone, raise the rewind time and wait for the world change, the save
// question of the in-game interface, and the two procedures.
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_obj.h"
#include "models/managers/interface_world.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/save_point/save_point.h"

namespace save_point_test {

namespace {

using ifacetest::InterfaceWorld;

constexpr u32 kPointModel = 0x6E400030u, kPointVars = 0x6E400031u, kPointInstance = 0x6E400032u;
constexpr u32 kQuiet = 0x4000;

class SavePointWorld : public InterfaceWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = InterfaceWorld::ExtraFunctions();
    for (u32 k : {SAVEPOINT_C_Watch, SAVEPOINT_C_Steps}) keys.push_back(k);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    InterfaceWorld::AddFiles(b);
    aitool::Vars v;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SAVEPOINT_gst_Model,
                                                       {{"ul_Trigger", {110}}, {"i_SaveNumber", {3}},
                                                        {"i_SaveGroup", {2}}}),
                                   &v, &error))
        << error;
    b.AddFile(kPointVars, aitool::VarsFile(v));
    b.AddFile(kPointModel, aitool::ModelFile({{kPointVars, ".ova"}}));
    b.AddFile(kPointInstance, aitool::InstanceFile(kPointModel, 0));
  }
  void SetUp() override {
    InterfaceWorld::SetUp();
    WOR_gpst_CurrentWorld = World();
    point_ = Scripted(kPointInstance);
    AI_EvalFunc_MSGActivate_C(point_);
    point_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
    zone_ = Loose();
    IntOf(menu_, menus::kVoice) = -1;
    WorldChangeDone(true);
    calls_.Clear();
  }

  i32& Word(u32 at) { return IntOf(point_, at); }
  void WorldChangeDone(bool done) { IntOf(global_, 560) = done ? -1 : 3; }
  // One frame of the steps on track 2; the step reached.
  i32 Frame() {
    EXPECT_EQ(Run(point_, 2, SavePoint_fn_Steps), MOD_C_Done);
    return Word(SAVEPOINT_C_Step);
  }
  u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
  static void Send(OBJ_tdst_GameObject* to, i32 id, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    AI_EvalFunc_MSGSend_C(to, &m);
  }

  OBJ_tdst_GameObject* point_ = nullptr;
  OBJ_tdst_GameObject* zone_ = nullptr;
};

// The low half of the trigger is the message id; its high half, when set,
// the type as well.
TEST_F(SavePointWorld, TheTriggerMessage) {
  struct Case {
    u32 trigger;
    i32 id, type;
    bool starts;
  } cases[] = {
      {110, 110, 0, true},           {110, 110, 351, true},         {0x0005006e, 110, 5, true},
      {0x0005006e, 110, 6, false},   {0x0005006e, 111, 5, false},   {110, 111, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    SCOPED_TRACE(c.type);
    InstanceOf(point_)->apst_Tracks[2] = nullptr;
    Word(SAVEPOINT_C_Trigger) = static_cast<i32>(c.trigger);
    Send(point_, c.id, c.type);
    ASSERT_EQ(Run(point_, 0, SavePoint_fn_Watch), MOD_C_Done);
    EXPECT_EQ(TrackOf(point_, 2), c.starts ? Function(SAVEPOINT_C_Steps) : nullptr);
    EXPECT_TRUE(Box(point_).empty());
  }
}

// Started: the zone fired and the rewind time raised, then a step a frame up
// to 8, where it waits as long as a world change is pending; then the save
// question for group 2, number 3, done, quiet, track 2 stopped.
TEST_F(SavePointWorld, TheStepsUpToTheSaveQuestion) {
  MOD_SetObjectWord(VarsOf(point_), SAVEPOINT_C_Checkpoint, W(zone_));
  InstanceOf(point_)->apst_Tracks[2] = Function(SAVEPOINT_C_Steps);
  AI_EvalFunc_OBJSetTypeFlags_C(point_, 0, kQuiet);
  SavePoint_Activate(point_);
  WorldChangeDone(false);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(InstanceOf(point_)->al_NodeSlots[2], -1);
  EXPECT_EQ(Named("Sector_Trigger"), (std::vector<std::string>{"Sector_Trigger " + std::to_string(W(zone_))}));
  ASSERT_EQ(Named("VCR_Control_RaiseAvailableTime").size(), 1u);
  EXPECT_NE(Named("VCR_Control_RaiseAvailableTime")[0].find(" 1"), std::string::npos);
  EXPECT_EQ(Frame(), 3);
  EXPECT_EQ(Frame(), 4);
  EXPECT_EQ(Frame(), 8);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), 8);
  EXPECT_TRUE(Named("Menus_SaveGameMessageBox").empty());
  i32 done = -1;
  SavePoint_IsDone(point_, &done);
  EXPECT_EQ(done, 0);
  WorldChangeDone(true);
  EXPECT_EQ(Frame(), 9);
  EXPECT_EQ(Named("Menus_SaveGameMessageBox"),
            (std::vector<std::string>{"Menus_SaveGameMessageBox " + std::to_string(W(menu_)) + " 2 3"}));
  EXPECT_EQ(IntOf(menu_, menus::kSavePointCode), 23);
  EXPECT_EQ(IntOf(menu_, menus::kSaveState), 1);
  EXPECT_EQ(TrackOf(point_, 2), nullptr);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(point_, kQuiet), 0u);
  SavePoint_IsDone(point_, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Named("Sector_Trigger").size(), 1u);
}

// Without a zone there is no check and nothing fired; a zone of another
// world is reported and fired all the same.
TEST_F(SavePointWorld, TheZoneCheck) {
  SavePoint_Activate(point_);
  EXPECT_EQ(Frame(), 2);
  EXPECT_TRUE(Named("Sector_Trigger").empty());
  EXPECT_TRUE(Reports().empty());
  MOD_SetObjectWord(VarsOf(point_), SAVEPOINT_C_Checkpoint, W(zone_));
  SavePoint_Activate(point_);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(Named("Sector_Trigger").size(), 1u);
  EXPECT_TRUE(Reports().empty());  // both in no world: the same
  zone_->pst_World = World();
  calls_.Clear();
  SavePoint_Activate(point_);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(Named("Sector_Trigger").size(), 1u);
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("AI Error: The Checkpoint in the vision is not part of the same world as the SandVision"),
            std::string::npos);
  zone_->pst_World = nullptr;
}

// With a page up the interface refuses the question; the save point is done
// all the same.
TEST_F(SavePointWorld, APageUpSkipsTheSave) {
  const i32 page = IGM_CreatePage(menu_);
  const i32 item = IGM_CreateItem(menu_, "item");
  IGM_gp_Manager->GetPage(page)->AddItem(IGM_gp_Manager->GetItem(item), 0, 1);
  AI_EvalFunc_MNUPageOpen_C(page, 0, 1);
  ASSERT_TRUE(AI_EvalFunc_MNUIsPageActive_C());
  Word(SAVEPOINT_C_Step) = 8;
  InstanceOf(point_)->apst_Tracks[2] = Function(SAVEPOINT_C_Steps);
  EXPECT_EQ(Frame(), 9);
  EXPECT_EQ(Named("Menus_SaveGameMessageBox").size(), 1u);
  EXPECT_EQ(IntOf(menu_, menus::kSaveState), 0);
  EXPECT_EQ(TrackOf(point_, 2), nullptr);
}

// Activation sets step 1 and leaves the AI context as it was; step 0 waits.
TEST_F(SavePointWorld, ActivateKeepsTheContext) {
  AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = credits_;
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = InstanceOf(credits_);
  SavePoint_Activate(point_);
  EXPECT_EQ(AI_gpst_CurrentGameObject, credits_);
  EXPECT_EQ(AI_gpst_CurrentInstance, InstanceOf(credits_));
  EXPECT_EQ(Word(SAVEPOINT_C_Step), 1);
  Word(SAVEPOINT_C_Step) = 0;
  EXPECT_EQ(Frame(), 0);
  EXPECT_TRUE(Named("Sector_Trigger").empty());
}

}  // namespace

}  // namespace save_point_test
