#include "support/snd_fuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "base/file/win32_file_device.h"
#include "packfiles/package_writer.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_xdtool.h"

namespace sndfuzz {
namespace {

void Shutdown() {
  SND_fn_bCloseProject();
  SND_fn_vDesInitResLayerSnd();
}

}  // namespace

void Init() {
  static bool done = [] {
    char dir[] = "/tmp/sndfuzzXXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    zor::FileManager* fm = zor::FileManager::GetInstance();
    if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
    tools::WritePackage("Sound/SoundLocal", {});
    SND_fn_vSetMasterDirectory("sound/");
    SND_fn_vInitSndToc();
    SND_fn_bInitProjectSettings();
    SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
    SND_fn_bInitResLayerSnd(&init);
    // The renderer's thread stops before the allocators go at exit.
    atexit(Shutdown);
    return true;
  }();
  (void)done;
}

void Write(const std::vector<tools::PackEntry>& files) {
  // Closing a package while the file layer's worker still executes a read
  // of one of its entries frees the file under it: let the reads settle
  // first (the game never closes its sound packages).
  auto* device = dynamic_cast<zor::Win32FileDevice*>(zor::FileManager::GetInstance()->DeviceOf("/disks/"));
  for (int i = 0; device && i < 1000 && device->PendingCount(); ++i) usleep(100);
  usleep(300);
  SND_fn_vClosePackagesSnd();
  tools::WritePackage("Sound/Sound", files);
}

}  // namespace sndfuzz
