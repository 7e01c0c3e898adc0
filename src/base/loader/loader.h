// The loader: turns file keys into pointers to loaded objects.
//
// A loader of one file type queues references to other files with
// LOA_AddRequest (key, where the pointer lands, the routine that loads that
// type); LOA_Resolve later works the queue first in, first out, loading each
// file once and registering its position and address, so that later
// requests for the same file share the object.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

// Loads the file whose entry is at position (or, for a key the bigfile does
// not hold, the key itself); returns the object or null.
using LOA_tdpfnLoader = void* (*)(u32 position);

// Request flags.
constexpr u32 LOA_kMustExist = 0x01;
constexpr u32 LOA_kAbsentInStream = 0x02;  // typed readers: field left out of streams
constexpr u32 LOA_kNoRegister = 0x04;
constexpr u32 LOA_kNeverLoad = 0x08;
// A file already loaded still goes to the loader routine, which shares it
// (and counts the reference) itself.
constexpr u32 LOA_kCallWhenLoaded = 0x20;

constexpr i32 LOA_kRequestRing = 5000;
constexpr u32 LOA_kPosBuckets = 256;

// One pending reference. The out address is a 4-byte pointer word of an
// engine record (null: nowhere).
struct LOA_tdst_Request {
  u32 ul_Key;
  P32<void>* ppv_Out;
  LOA_tdpfnLoader pfn_Loader;
  u32 ul_Flags;
};

extern u8 LOA_gb_DynamicLoading;
extern i32 LOA_gi_ReadRequest;
extern i32 LOA_gi_WriteRequest;
extern LOA_tdst_Request LOA_gast_Requests[LOA_kRequestRing];

void LOA_AddRequest(u32 key, P32<void>* out, LOA_tdpfnLoader loader, u32 flags);

// The pointer word of a record as the loader's untyped out slot.
template <class T>
P32<void>* LOA_Slot(P32<T>* word) {
  return reinterpret_cast<P32<void>*>(word);
}
void LOA_Resolve();
// The requests made since the write index was `since` go nowhere: their out
// words belong to records freed before the requests are resolved.
void LOA_DropRequestsSince(i32 since);
u32 LOA_GetCurrentKey();
// The registered address for a position; 0xFFFFFFFF (as a pointer) when none.
void* LOA_PosToAddress(u32 position);
u32 LOA_AddressToPos(void* address);
void LOA_AddAddress(u32 position, void* address);
void LOA_DeleteAddress(void* address);
// The loader routine that loaded the file registered at position; null when
// the position holds nothing or was registered directly (no kind).
LOA_tdpfnLoader LOA_KindOf(u32 position);
void LOA_InitTables();
// Empties the bigfile's key/value table (capacity 0).
void LOA_InitKeyValues();
void LOA_CloseTables();

// The "not loaded" answer of LOA_PosToAddress.
inline void* LOA_NoAddress() {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFFFFFFu));
}
