// libFuzzer target: a multichannel ADPCM stream of any bytes decoded from
// memory in blocks, with a seek on the way, then decoded again after a
// reset, as a voice chain replays it.
#include <vector>

#include "sound/graph/decoder.h"
#include "sound/graph/source.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 3) return 0;
  static const u16 kChannels[4] = {1, 2, 4, 6};
  const u16 channels = kChannels[data[0] & 3];
  const u32 block = 1 + data[1] % 300;
  const u32 seekAt = data[2];
  SND_tdst_SourceDesc d = {};
  d.p_Data = data + 3;
  d.ul_Size = static_cast<u32>(size - 3);
  d.l_BufferSize = 256;
  SSource* source = nullptr;
  if (CreateSource(&source, &d, nullptr) != 0) return 0;
  const TFormat f = {1, 16, channels, 22050};
  TDecoder* dec = nullptr;
  if (Create_TDecoder(&dec, &f, 2, nullptr) == 0) {
    std::vector<i16> out(size_t{block} * channels);
    for (int pass = 0; pass < 2; ++pass) {
      if (dec->Connect(source) != 0) break;
      for (int i = 0; i < 20000; ++i) {
        if (pass == 0 && i == 3) dec->SetPosition(static_cast<SndReal>(seekAt) << 10);
        TBuffer b = {block, out.data()};
        u32 count = 0;
        const i32 code = dec->GetData(&b, &count, nullptr);
        if (count > block) __builtin_trap();
        dec->GetPosition();
        if (code != GD_OK && code != GD_NEAR_END) break;
      }
      dec->Reset();
      source->SetPosByte(0);
      source->Reset();
    }
  }
  TNode* n = dec;
  TNode_Destroy(&n);
  n = source;
  TNode_Destroy(&n);
  return 0;
}
