/*
 * Plays sounds from packages written by a fuzz harness through the real sound engine, on a device
 * that renders into memory. Init starts the engine once and has to come first, because the package
 * paths are relative to the folder it enters. A harness then puts a package on disk with Write and
 * passes a resource to PlayTicks or a bank name to PlayBankEvents. Both fire the mixing timer by
 * hand, render from the device in g_pRDSound3D after each tick, and trap when the time used passes
 * a shared bound.
 */
#include "support/snd_fuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "base/file/win32_file_device.h"
#include "packfiles/package_writer.h"
#include "platform/mm_timer.h"
#include "platform/sound_device.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

namespace sndfuzz {
namespace {

// Runs at exit. The engine goes down while the timer is still manual, so that no tick fires by
// itself during the teardown.
void Shutdown() {
  SND_fn_vDesInitSound();
  plat::TimerSetManual(false);
}

std::unique_ptr<plat::SndDevice> Loopback(i32* result) { return plat::OpenAlLoopbackDevice(44100, result); }

constexpr int kTicks = 12;
constexpr int kEventTicks = 4;
constexpr auto kTickBound = std::chrono::seconds(5);

}  // namespace

void Init() {
  // The initialiser of a local static runs once, even when several threads arrive together, so the
  // lambda is the one-time start.
  static bool done = [] {
    char dir[] = "/tmp/sndfuzzXXXXXX";
    // mkdtemp writes the real name over the X's, which is why dir is a writable array.
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    // OpenAL Soft reads its environment as it loads its settings, so both variables are set before
    // the engine starts.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    zor::FileManager* fm = zor::FileManager::GetInstance();
    if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
    tools::WritePackage("Sound/SoundLocal", {});
    // The mixing timer fires only when the harness says, on the loopback
    // device whose output the harness renders.
    plat::TimerSetManual(true);
    RDSound3D_SetDeviceMaker(Loopback);
    SND_tdst_InitParams init{nullptr, nullptr, "Sound/"};
    SND_fn_bInitSound(&init);
    SND_fn_vSetMasterDirectory("sound/");
    SNDI_CreateTypes();
    // Polls up to 2000 times, a millisecond apart, for a timer to appear; without one TimerFireAll
    // has nothing to fire. The start goes on when the wait runs out.
    for (int i = 0; i < 2000 && plat::TimerPendingCount() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  // At most 1000 polls of 100 microseconds. A device of another type makes the cast null and
  // leaves just the fixed pause.
  for (int i = 0; device && i < 1000 && device->PendingCount(); ++i) usleep(100);
  usleep(300);
  SND_fn_vClosePackagesSnd();
  tools::WritePackage("Sound/Sound", files);
}

void PlayTicks(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params) {
  if (!resource || !g_pRDSound3D) return;
  const SndHandle h = SND_fn_lPlayResSnd(resource, 1, params, 0, nullptr);
  if (h == -1) return;
  // 441 frames of two samples are 10 ms at 44100 Hz, so the 12 ticks render at most 120 ms.
  static std::vector<i16> block(441 * 2);
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < kTicks; ++t) {
    SND_fn_bUpdateResSnd(h, params, nullptr);
    plat::TimerFireAll();
    plat::OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441);
    if (!SND_fn_bIsResPlayingSnd(h)) break;
  }
  if (std::chrono::steady_clock::now() - start > kTickBound) {
    std::fprintf(stderr, "the mixing ticks of resource 0x%x took too long\n", resource->ul_Id);
    __builtin_trap();
  }
  SND_fn_vStopResSnd(h);
}

void PlayBankEvents(const char* bankName) {
  const SND_tdst_Bank* bank = SND_fn_pFindBank(bankName);
  if (!bank || !bank->p_Header || !bank->p_Events || !g_pRDSound3D) return;
  u32 count = bank->p_Header->ul_EventCount;
  // The header's count is input data and may exceed the events held: a count of 1000 with a
  // capacity of 10 plays 10.
  if (count > bank->ul_EventCapacity) count = bank->ul_EventCapacity;
  if (count > 64) count = 64;
  static std::vector<i16> block(441 * 2);
  const auto start = std::chrono::steady_clock::now();
  for (u32 i = 0; i < count; ++i) {
    SND_fn_lPlayEventOnObjectEx(-1, -1, SNDI_gl_TypeEffects, &bank->p_Events[i], 0);
    for (int t = 0; t < kEventTicks; ++t) {
      SND_fn_vSynchroSound();
      plat::TimerFireAll();
      plat::OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441);
    }
    // Stopping here keeps the sounds of one event from piling up on those of the next.
    SND_fn_vStopAll();
  }
  SND_fn_vSynchroSound();
  if (std::chrono::steady_clock::now() - start > kTickBound) {
    std::fprintf(stderr, "the events of bank %s took too long to play\n", bankName);
    __builtin_trap();
  }
}

}  // namespace sndfuzz
