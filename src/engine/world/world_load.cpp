// World files and world loading: the ".wow" loader with its object-list,
// sound-filter and network files, merging a loaded world into the container,
// and the preparation of every loaded object.
#include <cstring>

#include "ai/interp/ai.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_world.h"
#include "collision/grid/grid.h"
#include "engine/ani/ani.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/gro/particle.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"

// Turns a world file into a WOR_tdst_World and prepares its objects for use. The loader callbacks
// each read one file, fill a structure and queue requests for the files it names, handing the
// loader the slot where a result belongs. WOR_World_Load resolves that queue, prepares the objects
// and, when given a different container, moves objects, networks and grids into it and frees the
// loaded world. The object list finds its world through WOR_gpst_LoadingWorld, so that must be set
// before the list is read. The last part picks the sound filter from the world the hero touches
// and caches it per game time.
WOR_tdst_World* WOR_gpst_LoadingWorld = nullptr;
// Text key of the world file read last, or all ones when that world names none or the key is not
// in the bigfile.
u32 WOR_gul_CurrentTextKey = 0xFFFFFFFFu;

namespace {

// One value serves as "no key", "no position", "not found" in the key table and "no light" in
// LightKind.
constexpr u32 kNone = 0xFFFFFFFFu;


bool ValidKey(u32 key) { return key != 0 && key != kNone; }

// Bounded little-endian reads over one file. Fields that speed-mode streams
// leave out are skipped there; reading past the end marks the file bad.
struct Reader {
  const u8* p;
  const u8* end;
  bool speed;
  // Stays false once cleared, so a caller can do a whole run of reads and test it once at the end.
  bool ok = true;

  bool Need(u32 n) {
    if (static_cast<size_t>(end - p) < n) {
      ok = false;
      // Moving to the end makes every later non-empty read fail too, so no field is taken from a
      // wrong offset after a short one.
      p = end;
      return false;
    }
    return true;
  }
  u32 U32() {
    // A missing word reads as 0, just like a stored 0; only ok tells them apart.
    if (!Need(4)) return 0;
    // Assembled byte by byte, so neither the alignment of p nor the byte order of the machine
    // matters.
    u32 v = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
            static_cast<u32>(p[3]) << 24;
    p += 4;
    return v;
  }
  float F32() {
    u32 w = U32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  // A field absent from speed-mode streams.
  void SkipAbsent(u32 n) {
    // In speed mode the position stays put, because the next field follows directly in the stream.
    if (!speed && Need(n)) p += n;
  }
  void Bytes(void* out, u32 n) {
    if (!Need(n)) {
      // The output is cleared on failure so that the caller's buffer holds no uninitialised bytes.
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, p, n);
    p += n;
  }
};

Reader Open(u32 position) {
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  // A failed read becomes an empty range: the first field read clears ok, and EntryCount gives 0.
  if (!data) length = 0;
  return Reader{data, data + length, LOA_IsSpeedMode()};
}

// Number of key entries of a key-list file (8 bytes each in the plain
// layout, 4 in speed mode).
constexpr u32 kMaxInitialObjects = 0x10000;

// Counts from the current position, so it must be called before the first NextEntry. A partial
// entry at the end is dropped: 20 bytes give 2 entries in the plain layout and 5 in speed mode.
u32 EntryCount(const Reader& r) { return static_cast<u32>(r.end - r.p) / (r.speed ? 4u : 8u); }
u32 NextEntry(Reader& r) {
  u32 key = r.U32();
  // The second word of a plain entry is read only to step over it.
  if (!r.speed) r.U32();
  return key;
}

bool KeyInBigfile(u32 key) { return LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable) != kNone; }

u32 LightKind(OBJ_tdst_GameObject* object) {
  // Every part is checked before it is followed, so callers may pass null; the answer is then
  // kNone, which equals neither light kind they compare with.
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !object->pst_Behaviour) return kNone;
  GRO_tdst_Object* light = object->pst_Behaviour->pst_Light.get();
  return light ? LIGHT_GetKind(light) : kNone;
}

