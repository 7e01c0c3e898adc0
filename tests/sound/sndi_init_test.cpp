// The game's sound start-up on the recording device: the engine, the
// microphone, the volume variables, the four sound types and their
// callbacks read from real game objects, the project "gamesnd" of our
// writer, and the language switch that reloads the world list's bank set.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>
#include <string>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "collision/dyn/dyn.h"
#include "data_fixture.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/col_world.h"
#include "packfiles/package_writer.h"
#include "platform/pending_trace.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

namespace sndi_init_test {

using namespace sndtest;

// Key of the world list's bank set. The project stores the same set under the text "0x0000abcd",
// so the language switch has to get from this number to that name.
constexpr u32 kWorldList = 0x0000abcdu;

// Keeps the flags, the language and the bank set key that start-up and the tests change, and puts
// them back at the end. A test calls Write before Start, because start-up opens the package that
// Write leaves on disk.
class SndiInit : public RendererTest {
 protected:
  SndiInit() {
    zor::FileManager* fm = zor::FileManager::GetInstance();
    // Made once and then left in place for later tests; the destructor does not take it down.
    if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
    SND_fn_vPurgeAllDirectories();
    SND_fn_vSetCurrentLangDirectory("");
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled, SNDI_gb_EditorIdHandles};
    SNDI_gb_SoundOn = 0;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 0;
    language_ = TEXT_gi_Language;
    bankSet_ = WOR_gul_CurrentBankSet;
    // With this key the language switch finds no world list and queues no bank set, which one of
    // the tests below relies on.
    WOR_gul_CurrentBankSet = 0xFFFFFFFFu;
  }
  ~SndiInit() override {
    // The objects go before the shutdown, while the sound types whose callbacks read them still
    // exist.
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    // Skipped when a test has already shut the sound down itself or has not gone through Start.
    if (started_) SNDI_Shutdown();
    r_ = nullptr;
    // The locks stay for the tests that follow.
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vClosePackagesSnd();
    SND_fn_vSetCurrentLangDirectory("");
    SND_fn_vPurgeAllDirectories();
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    SNDI_gb_EditorIdHandles = saved_[2];
    // The indices belong to the engine that has just stopped, so they go back to -1, which stands
    // for no type.
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = SNDI_gl_TypeMusic2 = -1;
    TEXT_gi_Language = language_;
    WOR_gul_CurrentBankSet = bankSet_;
  }
  // Writes the project "gamesnd" with the world list's bank set and
  // "chglang" (each of one bank) unless project is false.
  void Write(bool project = true) {
    // An earlier test may have left the packages open, so they are closed before the files are
    // written again.
    SND_fn_vClosePackagesSnd();
    std::vector<tools::PackEntry> files;
    if (project) {
      tools::SndProjectDef p = BankProject({{"0x0000abcd", {"W"}}, {"chglang", {"L"}}});
      files = {{"sound/gamesnd.sp0", tools::BuildSoundProject(p)},
               {"sound/W.sb0", tools::BuildSoundBank(SilenceBank(1))},
               {"sound/L.sb0", tools::BuildSoundBank(SilenceBank(2))}};
    } else {
      // The package itself is still written, but it holds another project. Start-up then fails on
      // the missing "gamesnd" and not on a missing package.
      files = {{"sound/other.sp0", tools::BuildSoundProject(BankProject({}))}};
    }
    ASSERT_TRUE(tools::WritePackage("Sound/Sound", files));
  }
  // Marks the sound as started even when the project is missing, because the engine and the
  // managers exist by then and need the shutdown. The wait is left out when there is no renderer
  // to wait for.
  void Start() {
    SNDI_Init();
    started_ = true;
    r_ = g_pRDSound3D;
    if (r_) WaitArmed();
  }
  // Objects made here are removed by the destructor, so a test must not remove them itself.
  OBJ_tdst_GameObject* Object(u32 identity) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    objects_.push_back(o);
    return o;
  }
  // The type callbacks take an object as a 32-bit word and not as a pointer; -1 in its place means
  // no object.
  static i32 Handle(OBJ_tdst_GameObject* o) { return static_cast<i32>(plat::PtrToWord(o)); }
  // Works after Start only, since the types are created there and the index is -1 before that.
  static const SND_tdst_TypeCallbacks& Calls(i32 type) { return SND_fn_pGetType(type)->st_Callbacks; }

  std::array<u8, 3> saved_{};
  i32 language_ = 0;
  u32 bankSet_ = 0;
  bool started_ = false;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(SndiInit, StartsTheEngineTypesMicrophoneAndProject) {
  Write();
  // Has to be set before Start, because start-up turns the text language into the sound directory:
  // 4 gives "german".
  TEXT_gi_Language = 4;
  Start();
  EXPECT_EQ(SNDI_gb_SoundOn, 1);
  EXPECT_EQ(SNDI_gb_EditorIdHandles, 1);
  EXPECT_EQ(SND_fn_ulMicroCount(), 1u);
  EXPECT_NE(SNDI_gh_Micro, -1);
  EXPECT_NE(OBJ_GetAttachedSoundSlots(), nullptr);
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "german");
  char master[64] = {};
  ASSERT_EQ(SND_fn_bGetMasterDirectory(master, sizeof(master)), 1);
  EXPECT_NE(std::string(master).find("sound"), std::string::npos);
  // Four types after the engine's own type 0, in the table's order; music
  // and voices have a variable each, effects and the second music-like type
  // share one.
  ASSERT_EQ(SND_fn_lGetTypeCount(), 5);
  EXPECT_EQ(SNDI_gl_TypeMusic, 1);
  EXPECT_EQ(SNDI_gl_TypeVoice, 2);
  EXPECT_EQ(SNDI_gl_TypeMusic2, 3);
  EXPECT_EQ(SNDI_gl_TypeEffects, 4);
  const SND_tdst_Type* music = SND_fn_pGetType(SNDI_gl_TypeMusic);
  const SND_tdst_Type* voices = SND_fn_pGetType(SNDI_gl_TypeVoice);
  const SND_tdst_Type* music2 = SND_fn_pGetType(SNDI_gl_TypeMusic2);
  const SND_tdst_Type* effects = SND_fn_pGetType(SNDI_gl_TypeEffects);
  EXPECT_EQ(music->p_Volume, SNDI_gp_VolumeMusic);
  EXPECT_EQ(voices->p_Volume, SNDI_gp_VolumeVoice);
  EXPECT_EQ(music2->p_Volume, SNDI_gp_VolumeEffects);
  EXPECT_EQ(effects->p_Volume, SNDI_gp_VolumeEffects);
  EXPECT_NE(SNDI_gp_VolumeMusic, SNDI_gp_VolumeVoice);
  EXPECT_NE(SNDI_gp_VolumeMusic, SNDI_gp_VolumeEffects);
  // Which slots each type fills (the engine's defaults elsewhere): the
  // effects alone filter, the music types have no object axes, the second
  // music-like type no parameter, and only voices and effects a roll-off.
  EXPECT_EQ(music->st_Callbacks.Filter, voices->st_Callbacks.Filter);
  EXPECT_NE(effects->st_Callbacks.Filter, music->st_Callbacks.Filter);
  EXPECT_EQ(music->st_Callbacks.XAxis, music2->st_Callbacks.XAxis);
  EXPECT_EQ(voices->st_Callbacks.XAxis, effects->st_Callbacks.XAxis);
  EXPECT_NE(voices->st_Callbacks.XAxis, music->st_Callbacks.XAxis);
  EXPECT_NE(music2->st_Callbacks.Parameter, music->st_Callbacks.Parameter);
  EXPECT_EQ(voices->st_Callbacks.Parameter, music->st_Callbacks.Parameter);
  EXPECT_EQ(music->pfn_RollOff, nullptr);
  EXPECT_EQ(music2->pfn_RollOff, nullptr);
  EXPECT_NE(voices->pfn_RollOff, nullptr);
  EXPECT_EQ(voices->pfn_RollOff, effects->pfn_RollOff);
  for (const SND_tdst_Type* type : {music, voices, music2, effects}) {
    EXPECT_NE(type->pfn_Name, nullptr);
    EXPECT_EQ(type->st_Extra.l_WorldCoordinates, 0);
    EXPECT_EQ(type->st_Extra.ItemPosition, effects->st_Extra.ItemPosition);
    // Filled with 5 so that a callback that writes nothing is noticed: the sum would then be 15
    // and not 0.
    float out[3] = {5, 5, 5};
    type->st_Extra.ItemSpeed(-1, 1, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
    // With no object (-1) the answer is still 1.
    EXPECT_EQ(type->st_Extra.ObjectExists(-1, 0), 1);
  }
  // The project is open: its bank sets are known.
  EXPECT_NE(SND_fn_pFindBankSet("chglang"), nullptr);
}

