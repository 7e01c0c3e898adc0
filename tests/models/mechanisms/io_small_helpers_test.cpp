// The small helpers: the two-channel message relay, the hover follower, the
// loading portal and its saved state, and the video trigger with its end
// messages and the cinematics it hands to the game-state and Global objects.
#include <cstring>

#include "ai/library/ai_world.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "base/loader/loader.h"
#include "frontend/video/video.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_hover_follower/io_hover_follower.h"
#include "models/mechanisms/io_loading_portal/io_loading_portal.h"
#include "models/mechanisms/io_message_relay/io_message_relay.h"
#include "models/level/io_video_trigger/io_video_trigger.h"

namespace io_small_helpers_test {

namespace {

using iotest::U;
using iotest::W;

// Every message of the box as "id/type/sender", oldest first, taken out.
std::vector<std::string> Got(OBJ_tdst_GameObject* o) {
  std::vector<std::string> out;
  AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
  if (!box) return out;
  for (i32 i = 0; i < box->i_Count; ++i) {
    const AI_tdst_Message& m = box->ast_Messages[i];
    out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type) + "/" + std::to_string(m.pst_Sender.word()));
  }
  box->i_Count = 0;
  return out;
}

void SendFrom(OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from, i32 id, i32 type) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.i_Type = type;
  m.pst_Sender = from;
  AI_EvalFunc_MSGSend_C(to, &m);
}

class MessageRelay : public iotest::IoWorld {};

// Off (207) becomes 111 and 239 or 240 become 110, sent by the relay to the
// target of the sender's channel; other types and other senders are dropped.
TEST_F(MessageRelay, EachChannelReachesItsOwnTargetWithTheMappedId) {
  LoadIo(IORELAY_gst_Model, {}, {{IORELAY_C_KeyMessages, MOD_Native<IO_MessageRelay_fn_Messages>}},
         {IORELAY_C_KeyMessages, 0, 0, 0, 0});
  OBJ_tdst_GameObject* relay = hero_;
  OBJ_tdst_GameObject *sourceA = Thing(), *sourceB = Thing(), *targetA = Thing(), *targetB = Thing(),
                      *stranger = Thing();
  MOD_SetObjectWord(Buf(), IORELAY_C_SourceA, plat::PtrToWord(sourceA));
  MOD_SetObjectWord(Buf(), IORELAY_C_SourceB, plat::PtrToWord(sourceB));
  MOD_SetObjectWord(Buf(), IORELAY_C_TargetA, plat::PtrToWord(targetA));
  MOD_SetObjectWord(Buf(), IORELAY_C_TargetB, plat::PtrToWord(targetB));
  const std::string r = W(relay);
  const struct {
    OBJ_tdst_GameObject* from;
    i32 id, type;
    std::vector<std::string> a, b;
  } cases[] = {
      {sourceB, 2, 207, {}, {"111/0/" + r}},
      {sourceA, 2, 207, {"111/0/" + r}, {}},
      {sourceA, 5, 239, {"110/0/" + r}, {}},
      {sourceB, 2, 240, {}, {"110/0/" + r}},
      {sourceA, 2, 206, {}, {}},
      {stranger, 2, 207, {}, {}},
      {nullptr, 2, 239, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.type));
    SendFrom(relay, c.from, c.id, c.type);
    Step();
    EXPECT_EQ(Got(targetA), c.a);
    EXPECT_EQ(Got(targetB), c.b);
    EXPECT_TRUE(Box(relay).empty());
  }
  // One source set for both channels: channel A is asked first.
  MOD_SetObjectWord(Buf(), IORELAY_C_SourceB, plat::PtrToWord(sourceA));
  SendFrom(relay, sourceA, 2, 207);
  Step();
  EXPECT_EQ(Got(targetA), std::vector<std::string>{"111/0/" + r});
  EXPECT_TRUE(Got(targetB).empty());
  // A channel without a target sends nothing.
  MOD_SetObjectWord(Buf(), IORELAY_C_SourceB, plat::PtrToWord(sourceB));
  MOD_SetObjectWord(Buf(), IORELAY_C_TargetB, 0);
  SendFrom(relay, sourceB, 2, 207);
  Step();
  EXPECT_TRUE(Got(targetA).empty());
}

