// Writer of bigfiles and of their speed-mode stream files.
//
// BigFileBuilder lays out the header, a chain of FAT descriptors (each in
// front of its file table), free table entries, file entries, link entries
// with one record per variant, and the key/value table. The stream helpers
// encode records into compressed blocks (stored, LZO1X once or twice) or
// raw 0x20000-byte pieces.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace bigtool {

using Bytes = std::vector<u8>;

void PutU32(Bytes& out, u32 v);

class BigFileBuilder {
 public:
  void AddFile(u32 key, Bytes data);
  // With this on, a file added again under its key with the same bytes is
  // kept once (worlds built apart that share a file each add it).
  void SetOneCopyOfSharedFiles(bool on) { oneCopy_ = on; }
  // A link entry whose records name the variants' keys (record i = variant i).
  void AddLink(u32 key, const std::vector<u32>& variantKeys);
  // A file-table entry with key 0xFFFFFFFF.
  void AddFreeEntry();
  // Stored under key 0x0D00C9B6, in the order given.
  void AddKeyValue(u32 key, u32 value);
  void SetUniverseKey(u32 key) { universeKey_ = key; }
  // Table entries per FAT descriptor (at least 1).
  void SetEntriesPerFat(u32 n) { entriesPerFat_ = n ? n : 1; }

  Bytes Build() const;
  bool WriteTo(const std::string& path) const;

 private:
  struct Item {
    u32 key;
    bool link;
    bool free;
    Bytes data;
  };
  std::vector<Item> items_;
  bool oneCopy_ = false;
  std::unordered_map<u32, std::vector<size_t>> plainItems_;  // key -> indices in items_
  std::vector<std::pair<u32, u32>> keyValues_;
  u32 universeKey_ = 0xFFFFFFFFu;
  u32 entriesPerFat_ = 1000;
};

// How a stream's blocks are stored.
enum class BlockMode {
  kBest,    // LZO1X when it is smaller, else stored
  kStored,  // every block stored (S == D)
  kSingle,  // LZO1X once (stored when it does not shrink)
  kDouble,  // LZO1X twice (once, or stored, when that does not shrink)
};

struct StreamRecord {
  u32 key;
  Bytes data;
  u32 unused = 0;
};

// The decoded stream: records {u32 length, u32 unused, u32 key, data}.
Bytes StreamRecords(const std::vector<StreamRecord>& records);
// One compressed block of data (at most 0x20000 bytes) with its header.
Bytes EncodeBlock(const Bytes& data, BlockMode mode);
// Decoded bytes cut into blocks of blockSize, then the end mark.
Bytes EncodeBlocks(const Bytes& decoded, BlockMode mode, u32 blockSize = 0x20000);
// The data of a stream file entry: the blocks and 4 bytes of filler that
// the reader never fetches.
Bytes CompressedStreamFile(const Bytes& decoded, BlockMode mode, u32 blockSize = 0x20000);
// A raw stream file: 0x20000-byte pieces (the last one zero-padded) and the
// filler.
Bytes RawStreamFile(const Bytes& decoded);

// The small bigfile of the demo data tree: a first-world key, a plain file,
// a link to it, the world's stream file and a key/value table.
Bytes DemoBigfile();

// The stream key the reader derives for a loaded key (flag: world list).
u32 StreamKeyFor(u32 key, bool flag);

}  // namespace bigtool
