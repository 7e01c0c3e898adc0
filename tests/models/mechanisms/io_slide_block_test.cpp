// The slide block: the pull that switches on once, the progress sent to the
// linked objects and the hub while on, the release after 0.5 s, the slide
// back that ends exactly at rest, the switch-off wait, the sounds, the saved
// state; and a block driving a real linked turner.
#include <cmath>

#include "ai/library/ai_fact.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_linked_turner/io_linked_turner.h"
#include "models/mechanisms/io_slide_block/io_slide_block.h"

namespace io_slide_block_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kMessages = 0x08001410u, kMotion = 0x08001412u, kLeave = 0x32001169u, kInit = 0x3201685Cu,
              kStart = 0x3201685Du;
constexpr u32 kTurnerVars = 0x6E000791u, kTurnerModel = 0x6E000792u, kTurnerInstance = 0x6E000793u;
constexpr u32 kTurnerMessages = 0x330009ECu, kTurnerInit = 0x330009F1u, kTurnerLeave = 0x330009F2u;
constexpr i32 kOwner = 0x2E2E, kKey = 5;

class SlideBlock : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(
          aitool::ModelLayout(IOTURNER_gst_Model, {{"mi_AngleFactor", {1}},
                                                   {"mf_MaxAngle", {F(90.0f)}},
                                                   {"mk_owner", {U(-1)}}}),
          &v, &error))
          << error;
      for (int t = 0; t < 5; ++t) v.tracks[t] = 0;
      v.tracks[0] = kTurnerInit;
      b.AddFile(kTurnerVars, aitool::VarsFile(v));
      b.AddFile(kTurnerModel, aitool::ModelFile({{kTurnerVars, ".ova"},
                                                 {kTurnerMessages, ".ofc"},
                                                 {kTurnerInit, ".ofc"},
                                                 {kTurnerLeave, ".ofc"}}));
      b.AddFile(kTurnerInstance, aitool::InstanceFile(kTurnerModel, 0));
    };
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    IoWorld::TearDown();
  }

  // The block at the origin with five linked objects and one switch target;
  // set-up and start run once.
  void LoadBlock(std::map<std::string, std::vector<u32>> initial = {}, int linked = 5) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_Key", std::vector<u32>{U(kKey)});
    initial.try_emplace("mf_Length", std::vector<u32>{F(2.0f)});
    initial.try_emplace("mf_OffDelay", std::vector<u32>{F(1.0f)});
    initial.try_emplace("mi_NoLock", std::vector<u32>{1});
    LoadIo(IOSLIDE_gst_Model, initial,
           {{kMessages, MOD_Native<IO_SlideBlock_HandleMessages>},
            {kMotion, MOD_Native<IO_SlideBlock_Motion>},
            {kLeave, MOD_Native<IO_SlideBlock_Leave>},
            {kInit, MOD_Native<IO_SlideBlock_Init>},
            {kStart, MOD_Native<IO_SlideBlock_Start>},
            {kTurnerMessages, MOD_Native<IO_LinkedTurner_HandleMessages>},
            {kTurnerInit, MOD_Native<IO_LinkedTurner_Init>},
            {kTurnerLeave, MOD_Native<IO_LinkedTurner_Leave>}},
           {kInit, kStart, 0, 0, 0});
    block_ = hero_;
    Unmark(block_);
    holder_ = Thing({0.0f, 5.0f, 0.0f});
    target_ = Thing({9.0f, 9.0f, 0.0f});
    MOD_SetObjectWord(Buf(), IOSLIDE_At(IOSLIDE_C_SwitchTargets, 3), plat::PtrToWord(target_));
    linked_.clear();
    for (int i = 0; i < linked; ++i) {
      linked_.push_back(Thing({static_cast<float>(i), 9.0f, 0.0f}));
      MOD_SetObjectWord(Buf(), IOSLIDE_At(IOSLIDE_C_Linked, i), plat::PtrToWord(linked_.back()));
    }
    listener_ = Thing();
    IO_ListenerHub_AddListener(hub_, listener_);
    Step();
    Instance()->apst_Tracks[1] = nullptr;
    Drain();
  }
  void Drain() {
    Box(target_);
    Box(listener_);
    for (auto* o : linked_) Box(o);
  }
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    calls_.Clear();
    Step();
  }
  // The hero grabs the block (message 213) and holds it.
  void Grab() {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 213;
    m.pst_Object = holder_;
    AI_EvalFunc_MSGSend_C(block_, &m);
    AI_EvalFunc_OBJSetFather_C(block_, holder_);
  }
  void MoveTo(float y) {
    const MATH_tdst_Vector p{0.0f, y, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(block_, &p);
  }
  // Lets go and asks for the slide back.
  void LetGo() {
    AI_EvalFunc_OBJSetFather_C(block_, nullptr);
    Send(block_, 252, 0);
  }
  float Y() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(block_, &p);
    return p.y;
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  // Messages in the box with the id (and type when not -1).
  static int Count(const std::vector<AI_tdst_Message>& box, i32 id, i32 type = -1) {
    int n = 0;
    for (const auto& m : box) n += m.i_Id == id && (type == -1 || m.i_Type == type);
    return n;
  }
  int HubCopies() { return static_cast<int>(calls_.Named("IO_ListenerHub_SendToListeners").size()); }

  float savedTime_ = 0.0f;
  OBJ_tdst_GameObject* block_ = nullptr;
  OBJ_tdst_GameObject* holder_ = nullptr;
  OBJ_tdst_GameObject* target_ = nullptr;
  OBJ_tdst_GameObject* listener_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> linked_;
};

