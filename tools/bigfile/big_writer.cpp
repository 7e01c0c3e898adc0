/*
 * Packs keyed files into the bytes of a bigfile and encodes stream data for it. The builder's Add
 * calls only collect items and key/value pairs; Build lays them out in memory, and WriteTo puts
 * that result on disk. Stream data takes its own path: records are joined, cut into blocks and
 * encoded, and the finished bytes are then added as an ordinary file under the key from
 * StreamKeyFor. DemoBigfile runs both paths. Numbers are written low byte first.
 */
#include "bigfile/big_writer.h"

#include "ani/ani_writer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "grid/grid_writer.h"

namespace bigtool {

namespace {

constexpr u32 kMaxBlock = 0x20000;

// Overwrites four bytes that must already exist, which lets Build fill in counts and offsets once
// they are known.
void PutAt(Bytes& out, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<u8>(v >> (8 * i));
}

Bytes Lzo(const Bytes& in) {
  static bool ready = lzo_init() == LZO_E_OK;
  if (!ready) throw std::runtime_error("lzo_init failed");
  // LZO1X can grow data it cannot shrink; this is its worst-case size, and the buffer is cut to
  // the real length afterwards.
  Bytes out(in.size() + in.size() / 16 + 64 + 3);
  std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint outLen = out.size();
  if (lzo1x_1_compress(in.data(), in.size(), out.data(), &outLen, work.data()) != LZO_E_OK) {
    throw std::runtime_error("lzo1x_1_compress failed");
  }
  out.resize(outLen);
  return out;
}

}  // namespace

void PutU32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

void BigFileBuilder::AddFile(u32 key, Bytes data) {
  // Holds indices, not pointers, because items_ may move as it grows. It is filled even while
  // oneCopy_ is off, so files added earlier are still compared once it is turned on.
  std::vector<size_t>& same = plainItems_[key];
  if (oneCopy_)
    for (size_t i : same)
      if (items_[i].data == data) return;
  same.push_back(items_.size());
  items_.push_back({key, false, false, std::move(data)});
}

void BigFileBuilder::AddLink(u32 key, const std::vector<u32>& variantKeys) {
  Bytes d;
  for (u32 k : variantKeys) {
    PutU32(d, k);
    PutU32(d, 0);
  }
  items_.push_back({key, true, false, std::move(d)});
}

void BigFileBuilder::AddFreeEntry() { items_.push_back({0xFFFFFFFFu, false, true, {}}); }

void BigFileBuilder::AddKeyValue(u32 key, u32 value) { keyValues_.push_back({key, value}); }

Bytes BigFileBuilder::Build() const {
  // Works on a copy, so the key/value item added below does not pile up when Build runs again.
  std::vector<Item> items = items_;
  if (!keyValues_.empty()) {
    Bytes kv;
    for (auto [k, v] : keyValues_) {
      PutU32(kv, k);
      PutU32(kv, v);
    }
    items.push_back({0x0D00C9B6u, false, false, std::move(kv)});
  }
  u32 numFiles = 0;
  for (const Item& it : items) numFiles += it.free ? 0 : 1;
  u32 n = static_cast<u32>(items.size());
  // Rounds up: 2500 entries at 1000 per table need 3 tables, holding 1000, 1000 and 500. An empty
  // builder still gets one descriptor, with count 0.
  u32 numFat = std::max<u32>(1, (n + entriesPerFat_ - 1) / entriesPerFat_);

  Bytes out(44, 0);
  out[0] = 'B';
  out[1] = 'I';
  out[2] = 'G';
  PutAt(out, 8, numFiles);
  PutAt(out, 36, numFat);
  PutAt(out, 40, universeKey_);

  // Entries first, then the FAT chain: descriptor 0 right behind the header
  // points at its table at the end; every further descriptor sits in front
  // of its own table.
  Bytes entries;
  std::vector<u32> positions(n);
  u32 fatArea = 44 + 24;  // header and the first descriptor
  for (u32 i = 0; i < n; ++i) {
    if (items[i].free) continue;
    positions[i] = fatArea + static_cast<u32>(entries.size());
    // The top bit marks a link, so an entry's data must stay below 0x80000000 bytes.
    u32 word = static_cast<u32>(items[i].data.size()) | (items[i].link ? 0x80000000u : 0);
    PutU32(entries, word);
    entries.insert(entries.end(), items[i].data.begin(), items[i].data.end());
  }
  Bytes fat(24, 0);  // descriptor 0, filled below
  out.insert(out.end(), fat.begin(), fat.end());
  out.insert(out.end(), entries.begin(), entries.end());
  size_t prevDesc = 44;
  for (u32 f = 0; f < numFat; ++f) {
    u32 first = f * entriesPerFat_;
    u32 count = std::min(n - std::min(n, first), entriesPerFat_);
    size_t desc = prevDesc;
    if (f > 0) {
      desc = out.size();
      out.resize(out.size() + 24, 0);
      // The field holds the address of the next table, not of its descriptor, so it is taken after
      // the 24 bytes are added. It replaces the end mark set in the previous round.
      PutAt(out, prevDesc + 12,
            static_cast<u32>(out.size()));  // next table follows this descriptor
    }
    u32 table = static_cast<u32>(out.size());
    PutAt(out, desc, count);
    PutAt(out, desc + 8, table);
    PutAt(out, desc + 12, 0xFFFFFFFFu);
    for (u32 i = first; i < first + count; ++i) {
      PutU32(out, items[i].free ? 0 : positions[i]);
      PutU32(out, items[i].key);
    }
    prevDesc = desc;
  }
  return out;
}

bool BigFileBuilder::WriteTo(const std::string& path) const {
  Bytes b = Build();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose flushes buffered bytes and can fail itself, so it runs even after a short write and
  // counts in the result.
  return std::fclose(f) == 0 && ok;
}

Bytes StreamRecords(const std::vector<StreamRecord>& records) {
  Bytes out;
  for (const StreamRecord& r : records) {
    PutU32(out, static_cast<u32>(r.data.size()));
    PutU32(out, r.unused);
    PutU32(out, r.key);
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

Bytes EncodeBlock(const Bytes& data, BlockMode mode) {
  if (data.size() > kMaxBlock) throw std::invalid_argument("block larger than 0x20000 bytes");
  u32 d = static_cast<u32>(data.size());
  Bytes payload = data;
  u32 word = d;
  if (mode != BlockMode::kStored && d > 0) {
    Bytes once = Lzo(data);
    // Only a strictly smaller result is taken, so a word equal to d can only mean stored data. For
    // d = 100, a pass giving 100 bytes stays stored and one giving 60 writes word 60.
    if (once.size() < d) {
      payload = once;
      word = static_cast<u32>(once.size());
      if (mode == BlockMode::kDouble) {
        Bytes twice = Lzo(once);
        if (twice.size() < d) {
          payload = twice;
          word = static_cast<u32>(twice.size()) | 0x80000000u;
        }
      } else if (mode == BlockMode::kBest) {
        // once is already the best single form
      }
    }
  }
  Bytes out;
  PutU32(out, d);
  PutU32(out, word);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes EncodeBlocks(const Bytes& decoded, BlockMode mode, u32 blockSize) {
  // A blockSize of 0 would never advance the loop, so it becomes 1. An empty input yields just the
  // end mark.
  blockSize = std::clamp<u32>(blockSize, 1, kMaxBlock);
  Bytes out;
  for (size_t at = 0; at < decoded.size(); at += blockSize) {
    size_t n = std::min<size_t>(blockSize, decoded.size() - at);
    Bytes block = EncodeBlock(Bytes(decoded.begin() + at, decoded.begin() + at + n), mode);
    out.insert(out.end(), block.begin(), block.end());
  }
  PutU32(out, 0);  // end mark
  return out;
}

Bytes CompressedStreamFile(const Bytes& decoded, BlockMode mode, u32 blockSize) {
  Bytes out = EncodeBlocks(decoded, mode, blockSize);
  PutU32(out, 0);
  return out;
}

Bytes RawStreamFile(const Bytes& decoded) {
  Bytes out = decoded;
  // Rounds up to whole pieces: 0x20001 bytes become 0x40000, while an empty input stays empty and
  // only the filler is written.
  out.resize((decoded.size() + kMaxBlock - 1) / kMaxBlock * kMaxBlock, 0);
  PutU32(out, 0);
  return out;
}

Bytes DemoBigfile() {
  const u32 world = 0x3A000001u;
  BigFileBuilder b;
  b.SetUniverseKey(world);
  std::string text = "Tarvek demo data";
  b.AddFile(0x01000001u, Bytes(text.begin(), text.end()));
  b.AddLink(0x01000002u, {0x01000001u});
  // The demo level's navigation grid: group file, grid, cell data.
  const gridtool::GridFiles grid = gridtool::DemoGrid(0x3D000002u, 0x3D000003u);
  b.AddFile(0x3D000001u, grid.group);
  b.AddFile(0x3D000002u, grid.grid);
  b.AddFile(0x3D000003u, grid.cells);
  std::vector<StreamRecord> records = {{world, Bytes(16, 0)}};
  b.AddFile(StreamKeyFor(world, false),
            CompressedStreamFile(StreamRecords(records), BlockMode::kBest));
  b.AddKeyValue(0x01000001u, 1);
  // A small animated rig: three bones, two actions and a blended transition.
  for (auto& [key, bytes] : anitool::RigFiles(anitool::DemoRigKeys())) b.AddFile(key, std::move(bytes));
  return b.Build();
}

u32 StreamKeyFor(u32 key, bool flag) {
  // Keeps bits 0-15 and moves bits 24-27 down to 16-19: 0x3A000001 gives 0xFF0A0001, or 0xFF1A0001
  // with flag. The other bits are dropped, so 0x4A000001 maps to the same stream key.
  u32 bits = ((key >> 8) & 0x000F0000u) | (key & 0x0000FFFFu);
  return 0xFF000000u | bits | (flag ? 0x00100000u : 0);
}

}  // namespace bigtool