// Whether the visual's material asks for draw-mask bit 0x10000: bit 7 of
// its flag word, on the material itself or, for a multi-material, on any
// sub-material that an element of the geometry uses.
bool MaterialAsksDrawBit(GRO_tdst_Object* material, GRO_tdst_Object* graphic) {
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_SingleMaterial)
    return reinterpret_cast<GRO_tdst_SingleMaterial*>(material)->ul_MatFlags & 0x80u;
  // A multi-material can only be judged against a geometry, whose elements say which sub-materials
  // are in use. With another graphic type, such as a LOD switch, the answer is false.
  if (type != GRO_Cl_MultiMaterial || GRO_GetTypeOf(graphic) != GRO_Cl_Geometry) return false;
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(graphic);
  const GRO_tdst_Element* elements = g->dst_Element.get();
  for (i32 e = 0; elements && e < g->l_NbElements; ++e) {
    GRO_tdst_SingleMaterial* sub = GRO_MultiMaterialGetSub(multi, elements[e].l_MaterialId);
    // Ids without a sub-material are passed over, and a sub-material that is not a single material
    // is not searched further.
    if (sub && GRO_GetTypeOf(&sub->st_Header) == GRO_Cl_SingleMaterial && (sub->ul_MatFlags & 0x80u)) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loader callbacks.

void* WOR_LoadWorldFile(u32 position) {
  WOR_tdst_World* world = WOR_World_New();
  world->ul_Key = LOA_GetCurrentKey();
  Reader r = Open(position);
  const u32 tag = r.U32();
  const u32 version = r.U32();
  // Tag and version are tested before any other field, since the layout read below holds for this
  // version alone.
  if (!r.ok || tag != WOR_C_WowTag || version != WOR_C_WowVersion) {
    MEM_Free(world);
    return nullptr;
  }
  // The reads follow the file order exactly, skips included. They go into locals, so a file found
  // too short has queued no request and left no half-filled world behind.
  const u32 objectCount = r.U32();
  r.SkipAbsent(4);
  char name[60];
  r.Bytes(name, 60);
  const u32 soundFilterKey = r.U32();
  MATH_tdst_Matrix matrix;
  for (int i = 0; i < 16; ++i) MATH_pf_Floats(&matrix)[i] = r.F32();
  matrix.lType = r.U32();
  const float fov = r.F32();
  const u32 worldWord = r.U32();
  r.SkipAbsent(4);
  const i32 sizeThreshold = static_cast<i32>(r.U32());
  r.SkipAbsent(36);
  r.SkipAbsent(4);
  r.SkipAbsent(4);
  const u32 gridA = r.U32();
  const u32 gridB = r.U32();
  const u32 objectListKey = r.U32();
  const u32 networkKey = r.U32();
  const u32 textKey = r.U32();
  // This single test covers all the reads above, because ok cannot become true again.
  if (!r.ok) {
    LOG_Printf("[Error] WOR_LoadWorldFile() - world file 0x%08X is too short\n", world->ul_Key);
    MEM_Free(world);
    return nullptr;
  }

  // The count only sizes the object table up front (it grows as objects
  // come); a damaged count must not ask for more memory than there is.
  WOR_World_Init(world, objectCount < kMaxInitialObjects ? objectCount : kMaxInitialObjects, false);
  // Keeps the count as the file gives it, even where the table was sized to the cap.
  world->ul_NbObjects = objectCount;
  std::memcpy(world->sz_Name, name, 60);
  // The stored name may fill all 60 bytes, so the last one is given up for the terminator.
  world->sz_Name[59] = 0;
  if (ValidKey(soundFilterKey))
    LOA_AddRequest(soundFilterKey, reinterpret_cast<P32<void>*>(&world->pst_SoundFilter), WOR_LoadSoundFilter, 0);
  // A matrix whose type word is not accepted is replaced by identity with a zero translation.
  if (!MATH_CheckMatrixType(&matrix)) {
    MATH_SetIdentityMatrix(&matrix);
    matrix.T = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  }
  world->st_Matrix = matrix;
  world->dst_View[0].f_FieldOfView = fov;
  world->ul_WorldWord = worldWord;
  // Values outside 0 to 255 become 0: 255 is kept, while 256 and -1 both give 0.
  world->l_SizeThreshold = (sizeThreshold < 0 || sizeThreshold > 255) ? 0 : sizeThreshold;
  // Must come after WOR_World_Init and before the object list is loaded, because
  // WOR_LoadObjectList adds to this world's table.
  WOR_gpst_LoadingWorld = world;
  // The second grid key wins when it is valid; the first is only the fallback.
  const u32 gridKey = ValidKey(gridB) ? gridB : gridA;
  if (ValidKey(gridKey))
    LOA_AddRequest(gridKey, LOA_Slot(&world->pst_AllGrids), GRID_LoadGroup, 0x11);
  // There is no result slot, as the list has no structure of its own: its callback fills the
  // world's object table and returns null.
  LOA_AddRequest(objectListKey, nullptr, WOR_LoadObjectList, LOA_kMustExist | LOA_kNoRegister);
  // The callback has to run even for a list that is already in memory, so that it can count this
  // world as a further user.
  if (ValidKey(networkKey))
    LOA_AddRequest(networkKey, reinterpret_cast<P32<void>*>(&world->pst_Networks), WOR_LoadNetworkList,
                   LOA_kCallWhenLoaded);
  world->ul_TextKey = kNone;
  if (ValidKey(textKey) && KeyInBigfile(textKey)) world->ul_TextKey = textKey;
  WOR_gul_CurrentTextKey = world->ul_TextKey;
  return world;
}

void* WOR_LoadObjectList(u32 position) {
  Reader r = Open(position);
  WOR_tdst_World* world = WOR_gpst_LoadingWorld;
  if (!world) return nullptr;
  const u32 count = EntryCount(r);
  TAB_tdst_Table* table = &world->st_AllObjects;
  // Room for every entry up front: the requests point into the table, which
  // must not move until they are resolved.
  const u32 used = static_cast<u32>(TAB_pst_KeyNext(table) - TAB_pst_KeyBase(table));
  TAB_KeyTable_Resize(table, used + count);
  for (u32 i = 0; i < count; ++i) {
    const u32 key = NextEntry(r);
    // An empty entry takes no slot, so fewer slots may be used than were reserved.
    if (!key) continue;
    TAB_KeyTable_Add(table, 0, 0);
    TAB_tdst_KeyElem* element = TAB_pst_KeyNext(table) - 1;
    // The request's target is the element's key field, so once resolved that field holds the
    // object pointer instead of a key.
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&element->ul_Key), OBJ_LoadGaoFile, 0);
  }
  return nullptr;
}

