// The choice point in the runtime with the interface's boxes and the front
// end answering: the dial's three windows, the question and its answers,
// the hero sent to the spot of the answer after the short wait, the hidden
// video and its name check, the one-time introduction, and the linked
// object's stage.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_time.h"
#include "collision/col/col.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/video/video.h"
#include "models/managers/interface_world.h"
#include "menu/igm/igm_manager.h"
#include "models/mechanisms/io_choice_point/io_choice_point.h"
#include "models/managers/save_point/save_point.h"

namespace io_choice_point_test {

namespace {

using Strings = std::vector<std::string>;
using V = MATH_tdst_Vector;

constexpr u32 kModel = 0x6E400030u, kVars = 0x6E400031u, kInstance = 0x6E400032u;
constexpr u32 kSaveModel = 0x6E400034u, kSaveVars = 0x6E400035u, kSaveInstance = 0x6E400036u;

const struct {
  u32 key;
  AI_tdpfnNative native;
} kRoutines[] = {
    {IOCHOICE_C_OnDial, MOD_Native<IO_ChoicePoint_fn_OnDial>},
    {IOCHOICE_C_Start, MOD_Native<IO_ChoicePoint_fn_Start>},
    {IOCHOICE_C_Wait, MOD_Native<IO_ChoicePoint_fn_Wait>},
    {IOCHOICE_C_AfterYes, MOD_Native<IO_ChoicePoint_fn_AfterYes>},
    {IOCHOICE_C_AfterNo, MOD_Native<IO_ChoicePoint_fn_AfterNo>},
    {IOCHOICE_C_AwaitAnswer, MOD_Native<IO_ChoicePoint_fn_AwaitAnswer>},
    {IOCHOICE_C_AwaitObject, MOD_Native<IO_ChoicePoint_fn_AwaitObject>},
    {IOCHOICE_C_InfoBox, MOD_Native<IO_ChoicePoint_fn_InfoBox>},
};

class ChoicePoint : public ifacetest::InterfaceWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = InterfaceWorld::ExtraFunctions();
    for (const auto& r : kRoutines) keys.push_back(r.key);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    InterfaceWorld::AddFiles(b);
    aitool::Vars v;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOCHOICE_gst_Model, {}), &v, &error)) << error;
    b.AddFile(kVars, aitool::VarsFile(v));
    b.AddFile(kModel, aitool::ModelFile({{kVars, ".ova"}}));
    b.AddFile(kInstance, aitool::InstanceFile(kModel, 0));
    // A save point: the object a choice point may wait for.
    aitool::Vars sv;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SAVEPOINT_gst_Model, {}), &sv, &error)) << error;
    b.AddFile(kSaveVars, aitool::VarsFile(sv));
    b.AddFile(kSaveModel, aitool::ModelFile({{kSaveVars, ".ova"}}));
    b.AddFile(kSaveInstance, aitool::InstanceFile(kSaveModel, 0));
  }
  void SetUp() override {
    InterfaceWorld::SetUp();
    savedFrontEnd_ = PCMenu_gp_Manager;
    PCMenu_gp_Manager = &frontEnd_;
    WOR_gpst_CurrentWorld = World();
    for (const auto& r : kRoutines) Function(r.key)->p_Native = r.native;
    point_ = Scripted(kInstance);
    point_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
    Run(point_, 1, AIC_InitMessages);  // its message box, as its activation row gives it
    const V at{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(point_, &at);
    point_->pst_BV->st_Min = point_->pst_BV->st_BoxMin = V{-2.0f, -2.0f, -2.0f};
    point_->pst_BV->st_Max = point_->pst_BV->st_BoxMax = V{2.0f, 2.0f, 2.0f};
    // Messages reach only objects active in the world: the spots, targets
    // and listeners are.
    for (OBJ_tdst_GameObject*& o : things_) {
      o = Loose();
      AI_EvalFunc_MSGActivate_C(o);
      o->ul_StatusFlags |= modtest::kActiveInWorld;
    }
    std::vector<std::string> texts;
    for (i32 i = 0; i < 30; ++i) texts.push_back("T" + std::to_string(i));
    MakeBank(ifacetest::kSpareBank, texts);
    IntOf(menu_, IOCHOICE_C_MenuTexts) = static_cast<i32>(ifacetest::kSpareBank);
    IntOf(menu_, IOCHOICE_C_MenuTexts + 4) = 0;
    IntOf(menu_, IOCHOICE_C_MenuBusy) = 0;
    // The texts of box slots 1 and 2, read back from a text element.
    for (i32 slot = 1; slot <= 2; ++slot) {
      IGM_gp_Manager->m_Texts.push_back(new IGM_TextElement);
      IGM_TextElement* e = IGM_gp_Manager->m_Texts.back();
      for (i32 i = 0; i < 4; ++i) {
        const i32 values[5] = {slot * 4 + i, -1, 0, 0, 0};
        e->AddEntry(credits_, "", values, V{0, 0, 0}, V{8, 8, 0});
        IGM_gp_Manager->m_BoxEntries[slot].apst_Text[i] = e->GetEntry(i);
      }
    }
    StoryFlags() = IOCHOICE_C_IntroDone;
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
    calls_.Clear();
  }
  void TearDown() override {
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.playing = 0;
    PCMenu_gp_Manager = savedFrontEnd_;
    InterfaceWorld::TearDown();
  }

  i32& I(u32 at) { return IntOf(point_, at); }
  float& F(u32 at) { return FloatOf(point_, at); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { I(at) = static_cast<i32>(plat::PtrToWord(o)); }
  i32& StoryFlags() { return IntOf(gameState_, IOCHOICE_C_GsStoryFlags); }
  AI_tdst_Function* Track2() { return TrackOf(point_, 2); }

  // One frame of the choice point's tracks, `dt` seconds after the last.
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    AI_gpst_ApplyGameObject = AI_gpst_CurrentGameObject = point_;
    AI_RunInstance(InstanceOf(point_));
    AI_ResetContext();
  }
  // The choice point starts waiting; the hero stands inside its volume (or
  // far away).
  void Start(bool heroInside = true) {
    Run(point_, 1, IO_ChoicePoint_fn_Start);
    PlaceHero(heroInside);
  }
  void PlaceHero(bool inside) {
    const V at = inside ? V{0.5f, 0.0f, 0.0f} : V{10.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
  void Answer(i32 a) {
    frontEnd_.m_iSystemState = 2;
    frontEnd_.m_iSystemResult = a;
  }
  std::string BoxText(i32 slot, i32 i) {
    const char* s = IGM_gp_Manager->m_BoxEntries[slot].apst_Text[i]->GetText();
    return s ? s : "";
  }
  // "id/type" of the messages the object got, each from the choice point.
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) {
      EXPECT_EQ(m.pst_Sender.get(), point_);
      out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    }
    return out;
  }
  void Dial(float angle, OBJ_tdst_GameObject* from, i32 type = 206) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.i_Id = 2;
    m.i_Type = type;
    m.f_Float1 = angle;
    AI_EvalFunc_MSGSend_C(point_, &m);
    Run(point_, 0, IO_ChoicePoint_fn_OnDial);
  }
  // The question is up (the hero inside, no linked object).
  void ToQuestion() {
    Start();
    Frame();
    ASSERT_EQ(Track2(), Function(IOCHOICE_C_AwaitAnswer));
    ASSERT_NE(I(IOCHOICE_C_BoxSerial), 0);
  }

  PCMenuManager frontEnd_;
  PCMenuManager* savedFrontEnd_ = nullptr;
  OBJ_tdst_GameObject* point_ = nullptr;
  OBJ_tdst_GameObject* things_[6] = {};
};