TEST_F(SlideBlock, SetUpRegistersAndRestsWhereItStands) {
  LoadBlock({{"mf_ReturnTime", {F(4.0f)}}});
  EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(block_), 9}}));
  OBJ_tdst_GameObject* found = nullptr;
  IO_ListenerHub_LookupKey(hub_, &found, kKey);
  EXPECT_EQ(found, block_);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_ReturnSpeed), 0.5f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Int(IOSLIDE_At(IOSLIDE_C_LinkedLoopHandles, i)), -2);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kMessages));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  // mf_ReturnTime 0: the speed is the length per second.
  AI_FactoryReset(1);
  LoadBlock();
  EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_ReturnSpeed), 2.0f);
}

// The whole pull: switched on once at progress 1, progress to every linked
// object and five hub copies per frame while on, the slide back that ends
// exactly at rest without passing it, the switch-off during the delay, idle.
TEST_F(SlideBlock, APullSwitchesOnOnceAndTheBlockSlidesBack) {
  LoadBlock();
  Grab();
  int onMessages = 0, linkedOn = 0;
  for (float y : {0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 1.8f, 2.0f}) {
    MoveTo(y);
    Frame();
    Box(listener_);
    onMessages += Count(Box(target_), 110);
    for (auto* o : linked_) linkedOn += Count(Box(o), 2, 206);
  }
  EXPECT_EQ(onMessages, 1);
  EXPECT_EQ(linkedOn, 5);
  EXPECT_EQ(Int(IOSLIDE_C_On), 1);
  // Held and on: every linked object gets the progress, the hub five copies.
  Drain();
  const float previous = MOD_GetFloat(Buf(), IOSLIDE_C_Progress);
  MoveTo(1.5f);
  Frame();
  EXPECT_EQ(HubCopies(), 5);
  for (auto* o : linked_) {
    const auto box = Box(o);
    ASSERT_EQ(Count(box, 213, 1), 1);
    EXPECT_EQ(box[0].f_Float1, 0.75f);
  }
  const auto hub = Box(listener_);
  ASSERT_EQ(hub.size(), 5u);
  EXPECT_EQ(hub[0].i_Type, 352);
  EXPECT_EQ(hub[0].i_Value, kKey);
  EXPECT_EQ(hub[0].f_Float1, 0.75f);
  EXPECT_EQ(hub[0].f_Float2, previous);
  // Let go: nothing moves until 0.5 s after the block was last held.
  const float held = ENG_gf_GameTime;
  LetGo();
  Frame(0.47f);
  EXPECT_EQ(Y(), 1.5f);
  Frame(0.02f);  // 0.49 s
  EXPECT_EQ(Y(), 1.5f);
  ENG_gf_GameTime = held + 0.48f;
  Frame(0.02f);  // 0.5 s
  EXPECT_LT(Y(), 1.5f);
  EXPECT_EQ(Int(IOSLIDE_C_On), 1);
  // A long frame moves it as far as one of 0.05 s: 0.1, not 0.4.
  const float beforeLong = Y(), frameTime = ENG_gf_FrameTime;
  ENG_gf_FrameTime = 0.2f;
  Frame(0.2f);
  ENG_gf_FrameTime = frameTime;
  EXPECT_NEAR(beforeLong - Y(), 0.1f, 1e-4f);
  // Back at 2 per second (0.04 a frame), never below the rest.
  int frames = 0;
  float last = Y();
  while (Y() != 0.0f && frames < 1000) {
    Drain();
    Frame();
    EXPECT_GE(Y(), 0.0f);
    EXPECT_NEAR(last - Y(), 0.04f, 0.0001f + (Y() == 0.0f ? 0.04f : 0.0f));
    last = Y();
    ++frames;
    EXPECT_EQ(HubCopies(), 5);
  }
  EXPECT_EQ(Y(), 0.0f);
  EXPECT_LE(frames, 38);
  // At rest: off messages in every run of the wait, then idle. The wait
  // counts from the armed switch-off time.
  MOD_SetInt(Buf(), IOSLIDE_C_OffTimerArm, 1);
  Drain();
  int offRuns = 0;
  const float rest = ENG_gf_GameTime;
  frames = 0;
  while (Instance()->apst_Tracks[2].get() && frames < 1000) {
    Frame();
    offRuns += Count(Box(target_), 111) > 0;
    for (auto* o : linked_) EXPECT_LE(Count(Box(o), 2, 253), 1);
    ++frames;
  }
  EXPECT_EQ(Int(IOSLIDE_C_On), 0);
  EXPECT_EQ(Int(IOSLIDE_C_BlockState), 0);
  EXPECT_EQ(Int(IOSLIDE_C_ReturnRequested), 0);
  EXPECT_GE(ENG_gf_GameTime - rest, 1.0f);
  EXPECT_GE(offRuns, 49);
  EXPECT_NE(block_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
}

// Message 110 enables the block (and starts its motion), 111 disables an
// enabled one; 111 on a block not enabled changes nothing.
TEST_F(SlideBlock, OnAndOffMessagesEnableAndDisable) {
  LoadBlock();
  Send(block_, 111, 0);
  Frame();
  EXPECT_EQ(Int(IOSLIDE_C_Enabled), 0);
  EXPECT_EQ(Int(IOSLIDE_C_Disabled), 0);
  Send(block_, 110, 0);
  Frame();
  EXPECT_EQ(Int(IOSLIDE_C_Enabled), 1);
  EXPECT_EQ(Int(IOSLIDE_C_Disabled), 0);
  Send(block_, 111, 0);
  Frame();
  EXPECT_EQ(Int(IOSLIDE_C_Enabled), 0);
  EXPECT_EQ(Int(IOSLIDE_C_Disabled), 1);
}

// Back at rest without an armed switch-off time, the wait counts from the
// last switch-off time kept: one run of off messages, then idle.
TEST_F(SlideBlock, AtRestWithoutAnArmedTimeTheSwitchOffIsAtOnce) {
  LoadBlock();
  MOD_SetInt(Buf(), IOSLIDE_C_On, 1);
  MOD_SetFloat(Buf(), IOSLIDE_C_GrabTime, 0.0f);
  Send(block_, 110, 0);
  Frame();
  Drain();
  Frame();
  EXPECT_EQ(Int(IOSLIDE_C_On), 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

// A pull that never reaches the length switches nothing and sends no
// progress, neither held nor sliding back.
TEST_F(SlideBlock, AShortPullSwitchesNothing) {
  LoadBlock();
  Grab();
  for (float y : {0.5f, 1.0f, 1.99f}) {
    MoveTo(y);
    Frame();
  }
  LetGo();
  int messages = 0, hubCopies = 0, frames = 0;
  while ((Y() != 0.0f || Instance()->apst_Tracks[2].get()) && frames < 2000) {
    Frame();
    hubCopies += HubCopies();
    messages += static_cast<int>(Box(target_).size());
    for (auto* o : linked_) messages += static_cast<int>(Box(o).size());
    ++frames;
  }
  EXPECT_EQ(Y(), 0.0f);
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(hubCopies, 0);
  EXPECT_EQ(Int(IOSLIDE_C_On), 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

// A return time from bad data (backwards, or too small for a finite speed)
// is reported and the block slides back at its length a second, ending at
// rest with a finite position every frame.
TEST_F(SlideBlock, ABadReturnTimeIsReportedAndTheBlockStillComesBack) {
  for (float time : {-4.0f, 1e-40f}) {
    SCOPED_TRACE(time);
    AI_FactoryReset(1);
    calls_.Clear();
    LoadBlock({{"mf_ReturnTime", {F(time)}}});
    EXPECT_EQ(calls_.Named("AIC_ReportError IO_SlideBlock : the return speed is not valid").size(), 1u);
    EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_ReturnSpeed), 2.0f);
    Grab();
    MoveTo(1.0f);
    Frame();
    LetGo();
    int frames = 0;
    while (Y() != 0.0f && frames < 2000) {
      Frame();
      ASSERT_TRUE(std::isfinite(Y()));
      ++frames;
    }
    EXPECT_EQ(Y(), 0.0f);
  }
}

// A held block reaching its length locks (state 7, motion stopped) unless
// mi_NoLock; a locked block ignores grabs.
TEST_F(SlideBlock, AFullPullLocks) {
  LoadBlock({{"mi_NoLock", {0}}});
  block_->pst_Behaviour->uw_BehaviourFlags &= static_cast<u16>(~0x4000u);
  Grab();
  MoveTo(2.2f);
  Frame();
  EXPECT_EQ(Int(IOSLIDE_C_BlockState), 7);
  EXPECT_NE(block_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_LockedProgress), 1.1f);
  EXPECT_EQ(Int(IOSLIDE_C_On), 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  const float grabbed = MOD_GetFloat(Buf(), IOSLIDE_C_GrabTime);
  Grab();
  Frame();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_GrabTime), grabbed);
}

// The block's own start sound plays once, when the progress leaves 0; the
// linked start sounds in every run at 0 (the block held at rest).
TEST_F(SlideBlock, StartSounds) {
  LoadBlock({{"mi_StartSound", {smalltest::kSoundA}}, {"ai_LinkedStartSounds", {smalltest::kSoundB, 0, 0, 0, 0}},
             {"ai_LinkedStartModes", {1, 0, 0, 0, 0}}});
  StartSound();
  Grab();
  Frame();
  EXPECT_EQ(Played(), Strings{"2/1"});
  Frame();
  EXPECT_EQ(Played(), Strings{"2/1"});
  MoveTo(0.5f);
  Frame();
  EXPECT_EQ(Played(), Strings{"1/2"});
  MoveTo(1.0f);
  Frame();
  EXPECT_EQ(Played(), Strings{});
}

// Saved with its state bits, times and progress; a restored record that is
// not finite leaves the block at rest as set up; no key: reported.
TEST_F(SlideBlock, SavedState) {
  LoadBlock();
  Grab();
  MoveTo(2.0f);
  Frame();
  MOD_SetInt(Buf(), IOSLIDE_C_Enabled, 1);
  MOD_SetInt(Buf(), IOSLIDE_C_OffTimerArm, 1);
  IO_SlideBlock_SaveState(block_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0x100 | 0x200 | 0x1000);
  MATH_tdst_Vector saved;
  AI_EvalFunc_FACTGetPosition_C(&saved);
  EXPECT_EQ(saved.x, ENG_gf_GameTime);
  EXPECT_EQ(saved.z, 1.0f);
  // Loaded again: the state comes back, the block at its rest position.
  AI_EvalFunc_OBJSetFather_C(block_, nullptr);
  LoadBlock();
  EXPECT_EQ(Int(IOSLIDE_C_On), 1);
  EXPECT_EQ(Int(IOSLIDE_C_Enabled), 1);
  EXPECT_EQ(Int(IOSLIDE_C_OffTimerArm), 1);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_Progress), 1.0f);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMotion));
  // A record that is not finite.
  AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner));
  const MATH_tdst_Vector bad{1.0f, 2.0f, std::nanf("")};
  AI_EvalFunc_FACTSetPosition_C(&bad);
  LoadBlock();
  EXPECT_EQ(Int(IOSLIDE_C_On), 0);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOSLIDE_C_Progress), 0.0f);
  // No key.
  AI_FactoryReset(1);
  calls_.Clear();
  LoadBlock({{"mk_owner", {U(-1)}}});
  EXPECT_EQ(calls_.Named("AIC_ReportError The Owner's Key is not set. The object will not be where it is currently, "
                         "but will be replace to it's original position")
                .size(),
            1u);
  IO_SlideBlock_SaveState(block_);
  EXPECT_FALSE(AI_EvalFunc_FACTFind_C(static_cast<u32>(-1)));
}