void* WOR_LoadSoundFilter(u32 position) {
  Reader r = Open(position);
  const u32 count = EntryCount(r);
  // An empty file gives the world no filter, which WOR_IsSoundAllowed treats as "everything
  // allowed".
  if (!count) return nullptr;
  auto* list = static_cast<WOR_tdst_IdList*>(MEM_AllocZeroed(sizeof(WOR_tdst_IdList)));
  list->ul_Count = count;
  list->pul_Keys = static_cast<u32*>(MEM_AllocZeroed(count * 4));
  // The file order is kept, and WOR_IdList_Contains relies on it being ascending.
  for (u32 i = 0; i < count; ++i) list->pul_Keys[i] = NextEntry(r);
  return list;
}

void* WOR_LoadNetworkList(u32 position) {
  // A list already loaded for another world is shared with this one.
  void* loaded = LOA_PosToAddress(position);
  if (loaded != LOA_NoAddress() && loaded) {
    auto* shared = static_cast<WOR_tdst_NetworkList*>(loaded);
    // Each count taken here is given back by WOR_FreeNetworkList or by a merge in WOR_World_Load.
    ++shared->ul_RefCount;
    return shared;
  }
  Reader r = Open(position);
  const u32 entries = EntryCount(r);
  auto* list = static_cast<WOR_tdst_NetworkList*>(MEM_AllocZeroed(sizeof(WOR_tdst_NetworkList)));
  list->ul_RefCount = 1;
  // Sized for all entries, zero keys included, because the requests below point into the array and
  // it must not move.
  if (entries) list->ppst_Networks = static_cast<P32<WOR_tdst_Network>*>(MEM_AllocZeroed(entries * 4));
  u32 n = 0;
  for (u32 i = 0; i < entries; ++i) {
    const u32 key = NextEntry(r);
    if (!key) continue;
    // Slots are filled without gaps: keys A, 0, B go to slots 0 and 1, and the count becomes 2.
    // The slot itself stays empty until the request is resolved.
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&list->ppst_Networks[n]), WOR_LoadNetwork, LOA_kMustExist);
    ++n;
  }
  list->ul_Count = n;
  if (!n) {
    MEM_Free(list->ppst_Networks);
    list->ppst_Networks = nullptr;
  }
  return list;
}

