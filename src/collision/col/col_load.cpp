// Reading the collision resource files: game-material tables, collision
// objects, cob sets, zone lists and zone sets; releasing them.
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"

// Turns collision resource files into records in engine memory and frees them again. The readers
// fill zeroed records through a bounds-checked cursor and give the loader the key of any further
// resource with the slot for its pointer. A half-built record goes to the same free function as a
// finished one, so its pointers and counts must agree at each step. Material tables, cobs and zone
// models carry a reference count; cob sets and zone sets are counted in a side table by address.
// The last release removes the record from the loader's addresses before the memory is freed.
u32 COL_gul_NbTrianglesLoaded = 0;

namespace {

constexpr u32 kAbsent = LOA_kAbsentInStream;
constexpr u32 kNone = 0xFFFFFFFFu;


// No constructor runs: the record starts as zero bytes, that is with null pointers and zero
// counts. The free functions rely on this when reading stops halfway.
template <class T>
T* New() {
  return static_cast<T*>(MEM_AllocZeroed(sizeof(T)));
}

// A zeroed array of n records; null for 0.
template <class T>
T* NewArray(u32 n) {
  if (!n) return nullptr;
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}


// True when n records of size bytes each are left in the file.
bool Fits(LOA_tdst_Cursor& c, u64 n, u64 size) {
  // Both factors are 64 bits wide, so a huge count cannot wrap: 0x20000000 records of 8 bytes give
  // 0x100000000, which in 32 bits would be 0 and would pass. Once b_Bad is set, later calls for
  // this cursor fail as well.
  if (c.b_Bad || n * size > c.Left()) {
    c.b_Bad = true;
    return false;
  }
  return true;
}

// Raw little-endian words (vectors, floats and words alike), kept as read.
void ReadWords(LOA_tdst_Cursor& c, void* dest, u32 n) {
  u32* out = static_cast<u32*>(dest);
  for (u32 i = 0; i < n; ++i) out[i] = c.U32();
}

// The geometry of a zone or a cob shape by kind: 6, 4 or 5 words; 0 for an
// unknown kind.
u32 GeometryWords(u8 kind) {
  switch (kind) {
    case 1: return 6;
    case 2: return 4;
    case 3: return 5;
    default: return 0;
  }
}

void* ReadGeometry(LOA_tdst_Cursor& c, u8 kind) {
  // An unknown kind marks the cursor bad, because without a size the data behind it cannot be
  // found. The callers look at b_Bad, not at the null result.
  u32 words = GeometryWords(kind);
  if (!words || !Fits(c, words, 4)) {
    c.b_Bad = true;
    return nullptr;
  }
  void* g = MEM_AllocZeroed(words * 4);
  ReadWords(c, g, words);
  return g;
}

// Name length and name; the name is left out of streams and not kept.
void SkipName(LOA_tdst_Cursor& c) {
  u32 length = c.U32();
  if (LOA_IsSpeedMode()) return;
  if (!Fits(c, length, 1)) return;
  c.Skip(length);
}

void BadFile(const char* function, const char* what) {
  LOG_Printf("[Error] %s() - bad %s file (%08x)\n", function, what, LOA_GetCurrentKey());
}

// ---------------------------------------------------------------------------
// Freeing.

void FreeZones(COL_tdst_Zone* zones, u32 n) {
  if (!zones) return;
  for (u32 i = 0; i < n; ++i) MEM_Free(zones[i].p_Geometry.get());
  MEM_Free(zones);
}

void FreeZoneModel(COL_tdst_ZoneModel* list) {
  FreeZones(list->dst_Zones.get(), list->uc_NbZones);
  MEM_Free(list->puc_NumberTable.get());
  MEM_Free(list);
}

void FreeMaterialTable(COL_tdst_SurfaceTable* table) {
  MEM_Free(table->pul_Ids.get());
  MEM_Free(table->dst_Surfaces.get());
  MEM_Free(table);
}

void FreeMesh(COL_tdst_CobMesh* mesh) {
  if (!mesh) return;
  if (COL_tdst_CobElement* e = mesh->dst_Elements) {
    for (u32 i = 0; i < mesh->ul_NbElements; ++i) MEM_Free(e[i].dst_Triangles.get());
    MEM_Free(e);
  }
  MEM_Free(mesh->dst_FaceNormals.get());
  MEM_Free(mesh->dst_Vertices.get());
  MEM_Free(mesh->dst_SavedVertices.get());
  COL_FreeBoxTree(mesh->pst_CellTable);
  MEM_Free(mesh);
}

// The cob's own data: extra data, shape. Its material table is released by
// the caller.
void FreeCobRecord(COL_tdst_Cob* cob) {
  if (COL_tdst_LineEventList* events = cob->pst_LineEvents) {
    COL_FreeLineEvents(events);
    MEM_Free(events);
  }
  cob->pst_LineEvents = nullptr;
  // uc_Type decides how p_Shape is read, so it must be set before the shape is allocated. A null
  // shape is accepted in both branches.
  if (cob->uc_Type == COL_C_CobMesh) {
    FreeMesh(static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()));
  } else if (auto* shape = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())) {
    MEM_Free(shape->p_Geometry.get());
    MEM_Free(shape);
  }
  MEM_Free(cob);
}

