// Text banks: every string the game shows, one bank file per set of strings
// and language.
//
// A bank list file names banks ({u32 key, u32 four-character tag}); a bank
// file holds one 16-byte record per language {offsets key, u32, strings key,
// u32}; the offsets file gives, per string, its offset in the strings file.
// Two lists of banks are loaded: the universe list (once) and the list of
// the current world (replaced with each world that has its own). A bank in
// both lists counts two memberships.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct TEXT_tdst_Bank {
  u32 ul_Key;
  u32 ul_NbEntries;
  P32<u32> pul_Offsets;  // ul_NbEntries offsets into pc_Strings
  P32<char> pc_Strings;  // NUL-terminated strings; the last byte is always 0
  i32 l_RefCount;        // list memberships
};
static_assert(sizeof(TEXT_tdst_Bank) == 20);

struct TEXT_tdst_BankList {
  i32 l_Count;
  P32<P32<TEXT_tdst_Bank>> dpst_Banks;  // l_Count slots, a slot may be null
};
static_assert(sizeof(TEXT_tdst_BankList) == 8);

constexpr i32 TEXT_kLanguageCount = 5;
// Editor form of an offsets file: per string a u32 offset and a 64-byte name.
constexpr u32 TEXT_kEditorOffsetSize = 68;
constexpr u32 TEXT_kLanguageRecordSize = 16;

extern i32 TEXT_gi_Language;
extern TEXT_tdst_BankList TEXT_gst_UniverseBanks;
extern TEXT_tdst_BankList TEXT_gst_WorldBanks;
extern u32 TEXT_gul_UniverseKey;
// The count field that TEXT_LoadBankList fills.
extern i32* TEXT_gpl_ListCount;
// Key of the current world's bank list (-1: none); kept by the world
// management, which sets it when a world list loads.
extern u32 WOR_gul_CurrentTextKey;

void TEXT_InitLanguage();
i32 TEXT_GetLanguage();
i32 TEXT_GetLanguageCount();
void TEXT_SetLanguage(i32 index);
void TEXT_LoadWorldBanks(u32 key);
void TEXT_LoadBanks(u32 key);
void TEXT_FreeBanks(i32 bAlsoUniverse);
void TEXT_Close();
void TEXT_ReleaseBank(TEXT_tdst_Bank* bank);

// Loader callbacks.
void* TEXT_LoadBankList(u32 position);
void* TEXT_LoadBank(u32 position);
void* TEXT_LoadOffsets(u32 position);
void* TEXT_LoadStrings(u32 position);