// The dial's angle, modulo one turn, picks a window: its target on, the
// neighbours named off; a window's edge belongs to no window; position 2
// also starts the wait. Only the dial's on messages count.
TEST_F(ChoicePoint, TheDialAngleSwitchesTheTargetsOfItsWindow) {
  OBJ_tdst_GameObject* dial = things_[0];
  OBJ_tdst_GameObject* t[3] = {things_[1], things_[2], things_[3]};
  SetObj(IOCHOICE_C_Dial, dial);
  SetObj(IOCHOICE_C_DialTarget0, t[0]);
  SetObj(IOCHOICE_C_DialTarget1, t[1]);
  SetObj(IOCHOICE_C_DialTarget2, t[2]);
  struct Case {
    float angle;
    Strings t0, t1, t2;
  } cases[] = {
      {0.349066f, {}, {}, {}},
      {1.22173f, {}, {}, {}},
      {1.919862f, {}, {}, {}},
      {2.792527f, {}, {}, {}},
      {-0.1f, {"2/206"}, {"2/207"}, {}},
      {0.2f, {"2/206"}, {"2/207"}, {}},
      {6.0f, {"2/206"}, {"2/207"}, {}},
      {5.93412f, {}, {}, {}},
      {1.5f, {"2/207"}, {"2/206"}, {"2/207"}},
      {1.5f + 6.283185f * 3, {"2/207"}, {"2/206"}, {"2/207"}},
      {-4.7f, {"2/207"}, {"2/206"}, {"2/207"}},
      {2.0f, {}, {}, {}},
      {3.0f, {}, {"2/207"}, {"2/206"}},
      {3.490659f, {}, {}, {}},
      {NAN, {}, {}, {}},
      {INFINITY, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    InstanceOf(point_)->apst_Tracks[2] = static_cast<AI_tdst_Function*>(nullptr);
    Dial(c.angle, dial);
    EXPECT_EQ(Got(t[0]), c.t0);
    EXPECT_EQ(Got(t[1]), c.t1);
    EXPECT_EQ(Got(t[2]), c.t2);
    EXPECT_EQ(Track2(), c.t2 == Strings{"2/206"} ? Function(IOCHOICE_C_Wait) : nullptr);
  }
  // Another sender, or the dial's off message: nothing.
  Dial(0.2f, things_[4]);
  Dial(0.2f, dial, 207);
  for (OBJ_tdst_GameObject* o : t) EXPECT_TRUE(Got(o).empty());
}

// The question opens once the hero is inside the volume: the game paused,
// the interface's texts 16, 12 and 11 and the function's first string.
TEST_F(ChoicePoint, TheQuestionOpensWithTheHeroInside) {
  SetStrings(IOCHOICE_C_Wait, {"Go on?"});
  Start(false);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_Wait));
  EXPECT_EQ(I(IOCHOICE_C_BoxSerial), 0);
  PlaceHero(true);
  Frame();
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_AwaitAnswer));
  EXPECT_NE(I(IOCHOICE_C_BoxSerial), 0);
  EXPECT_EQ(IGM_gp_Manager->m_CurrentSlot, 2u);
  EXPECT_EQ((Strings{BoxText(2, 0), BoxText(2, 1), BoxText(2, 2), BoxText(2, 3)}),
            (Strings{"T16", "T12", "T11", "Go on?"}));
  // No answer yet: the question stays.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_AwaitAnswer));
  EXPECT_TRUE(Box(hero_).empty());
}