// Leaving unregisters, removes the key and saves.
TEST_F(SlideBlock, LeavingUnregisters) {
  LoadBlock();
  Instance()->apst_Tracks[0] = Function(kLeave);
  Frame();
  EXPECT_TRUE(Registry().empty());
  OBJ_tdst_GameObject* found = nullptr;
  IO_ListenerHub_LookupKey(hub_, &found, kKey);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(calls_.Named("IO_SlideBlock_SaveState").size(), 1u);
}

// Across the seam: a pulled block drives a real linked turner (limits 0 to
// 90 degrees): at progress 1 it stands at 90, back at rest at 0.
TEST_F(SlideBlock, DrivesALinkedTurner) {
  LoadBlock({}, 0);
  OBJ_tdst_GameObject* door = ListenerOf(kTurnerInstance);
  Unmark(door);
  const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(door, &sight, &up);
  MOD_SetObjectWord(Buf(), IOSLIDE_At(IOSLIDE_C_Linked, 0), plat::PtrToWord(door));
  Step();  // the door's set-up
  door->pst_Behaviour->pst_AIInstance->apst_Tracks[0] = Function(kTurnerMessages);
  u8* dv = VarsOf(door);
  Grab();
  for (float y : {1.0f, 2.0f, 2.0f}) {
    MoveTo(y);
    Frame();
  }
  EXPECT_NEAR(MOD_GetFloat(dv, IOTURNER_C_Angle), 90.0f * 0.017453f, 1e-5f);
  EXPECT_EQ(MOD_GetInt(dv, IOTURNER_C_TurnFlags), 0x2);
  LetGo();
  int frames = 0;
  float last = MOD_GetFloat(dv, IOTURNER_C_Angle);
  while (Y() != 0.0f && frames < 2000) {
    Frame();
    EXPECT_LE(MOD_GetFloat(dv, IOTURNER_C_Angle), last);
    last = MOD_GetFloat(dv, IOTURNER_C_Angle);
    ++frames;
  }
  Frame();
  EXPECT_EQ(MOD_GetFloat(dv, IOTURNER_C_Angle), 0.0f);
  EXPECT_EQ(MOD_GetInt(dv, IOTURNER_C_TurnFlags) & 0x1, 0);
}

