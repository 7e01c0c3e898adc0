#include "engine/text/text.h"

#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "sound/sndi/sndi.h"

i32 TEXT_gi_Language = 0;
TEXT_tdst_BankList TEXT_gst_UniverseBanks{};
TEXT_tdst_BankList TEXT_gst_WorldBanks{};
u32 TEXT_gul_UniverseKey = 0xFFFFFFFFu;
i32* TEXT_gpl_ListCount = nullptr;

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
// Offsets and strings requests: must exist.
constexpr u32 kPartFlags = 0x11;
constexpr u32 kListEntrySize = 8;
constexpr u32 kNameFieldSize = 64;

// The offsets and strings blocks carry, in the word in front of what the
// bank points at, how many offsets and how many string bytes they hold, so
// that a bank never hands out an offset or an index past its data.
u32* BlockWord(void* data) { return static_cast<u32*>(data) - 1; }

[[noreturn]] void Doh(i32 line) { ERR_AssertFailed(1, "TEXTload", line, "0", "DOH", nullptr, 1); }

bool ValidKey(u32 key) { return key != 0 && key != kNone; }

bool IsBankTag(const u8* tag) {
  return std::memcmp(tag, ".txg", 4) == 0 || std::memcmp(tag, ".bra", 4) == 0;
}

// Keeps a loaded bank inside its data: no more entries than offsets, every
// offset inside the strings (an offset past them reads the final NUL).
void CheckBank(TEXT_tdst_Bank* bank) {
  u32* offsets = bank->pul_Offsets;
  char* strings = bank->pc_Strings;
  u32 count = offsets ? *BlockWord(offsets) : 0;
  u32 size = strings ? *BlockWord(strings) : 0;
  if (size == 0) count = 0;
  if (bank->ul_NbEntries > count) bank->ul_NbEntries = count;
  for (u32 i = 0; i < count; ++i) {
    if (offsets[i] >= size) offsets[i] = size - 1;
  }
}

void AddReferences(TEXT_tdst_BankList* list) {
  if (!list->dpst_Banks) return;
  for (i32 i = 0; i < list->l_Count; ++i) {
    TEXT_tdst_Bank* bank = list->dpst_Banks[i];
    if (!bank) continue;
    CheckBank(bank);
    bank->l_RefCount++;
  }
}

void FreeList(TEXT_tdst_BankList* list, const TEXT_tdst_BankList* other) {
  P32<TEXT_tdst_Bank>* banks = list->dpst_Banks;
  if (banks) {
    for (i32 i = 0; i < list->l_Count; ++i) {
      if (banks[i]) TEXT_ReleaseBank(banks[i]);
    }
    // Both lists loaded from one key share the loaded array: the other list
    // frees it.
    if (banks != other->dpst_Banks.get()) {
      LOA_DeleteAddress(banks);
      LOA_MemFree(banks);
    }
  }
  list->dpst_Banks = nullptr;
  list->l_Count = 0;
}

void RequestList(u32 key, TEXT_tdst_BankList* list, const TEXT_tdst_BankList* other) {
  TEXT_gpl_ListCount = &list->l_Count;
  LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&list->dpst_Banks), TEXT_LoadBankList,
                 LOA_kMustExist);
  LOA_Resolve();
  // A list of the same key as the other list shares its loaded array, which
  // the loader does not read again: it takes the other list's count, so that
  // its banks count this membership too.
  if (list->dpst_Banks && list->dpst_Banks.get() == other->dpst_Banks.get()) {
    list->l_Count = other->l_Count;
  }
}

// Language codes of the local settings: 1 -> 1, 2 -> 4, 3 -> 2, 4 -> 3.
i32 LanguageFromCode(i32 code) {
  switch (code) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

}  // namespace

void TEXT_InitLanguage() {
  TEXT_gi_Language = 0;
  TEXT_gst_UniverseBanks = TEXT_tdst_BankList{};
  TEXT_gst_WorldBanks = TEXT_tdst_BankList{};
  const char* text = APP_gp_LocalSettings ? APP_gp_LocalSettings->GetText("General", "Language") : nullptr;
  TEXT_gi_Language = LanguageFromCode(text ? std::atoi(text) : 0);
}

i32 TEXT_GetLanguage() { return TEXT_gi_Language; }

i32 TEXT_GetLanguageCount() { return TEXT_kLanguageCount; }

void TEXT_SetLanguage(i32 index) {
  if (index < 0 || index >= TEXT_kLanguageCount) index = 0;
  if (index == TEXT_gi_Language) return;
  TEXT_FreeBanks(1);
  TEXT_gi_Language = index;
  TEXT_LoadWorldBanks(WOR_gul_CurrentTextKey);
  SNDI_SetLanguage();
}

void TEXT_LoadWorldBanks(u32 key) {
  if (key == kNone) return;
  TEXT_FreeBanks(0);
  // The banks of each language come from a stream of their own.
  bool stream = LOA_gb_DynamicLoading != 0;
  if (stream) {
    u32 language = static_cast<u32>(TEXT_gi_Language + 1) << 20;
    LOA_BeginSpeedMode(LOA_StreamKeyBits(key) | language | 0xFD000000u, 0);
  }
  TEXT_LoadBanks(key);
  if (stream) LOA_EndSpeedMode();
}

void TEXT_LoadBanks(u32 key) {
  RequestList(key, &TEXT_gst_WorldBanks, &TEXT_gst_UniverseBanks);
  bool universe = false;
  if (!TEXT_gst_UniverseBanks.dpst_Banks && !TEXT_gst_UniverseBanks.l_Count) {
    u32 p = BIG_KeyToPos(TEXT_gul_UniverseKey);
    if (LOA_gb_DynamicLoading || (p != kNone && p != TEXT_gul_UniverseKey)) {
      RequestList(TEXT_gul_UniverseKey, &TEXT_gst_UniverseBanks, &TEXT_gst_WorldBanks);
      universe = true;
    }
  }
  if (universe) AddReferences(&TEXT_gst_UniverseBanks);
  AddReferences(&TEXT_gst_WorldBanks);
}

