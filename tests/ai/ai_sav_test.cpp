// Save and load functions of scripts with the AI save buffer, and the video
// and front-end result functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/menu/pc_menu_manager.h"
#include <string>
#include <vector>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_sav.h"
#include "ai_call_fixture.h"
#include "ai_pending_calls.h"
#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "frontend/profile/profile.h"
#include "frontend/video/video.h"

namespace ai_sav_test {

namespace {

using namespace aitest;

u32 SaveWord(u32 at) {
  u32 v;
  std::memcpy(&v, AI_gac_SaveBuffer + at, 4);
  return v;
}

class AiSav : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    AI_FactoryReset(1);
    savedUniverse_ = AI_gpst_UniverseInstance;
    AI_gpst_UniverseInstance = nullptr;
    std::memset(AI_gac_SaveBuffer, 0, AI_C_SaveBufferSize);
  }
  void TearDown() override {
    AI_FactoryReset(1);
    AI_gpst_UniverseInstance = savedUniverse_;
    PCHD_FreeSaveList();
    PCHD_SetCurrentProfile(nullptr);
    APP_gsz_CurrentDirectory[0] = 0;
    AiCall::TearDown();
  }
  // A current profile "Ai" in the test's folder, which stands for the
  // executable's folder.
  void UseProfile() {
    APP_gsz_CurrentDirectory[0] = 0;
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Ai"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Ai"));
  }
  std::string SaveFile(u32 n) const { return dir_ / ("Profiles/Ai/Save" + std::to_string(n) + ".SAV"); }
  // A universe instance whose model has the variables given (offsets in a
  // 512-byte buffer).
  AI_tdst_Instance* Universe(const std::vector<AI_tdst_VarDesc>& descs) {
    auto* vars = Block<AI_tdst_Vars>();
    auto* d = Block<AI_tdst_VarDesc>(static_cast<u32>(descs.size()));
    for (size_t i = 0; i < descs.size(); ++i) d[i] = descs[i];
    vars->pst_Descriptors = d;
    vars->ul_NbDescriptors = static_cast<u32>(descs.size());
    vars->ul_InitSize = 512;
    auto* model = Block<AI_tdst_Model>();
    model->pst_Vars = vars;
    auto* u = Block<AI_tdst_Instance>();
    u->pst_Model = model;
    u->pc_VarsBuffer = Block<u8>(512);
    AI_gpst_UniverseInstance = u;
    return u;
  }
  static void PutVar(AI_tdst_Instance* u, u32 offset, u32 value) {
    std::memcpy(u->pc_VarsBuffer.get() + offset, &value, 4);
  }
  static u32 GetVar(AI_tdst_Instance* u, u32 offset) {
    u32 v;
    std::memcpy(&v, u->pc_VarsBuffer.get() + offset, 4);
    return v;
  }

  AI_tdst_Instance* savedUniverse_ = nullptr;
  PendingCalls calls_;
};

