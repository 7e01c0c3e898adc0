// Game object files (".gao") and the small files only objects reference:
// groups, their object tables and waypoint link lists.
//
// Every loader here reads its whole file from the loader's buffer, builds
// its record and queues loader requests for the keys the file names; the
// loader resolves them later in the same pass.
#pragma once
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"
#include "platform/types.h"

constexpr u32 OBJ_C_GaoVersion = 10;
constexpr u32 OBJ_C_GaoStatusMask = 0x7B900080;

// A bounded read position in a loaded file. A read that would pass the end
// yields zeros, leaves the position where it is and marks the cursor bad.
struct OBJ_tdst_Cursor {
  u8* pc_Cur;
  u8* pc_End;
  bool b_Bad;

  u32 Left() const { return static_cast<u32>(pc_End - pc_Cur); }
  // True when n bytes are there; marks the cursor bad otherwise.
  bool Has(u32 n);
  // Each reader honours the absent-in-stream flag (0x02) of the typed readers.
  u32 U32(u32 flags = 0);
  u16 U16(u32 flags = 0);
  u8 U8(u32 flags = 0);
  void Vector(MATH_tdst_Vector* out, u32 flags = 0);
  void Matrix(MATH_tdst_Matrix* out, u32 flags = 0);
  void Skip(u32 n, u32 flags = 0);
};

// The object being loaded, for the nested readers.
extern OBJ_tdst_GameObject* OBJ_gpst_LoadingObject;

// Loader callback of object keys.
void* OBJ_LoadGaoFile(u32 position);
// Reads a visual record of a ".gao" file of the given version.
void OBJ_ReadVisual(OBJ_tdst_Cursor* cursor, OBJ_tdst_Visual* visual, u32 version);
// Reads the length-prefixed name and skips it.
void OBJ_ReadName(OBJ_tdst_Cursor* cursor, OBJ_tdst_GameObject* object);
// The vertex buffer block of a visual: from the file of key in the plain
// layout, inline at the cursor in speed mode.
void OBJ_ReadVisualBuffer(OBJ_tdst_Visual* visual, OBJ_tdst_Cursor* cursor, u32 key);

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
