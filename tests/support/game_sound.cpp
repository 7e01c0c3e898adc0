/*
 * Starts the engine's sound on packages written to a temporary folder, and tells a test which
 * sounds began to play. The constructor saves the global sound state, writes the packages, starts
 * the sound and loads the bank set, leaving ok() false if a step fails. NewPlays compares the
 * engine's list of playing sounds with the ids already reported. The destructor shuts the sound
 * down and restores the saved state.
 */
#include "support/game_sound.h"

#include <algorithm>
#include <cstdlib>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "demo/demo_sound.h"
#include "demo/demo_tree.h"
#include "engine/world/world_manage.h"
#include "packfiles/package_writer.h"
#include "platform/path.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_event.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/sndi/sndi.h"

namespace test {

GameSound::GameSound(const std::vector<u32>& moreEvents) : old_(plat::GetCurrentDir()) {
  saved_[0] = SNDI_gb_SoundOn;
  saved_[1] = SNDI_gb_SoundDisabled;
  saved_[2] = SNDI_gb_EditorIdHandles;
  bankSet_ = WOR_gul_CurrentBankSet;
  SNDI_gb_SoundOn = 0;
  SNDI_gb_SoundDisabled = 0;
  SNDI_gb_EditorIdHandles = 0;
  // Set before SNDI_Init, because OpenAL Soft reads its driver choice from the environment when it
  // starts.
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  plat::SetCurrentDir(dir_.path());
  // The package paths are relative, so the folder must have been changed first.
  if (!tools::WritePackage("Sound/Sound", tools::DemoGameSoundFiles(tools::kDemoWorldList, moreEvents)) ||
      !tools::WritePackage("Sound/SoundLocal", {}))
    return;
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  // Forgets packages and directories from earlier use, so that the banks come from the files just
  // written.
  SND_fn_vClosePackagesSnd();
  SND_fn_vPurgeAllDirectories();
  SND_fn_vSetCurrentLangDirectory("");
  SNDI_Init();
  // The flag was cleared above, so a nonzero value here shows that the sound came on since.
  ok_ = SNDI_gb_SoundOn && SND_fn_bLoadBankSetAndWait(tools::DemoBankSetName(tools::kDemoWorldList).c_str()) == 1;
}

// Sorting puts the oldest first because a later play has a higher id. A sound that both starts and
// ends between two calls is not reported.
std::vector<i32> GameSound::NewPlays() {
  std::vector<i32> fresh;
  for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
    if (std::find(seen_.begin(), seen_.end(), s->l_PlayId) == seen_.end()) fresh.push_back(s->l_PlayId);
  std::sort(fresh.begin(), fresh.end());
  seen_.insert(seen_.end(), fresh.begin(), fresh.end());
  return fresh;
}

std::vector<i32> GameSound::NewPlays(u32 editorId) {
  std::vector<i32> ids;
  for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
    if (s->p_Event && s->p_Event->ul_EditorId == editorId) ids.push_back(s->l_PlayId);
  // Marks every current play as seen before filtering. If play 5 has the wanted event and play 6
  // another, 5 is returned and 6 will not be reported later.
  std::vector<i32> fresh = NewPlays();
  std::erase_if(fresh, [&](i32 id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); });
  return fresh;
}

// Runs after a failed start too, since the constructor returns rather than throws.
GameSound::~GameSound() {
  SNDI_Shutdown();
  // The engine's locks stay for whatever runs next in the process.
  SND_fn_vInitThreadSnd();
  QuitCriticalSectionTool();
  SND_fn_vQuitCriticalSectionThreadSnd();
  SND_fn_vClosePackagesSnd();
  SND_fn_vSetCurrentLangDirectory("");
  SND_fn_vPurgeAllDirectories();
  SNDI_gb_SoundOn = saved_[0];
  SNDI_gb_SoundDisabled = saved_[1];
  SNDI_gb_EditorIdHandles = saved_[2];
  SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = SNDI_gl_TypeMusic2 = -1;
  WOR_gul_CurrentBankSet = bankSet_;
  plat::SetCurrentDir(old_);
}

}  // namespace test
