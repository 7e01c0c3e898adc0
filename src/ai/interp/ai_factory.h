// The factory: a small record per owner key (a position, a sight vector and
// an integer with flags saying which were set). Stored records live in a
// static table inside the AI save buffer; working copies are kept by key and
// attached to AI instances through pst_FactoryData.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

// The AI save buffer: the data block of every saved game.
constexpr u32 AI_C_SaveBufferSize = 36220;
extern u8 AI_gac_SaveBuffer[AI_C_SaveBufferSize];

constexpr u32 AI_C_FactoryRecordSize = 36;
constexpr u32 AI_C_FactoryMaxEntries = 1000;
constexpr u32 AI_C_FactoryTableOffset = 220;  // the static table in the save buffer

constexpr u8 AI_C_FactoryStored = 0x02;
constexpr u8 AI_C_FactoryPosition = 0x08;
constexpr u8 AI_C_FactorySight = 0x10;
constexpr u8 AI_C_FactoryInteger = 0x20;

// A working copy (engine memory). A static entry has the same 36-byte layout
// with the owner key in the first word.
struct AI_tdst_FactoryData {
  P32<u8> pst_Static;  // its static entry in the save buffer; null when the table was full
  u32 al_Words[7];     // 0-2 position, 3-5 sight, 6 integer
  u8 uc_Flag;
  u8 auc_Pad[3];
};
static_assert(sizeof(AI_tdst_FactoryData) == AI_C_FactoryRecordSize);

// Static entries in use (0-1,000), in creation order.
extern u32 AI_gi_FactoryCount;

// The static entry i (bytes in the save buffer).
u8* AI_FactoryEntry(u32 i);

// Gets the key's working copy into *slot, creating it when create is set;
// 1 when the key's data already existed, else 0.
i32 AI_FactoryGetData(u32 key, P32<void>* slot, i32 create);
i32 AI_FactoryAttach(u32 key, P32<void>* slot);
i32 AI_FactoryFind(u32 key, P32<void>* slot);
// Stores a copy into its static entry (flag 0x02).
void AI_FactoryStore(AI_tdst_FactoryData* data);
void AI_FactoryStoreAll();
// Working copies go back to their stored state (world re-initialisation).
void AI_FactoryRevert();
// Frees every working copy and detaches it from every instance that holds
// one; with clearTable the static table is emptied too.
void AI_FactoryReset(i32 clearTable);
void AI_FactoryDetach(AI_tdst_Instance* instance);
// The initial father of the object's hierarchy part; null when none.
OBJ_tdst_GameObject* AI_GetHierarchyFather(OBJ_tdst_GameObject* object);