void* WOR_LoadNetwork(u32 position) {
  Reader r = Open(position);
  const u32 rootKey = r.U32();
  const u32 flags = r.U32();
  if (!r.ok) {
    LOG_Printf("[Error] WOR_LoadNetwork() - network file 0x%08X is too short\n", LOA_GetCurrentKey());
    return nullptr;
  }
  auto* network = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
  network->ul_Flags = flags;
  if (ValidKey(rootKey))
    LOA_AddRequest(rootKey, reinterpret_cast<P32<void>*>(&network->pst_Root), OBJ_LoadGaoFile, 0);
  return network;
}

// ---------------------------------------------------------------------------
// Freeing.

void WOR_FreeNetworkList(WOR_tdst_NetworkList* list) {
  if (!list) return;
  // With two users the first call only lowers the count from 2 to 1; the second frees the list and
  // its networks.
  if (list->ul_RefCount > 1) {
    --list->ul_RefCount;
    return;
  }
  if (list->ppst_Networks) {
    for (u32 i = 0; i < list->ul_Count; ++i) {
      WOR_tdst_Network* network = list->ppst_Networks[i].get();
      if (!network) continue;
      // The loader must forget the address before the memory goes, or a later lookup would hand
      // out a dangling pointer. The root object is not freed here.
      LOA_DeleteAddress(network);
      MEM_Free(network);
    }
    MEM_Free(list->ppst_Networks);
  }
  // The next world naming this list's key loads it anew.
  LOA_DeleteAddress(list);
  MEM_Free(list);
}

// ---------------------------------------------------------------------------
// Merging.

