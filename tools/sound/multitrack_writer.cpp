/*
 * Interleaves several tracks into numbered chunks of equal size behind a header and the tracks'
 * prefixes, and fills in resource records for samples, multitracks and silences. BuildMultiTrack
 * takes its chunk count from MultiTrackChunkCount, so the header and the loop agree. The resource
 * builders copy no sound bytes; they store pointers into the caller's string.
 */
#include "sound/multitrack_writer.h"

#include <cmath>
#include <cstring>

namespace tools {
namespace {

void Put32(std::string& s, u32 v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

u32 MultiTrackChunkCount(const std::vector<std::string>& data, u32 per) {
  size_t longest = 0;
  for (const std::string& d : data) longest = d.size() > longest ? d.size() : longest;
  // Rounds up from the longest track: 9000 bytes at 4000 a chunk give 3. Without data there is
  // still one chunk; per must not be 0.
  const u32 n = static_cast<u32>((longest + per - 1) / per);
  return n ? n : 1;
}

std::string BuildMultiTrack(const std::vector<std::string>& prefixes, const std::vector<std::string>& data,
                            const MultiTrackOptions& o) {
  const u32 tracks = static_cast<u32>(data.size());
  // Two tracks of 4000 bytes need a 20-byte chunk header and 8020 bytes in total.
  const u32 chunkHeader = 12 + 4 * tracks;
  const u32 chunkSize = chunkHeader + tracks * o.trackBytesPerChunk;
  const u32 chunks = MultiTrackChunkCount(data, o.trackBytesPerChunk);
  std::string preamble;
  // A track without a prefix still gets a size word of 0, so the table has one word per track.
  for (u32 t = 0; t < tracks; ++t) Put32(preamble, t < prefixes.size() ? static_cast<u32>(prefixes[t].size()) : 0);
  for (u32 t = 0; t < tracks && t < prefixes.size(); ++t) preamble += prefixes[t];

  std::string s;
  // The third word, 32 + 4 * tracks, is where the first prefix starts: past this header and the
  // size table.
  const u32 header[8] = {o.version, tracks, 32 + 4 * tracks, chunks, chunkHeader, chunkSize, o.trackBytesPerChunk,
                         static_cast<u32>(preamble.size())};
  for (u32 w : header) Put32(s, w);
  s += preamble;
  for (u32 c = 0; c < chunks; ++c) {
    std::string chunk;
    Put32(chunk, c + 1);
    Put32(chunk, 0);
    Put32(chunk, o.chunkKind);
    std::string body;
    for (u32 t = 0; t < tracks; ++t) {
      const size_t at = size_t{c} * o.trackBytesPerChunk;
      // A track that has run out adds a size of 0 and no bytes while longer ones continue.
      const std::string part = at < data[t].size() ? data[t].substr(at, o.trackBytesPerChunk) : std::string();
      Put32(chunk, static_cast<u32>(part.size()));
      body += part;
    }
    chunk += body;
    // Padding goes after the last part, not between tracks, so a part's start is the sum of the
    // sizes before it.
    chunk.resize(chunkSize, '\0');
    s += chunk;
  }
  return s;
}

std::string PcmBytes(const std::vector<i16>& samples) {
  std::string s(samples.size() * 2, '\0');
  // Copies samples in the host's byte order, which has to be little-endian for this format.
  std::memcpy(s.data(), samples.data(), s.size());
  return s;
}

ToolResource SampleResource(u32 id, const std::string& bytes, u32 rate, u16 channels, i32 decoderType) {
  ToolResource r = {};
  r.res.ul_Id = id;
  r.res.l_Kind = SND_C_ResSample;
  r.res.l_Loaded = 1;
  r.res.p_Data = reinterpret_cast<const u8*>(bytes.data());
  r.res.ul_Size = static_cast<u32>(bytes.size());
  r.res.ul_Rate = rate;
  r.res.uw_Bits = 16;
  r.res.uw_Channels = channels;
  r.res.l_DecoderType = decoderType;
  // The descriptor repeats the record's pointer and size, so set the record first.
  r.desc.p_Data = r.res.p_Data;
  r.desc.ul_Size = r.res.ul_Size;
  r.desc.l_BufferSize = -2;
  return r;
}

ToolResource MultiTrackResource(u32 id, const std::string& bytes, const std::vector<SND_tdst_ToolResTrack>& tracks,
                                u32 channelKey) {
  ToolResource r = {};
  r.res.ul_Id = id;
  r.res.l_Kind = SND_C_ResMultiTrack;
  r.res.l_Loaded = 1;
  r.res.p_Data = reinterpret_cast<const u8*>(bytes.data());
  r.res.ul_Size = static_cast<u32>(bytes.size());
  r.res.ul_TrackCount = static_cast<u32>(tracks.size());
  r.res.ul_ChannelKey = channelKey;
  for (size_t t = 0; t < tracks.size() && t < SND_C_MaxTracks; ++t) r.res.ast_Track[t] = tracks[t];
  r.desc.p_Data = r.res.p_Data;
  r.desc.ul_Size = r.res.ul_Size;
  r.desc.l_BufferSize = -2;
  return r;
}

ToolResource SilenceResource(u32 id, double seconds) {
  ToolResource r = {};
  r.res.ul_Id = id;
  r.res.l_Kind = SND_C_ResSilence;
  r.res.l_Loaded = 1;
  // Duration is fixed point with 65536 to the second: 0.5 becomes 32768.
  r.res.r_Duration = static_cast<SndReal>(std::lround(seconds * 65536.0));
  return r;
}

}  // namespace tools