class HoverFollower : public iotest::IoWorld {
 protected:
  void LoadHover(const std::map<std::string, std::vector<u32>>& initial = {}) {
    LoadIo(IOHOVER_gst_Model, initial,
           {{IOHOVER_C_KeyMessages, MOD_Native<IO_HoverFollower_fn_Messages>},
            {IOHOVER_C_KeyInit, MOD_Native<IO_HoverFollower_fn_Init>},
            {IOHOVER_C_KeyFollow, MOD_Native<IO_HoverFollower_fn_Follow>}},
           {IOHOVER_C_KeyMessages, 0, 0, 0, 0});
  }
  void Init() {
    MOD_ProcFrame frame(hero_);
    IO_HoverFollower_fn_Init();
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  static u32 At(u32 table, i32 i) { return table + 4 * static_cast<u32>(i); }
};

// Without objects the follower counts itself; with objects it counts the
// filled ones and clamps the percentages and values of the counted entries
// only.
TEST_F(HoverFollower, SetUpCountsItsObjectsAndClampsTheirValues) {
  LoadHover({{"mi_Value", {U(-3)}}});
  Init();
  EXPECT_EQ(MOD_GetInt(Buf(), IOHOVER_C_ObjectCount), 1);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOHOVER_C_Objects), plat::PtrToWord(hero_));
  EXPECT_EQ(MOD_GetInt(Buf(), IOHOVER_C_Value), 0);

  LoadHover();
  MOD_SetObjectWord(Buf(), At(IOHOVER_C_Objects, 1), plat::PtrToWord(Thing()));
  MOD_SetObjectWord(Buf(), At(IOHOVER_C_Objects, 3), plat::PtrToWord(Thing()));
  const i32 percent[5] = {150, -5, 300, 40, -1}, values[5] = {-7, 9, -2, 0, -4};
  for (i32 i = 0; i < 5; ++i) {
    MOD_SetInt(Buf(), At(IOHOVER_C_Percent, i), percent[i]);
    MOD_SetInt(Buf(), At(IOHOVER_C_ValuesA, i), values[i]);
  }
  MOD_SetInt(Buf(), IOHOVER_C_Value, 12);
  Init();
  EXPECT_EQ(MOD_GetInt(Buf(), IOHOVER_C_ObjectCount), 2);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOHOVER_C_Objects), 0u);
  EXPECT_EQ(MOD_GetInt(Buf(), IOHOVER_C_Value), 12);
  const i32 wantPercent[5] = {100, 0, 300, 40, -1}, wantValues[5] = {0, 9, -2, 0, -4};
  for (i32 i = 0; i < 5; ++i) {
    EXPECT_EQ(MOD_GetInt(Buf(), At(IOHOVER_C_Percent, i)), wantPercent[i]) << i;
    EXPECT_EQ(MOD_GetInt(Buf(), At(IOHOVER_C_ValuesA, i)), wantValues[i]) << i;
  }
}

// The on messages start the follow on track 4, which keeps the object 5
// above its leader; the off messages stop it where it is.
TEST_F(HoverFollower, ItHoversAboveItsLeaderBetweenOnAndOff) {
  LoadHover();
  Init();
  OBJ_tdst_GameObject* leader = Thing({1.0f, 2.0f, 3.0f});
  MOD_SetObjectWord(Buf(), IOHOVER_C_Leader, plat::PtrToWord(leader));
  auto where = [&] {
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJGetPosition_C(hero_, &at);
    return at;
  };
  const struct {
    i32 id, type;
    bool follows;
  } cases[] = {{110, 0, true}, {111, 0, false}, {2, 206, true}, {2, 207, false}, {2, 205, false}};
  float x = 1.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.type));
    Send(hero_, c.id, c.type);
    Step();
    x += 1.0f;
    const MATH_tdst_Vector to{x, 2.0f, 3.0f}, before = where();
    AI_EvalFunc_OBJSetPosition_C(leader, &to);
    Step();
    EXPECT_EQ(Track(IOHOVER_C_FollowTrack) != nullptr, c.follows);
    const MATH_tdst_Vector at = where();
    if (c.follows) {
      EXPECT_FLOAT_EQ(at.x, x);
      EXPECT_FLOAT_EQ(at.z, 8.0f);
    } else {
      EXPECT_EQ(std::memcmp(&at, &before, sizeof at), 0);
    }
  }
}

constexpr i32 kPortalOwner = 0xB17;