WOR_tdst_World* WOR_World_Load(u32 key, WOR_tdst_World* container, bool bReinit) {
  LOG_DebugPrintf("\nLoading world: 0x%08X", key);
  if (key == kNone) return nullptr;
  const u32 position = BIG_KeyToPos(key);
  if (position != kNone) {
    void* loaded = LOA_PosToAddress(position);
    // A file already in memory is returned as it is: nothing is prepared or merged again, and the
    // container argument is not used.
    if (loaded != LOA_NoAddress()) {
      LOA_tdpfnLoader kind = LOA_KindOf(position);
      if (kind && kind != WOR_LoadWorldFile) {
        LOG_Printf("[Error] WOR_World_Load() - file %08x is loaded as another kind of file\n", key);
        return nullptr;
      }
      return static_cast<WOR_tdst_World*>(loaded);
    }
  }

  static P32<void> s_loadedWorld;
  // Cleared first, so that a failed load reads as null and not as the world of an earlier call.
  s_loadedWorld = nullptr;
  LOA_AddRequest(key, &s_loadedWorld, WOR_LoadWorldFile, 0);
  LOA_Resolve();
  // The pointer is only meaningful while the requests are being resolved; the world may be freed
  // by the merge below.
  WOR_gpst_LoadingWorld = nullptr;
  WOR_tdst_World* world = static_cast<WOR_tdst_World*>(s_loadedWorld.get());
  if (!world) return nullptr;

  WOR_MarkAllReady(world);
  // The loaded objects' AI instances: model relocated, variables given.
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) || !o->pst_Behaviour) continue;
    if (AI_tdst_Instance* instance = o->pst_Behaviour->pst_AIInstance.get()) {
      AI_InitLoadedInstance(instance);
      AI_ReinitInstance(instance, 0);
    }
  }
  // Without a container the loaded world is its own, and the merge steps are skipped.
  if (!container) container = world;
  const bool merge = container != world;
  if (merge) {
    // The mark tells shared objects from new ones. If the container holds A and B and the loaded
    // world lists B and C, then C is prepared, B is only reinitialised in the merge, and A just
    // loses its mark at the end.
    for (u32 i = 0; i < WOR_World_ObjectCount(container); ++i)
      if (OBJ_tdst_GameObject* o = WOR_World_GetObject(container, i)) o->uc_Marks |= OBJ_C_Mark_Merging;
    container->ul_WorldWord = world->ul_WorldWord;
    container->l_SizeThreshold = world->l_SizeThreshold;
  }

  // The slots of the loaded world's table (used and holes): preparing an
  // object may not add to this table, whose size is read each step.
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o || (o->uc_Marks & OBJ_C_Mark_Merging)) continue;
    WOR_gpst_CurrentWorld = container;
    // The container is passed, not the loaded world, so that new objects are added to the world
    // that survives a merge.
    WOR_PrepareObject(container, o, bReinit, true);
    cLoader::YieldToLoader("WOR_World_Load", 1, 0);
  }

  if (merge) {
    for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
      if (!o) continue;
      if (o->uc_Marks & OBJ_C_Mark_Merging) OBJ_Reinit(o, 14);
      o->uc_Marks &= static_cast<u8>(~OBJ_C_Mark_Merging);
      WOR_AddToAllObjects(container, o);
    }
    // Objects of the container that the loaded world did not list.
    for (u32 i = 0; i < WOR_World_ObjectCount(container); ++i)
      if (OBJ_tdst_GameObject* o = WOR_World_GetObject(container, i))
        o->uc_Marks &= static_cast<u8>(~OBJ_C_Mark_Merging);
    container->st_Matrix = world->st_Matrix;

    // Waypoint networks.
    WOR_tdst_NetworkList* mine = container->pst_Networks.get();
    WOR_tdst_NetworkList* theirs = world->pst_Networks.get();
    if (!mine) {
      container->pst_Networks = theirs;
      // Cleared so that the list has one owner when the loaded world is freed.
      world->pst_Networks = nullptr;
    } else {
      // Bit 0x4 goes on the networks the container held before this merge. This must run before
      // the arrays are joined, or the new networks would get it too.
      for (u32 i = 0; i < mine->ul_Count; ++i)
        if (WOR_tdst_Network* n = mine->ppst_Networks[i].get()) n->ul_Flags |= 0x4;
      if (theirs) {
        const u32 total = mine->ul_Count + theirs->ul_Count;
        if (total) {
          auto* all = static_cast<P32<WOR_tdst_Network>*>(MEM_AllocZeroed(total * 4));
          for (u32 i = 0; i < mine->ul_Count; ++i) all[i] = mine->ppst_Networks[i];
          // The container's networks keep their indices and the new ones follow: with 3 and 2
          // networks, the new ones land at 3 and 4 of 5.
          for (u32 i = 0; i < theirs->ul_Count; ++i) all[mine->ul_Count + i] = theirs->ppst_Networks[i];
          MEM_Free(mine->ppst_Networks);
          mine->ppst_Networks = all;
          mine->ul_Count = total;
        }
        // Forgotten by the loader as WOR_FreeNetworkList does: the next
        // world naming this key loads it anew. A list another world holds
        // too stays with that world.
        if (theirs->ul_RefCount > 1) {
          --theirs->ul_RefCount;
        } else {
          // Only the list and its array are freed. The networks live on, as the container's array
          // now points to them.
          LOA_DeleteAddress(theirs);
          MEM_Free(theirs->ppst_Networks);
          MEM_Free(theirs);
        }
        world->pst_Networks = nullptr;
      }
    }
  }

  if (world->pst_AllGrids) {
    GRID_AddGroupGrids(world->pst_AllGrids);
    if (merge) {
      // The container keeps the group and releases its grids at its close;
      // when it has one already, the grids stay registered on their own.
      if (!container->pst_AllGrids) {
        container->pst_AllGrids = world->pst_AllGrids;
        world->pst_AllGrids = nullptr;
      } else {
        GRID_ClearGroup(world);
      }
    }
  }

  TEX_UploadAll(GDI_gpst_CurrentDisplayData, container);

  if (merge) {
    std::memcpy(container->sz_Name, world->sz_Name, sizeof(container->sz_Name));
    // The objects now belong to the container, so the table goes before the world is freed and its
    // teardown finds no objects in it.
    TAB_Table_Destroy(&world->st_AllObjects);
    WOR_FreeWorld(world);
    // From here on the file's position leads to the container, so loading the same key again
    // returns the container through the early exit above.
    if (position != kNone) LOA_AddAddress(position, container);
  }
  return container;
}