// ---------------------------------------------------------------------------
// Cob reading.

bool ReadBoxTree(LOA_tdst_Cursor& c, COL_tdst_CobMesh* mesh) {
  u32 n = c.U32();
  // 28 bytes are the least a cell can take: a 4-byte list count and two 12-byte corners.
  if (!Fits(c, n, 28)) return false;
  auto* tree = New<COL_tdst_CobCellTable>();
  // Linked to the mesh before it is filled, so that FreeMesh finds the partial tree when a check
  // below fails.
  mesh->pst_CellTable = tree;
  tree->dst_Cells = NewArray<COL_tdst_CobCell>(n);
  tree->ul_NbCells = n;
  COL_tdst_CobElement* elements = mesh->dst_Elements;
  for (u32 i = 0; i < n; ++i) {
    COL_tdst_CobCell& node = tree->dst_Cells[i];
    u32 lists = c.U32();
    if (!Fits(c, 24, 1)) return false;
    c.Vector(&node.st_Max);
    c.Vector(&node.st_Min);
    // l_NbEntries is signed, hence the upper limit. A list takes at least 4 bytes, its element
    // number and its triangle count.
    if (!Fits(c, lists, 4) || lists > 0x7FFFFFFFu) return false;
    node.dst_Entries = NewArray<COL_tdst_CobCellEntry>(lists);
    node.l_NbEntries = static_cast<i32>(lists);
    for (u32 l = 0; l < lists; ++l) {
      COL_tdst_CobCellEntry& list = node.dst_Entries[l];
      list.uw_Element = c.U16();
      list.uw_NbTriangles = c.U16();
      // The element number is checked before it indexes elements below. Triangle numbers count
      // within that element: if it has 10 triangles, only 0 to 9 pass.
      if (c.b_Bad || list.uw_Element >= mesh->ul_NbElements) return false;
      if (!Fits(c, list.uw_NbTriangles, 2)) return false;
      u16 limit = elements[list.uw_Element].uw_NbTriangles;
      list.puw_Triangles = NewArray<u16>(list.uw_NbTriangles);
      for (u32 t = 0; t < list.uw_NbTriangles; ++t) {
        u16 index = c.U16();
        if (index >= limit) return false;
        list.puw_Triangles[t] = index;
      }
    }
  }
  return !c.b_Bad;
}

