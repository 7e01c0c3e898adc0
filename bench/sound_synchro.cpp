// One per-frame step of the sound engine's procedural core over OpenAL
// Soft's null backend: 65 playing sounds on 20 objects, positioned and
// recomputed every frame, with the objects' roll-off and the pitch and
// volume extras. The mixing timer is held (fired by hand, never here), so
// only the step itself is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "packfiles/package_writer.h"
#include "platform/mm_timer.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/sound_data_writer.h"

namespace {

constexpr int kObjects = 20;
constexpr int kSounds = 65;
float g_positions[kObjects][3];

void Position(i32 object, float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = g_positions[object % kObjects][i];
}
void Speed(i32, float out[3]) {
  out[0] = 1.0f;
  out[1] = out[2] = 0.0f;
}
void Extra(i32 object, SND_tdst_Event*, float* pitch, float* pan, float* volume) {
  const float x = 0.5f + 0.01f * static_cast<float>(object);
  if (pitch) *pitch = x;
  if (pan) *pan = x;
  if (volume) *volume = x;
}
i32 RollOff(i32, float out[4]) {
  out[0] = 1.0f;
  out[1] = 60.0f;
  out[2] = 10.0f;
  out[3] = 50.0f;
  return 1;
}

void BM_SynchroSound(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  char dir[] = "/tmp/bench-synchro-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    state.SkipWithError("no folder");
    return;
  }
  ::mkdir("Sound", 0755);
  plat::TimerSetManual(true);
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  SND_fn_vSetMasterDirectory("sound/");
  SND_tdst_InitParams init{nullptr, nullptr, "Sound/"};
  if (SND_fn_bInitSound(&init) != 1) {
    state.SkipWithError("no sound engine");
    return;
  }

  // A bank of one long silence and an Extra All event on it (pitch and
  // volume extras, positioned, per frame).
  tools::SndBankDef bank;
  bank.resources.push_back(tools::SilenceDesc(0x100, 0, 1000 * tools::kSndOne));
  tools::SndEvent e = tools::EventOf(0x1000, SND_C_EventExtraAll);
  e[2] = 0;
  e[3] = (0x0080u << 16) | 0x0080u;  // pitch: A 0.5, B 0.5
  e[4] = 0x0000FD00u;                // volume: A 0, B -3 dB
  for (int i = 6; i <= 9; ++i) e[i] = static_cast<u32>(-2);
  e[10] = static_cast<u32>(-tools::kSndOne);
  e[17] = 1;  // doppler
  e[19] = 1;  // 3D
  bank.events.push_back(e);
  tools::SndProjectDef project;
  project.bankSets = {{"set", {"X"}}};
  tools::WritePackage("Sound/SoundLocal", {});
  tools::WritePackage("Sound/Sound", {{"sound/gamesnd.sp0", tools::BuildSoundProject(project)},
                                      {"sound/X.sb0", tools::BuildSoundBank(bank)}});
  if (SND_fn_bInitProject("gamesnd") != 1 || SND_fn_bLoadBankSetAndWait("set") != 1) {
    state.SkipWithError("no sound data");
    SND_fn_vDesInitSound();
    return;
  }
  SND_fn_hCreateMicro();
  SND_tdst_TypeCallbacks c{Position, Speed, Extra, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  const i32 type = SND_fn_lCreateType(&c, SND_fn_pCreateVolume());
  SND_fn_vSetTypeSoundParamCallback(type, RollOff);
  for (int o = 0; o < kObjects; ++o) {
    g_positions[o][0] = 3.0f * static_cast<float>(o % 5);
    g_positions[o][1] = 4.0f * static_cast<float>(o / 5);
    g_positions[o][2] = 1.0f;
  }
  SND_tdst_Event* event = SND_fn_pGetEventFromEditorId(0x1000);
  int playing = 0;
  for (int s = 0; s < kSounds; ++s) playing += SND_fn_lPlayEventOnObject(s % kObjects, type, event, 0) > 0;
  SND_fn_vSynchroSound();

  int frame = 0;
  for (auto _ : state) {
    // The objects move a little every frame.
    for (int o = 0; o < kObjects; ++o) g_positions[o][0] += std::sin(0.01f * static_cast<float>(++frame)) * 0.01f;
    SND_fn_vSynchroSound();
  }
  state.counters["sounds"] = static_cast<double>(SND_fn_ulPlayingSoundCount());
  state.counters["played"] = playing;

  SND_fn_vDesInitSound();
  SND_fn_vClosePackagesSnd();
  plat::TimerFireAll();
  plat::TimerSetManual(false);
}
BENCHMARK(BM_SynchroSound)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
