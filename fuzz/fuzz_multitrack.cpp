// libFuzzer target: a MultiTrack stream of any bytes read by three tracks
// in turn with request sizes taken from the input, then read again after
// the demultiplexer is set up anew.
#include <vector>

#include "sound/graph/multitrack.h"
#include "sound/graph/source.h"

namespace {

class Key : public TSingleInputNode {
 public:
  bool AcceptsInputFormat(const TFormat*) override { return true; }
};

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
  return 0;
}