TEST_F(SndiInit, AMissingProjectLeavesSoundOffButTheManagersMade) {
  Write(false);
  Start();
  // The project alone decides the final flag. A failed open does not undo the types or the
  // attached slots, so all five types are still counted below.
  EXPECT_EQ(SNDI_gb_SoundOn, 0);
  EXPECT_EQ(SNDI_gb_EditorIdHandles, 1);
  EXPECT_NE(OBJ_GetAttachedSoundSlots(), nullptr);
  EXPECT_EQ(SND_fn_lGetTypeCount(), 5);
}

TEST_F(SndiInit, AfterShutdownNoCategoryVolumeNamesAFreedVariable) {
  Write();
  Start();
  ASSERT_EQ(SNDI_gb_SoundOn, 1);
  // Shows that the variables exist first, so the null answers after the shutdown are the
  // shutdown's work.
  for (i32 category : {0, 1, 2}) ASSERT_NE(SNDI_VolumeOfCategory(category), nullptr) << category;
  SNDI_Shutdown();
  // Keeps the destructor from shutting the sound down a second time.
  started_ = false;
  // Flagged on again without an engine (as the option pages' tests do): a
  // volume change must find no variable rather than the freed one.
  SNDI_gb_SoundOn = 1;
  for (i32 category : {0, 1, 2}) {
    EXPECT_EQ(SNDI_VolumeOfCategory(category), nullptr) << category;
    // With no variable behind the category the set is dropped, so the read below gives the neutral
    // 0 and not -6.
    SNDI_SetCategoryVolume(category, -6.0f);
    EXPECT_EQ(SNDI_GetCategoryVolume(category), 0.0f) << category;
  }
}

