#include "base/bigfile/bigfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "base/bigfile/big_comp.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/big_streambuf.h"
#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "base/loader/loa_memory.h"
#include "base/log/log.h"
#include "engine/world/world.h"
#include "platform/crt.h"
#include "platform/path.h"

BIG_tdst_Reader BIG_gst;
LOA_tdst_SortedArray BIG_gst_KeyValues;
i32 BIG_gi_LinkVariant = 1;

namespace {

[[noreturn]] void Stop(const char* message, const char* extra = nullptr) {
  ERR_AssertFailed(0, __FILE__, __LINE__, "", message, extra, 1);
}

u32 Word(const u8* p) { return BIGcomp_ReadWord(p); }

// Reads n bytes at the current position of the runtime file.
void ReadOrStop(void* buffer, u32 n) {
  if (!BIG_fread(buffer, n, BIG_gst.h_CLibFileHandle)) Stop("Error while reading file");
}

void SeekOrStop(u32 position) {
  if (BIG_fseek(BIG_gst.h_CLibFileHandle, static_cast<i32>(position), SEEK_SET) != 0) {
    Stop("fseek error");
  }
}

// File tables come in through a read-ahead buffer of whole batches: reads go
// to the descriptor unbuffered, and a read call per batch of 100 entries
// made the calls, not the entries, the cost of opening a large bigfile.
// A fill never holds more entries than the buffer has room for: both sizes
// come from the buffer itself.
alignas(8) u8 g_tableAhead[80 * BIG_kFileBatch * BIG_kFileSize];
constexpr u32 kTableAheadEntries = sizeof g_tableAhead / BIG_kFileSize;
static_assert(kTableAheadEntries % BIG_kFileBatch == 0, "a batch never straddles two read-ahead fills");

}  // namespace

void BIG_SetLinkVariant(i32 index) { BIG_gi_LinkVariant = index; }

u32 BIG_FirstWorldKey() { return BIG_gst.st_ToSave.ul_UniverseKey; }

void BIG_AddKey(u32 key, u32 position) {
  LOA_SortedArray_Insert(key, position, &BIG_gst.st_KeyTable);
}

u32 BIG_KeyToPos(u32 key) {
  u32 p = LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable);
  if (p != BIG_kNone) return p;
  if (LOA_gi_SpeedMode == LOA_kSpeedModeOn || AI_gb_CompiledFunctions) return key;
  return BIG_kNone;
}

u32 BIG_LinkKey(const u8* data, u32 length) {
  if (!data || length == 0) return BIG_kNone;
  u32 count = length / 8;
  if (count == 0) return BIG_kNone;
  u32 chosen = 0;
  if (BIG_gi_LinkVariant >= 0 && static_cast<u32>(BIG_gi_LinkVariant) < count &&
      Word(data + 8 * BIG_gi_LinkVariant) != 0) {
    chosen = static_cast<u32>(BIG_gi_LinkVariant);
  }
  u32 key = Word(data + 8 * chosen);
  return key == 0 ? BIG_kNone : key;
}

void BIG_ReadHeader() {
  u8 raw[BIG_kHeaderSize];
  ReadOrStop(raw, sizeof raw);
  BIG_tdst_Header& h = BIG_gst.st_ToSave;
  std::memcpy(h.ac_Def, raw, 4);
  h.ul_Unused4 = Word(raw + 4);
  h.ul_NumFiles = Word(raw + 8);
  for (u32 i = 0; i < 6; ++i) h.aul_Unused12[i] = Word(raw + 12 + 4 * i);
  h.ul_NumFat = Word(raw + 36);
  h.ul_UniverseKey = Word(raw + 40);
  if (std::memcmp(h.ac_Def, "BIG\0", 4) != 0) Stop("Big file corrupt");
}

