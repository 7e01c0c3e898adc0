// Multichannel ADPCM decoding at 44,100 Hz: six channels of 4-bit codes and
// a joint stereo pair of 6-bit codes, decoded from memory in 441-frame
// blocks (one mixing tick). The counter "realtime" is the number of seconds
// of sound decoded per second (the goal is at least 100 on one core).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sound/adpcm_writer.h"
#include "sound/graph/decoder.h"
#include "sound/graph/source.h"
#include "sound/ima_writer.h"

namespace {

constexpr u32 kRate = 44100;
constexpr u32 kFrames = kRate * 4;

const std::string& Stream(u32 bits, u32 channels) {
  static std::string streams[2];
  std::string& s = streams[bits == 4 ? 0 : 1];
  if (s.empty()) {
    tools::AdpcmOptions o;
    o.bits = bits;
    o.channels = channels;
    o.joint = channels == 2;
    s = tools::EncodeAdpcmStream(tools::Noise(5, kFrames, channels, 9000), o);
  }
  return s;
}

void Decode(benchmark::State& state, u32 bits, u16 channels) {
  const std::string& stream = Stream(bits, channels);
  std::vector<i16> out(441u * channels);
  for (auto _ : state) {
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(stream.data());
    d.ul_Size = static_cast<u32>(stream.size());
    d.l_BufferSize = 8192;
    SSource* s = nullptr;
    CreateSource(&s, &d, nullptr);
    const TFormat f = {1, 16, channels, kRate};
    TDecoder* dec = nullptr;
    Create_TDecoder(&dec, &f, 2, nullptr);
    dec->Connect(s);
    for (;;) {
      TBuffer b = {441, out.data()};
      u32 count = 0;
      const i32 code = dec->GetData(&b, &count, nullptr);
      if (code != GD_OK && code != GD_NEAR_END) break;
    }
    TNode* n = dec;
    TNode_Destroy(&n);
    n = s;
    TNode_Destroy(&n);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
}

void BM_AdpcmSixChannels4Bit(benchmark::State& state) { Decode(state, 4, 6); }
void BM_AdpcmStereo6Bit(benchmark::State& state) { Decode(state, 6, 2); }
BENCHMARK(BM_AdpcmSixChannels4Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdpcmStereo6Bit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