TEST_F(SndiInit, DisabledSoundStartsNothing) {
  Write();
  SNDI_gb_SoundDisabled = 1;
  // Calls the start-up directly and not through Start, so started_ stays false and the destructor
  // does not shut down an engine that did not start.
  SNDI_Init();
  EXPECT_EQ(SNDI_gb_SoundOn, 0);
  EXPECT_EQ(SNDI_gb_EditorIdHandles, 0);
  EXPECT_EQ(SND_fn_bSoundStarted(), 0);
  SNDI_SetLanguage();  // nothing either
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "");
}

// Needs no engine, hence no fixture. Several text languages share a sound language: 5, 6 and 7
// repeat English, French and Spanish, while 8 and -1 fall back to English.
TEST(SndiLanguage, TextLanguageToSoundLanguage) {
  const struct {
    i32 text;
    const char* sound;
  } cases[] = {{0, "english"}, {1, "french"},  {2, "spanish"}, {3, "italian"}, {4, "german"},
               {5, "english"}, {6, "french"},  {7, "spanish"}, {8, "english"}, {-1, "english"}};
  for (const auto& c : cases) EXPECT_STREQ(SNDI_LanguageOfText(c.text), c.sound) << c.text;
}

TEST_F(SndiInit, LanguageSwitchReloadsTheWorldListBankSet) {
  Write();
  Start();
  ASSERT_EQ(SNDI_gb_SoundOn, 1);
  // The world list's set is current.
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("0x0000abcd"), 1);
  // Set by hand, as no world list is loaded in this test. The switch reads this key to know which
  // set to queue again.
  WOR_gul_CurrentBankSet = kWorldList;
  TEXT_gi_Language = 1;
  SNDI_SetLanguage();
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
  // Both pointers are taken once and read again after the updates, so the checks follow the same
  // two sets from queued to done.
  SND_tdst_BankSet* world = SND_fn_pFindBankSet("0x0000abcd");
  SND_tdst_BankSet* chglang = SND_fn_pFindBankSet("chglang");
  ASSERT_NE(world, nullptr);
  ASSERT_NE(chglang, nullptr);
  // The world list's set is queued again and "chglang" queued for unload;
  // the bank update of the next frames completes both.
  EXPECT_EQ(world->ul_State, static_cast<u32>(SND_C_BankSetLoading));
  EXPECT_EQ(chglang->ul_State, static_cast<u32>(SND_C_BankSetUnloading));
  // The limit of 10000 turns makes a load that does not end fail in the state checks below and not
  // hang the test.
  for (int i = 0; i < 10000 && SND_fn_bIsBankLoading(); ++i) SND_fn_lUpdateBankLoading();
  EXPECT_EQ(world->ul_State, static_cast<u32>(SND_C_BankSetLoaded));
  EXPECT_EQ(chglang->ul_State, static_cast<u32>(SND_C_BankSetUnloaded));
}

TEST_F(SndiInit, LanguageSwitchWithoutWorldListOnlySetsTheLanguage) {
  Write();
  Start();
  // The bank set key still has the constructor's value, so the switch has no world list to reload.
  // Language 7 gives "spanish", and neither set may be queued or loaded as a side effect.
  TEXT_gi_Language = 7;
  SNDI_SetLanguage();
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "spanish");
  EXPECT_NE(SND_fn_pFindBankSet("chglang")->ul_State, static_cast<u32>(SND_C_BankSetLoaded));
  EXPECT_NE(SND_fn_pFindBankSet("0x0000abcd")->ul_State, static_cast<u32>(SND_C_BankSetLoading));
  EXPECT_NE(SND_fn_pFindBankSet("chglang")->ul_State, static_cast<u32>(SND_C_BankSetLoading));  // nor queued
}

