// Typed readers of loaded files, the stream-side fetches of speed mode, and
// the handle table.
//
// Every reader takes the field at *cursor, converts it and advances the
// cursor. A field flagged LOA_kAbsentInStream (0x02) is left out of the
// binarized streams of speed mode: while speed mode is on, such a field is
// neither read nor skipped. A null destination skips the field. Fields are
// little-endian.
#pragma once
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct AI_tdst_Node;          // i32 value, i16 w_Param, u8 flags, u8 category (8 bytes)

constexpr u32 LOA_kVectorSize = 12;
constexpr u32 LOA_kMatrixSize = 68;
constexpr u32 LOA_kQuaternionSize = 16;
constexpr u32 LOA_kAINodeSize = 8;
constexpr u32 LOA_kNamedEntrySize = 40;
constexpr u32 LOA_kNamedEntryStreamSize = 38;
constexpr u32 LOA_kDynAIFunctionSlots = 23;
constexpr u32 LOA_kDynAIFunctionSize = 228;

// The records are read as they lie in the file: flat little-endian words.
static_assert(sizeof(MATH_tdst_Vector) == LOA_kVectorSize);
static_assert(sizeof(MATH_tdst_Matrix) == LOA_kMatrixSize);
static_assert(sizeof(MATH_tdst_Quaternion) == LOA_kQuaternionSize);

// The record of LOA_ReadNamedEntry.
struct LOA_tdst_NamedEntry {
  u32 ul_Word0;
  u32 ul_Word1;
  char asz_Name[30];
  u8 auc_Filler[2];
};
static_assert(sizeof(LOA_tdst_NamedEntry) == LOA_kNamedEntrySize);

extern i32 LOA_gb_BigEndianData;
extern u32 LOA_gi_FetchKey;
extern u8 LOA_gb_SkipKeyCheck;


// A bounded read position in a loaded file, over the typed readers. A read
// that would pass the end yields zeros, leaves the position where it is and
// marks the cursor bad; every read after that yields zeros too. Each read
// honours LOA_kAbsentInStream like the typed readers.
struct LOA_tdst_Cursor {
  u8* pc_Cur;
  u8* pc_End;
  bool b_Bad;

  u32 Left() const { return static_cast<u32>(pc_End - pc_Cur); }
  // True when n bytes are there; marks the cursor bad otherwise.
  bool Has(u32 n);
  u32 U32(u32 flags = 0);
  u16 U16(u32 flags = 0);
  u8 U8(u32 flags = 0);
  float F32(u32 flags = 0);
  void Vector(MATH_tdst_Vector* out, u32 flags = 0);
  void Matrix(MATH_tdst_Matrix* out, u32 flags = 0);
  void Skip(u32 n, u32 flags = 0);
};

i32 LOA_ReadLong(u8** cursor, i32* dest, u32 flags);
u16 LOA_ReadShort(u8** cursor, u16* dest, u32 flags);
float LOA_ReadFloat(u8** cursor, float* dest, u32 flags);
i8 LOA_ReadChar(u8** cursor, i8* dest, u32 flags);
// Value-returning forms without destination.
inline i32 LOA_ReadLong(u8** c, u32 flags) {
  i32 v;
  return LOA_ReadLong(c, &v, flags);
}
inline u16 LOA_ReadShort(u8** c, u32 flags) {
  u16 v;
  return LOA_ReadShort(c, &v, flags);
}
inline float LOA_ReadFloat(u8** c, u32 flags) {
  float v;
  return LOA_ReadFloat(c, &v, flags);
}
inline i8 LOA_ReadChar(u8** c, u32 flags) {
  i8 v;
  return LOA_ReadChar(c, &v, flags);
}

void LOA_ReadCharArray(u8** cursor, void* dest, u32 n, u32 flags);
void LOA_ReadString(u8** cursor, char* buffer, u32 n, u32 flags);
void LOA_ReadVector(u8** cursor, MATH_tdst_Vector* dest, u32 flags);
void LOA_ReadMatrix(u8** cursor, MATH_tdst_Matrix* dest, u32 flags);
void LOA_ReadQuaternion(u8** cursor, MATH_tdst_Quaternion* dest, u32 flags);
void LOA_ReadShort3(u8** cursor, u16* dest, u32 flags);
void LOA_ReadShort4(u8** cursor, u16* dest, u32 flags);
// u16, u8, u8 into a 4-byte record.
void LOA_ReadShortAndBytes(u8** cursor, void* dest, u32 flags);
void LOA_ReadAINode(u8** cursor, AI_tdst_Node* dest, u32 flags);
void LOA_ReadLong3(u8** cursor, u32* dest, u32 flags);
void LOA_ReadNamedEntry(u8** cursor, LOA_tdst_NamedEntry* dest, u32 flags);
// Fills a record of 23 u32 slots.
void LOA_ReadDynAIFunction(u8** cursor, u32* dest, u32 flags);

// Stream fetches (speed mode).
u8* LOA_FetchFile(u32* outLength);
u8* LOA_FetchBuffer(u32 size);
void LOA_SetFetchKey(u32 key);
bool LOA_IsSpeedMode();
void LOA_SetSkipKeyCheck(i32 flag);

// Handles: counted references to loaded objects by key.
struct LOA_tdst_Handle {
  i32 i_RefCount;  // 0: free entry
  P32<void> pv_Address;
  u32 ul_Key;  // 0xFFFFFFFF for a handle made from an address
};
static_assert(sizeof(LOA_tdst_Handle) == 12);

constexpr i32 LOA_kMaxHandles = 128;

LOA_tdst_Handle* LOA_HandleFromKey(u32 key);
LOA_tdst_Handle* LOA_HandleFromAddress(void* address);
void LOA_ReleaseHandle(LOA_tdst_Handle* handle);
void LOA_ClearAddressInHandles(void* address);
void LOA_GetHandleAddress(LOA_tdst_Handle* handle, void** out);
u32 LOA_GetHandleKey(LOA_tdst_Handle* handle);
void LOA_ResolveHandles();
i32 LOA_HandlesInUse();
// Frees every handle (tests and engine close).
void LOA_ResetHandles();