void BIG_ReadFat() {
  u32 numFat = BIG_gst.st_ToSave.ul_NumFat;
  // Every descriptor takes 24 bytes of the file: a count the file cannot
  // hold is a short read.
  if (static_cast<u64>(numFat) * BIG_kFatDesSize > BIG_gst.ull_FileSize ||
      numFat > 0xFFFFFFFFu / BIG_kFatDesSize) {
    Stop("Error while reading file");
  }
  BIG_gst.dst_FatTable = static_cast<BIG_tdst_FatDes*>(
      LOA_MemTryAlloc(numFat * static_cast<u32>(sizeof(BIG_tdst_FatDes))));
  if (!BIG_gst.dst_FatTable) Stop("Not enough memory");
  // Where each descriptor lies: a chain that comes back to a descriptor
  // already read repeats for ever and is refused.
  std::vector<u32> places;
  places.reserve(numFat);
  u32 place = BIG_kHeaderSize;
  u64 entries = 0;
  for (u32 i = 0; i < numFat; ++i) {
    places.push_back(place);
    u8 raw[BIG_kFatDesSize];
    ReadOrStop(raw, sizeof raw);
    BIG_tdst_FatDes& d = BIG_gst.dst_FatTable[i];
    d.ul_NumEntries = Word(raw);
    d.ul_Unused4 = Word(raw + 4);
    d.ul_PosFat = Word(raw + 8);
    d.ul_NextPosFat = Word(raw + 12);
    d.ul_Unused16 = Word(raw + 16);
    d.ul_Unused20 = Word(raw + 20);
    entries += d.ul_NumEntries;
    if (d.ul_NextPosFat != BIG_kNone) {
      if (d.ul_NextPosFat < BIG_kFatDesSize) Stop("fseek error");
      place = d.ul_NextPosFat - BIG_kFatDesSize;
      SeekOrStop(place);
    } else {
      place += BIG_kFatDesSize;  // the next one is read right behind it
    }
  }
  std::sort(places.begin(), places.end());
  if (std::adjacent_find(places.begin(), places.end()) != places.end()) Stop("Big file corrupt");
  // The file tables together cannot hold more entries than the file has
  // bytes for.
  if (entries * BIG_kFileSize > BIG_gst.ull_FileSize) Stop("Error while reading file");
  BIG_gst.dst_FileTable = static_cast<u8*>(LOA_MemAlloc(BIG_kFileBatch * BIG_kFileSize));
  // Room for every file the header announces, as far as the file can hold
  // their table entries.
  u64 capacity = static_cast<u64>(BIG_gst.st_ToSave.ul_NumFiles) + 1;
  u64 most = BIG_gst.ull_FileSize / BIG_kFileSize + 1;
  LOA_SortedArray_Init(&BIG_gst.st_KeyTable, static_cast<u32>(capacity < most ? capacity : most));
  BIG_gst.st_KeyTable.i_Growth = 200;
  LOA_gb_KeepSorted = 0;
  for (u32 i = 0; i < numFat; ++i) BIG_ReadFileTable(&BIG_gst.dst_FatTable[i]);
  LOA_gb_KeepSorted = 1;
  LOA_SortedArray_Sort(&BIG_gst.st_KeyTable);
  LOA_MemFree(BIG_gst.dst_FileTable);
  BIG_gst.dst_FileTable = nullptr;
}

void BIG_ReadFileTable(BIG_tdst_FatDes* fat) {
  if (fat->ul_NumEntries == 0) return;
  if (static_cast<u64>(fat->ul_PosFat) + static_cast<u64>(fat->ul_NumEntries) * BIG_kFileSize >
      BIG_gst.ull_FileSize) {
    Stop("Error while reading file");
  }
  SeekOrStop(fat->ul_PosFat);
  u32 remaining = fat->ul_NumEntries;
  u32 buffered = 0, taken = 0;  // entries in the read-ahead buffer, and handed out
  while (remaining) {
    u32 n = remaining < BIG_kFileBatch ? remaining : BIG_kFileBatch;
    if (taken == buffered) {
      buffered = remaining < kTableAheadEntries ? remaining : kTableAheadEntries;
      taken = 0;
      ReadOrStop(g_tableAhead, buffered * BIG_kFileSize);
    }
    std::memcpy(BIG_gst.dst_FileTable, g_tableAhead + taken * BIG_kFileSize, n * BIG_kFileSize);
    taken += n;
    for (u32 i = 0; i < n; ++i) {
      const u8* e = BIG_gst.dst_FileTable + i * BIG_kFileSize;
      u32 key = Word(e + 4);
      if (key != BIG_kNone) BIG_AddKey(key, Word(e));
    }
    remaining -= n;
  }
}