TEST_F(SndiInit, ObjectCallbacksReadTheGameObject) {
  Write();
  Start();
  // The flags decide which parts the object gets: the Dyna flag is there for the dynamics in the
  // body, the Sound flag for the sound record that is filled next.
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                  OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_Sound);
  OBJ_SoundData_Create(&o->pst_Behaviour->pst_Sound);
  ASSERT_NE(o->pst_Body, nullptr);
  ASSERT_NE(o->pst_Body->pst_Dyna, nullptr);
  ASSERT_NE(o->pst_Behaviour, nullptr);
  ASSERT_NE(o->pst_Behaviour->pst_Sound, nullptr);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  // Twelve different numbers, so a single element tells which row a callback copied: the second
  // element is 2 for I, 5 for J and 8 for K, and the position starts with 10.
  m->I = {1, 2, 3};
  m->J = {4, 5, 6};
  m->K = {7, 8, 9};
  m->T = {10, 11, 12};
  DYN_tdst_Dynamics* d = o->pst_Body->pst_Dyna;
  // Speed is the momentum times the inverse mass, so 51.2 times 0.5 gives the 25.6 expected below.
  d->f_InvMass = 0.5f;
  d->st_Momentum = {51.2f, 0, 0};  // 25.6 units per second
  const i32 h = Handle(o);
  const i32 effects = SNDI_gl_TypeEffects;
  float v[3];
  Calls(effects).Position(h, v);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[2], 12);
  Calls(effects).Speed(h, v);
  EXPECT_FLOAT_EQ(v[0], 25.6f);
  Calls(effects).XAxis(h, v);
  EXPECT_EQ(v[1], 2);
  Calls(effects).YAxis(h, v);
  EXPECT_EQ(v[1], 5);
  Calls(effects).ZAxis(h, v);
  EXPECT_EQ(v[1], 8);
  // The music type has no place in the world. The array still holds the 7 of the Z axis, so
  // reading 0 proves that the callback wrote it.
  Calls(SNDI_gl_TypeMusic).Position(h, v);
  EXPECT_EQ(v[0], 0);
  // Parameters: index 1 the speed clamped to 20; index 2 the recorder.
  EXPECT_EQ(Calls(effects).Parameter(h, 1, 0), 20);
  // The length of the speed over all three axes, rounded.
  const struct {
    MATH_tdst_Vector momentum;
    i32 expected;
  } speeds[] = {{{6.2f, 0, 0}, 3}, {{0, 6.2f, 0}, 3}, {{0, 0, 6.2f}, 3}, {{4.8f, 0, 6.4f}, 4}, {{0, 4.8f, 6.4f}, 4}};
  // At an inverse mass of 0.5 a momentum of 6.2 gives 3.1, rounded to 3. The axes 4.8 and 6.4
  // together have the length 8 and give 4; adding them up would give 5.6 and so 6.
  for (const auto& c : speeds) {
    d->st_Momentum = c.momentum;
    EXPECT_EQ(Calls(effects).Parameter(h, 1, 0), c.expected) << c.momentum.x << " " << c.momentum.y << " " << c.momentum.z;
  }
  EXPECT_EQ(Calls(effects).Parameter(-1, 1, 0), 0);
  EXPECT_EQ(Calls(effects).Parameter(h, 0, 0), 0);
  EXPECT_EQ(Calls(effects).Parameter(h, 3, 0), 0);  // no type-31 modifier
  EXPECT_EQ(Calls(effects).Parameter(h, 9, 0), 0);
  VCR_tdst_Recorder* saved = VCR_gpst_Recorder;
  VCR_tdst_Recorder rec{};
  VCR_gpst_Recorder = &rec;
  // The answer is 50 times the rewind speed, cut to a whole number and held between 0 and 100: 2.5
  // would be 125 and gives 100, 0.31 is 15.5 and gives 15, and -1 gives 0.
  for (auto [speed, expected] : {std::pair{2.5f, 100}, {1.0f, 50}, {0.31f, 15}, {-1.0f, 0}}) {
    rec.f_RewindSpeed = speed;
    EXPECT_EQ(Calls(SNDI_gl_TypeMusic).Parameter(h, 2, 0), expected) << speed;
  }
  // Without a recorder the parameter reads 0. The global is put back right after, since other code
  // shares it.
  VCR_gpst_Recorder = nullptr;
  EXPECT_EQ(Calls(effects).Parameter(h, 2, 0), 0);
  VCR_gpst_Recorder = saved;
  // State query 1: the record's integer value.
  o->pst_Behaviour->pst_Sound->ul_Last = 42;
  EXPECT_EQ(Calls(effects).StateQuery(h, 1), 42);
  EXPECT_EQ(Calls(effects).StateQuery(h, 5), 0);
  EXPECT_EQ(Calls(effects).StateQuery(-1, 1), 0);
  EXPECT_EQ(Calls(SNDI_gl_TypeMusic).StateQuery(h, 1), 0);
  // Extra factors: the pitch fade's value, pan and volume 1.0, null skipped.
  float pitch = 0, pan = 0, volume = 0;
  // The outputs start at 0, so the 1.0 for pan and volume must come from the callback.
  Calls(effects).ExtraFactors(h, nullptr, &pitch, &pan, &volume);
  EXPECT_EQ(pitch, SNDI_GetExtraPitch());
  EXPECT_EQ(pan, 1.0f);
  EXPECT_EQ(volume, 1.0f);
  Calls(effects).ExtraFactors(h, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(SndiInit, FilterAnswersOneForTheActors) {
  Write();
  Start();
  OBJ_tdst_GameObject* hero = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* saved = OBJ_gpst_MainActor;
  OBJ_tdst_GameObject* savedSpecial = OBJ_gpst_SpecialActor;
  OBJ_gpst_MainActor = hero;
  EXPECT_EQ(Calls(SNDI_gl_TypeEffects).Filter(Handle(hero), 0), 1);
  // The main actor is cleared before the hero becomes the special one, so the second answer cannot
  // come from the main actor's check.
  OBJ_gpst_MainActor = nullptr;
  OBJ_gpst_SpecialActor = hero;
  EXPECT_EQ(Calls(SNDI_gl_TypeEffects).Filter(Handle(hero), 0), 1);
  OBJ_gpst_MainActor = saved;
  OBJ_gpst_SpecialActor = savedSpecial;
}

// Any other object is filtered by its world's key: while the hero stands on
// an object of a world with a sound filter (a ground report, 0x40), the
// objects of the worlds that filter lists are silent; the others play.
TEST_F(SndiInit, FilterSilencesTheWorldsTheHerosWorldLists) {
  Write();
  Start();
  // Four worlds with separate parts: "here" is current and holds the contact reports, "ground"
  // carries the filter list, "listed" is on that list and "other" is not.
  WOR_tdst_World* here = WOR_World_New();
  WOR_World_Init(here, 8, true);
  WOR_tdst_World* ground = WOR_World_New();
  WOR_World_Init(ground, 8, false);
  WOR_tdst_World* listed = WOR_World_New();
  WOR_World_Init(listed, 8, false);
  WOR_tdst_World* other = WOR_World_New();
  WOR_World_Init(other, 8, false);
  listed->ul_Key = 0x3D000010u;
  other->ul_Key = 0x3D000020u;
  auto* list = static_cast<WOR_tdst_IdList*>(MEM_AllocZeroed(sizeof(WOR_tdst_IdList)));
  list->ul_Count = 2;
  list->pul_Keys = static_cast<u32*>(MEM_AllocZeroed(8));
  // The first key belongs to none of the worlds and the wanted one comes second, so the search has
  // to go past the first entry.
  list->pul_Keys[0] = 0x3D000005u;
  list->pul_Keys[1] = listed->ul_Key;
  ground->pst_SoundFilter = list;
  OBJ_tdst_GameObject* hero = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* floor = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* far = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* near = Object(OBJ_C_IdentityFlag_BaseObject);
  floor->pst_World = ground;
  far->pst_World = listed;
  near->pst_World = other;
  OBJ_tdst_GameObject* savedHero = OBJ_gpst_MainActor;
  WOR_tdst_World* savedWorld = WOR_gpst_CurrentWorld;
  const float savedTime = ENG_gf_GameTime;
  OBJ_gpst_MainActor = hero;
  WOR_gpst_CurrentWorld = here;
  // The filter that was found is remembered between calls, so whatever an earlier test left is
  // dropped before the first question.
  WOR_ForgetSoundFilter();
  const auto filter = [&](OBJ_tdst_GameObject* o) { return Calls(SNDI_gl_TypeEffects).Filter(Handle(o), 0); };
  ENG_gf_GameTime = 1.0f;
  EXPECT_EQ(filter(far), 1);  // the hero touches nothing yet
  // Takes the next free report and raises the count in one step. The report says that the hero (A)
  // touches the floor (B), which is how the filter of the floor's world is found.
  COL_tdst_Report& r = here->dst_Reports[here->l_NbReports++];
  r = COL_tdst_Report{};
  r.pst_A = hero;
  r.pst_B = floor;
  r.ul_Flags = 0x40;
  // The game time moves on before the same question is asked again, so the answer found at 1.0,
  // when there was no contact, does not stand in for the new one.
  ENG_gf_GameTime = 2.0f;
  EXPECT_EQ(filter(far), 0);
  EXPECT_EQ(filter(near), 1);
  EXPECT_EQ(filter(hero), 1);
  far->pst_World = nullptr;
  EXPECT_EQ(filter(far), 1);  // no world: no key a list holds
  // The objects live on until the destructor runs, while the worlds are freed here. The links are
  // cut first so that no object is left pointing at a freed world.
  floor->pst_World = far->pst_World = near->pst_World = nullptr;
  OBJ_gpst_MainActor = savedHero;
  WOR_gpst_CurrentWorld = savedWorld;
  ENG_gf_GameTime = savedTime;
  here->l_NbReports = 0;
  for (WOR_tdst_World* w : {here, ground, listed, other}) WOR_FreeWorld(w);
  // The remembered filter may be the list of a world that has just been freed, so it is forgotten
  // once more.
  WOR_ForgetSoundFilter();
}

TEST_F(SndiInit, RollOffFromTheSoundParamRecord) {
  Write();
  Start();
  OBJ_tdst_GameObject* o =
      Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Sound);
  // Has neither the extended nor the sound flag, so the callback must cope with an object that
  // carries no sound record.
  OBJ_tdst_GameObject* plain = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_SoundData_Create(&o->pst_Behaviour->pst_Sound);
  OBJ_tdst_SoundData* s = o->pst_Behaviour->pst_Sound;
  const SND_tdpfn_TypeRollOff roll = SND_fn_pGetType(SNDI_gl_TypeVoice)->pfn_RollOff;
  float out[4] = {9, 9, 9, 9};
  // A new record has every flag set: no own roll-off.
  EXPECT_EQ(roll(Handle(o), out), 0);
  EXPECT_EQ(roll(-1, out), 0);
  EXPECT_EQ(roll(Handle(plain), out), 0);
  // The key is a set of flags in which a set bit marks a value as absent. With 0 all four values
  // count; with 2, further down, the second distance is missing and comes back as -1.
  s->l_Key = 0;
  // The two words are declared as integers but carry the bits of a float, so the distance is
  // stored bit by bit and not converted to the integer 3.
  s->ul_Word1 = std::bit_cast<u32>(3.0f);
  s->ul_Word2 = std::bit_cast<u32>(7.0f);
  s->f_Value1 = 20.0f;
  s->f_Value2 = 40.0f;
  ASSERT_EQ(roll(Handle(o), out), 1);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 7.0f);
  EXPECT_EQ(out[2], 20.0f);
  EXPECT_EQ(out[3], 40.0f);
  s->l_Key = 2;  // second distance absent
  ASSERT_EQ(roll(Handle(o), out), 1);
  EXPECT_EQ(out[1], -1.0f);
  // The record goes through the engine's free.
  OBJ_tdst_SoundData* record = s;
  // Frees the record and clears the pointer it is given, which is the local copy here.
  SNDI_FreeSoundParam(&record);
  EXPECT_EQ(record, nullptr);
  // The object's own pointer still names the freed record. It has to be cleared by hand before the
  // callback and the later removal of the object look at it.
  o->pst_Behaviour->pst_Sound = nullptr;
  EXPECT_EQ(roll(Handle(o), out), 0);
  SNDI_FreeSoundParam(&record);  // null: nothing
}

