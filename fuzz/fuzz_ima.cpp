// libFuzzer target: an IMA-ADPCM stream of any bytes decoded from memory in
// blocks, as a voice pulls it.
#include <vector>

#include "sound/graph/decoder.h"
#include "sound/graph/source.h"

// Pulls blocks from a decoder connected to an in-memory source until it returns a code other than
// GD_OK or GD_NEAR_END, trapping if it reports more than was asked for.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 2) return 0;
  const u16 channels = (data[0] & 1) ? 2 : 1;
  // Ranges from 1 to 200, never zero: a byte of 200 gives 1.
  const u32 block = 1 + data[1] % 200;
  SND_tdst_SourceDesc d = {};
  d.p_Data = data + 2;
  d.ul_Size = static_cast<u32>(size - 2);
  d.l_BufferSize = 256;
  SSource* source = nullptr;
  if (CreateSource(&source, &d, nullptr) != 0) return 0;
  const TFormat f = {1, 16, channels, 22050};
  TDecoder* dec = nullptr;
  if (Create_TDecoder(&dec, &f, 3, nullptr) == 0 && dec->Connect(source) == 0) {
    std::vector<i16> out(size_t{block} * channels);
    // The cap ends the run even if the decoder keeps returning GD_OK.
    for (int i = 0; i < 100000; ++i) {
      TBuffer b = {block, out.data()};
      u32 count = 0;
      i32 code = dec->GetData(&b, &count, nullptr);
      if (count > block) __builtin_trap();
      if (code != GD_OK && code != GD_NEAR_END) break;
    }
  }
  TNode* n = dec;
  TNode_Destroy(&n);
  n = source;
  TNode_Destroy(&n);
  return 0;
}