class LoadingPortal : public iotest::IoWorld {
 protected:
  void LoadPortal() {
    LoadIo(IOPORTAL_gst_Model, {{"mk_owner", {U(kPortalOwner)}}, {"mi_PortalValue", {U(77)}}},
           {{IOPORTAL_C_KeyInit, MOD_Native<IO_LoadingPortal_fn_Init>},
            {IOPORTAL_C_KeyMessages, MOD_Native<IO_LoadingPortal_fn_Messages>},
            {IOPORTAL_C_KeySave, MOD_Native<IO_LoadingPortal_fn_Save>}},
           {IOPORTAL_C_KeyMessages, 0, 0, 0, 0});
    object_ = Thing();
    ref_ = Thing();
    MOD_SetObjectWord(Buf(), IOPORTAL_C_PortalObject, plat::PtrToWord(object_));
    MOD_SetObjectWord(Buf(), IOPORTAL_C_PortalRef, plat::PtrToWord(ref_));
    for (i32 i = 0; i < IOPORTAL_C_NbList; ++i) MOD_SetInt(Buf(), IOPORTAL_C_PortalList + 4 * U(i), 10 + i);
    calls_.Clear();
  }
  void Run(int (*routine)()) {
    MOD_ProcFrame frame(hero_);
    routine();
  }
  // The portal's entry in the engine's main-actor portal registry: its
  // portal object, value, word count, reference and words; "none" without.
  std::string Portal() {
    const AI_tdst_ActorPortal* p = AI_FindActorPortal(hero_);
    if (!p) return "none";
    std::string s = W(p->pst_PortalObject) + " " + std::to_string(p->l_Value) + " " + std::to_string(p->l_Count) +
                    " " + W(p->pst_Reference);
    for (i32 i = 0; i < p->l_Count; ++i) s += " " + std::to_string(p->al_List[i]);
    return s;
  }
  std::string Added() {
    return W(object_) + " 77 9 " + W(ref_) + " 10 11 12 13 14 15 16 17 " +
           std::to_string(static_cast<i32>(MOD_ResolveObject(IOPORTAL_C_GlobalKey)));
  }
  i32 Saved() {
    MOD_ProcFrame frame(hero_);
    if (AI_EvalFunc_FACTFind_C(U(kPortalOwner)) && AI_EvalFunc_FACTHas_C(0x20)) return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* ref_ = nullptr;
};

// Off at set-up the portal is removed; the on message registers it with its
// object, value, the eight list words and the Global object, and its
// reference, then stops its messages; the save keeps it on, and as it was
// off at load the save removes it; at the next load it registers again
// without a message.
TEST_F(LoadingPortal, APortalSwitchedOnBeforeASaveRegistersAgainAtTheNextLoad) {
  LoadPortal();
  Run(IO_LoadingPortal_fn_Init);
  EXPECT_EQ(Portal(), "none");
  EXPECT_EQ(MOD_GetInt(Buf(), IOPORTAL_C_ActiveAtLoad), 0);
  Send(hero_, 110, 0);
  Step();
  EXPECT_EQ(Portal(), Added());
  EXPECT_EQ(MOD_GetInt(Buf(), IOPORTAL_C_Active), 1);
  EXPECT_EQ(Track(0), nullptr);
  EXPECT_EQ(hero_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
  Run(IO_LoadingPortal_fn_Save);
  EXPECT_EQ(Saved(), 1);
  EXPECT_EQ(Portal(), "none");

  LoadPortal();
  Run(IO_LoadingPortal_fn_Init);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPORTAL_C_Active), 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPORTAL_C_ActiveAtLoad), 1);
  EXPECT_EQ(Portal(), Added());
  // On at load, its save keeps the portal.
  Run(IO_LoadingPortal_fn_Save);
  EXPECT_EQ(Portal(), Added());
  EXPECT_EQ(Saved(), 1);
}

// The on message of a switch (2/206) also activates; only the save message
// (7/1) saves, and keeps the state as 0 or 1 only; a saved word without bit 0 leaves it off.
TEST_F(LoadingPortal, SaveMessagesAndSavedWords) {
  LoadPortal();
  Run(IO_LoadingPortal_fn_Init);
  // Other messages of id 7 (a scene starting, 7/2) and type 1 of another id
  // save nothing.
  Send(hero_, 7, 2);
  Send(hero_, 8, 1);
  Step();
  EXPECT_EQ(Saved(), -1);
  Send(hero_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 0);
  MOD_SetInt(Buf(), IOPORTAL_C_Active, 5);
  Send(hero_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 1);
  MOD_SetInt(Buf(), IOPORTAL_C_Active, 0);
  calls_.Clear();
  Send(hero_, 2, 206);
  Step();
  EXPECT_EQ(Portal(), Added());

  {
    MOD_ProcFrame frame(hero_);
    AI_EvalFunc_FACTSetInteger_C(6);
  }
  LoadPortal();
  Run(IO_LoadingPortal_fn_Init);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPORTAL_C_Active), 0);
  EXPECT_EQ(Portal(), "none");
}

