/*
 * Brings the sound tool layer up on an emptied global state for each test and takes it down again.
 * The constructor clears the directories and prepares the SNDTOC and settings before the layer
 * starts; a test then writes its packages, opens the project and lets bank loading run. The
 * destructor closes the project while the layer still exists, and only afterwards frees what the
 * constructor set up.
 */
#include "data_fixture.h"

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "packfiles/package_writer.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_theme.h"
#include "sound/tool/snd_xdtool.h"

namespace sndtest {

SoundDataTest::SoundDataTest() {
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  SND_fn_vPurgeAllDirectories();
  SND_fn_vSetMasterDirectory("sound/");
  SND_fn_vSetCurrentLangDirectory("");
  SND_fn_vInitSndToc();
  SND_fn_bInitProjectSettings();
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  EXPECT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  r_ = g_pRDSound3D;
  WaitArmed();
}

SoundDataTest::~SoundDataTest() {
  SND_fn_bCloseProject();
  // A test may have put its own voice operations in place; they go before the layer does.
  SND_fn_vSetThemeVoiceOps(nullptr);
  SND_fn_vDesInitResLayerSnd();
  r_ = nullptr;
  SND_fn_vFreeSndToc();
  SND_fn_vDesInitProjectSettings();
  SND_fn_vClosePackagesSnd();
  SND_fn_vSetCurrentLangDirectory("");
  SND_fn_vPurgeAllDirectories();
}

void SoundDataTest::Write(const std::vector<tools::PackEntry>& files, const std::vector<tools::PackEntry>* local) {
  SND_fn_vClosePackagesSnd();
  EXPECT_TRUE(tools::WritePackage("Sound/Sound", files));
  if (local) {
    EXPECT_TRUE(tools::WritePackage("Sound/SoundLocal", *local));
  }
}

bool SoundDataTest::Open() { return SND_fn_bInitProject("gamesnd") == 1; }

void SoundDataTest::Settle() {
  // The bound keeps a load that never finishes from hanging the test; Settle then returns with the
  // set still loading.
  for (int i = 0; i < 10000 && SND_fn_bIsBankLoading(); ++i) SND_fn_lUpdateBankLoading();
}

tools::SndBankDef SilenceBank(u32 n) {
  tools::SndBankDef b;
  for (u32 i = 0; i < n; ++i) {
    b.resources.push_back(tools::SilenceDesc(0x100 + i, 0, tools::kSndOne));
    b.events.push_back(tools::PlayEvent(0x1000 + i, i));
  }
  return b;
}

tools::SndProjectDef BankProject(const std::vector<tools::SndBankSetDef>& sets) {
  tools::SndProjectDef p;
  p.bankSets = sets;
  return p;
}

}  // namespace sndtest