TEST_F(SndiInit, NamesAndItemPositions) {
  Write();
  Start();
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  const struct {
    i32 type;
    i32 object;
    const char* name;
  } cases[] = {{SNDI_gl_TypeMusic, -1, "music ???"}, {SNDI_gl_TypeMusic2, 5, "music ???"},
               {SNDI_gl_TypeVoice, 5, "Lips:"},        {SNDI_gl_TypeVoice, -1, "Ghost Object"},
               {SNDI_gl_TypeEffects, 5, "Perso:"},     {SNDI_gl_TypeEffects, -1, "Ghost Object"}};
  // The 5 in the table is a mark for "the real object" and is swapped for its handle here, because
  // the handle is not a fixed number; other rows pass -1.
  for (const auto& c : cases) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    SND_fn_pGetType(c.type)->pfn_Name(c.object == 5 ? Handle(o) : -1, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, c.name) << c.type;
  }
  char small[4];
  std::memset(small, 'x', sizeof(small));
  // With a size of 3 the callback writes three letters and no terminator. The fourth byte keeps
  // its x, which gives "Perx", so a caller cannot count on a terminated name when the buffer is
  // short.
  SND_fn_pGetType(SNDI_gl_TypeEffects)->pfn_Name(Handle(o), small, 3);
  EXPECT_EQ(std::string(small, 4), "Perx");
  // Item 2: the attached slot's offset; other items and no slot: zero.
  OBJ_tdst_SoundSlot* slots = OBJ_GetAttachedSoundSlots();
  ASSERT_NE(slots, nullptr);
  // Fills a slot directly, as if a sound were attached to the object. Slot 1 and not 0 shows that
  // the object is searched for among the slots.
  slots[1].pst_Object = o;
  slots[1].st_Offset = {1, 2, 3};
  const auto item = SND_fn_pGetType(SNDI_gl_TypeEffects)->st_Extra.ItemPosition;
  float v[3] = {9, 9, 9};
  item(Handle(o), 2, v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 3);
  // The array still holds the offset 1, 2, 3 from the call before, so the zero must have been
  // written.
  item(Handle(o), 1, v);  // no type-15 modifier
  EXPECT_EQ(v[0], 0);
  item(Handle(o), 7, v);
  EXPECT_EQ(v[1], 0);
  item(-1, 2, v);
  EXPECT_EQ(v[2], 0);
  item(Handle(o), 2, nullptr);
  // The object is removed at the end of the test, so the slot must let go of it first.
  slots[1].pst_Object = nullptr;
}

}  // namespace sndi_init_test