// The hero's choice: the wanted value unless the block is fully pulled,
// switching off at rest, or restricted to six values the wanted one is not
// among; then the fallback. The hero value is read as it is.
TEST_F(SlideBlock, TheHerosChoiceFilterAndValue) {
  LoadBlock();
  struct Case {
    const char* what;
    float progress;
    i32 state, restrict;
    std::vector<i32> allowed;
    i32 wanted, out;
  } cases[] = {
      {"free", 0.5f, 0, 0, {}, 4, 4},
      {"nearly pulled out", 0.999f, 0, 0, {}, 4, 4},
      {"pulled out", 1.0f, 0, 0, {}, 4, 6},
      {"beyond", 1.5f, 0, 0, {}, 5, 6},
      {"locked out", 1.0f, 7, 0, {}, 5, 6},
      {"locked state alone", 0.2f, 7, 0, {}, 5, 5},
      {"switching off", 0.0f, 8, 0, {}, 2, 6},
      {"among the allowed, first", 0.0f, 0, 1, {3, 9, 9, 9, 9, 9}, 3, 3},
      {"among the allowed, last", 0.0f, 0, 1, {9, 9, 9, 9, 9, 3}, 3, 3},
      {"not among them", 0.0f, 0, 1, {9, 9, 9, 9, 9, 9}, 3, 6},
      {"restriction off", 0.0f, 0, 0, {9, 9, 9, 9, 9, 9}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MOD_SetFloat(Buf(), IOSLIDE_C_Progress, c.progress);
    MOD_SetInt(Buf(), IOSLIDE_C_BlockState, c.state);
    MOD_SetInt(Buf(), IOSLIDE_C_RestrictChoices, c.restrict);
    for (i32 i = 0; i < IOSLIDE_C_NbAllowedChoices; ++i) {
      const i32 allowed = i < static_cast<i32>(c.allowed.size()) ? c.allowed[static_cast<size_t>(i)] : 0;
      MOD_SetInt(Buf(), IOSLIDE_At(IOSLIDE_C_AllowedChoices, i), allowed);
    }
    i32 out = -1;
    IO_SlideBlock_FilterChoice(block_, &out, c.wanted, 6);
    EXPECT_EQ(out, c.out);
  }
  // The byte positions the choice filter and the hero value use.
  EXPECT_EQ(IOSLIDE_C_AllowedChoices, 68u);
  EXPECT_EQ(IOSLIDE_C_RestrictChoices, 260u);
  EXPECT_EQ(IOSLIDE_C_HeroValue, 284u);
  MOD_SetInt(Buf(), IOSLIDE_C_HeroValue, -3);
  i32 value = 0;
  IO_SlideBlock_GetValue284(block_, &value);
  EXPECT_EQ(value, -3);
}

}  // namespace

}  // namespace io_slide_block_test