bool Finite(const MATH_tdst_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool ReadMesh(LOA_tdst_Cursor& c, COL_tdst_Cob* cob) {
  auto* mesh = New<COL_tdst_CobMesh>();
  cob->p_Shape = mesh;
  u32 v = c.U32();
  if (!Fits(c, v, LOA_kVectorSize)) return false;
  mesh->dst_Vertices = NewArray<MATH_tdst_Vector>(v);
  mesh->ul_NbVertices = v;
  for (u32 i = 0; i < v; ++i) {
    c.Vector(&mesh->dst_Vertices[i]);
    // The box tree halves boxes until they are small: an infinite or
    // undefined coordinate would keep it splitting for ever.
    if (!Finite(mesh->dst_Vertices[i])) return false;
  }
  u32 w = c.U32();
  if (!Fits(c, w, LOA_kVectorSize)) return false;
  mesh->dst_FaceNormals = NewArray<MATH_tdst_Vector>(w);
  mesh->ul_NbTriangles = w;
  for (u32 i = 0; i < w; ++i) {
    c.Vector(&mesh->dst_FaceNormals[i]);
    if (!Finite(mesh->dst_FaceNormals[i])) return false;
  }
  u32 e = c.U32();
  if (!Fits(c, e, 8)) return false;
  mesh->dst_Elements = NewArray<COL_tdst_CobElement>(e);
  mesh->ul_NbElements = e;
  u64 triangles = 0;
  for (u32 i = 0; i < e; ++i) {
    COL_tdst_CobElement& el = mesh->dst_Elements[i];
    u16 t = c.U16();
    el.uw_Word = c.U16();
    el.ul_SurfaceId = c.U32();
    if (!Fits(c, t, 6)) return false;
    COL_gul_NbTrianglesLoaded += t;
    el.dst_Triangles = NewArray<COL_tdst_CobTriangle>(t);
    el.uw_NbTriangles = t;
    for (u32 k = 0; k < t; ++k) {
      COL_tdst_CobTriangle& tri = el.dst_Triangles[k];
      for (u16& index : tri.auw_Index) {
        index = c.U16();
        if (index >= v) return false;
      }
      // A plain file may have no neighbour block, and zeroed memory would name triangle 0 as the
      // neighbour.
      for (u16& n : tri.auw_Neighbour) n = COL_C_NoNeighbour;
    }
    // The sum over all elements has to equal the number of face normals: two elements with 10 and
    // 14 triangles need 24 normals.
    triangles += t;
  }
  if (c.b_Bad) return false;
  // One face normal per triangle.
  if (triangles != mesh->ul_NbTriangles) return false;

  // The neighbour block: always in streams; in the plain layout only behind
  // its marker word, which is not consumed when it is something else.
  bool neighbours = LOA_IsSpeedMode();
  if (!neighbours && c.Left() >= 4) {
    // The word may already belong to the line events that ReadCob reads next, so the cursor goes
    // back when it is not the marker. The test for 4 bytes left keeps a short file from marking
    // the cursor bad.
    u8* at = c.pc_Cur;
    if (static_cast<u32>(c.U32()) == COL_C_NeighbourMarker)
      neighbours = true;
    else
      c.pc_Cur = at;
  }
  // A cell table is read only behind a neighbour block: without one its flag is not looked at and
  // pst_CellTable stays null.
  if (!neighbours) return true;
  for (u32 i = 0; i < e; ++i) {
    COL_tdst_CobElement& el = mesh->dst_Elements[i];
    if (!Fits(c, el.uw_NbTriangles, 6)) return false;
    for (u32 k = 0; k < el.uw_NbTriangles; ++k)
      for (u16& n : el.dst_Triangles[k].auw_Neighbour) {
        n = c.U16();
        // Neighbour numbers run through the whole mesh, not through one element: with 24 triangles
        // in all, 0 to 23 and COL_C_NoNeighbour are accepted.
        if (n != COL_C_NoNeighbour && n >= triangles) return false;
      }
  }
  if (cob->uc_Flags & COL_C_CobFlag_CellTable) return ReadBoxTree(c, mesh);
  return true;
}

bool ReadCob(LOA_tdst_Cursor& c, COL_tdst_Cob* cob) {
  if (cob->uc_Type == COL_C_CobMesh) {
    if (!ReadMesh(c, cob)) return false;
  } else {
    auto* shape = New<COL_tdst_CobShape>();
    cob->p_Shape = shape;
    shape->ul_SurfaceId = c.U32();
    shape->p_Geometry = ReadGeometry(c, cob->uc_Type);
    if (c.b_Bad) return false;
  }
  u32 used = COL_ReadLineEvents(&cob->pst_LineEvents, c.pc_Cur, c.pc_End);
  if (used > c.Left()) return false;
  c.pc_Cur += used;
  return true;
}

bool ReadZone(LOA_tdst_Cursor& c, COL_tdst_Zone* zone, bool privateZone) {
  zone->uc_Flags = c.U8();
  zone->uc_Type = c.U8();
  zone->uc_Third = c.U8();
  zone->uc_Tag = c.U8();
  if (privateZone) c.Skip(1, kAbsent);
  SkipName(c);
  c.Skip(1, kAbsent);
  zone->p_Geometry = ReadGeometry(c, zone->uc_Type);
  return !c.b_Bad;
}

}  // namespace