// The video trigger's world: the game-state object (264) and the Global
// object (516) under their keys.
constexpr u32 kStateVars = 0x6E000780u, kStateModel = 0x6E000781u, kStateInstance = 0x6E000782u;
constexpr u32 kGlobalVars = 0x6E000783u, kGlobalModel = 0x6E000784u, kGlobalInstance = 0x6E000785u;
inline const MOD_tdst_VarLayout kStateLayout[] = {{264, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_LoadCinematic"}};
inline const MOD_tdst_VarLayout kGlobalLayout[] = {{516, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_RestartCinematic"}};
inline const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 1};
inline const MOD_tdst_Model kGlobalModelLayout = {"Global", kGlobalLayout, 1};

class VideoTrigger : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {IOVIDEO_C_GameStateKey, IOVIDEO_C_GlobalKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      };
      add(kStateModelLayout, kStateVars, kStateModel, kStateInstance);
      add(kGlobalModelLayout, kGlobalVars, kGlobalModel, kGlobalInstance);
    };
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
  }
  void TearDown() override {
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.playing = 0;
    SmallModelWorld::TearDown();
  }
  // Tens and units of the video, its kind, the trigger and end words.
  void LoadTrigger(i32 tens, i32 units, i32 kind, i32 trigger, i32 end = 0, i32 atStart = 0) {
    // The objects of an earlier load in the same test stay, inactive.
    for (OBJ_tdst_GameObject* old : {hero_, state_, global_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LoadModel(IOVIDEO_gst_Model,
              {{"mi_VideoTens", {U(tens)}}, {"mi_VideoUnits", {U(units)}}, {"mi_VideoKind", {U(kind)}},
               {"mi_TriggerMessage", {U(trigger)}}, {"mi_EndMessage", {U(end)}}, {"mi_TriggerAtStart", {U(atStart)}}},
              {{IOVIDEO_C_KeyRun, MOD_Native<IO_VideoTrigger_Run>},
               {IOVIDEO_C_KeyActivate, MOD_Native<IO_VideoTrigger_Activate>},
               {IOVIDEO_C_KeyInit, MOD_Native<IO_VideoTrigger_Init>}},
              {IOVIDEO_C_KeyInit, 0, 0, 0, 0});
    for (auto [key, instance] : {std::pair{IOVIDEO_C_GameStateKey, kStateInstance}, {IOVIDEO_C_GlobalKey, kGlobalInstance}}) {
      OBJ_tdst_GameObject* o = Object(AI_LoadUniverseInstance(instance));
      o->ul_StatusFlags &= ~modtest::kActiveInWorld;
      LOA_AddAddress(BIG_KeyToPos(key), o);
      MOD_SetInt(o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), key == IOVIDEO_C_GlobalKey ? 516 : 264, -1);
      (key == IOVIDEO_C_GlobalKey ? global_ : state_) = o;
    }
    VIDEO_gst_State.fileName[0] = 0;
  }
  u8* Buf() { return hero_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 StateVar() { return MOD_GetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 264); }
  i32 GlobalVar() { return MOD_GetInt(global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 516); }
  std::string Video() {
    std::string v = VIDEO_gst_State.fileName;
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.loadRequested = 0;
    return v;
  }
  static i32 Word(i32 id, i32 kind) { return id | (kind << 16); }
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* global_ = nullptr;
};

// The trigger matches its id, and its kind when one is given; a played
// video blocks a second trigger of the same frame.
TEST_F(VideoTrigger, TheTriggerWordSelectsTheMessagesThatPlay) {
  const struct {
    i32 trigger, id, type;
    bool plays;
  } cases[] = {
      {Word(110, 0), 110, 0, true},   {Word(110, 0), 110, 206, true}, {Word(2, 206), 2, 206, true},
      {Word(2, 206), 2, 207, false},  {Word(2, 206), 3, 206, false},  {Word(110, 0), 111, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.trigger) + " " + std::to_string(c.id) + "/" + std::to_string(c.type));
    LoadTrigger(2, 5, 1, c.trigger);
    Step();
    Send(hero_, c.id, c.type);
    Step();
    EXPECT_EQ(Video(), c.plays ? "Cine_025.int" : "");
    EXPECT_EQ(MOD_GetInt(Buf(), IOVIDEO_C_Played), c.plays ? 1 : 0);
  }
}

