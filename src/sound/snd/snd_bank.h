// Bank load mode: banks (one file each) and the bank sets of the project
// that name them, reference counted, loaded and unloaded a slice per frame
// by the bank loader and unloader.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/tool/snd_toolres.h"

constexpr u32 SND_C_BankSetRecordSize = 48;
constexpr u32 SND_C_BankSetEntrySize = 20;
constexpr u32 SND_C_BankHeaderSize = 28;
constexpr u32 SND_C_BankSliceSize = 0x8000;

enum : u32 {
  SND_C_BankLoadQueued = 1,
  SND_C_BankLoading = 2,
  SND_C_BankLoaded = 3,
  SND_C_BankLoadFailed = 4,
  SND_C_BankUnloadQueued = 5,
  SND_C_BankUnloading = 6,
  SND_C_BankLoadBehindUnload = 7,
  SND_C_BankUnloaded = 8,
};

enum : u32 {
  SND_C_BankSetInvalid = 0,
  SND_C_BankSetLoading = 1,
  SND_C_BankSetLoaded = 2,
  SND_C_BankSetLoadFailed = 3,
  SND_C_BankSetUnloading = 4,
  SND_C_BankSetUnloaded = 5,
};

struct SND_tdst_BankHeader {
  u32 ul_Version;
  u32 ul_EventCount;
  u32 ul_ResCount;
  u32 ul_SubBlockCount;
  u32 ul_ExtraSize;
  u32 aul_Open[2];
};

struct SND_tdst_SubBlock {
  u32 ul_Kind;
  u8* p_Memory;  // null once freed
  u32 ul_Size;
};

struct SND_tdst_Bank {
  u32 ul_Loaded;
  i32 l_PendingChange;
  i32 l_RefCount;
  char sz_Name[11];
  SND_tdst_BankHeader* p_Header;
  SND_tdst_Event* p_Events;  // kept across unloads
  u32 ul_EventCapacity;
  SND_tdst_ToolRes* p_Res;
  SND_tdst_SubBlock* p_SubBlocks;
  u8* p_Extra;
  u32 ul_State;
  SND_tdst_Bank* p_Next;
  SND_tdst_Bank* p_Prev;
};

struct SND_tdst_Bank;
struct SND_tdst_BankSetEntry {
  char sz_BankName[12];
  SND_tdst_Bank* p_LoadHandle;
  SND_tdst_Bank* p_UnloadHandle;
};

struct SND_tdst_BankSet {
  char sz_Name[36];
  u32 ul_State;
  SND_tdst_BankSetEntry* p_Entries;
  u32 ul_EntryCount;
};

// Project side: bank mode start and close, the table copy (0 when a record
// or its entries lie outside the data block or a name is not ended).
void SND_fn_vInitBankMode();
u8 SND_fn_bCloseBankMode();
u8 SND_fn_bCopyBankSets(const u8* data, u32 dataSize, u32 offset, u32 count);
SND_tdst_ToolRes* SND_fn_pGetBankRes(i32 handle);
SND_tdst_Event* SND_fn_pGetBankEvent(i32 handle);
SND_tdst_Event* SND_fn_pFindBankEventByEditorId(u32 editorId);
SND_tdst_ToolRes* SND_fn_pFindBankResByEditorId(u32 editorId);

extern "C" {

SND_tdst_BankSet* SND_fn_pLoadBankSet(const char* name, i32 mode);
SND_tdst_BankSet* SND_fn_pUnloadBankSet(const char* name, i32 mode);
void SND_fn_vApplyBankSets();
i32 SND_fn_lUpdateBankLoading();
void SND_fn_vUpdateBankSets();
void SND_fn_vUpdateBankOperations();
i32 SND_fn_lGetBankSetLoadStatus(SND_tdst_BankSet* set);
i32 SND_fn_lGetBankSetUnloadStatus(SND_tdst_BankSet* set);
u8 SND_fn_bIsBankLoading();
u8 SND_fn_bLoadBankSetAndWait(const char* name);
u8 SND_fn_bUnloadBankSetAndWait(const char* name);
SND_tdst_Bank* SND_fn_pLoadBank(const char* name);
SND_tdst_Bank* SND_fn_pUnloadBank(const char* name);
i32 SND_fn_lGetBankLoadStatus(SND_tdst_Bank* bank);
i32 SND_fn_lGetBankUnloadStatus(SND_tdst_Bank* bank);

}  // extern "C"

// Looks (for tests and the tools): a bank by name, a bank set by name.
SND_tdst_Bank* SND_fn_pFindBank(const char* name);
SND_tdst_BankSet* SND_fn_pFindBankSet(const char* name);
u32 SND_fn_ulGetOperationCount();

// The bank loader and unloader (one of each, made by bank mode start).
// Status: 0 idle, 1 busy, 2 failed, 3 succeeded (loader) / 2 done (unloader).
void SND_fn_vStartBankLoader(SND_tdst_Bank* bank);
i32 SND_fn_lBankLoaderStatus();
void SND_fn_vStepBankLoader();
void SND_fn_vAbortBankLoader();
SND_tdst_Bank* SND_fn_pBankLoaderBank();
void SND_fn_vStartBankUnloader(SND_tdst_Bank* bank);
i32 SND_fn_lBankUnloaderStatus();
void SND_fn_vStepBankUnloader();

// Every slice of sub-block data the loader reads is also shown to this
// observer (tests watch the slicing).
using SND_tdpfn_SliceObserver = void (*)(u32 bytes);
void SND_fn_vSetBankSliceObserver(SND_tdpfn_SliceObserver observer);

// Sub-block memory by kind (0..3; others none) and memory transfers.
u8* SND_fn_pAllocSubBlock(u32 size, u32 kind);
void SND_fn_vFreeSubBlock(u8* memory, u32 kind);
bool SND_fn_bSubBlockIsTemporary(u32 kind);
void* SND_fn_pCreateTransfer(const u8* source, u8* destination, u32 size, u32 kind);
i32 SND_fn_lPollTransfer(void* transfer);