// ---------------------------------------------------------------------------
// Per-object preparation.

void WOR_PrepareObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, bool bReinit, bool bActivate) {
  // Comes first because a chain of fathers that loops back on itself would keep a walk up the
  // hierarchy from ending.
  OBJ_BreakFatherCycle(object);
  OBJ_ResetToInitial(object);
  ANI_ResolveMatrixRefs(object);
  if (object->ul_IdentityFlags & (OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
    COL_ActivateCollision(object);
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ANI_InitAtWorldLoad(object);
  if (bActivate) WOR_ActivateLoadedObject(world, object, true);
  // Runs last, so that initialisation sees the object reset, with its collision and animation set
  // up and, if asked for, active in the world.
  if (bReinit) OBJ_InitObject(object);
}

void WOR_ActivateLoadedObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, bool bInsert) {
  if (bInsert) WOR_AddObject(world, object, 0);
  // A copy taken before the group branch, which may change the object's flags; the tests below use
  // the flags as they were.
  const u32 identity = object->ul_IdentityFlags;
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();

  if (identity & OBJ_C_IdentityFlag_Group) {
    auto* group = beh ? static_cast<GRP_tdst_Group*>(beh->pst_Group.get()) : nullptr;
    if (group)
      group->ul_NbObjectsUsingMe++;
    else
      OBJ_ChangeIdentityFlags(object, identity & ~OBJ_C_IdentityFlag_Group, identity);
  }
  // Loading fills in pointers without counting them. The references to lights, graphic objects and
  // materials are counted here, so running this twice on one object would count them twice.
  if ((identity & OBJ_C_IdentityFlag_Lights) && beh && beh->pst_Light) GRO_AddRef(beh->pst_Light.get());
  if (identity & OBJ_C_IdentityFlag_Hierarchy) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
    if (h && h->pst_Father) h->pst_Father->ul_StatusFlags |= OBJ_C_StatusFlag_Father;
  }
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object)) {
    GRO_tdst_Object* go = visual->pst_GraphicObject.get();
    if (go) {
      GRO_AddRef(go);
      const i32 type = GRO_GetTypeOf(go);
      if (type != GRO_Cl_ParticleGenerator) {
        // The first reference must be a light of kind 5 and the second one of kind 3. Anything
        // else, null and non-lights included, is cleared; particle generators keep theirs
        // unchecked.
        if (LightKind(visual->pst_RefObject1.get()) != 5) visual->pst_RefObject1 = nullptr;
        if (LightKind(visual->pst_RefObject2.get()) != 3) visual->pst_RefObject2 = nullptr;
      } else {
        GRO_ParticleSourcesCreate(visual);
      }
      if (type == GRO_Cl_Geometry) {
        u32 vertexCount = 0;
        GEO_GetVertices(go, &vertexCount);
        u32* colours = visual->pul_VertexColors.get();
        // Word 0 of the colour array holds the vertex count and the colours follow from word 1, so
        // a different count means the array no longer fits the geometry.
        if (colours && colours[0] != vertexCount) {
          auto* fresh = static_cast<u32*>(MEM_AllocZeroed((vertexCount + 1) * 4));
          fresh[0] = vertexCount;
          // Copies the smaller of the two counts. With 10 stored colours and 12 vertices, 13 words
          // are allocated, 10 colours copied and the last 2 left at zero; with 12 stored and 10
          // vertices, the last 2 colours are dropped.
          std::memcpy(fresh + 1, colours + 1, 4 * (colours[0] < vertexCount ? colours[0] : vertexCount));
          MEM_Free(colours);
          visual->pul_VertexColors = fresh;
        }
      }
      if (type == GRO_Cl_Geometry || type == GRO_Cl_LODSwitch) {
        // Both bits are worked out afresh from the material and the modifiers, so their loaded
        // values do not count.
        visual->ul_DrawMask &= ~(0x80000000u | 0x10000u);
        // Bit 0x200 in the draw mask overrules the material: while it is set, 0x10000 stays clear.
        if (!(visual->ul_DrawMask & 0x200u) && MaterialAsksDrawBit(visual->pst_Material.get(), go))
          visual->ul_DrawMask |= 0x10000u;
        if (MDF_FindModifier(object, 6, true, 0)) visual->ul_DrawMask |= 0x80000000u;
      }
    } else if (visual->pul_VertexColors) {
      // Without a graphic object there are no vertices for the colours to belong to.
      MEM_Free(visual->pul_VertexColors.get());
      visual->pul_VertexColors = nullptr;
    }
    if (visual->pst_Material) GRO_AddRefObject(visual->pst_Material.get());
    // Cleared only after the graphic object and the material have been counted.
    visual->uc_VisualFlags &= static_cast<u8>(~OBJ_C_VisualFlag_Uncounted);
  }
  // The graphic objects that type-23 modifiers hold.
  if (beh) {
    for (MDF_tdst_Modifier* m = beh->pst_Modifiers.get(); m; m = MDF_GetNext(m))
      if (MDF_GetTypeId(m) == 23)
        if (GRO_tdst_Object* g = MDF_GetGraphicObject(m)) GRO_AddRef(g);
  }
  if (identity & OBJ_C_IdentityFlag_Anims) ANI_ActivateLoaded(object);
  world->b_BroadPhaseDirty = 1;
  object->uc_Kind |= 0x04;
}

