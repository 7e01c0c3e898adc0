// The bigfile reader ("Tarvek.BF").
//
// All level data lives in one read-only file in which every file is
// addressed by a 32-bit key. The header (44 bytes, "BIG\0") is followed by a
// chain of FAT descriptors, each in front of its file table of {position,
// key} entries; a file's entry is a u32 length word (bit 31: link entry)
// followed by its data. Every field is little-endian.
#pragma once
#include <cstdio>

#include "base/loader/sorted_array.h"
#include "platform/types.h"

constexpr u32 BIG_kHeaderSize = 44;
constexpr u32 BIG_kFatDesSize = 24;
constexpr u32 BIG_kFileSize = 8;
constexpr u32 BIG_kFileBatch = 100;
constexpr u32 BIG_kLinkBit = 0x80000000u;
constexpr u32 BIG_kNone = 0xFFFFFFFFu;
constexpr u32 BIG_kKeyValuesKey = 0x0D00C9B6u;
constexpr u32 BIG_kWorldListTableKey = 0x0D0A899Fu;
constexpr u32 BIG_kStreamingBufferSize = 0x300000;

struct BIG_tdst_Header {
  char ac_Def[4];
  u32 ul_Unused4;
  u32 ul_NumFiles;
  u32 aul_Unused12[6];
  u32 ul_NumFat;
  u32 ul_UniverseKey;
};

struct BIG_tdst_FatDes {
  u32 ul_NumEntries;
  u32 ul_Unused4;
  u32 ul_PosFat;
  u32 ul_NextPosFat;
  u32 ul_Unused16;
  u32 ul_Unused20;
};

struct BIG_tdst_File {
  u32 ul_Pos;
  u32 ul_Key;
};

struct BIG_tdst_Reader {
  BIG_tdst_Header st_ToSave;
  char asz_Name[256];
  FILE* h_CLibFileHandle;
  i32 b_Streaming;  // the read-ahead stream on the bigfile exists
  u64 ull_FileSize;
  LOA_tdst_SortedArray st_KeyTable;  // key -> position
  u8* dst_FileTable;                 // one batch of file-table entries, while the FAT is read
  BIG_tdst_FatDes* dst_FatTable;
};

extern BIG_tdst_Reader BIG_gst;
extern LOA_tdst_SortedArray BIG_gst_KeyValues;
extern i32 BIG_gi_LinkVariant;

// Container.
void BIG_Open(const char* path);
void BIG_Close();
void BIG_ReadHeader();
void BIG_ReadFat();
void BIG_ReadFileTable(BIG_tdst_FatDes* fat);
void BIG_AddKey(u32 key, u32 position);
u32 BIG_KeyToPos(u32 key);
void BIG_FreeFat();
void BIG_SetLinkVariant(i32 index);
u32 BIG_LinkKey(const u8* data, u32 length);
void BIG_InitKeyValues(u32 capacity);
void BIG_LoadKeyValues();
void BIG_InitStreaming();
// The key of the first world, held in the header of the open bigfile.
u32 BIG_FirstWorldKey();

// Reads.
i32 BIG_fseek(FILE* file, i32 offset, int origin);
i32 BIG_fread(void* buffer, u32 size, FILE* file);
void BIG_ReadAt(u32 position, void* buffer, u32 length);
u32 BIG_GetFileLength(u32 position);
// The entry's data in a new block of length + 1 bytes (zero-terminated),
// null when the length is 0. The caller frees the block (LOA_MemFree).
u8* BIG_ReadFileAlloc(u32 position, u32* outLength, i32 followLinks);
// The entry's data, zero-terminated, in the shared temporary buffer (valid
// until the next read); in speed mode the next stream record.
u8* BIG_ReadFile(u32 position, u32* outLength, i32 followLinks);
u8* BIG_GetTmpBuffer(u32 size);
void BIG_FreeTmpBuffers();