TEST_F(AiSav, ProgressNumbers) {
  struct {
    u32 code;
    i32 row, number;
  } cases[] = {{211, 8, 9}, {0x1D3, -1, 0}, {11, 1, 1}, {111, 2, 3}, {0, 0, 0}, {821, 41, 42}, {0x1000 | 11, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(AI_SaveFindProgress(c.code), c.row) << c.code;
    EXPECT_EQ(AI_SaveProgressNumber(c.code), c.number) << c.code;
  }
  EXPECT_EQ(AI_gast_SaveProgress[8].uw_Percent, 19);
  Call(16500, nullptr, {I(211)});
  EXPECT_EQ(PCHD_GetSaveInfo(), 9);
  Call(16500, nullptr, {I(0x1D3)});
  EXPECT_EQ(PCHD_GetSaveInfo(), 0);
}

TEST_F(AiSav, SavedVariablesAndFactorySize) {
  AI_tdst_Instance* u = Universe({
      {0, 1, AI_C_TypeRow_Int, AI_C_VarFlag_Saved},
      {4, 1, AI_C_TypeRow_Float, 0},
      {8, (1u << 30) | 3, AI_C_TypeRow_Int, AI_C_VarFlag_Saved},  // one dimension word, three elements
  });
  PutVar(u, 0, 0x11);
  PutVar(u, 4, 0x22);
  PutVar(u, 8, 3);
  for (u32 i = 0; i < 3; ++i) PutVar(u, 12 + 4 * i, 0x40 + i);
  AI_gac_SaveBuffer[36] = 0xEE;  // behind the last saved byte: kept
  AI_tdst_Instance* holder = Block<AI_tdst_Instance>();
  AI_gpst_ApplyInstance = AI_gpst_CurrentInstance = holder;
  Call(16007, nullptr, {I(5)});
  Call(6500, nullptr);
  const u32 expected[] = {0x11, 3, 0x40, 0x41, 0x42};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(SaveWord(16 + 4 * i), expected[i]) << i;
  EXPECT_EQ(AI_gac_SaveBuffer[36], 0xEE);
  EXPECT_EQ(SaveWord(216), 36u);

  // Saved, then restored into a changed universe.
  PutVar(u, 0, 0);
  PutVar(u, 16, 0);
  PutVar(u, 4, 0x33);
  Call(6503, nullptr);
  EXPECT_EQ(GetVar(u, 0), 0x11u);
  EXPECT_EQ(GetVar(u, 16), 0x41u);
  EXPECT_EQ(GetVar(u, 4), 0x33u);  // not a saved variable
}

TEST_F(AiSav, ModelWithoutSavedVariablesWritesOnlyTheFactorySize) {
  Universe({{0, 1, AI_C_TypeRow_Int, 0}});
  std::memset(AI_gac_SaveBuffer + 16, 0xAB, 200);
  Call(6500, nullptr);
  for (u32 i = 16; i < 216; ++i) ASSERT_EQ(AI_gac_SaveBuffer[i], 0xAB) << i;
  EXPECT_EQ(SaveWord(216), 0u);
}

TEST_F(AiSav, SavedVariablesOver200BytesAreRefused) {
  AI_tdst_Instance* u = Universe({{0, (1u << 30) | 60, AI_C_TypeRow_Int, AI_C_VarFlag_Saved}});  // 244 bytes
  AI_SaveCheckUniverse(u);
  EXPECT_NE(Log().find("[Error] AI_SaveCheckUniverse() - the saved variables of the universe need 244 bytes"),
            std::string::npos);
  PutVar(u, 0, 60);
  Call(6500, nullptr);
  EXPECT_EQ(SaveWord(16), 0u);
  std::memset(AI_gac_SaveBuffer + 16, 0x5A, 200);
  Call(6503, nullptr);
  EXPECT_EQ(GetVar(u, 0), 60u);
  EXPECT_EQ(SaveWord(220 + 36 * 1000 - 4), 0u);  // nothing written past the buffer's parts
}

TEST_F(AiSav, RestoreGivesTheSavedFactoryTable) {
  AI_tdst_Instance* holder = Block<AI_tdst_Instance>();
  AI_gpst_UniverseInstance = holder;  // detached by the restore's reset
  AI_gpst_ApplyInstance = AI_gpst_CurrentInstance = holder;
  for (i32 k = 0; k < 37; ++k) Call(16007, nullptr, {I(100 + k)});
  Call(6500, nullptr);
  EXPECT_EQ(SaveWord(216), 37u * 36u);
  ASSERT_NE(holder->pst_FactoryData.get(), nullptr);
  Call(6503, nullptr);
  EXPECT_EQ(AI_gi_FactoryCount, 37u);
  EXPECT_EQ(holder->pst_FactoryData.get(), nullptr);
  for (u32 bad : {37u * 36u + 1u, 1001u * 36u}) {
    std::memcpy(AI_gac_SaveBuffer + 216, &bad, 4);
    Call(6503, nullptr);
    EXPECT_EQ(AI_gi_FactoryCount, 0u) << bad;
  }
  const u32 full = 1000 * 36;
  std::memcpy(AI_gac_SaveBuffer + 216, &full, 4);
  Call(6503, nullptr);
  EXPECT_EQ(AI_gi_FactoryCount, 1000u);
}

TEST_F(AiSav, SaveWritesTheHeader) {
  UseProfile();
  ENG_gll_TimeMicro = 0;
  TIM_SetPlayTime(125);
  Call(6501, nullptr, {I(-1), I(211), I(44)});
  EXPECT_EQ(SaveWord(0), 211u);
  EXPECT_EQ(SaveWord(4), 125u);
  EXPECT_EQ(SaveWord(8), 44u);
  EXPECT_EQ(SaveWord(12), 0x000500C8u);
  // The save layer wrote the whole buffer behind its header, whose value is
  // the progress number of the save point.
  const std::string file = test::ReadFile(SaveFile(0));
  ASSERT_EQ(file.size(), 36u + AI_C_SaveBufferSize);
  EXPECT_EQ(file.substr(0, 4), "SAV4");
  u32 value;
  std::memcpy(&value, file.data() + 4, 4);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(std::memcmp(file.data() + 36, AI_gac_SaveBuffer, AI_C_SaveBufferSize), 0);
  EXPECT_EQ(PCHD_GetLastResult(0), 1);
  // Slot 2 is no saved game of the list: the save fails.
  Call(6501, nullptr, {I(2), I(0x1D3), I(0)});
  EXPECT_EQ(PCHD_GetLastResult(0), 2);
  EXPECT_FALSE(test::PathExists(SaveFile(1)));
}

TEST_F(AiSav, FailedLoadKeepsTheBuffer) {
  UseProfile();
  for (i32 k = 0; k < 3; ++k) {
    AI_gpst_ApplyInstance = AI_gpst_CurrentInstance = Block<AI_tdst_Instance>();
    Call(16007, nullptr, {I(k)});
  }
  const std::vector<u8> game(AI_C_SaveBufferSize, 0xCD);
  ASSERT_EQ(PCHD_SaveGame(-1, 1, game.data(), AI_C_SaveBufferSize), 1);
  const std::string good = test::ReadFile(SaveFile(0));
  std::string damaged = good;
  damaged[36 + 100] ^= 1;
  test::WriteFile(SaveFile(0), damaged);
  AI_gac_SaveBuffer[100] = 0x77;
  const std::vector<u8> before(AI_gac_SaveBuffer, AI_gac_SaveBuffer + AI_C_SaveBufferSize);
  // The save layer reads the whole block, then finds it damaged.
  PCHD_BuildSaveList();
  Call(6502, nullptr, {I(0)});
  EXPECT_TRUE(std::equal(before.begin(), before.end(), AI_gac_SaveBuffer));
  EXPECT_EQ(AI_gi_FactoryCount, 3u);
  EXPECT_EQ(PCHD_GetLastResult(3), 2);
  EXPECT_EQ(PCHD_GetStatus(), 4u);
  // A read that succeeds replaces the whole buffer.
  test::WriteFile(SaveFile(0), good);
  PCHD_BuildSaveList();
  Call(6502, nullptr, {I(0)});
  EXPECT_EQ(AI_gac_SaveBuffer[0], 0xCD);
  EXPECT_EQ(AI_gac_SaveBuffer[AI_C_SaveBufferSize - 1], 0xCD);
  EXPECT_EQ(PCHD_GetLastResult(3), 1);
}

TEST_F(AiSav, SlotInfoNameAndStatus) {
  for (i32 field = 0; field < 10; ++field)
    EXPECT_EQ(Call(6504, nullptr, {I(3), I(field)}, Val::I).i, field == 6 || field == 8 ? 1 : 0) << field;
  const Val name = Call(6505, nullptr, {I(3), I(1)}, Val::I);
  const char* s = plat::WordToPtr<const char>(static_cast<u32>(name.i));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "");
  EXPECT_EQ(Call(6507, nullptr, {}, Val::I).i, 1);
  EXPECT_EQ(Call(6508, nullptr, {}, Val::I).i, 1);
  EXPECT_EQ(Call(6509, nullptr, {I(1)}, Val::I).i, 1);
  PCHD_SetLastResult(3, 0);
  EXPECT_EQ(Call(6509, nullptr, {I(3)}, Val::I).i, 2);
}

