/*
 * Decodes little-endian data through a cursor that each read moves forward, fetches blocks from
 * the loading stream, and keeps a table of counted handles that tie a key to an address. The plain
 * readers do not check how much data is left; LOA_tdst_Cursor checks first and then calls them. In
 * speed mode the stream omits some fields, and the flags tell a reader which ones. Handles may be
 * made from a key before its data is loaded, and LOA_ResolveHandles fills in the address later.
 */
#include "base/loader/loa_read.h"

#include <cstring>

#include "base/bigfile/big_comp.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/log/log.h"
#include "engine/loading/loader_thread.h"

i32 LOA_gb_BigEndianData = 0;
// 0xFFFFFFFF means that no key was set, and LOA_FetchFile then expects the loader's current key.
u32 LOA_gi_FetchKey = 0xFFFFFFFFu;
u8 LOA_gb_SkipKeyCheck = 0;

namespace {

// For most readers an absent field leaves both the cursor and the destination alone, so a default
// must be in place before the call. Those that return a value return zero.
bool Absent(u32 flags) { return (flags & LOA_kAbsentInStream) && LOA_IsSpeedMode(); }

u32 Get32(const u8* p) { return BIGcomp_ReadWord(p); }
// Built from single bytes, so the cursor may stand at an odd address.
u16 Get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// Copies n raw bytes (a record of floats or words in little-endian order).
void Take(u8** cursor, void* dest, u32 n) {
  // A null destination skips the field: the cursor moves on all the same.
  if (dest) std::memcpy(dest, *cursor, n);
  *cursor += n;
}

// highWater is the index of the last entry searched, -1 when there is none. Entries up to it may
// be free, which a reference count of 0 marks.
struct HandleTable {
  LOA_tdst_Handle entries[LOA_kMaxHandles];
  i32 inUse = 0;
  i32 highWater = -1;
};
HandleTable g_handles;

// Takes the free entry the caller found, or extends the searched range by one if freeEntry is
// negative. The handle starts with one reference, and the caller must fill in key and address.
// Null means the table is full.
LOA_tdst_Handle* NewHandle(i32 freeEntry) {
  i32 at = freeEntry;
  if (at < 0) {
    if (g_handles.highWater + 1 >= LOA_kMaxHandles) {
      LOG_DebugPrintf("Too Many Handles, Cannot Allocate");
      return nullptr;
    }
    at = ++g_handles.highWater;
  }
  g_handles.inUse++;
  LOA_tdst_Handle* h = &g_handles.entries[at];
  h->i_RefCount = 1;
  return h;
}

}  // namespace

i32 LOA_ReadLong(u8** cursor, i32* dest, u32 flags) {
  if (Absent(flags)) return 0;
  i32 v = static_cast<i32>(Get32(*cursor));
  *cursor += 4;
  if (dest) *dest = v;
  return v;
}

u16 LOA_ReadShort(u8** cursor, u16* dest, u32 flags) {
  if (Absent(flags)) return 0;
  u16 v = Get16(*cursor);
  *cursor += 2;
  if (dest) *dest = v;
  return v;
}

float LOA_ReadFloat(u8** cursor, float* dest, u32 flags) {
  if (Absent(flags)) return 0.0f;
  float v;
  u32 w = Get32(*cursor);
  std::memcpy(&v, &w, 4);
  *cursor += 4;
  if (dest) *dest = v;
  return v;
}

i8 LOA_ReadChar(u8** cursor, i8* dest, u32 flags) {
  if (Absent(flags)) return 0;
  i8 v = static_cast<i8>(**cursor);
  *cursor += 1;
  if (dest) *dest = v;
  return v;
}

void LOA_ReadCharArray(u8** cursor, void* dest, u32 n, u32 flags) {
  if (Absent(flags)) return;
  Take(cursor, dest, n);
}

void LOA_ReadString(u8** cursor, char* buffer, u32 n, u32 flags) {
  if (Absent(flags)) return;
  if (buffer && n) {
    buffer[0] = 0;
    std::memcpy(buffer, *cursor, n);
    // The last byte is given up for the terminator: with n = 4, "ABCD" is stored as "ABC", while
    // the cursor still moves 4.
    buffer[n - 1] = 0;
  }
  *cursor += n;
}