// Kind and number: four cinematics go to the engine's objects, any other
// number of a known kind is played by its numbered name, an unknown kind
// plays nothing, and tens 0 never trigger.
TEST_F(VideoTrigger, KindAndNumberChooseWhereTheVideoGoes) {
  const struct {
    i32 tens, units, kind;
    std::string video;
    i32 state, global, played;
  } cases[] = {
      {1, 0, 1, "", 10, -1, 1},          {11, 0, 1, "", 110, -1, 1}, {82, 0, 1, "", 820, -1, 1},
      {83, 0, 1, "", -1, 830, 1},        {1, 0, 0, "Vis_010.int", -1, -1, 1},
      {83, 0, 2, "Intersti\\Inter_830.int", -1, -1, 1}, {4, 7, 1, "Cine_047.int", -1, -1, 1},
      {2, 3, 3, "", -1, -1, 1},          {0, 7, 1, "", -1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.tens) + " " + std::to_string(c.units));
    LoadTrigger(c.tens, c.units, c.kind, Word(110, 0));
    Step();
    Send(hero_, 110, 0);
    Step();
    EXPECT_EQ(Video(), c.video);
    EXPECT_EQ(StateVar(), c.state);
    EXPECT_EQ(GlobalVar(), c.global);
    EXPECT_EQ(MOD_GetInt(Buf(), IOVIDEO_C_Played), c.played);
  }
}

// Two triggers in one frame play once; the end message goes to both
// receivers on the next frame, with its id and kind; then the trigger can
// fire again.
TEST_F(VideoTrigger, OnePlayPerFrameAndTheEndMessagesTheNextFrame) {
  LoadTrigger(4, 2, 1, Word(110, 0), Word(104, 9));
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  a->ul_StatusFlags |= modtest::kActiveInWorld;
  b->ul_StatusFlags |= modtest::kActiveInWorld;
  MOD_SetObjectWord(Buf(), IOVIDEO_C_EndReceiverA, plat::PtrToWord(a));
  MOD_SetObjectWord(Buf(), IOVIDEO_C_EndReceiverB, plat::PtrToWord(b));
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(IOVIDEO_C_KeyRun));
  Send(hero_, 110, 0);
  Send(hero_, 110, 0);
  calls_.Clear();
  Step();
  EXPECT_EQ(Video(), "Cine_042.int");
  EXPECT_TRUE(Box(a).empty());
  Step();
  EXPECT_EQ(Video(), "");
  const std::vector<std::string> end{"104/9/" + W(hero_)};
  EXPECT_EQ(Got(a), end);
  EXPECT_EQ(Got(b), end);
  EXPECT_EQ(MOD_GetInt(Buf(), IOVIDEO_C_Played), 0);
  Step();
  EXPECT_TRUE(Got(a).empty());
  Send(hero_, 110, 0);
  Step();
  EXPECT_EQ(Video(), "Cine_042.int");

}

// A trigger set to start by itself plays in its first run; with only
// receiver B set, A gets nothing and B the end message.
TEST_F(VideoTrigger, ASelfStartingTriggerPlaysInItsFirstRun) {
  LoadTrigger(4, 2, 1, Word(110, 0), Word(104, 9), 1);
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  a->ul_StatusFlags |= modtest::kActiveInWorld;
  b->ul_StatusFlags |= modtest::kActiveInWorld;
  MOD_SetObjectWord(Buf(), IOVIDEO_C_EndReceiverB, plat::PtrToWord(b));
  Step();
  EXPECT_EQ(Video(), "");
  Step();
  EXPECT_EQ(Video(), "Cine_042.int");
  Step();
  EXPECT_TRUE(Got(a).empty());
  EXPECT_EQ(Got(b), std::vector<std::string>{"104/9/" + W(hero_)});
}

// The activation turns the message box on and sets type flag 0x4000.
TEST_F(VideoTrigger, ActivationOpensTheBoxAndSetsTheTypeFlag) {
  LoadTrigger(4, 2, 1, Word(110, 0));
  hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Msg;
  hero_->pst_Behaviour->uw_BehaviourFlags &= static_cast<u16>(~0x4000u);
  {
    MOD_ProcFrame frame(hero_);
    IO_VideoTrigger_Activate();
  }
  EXPECT_NE(hero_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
  EXPECT_NE(hero_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
}

}  // namespace

}  // namespace io_small_helpers_test