namespace sndi_init_test {

TEST_F(SndiInit, CategoryStopsEventsAndVolumes) {
  Write();
  Start();
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("0x0000abcd"), 1);
  // Volumes: music and voices have their own variable, any other category
  // shares the effects one.
  SNDI_SetCategoryVolume(0, -6.0f);
  SNDI_SetCategoryVolume(1, -3.0f);
  // Category 5 has no variable of its own and lands on the effects one, which is why category 2
  // reads -1.5 below.
  SNDI_SetCategoryVolume(5, -1.5f);
  EXPECT_EQ(SND_fn_fGetVolume(SNDI_gp_VolumeMusic), -6.0f);
  EXPECT_EQ(SND_fn_fGetVolume(SNDI_gp_VolumeVoice), -3.0f);
  EXPECT_EQ(SNDI_GetCategoryVolume(2), -1.5f);
  EXPECT_EQ(SNDI_GetCategoryVolume(0), -6.0f);
  // A type's own volume is kept apart from the category's variable: voices have -3 in the variable
  // and now -4 on the type. The getter below takes the category number, 1, and not the type index.
  SND_fn_vSetTypeVolume(SNDI_gl_TypeVoice, -4.0f);
  EXPECT_EQ(SNDI_GetTypeVolume(1), -4.0f);
  EXPECT_EQ(SNDI_GetTypeVolume(2), 0.0f);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject);
  SND_fn_vSetObjectVolume(Handle(o), SNDI_gl_TypeEffects, -2.0f);
  EXPECT_EQ(SNDI_GetObjectVolume(o, 7), -2.0f);
  EXPECT_EQ(SNDI_GetObjectVolume(o, 1), 0.0f);
  // The last event of a category, and stopping a category or every sound.
  EXPECT_EQ(SNDI_GetCategoryEvent(2), -1);
  SND_tdst_Event* event = SND_fn_pGetEventFromEditorId(0x1000);
  ASSERT_NE(event, nullptr);
  const i32 effect = SND_fn_lPlayEventOnObject(Handle(o), SNDI_gl_TypeEffects, event, 0);
  const i32 voice = SND_fn_lPlayEventOnObject(Handle(o), SNDI_gl_TypeVoice, event, 0);
  ASSERT_NE(effect, -1);
  ASSERT_NE(voice, -1);
  // Category 3 is treated as effects too, and the answer is the editor id under which the event
  // was looked up.
  EXPECT_EQ(SNDI_GetCategoryEvent(3), 0x1000);
  EXPECT_EQ(SNDI_GetCategoryEvent(0), -1);
  SNDI_StopCategory(2);
  EXPECT_EQ(SND_fn_bIsPlaying(effect), 0);
  EXPECT_EQ(SND_fn_bIsPlaying(voice), 1);
  // Sound off: nothing happens, neutral answers.
  SNDI_gb_SoundOn = 0;
  SNDI_StopAll();
  EXPECT_EQ(SND_fn_bIsPlaying(voice), 1);
  EXPECT_EQ(SNDI_GetCategoryVolume(0), 0.0f);
  EXPECT_EQ(SNDI_GetCategoryEvent(1), -1);
  SNDI_SetCategoryVolume(0, -9.0f);
  // Reads the variable directly and finds the old -6, so the -9 set while sound was off did not
  // get through.
  EXPECT_EQ(SND_fn_fGetVolume(SNDI_gp_VolumeMusic), -6.0f);
  SNDI_gb_SoundOn = 1;
  SNDI_StopAll();
  EXPECT_EQ(SND_fn_bIsPlaying(voice), 0);
}

}  // namespace sndi_init_test