void LOA_ReadVector(u8** cursor, MATH_tdst_Vector* dest, u32 flags) {
  if (Absent(flags)) return;
  Take(cursor, dest, LOA_kVectorSize);
}

void LOA_ReadMatrix(u8** cursor, MATH_tdst_Matrix* dest, u32 flags) {
  if (Absent(flags)) return;
  Take(cursor, dest, LOA_kMatrixSize);
}

void LOA_ReadQuaternion(u8** cursor, MATH_tdst_Quaternion* dest, u32 flags) {
  if (Absent(flags)) return;
  Take(cursor, dest, LOA_kQuaternionSize);
}

void LOA_ReadShort3(u8** cursor, u16* dest, u32 flags) {
  if (Absent(flags)) return;
  for (u32 i = 0; i < 3; ++i, *cursor += 2) {
    if (dest) dest[i] = Get16(*cursor);
  }
}

void LOA_ReadShort4(u8** cursor, u16* dest, u32 flags) {
  if (Absent(flags)) return;
  for (u32 i = 0; i < 4; ++i, *cursor += 2) {
    if (dest) dest[i] = Get16(*cursor);
  }
}

void LOA_ReadShortAndBytes(u8** cursor, void* dest, u32 flags) {
  if (Absent(flags)) return;
  if (dest) {
    u8* d = static_cast<u8*>(dest);
    u16 s = Get16(*cursor);
    std::memcpy(d, &s, 2);
    d[2] = (*cursor)[2];
    d[3] = (*cursor)[3];
  }
  *cursor += 4;
}

void LOA_ReadAINode(u8** cursor, AI_tdst_Node* dest, u32 flags) {
  if (Absent(flags)) return;
  if (dest) {
    // Written by byte offset: a 4-byte value, a 2-byte parameter and two single bytes. The node
    // type must keep this layout.
    u8* d = reinterpret_cast<u8*>(dest);
    i32 value = static_cast<i32>(Get32(*cursor));
    i16 param = static_cast<i16>(Get16(*cursor + 4));
    std::memcpy(d, &value, 4);
    std::memcpy(d + 4, &param, 2);
    d[6] = (*cursor)[6];
    d[7] = (*cursor)[7];
  }
  *cursor += LOA_kAINodeSize;
}

// The flags are ignored, so 12 bytes are consumed in either mode. LOA_FetchFile reads its record
// header with this.
void LOA_ReadLong3(u8** cursor, u32* dest, u32 /*flags*/) {
  for (u32 i = 0; i < 3; ++i, *cursor += 4) {
    if (dest) dest[i] = Get32(*cursor);
  }
}

void LOA_ReadNamedEntry(u8** cursor, LOA_tdst_NamedEntry* dest, u32 flags) {
  if (Absent(flags)) return;
  // The stream form ends after the name, without the two filler bytes at offset 38. They are set
  // to zero then, so the result does not depend on old memory.
  u32 size = LOA_IsSpeedMode() ? LOA_kNamedEntryStreamSize : LOA_kNamedEntrySize;
  if (dest) {
    dest->ul_Word0 = Get32(*cursor);
    dest->ul_Word1 = Get32(*cursor + 4);
    std::memcpy(dest->asz_Name, *cursor + 8, sizeof dest->asz_Name);
    dest->asz_Name[sizeof dest->asz_Name - 1] = 0;
    if (size == LOA_kNamedEntrySize) {
      std::memcpy(dest->auc_Filler, *cursor + 38, 2);
    } else {
      dest->auc_Filler[0] = dest->auc_Filler[1] = 0;
    }
  }
  *cursor += size;
}

// Slots 0 to 3, 5 and 6, and 7 to 22 are filled; slot 4 is not written. Outside speed mode its 4
// bytes are skipped, as are 136 at the end, 228 bytes in all. The stream form takes 88 bytes, or
// 24 when the flags mark the last block absent.
void LOA_ReadDynAIFunction(u8** cursor, u32* dest, u32 flags) {
  bool stream = LOA_IsSpeedMode();
  bool absent = Absent(flags);
  if (absent && !dest) return;
  auto words = [&](u32 first, u32 count) {
    for (u32 i = 0; i < count; ++i, *cursor += 4) {
      if (dest) dest[first + i] = Get32(*cursor);
    }
  };
  words(0, 4);
  if (!stream) *cursor += 4;
  words(5, 2);
  if (absent) {
    // Unlike the simple readers, this one clears the absent slots, so the destination needs no
    // preset there.
    for (u32 i = 7; i < LOA_kDynAIFunctionSlots; ++i) dest[i] = 0;
  } else {
    words(7, 16);
  }
  if (!stream) *cursor += 128 + 4 + 4;
}

