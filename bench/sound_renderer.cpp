// The renderer's 10 ms tick on OpenAL Soft's null backend: 32 software
// voices behind the mixer copied into the tool buffer, and 16 hardware
// voices checked for their attack-to-loop hand-over. The ticks are fired
// by hand, 10 ms apart, so each one finds a tick's worth of room. The
// sound engine's heap calls made on the ticks are counted.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/mm_timer.h"
#include "sound/graph/mixer.h"
#include "sound/graph/source.h"
#include "sound/graph/voice_chain.h"
#include "sound/ima_writer.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"

namespace {

constexpr u32 kSourceFrames = 22050 * 20;

void BM_RendererTick(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  char dir[] = "/tmp/bench-renderer-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    state.SkipWithError("no folder");
    return;
  }
  ::mkdir("Sound", 0755);
  SND_fn_vInitThreadSnd();
  QuitCriticalSectionTool();
  SND_fn_vQuitCriticalSectionThreadSnd();
  SND_fn_vSetSoftDirectory("Sound/");
  SND_fn_vInitOptions();
  plat::TimerSetManual(true);

  const TFormat out = {1, 16, 2, 44100}, src = {1, 16, 1, 22050};
  if (RDSound3D_Create(&out, nullptr) != 0) {
    state.SkipWithError("no sound device");
    return;
  }
  RDSound3D* r = g_pRDSound3D;

  // 32 software voices.
  std::vector<i16> tone = tools::Tone(440, 22050, kSourceFrames, 1, 12000);
  std::string data(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
  TMixer* mixer = nullptr;
  CreateMixer(&mixer, &out);
  std::vector<TVoiceChain*> chains;
  std::vector<SSource*> sources;
  for (int v = 0; v < 32; ++v) {
    TVoiceChain* c = nullptr;
    TVoiceChain::Create(&c, &src, &out, 1, nullptr);
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(data.data());
    d.ul_Size = static_cast<u32>(data.size());
    d.l_BufferSize = 8192;
    SSource* s = nullptr;
    CreateSource(&s, &d, nullptr);
    c->ConnectSource(s);
    SND_tdst_PrivSndPar p = {};
    p.r_Pitch = SND_RealFromDouble(1.1);
    p.r_Volume = SND_RealFromDouble(-12.0);
    p.st_Pan.uc_Pan = static_cast<u8>(v * 4);
    c->SetParams(&p);
    mixer->Connect(c->GetOutput());
    chains.push_back(c);
    sources.push_back(s);
  }
  r->Connect(mixer);

  // 16 hardware voices of a looping sample: 0.5 s attack, 1 s loop.
  std::vector<i16> hw = tools::Tone(220, 44100, 66150, 1, 8000);
  SND_tdst_SampleDesc desc = {};
  desc.ul_Id = 1;
  desc.b_HasLoop = 1;
  desc.ul_AttackSize = 44100;
  desc.ul_TotalSize = desc.ul_DataSize = 132300;
  desc.ul_Rate = 44100;
  desc.uw_Bits = 16;
  desc.uw_Channels = 1;
  desc.l_InstanceLimit = -1;
  SND_tdst_ToolRes res = {};
  r->InitResource(&desc, &res, reinterpret_cast<const u8*>(hw.data()));
  res.l_Loaded = 1;
  std::vector<SndHandle> voices;
  SND_tdst_SndPar par = {};
  par.r_Pitch = SND_C_One;
  par.r_Volume = SND_RealFromDouble(-12.0);
  par.uc_Pan = 64;
  par.ul_Flags = SND_C_ParNotPositioned;
  for (int v = 0; v < 16; ++v) voices.push_back(r->VoicePlay(&res, &par, 1));
  r->Update();

  int ticks = 0;
  u32 heapCalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::SleepMs(10);
    if (++ticks == 1500) {
      for (SSource* s : sources) s->SetPosByte(0);
      ticks = 0;
    }
    const u32 before = SND_fn_ulHeapCallCount();
    state.ResumeTiming();
    RDSound3D::TimerCallback(0, r);
    state.PauseTiming();
    heapCalls += SND_fn_ulHeapCallCount() - before;
    state.ResumeTiming();
  }
  // The tick takes nothing from the heap, its first one included.
  state.counters["heap_calls_on_ticks"] = heapCalls;
  state.counters["software"] = 32;
  state.counters["hardware"] = 16;

  TNode* input = mixer;
  r->Disconnect(0);
  RDSound3D_Destroy(&r);
  res.l_Loaded = 1;
  TNode_Destroy(&input);
  for (TVoiceChain*& c : chains) TVoiceChain::Destroy(&c);
  for (SSource* s : sources) {
    TNode* n = s;
    TNode_Destroy(&n);
  }
  plat::TimerFireAll();
  plat::TimerSetManual(false);
  SND_fn_vDesInitOptions();
}
BENCHMARK(BM_RendererTick)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