namespace sndi_init_test {

// Walks the engine's list of playing sounds. The result is -1 for a play that is no longer in the
// list, which keeps it apart from a running sound with a count of 0.
i32 PauseCount(i32 playId) {
  for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
    if (s->l_PlayId == playId) return s->l_PauseCount;
  return -1;
}

TEST_F(SndiInit, PausingCategoriesAndTheManagers) {
  Write();
  Start();
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("0x0000abcd"), 1);
  SND_tdst_Event* event = SND_fn_pGetEventFromEditorId(0x1000);
  ASSERT_NE(event, nullptr);
  const i32 music = SND_fn_lPlayEventOnObject(-1, SNDI_gl_TypeMusic, event, 0);
  const i32 voice = SND_fn_lPlayEventOnObject(-1, SNDI_gl_TypeVoice, event, 0);
  const i32 effect = SND_fn_lPlayEventOnObject(-1, SNDI_gl_TypeEffects, event, 0);
  ASSERT_NE(effect, -1);
  CVoiceManager* voices = CVoiceManager::GetInstance();
  using Counts = std::vector<i32>;
  auto counts = [&] { return Counts{PauseCount(music), PauseCount(voice), PauseCount(effect)}; };
  // The rows depend on their order: a pause is followed by the resume that takes it back, so a
  // count left over from one row makes the next one fail. The voice manager is expected to be
  // paused whenever category 1 is among the paused ones, as with "all but 0" and "all but 2".
  // Resuming 5 undoes the pause of 2, since both mean effects.
  const struct {
    void (*call)(i32);
    i32 category;
    Counts after;
    i32 voicesPaused;
  } cases[] = {
      {SNDI_PauseCategory, 1, {0, 1, 0}, 1},        {SNDI_ResumeCategory, 1, {0, 0, 0}, 0},
      {SNDI_PauseCategory, 2, {0, 0, 1}, 0},        {SNDI_ResumeCategory, 5, {0, 0, 0}, 0},
      {SNDI_PauseCategory, 0, {1, 0, 0}, 0},        {SNDI_ResumeCategory, 0, {0, 0, 0}, 0},
      {SNDI_PauseAllButCategory, 1, {1, 0, 1}, 0},  {SNDI_ResumeAllButCategory, 1, {0, 0, 0}, 0},
      {SNDI_PauseAllButCategory, 0, {0, 1, 1}, 1},  {SNDI_ResumeAllButCategory, 0, {0, 0, 0}, 0},
      {SNDI_PauseAllButCategory, 2, {1, 1, 0}, 1},  {SNDI_ResumeAllButCategory, 2, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    c.call(c.category);
    EXPECT_EQ(counts(), c.after) << c.category;
    EXPECT_EQ(voices->IsPaused(), c.voicesPaused) << c.category;
  }
  SNDI_PauseAll();
  EXPECT_EQ(counts(), (Counts{1, 1, 1}));
  EXPECT_EQ(voices->IsPaused(), 1);
  SNDI_ResumeAll();
  EXPECT_EQ(counts(), (Counts{0, 0, 0}));
  EXPECT_EQ(voices->IsPaused(), 0);
  // Sound off: nothing.
  SNDI_gb_SoundDisabled = 1;
  SNDI_PauseAll();
  SNDI_PauseCategory(1);
  EXPECT_EQ(counts(), (Counts{0, 0, 0}));
  EXPECT_EQ(voices->IsPaused(), 0);
  SNDI_gb_SoundDisabled = 0;
}

}  // namespace sndi_init_test