// ---------------------------------------------------------------------------
// Stream fetches

bool LOA_IsSpeedMode() { return LOA_gb_DynamicLoading && LOA_gi_SpeedMode == LOA_kSpeedModeOn; }

void LOA_SetFetchKey(u32 key) { LOA_gi_FetchKey = key; }

void LOA_SetSkipKeyCheck(i32 flag) { LOA_gb_SkipKeyCheck = flag ? 1 : 0; }

u8* LOA_FetchBuffer(u32 size) {
  if (!LOA_IsSpeedMode()) return nullptr;
  u8* p = nullptr;
  BIG_SpeedMode_freadStream(&p, size);
  return p;
}

u8* LOA_FetchFile(u32* outLength) {
  if (!LOA_IsSpeedMode()) return nullptr;
  // Chosen once before the loop, so a key set while the loader runs in the yield below does not
  // change what this call waits for.
  u32 expected = LOA_gi_FetchKey == 0xFFFFFFFFu ? LOA_GetCurrentKey() : LOA_gi_FetchKey;
  u8* data = nullptr;
  u32 header[3];
  // Each record is a 12-byte header, with the length in word 0 and the key in word 2, followed by
  // its data. Data of other keys is fetched too, since that is what moves the stream to the next
  // header. If key 16 is expected and the records are 14 and 16, the first is dropped and the
  // second returned, with *outLength holding its length. With the key check off, the first record
  // is taken.
  do {
    u8* h = LOA_FetchBuffer(12);
    LOA_ReadLong3(&h, header, 1);
    if (outLength) *outLength = header[0];
    data = LOA_FetchBuffer(header[0]);
    cLoader::YieldToLoader("LOA_FetchFile", static_cast<i32>(expected), 0);
  } while (header[2] != expected && !LOA_gb_SkipKeyCheck);
  return data;
}

// ---------------------------------------------------------------------------
// Handles

LOA_tdst_Handle* LOA_HandleFromKey(u32 key) {
  // The search goes on after a free entry is found, because the key may still follow; stopping
  // early would give one key two handles. Each successful call adds a reference that
  // LOA_ReleaseHandle must take back.
  i32 freeEntry = -1;
  for (i32 i = 0; i <= g_handles.highWater; ++i) {
    LOA_tdst_Handle& h = g_handles.entries[i];
    if (h.i_RefCount == 0) {
      freeEntry = i;
      continue;
    }
    if (h.ul_Key == key) {
      h.i_RefCount++;
      return &h;
    }
  }
  LOA_tdst_Handle* h = NewHandle(freeEntry);
  if (h) {
    h->ul_Key = key;
    // Stays null until LOA_ResolveHandles finds the data.
    h->pv_Address = nullptr;
  }
  return h;
}

LOA_tdst_Handle* LOA_HandleFromAddress(void* address) {
  i32 freeEntry = -1;
  for (i32 i = 0; i <= g_handles.highWater; ++i) {
    LOA_tdst_Handle& h = g_handles.entries[i];
    if (h.i_RefCount == 0) {
      freeEntry = i;
      continue;
    }
    // This also finds a handle made from a key once it has been resolved to the address, so both
    // ways share one entry.
    if (h.pv_Address.get() == address) {
      h.i_RefCount++;
      return &h;
    }
  }
  LOA_tdst_Handle* h = NewHandle(freeEntry);
  if (h) {
    h->pv_Address = address;
    // Without a key, LOA_ResolveHandles passes this handle over.
    h->ul_Key = 0xFFFFFFFFu;
  }
  return h;
}