void TEXT_FreeBanks(i32 bAlsoUniverse) {
  FreeList(&TEXT_gst_WorldBanks, &TEXT_gst_UniverseBanks);
  if (bAlsoUniverse) FreeList(&TEXT_gst_UniverseBanks, &TEXT_gst_WorldBanks);
}

void TEXT_Close() { TEXT_FreeBanks(1); }

void TEXT_ReleaseBank(TEXT_tdst_Bank* bank) {
  if (!bank || --bank->l_RefCount > 0) return;
  if (u32* offsets = bank->pul_Offsets) {
    LOA_DeleteAddress(offsets);
    LOA_MemFree(BlockWord(offsets));
  }
  if (char* strings = bank->pc_Strings) {
    LOA_DeleteAddress(strings);
    LOA_MemFree(BlockWord(strings));
  }
  LOA_DeleteAddress(bank);
  LOA_MemFree(bank);
}

void* TEXT_LoadBankList(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  if (!data || size < kListEntrySize) {
    auto* slot = static_cast<P32<TEXT_tdst_Bank>*>(LOA_MemAlloc(sizeof(P32<TEXT_tdst_Bank>)));
    *slot = nullptr;  // one null slot
    return slot;
  }
  u32 count = size / kListEntrySize;
  auto* banks = static_cast<P32<TEXT_tdst_Bank>*>(LOA_MemAlloc(count * sizeof(P32<TEXT_tdst_Bank>)));
  if (TEXT_gpl_ListCount) *TEXT_gpl_ListCount = static_cast<i32>(count);
  for (u32 i = 0; i < count; ++i) {
    u8* entry = data + i * kListEntrySize;
    u32 key = static_cast<u32>(LOA_ReadLong(&entry, 0));
    banks[i] = nullptr;
    if (ValidKey(key) && IsBankTag(entry)) {
      LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&banks[i]), TEXT_LoadBank, LOA_kMustExist);
    }
  }
  return banks;
}

void* TEXT_LoadBank(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  auto* bank = static_cast<TEXT_tdst_Bank*>(LOA_MemAlloc(sizeof(TEXT_tdst_Bank)));
  *bank = TEXT_tdst_Bank{};
  bank->ul_Key = LOA_GetCurrentKey();
  if (!data) return bank;
  // In the binarized stream the file ends with the editor size of the
  // offsets file.
  bool binarized = LOA_IsSpeedMode();
  u32 recordBytes = size;
  u32 editorSize = 0;
  if (binarized) {
    if (size < 4) return bank;
    recordBytes = size - 4;
    u8* tail = data + recordBytes;
    editorSize = static_cast<u32>(LOA_ReadLong(&tail, 0));
  }
  u32 records = recordBytes / TEXT_kLanguageRecordSize;
  // The record whose rank among the records naming an offsets file is the
  // language; without one, the first such record.
  u32 offsetsKey = kNone, stringsKey = kNone;
  i32 rank = 0;
  for (u32 i = 0; i < records; ++i) {
    u8* r = data + i * TEXT_kLanguageRecordSize;
    u32 off = static_cast<u32>(LOA_ReadLong(&r, 0));
    LOA_ReadLong(&r, 0);
    u32 str = static_cast<u32>(LOA_ReadLong(&r, 0));
    if (!ValidKey(off)) continue;
    if (rank == 0 || rank == TEXT_gi_Language) {
      offsetsKey = off;
      stringsKey = str;
    }
    if (rank == TEXT_gi_Language) break;
    ++rank;
  }
  if (offsetsKey == kNone) return bank;  // no record names a language
  if (!binarized) {
    // A missing offsets file stops at its request (must exist).
    u32 p = BIG_KeyToPos(offsetsKey);
    editorSize = p == kNone ? 0 : BIG_GetFileLength(p);
  }
  bank->ul_NbEntries = editorSize / TEXT_kEditorOffsetSize;
  LOA_AddRequest(offsetsKey, reinterpret_cast<P32<void>*>(&bank->pul_Offsets), TEXT_LoadOffsets,
                 kPartFlags);
  LOA_AddRequest(stringsKey, reinterpret_cast<P32<void>*>(&bank->pc_Strings), TEXT_LoadStrings,
                 kPartFlags);
  return bank;
}

void* TEXT_LoadOffsets(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  if (!data) Doh(67);
  if (size < 4) Doh(64);
  // Binarized data keeps the offsets alone; the editor form follows each
  // offset with its string's name.
  u32 count = LOA_IsSpeedMode() ? size / 4 : size / TEXT_kEditorOffsetSize;
  auto* block = static_cast<u32*>(LOA_MemAlloc(size + 4));
  block[0] = count;
  u32* offsets = block + 1;
  u8* cursor = data;
  for (u32 i = 0; i < count; ++i) {
    offsets[i] = static_cast<u32>(LOA_ReadLong(&cursor, 0));
    LOA_ReadString(&cursor, nullptr, kNameFieldSize, LOA_kAbsentInStream);
  }
  return offsets;
}

void* TEXT_LoadStrings(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  if (!data || size == 0) return nullptr;
  auto* block = static_cast<u32*>(LOA_MemAlloc(size + 4));
  block[0] = size;
  char* strings = reinterpret_cast<char*>(block + 1);
  LOA_ReadString(&data, strings, size, 1);
  return strings;
}