void WOR_ResolveObjectKeys(WOR_tdst_World* world) {
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) || (o->uc_Kind & 0x02)) continue;
    // Set before the object is initialised, so each object is handled once even if this method is
    // entered again meanwhile.
    o->uc_Kind |= 0x02;
    OBJ_InitObject(o);
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraData) && o->pst_Behaviour && o->pst_Behaviour->pst_ExtraData) {
      u32* refs = o->pst_Behaviour->pst_ExtraData->aul_Tail;
      for (int k = 0; k < 4; ++k) {
        // Each of the four words changes from a key to an address in place. The 0x02 mark matters
        // here, since a second pass would look up an address as if it were a key. Keys that are
        // unknown or not loaded stay as they are.
        const u32 pos = BIG_KeyToPos(refs[k]);
        if (pos == kNone) continue;
        void* address = LOA_PosToAddress(pos);
        if (address != LOA_NoAddress()) refs[k] = plat::PtrToWord(address);
      }
    }
  }
}

void WOR_ClearTemporaryRefs(WOR_tdst_World* world) {
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o) continue;
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
      // Only references flagged as temporary are dropped: 0x10 stands for the first and 0x20 for
      // the second. Unflagged ones survive.
      if (v->uc_VisualFlags & 0x10) v->pst_RefObject1 = nullptr;
      if (v->uc_VisualFlags & 0x20) v->pst_RefObject2 = nullptr;
    }
    // The animation part's references, flagged the same way in its display
    // flags, and its handle.
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o)) {
      if (a->uc_DisplayFlags & 0x10) a->pst_RefObject1 = nullptr;
      if (a->uc_DisplayFlags & 0x20) a->pst_RefObject2 = nullptr;
      // The handle is given back to the loader before the slot is cleared, as its value would be
      // lost otherwise.
      if (a->h_Handle) LOA_ReleaseHandle(a->h_Handle.get());
      a->h_Handle = nullptr;
    }
  }
}