// Answer 1 sends the hero to the yes spot, any other to the no spot (with
// the spot's sight); the hero loses control; the next function runs after
// 0.2 s.
TEST_F(ChoicePoint, AnyAnswerOtherThanOneIsNo) {
  struct Case {
    i32 answer;
    bool yes;
  } cases[] = {{1, true}, {2, false}, {3, false}, {-1, false}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    OBJ_tdst_GameObject* yes = things_[0];
    OBJ_tdst_GameObject* no = things_[1];
    SetObj(IOCHOICE_C_YesSpot, yes);
    SetObj(IOCHOICE_C_NoSpot, no);
    const V yesSight{0.0f, 1.0f, 0.0f}, noSight{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSetSight_C(yes, &yesSight);
    AI_EvalFunc_OBJSetSight_C(no, &noSight);
    ToQuestion();
    calls_.Clear();
    Answer(c.answer);
    Frame();
    EXPECT_EQ(I(IOCHOICE_C_BoxSerial), 0);
    EXPECT_EQ(calls_.Named("Tarvek_SetControlEnabled"),
              Strings{"Tarvek_SetControlEnabled " + std::to_string(plat::PtrToWord(hero_)) + " 0"});
    const std::vector<AI_tdst_Message> got = Box(hero_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pst_Sender.get(), point_);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Type, 241);
    EXPECT_EQ(got[0].i_Value, c.yes ? 2 : 0);
    EXPECT_EQ(got[0].pst_Object.get(), c.yes ? yes : no);
    const V sight = got[0].st_Vector2, want = c.yes ? yesSight : noSight;
    EXPECT_NEAR(sight.x, want.x, 1e-6f);
    EXPECT_NEAR(sight.y, want.y, 1e-6f);
    EXPECT_EQ(Track2(), Function(c.yes ? IOCHOICE_C_AfterYes : IOCHOICE_C_AfterNo));
    // The hero arrives at once; the choice point looks after the wait.
    Vars()->b_InteractionDone = 1;
    calls_.Clear();
    Frame(0.1f);
    EXPECT_TRUE(calls_.Named("Tarvek_SetControlEnabled").empty());
    EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
    Frame(0.15f);
    if (c.yes) {
      EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError  " + std::to_string(plat::PtrToWord(point_))});
      EXPECT_EQ(Track2(), nullptr);
    } else {
      EXPECT_EQ(calls_.Named("Tarvek_SetControlEnabled"),
                Strings{"Tarvek_SetControlEnabled " + std::to_string(plat::PtrToWord(hero_)) + " 1"});
      EXPECT_EQ(Track2(), Function(IOCHOICE_C_Wait));
    }
    Vars()->b_InteractionDone = 0;
    frontEnd_.m_iSystemState = 0;
  }
}