void BIG_FreeFat() {
  LOA_SortedArray_Free(&BIG_gst.st_KeyTable);
  LOA_MemFree(BIG_gst.dst_FatTable);
  BIG_gst.dst_FatTable = nullptr;
}

void BIG_InitKeyValues(u32 capacity) { LOA_SortedArray_Init(&BIG_gst_KeyValues, capacity); }

void LOA_InitKeyValues() {
  LOA_SortedArray_Free(&BIG_gst_KeyValues);
  BIG_InitKeyValues(0);
}

void BIG_LoadKeyValues() {
  LOA_SortedArray_Free(&BIG_gst_KeyValues);
  u32 p = BIG_KeyToPos(BIG_kKeyValuesKey);
  if (p == BIG_kNone || p == BIG_kKeyValuesKey) {
    BIG_InitKeyValues(0);
    return;
  }
  u32 length = 0;
  u8* data = BIG_ReadFileAlloc(p, &length, 1);
  u32 pairs = length / 8;
  BIG_InitKeyValues(pairs);
  LOA_gb_KeepSorted = 0;
  for (u32 i = 0; i < pairs; ++i) {
    LOA_SortedArray_Insert(Word(data + 8 * i), Word(data + 8 * i + 4), &BIG_gst_KeyValues);
  }
  LOA_gb_KeepSorted = 1;
  LOA_SortedArray_Sort(&BIG_gst_KeyValues);
  LOA_MemFree(data);
}

void BIG_InitStreaming() {
  if (zor::AsyncReadManager::Get()) return;
  if (zor::FileDevice* device = zor::FileManager::GetInstance()->DeviceOf("/exedir/")) {
    zor::AsyncReadManager::Create(device);
  }
}

void BIG_Open(const char* path) {
  BIG_gst = BIG_tdst_Reader();
  std::string native = plat::ResolvePath(path);
  BIG_gst.h_CLibFileHandle = std::fopen(native.c_str(), "rbS");
  BIG_gst.b_Streaming = BIG_StreamBuf_Open(path, BIG_kStreamingBufferSize) ? 1 : 0;
  if (!BIG_gst.h_CLibFileHandle) {
    if (::access(native.c_str(), W_OK) != 0) {
      struct stat st;
      if (::stat(native.c_str(), &st) == 0) ::chmod(native.c_str(), st.st_mode | S_IWUSR);
    }
    BIG_gst.h_CLibFileHandle = std::fopen(native.c_str(), "r+b");
    if (!BIG_gst.h_CLibFileHandle) Stop("Unable to open file", path);
  }
  struct stat st;
  BIG_gst.ull_FileSize =
      ::fstat(fileno(BIG_gst.h_CLibFileHandle), &st) == 0 ? static_cast<u64>(st.st_size) : 0;
  BIG_ReadHeader();
  BIG_ReadFat();
  BIG_LoadKeyValues();
  WOR_LoadListTable();
  plat::CopyString(BIG_gst.asz_Name, sizeof BIG_gst.asz_Name, path);
}

void BIG_Close() {
  LOA_SortedArray_Free(&BIG_gst_KeyValues);
  BIG_FreeFat();
  BIG_StreamBuf_Close();
  BIG_gst.b_Streaming = 0;
  // A closed bigfile names no first world: its header goes with it.
  BIG_gst.st_ToSave = BIG_tdst_Header{};
  if (BIG_gst.h_CLibFileHandle) {
    FILE* f = BIG_gst.h_CLibFileHandle;
    BIG_gst.h_CLibFileHandle = nullptr;
    if (std::fclose(f) != 0) Stop("fclose error");
  }
}
