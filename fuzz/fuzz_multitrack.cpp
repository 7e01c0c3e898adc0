// libFuzzer target: a MultiTrack stream of any bytes read by three tracks
// in turn with request sizes taken from the input, then read again after
// the demultiplexer is set up anew; then the same stream loaded through the
// tool layer as an in-memory MultiTrack (2 to 4 tracks whose rates,
// channels and decoders come from the input) and played for a few mixing
// ticks on the loopback device.
#include <string>
#include <vector>

#include "sound/graph/multitrack.h"
#include "sound/graph/source.h"
#include "sound/snd/snd_res.h"
#include "sound/tool/snd_xdtool.h"
#include "support/snd_fuzz.h"

namespace {

class Key : public TSingleInputNode {
 public:
  bool AcceptsInputFormat(const TFormat*) override { return true; }
};

void Put(std::string* s, u32 v, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

void PlayLoaded(const u8* data, size_t size) {
  static const u32 kRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 96000};
  const u32 tracks = 2 + data[3] % 3;
  // The block: the stream, then the track table the description points at.
  std::string block(reinterpret_cast<const char*>(data + 4), size - 4);
  const u32 streamSize = static_cast<u32>(block.size());
  for (u32 t = 0; t < tracks; ++t) {
    const u32 b = data[t % 3] + t;
    Put(&block, kRates[b % 7], 4);
    Put(&block, 16, 2);
    Put(&block, 1 + ((b >> 3) & 1), 2);
    Put(&block, 1 + (b >> 4) % 3, 4);
    Put(&block, 0, 4);
    Put(&block, 0, 4);
  }
  SND_tdst_MultiTrackDesc d{};
  d.ul_Id = 0x7000;
  d.ul_TrackCount = tracks;
  d.ul_TrackTableOffset = streamSize;
  d.ul_DataSize = static_cast<u32>(block.size());
  SND_tdst_ToolRes r{};
  if (!SND_fn_bLoadMultitrackTool(&d, &r, reinterpret_cast<const u8*>(block.data()))) return;
  r.ul_Size = streamSize;
  r.l_Loaded = 1;
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  sndfuzz::PlayTicks(&r, &p);
  SND_fn_vStopBeforeUnLoadResSnd(&r);
  SND_fn_vUnloadTool(&r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 4) return 0;
  SND_fn_vResetDemuxTurns();
  const u32 sizes[3] = {1u + data[0] * 16u, 1u + data[1] * 8u, 1u + data[2] * 32u};
  SND_tdst_SourceDesc d = {};
  d.p_Data = data + 4;
  d.ul_Size = static_cast<u32>(size - 4);
  d.l_BufferSize = 256;
  SSource* source = nullptr;
  if (CreateSource(&source, &d, nullptr) != 0) return 0;
  TMultiTrackDemux* demux = nullptr;
  Key keys[3];
  std::vector<u8> buffer(8192);
  if (CreateDemux(&demux, 3) == 0 && demux->Connect(source) == 0) {
    for (int pass = 0; pass < 2; ++pass) {
      demux->SetLargestRequest(data[3] * 64u);
      for (u32 t = 0; t < 3; ++t) demux->SetTrackKey(&keys[t], t);
      bool alive[3] = {true, true, true};
      for (int i = 0; i < 3000 && (alive[0] || alive[1] || alive[2]); ++i) {
        const u32 t = static_cast<u32>(i) % 3;
        if (!alive[t]) continue;
        TBuffer b = {sizes[t], buffer.data()};
        u32 count = 0;
        const i32 code = demux->Read(&b, &count, &keys[t]);
        if (count > sizes[t]) __builtin_trap();
        demux->GetPosByte();
        if (code != GD_OK && code != GD_NEAR_END && code != GD_STARVED) alive[t] = false;
      }
      demux->SetTrackCount(3);
      source->SetPosByte(0);
      source->Reset();
    }
  }
  TNode* n = demux;
  TNode_Destroy(&n);
  n = source;
  TNode_Destroy(&n);
  sndfuzz::Init();
  PlayLoaded(data, size);
  return 0;
}