TEST_F(AiSav, VideoAndFrontEndResults) {
  const auto calls = [&](u16 id, const std::vector<Val>& args, Val::Kind kind) {
    calls_.Clear();
    const Val r = Call(id, nullptr, args, kind);
    return std::make_pair(r, calls_.calls);
  };
  // The movie's sound goes to OpenAL's null output, as every other sound of
  // these tests: the library keeps the output it first opened.
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  // The loading movie starts on its thread (no movie files here: nothing
  // shows) and stops; the named cinematic waits for the next load.
  PCVideoPlayer* player = VIDEO_GetPlayer();
  Call(16501, nullptr, {}, Val::None);
  EXPECT_EQ(player->running.load(), 1u);
  player->StopLoadingMovie();
  EXPECT_EQ(player->running.load(), 0u);
  Call(16502, nullptr, {I(1), I(5)}, Val::None);
  EXPECT_EQ(player->moviePending.load(), 1u);
  EXPECT_STREQ(player->pendingName, "Cine_005.int");
  VIDEO_DestroyPlayer();
  // The save and load results go to the front end: an answered box ends a
  // good save's wait (and releases the in-game pages), an open box keeps a
  // save's or a load's wait going.
  {
    PCMenuManager frontEnd;
    PCMenuManager* const saved = PCMenu_gp_Manager;
    PCMenu_gp_Manager = &frontEnd;
    frontEnd.m_iMessageAnswer = PCMENU_OK;
    EXPECT_EQ(Call(16503, nullptr, {I(5)}, Val::I).i, 1);
    EXPECT_EQ(frontEnd.m_bReleaseInGame, 1);
    frontEnd.m_bMessageBoxOpen = 1;
    EXPECT_EQ(Call(16503, nullptr, {I(0)}, Val::I).i, 0);
    frontEnd.m_iMessageAnswer = PCMENU_ANSWER_NONE;
    EXPECT_EQ(Call(16504, nullptr, {}, Val::I).i, 0);
    EXPECT_EQ(frontEnd.m_bMessageBoxOpen, 1);
    PCMenu_gp_Manager = saved;
  }
  const i64 now = TIM_gll_Now;
  TIM_gll_Now = 2500000;
  EXPECT_FLOAT_EQ(Call(16505, nullptr, {}, Val::F).f, 2.5f);
  TIM_gll_Now = now;

  // 16201: types 0-2 only.
  auto r = calls(16201, {I(3), I(1), I(1), I(0)}, Val::I);
  EXPECT_EQ(r.first.i, 0);
  EXPECT_TRUE(r.second.empty());
  r = calls(16201, {I(1), I(7), I(1), I(0)}, Val::I);
  EXPECT_EQ(r.first.i, 1);
  EXPECT_STREQ(VIDEO_gst_State.fileName, "Cine_007.int");
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
  EXPECT_EQ(VIDEO_gst_State.skippable.load(), 1u);
  VIDEO_gst_State.playing = 0;
  VIDEO_gst_State.loadRequested = 0;
}