// ---------------------------------------------------------------------------
// Game-material tables.

void* COL_LoadGameMaterialTable(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  LOA_tdst_Cursor c{data, data + length, false};
  u32 n = c.U32();
  // A row takes 20 bytes: 4 for its id and 16 for its surface. The file stores all ids first and
  // then the surfaces in the same order, so one index serves both arrays. This check covers both
  // loops below.
  if (!Fits(c, n, 20)) {
    BadFile("COL_LoadGameMaterialTable", "game material");
    return nullptr;
  }
  auto* table = New<COL_tdst_SurfaceTable>();
  table->ul_Count = n;
  table->pul_Ids = NewArray<u32>(n);
  table->dst_Surfaces = NewArray<COL_tdst_Surface>(n);
  for (u32 i = 0; i < n; ++i) table->pul_Ids[i] = c.U32();
  for (u32 i = 0; i < n; ++i) {
    COL_tdst_Surface& m = table->dst_Surfaces[i];
    m.ul_Flags = c.U32();
    m.ul_Value1 = c.U32();
    m.ul_Value2 = c.U32();
    m.uc_SoundMaterial = c.U8();
    m.uc_Type = c.U8();
    m.uw_Id = c.U16();
  }
  return table;
}

void COL_ReleaseGameMaterialTable(COL_tdst_SurfaceTable* table) {
  // A table nobody has taken a reference to still belongs to the loader.
  if (!table || !table->ul_Refs) return;
  if (--table->ul_Refs) return;
  // The address entry goes before the memory does; otherwise a later lookup in the loader could
  // return a freed table.
  LOA_DeleteAddress(table);
  FreeMaterialTable(table);
}

// ---------------------------------------------------------------------------
// Collision objects and cob sets.

void* COL_LoadCob(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  return COL_ReadCob(data, length);
}

COL_tdst_Cob* COL_ReadCob(u8* data, u32 length) {
  LOA_tdst_Cursor c{data, data + length, false};
  u32 materialKey = c.U32();
  u8 type = c.U8();
  u8 flags = c.U8();
  if (c.b_Bad) {
    BadFile("COL_LoadCob", "collision object");
    return nullptr;
  }
  if (type != COL_C_CobBox && type != COL_C_CobSphere && type != COL_C_CobCylinder && type != COL_C_CobMesh)
    return nullptr;
  auto* cob = New<COL_tdst_Cob>();
  cob->uc_Type = type;
  // The surface flag of the file is ignored. It is set below only when there is a material key.
  cob->uc_Flags = static_cast<u8>(flags & ~COL_C_CobFlag_Surfaces);
  bool ok;
  try {
    ok = ReadCob(c, cob);
  } catch (...) {
    FreeCobRecord(cob);
    throw;
  }
  if (!ok) {
    BadFile("COL_LoadCob", "collision object");
    FreeCobRecord(cob);
    return nullptr;
  }
  // Requested only after the whole cob has been read: the slot lies inside the record, and for a
  // rejected cob the loader would later write into freed memory. The key 0xFFFFFFFF stands for no
  // material table.
  if (materialKey != kNone) {
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    LOA_AddRequest(materialKey, LOA_Slot(&cob->pst_Surfaces), COL_LoadGameMaterialTable, LOA_kMustExist);
  }
  return cob;
}

