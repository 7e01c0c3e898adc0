// Game object files (".gao") and the small files only objects reference:
// groups, their object tables and waypoint link lists.
//
// Every loader here reads its whole file from the loader's buffer, builds
// its record and queues loader requests for the keys the file names; the
// loader resolves them later in the same pass.
#pragma once
#include "base/loader/loa_read.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"
#include "platform/types.h"

constexpr u32 OBJ_C_GaoVersion = 10;
constexpr u32 OBJ_C_GaoStatusMask = 0x7B900080;

// The object being loaded, for the nested readers.
extern OBJ_tdst_GameObject* OBJ_gpst_LoadingObject;

// Loader callback of object keys.
void* OBJ_LoadGaoFile(u32 position);
// Reads a visual record of a ".gao" file of the given version.
void OBJ_ReadVisual(LOA_tdst_Cursor* cursor, OBJ_tdst_Visual* visual, u32 version);
// Reads the length-prefixed name and skips it.
void OBJ_ReadName(LOA_tdst_Cursor* cursor, OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Groups.

struct GRP_tdst_Group {
  P32<TAB_tdst_Table> pst_AllObjects;  // key/value table of {object, 0}
  u32 ul_Flags;
  u32 ul_NbObjectsUsingMe;  // 0 at load; activation counts the members using it
};
static_assert(sizeof(GRP_tdst_Group) == 12);

void* GRP_LoadGroup(u32 position);
void* GRP_LoadObjectTable(u32 position);
void GRP_FreeGroupTable(GRP_tdst_Group* group);
void GRP_AddObject(GRP_tdst_Group* group, OBJ_tdst_GameObject* object);
// The n-th element of the table, holes counted; null past the end.
TAB_tdst_KeyElem* GRP_GetObjectByIndex(GRP_tdst_Group* group, u32 n);

// ---------------------------------------------------------------------------
// Waypoint link lists.

struct WOR_tdst_Network;

struct OBJ_tdst_NetworkLink {
  u16 uw_Value;
  u16 uw_InitValue;
  float f_Length;  // computed by the world's waypoint pass
  P32<OBJ_tdst_GameObject> pst_Target;
  u8 uc_Byte;
  u8 uc_InitByte;
  u16 uw_Word;
};
static_assert(sizeof(OBJ_tdst_NetworkLink) == 16);

struct OBJ_tdst_NetworkLinkEntry {
  P32<WOR_tdst_Network> pst_Network;
  P32<OBJ_tdst_NetworkLink> dst_Links;
  u32 ul_NbLinks;
};
static_assert(sizeof(OBJ_tdst_NetworkLinkEntry) == 12);

void* OBJ_LoadNetworkLinks(u32 position);
void OBJ_FreeNetworkLinks(OBJ_tdst_NetworkLinks* links);