// After yes, eleven presses of button 2 while 12 and 13 are held play the
// video of the function's first string once; the twelfth starts a new
// count; letting go of 12 resets it. A name that leaves the video folder is
// not requested.
TEST_F(ChoicePoint, ElevenSecretPressesPlayTheVideoOnce) {
  struct Case {
    const char* name;
    bool played;
  } cases[] = {{"secret.int", true}, {"../secret.int", false}, {"sub/secret.int", false}, {"sub\\s.int", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStrings(IOCHOICE_C_AfterYes, {c.name});
    InstanceOf(point_)->apst_Tracks[2] = Function(IOCHOICE_C_AfterYes);
    InstanceOf(point_)->al_NodeSlots[2] = -1;
    I(IOCHOICE_C_SecretPresses) = 0;
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
    Hold(12);
    Hold(13);
    auto press = [&] {
      Press(2);
      Frame();
      Release(2);
      Frame();
    };
    for (int i = 0; i < 10; ++i) press();
    EXPECT_EQ(I(IOCHOICE_C_SecretPresses), 10);
    EXPECT_EQ(VIDEO_gst_State.loadRequested, 0u);
    press();
    EXPECT_EQ(I(IOCHOICE_C_SecretPresses), 0);
    EXPECT_STREQ(VIDEO_gst_State.fileName, c.played ? c.name : "");
    EXPECT_EQ(VIDEO_gst_State.loadRequested, c.played ? 1u : 0u);
    VIDEO_gst_State.loadRequested = 0;
    press();
    EXPECT_EQ(I(IOCHOICE_C_SecretPresses), 1);
    EXPECT_EQ(VIDEO_gst_State.loadRequested, 0u);
    // Button 2 alone, or with one of the two held: no count.
    for (i32 held : {12, 13}) {
      press();
      Release(held);
      Frame();
      EXPECT_EQ(I(IOCHOICE_C_SecretPresses), 0);
      press();
      EXPECT_EQ(I(IOCHOICE_C_SecretPresses), 0);
      Hold(held);
    }
    Release(12);
    Release(13);
  }
}

// The introduction: once per game state, when the trigger's byte is 0; the
// listener hears 110, the information box opens after the delay with the
// interface's text 18 and the function's strings; its answer tells the
// listener 111 and the wait goes on.
TEST_F(ChoicePoint, TheIntroductionRunsOncePerGameState) {
  // The trigger's collision objects: their enable byte at 0 starts it.
  OBJ_tdst_GameObject* trigger = things_[0];
  trigger->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
  COL_CreateCobSet(trigger);
  OBJ_tdst_GameObject* listener = things_[1];
  SetObj(IOCHOICE_C_IntroTrigger, trigger);
  SetObj(IOCHOICE_C_IntroListener, listener);
  F(IOCHOICE_C_IntroDelay) = 0.1f;
  SetStrings(IOCHOICE_C_InfoBox, {"ab", "", "c"});  // bytes 0, 3 and 4
  // Shown already, or a trigger byte that is not 0: the question comes.
  for (const auto& [flags, byte] : std::vector<std::pair<i32, i32>>{{IOCHOICE_C_IntroDone, 0}, {0, 1}}) {
    StoryFlags() = flags;
    AI_EvalFunc_COLSetCobFlags_C(trigger, byte, 0xFF);
    Start();
    Frame();
    EXPECT_EQ(Track2(), Function(IOCHOICE_C_AwaitAnswer));
    EXPECT_EQ(StoryFlags(), flags);
    EXPECT_TRUE(Got(listener).empty());
    Answer(2);
    Frame();
    frontEnd_.m_iSystemState = 0;
    Frame(0.3f);  // past the wait after the answer
  }
  AI_EvalFunc_COLSetCobFlags_C(trigger, 0, 0xFF);
  StoryFlags() = 0x4;
  Start();
  Frame();
  EXPECT_EQ(StoryFlags(), 0x4 | IOCHOICE_C_IntroDone);
  EXPECT_EQ(Got(listener), Strings{"110/0"});
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_InfoBox));
  EXPECT_EQ(I(IOCHOICE_C_BoxSerial), 0);
  Frame(0.05f);
  Frame(0.06f);
  EXPECT_EQ(I(IOCHOICE_C_BoxSerial), 0);
  Frame();
  EXPECT_NE(I(IOCHOICE_C_BoxSerial), 0);
  EXPECT_EQ(IGM_gp_Manager->m_CurrentSlot, 1u);
  EXPECT_EQ((Strings{BoxText(1, 0), BoxText(1, 1), BoxText(1, 2), BoxText(1, 3)}), (Strings{"T18", "ab", "", "c"}));
  Frame();
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_InfoBox));
  Answer(1);
  Frame();
  EXPECT_EQ(I(IOCHOICE_C_BoxSerial), 0);
  EXPECT_EQ(Got(listener), Strings{"111/0"});
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_Wait));
  frontEnd_.m_iSystemState = 0;
  // Not again: the question follows.
  Frame();
  EXPECT_TRUE(Got(listener).empty());
  EXPECT_EQ(Track2(), Function(IOCHOICE_C_AwaitAnswer));
}