void COL_ReleaseCob(COL_tdst_Cob* cob) {
  if (!cob || !cob->uw_Refs) return;
  if (--cob->uw_Refs) return;
  if (cob->pst_Surfaces) {
    COL_ReleaseGameMaterialTable(cob->pst_Surfaces);
    cob->pst_Surfaces = nullptr;
    cob->uc_Flags &= static_cast<u8>(~COL_C_CobFlag_Surfaces);
  }
  LOA_DeleteAddress(cob);
  FreeCobRecord(cob);
}

namespace {

// Cob sets and zone sets are shared by every object that names the same
// key (the loader registers the first load); their records have no count of
// their own, so the holders are counted here, by record address. A record
// missing from the table has one holder.
std::unordered_map<u32, u32>& Holders() {
  static std::unordered_map<u32, u32> m;
  return m;
}

// A set already loaded for this position gains a holder and is shared.
void* ShareLoaded(u32 position) {
  void* a = LOA_PosToAddress(position);
  if (a == LOA_NoAddress() || !a) return nullptr;
  // The first sharer finds no entry, which stands for one holder, so the count becomes 2; the next
  // one makes it 3.
  u32& n = Holders()[plat::PtrToWord(a)];
  n = (n ? n : 1) + 1;
  return a;
}

// True when the caller held the last reference and frees the record.
bool DropHolder(void* record) {
  auto it = Holders().find(plat::PtrToWord(record));
  if (it == Holders().end()) return true;
  // With three holders the count goes from 3 to 2 to 1, and the third call lets the caller free
  // the record. The entry is erased then, because a new record could get the same address and
  // would be taken for this one.
  if (--it->second > 0) return false;
  Holders().erase(it);
  return true;
}

}  // namespace

u32 COL_SetHolders(const void* record) {
  // A lookup with find adds no entry. One made by the index operator would hold 0, and DropHolder
  // would wrap it to 0xFFFFFFFF instead of reporting the last holder.
  auto it = Holders().find(plat::PtrToWord(const_cast<void*>(record)));
  return it == Holders().end() ? 1 : it->second;
}

void* COL_LoadCobSet(u32 position) {
  if (void* shared = ShareLoaded(position)) return shared;
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  LOA_tdst_Cursor c{data, data + length, false};
  // The length alone selects the layout. A file of 4 bytes is just the key of one cob, with all
  // eight activity bits set; any other starts with four header bytes followed by n keys, so three
  // cobs take 16 bytes.
  if (length == 4) {
    u32 key = c.U32();
    auto* set = New<COL_tdst_CobSet>();
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 255;
    set->dpst_Cobs = NewArray<P32<COL_tdst_Cob>>(1);
    if (key != kNone) LOA_AddRequest(key, LOA_Slot(&set->dpst_Cobs[0]), COL_LoadCob, LOA_kMustExist);
    return set;
  }
  u8 n = c.U8();
  u8 current = c.U8();
  u8 b2 = c.U8();
  u8 b3 = c.U8();
  if (n > COL_C_MaxCobs || !Fits(c, n, 4)) {
    BadFile("COL_LoadCobSet", "collision object set");
    return nullptr;
  }
  auto* set = New<COL_tdst_CobSet>();
  set->uc_NbCobs = n;
  set->uc_ActivityMask = current;
  set->uc_Byte2 = b2;
  set->uc_Byte3 = b3;
  set->dpst_Cobs = NewArray<P32<COL_tdst_Cob>>(n);
  for (u32 i = 0; i < n; ++i) {
    u32 key = c.U32();
    // The loader is given the address of the array element, so the array must stay in place until
    // the request is served. A slot without a key remains null, which COL_ReleaseCob accepts.
    if (key != kNone) LOA_AddRequest(key, LOA_Slot(&set->dpst_Cobs[i]), COL_LoadCob, LOA_kMustExist);
  }
  return set;
}

