/*
 * Builds the binary images of sound banks, projects and maps from plain definitions. The
 * descriptor functions fill fixed-size records and put variable-length lists into an SndExtra,
 * storing the returned offsets; its bytes must then go into the extra field of the bank or map
 * that holds those records. The three Build functions lay out the blocks and write counts, sizes
 * and offsets, patching words whose targets are placed later. DemoSoundFiles runs the project and
 * bank paths once to produce a small playable set.
 */
#include "sound/sound_data_writer.h"

#include <cmath>
#include <cstring>

#include "sound/snd/snd_data.h"

namespace tools {
namespace {

using namespace snddesc;

void SetU32(SndDesc& d, u32 off, u32 v) {
  for (int i = 0; i < 4; ++i) d[off + i] = static_cast<u8>((v >> (8 * i)) & 0xFF);
}
// Overwrites four bytes that must already be in the string; it serves to patch words first written
// as zero.
void SetU32(std::string& s, size_t off, u32 v) {
  for (int i = 0; i < 4; ++i) s[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutName(std::string& out, const std::string& name, size_t size) {
  // Cutting at size - 1 leaves room for at least one zero, so a long name stays terminated.
  std::string n = name.substr(0, size - 1);
  n.resize(size, '\0');
  out += n;
}
SndDesc Head(u32 id, u32 kind, i32 volume) {
  // Starts from all zeros, so a field that a builder does not set reads as 0.
  SndDesc d{};
  SetU32(d, kId, id);
  SetU32(d, kKind, kind);
  SetU32(d, kVolume, static_cast<u32>(volume));
  return d;
}
// Pads the string itself and returns the new end, which is the offset of whatever is appended
// next.
u32 Align4(std::string& s) {
  while (s.size() % 4) s.push_back('\0');
  return static_cast<u32>(s.size());
}

}  // namespace

// The offset counts from the start of this extra data. An empty list writes no words but may still
// add padding, so its offset means something just together with its count.
u32 SndExtra::Words(const std::vector<u32>& words) {
  const u32 at = Align4(bytes);
  for (u32 w : words) PutU32(bytes, w);
  return at;
}

SndDesc SampleDesc(const SndSampleDef& s) {
  SndDesc d = Head(s.id, 1, s.volume);
  SetU32(d, kSmpPan, s.pan);
  SetU32(d, kSmpRoom, s.room);
  SetU32(d, kSmp3D, s.is3D);
  SetU32(d, kSmpLoop, s.loop);
  SetU32(d, kSmpAttackSize, s.attackSize);
  SetU32(d, kSmpAttackLength, s.attackLength);
  SetU32(d, kSmpStreamed, s.streamed);
  SetU32(d, kSmpFileOffset, s.fileOffset);
  SetU32(d, kSmpSoftware, s.software);
  SetU32(d, kSmpTotalSize, s.totalSize);
  SetU32(d, kSmpTotalLength, s.totalLength);
  SetU32(d, kSmpRate, s.rate);
  // Bits and channels are two-byte fields, low byte first; SetU32 would write two bytes too many.
  d[kSmpBits] = static_cast<u8>(s.bits);
  d[kSmpBits + 1] = static_cast<u8>(s.bits >> 8);
  d[kSmpChannels] = static_cast<u8>(s.channels);
  d[kSmpChannels + 1] = static_cast<u8>(s.channels >> 8);
  SetU32(d, kSmpDecoder, static_cast<u32>(s.decoder));
  SetU32(d, kSmpDataSize, s.dataSize);
  // Names are cut at 39 characters.
  for (size_t i = 0; i < s.fileName.size() && i < 39; ++i) d[kSmpFileName + i] = static_cast<u8>(s.fileName[i]);
  SetU32(d, kSmpDataOffset, s.dataOffset);
  SetU32(d, kSmpPairs, s.pairs);
  SetU32(d, kSmpInstanceLimit, static_cast<u32>(s.instanceLimit));
  return d;
}

SndDesc PcmSampleDesc(u32 id, u32 frames, u32 dataOffset) {
  SndSampleDef s;
  s.id = id;
  // Mono 16-bit sound takes two bytes a frame: 22050 frames make 44100 bytes.
  s.totalSize = s.dataSize = frames * 2;
  s.totalLength = frames;
  s.dataOffset = dataOffset;
  return SampleDesc(s);
}

SndDesc SilenceDesc(u32 id, i32 volume, i32 duration) {
  SndDesc d = Head(id, 15, volume);
  SetU32(d, kSilDuration, static_cast<u32>(duration));
  return d;
}

SndDesc SequenceDesc(u32 id, i32 volume, const std::vector<u32>& parts, bool loop, u32 loopStart, u32 loopEnd,
                     u32 loopCount, SndExtra* extra, i32 length) {
  SndDesc d = Head(id, 4, volume);
  SetU32(d, kSeqLoop, loop);
  SetU32(d, kSeqLoopStart, loopStart);
  SetU32(d, kSeqLoopEnd, loopEnd);
  SetU32(d, kSeqLoopCount, loopCount);
  SetU32(d, kSeqPartCount, static_cast<u32>(parts.size()));
  // The descriptor keeps an offset into extra, not the parts, so extra must be given even for an
  // empty list.
  SetU32(d, kSeqPartsOffset, extra->Words(parts));
  SetU32(d, kSeqLength, static_cast<u32>(length));
  return d;
}

SndDesc SwitchDesc(u32 id, i32 volume, const std::vector<SndSwitchChildDef>& children, u32 stateIndex,
                   i32 defaultKey, bool reevaluate, SndExtra* extra) {
  SndDesc d = Head(id, 8, volume);
  std::vector<u32> w;
  for (const auto& c : children) {
    w.push_back(c.handle);
    // A child takes two words, handle then key; the count stored below is of children, not words.
    w.push_back(static_cast<u32>(c.key));
  }
  SetU32(d, kSwChildren, extra->Words(w));
  SetU32(d, kSwCount, static_cast<u32>(children.size()));
  SetU32(d, kSwStateIndex, stateIndex);
  SetU32(d, kSwDefaultKey, static_cast<u32>(defaultKey));
  SetU32(d, kSwReevaluate, reevaluate);
  return d;
}

SndDesc RandomDesc(u32 id, i32 volume, const std::vector<SndRandomChildDef>& children, i32 nothing,
                   bool nothingTwice, SndExtra* extra) {
  SndDesc d = Head(id, 10, volume);
  std::vector<u32> w;
  for (const auto& c : children) {
    w.push_back(c.handle);
    w.push_back(static_cast<u32>(c.weight));
    // A child takes three words here, the last being 0 or 1.
    w.push_back(c.repeatAllowed);
  }
  SetU32(d, kRndChildren, extra->Words(w));
  SetU32(d, kRndCount, static_cast<u32>(children.size()));
  SetU32(d, kRndNothing, static_cast<u32>(nothing));
  SetU32(d, kRndNothingTwice, nothingTwice);
  return d;
}

SndDesc ThemeDesc(const SndThemeDef& t, SndExtra* extra) {
  SndDesc d = Head(t.id, 12, t.volume);
  // Parts and the end part share this five-word layout, whose last word is 0.
  auto entry = [](const SndThemeEntryDef& e, std::vector<u32>* w) {
    w->insert(w->end(), {e.handle, e.loopStart ? 1u : 0u, e.loopEnd ? 1u : 0u, e.repeat, 0u});
  };
  std::vector<u32> w;
  for (const auto& e : t.parts) entry(e, &w);
  SetU32(d, kThParts, extra->Words(w));
  if (t.hasEnd) {
    std::vector<u32> e;
    entry(t.end, &e);
    SetU32(d, kThEndPart, extra->Words(e));
  } else {
    // All ones marks a missing end part, because 0 is a real offset: that of the first list put
    // into an empty extra.
    SetU32(d, kThEndPart, 0xFFFFFFFFu);
  }
  SetU32(d, kThStartPart, t.startPart);
  SetU32(d, kThPartCount, static_cast<u32>(t.parts.size()));
  SetU32(d, kThTime1, static_cast<u32>(t.time1));
  SetU32(d, kThCurve1, static_cast<u32>(t.curve1));
  SetU32(d, kThTime2, static_cast<u32>(t.time2));
  SetU32(d, kThCurve2, static_cast<u32>(t.curve2));
  SetU32(d, kThNoLoop, t.noLoop);
  SetU32(d, kThSwitchMode, t.switchMode);
  SetU32(d, kThTrackMask, t.trackMask);
  SetU32(d, kThFadeTime, static_cast<u32>(t.fadeTime));
  SetU32(d, kThFadeCurve, static_cast<u32>(t.fadeCurve));
  SetU32(d, kThFadeAtOnce, t.fadeAtOnce);
  SetU32(d, kThLength, static_cast<u32>(t.length));
  return d;
}

// Works from the inside out: points are stored first, then the curves that hold their offsets,
// then the layers that hold the curves' offsets. A parent written earlier would not know where its
// children lie.
SndDesc MultiLayerDesc(u32 id, i32 volume, const std::vector<SndLayerDef>& layers, SndExtra* extra) {
  SndDesc d = Head(id, 14, volume);
  std::vector<u32> w;
  for (const auto& l : layers) {
    std::vector<u32> curves;
    for (const auto& c : l.curves) {
      std::vector<u32> pts;
      for (const auto& p : c.points) {
        pts.push_back(static_cast<u32>(p.first));
        pts.push_back(static_cast<u32>(p.second));
      }
      const u32 at = extra->Words(pts);
      // Six words per curve; the third counts points, not the two words each point takes.
      curves.insert(curves.end(), {c.target, c.param, static_cast<u32>(c.points.size()), at, 0u, 0u});
    }
    const u32 curvesAt = extra->Words(curves);
    // Seven words per layer, the last two 0.
    w.insert(w.end(), {l.handle, static_cast<u32>(l.curves.size()), curvesAt, static_cast<u32>(l.switchBit),
                       l.sense ? 1u : 0u, 0u, 0u});
  }
  SetU32(d, kMlLayerCount, static_cast<u32>(layers.size()));
  SetU32(d, kMlLayers, extra->Words(w));
  return d;
}

// Words not set here stay 0, and PlayEvent builds on this base.
SndEvent EventOf(u32 editorId, u32 kind) {
  SndEvent e{};
  e[0] = editorId;
  e[1] = kind;
  e[14] = 1;
  return e;
}

SndEvent PlayEvent(u32 editorId, u32 resourceHandle) {
  SndEvent e = EventOf(editorId, 1);
  e[2] = resourceHandle;
  e[4] = kSndOne;
  e[5] = static_cast<u32>(-kSndOne);
  // Negative values are stored as unsigned two's complement words, so -2 becomes 0xFFFFFFFE.
  for (int i = 7; i <= 10; ++i) e[i] = static_cast<u32>(-2);
  e[19] = 1;
  return e;
}

// The bank stores counts and sizes but no offsets for its sections, so a reader has to walk them
// in exactly this order: events, descriptors, extra, sub-block table, sub-block data.
std::string BuildSoundBank(const SndBankDef& b) {
  std::string out;
  PutU32(out, b.version);
  PutU32(out, static_cast<u32>(b.events.size()));
  PutU32(out, static_cast<u32>(b.resources.size()));
  PutU32(out, static_cast<u32>(b.subBlocks.size()));
  PutU32(out, static_cast<u32>(b.extra.size()));
  PutU32(out, 0);
  PutU32(out, 0);
  for (const SndEvent& e : b.events)
    for (u32 w : e) PutU32(out, w);
  for (const SndDesc& d : b.resources) out.append(reinterpret_cast<const char*>(d.data()), d.size());
  out += b.extra;
  // The table of ids and sizes is finished before the data begins, hence two loops over the same
  // list.
  for (const auto& s : b.subBlocks) {
    PutU32(out, s.first);
    PutU32(out, static_cast<u32>(s.second.size()));
  }
  for (const auto& s : b.subBlocks) out += s.second;
  return out;
}

std::string BuildSoundProject(const SndProjectDef& p) {
  // The data block: reverbs, channels, bank sets with their entries, SNDTOC,
  // the renderer pairs.
  std::string data;
  // This and the other block offsets count from the start of data, not of the file. Align4 must
  // run before the block is appended.
  const u32 reverbAt = Align4(data);
  for (const std::string& r : p.reverbs) {
    // Cutting or padding to 236 bytes gives records of one size, so a reader can index them.
    std::string rec = r.substr(0, 236);
    rec.resize(236, '\0');
    data += rec;
  }
  const u32 channelsAt = Align4(data);
  for (const auto& c : p.channels) {
    PutName(data, c.first, 256);
    PutU32(data, c.second);
  }
  const u32 setsAt = Align4(data);
  // Bank entries come after the last set record, so their offsets are unknown while the sets are
  // written; this remembers the words to patch.
  std::vector<size_t> entryWords;
  for (const SndBankSetDef& s : p.bankSets) {
    PutName(data, s.name, 36);
    PutU32(data, 5);
    entryWords.push_back(data.size());
    PutU32(data, 0);
    PutU32(data, static_cast<u32>(s.banks.size()));
  }
  for (size_t i = 0; i < p.bankSets.size(); ++i) {
    // A set without banks gets 0. With no reverbs or channels and one set, the record fills bytes
    // 0 to 47, its word at 40 is patched to 48, and the bank entries of 20 bytes start there.
    SetU32(data, entryWords[i], p.bankSets[i].banks.empty() ? 0 : static_cast<u32>(data.size()));
    for (const std::string& b : p.bankSets[i].banks) {
      PutName(data, b, 12);
      PutU32(data, 0);
      PutU32(data, 0);
    }
  }
  const u32 tocAt = Align4(data);
  // Never empty: without files it is still 256 zero counts, 1024 bytes.
  const std::string toc = BuildSndToc(p.sndToc);
  data += toc;
  const u32 pair1At = Align4(data);
  data += p.pair1;
  const u32 pair2At = Align4(data);
  data += p.pair2;

  std::string out;
  PutU32(out, p.version);
  // Seven characters at most, so the eight-byte field ends in a zero.
  std::string tag = p.tag.substr(0, 7);
  tag.resize(8, '\0');
  out += tag;
  PutU32(out, p.localised);
  for (i32 s : p.settings) PutU32(out, static_cast<u32>(s));
  PutU32(out, 160);
  PutU32(out, static_cast<u32>(data.size()));
  PutU32(out, static_cast<u32>(p.settingE));
  // An empty list writes 0, since its computed offset would point at the next block.
  PutU32(out, p.reverbs.empty() ? 0 : reverbAt);
  PutU32(out, static_cast<u32>(p.reverbs.size()));
  PutU32(out, p.channels.empty() ? 0 : channelsAt);
  PutU32(out, static_cast<u32>(p.channels.size()));
  PutU32(out, p.bankSets.empty() ? 0 : setsAt);
  PutU32(out, static_cast<u32>(p.bankSets.size()));
  // emptySndToc zeroes just the stated size; the table's bytes and its offset are still written.
  PutU32(out, p.emptySndToc ? 0 : static_cast<u32>(toc.size()));
  PutU32(out, tocAt);
  PutU32(out, p.rendererKind);
  PutU32(out, pair1At);
  PutU32(out, static_cast<u32>(p.pair1.size()));
  PutU32(out, pair2At);
  PutU32(out, static_cast<u32>(p.pair2.size()));
  for (i32 t : p.times) PutU32(out, static_cast<u32>(t));
  for (i32 c : p.curves) PutU32(out, static_cast<u32>(c));
  PutU32(out, static_cast<u32>(p.distSatur));
  PutU32(out, static_cast<u32>(p.dist2));
  PutU32(out, static_cast<u32>(p.transit));
  PutU32(out, static_cast<u32>(p.inaudible));
  out += data;
  return out;
}

std::string BuildSoundMaps(const std::vector<SndMapDef>& maps, u32 version) {
  // Map data blocks first (sub-block file offsets patched afterwards), then
  // the sub-block data, then the descriptor table.
  struct Patch {
    size_t at;  // offset of the file-offset word inside the file
    // Points into the caller's maps, which stay unchanged during this call, so the sound data is
    // not copied twice.
    const std::string* data;
  };
  std::string file;
  PutU32(file, version);
  // Placeholder for the descriptor table's offset, patched once the data is in place.
  PutU32(file, 0);
  PutU32(file, static_cast<u32>(maps.size()));
  std::vector<std::pair<u32, u32>> placed;  // {offset, size}
  std::vector<Patch> patches;
  for (const SndMapDef& m : maps) {
    // Nine words of map header, filled in at the end when the offsets are known; the first stays
    // 0. Offsets in it count from the start of this map's block.
    std::string b(36, '\0');
    const u32 evAt = static_cast<u32>(b.size());
    for (const SndEvent& e : m.events)
      for (u32 w : e) PutU32(b, w);
    const u32 resAt = static_cast<u32>(b.size());
    for (const SndDesc& d : m.resources) b.append(reinterpret_cast<const char*>(d.data()), d.size());
    const u32 subAt = static_cast<u32>(b.size());
    // Reserves the 20-byte sub-map records together, so they can be indexed while the lists they
    // refer to grow behind them.
    b.append(m.submaps.size() * 20, '\0');
    std::vector<size_t> blockWords;
    for (size_t i = 0; i < m.submaps.size(); ++i) {
      const SndSubMapDef& s = m.submaps[i];
      // Offsets inside a sub-map record count from the sub-map table, not the map block. For a
      // single sub-map with 3 refs, the refs start at 20 and its blocks at 20 + 3 * 8 = 44.
      const u32 refsAt = static_cast<u32>(b.size()) - subAt;
      for (const auto& r : s.refs) {
        PutU32(b, r.first);
        PutU32(b, r.second);
      }
      const u32 blocksAt = static_cast<u32>(b.size()) - subAt;
      for (const SndSubBlockDef& k : s.blocks) {
        PutU32(b, k.kind);
        // An allocation size of 0 means the data's own size.
        PutU32(b, k.allocSize ? k.allocSize : static_cast<u32>(k.data.size()));
        PutU32(b, static_cast<u32>(k.data.size()));
        // The position is within this map's block; it becomes a file position when the block is
        // placed.
        blockWords.push_back(b.size());
        PutU32(b, 0);
      }
      const size_t rec = subAt + i * 20;
      SetU32(b, rec, static_cast<u32>(s.id));
      SetU32(b, rec + 4, refsAt);
      SetU32(b, rec + 8, static_cast<u32>(s.refs.size()));
      SetU32(b, rec + 12, blocksAt);
      SetU32(b, rec + 16, static_cast<u32>(s.blocks.size()));
    }
    const u32 extraAt = Align4(b);
    b += m.extra;
    SetU32(b, 4, evAt);
    SetU32(b, 8, static_cast<u32>(m.events.size()));
    SetU32(b, 12, resAt);
    SetU32(b, 16, static_cast<u32>(m.resources.size()));
    SetU32(b, 20, subAt);
    SetU32(b, 24, static_cast<u32>(m.submaps.size()));
    SetU32(b, 28, extraAt);
    SetU32(b, 32, static_cast<u32>(m.extra.size()));
    const u32 at = static_cast<u32>(file.size());
    size_t word = 0;
    for (const SndSubMapDef& s : m.submaps)
      for (const SndSubBlockDef& k : s.blocks) patches.push_back({at + blockWords[word++], &k.data});
    file += b;
    placed.push_back({at, static_cast<u32>(b.size())});
  }
  for (const Patch& p : patches) {
    // The current end of the file is this data's offset, so patch before appending.
    SetU32(file, p.at, static_cast<u32>(file.size()));
    file += *p.data;
  }
  // Pads the file to four bytes and stores that end as the table's offset; the table must follow
  // directly.
  SetU32(file, 4, Align4(file));
  for (size_t i = 0; i < maps.size(); ++i) {
    PutU32(file, maps[i].fix ? 1 : 0);
    PutU32(file, maps[i].id);
    // placed was filled in the order of maps, so one index serves both. A record is 52 bytes: four
    // words and a 36-byte name.
    PutU32(file, placed[i].first);
    PutU32(file, placed[i].second);
    PutName(file, maps[i].name, 36);
  }
  return file;
}

std::vector<PackEntry> DemoSoundFiles() {
  // Half a second at the 44100 Hz used in the sine below.
  const u32 frames = 22050;
  std::string pcm;
  for (u32 i = 0; i < frames; ++i) {
    const auto v = static_cast<i16>(std::lround(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 44100.0)));
    // Bytes are split by hand, low byte first, so the host's byte order does not matter.
    pcm.push_back(static_cast<char>(v & 0xFF));
    pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  SndBankDef bank;
  // The sample's data offset is 0 because its sound starts the sub-block added below.
  bank.resources.push_back(PcmSampleDesc(0x10001, frames, 0));
  bank.events.push_back(PlayEvent(0x1000, 0));
  bank.subBlocks.push_back({1, pcm});
  SndProjectDef project;
  project.bankSets.push_back({"demo", {"demo"}});
  // The name here has to match the bank file returned below, without its folder.
  project.sndToc.push_back({"demo.sb0", false});
  return {{"sound/gamesnd.sp0", BuildSoundProject(project)}, {"sound/demo.sb0", BuildSoundBank(bank)}};
}

}  // namespace tools
