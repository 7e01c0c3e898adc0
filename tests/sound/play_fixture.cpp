/*
 * Starts the sound engine for each test, registers a sound type whose callbacks answer from
 * g_objects, and shuts the engine down afterwards. The constructor clears the object table, the
 * position hook and the record list before starting the engine; Load then writes and loads a
 * package for the test's bank. Mix moves the clock and fires the timers, while Observe copies the
 * parameters it is handed into seen_. Last and Updates search that list by play id, so they see
 * only what was recorded since the fixture was built.
 */
#include "play_fixture.h"

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "packfiles/package_writer.h"
#include "platform/crt.h"
#include "platform/mm_timer.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"

namespace sndtest {

FakeObject g_objects[kObjects];
void (*g_onPosition)(i32) = nullptr;
std::vector<SeenPar> PlayTest::seen_;

namespace {

// Handles outside 0..15 give null, and the callbacks then answer with neutral defaults: origin,
// extra 1, state 0, existing.
FakeObject* Of(i32 object) { return object >= 0 && object < kObjects ? &g_objects[object] : nullptr; }

void Position(i32 object, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  FakeObject* o = Of(object);
  if (!o) return;
  ++o->calls;
  for (int i = 0; i < 3; ++i) out[i] = o->position[i];
  // The hook runs after the copy, so a position it changes in the table shows only from the next
  // query on.
  if (g_onPosition) g_onPosition(object);
}
void Extra(i32 object, SND_tdst_Event*, float* pitch, float* pan, float* volume) {
  const float x = Of(object) ? Of(object)->extra : 1.0f;
  if (pitch) *pitch = x;
  if (pan) *pan = x;
  if (volume) *volume = x;
}
i32 State(i32 object, i32) { return Of(object) ? Of(object)->state : 0; }
i32 Exists(i32 object, i32) { return Of(object) ? Of(object)->exists : 1; }
i32 Parameter(i32 object, i32 index, i32 mode) {
  FakeObject* o = Of(object);
  return o && index >= 0 && index < 4 && (mode == 0 || mode == 1) ? o->layer[mode][index] : 0;
}
void ItemZero(i32, i32, float out[3]) { out[0] = out[1] = out[2] = 0; }
i32 RollOff(i32 object, float out[4]) {
  FakeObject* o = Of(object);
  // Returning 0 leaves out untouched; the caller gets the four values only with a result of 1.
  if (!o || !o->rollOff) return 0;
  for (int i = 0; i < 4; ++i) out[i] = o->roll[i];
  return 1;
}

void Observe(const SND_tdst_PlayingSound* s, const SND_tdst_SndPar* p, i32 first) {
  // The parameters are copied, so a record stays usable after the playing sound is gone.
  PlayTest::seen_.push_back({s->l_PlayId, first, *p});
}

}  // namespace

PlayTest::PlayTest(RDDeviceMaker maker) {
  if (maker) RDSound3D_SetDeviceMaker(maker);
  for (FakeObject& o : g_objects) o = FakeObject{};
  g_onPosition = nullptr;
  seen_.clear();
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  SND_fn_vPurgeAllDirectories();
  SND_fn_vSetMasterDirectory("sound/");
  SND_fn_vSetCurrentLangDirectory("");
  SND_tdst_InitParams init{nullptr, nullptr, "Sound/"};
  EXPECT_EQ(SND_fn_bInitSound(&init), 1);
  // A fixed seed gives each test the same random sequence.
  plat::SRand(1);
  r_ = g_pRDSound3D;
  WaitArmed();
  SND_tdst_TypeCallbacks c{Position, nullptr, Extra, State, Parameter, nullptr, nullptr, nullptr, nullptr};
  type_ = SND_fn_lCreateType(&c, nullptr);
  SND_tdst_TypeExtraCallbacks x{ItemZero, ItemZero, Exists, 1};
  SND_fn_vSetTypeExtraCallbacks(type_, &x);
  SND_fn_vSetTypeSoundParamCallback(type_, RollOff);
  SND_fn_vSetSndParObserver(Observe);
}

PlayTest::~PlayTest() {
  // The observer goes first, so the shutdown below adds nothing to seen_.
  SND_fn_vSetSndParObserver(nullptr);
  SND_fn_vDesInitSound();
  r_ = nullptr;
  // The locks stay for the tests that follow.
  SND_fn_vInitThreadSnd();
  QuitCriticalSectionTool();
  SND_fn_vQuitCriticalSectionThreadSnd();
  SND_fn_vClosePackagesSnd();
  SND_fn_vSetCurrentLangDirectory("");
  SND_fn_vPurgeAllDirectories();
}

void PlayTest::Load(const tools::SndBankDef& bank, tools::SndProjectDef project) {
  // The project is passed by value, so the caller's own bank sets are replaced only in this copy.
  project.bankSets = {{"set", {"X"}}};
  SND_fn_vClosePackagesSnd();
  // A failed ASSERT leaves Load only; the calling test runs on.
  ASSERT_TRUE(tools::WritePackage("Sound/Sound", {{"sound/gamesnd.sp0", tools::BuildSoundProject(project)},
                                                 {"sound/X.sb0", tools::BuildSoundBank(bank)}}));
  ASSERT_EQ(SND_fn_bInitProject("gamesnd"), 1);
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
}

SND_tdst_Event* PlayTest::Event(u32 editorId) { return SND_fn_pGetEventFromEditorId(editorId); }

void PlayTest::Mix(int n) {
  for (int i = 0; i < n; ++i) {
    // The clock moves before each firing: Mix(100) advances it by 1.0 in steps of 0.01.
    Advance(0.01);
    plat::TimerFireAll();
  }
}

std::vector<i32> PlayTest::ListedIds() {
  std::vector<i32> ids;
  for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next) ids.push_back(s->l_PlayId);
  return ids;
}

// Searches from the newest record and gives null if there is none. The pointer leads into seen_,
// so the next recorded update may invalidate it.
const SND_tdst_SndPar* PlayTest::Last(i32 playId) {
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
    if (it->playId == playId) return &it->params;
  return nullptr;
}

u32 PlayTest::Updates(i32 playId) {
  u32 n = 0;
  // The condition adds 0 or 1: records with first 1, 0, 0 count as two updates.
  for (const SeenPar& s : seen_) n += s.playId == playId && !s.first;
  return n;
}

tools::SndBankDef SilenceBankOf(const std::vector<double>& seconds) {
  tools::SndBankDef b;
  // Events name resources by index, not by id: for {10.0, 0.03}, event 0x1001 plays index 1, whose
  // resource id is 0x101.
  for (u32 i = 0; i < seconds.size(); ++i) {
    b.resources.push_back(tools::SilenceDesc(0x100 + i, 0, static_cast<i32>(seconds[i] * tools::kSndOne)));
    b.events.push_back(tools::PlayEvent(0x1000 + i, i));
  }
  return b;
}

}  // namespace sndtest