void COL_FreeCobSet(COL_tdst_CollisionParts* parts) {
  if (!parts || !parts->pst_Cobs) return;
  COL_tdst_CobSet* set = parts->pst_Cobs;
  // Cleared even when others still hold the set, so that a second call for the same parts cannot
  // drop another object's hold.
  parts->pst_Cobs = nullptr;
  if (!DropHolder(set)) return;  // another object still holds it
  LOA_DeleteAddress(set);
  if (P32<COL_tdst_Cob>* cobs = set->dpst_Cobs) {
    for (u32 i = 0; i < set->uc_NbCobs; ++i) COL_ReleaseCob(cobs[i]);
    MEM_Free(cobs);
  }
  MEM_Free(set);
  parts->pst_Cobs = nullptr;
}

// ---------------------------------------------------------------------------
// Zone models and zone sets.

COL_tdst_ZoneModel* COL_NewZoneModel() {
  auto* list = New<COL_tdst_ZoneModel>();
  list->puc_NumberTable = NewArray<u8>(COL_C_ZoneNumbers);
  // Zeroed memory would map every number to slot 0, so the table is filled with the marker for no
  // slot.
  for (u32 i = 0; i < COL_C_ZoneNumbers; ++i) list->puc_NumberTable[i] = COL_C_NoZoneSlot;
  return list;
}

void* COL_LoadZoneModel(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  LOA_tdst_Cursor c{data, data + length, false};
  COL_tdst_ZoneModel* list = COL_NewZoneModel();
  u8 n = c.U8();
  list->uc_Byte = c.U8();
  c.Skip(2, kAbsent);
  for (u32 i = 0; i < COL_C_ZoneNumbers; ++i) list->puc_NumberTable[i] = c.U8();
  bool ok = !c.b_Bad;
  try {
    list->dst_Zones = NewArray<COL_tdst_Zone>(n);
    list->uc_NbZones = n;
    // Stops at the first zone that fails. The zones behind it keep a null geometry, which
    // FreeZones passes on to MEM_Free.
    for (u32 i = 0; ok && i < n; ++i) ok = ReadZone(c, &list->dst_Zones[i], false);
  } catch (...) {
    FreeZoneModel(list);
    throw;
  }
  if (!ok) {
    BadFile("COL_LoadZoneModel", "zone list");
    FreeZoneModel(list);
    return nullptr;
  }
  return list;
}

void COL_ReleaseZoneModel(COL_tdst_ZoneModel* list) {
  if (!list || !list->uw_Refs) return;
  if (--list->uw_Refs) return;
  LOA_DeleteAddress(list);
  FreeZoneModel(list);
}