void LOA_ReleaseHandle(LOA_tdst_Handle* handle) {
  // A handle already at zero is ignored, so a repeated release does not lower inUse twice.
  if (!handle || handle->i_RefCount <= 0) return;
  if (--handle->i_RefCount > 0) return;
  g_handles.inUse--;
  // Steps down by one entry only. After releasing entry 1 and then 2 of 0 to 2, highWater is 1,
  // and the free entry 1 is found by the next search.
  if (handle == &g_handles.entries[g_handles.highWater]) g_handles.highWater--;
  handle->pv_Address = nullptr;
  handle->ul_Key = 0xFFFFFFFFu;
}

// Counts and keys stay. A handle with a key can be resolved again later, one made from an address
// cannot.
void LOA_ClearAddressInHandles(void* address) {
  for (i32 i = 0; i <= g_handles.highWater; ++i) {
    if (g_handles.entries[i].pv_Address.get() == address) g_handles.entries[i].pv_Address = nullptr;
  }
}

void LOA_GetHandleAddress(LOA_tdst_Handle* handle, void** out) {
  *out = handle ? handle->pv_Address.get() : nullptr;
}

u32 LOA_GetHandleKey(LOA_tdst_Handle* handle) { return handle ? handle->ul_Key : 0xFFFFFFFFu; }

void LOA_ResolveHandles() {
  for (i32 i = 0; i <= g_handles.highWater; ++i) {
    LOA_tdst_Handle& h = g_handles.entries[i];
    if (h.ul_Key == 0xFFFFFFFFu || h.pv_Address) continue;
    void* a = LOA_PosToAddress(BIG_KeyToPos(h.ul_Key));
    // Data not loaded yet leaves the handle without an address, and a later call tries it again.
    if (a != LOA_NoAddress() && a) h.pv_Address = a;
  }
}

i32 LOA_HandlesInUse() { return g_handles.inUse; }

// Empties the table whatever the counts, so handle pointers given out earlier must not be used
// afterwards.
void LOA_ResetHandles() { g_handles = HandleTable(); }

// ---------------------------------------------------------------------------
// Bounded cursor.

namespace {
bool AbsentHere(u32 flags) { return (flags & LOA_kAbsentInStream) && LOA_IsSpeedMode(); }
}  // namespace

// The first short read marks the cursor bad for good, so a caller can read a whole record and test
// b_Bad once. With 3 bytes left, U32 gives 0, and a U8 after it gives 0 too, although a byte
// remains.
bool LOA_tdst_Cursor::Has(u32 n) {
  if (b_Bad) return false;
  if (Left() < n) {
    b_Bad = true;
    return false;
  }
  return true;
}

u32 LOA_tdst_Cursor::U32(u32 flags) {
  // Absence is tested first: a field the stream omits needs no bytes and must not mark the cursor
  // bad. The plain reader then gets flags 0, as the question is settled.
  if (AbsentHere(flags) || !Has(4)) return 0;
  return static_cast<u32>(LOA_ReadLong(&pc_Cur, nullptr, 0));
}

u16 LOA_tdst_Cursor::U16(u32 flags) {
  if (AbsentHere(flags) || !Has(2)) return 0;
  return LOA_ReadShort(&pc_Cur, nullptr, 0);
}

u8 LOA_tdst_Cursor::U8(u32 flags) {
  if (AbsentHere(flags) || !Has(1)) return 0;
  return static_cast<u8>(LOA_ReadChar(&pc_Cur, nullptr, 0));
}

float LOA_tdst_Cursor::F32(u32 flags) {
  if (AbsentHere(flags) || !Has(4)) return 0.0f;
  return LOA_ReadFloat(&pc_Cur, nullptr, 0);
}

void LOA_tdst_Cursor::Vector(MATH_tdst_Vector* out, u32 flags) {
  // If the field is absent or cut short, *out keeps its old value.
  if (AbsentHere(flags) || !Has(LOA_kVectorSize)) return;
  LOA_ReadVector(&pc_Cur, out, 0);
}

void LOA_tdst_Cursor::Matrix(MATH_tdst_Matrix* out, u32 flags) {
  if (AbsentHere(flags) || !Has(LOA_kMatrixSize)) return;
  LOA_ReadMatrix(&pc_Cur, out, 0);
}

void LOA_tdst_Cursor::Skip(u32 n, u32 flags) {
  // The length is checked before the pointer moves, so a skip too long leaves the cursor where it
  // was and marks it bad.
  if (AbsentHere(flags) || !Has(n)) return;
  pc_Cur += n;
}
