// The global flag switch, the sound repeat trigger and the voice-bank
// loader.
#include <string>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "engine/obj/obj.h"
#include "models/managers/global/global.h"
#include "models/level/global_flag_switch/global_flag_switch.h"
#include "models/level/sound_repeat_trigger/sound_repeat_trigger.h"
#include "models/level/voice_bank_loader/voice_bank_loader.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

extern float ENG_gf_GameTime;

namespace level_sound_models_test {

namespace {

using Strings = std::vector<std::string>;

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

// ---------------------------------------------------------------------------
// The global flag switch.

const MOD_tdst_Model kNoVariables = {"GlobalFlagSwitch", nullptr, 0};

class GlobalFlagSwitch : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
};

// The routine raises bit 0 of the global object's flags and keeps the rest.
TEST_F(GlobalFlagSwitch, RaisesBitZeroOfTheGlobalFlags) {
  LoadModel(kNoVariables, {}, {{GLOBALFLAGSWITCH_C_SetKey, MOD_Native<GlobalFlagSwitch_Set>}},
            {GLOBALFLAGSWITCH_C_SetKey, 0, 0, 0, 0});
  LoadGlobalObject();
  Global_tdst_Vars* g = Global_Vars(global_->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(g, nullptr);
  g->mi_Flags = 0x30;
  Step();
  EXPECT_EQ(g->mi_Flags, 0x31);
  Step();
  EXPECT_EQ(g->mi_Flags, 0x31);
}

// ---------------------------------------------------------------------------
// The sound repeat trigger.

constexpr u32 kHeroKey = 0xcc000431u;
constexpr i32 kStartSound = 0x1234, kRepeatSound = 0x5678;
constexpr float kFrame = 0.25f;  // exact in binary, so 5-s marks fall on frames

class SoundRepeatTrigger : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = kFrame;
    LoadModel(SOUNDREPEATTRIGGER_gst_Model,
              {{"i_RepeatSound", {static_cast<u32>(kRepeatSound)}}, {"i_StartSound", {static_cast<u32>(kStartSound)}},
               {"b_Running", {1}}, {"f_LastPlay", {aitool::FloatWord(3.0f)}}},
              {{SOUNDREPEATTRIGGER_C_MessagesKey, MOD_Native<SoundRepeatTrigger_Messages>},
               {SOUNDREPEATTRIGGER_C_InitKey, MOD_Native<SoundRepeatTrigger_Init>},
               {SOUNDREPEATTRIGGER_C_HeroKey, MOD_Native<SoundRepeatTrigger_FindHero>},
               {SOUNDREPEATTRIGGER_C_RepeatKey, MOD_Native<SoundRepeatTrigger_Repeat>}},
              {SOUNDREPEATTRIGGER_C_InitKey, 0, 0, 0, 0});
    hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Msg;
    hero = Object(OwnInstance(herotest::kHeroInstance));
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), hero);
    OBJ_gpst_MainActor = hero;
    Step();  // the start
    // The hero routine, once.
    Instance()->apst_Tracks[1] = Function(SOUNDREPEATTRIGGER_C_HeroKey);
    Frame();
    Instance()->apst_Tracks[1] = nullptr;
    calls_.Clear();
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = 0.02f;
    SmallModelWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }
  SoundRepeatTrigger_tdst_Vars* V() { return SoundRepeatTrigger_Vars(Instance()); }
  void Frame() {
    ENG_gf_GameTime += kFrame;
    Step();
  }
  void Tell(i32 id, i32 type) {
    Send(hero_, id, type);
    Frame();
  }
  // The sounds played since the last look ("start" or "repeat").
  Strings Played() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlay_C")) {
      const std::string on = W(hero) + " 1 ";
      EXPECT_EQ(c.find(on), std::string("AI_EvalFunc_SNDPlay_C ").size()) << c;
      const int event = std::stoi(c.substr(c.rfind(' ') + 1));
      out.push_back(event == kStartSound ? "start" : event == kRepeatSound ? "repeat" : c);
    }
    calls_.Clear();
    return out;
  }
  void SetStopFlag(i32 on) { Tarvek_Vars(hero->pst_Behaviour->pst_AIInstance.get())->i_MoveSpeed = on; }

  OBJ_tdst_GameObject* hero = nullptr;
  float savedTime_ = 0;
};

