// Software mixing: voices of 22,050 Hz PCM through decoder, pitch 1.1,
// volume and fader into one mixer, one 10 ms tick (441 stereo frames at
// 44,100 Hz) at a time, against a plain loop doing the same interpolation,
// gains and saturating sum over arrays.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sound/graph/mixer.h"
#include "sound/graph/source.h"
#include "sound/graph/voice_chain.h"
#include "sound/ima_writer.h"

namespace {

constexpr u32 kTick = 441;
constexpr u32 kSourceFrames = 22050 * 20;  // 20 s of each voice

// One complete mixing graph. The sources all read the bytes of the one data string, so it must not
// change once they exist. As a member it is destroyed after the destructor's body, when the
// sources are already gone.
struct Graph {
  TMixer* mixer = nullptr;
  std::vector<TVoiceChain*> chains;
  std::vector<SSource*> sources;
  std::string data;

  explicit Graph(int voices) {
    std::vector<i16> tone = tools::Tone(440, 22050, kSourceFrames, 1, 12000);
    data.assign(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    const TFormat out = {1, 16, 2, 44100}, src = {1, 16, 1, 22050};
    CreateMixer(&mixer, &out);
    for (int v = 0; v < voices; ++v) {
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
      p.r_Volume = SND_RealFromDouble(-6.0);
      p.l_Mode = 0;
      // Spreads the voices over the pan range: with 8 voices the values are 0, 16, 32 and so on up
      // to 112.
      p.st_Pan.uc_Pan = static_cast<u8>(v * 128 / voices);
      c->SetParams(&p);
      c->SetLevel(SND_RealFromDouble(-3.0));
      mixer->Connect(c->GetOutput());
      chains.push_back(c);
      sources.push_back(s);
    }
  }
  // Goes from the output back to the input (mixer, chains, sources), so no node disappears while
  // the one reading from it still exists.
  ~Graph() {
    TNode* n = mixer;
    TNode_Destroy(&n);
    for (TVoiceChain*& c : chains) TVoiceChain::Destroy(&c);
    for (SSource* s : sources) {
      n = s;
      TNode_Destroy(&n);
    }
  }
  void Rewind() {
    for (SSource* s : sources) s->SetPosByte(0);
  }
};

void BM_GraphTick(benchmark::State& state) {
  Graph g(static_cast<int>(state.range(0)));
  std::vector<i16> out(kTick * 2);
  int ticks = 0;
  for (auto _ : state) {
    // At pitch 1.1, 1500 ticks use 16.5 s of each voice, which leaves a margin before the 20 s run
    // out. The rewind is kept out of the timing.
    if (++ticks == 1500) {  // 15 s of 20: start again
      state.PauseTiming();
      g.Rewind();
      ticks = 0;
      state.ResumeTiming();
    }
    TBuffer b = {kTick, out.data()};
    u32 count = 0;
    benchmark::DoNotOptimize(g.mixer->GetData(&b, &count, nullptr));
  }
  state.counters["voices"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_GraphTick)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// The same work as plain loops: per voice linear interpolation at step
// 1.1 x 0.5, left and right gains, a 32-bit sum, one saturation.
void BM_PlainTick(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<i16> tone = tools::Tone(440, 22050, kSourceFrames, 1, 12000);
  // Positions are fixed point with 12 fraction bits: p >> 12 is the source frame and p & 4095 the
  // fraction.
  std::vector<u64> pos(static_cast<size_t>(voices), 0);
  std::vector<i32> acc(kTick * 2);
  std::vector<i16> out(kTick * 2);
  // 2252.8 rounded up. It moves 2253 / 4096 = 0.55 source frames per output frame, which is pitch
  // 1.1 from 22,050 to 44,100 Hz.
  const u32 step = 2253;  // 1.1 x 2048
  for (auto _ : state) {
    // The voices only add to the sums, so these must start from zero on every tick.
    std::fill(acc.begin(), acc.end(), 0);
    for (int v = 0; v < voices; ++v) {
      u64 p = pos[static_cast<size_t>(v)];
      // Wraps before the tick, never inside it. A tick advances about 243 source frames, so
      // testing for 441 also keeps the interpolation's read of the next sample inside the tone.
      if ((p >> 12) + kTick >= tone.size()) p = 0;
      const i32 mulL = 0x1000 + v * 16, mulR = 0x2000 - v * 16;
      for (u32 f = 0; f < kTick; ++f, p += step) {
        i32 s0 = tone[p >> 12], s1 = tone[(p >> 12) + 1];
        // With s0 = 100, s1 = 200 and a fraction of 2253, this gives 100 + 55 = 155.
        i32 s = s0 + (((s1 - s0) * static_cast<i32>(p & 4095)) >> 12);
        // The two shifts together divide by 16,384, so a gain of 0x1000 is a quarter: 12,000
        // becomes 750 after the first shift and 3,000 after the second.
        acc[2 * f] += ((s * mulL) >> 16) << 2;
        acc[2 * f + 1] += ((s * mulR) >> 16) << 2;
      }
      pos[static_cast<size_t>(v)] = p;
    }
    // Saturates only the finished sum. Clamping after each voice would lose peaks that a later
    // voice cancels.
    for (u32 i = 0; i < kTick * 2; ++i) out[i] = static_cast<i16>(acc[i] > 32767 ? 32767 : (acc[i] < -32768 ? -32768 : acc[i]));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = static_cast<double>(voices);
}
BENCHMARK(BM_PlainTick)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