TEST_F(AiSav, MovieFileNameStaysInTheVideoFolder) {
  struct {
    const char* name;
    bool plays;
  } cases[] = {{"Intro.int", true}, {"..\\x.int", false}, {"a/b.int", false},
               {"C:x.int", false},  {"sub\\x.int", false}, {"", false}};
  for (const auto& c : cases) {
    VIDEO_gst_State.playing = 0;
    std::strcpy(VIDEO_gst_State.fileName, "before");
    if (c.name) AI_AddStringArea(c.name, static_cast<u32>(std::strlen(c.name) + 1));  // a string the engine handed out
    const u32 w = plat::PtrToWord(c.name);
    AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
    const Val r = Call(16200, nullptr, {I(1), I(0)}, Val::I);
    EXPECT_EQ(r.i, c.plays ? 1 : 0) << c.name;
    EXPECT_EQ(VIDEO_gst_State.playing.load(), c.plays ? 1u : 0u) << c.name;
    EXPECT_STREQ(VIDEO_gst_State.fileName, c.plays ? c.name : "before");
  }
  VIDEO_gst_State.playing = 0;
  VIDEO_gst_State.loadRequested = 0;
  EXPECT_NE(Log().find("[Error] AI_EvalFunc_MNUVideoPlayFile_C() - the movie name '..\\x.int'"), std::string::npos);
}

}  // namespace

}  // namespace ai_sav_test