// The start clears the running flag and the timing, puts the message
// handler on track 0 and opens the box; the hero routine takes actor slot 0.
TEST_F(SoundRepeatTrigger, StartAndHero) {
  EXPECT_EQ(V()->b_Running, 0);
  EXPECT_EQ(V()->f_LastPlay, 0.0f);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(SOUNDREPEATTRIGGER_C_MessagesKey));
  EXPECT_TRUE(hero_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);
  EXPECT_EQ(V()->o_Hero.Get(), hero);
}

// Message 110 (any type) or (2, 206) starts: the start sound once and the
// repeat routine on track 4; a start while running plays nothing; 111 (any
// type) or (2, 207) stops; other messages do nothing.
TEST_F(SoundRepeatTrigger, MessagesStartAndStop) {
  const struct {
    i32 id, type;
    Strings played;
    i32 running;
  } steps[] = {{2, 205, {}, 0},        {110, 9, {"start"}, 1}, {2, 206, {}, 1}, {110, 0, {}, 1},
               {111, 3, {}, 0},        {2, 206, {"start"}, 1}, {2, 208, {}, 1}, {2, 207, {}, 0},
               {111, 0, {}, 0}};
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(n++);
    Tell(s.id, s.type);
    EXPECT_EQ(Played(), s.played);
    EXPECT_EQ(V()->b_Running, s.running);
    EXPECT_EQ(Instance()->apst_Tracks[4].get(), s.running ? Function(SOUNDREPEATTRIGGER_C_RepeatKey) : nullptr);
  }
}

// The first frame of the repeat routine only starts the timing; a repeat
// comes on the first frame more than 5 s later (exactly 5 s is not
// enough), and every 5 s after that.
TEST_F(SoundRepeatTrigger, RepeatsComeJustOverFiveSecondsApart) {
  Tell(110, 0);  // start; the routine runs in the same frame
  EXPECT_EQ(Played(), Strings{"start"});
  const float timed = ENG_gf_GameTime;
  EXPECT_EQ(V()->f_LastPlay, timed);
  std::vector<float> at;
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (!Played().empty()) at.push_back(ENG_gf_GameTime - timed);
  }
  EXPECT_EQ(at, (std::vector<float>{5.25f, 10.5f}));
}