// ---------------------------------------------------------------------------
// Sound filter.

namespace {

// The filter WOR_GetSoundFilter answered last, and the game time it was
// answered for.
WOR_tdst_IdList* g_soundFilter = nullptr;
float g_soundFilterTime = 0.0f;
// Tells "not answered yet" from an answer given at game time 0.
bool g_soundFilterTimed = false;

}  // namespace

WOR_tdst_World* WOR_HeroReportWorld(WOR_tdst_World* world, OBJ_tdst_GameObject* hero) {
  if (!world || !hero || !world->dst_Reports) return nullptr;
  // The report count is limited to WOR_C_ReportCount, the bound used for the array.
  const i32 n = world->l_NbReports < static_cast<i32>(WOR_C_ReportCount) ? world->l_NbReports
                                                                         : static_cast<i32>(WOR_C_ReportCount);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (!(r.ul_Flags & 0x40)) continue;
    OBJ_tdst_GameObject* other = nullptr;
    // The hero may be on either side of a report, so the other side is taken as the touched
    // object.
    if (r.pst_A.get() == hero)
      other = r.pst_B.get();
    else if (r.pst_B.get() == hero)
      other = r.pst_A.get();
    else
      continue;
    // The first flagged report that names the hero decides, even when it leads to no world; later
    // reports are not looked at.
    return other ? other->pst_World.get() : nullptr;
  }
  return nullptr;
}

WOR_tdst_IdList* WOR_GetSoundFilter() {
  // The stored time is a plain copy of the game time, so exact comparison works and repeated calls
  // within one step skip the search.
  if (g_soundFilterTimed && g_soundFilterTime == ENG_gf_GameTime) return g_soundFilter;
  OBJ_tdst_GameObject* hero = OBJ_gpst_MainActor;
  if (hero) {
    // When no world is found, the previous filter stays in force and the time is not updated, so
    // the next call searches again.
    if (WOR_tdst_World* other = WOR_HeroReportWorld(WOR_gpst_CurrentWorld, hero)) {
      // The world found may have no filter; null is then cached as a valid answer.
      g_soundFilter = other->pst_SoundFilter.get();
      g_soundFilterTime = ENG_gf_GameTime;
      g_soundFilterTimed = true;
    }
  }
  return g_soundFilter;
}

void WOR_ForgetSoundFilter() {
  g_soundFilter = nullptr;
  g_soundFilterTimed = false;
}

void WOR_FreeSoundFilter(P32<WOR_tdst_IdList>* slot) {
  WOR_tdst_IdList* list = slot->get();
  if (!list) return;
  // The cached answer must not outlive its list.
  if (g_soundFilter == list) WOR_ForgetSoundFilter();
  // The loader forgets the list before it is freed, so a later request for its key reads the file
  // again.
  LOA_DeleteAddress(list);
  MEM_Free(list->pul_Keys);
  MEM_Free(list);
  *slot = nullptr;
}

i32 WOR_IdList_Contains(const WOR_tdst_IdList* list, u32 key) {
  // A missing list contains nothing.
  if (!list) return 0;
  // Searches the half-open range from lo to hi, so an empty list ends at once. With keys 10, 20,
  // 30, 40, looking for 20 tests index 2 (30), sets hi to 2, then finds it at index 1.
  u32 lo = 0, hi = list->ul_Count;
  while (lo < hi) {
    // Written this way so that the sum of lo and hi cannot overflow.
    const u32 mid = lo + (hi - lo) / 2;
    const u32 k = list->pul_Keys[mid];
    if (k == key) return 1;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

// The filter is a list of exclusions: a listed key gives 0, while an unlisted key or a missing
// filter gives 1.
i32 WOR_IsSoundAllowed(u32 worldKey) { return WOR_IdList_Contains(WOR_GetSoundFilter(), worldKey) ? 0 : 1; }