namespace {

void FreeZoneSetRecord(COL_tdst_ZoneSet* set) {
  MEM_Free(set->pst_RefMatrix.get());
  FreeZones(set->dst_Own.get(), set->uc_NbOwn);
  MEM_Free(set->p_Slots.get());
  MEM_Free(set);
}

bool ReadZoneSet(LOA_tdst_Cursor& c, COL_tdst_ZoneSet* set) {
  u8 zones = c.U8();
  u8 shared = c.U8();
  u8 privates = c.U8();
  if (c.b_Bad) return false;
  // The two u8 counts are added as int and cannot wrap: 200 and 100 give 300, not 44. Nothing has
  // been stored yet, so such a set has no slots and ul_Loaded stays 0.
  if (shared + privates != zones) return true;  // an empty set; activation drops it
  set->uc_NbZones = zones;
  set->uc_NbModelSlots = shared;
  set->uc_PushPriority = c.U8();
  if (!Fits(c, zones, 1)) return false;
  set->p_Slots = NewArray<u32>(zones);
  // Here a slot holds a one-byte number from the file, widened to 32 bits. The collision pass
  // reads the same words as zone addresses, so the numbers must be replaced before a set is used
  // there.
  for (u32 i = 0; i < zones; ++i) set->p_Slots[i] = c.U8();
  set->dst_Own = NewArray<COL_tdst_Zone>(privates);
  set->uc_NbOwn = privates;
  for (u32 i = 0; i < privates; ++i)
    if (!ReadZone(c, &set->dst_Own[i], true)) return false;
  set->uw_ActivationMask = static_cast<i16>(c.U16());
  set->uw_OwnMask = c.U16();
  c.Skip(2, kAbsent);
  set->uw_CrossingBits = static_cast<i16>(c.U16());
  set->uw_CollisionFlags = static_cast<i16>(c.U16());
  set->uc_Byte4 = c.U8();
  set->uc_Byte5 = c.U8();
  if (c.b_Bad) return false;
  set->ul_Loaded = 1;
  return true;
}

}  // namespace

void* COL_LoadZoneSet(u32 position) {
  if (void* shared = ShareLoaded(position)) return shared;
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  LOA_tdst_Cursor c{data, data + length, false};
  auto* set = New<COL_tdst_ZoneSet>();
  bool ok;
  try {
    set->pst_RefMatrix = New<MATH_tdst_Matrix>();
    MATH_SetIdentityMatrix(set->pst_RefMatrix);
    // A file with nothing but the model key keeps these defaults: an identity reference matrix and
    // an activation mask with all bits set.
    set->uw_ActivationMask = -1;
    u32 key = c.U32();
    ok = !c.b_Bad;
    if (ok && length > 4) ok = ReadZoneSet(c, set);
    // Comes after the reading, as with the material table of a cob: the slot is in the record,
    // which a failed read frees.
    if (ok && key != kNone) LOA_AddRequest(key, LOA_Slot(&set->pst_Model), COL_LoadZoneModel, LOA_kMustExist);
  } catch (...) {
    FreeZoneSetRecord(set);
    throw;
  }
  if (!ok) {
    BadFile("COL_LoadZoneSet", "zone set");
    FreeZoneSetRecord(set);
    return nullptr;
  }
  return set;
}

void COL_FreeZoneSet(COL_tdst_CollisionParts* parts) {
  if (!parts || !parts->pst_Zones) return;
  COL_tdst_ZoneSet* set = parts->pst_Zones;
  parts->pst_Zones = nullptr;
  if (!DropHolder(set)) return;  // another object still holds it
  // FreeZoneSetRecord does not touch the model, so the set gives back its reference here, while
  // the pointer can still be read.
  COL_ReleaseZoneModel(set->pst_Model);
  set->pst_Model = nullptr;
  LOA_DeleteAddress(set);
  FreeZoneSetRecord(set);
  parts->pst_Zones = nullptr;
}

const MATH_tdst_Vector* COL_GetMeshVertices(OBJ_tdst_GameObject* object, u32 index, u32* count) {
  *count = 0;
  if (!object || !object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return nullptr;
  COL_tdst_CobSet* set = object->pst_Behaviour->pst_Collision->pst_Cobs;
  if (!set || !set->dpst_Cobs) return nullptr;
  for (u32 i = 0; i < set->uc_NbCobs; ++i) {
    COL_tdst_Cob* cob = set->dpst_Cobs[i];
    if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) continue;
    // index counts only mesh cobs that have a shape. For a box followed by two meshes, index 1
    // passes over the box, is used up by the first mesh and selects the second.
    if (index--) continue;
    auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
    *count = mesh->ul_NbVertices;
    return mesh->dst_Vertices;
  }
  return nullptr;
}