// While the hero's stop flag is up no repeat plays and the timing is
// cleared; it starts again from the frame the flag drops.
TEST_F(SoundRepeatTrigger, TheHerosFlagPausesAndRestartsTheTiming) {
  Tell(110, 0);
  Played();
  Frame();
  for (int i = 0; i < 19; ++i) Frame();  // 4.75 s of timing
  SetStopFlag(1);
  for (int i = 0; i < 40; ++i) {
    Frame();
    EXPECT_EQ(V()->f_LastPlay, 0.0f);
  }
  EXPECT_TRUE(Played().empty());
  SetStopFlag(0);
  Frame();
  const float timed = ENG_gf_GameTime;
  EXPECT_EQ(V()->f_LastPlay, timed);
  int frames = 0;
  while (Played().empty() && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(ENG_gf_GameTime - timed, 5.25f);
}

// ---------------------------------------------------------------------------
// The voice-bank loader.

class VoiceBankLoader : public smalltest::SmallModelWorld {
 protected:
  void TearDown() override {
    OBJ_gpst_SpecialActor = nullptr;
    SmallModelWorld::TearDown();
  }
  void LoadLoader(i32 bank, const std::vector<u32>& lines) {
    std::vector<u32> words = lines;
    words.resize(VOICEBANKLOADER_C_MaxLines, 0);
    LoadModel(VOICEBANKLOADER_gst_Model, {{"i_BankNumber", {static_cast<u32>(bank)}}, {"a_Lines", words}},
              {{VOICEBANKLOADER_C_RegisterKey, MOD_Native<VoiceBankLoader_Register>},
               {VOICEBANKLOADER_C_RemoveKey, MOD_Native<VoiceBankLoader_Remove>}},
              {0, 0, 0, 0, 0});
  }
  // Runs a routine on the object, as track 0 would, with a node slot.
  i32 Run(int (*routine)()) {
    i32 slot = 7;
    OBJ_tdst_GameObject* savedObject = AI_gpst_CurrentGameObject;
    AI_tdst_Instance* savedInstance = AI_gpst_CurrentInstance;
    i32* savedSlot = AI_gpi_CurrentNodeSlot;
    AI_gpst_CurrentGameObject = hero_;
    AI_gpst_CurrentInstance = Instance();
    AI_gpi_CurrentNodeSlot = &slot;
    EXPECT_EQ(routine(), MOD_C_Done);
    AI_gpst_CurrentGameObject = savedObject;
    AI_gpst_CurrentInstance = savedInstance;
    AI_gpi_CurrentNodeSlot = savedSlot;
    return slot;
  }
  Strings Calls() {
    Strings out;
    for (const std::string& c : calls_.calls)
      if (c.rfind("AI_EvalFunc_SNDVoice", 0) == 0 || c.rfind("Selun_SetChatTopic", 0) == 0) out.push_back(c);
    return out;
  }
};

// The line count is the index of the last line that is not 0, plus one,
// zeros before it included; the first line is passed; the node slot is
// set to -1.
TEST_F(VoiceBankLoader, RegistersUpToTheLastLine) {
  LoadLoader(7, {0x901, 0x902, 0, 0x904, 0x905});
  EXPECT_EQ(Run(VoiceBankLoader_Register), -1);
  EXPECT_EQ(Calls(), Strings{"AI_EvalFunc_SNDVoiceAddBank_C " + W(hero_) + " 7 5 2305"});
  calls_.Clear();
  std::vector<u32> full(VOICEBANKLOADER_C_MaxLines, 0x10);
  TearDown();
  SetUp();
  LoadLoader(6, full);
  Run(VoiceBankLoader_Register);
  EXPECT_EQ(Calls(), Strings{"AI_EvalFunc_SNDVoiceAddBank_C " + W(hero_) + " 6 60 16"});
}

// An empty table registers nothing and leaves the node slot.
TEST_F(VoiceBankLoader, AnEmptyTableRegistersNothing) {
  LoadLoader(5, {});
  EXPECT_EQ(Run(VoiceBankLoader_Register), 7);
  EXPECT_TRUE(Calls().empty());
}

// The companion in actor slot 1 is told a bank number from 0 to 999; the
// bank is registered with or without her.
TEST_F(VoiceBankLoader, TheCompanionHearsBankNumbersBelowAThousand) {
  const struct {
    i32 bank;
    bool companion, told;
  } cases[] = {{0, true, true}, {999, true, true}, {1000, true, false}, {-1, true, false}, {12, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    LoadLoader(c.bank, {0x901});
    OBJ_tdst_GameObject* companion = c.companion ? Loose() : nullptr;
    OBJ_gpst_SpecialActor = companion;
    calls_.Clear();
    Run(VoiceBankLoader_Register);
    Strings want;
    if (c.told) want.push_back("Selun_SetChatTopic " + W(companion) + " " + std::to_string(c.bank));
    want.push_back("AI_EvalFunc_SNDVoiceAddBank_C " + W(hero_) + " " + std::to_string(c.bank) + " 1 2305");
    EXPECT_EQ(Calls(), want);
    TearDown();
    SetUp();
  }
}

TEST_F(VoiceBankLoader, RemoveTakesTheBankOut) {
  LoadLoader(44, {0x901});
  Run(VoiceBankLoader_Remove);
  EXPECT_EQ(Calls(), Strings{"AI_EvalFunc_SNDVoiceRemoveBank_C 44"});
}

}  // namespace

}  // namespace level_sound_models_test
