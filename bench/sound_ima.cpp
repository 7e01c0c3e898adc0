// IMA-ADPCM decoding: our decoder over an in-memory stream against
// libavcodec's Westwood IMA decoder on the same codes, in one run.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/graph/decoder.h"
#include "sound/graph/source.h"
#include "sound/ima_writer.h"

namespace {

// Ten seconds at 22,050 Hz make 220,500 samples. Codes() asks the tone for 10 more, the same
// number of 16-bit samples that BM_ImaOurs puts in front of the codes.
constexpr u32 kSamples = 22050 * 10;

// Built on the first call and kept, so both benchmarks read the same bytes and the encoding stays
// outside their timed loops.
const std::string& Codes() {
  static const std::string codes = [] {
    std::vector<i16> tone = tools::Tone(440, 22050, kSamples + 10, 1, 14000);
    std::string stream = tools::EncodeImaStream(tone, 1);
    return stream.substr(28 + 20);
  }();
  return codes;
}

void BM_ImaOurs(benchmark::State& state) {
  const std::string stream = tools::ImaStreamFromCodes(tools::ImaHeader{}, std::vector<i16>(10, 0), Codes());
  std::vector<i16> out(4096);
  for (auto _ : state) {
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(stream.data());
    d.ul_Size = static_cast<u32>(stream.size());
    d.l_BufferSize = 8192;
    SSource* s = nullptr;
    CreateSource(&s, &d, nullptr);
    const TFormat f = {1, 16, 1, 22050};
    TDecoder* dec = nullptr;
    Create_TDecoder(&dec, &f, 3, nullptr);
    dec->Connect(s);
    // Drains the stream: GD_NEAR_END keeps the loop going just as GD_OK does, and any other code
    // ends it.
    for (;;) {
      TBuffer b = {4096, out.data()};
      u32 count = 0;
      i32 code = dec->GetData(&b, &count, nullptr);
      if (code != GD_OK && code != GD_NEAR_END) break;
    }
    // The decoder goes before the source it is connected to, and the stream string outlives both.
    TNode* n = dec;
    TNode_Destroy(&n);
    n = s;
    TNode_Destroy(&n);
  }
  // Each byte holds two 4-bit codes, so items are samples.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Codes().size() * 2);
}
BENCHMARK(BM_ImaOurs)->Unit(benchmark::kMillisecond);

void BM_ImaLibavcodec(benchmark::State& state) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WS);
  if (!codec) {
    state.SkipWithError("no adpcm_ima_ws decoder");
    return;
  }
  // That decoder takes the first sample from the low nibble.
  std::string swapped = Codes();
  // Swaps the halves of each byte: 0x3A becomes 0xA3. Without the cast to u8, a negative char
  // would shift sign bits into the result.
  for (char& c : swapped) c = static_cast<char>(((static_cast<u8>(c) & 15) << 4) | (static_cast<u8>(c) >> 4));
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  for (auto _ : state) {
    // A new context per iteration restarts the decoder's state, and its set-up is timed, as the
    // set-up in BM_ImaOurs is.
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 22050;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&ctx->ch_layout, &mono);
    avcodec_open2(ctx, codec, nullptr);
    // 2048 bytes are 4096 samples, as much as BM_ImaOurs asks for per call.
    for (size_t at = 0; at < swapped.size(); at += 2048) {
      size_t n = std::min<size_t>(2048, swapped.size() - at);
      av_new_packet(pkt, static_cast<int>(n));
      std::memcpy(pkt->data, swapped.data() + at, n);
      avcodec_send_packet(ctx, pkt);
      av_packet_unref(pkt);
      while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
    }
    avcodec_free_context(&ctx);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * swapped.size() * 2);
}
BENCHMARK(BM_ImaLibavcodec)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