// With a linked save point: it hears 110, and once it is done (and the
// interface not busy) it is started again and the interface's mode
// decides: 2 asks, 0 and 3 answer no, others nothing.
TEST_F(ChoicePoint, ALinkedSavePointDoneLetsTheMenuModeDecide) {
  OBJ_tdst_GameObject* linked = Scripted(kSaveInstance);
  AI_EvalFunc_MSGActivate_C(linked);
  linked->ul_StatusFlags |= modtest::kActiveInWorld;
  SetObj(IOCHOICE_C_LinkedObject, linked);
  SetObj(IOCHOICE_C_NoSpot, things_[1]);
  i32& step = IntOf(linked, SAVEPOINT_C_Step);
  const std::string w = std::to_string(plat::PtrToWord(linked));
  struct Case {
    i32 mode;
    u32 next;
    i32 heroValue;  // -1 no message
  } cases[] = {{1, IOCHOICE_C_AwaitObject, -1},
               {2, IOCHOICE_C_AwaitAnswer, -1},
               {0, IOCHOICE_C_AfterNo, 0},
               {3, IOCHOICE_C_AfterNo, 0},
               {4, IOCHOICE_C_AwaitObject, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    IGM_CloseMessageBox();
    I(IOCHOICE_C_BoxSerial) = 0;
    step = 0;
    Start();
    Frame();
    EXPECT_EQ(Got(linked), Strings{"110/0"});
    EXPECT_EQ(Track2(), Function(IOCHOICE_C_AwaitObject));
    IntOf(menu_, IOCHOICE_C_MenuMode) = c.mode;
    // Not done (any step below 9), or the interface busy: nothing.
    calls_.Clear();
    for (i32 s : {0, 1, 8}) {
      step = s;
      Frame();
      EXPECT_EQ(I(IOCHOICE_C_LinkedReady), 0);
      EXPECT_EQ(step, s);
    }
    step = 9;
    IntOf(menu_, IOCHOICE_C_MenuBusy) = 1;
    Frame();
    EXPECT_EQ(I(IOCHOICE_C_LinkedReady), 1);
    EXPECT_EQ(step, 9);
    // Ready stays once seen, though the save point moves on.
    step = 4;
    Frame();
    EXPECT_EQ(step, 4);
    EXPECT_TRUE(calls_.Named("SavePoint_Activate").empty());
    IntOf(menu_, IOCHOICE_C_MenuBusy) = 0;
    Frame();
    EXPECT_EQ(calls_.Named("SavePoint_Activate"), Strings{"SavePoint_Activate " + w});
    EXPECT_EQ(step, 1);
    EXPECT_EQ(I(IOCHOICE_C_LinkedReady), c.heroValue < 0 ? 0 : 1);
    EXPECT_EQ(Track2(), Function(c.next));
    const std::vector<AI_tdst_Message> got = Box(hero_);
    ASSERT_EQ(got.size(), c.heroValue < 0 ? 0u : 1u);
    if (c.heroValue >= 0) {
      EXPECT_EQ(got[0].i_Type, 241);
      EXPECT_EQ(got[0].i_Value, c.heroValue);
      EXPECT_EQ(got[0].pst_Object.get(), things_[1]);
    }
    EXPECT_EQ(I(IOCHOICE_C_BoxSerial) != 0, c.mode == 2);
    Frame(0.3f);  // past any wait
  }
}

}  // namespace

}  // namespace io_choice_point_test
