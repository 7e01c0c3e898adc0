// World management: the container world and its bookkeeping, the
// world-list table, closing and freeing worlds, the deferred release of
// removed objects' graphics, world resets, and world lists.
#pragma once
#include <vector>

#include "base/loader/sorted_array.h"
#include "engine/world/world.h"
#include "platform/p32.h"
#include "platform/types.h"

// One entry of the world-list table: the worlds of a list in expansion order
// (the last one is the list's start world).
struct WOR_tdst_ListRecord {
  u32 ul_Count;
  P32<u32> pul_Keys;
};
static_assert(sizeof(WOR_tdst_ListRecord) == 8);

// World-list key -> record word.
extern LOA_tdst_SortedArray WOR_gst_ListTable;
extern u32 WOR_gul_ContainerCounter;
// Keys of the worlds merged into the container (kept sorted after a list
// load), and the second key vector created beside it.
extern std::vector<u32>* WOR_gdul_LoadedWorlds;
extern std::vector<u32>* WOR_gdul_SecondKeys;
extern u8 WOR_gb_Resetting;
extern OBJ_tdst_GameObject* OBJ_gpst_Resetting;
// Depth of the father chain being reset.
extern i32 OBJ_gi_ResetDepth;

WOR_tdst_World* WOR_CreateContainerWorld();
void WOR_CloseLoader();
void WOR_SetContainerWorld(WOR_tdst_World* world);
WOR_tdst_World* WOR_GetContainerWorld();
void WOR_RemoveFromWorldTable(WOR_tdst_World* world);
i32 WOR_GetWorldIndex(WOR_tdst_World* world);
WOR_tdst_World* WOR_GetNextActiveWorld(i32 index);
WOR_tdst_World* WOR_LoadWorldIntoTable(u32 key, i32 reinit);
// The record of a list, or the value -1 when the table does not hold it.
WOR_tdst_ListRecord* WOR_GetListWorlds(u32 listKey);
void WOR_FreeListTable();
i32 WOR_World_Close(WOR_tdst_World* world);
void WOR_FreePortals(WOR_tdst_World* world);
// The portal of an owner object in its world (created on the first call).
WOR_tdst_Portal* WOR_AddPortal(OBJ_tdst_GameObject* owner, u32 wordA, u32 messageValue, OBJ_tdst_GameObject** objects,
                               u32 count, u32 wordB);
void WOR_RemovePortal(OBJ_tdst_GameObject* owner);
void WOR_RemoveGeneratedObjects(WOR_tdst_World* world);

// Deferred release of removed objects' visuals: a ring of 512 entries, each
// released four displayed frames after it was queued.
constexpr u32 WOR_C_DeferredRingSize = 512;
constexpr u32 WOR_C_DeferredFrames = 4;
extern u8 WOR_gb_DeferGraphicsRelease;
extern u8 WOR_gb_RemovalDefers;
void WOR_QueueGraphicsRelease(OBJ_tdst_GameObject* object);
void WOR_SetDeferGraphicsRelease(u8 defer);
// Number of visuals waiting in the ring.
u32 WOR_DeferredCount();

// World lists.
extern u8 WOR_gb_FirstList;
extern u8 WOR_gb_FreeDynAIOnce;
extern u32 WOR_gul_LastWorld;
extern u32 WOR_gul_CurrentBankSet;

// The sound bank sets follow the world list: the set of the list in use
// (named by the list key in hex) is unloaded and the set of listKey loaded,
// unless sound is off or listKey's set is the current one. wait says what
// the call waits for: WOR_BankSetNoWait, the load, or the load and unload.
enum WOR_tde_BankSetWait { WOR_BankSetNoWait, WOR_BankSetWaitLoad, WOR_BankSetWaitAll };
void WOR_SwapBankSet(u32 listKey, WOR_tde_BankSetWait wait);
u32 WOR_ExpandWorldList(u32 listKey, std::vector<u32>* keySet, i32 reserved);
WOR_tdst_World* WOR_LoadWorldList(i32 reserved, u32 listKey, u8 keepStream);
WOR_tdst_World* WOR_RequestWorldList(u32 listKey);
WOR_tdst_World* WOR_LoadWorldForMerge(u32 worldKey);
void MergeWorld(WOR_tdst_World* container, WOR_tdst_World* world);
void WOR_RemoveWorld(WOR_tdst_World* container, WOR_tdst_World* world);
void WOR_AfterLoad(WOR_tdst_World* world);
// The loaded world of a world key (null when it is not loaded).
WOR_tdst_World* WOR_WorldOfKey(u32 worldKey);
