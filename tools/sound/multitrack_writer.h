// Writer of MultiTrack streams: the 32-byte header, the preamble (one
// prefix size per track, then the prefixes), and chunks of a fixed size,
// each a 12-byte head, one size word per track and the tracks' data.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"
#include "sound/graph/source.h"
#include "sound/tool/snd_toolres.h"

namespace tools {

struct MultiTrackOptions {
  u32 version = 4;
  u32 trackBytesPerChunk = 4000;  // the most one track puts in a chunk
  u32 chunkKind = 3;
};

// Tracks' prefixes (may be empty) and data; every chunk carries up to
// trackBytesPerChunk bytes of each track, and chunk ids run from 1.
std::string BuildMultiTrack(const std::vector<std::string>& prefixes, const std::vector<std::string>& data,
                            const MultiTrackOptions& options = {});

// Chunk count of a stream built with these sizes.
u32 MultiTrackChunkCount(const std::vector<std::string>& data, u32 trackBytesPerChunk);

// Little-endian 16-bit PCM bytes of samples.
std::string PcmBytes(const std::vector<i16>& samples);

// Tool records and descriptors of samples, MultiTracks and silences over
// bytes held in memory (the bytes must outlive the record).
struct ToolResource {
  SND_tdst_ToolRes res;
  SND_tdst_SourceDesc desc;
};
ToolResource SampleResource(u32 id, const std::string& bytes, u32 rate, u16 channels, i32 decoderType);
ToolResource MultiTrackResource(u32 id, const std::string& bytes, const std::vector<SND_tdst_ToolResTrack>& tracks,
                                u32 channelKey);
ToolResource SilenceResource(u32 id, double seconds);

}  // namespace tools