namespace sndi_init_test {

TEST_F(SndiInit, DopplerOutputModeAndSubMap) {
  Write();
  Start();
  SNDI_SetDopplerFactor(0.0f);
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 0);
  // Any factor tried other than 0 turns the switch on; 0 turned it off just before.
  SNDI_SetDopplerFactor(1.5f);
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 1);
  // Another mode the device takes, when there is one, reads as not 1.
  for (i32 mode : {0, 2, 3, 4}) {
    // Not every mode need be accepted by the device, so the first one that is taken is checked and
    // the loop ends. If none is taken, this part checks nothing.
    if (SND_fn_bSetOutputModeTool(mode)) {
      EXPECT_EQ(SNDI_IsOutputMode1(), 0) << mode;
      break;
    }
  }
  SNDI_SetOutputMode1();
  EXPECT_EQ(SND_fn_lGetOutputModeTool(), 1);
  EXPECT_EQ(SNDI_IsOutputMode1(), 1);
  // Bank load mode has no submaps.
  EXPECT_EQ(SNDI_SetSubMap(3), 0);
  SNDI_gb_SoundOn = 0;
  EXPECT_EQ(SNDI_IsOutputMode1(), 1);
  // Ignored while sound is off: the switch stays at 1 from the factor 1.5 set earlier.
  SNDI_SetDopplerFactor(0.0f);
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 1);
  SNDI_gb_SoundOn = 1;
}

}  // namespace sndi_init_test

namespace sndi_init_test {

// The two-argument stop is the category's stop (its extra words change
// nothing); resetting an object's volume brings it back to 0 dB and drops
// its entry. Both do nothing while sound is off.
TEST_F(SndiInit, StopCategoryExAndResetObjectVolume) {
  Write();
  Start();
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("0x0000abcd"), 1);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* kept = Object(OBJ_C_IdentityFlag_BaseObject);
  SND_tdst_Event* event = SND_fn_pGetEventFromEditorId(0x1000);
  ASSERT_NE(event, nullptr);
  const i32 effect = SND_fn_lPlayEventOnObject(Handle(o), SNDI_gl_TypeEffects, event, 0);
  const i32 voice = SND_fn_lPlayEventOnObject(Handle(o), SNDI_gl_TypeVoice, event, 0);
  ASSERT_NE(effect, -1);
  ASSERT_NE(voice, -1);
  SNDI_gb_SoundOn = 0;
  // The voice must survive this call, so the same call with sound on shows that the flag made the
  // difference.
  SNDI_StopCategoryEx(1, 7, 9);
  EXPECT_EQ(SND_fn_bIsPlaying(voice), 1);
  SNDI_gb_SoundOn = 1;
  SNDI_StopCategoryEx(1, 7, 9);
  EXPECT_EQ(SND_fn_bIsPlaying(voice), 0);
  EXPECT_EQ(SND_fn_bIsPlaying(effect), 1);
  // Category 4 means effects, as other numbers besides 0 and 1 do.
  SNDI_StopCategoryEx(4, 0, 0);
  EXPECT_EQ(SND_fn_bIsPlaying(effect), 0);

  // Two objects share the effects type and one of them also has a voice volume, so the reset of
  // one pair must leave both the other object and the other category alone.
  SNDI_SetObjectVolume(o, 2, -5.0f);
  SNDI_SetObjectVolume(kept, 2, -3.0f);
  SNDI_SetObjectVolume(o, 1, -2.0f);
  SNDI_gb_SoundOn = 0;
  SNDI_ResetObjectVolume(o, 2);
  // Switched on again before the read, so that the -5 comes from the stored volume and shows that
  // the reset was ignored.
  SNDI_gb_SoundOn = 1;
  EXPECT_EQ(SNDI_GetObjectVolume(o, 2), -5.0f);
  SNDI_ResetObjectVolume(o, 2);
  EXPECT_EQ(SNDI_GetObjectVolume(o, 2), 0.0f);
  EXPECT_EQ(SNDI_GetObjectVolume(kept, 2), -3.0f);
  EXPECT_EQ(SNDI_GetObjectVolume(o, 1), -2.0f);
  const SND_tdst_Type* effects = SND_fn_pGetType(SNDI_gl_TypeEffects);
  u32 entries = 0;
  // A volume of 0 dB alone would not show that the entry is gone, so the type's list is counted:
  // after the reset of o the entry of kept is the one left.
  for (const SND_tdst_ObjectVolume* v = effects->p_FirstObject; v; v = v->p_Next) ++entries;
  EXPECT_EQ(entries, 1u);
  SNDI_ResetObjectVolume(kept, 2);
  SNDI_ResetObjectVolume(o, 1);
  EXPECT_EQ(SND_fn_pGetType(SNDI_gl_TypeEffects)->p_FirstObject, nullptr);
}

}  // namespace sndi_init_test
