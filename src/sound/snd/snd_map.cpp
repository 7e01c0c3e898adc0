/*
 * Loads sound maps from the maps file and, in a localised project, from its localised twin, and
 * answers lookups of their events and resources by handle. Four slots, indexed by fix and by
 * localised, hold what is loaded. A load finds the map's name in the cached table, reads and
 * parses its block, creates the resources that need no sub-block, then loads submap -1, the submap
 * fix, which fills in the others. One further submap can be swapped in afterwards. The map fix has
 * to be loaded before the normal map and unloaded after it, and SND_fn_vInitMapMode has to run
 * before either.
 */
#include "sound/snd/snd_map.h"

#include <cstring>
#include <string>
#include <vector>

#include "sound/sndi/sndi.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_data.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_system.h"

namespace {

// Stands for no map, no submap and an empty handle alike. It cannot be -1, since that is the id of
// the submap fix.
constexpr i32 kNone = -2;

// Stored in the file as four words followed by the name. A nonzero fix sends the map to the fix
// slots.
struct MapDesc {
  u32 fix;
  u32 id;
  u32 offset;
  u32 size;
  char name[36];
};

// FindDesc hands out pointers into descs, so they end with DropCaches.
struct Cache {
  bool loaded = false;
  std::vector<MapDesc> descs;
};

// One allocated sub-block. The kind is kept because SND_fn_vFreeSubBlock needs it again, and size
// is the allocated size, which may exceed what was read from the file.
struct Mem {
  u32 kind;
  u8* memory;
  u32 size;
};

// Both pointers lead into the slot's block, so a SubMap must not outlive it.
struct SubMap {
  i32 id;
  const u8* refs;
  u32 refCount;
  const u8* blocks;
  u32 blockCount;
};

// One loaded map. The slot frees block, events and res on unload, while descs, extra and the
// submap tables merely point into block. loadedId is set last in a load, so a slot that failed
// halfway still counts as empty.
struct Slot {
  i32 loadedId = kNone;
  i32 currentSub = kNone;
  i32 subFixLoaded = 0;
  u8* block = nullptr;
  u32 size = 0;
  SND_tdst_Event* events = nullptr;
  u32 eventCount = 0;
  const u8* descs = nullptr;
  u32 resCount = 0;
  SND_tdst_ToolRes* res = nullptr;
  std::vector<SubMap> submaps;
  const u8* extra = nullptr;
  u32 extraSize = 0;
  std::vector<Mem> fixBlocks;
  std::vector<Mem> curBlocks;
  MapDesc desc{};
};

// The loaded flags and names describe a whole set, that is the normal slot together with its
// localised twin.
struct MapState {
  i32 initialised = 0;
  Slot sets[2][2];  // [fix][localised]
  Cache caches[2];  // [localised]
  std::string mapName, fixName;
  bool mapLoaded = false, fixLoaded = false;
  u32 reads = 0;
};
MapState g_Maps;

// The section has to allow re-entry by the same thread: SND_fn_bCloseMapMode, for one, holds it
// while calling SND_fn_bUnloadCurrentMap, which takes it again.
struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sndldmap"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

void Err(i32 code, const char* text) { SND_fn_vDisplayError(code, text); }

// Position 5 is the letter after the dot, so MAPS.SM0 turns into MAPS.LM0.
SndHandle OpenMaps(bool localised) {
  char name[16] = "MAPS.SM0";
  if (localised) name[5] = 'L';
  char path[256];
  SND_fn_vResolveFileName(name, path, sizeof path);
  return SND_fn_hOpenFileReadSnd(path);
}

void DropCaches() {
  for (Cache& c : g_Maps.caches) c = Cache{};
}

// Reads the table of maps once and keeps it. Every failure after opening leaves the loop by break
// or with ok false, so the file is closed in one place and the cache is emptied, which makes the
// next call try again.
bool LoadCache(bool localised) {
  Cache& c = g_Maps.caches[localised ? 1 : 0];
  if (c.loaded) return true;
  SndHandle f = OpenMaps(localised);
  if (f == SND_C_NoFile) {
    Err(SND_E_OpenFile, SND_fn_szFormatSnd("ERROR: Cannot open maps file %s.", localised ? "MAPS.LM0" : "MAPS.SM0"));
    return false;
  }
  bool ok = false;
  do {
    u8 h[SND_C_MapsHeaderSize];
    if (SND_fn_ulReadFileSnd(f, sizeof h, h) != sizeof h) {
      Err(SND_E_ReadFile, SND_fn_szFormatSnd("ERROR: Error reading, project file is corrupted %s.",
                                             localised ? "MAPS.LM0" : "MAPS.SM0"));
      break;
    }
    if (SND_fn_ulReadLe32(h) != SND_C_DataVersion) {
      Err(SND_E_ReadFile, "ERROR: Invalid Maps BigFile version number.");
      break;
    }
    const u32 offset = SND_fn_ulReadLe32(h + 4), count = SND_fn_ulReadLe32(h + 8);
    // Seeking to the end gives the file size, against which the table is checked in 64 bits.
    // Offsets above 0x7FFFFFFF are refused because the seek takes a signed 32-bit value.
    const u32 end = SND_fn_ulSeekFileSnd(f, 0, 2);
    // The table must lie inside the file.
    if (offset > 0x7FFFFFFFu || u64{offset} + u64{count} * SND_C_MapDescSize > end ||
        SND_fn_ulSeekFileSnd(f, static_cast<i32>(offset), 0) != offset) {
      Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
      break;
    }
    // The count was checked against the file size above, so a damaged header cannot ask for more
    // memory than the file is long.
    std::vector<u8> raw(u64{count} * SND_C_MapDescSize);
    if (count && SND_fn_ulReadFileSnd(f, static_cast<u32>(raw.size()), raw.data()) != raw.size()) {
      Err(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
      break;
    }
    c.descs.resize(count);
    ok = true;
    for (u32 i = 0; i < count; ++i) {
      const u8* r = raw.data() + u64{i} * SND_C_MapDescSize;
      MapDesc& d = c.descs[i];
      d.fix = SND_fn_ulReadLe32(r);
      d.id = SND_fn_ulReadLe32(r + 4);
      d.offset = SND_fn_ulReadLe32(r + 8);
      d.size = SND_fn_ulReadLe32(r + 12);
      std::memcpy(d.name, r + 16, 36);
      // FindDesc compares the name as a C string, so a terminator has to lie within its 36 bytes.
      // One bad entry discards the whole table.
      if (!std::memchr(d.name, 0, 36)) {
        Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
        ok = false;
      }
    }
  } while (false);
  SND_fn_vCloseFileSnd(f);
  if (!ok) c = Cache{};
  else c.loaded = true;
  return ok;
}

// The first match wins if a name occurs twice. The pointer leads into the cache, so it is good
// until the caches are dropped.
const MapDesc* FindDesc(const char* name, bool localised) {
  if (!LoadCache(localised)) {
    Err(SND_E_Warning, "ERROR: Cannot get Map description, Maps description list is invalid.");
    return nullptr;
  }
  for (const MapDesc& d : g_Maps.caches[localised ? 1 : 0].descs)
    if (SND_fn_lStriCmp(d.name, name) == 0) return &d;
  return nullptr;
}

// The low 16 bits are the index and two flag bits choose the slot; with neither flag set, a handle
// ending in 0x0005 means entry 5 of the normal map. The index is not checked here, so callers
// compare it with resCount or eventCount. An empty handle would give index 65534.
Slot* SlotOfHandle(u32 h, u32* index) {
  *index = h & 0xFFFF;
  return &g_Maps.sets[(h & SND_C_MapHandleFix) ? 1 : 0][(h & SND_C_MapHandleLocalised) ? 1 : 0];
}

// The sum is taken in 64 bits. Offset 0xFFFFFFF0 with 0x20 bytes gives 0x100000010 and is refused,
// where 32 bits would wrap round to 0x10 and pass.
bool InBlock(u32 offset, u64 count, u64 size, u32 blockSize) { return u64{offset} + count * size <= blockSize; }

// With keepBuffer the block and its size stay in the slot, for a caller that still owns the buffer
// or wants to load into it again. Submap state and sub-blocks are not touched, so those have to be
// unloaded first.
void ClearSlotData(Slot* s, bool keepBuffer) {
  SND_fn_vFreeSnd(s->events);
  s->events = nullptr;
  s->eventCount = 0;
  SND_fn_vFreeSnd(s->res);
  s->res = nullptr;
  s->resCount = 0;
  s->descs = nullptr;
  s->submaps.clear();
  s->extra = nullptr;
  s->extraSize = 0;
  if (!keepBuffer) SND_fn_vFreeSnd(s->block);
  if (!keepBuffer) s->block = nullptr;
  if (!keepBuffer) s->size = 0;
}

// Parses the map block's tables into the slot: false when one lies outside.
bool ParseBlock(Slot* s) {
  const u8* b = s->block;
  const u32 n = s->size;
  // Must come before the header words are read, as w does no checking of its own.
  if (n < SND_C_MapDataHeaderSize) return false;
  auto w = [b](u32 off) { return SND_fn_ulReadLe32(b + off); };
  const u32 evOff = w(4), evCount = w(8), resOff = w(12), resCount = w(16), subOff = w(20), subCount = w(24),
            extraOff = w(28), extraSize = w(32);
  if ((evCount && !InBlock(evOff, evCount, SND_C_EventRecordSize, n)) ||
      (resCount && !InBlock(resOff, resCount, SND_C_ResDescSize, n)) ||
      (subCount && !InBlock(subOff, subCount, SND_C_SubMapSize, n)) || (extraSize && !InBlock(extraOff, 1, extraSize, n)))
    return false;
  // The offsets inside a submap entry count from the start of the submap table, not of the block.
  // With a block of 1000 bytes and the table at 600, 400 bytes remain, so a list of 32 bytes at
  // offset 380 would end at 412 and is refused. The subtraction cannot wrap, because the table was
  // found to lie inside the block.
  const u32 subSpace = subCount ? n - subOff : 0;
  for (u32 i = 0; i < subCount; ++i) {
    const u8* r = b + subOff + u64{i} * SND_C_SubMapSize;
    SubMap m{static_cast<i32>(SND_fn_ulReadLe32(r)), nullptr, SND_fn_ulReadLe32(r + 8), nullptr,
             SND_fn_ulReadLe32(r + 16)};
    const u32 refsOff = SND_fn_ulReadLe32(r + 4), blocksOff = SND_fn_ulReadLe32(r + 12);
    if ((m.refCount && !InBlock(refsOff, m.refCount, SND_C_ResRefSize, subSpace)) ||
        (m.blockCount && !InBlock(blocksOff, m.blockCount, SND_C_SubBlockEntrySize, subSpace)))
      return false;
    m.refs = m.refCount ? b + subOff + refsOff : nullptr;
    m.blocks = m.blockCount ? b + subOff + blocksOff : nullptr;
    s->submaps.push_back(m);
  }
  s->eventCount = evCount;
  // Nothing is allocated until all tables have passed, so the early returns leave no memory
  // behind. Those checks also bound evCount by the block size, which keeps this 32-bit product
  // from overflowing.
  s->events = evCount ? static_cast<SND_tdst_Event*>(SND_fn_pvMallocSnd(evCount * SND_C_EventRecordSize)) : nullptr;
  for (u32 i = 0; i < evCount; ++i)
    SND_fn_vReadEventRecord(b + evOff + u64{i} * SND_C_EventRecordSize, &s->events[i]);
  s->resCount = resCount;
  s->descs = resCount ? b + resOff : nullptr;
  s->res = resCount ? static_cast<SND_tdst_ToolRes*>(SND_fn_pvMallocSnd(resCount * sizeof(SND_tdst_ToolRes))) : nullptr;
  if (resCount) std::memset(s->res, 0, resCount * sizeof(SND_tdst_ToolRes));
  for (u32 i = 0; i < resCount; ++i) {
    s->res[i].ul_Id = SND_fn_ulReadLe32(s->descs + u64{i} * SND_C_ResDescSize);
    s->res[i].l_InstanceLimit = -1;
  }
  s->extra = extraSize ? b + extraOff : nullptr;
  s->extraSize = extraSize;
  return true;
}

// Decides which stage owns a resource. Samples and multitracks that are not streamed live in
// sub-blocks, so LoadSubMap creates them and UnloadSubMap removes them; the others are created
// with the map and stay until it goes.
bool KeptInMemory(const u8* desc) {
  const u32 kind = SND_fn_ulReadLe32(desc + 4);
  return (kind == SND_C_ResSample || kind == SND_C_ResMultiTrack) && !SND_fn_bDescStreamed(desc);
}

// The id packs the group in its high half and the resource in its low half: 0x00030007 is resource
// 7 of group 3.
void ResourceFailed(u32 id) {
  Err(SND_E_Warning, SND_fn_szFormatSnd("ERROR: Resource %d from the group %d cannot be loaded.", id & 0xFFFF, id >> 16));
}

// Fills an empty slot from the file. A resource that cannot be created is only reported, and the
// map still counts as loaded; a bad block fails the call. A buffer that was taken becomes the
// slot's block and is later freed with SND_fn_vFreeSnd unless the unload is told to keep it, so it
// has to come from the matching allocator.
bool LoadMapData(const MapDesc& d, bool localised, u8* buffer, u32 size) {
  Slot* s = &g_Maps.sets[d.fix ? 1 : 0][localised ? 1 : 0];
  if (d.fix && s->loadedId != kNone) {
    Err(SND_E_Warning, "ERROR: Map fix is already loaded.");
    return false;
  }
  if (s->loadedId != kNone) {
    Err(SND_E_Warning, "ERROR: A map is already loaded, cannot load more than one map at a time.");
    return false;
  }
  // The caller's buffer is used only if its size matches exactly; otherwise it is left alone and a
  // new block is allocated.
  const bool given = buffer && size == d.size;
  SndHandle f = OpenMaps(localised);
  if (f == SND_C_NoFile) {
    Err(SND_E_OpenFile, "ERROR: Cannot open maps file.");
    return false;
  }
  // The map's data must lie inside the file before memory is taken for it.
  const u32 end = SND_fn_ulSeekFileSnd(f, 0, 2);
  if (u64{d.offset} + d.size > end) {
    Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
    SND_fn_vCloseFileSnd(f);
    return false;
  }
  s->block = given ? buffer : static_cast<u8*>(SND_fn_pvMallocSnd(d.size ? d.size : 1));
  s->size = d.size;
  // Counted before the read, so attempts that fail are included.
  ++g_Maps.reads;
  bool ok = d.offset <= 0x7FFFFFFFu && SND_fn_ulSeekFileSnd(f, static_cast<i32>(d.offset), 0) == d.offset &&
            SND_fn_ulReadFileSnd(f, d.size, s->block) == d.size && ParseBlock(s);
  if (!ok) {
    Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
    SND_fn_vCloseFileSnd(f);
    ClearSlotData(s, given);
    return false;
  }
  s->desc = d;
  for (u32 i = 0; i < s->eventCount; ++i) SND_fn_bInitBinEvent(&s->events[i], s->extra, s->extraSize);
  for (u32 i = 0; i < s->resCount; ++i) {
    const u8* desc = s->descs + u64{i} * SND_C_ResDescSize;
    // Their data is in a sub-block that has not been read yet; LoadSubMap creates them.
    if (KeptInMemory(desc)) continue;
    SND_tdst_ResSource src{desc, s->extra, s->extraSize, nullptr, 0};
    if (!SND_fn_bCreateResFromDescSnd(&src, &s->res[i])) ResourceFailed(s->res[i].ul_Id);
  }
  SND_fn_vCloseFileSnd(f);
  s->loadedId = static_cast<i32>(d.id);
  return true;
}

const SubMap* FindSubMap(const Slot* s, i32 id) {
  for (const SubMap& m : s->submaps)
    if (m.id == id) return &m;
  return nullptr;
}

void FreeBlocks(std::vector<Mem>* blocks) {
  for (Mem& m : *blocks) SND_fn_vFreeSubBlock(m.memory, m.kind);
  blocks->clear();
}

// The resource record and descriptor behind a handle.
bool ResolveRef(u32 handle, SND_tdst_ToolRes** res, const u8** desc) {
  // The slot comes from the handle itself, so a submap can refer to resources of another slot.
  u32 index;
  Slot* s = SlotOfHandle(handle, &index);
  if (!s->res || index >= s->resCount) {
    Err(SND_E_Warning, "ERROR: Cannot find block resource memory");
    return false;
  }
  *res = &s->res[index];
  if (!s->descs) {
    Err(SND_E_Warning, "ERROR: Cannot find block resource disk");
    return false;
  }
  *desc = s->descs + u64{index} * SND_C_ResDescSize;
  return true;
}

// Works in two passes: first all sub-blocks are read into memory, then the referenced resources
// are created on top of them. The submap fix keeps its blocks in a list of its own, because it
// stays while other submaps come and go. It has to be loaded before them, as a current submap
// makes this call fail. Any error undoes the whole submap.
bool LoadSubMap(i32 id, bool fix, bool localised) {
  Slot* s = &g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0];
  if (id == -1 && s->subFixLoaded) {
    Err(SND_E_Warning, "ERROR: Submap fix of map already loaded.");
    return false;
  }
  if (s->currentSub != kNone) {
    Err(SND_E_Warning, "ERROR: A SubMap is already loaded.");
    return false;
  }
  if (!s->block || s->loadedId == kNone) {
    Err(SND_E_Warning, "ERROR: Invalid Map header.");
    return false;
  }
  const SubMap* m = FindSubMap(s, id);
  // An entry with the id kNone could not be tracked, since that value in currentSub means nothing
  // is loaded.
  if (!m || id == kNone) {
    Err(SND_E_Warning, "ERROR: Cannot find SubMap.");
    return false;
  }
  std::vector<Mem>& blocks = id == -1 ? s->fixBlocks : s->curBlocks;
  SndHandle f = m->blockCount ? OpenMaps(localised) : SND_C_NoFile;
  const u32 fileSize = f != SND_C_NoFile ? SND_fn_ulSeekFileSnd(f, 0, 2) : 0;
  bool ok = true;
  for (u32 i = 0; ok && i < m->blockCount; ++i) {
    const u8* e = m->blocks + u64{i} * SND_C_SubBlockEntrySize;
    const u32 kind = SND_fn_ulReadLe32(e), alloc = SND_fn_ulReadLe32(e + 4), read = SND_fn_ulReadLe32(e + 8),
              offset = SND_fn_ulReadLe32(e + 12);
    if (f == SND_C_NoFile) {
      Err(SND_E_OpenFile, "ERROR: Cannot open maps file.");
      ok = false;
      break;
    }
    // What is read must fit in what is allocated and in the file, and no
    // sub-block needs more memory than the whole file holds.
    if (read > alloc || alloc > fileSize || u64{offset} + read > fileSize) {
      Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
      ok = false;
      break;
    }
    u8* mem = SND_fn_pAllocSubBlock(alloc, kind);
    if (!mem) {
      Err(SND_E_AllocData, "ERROR: Cannot load submap, memory allocation failed.");
      ok = false;
      break;
    }
    // Listed before the read, so that a failed read still gets the memory freed below.
    blocks.push_back({kind, mem, alloc});
    if (offset > 0x7FFFFFFFu || SND_fn_ulSeekFileSnd(f, static_cast<i32>(offset), 0) != offset ||
        SND_fn_ulReadFileSnd(f, read, mem) != read) {
      Err(SND_E_ReadFile, "ERROR: Maps file is corrupted.");
      ok = false;
    }
  }
  for (u32 i = 0; ok && i < m->refCount; ++i) {
    const u8* r = m->refs + u64{i} * SND_C_ResRefSize;
    const u32 handle = SND_fn_ulReadLe32(r), offset = SND_fn_ulReadLe32(r + 4);
    // An empty reference is skipped and is not an error.
    if (handle == static_cast<u32>(kNone)) continue;
    SND_tdst_ToolRes* res;
    const u8* desc;
    if (!ResolveRef(handle, &res, &desc)) {
      ok = false;
      break;
    }
    const u32 kind = SND_fn_ulReadLe32(desc + 4);
    if (kind != SND_C_ResSample && kind != SND_C_ResMultiTrack) continue;
    const i32 wanted = SND_fn_lSubBlockKindOfDesc(desc);
    const Mem* found = nullptr;
    // The first block of the wanted kind is taken, so a second one of the same kind would go
    // unused.
    for (const Mem& mm : blocks)
      if (static_cast<i32>(mm.kind) == wanted) {
        found = &mm;
        break;
      }
    if (!found) {
      Err(SND_E_Warning, "ERROR: Cannot find SubBlock in SubMap list.");
      ok = false;
      break;
    }
    // An offset past the block is replaced by 0 with length 0, so no pointer outside the block is
    // formed; the test below then refuses the resource. An offset of 300 in a block of 1000 leaves
    // 700 bytes.
    SND_tdst_ResSource src{desc, s->extra, s->extraSize, found->memory + (offset <= found->size ? offset : 0),
                           offset <= found->size ? found->size - offset : 0};
    if (offset > found->size || !SND_fn_bCreateResFromDescSnd(&src, res)) {
      ResourceFailed(res->ul_Id);
      ok = false;
      break;
    }
  }
  if (ok) {
    // Blocks of kind 2 are given back once the resources have been created; the others stay until
    // the submap is unloaded. The erase returns the next element, so the iterator moves on only in
    // the other branch.
    for (auto it = blocks.begin(); it != blocks.end();) {
      if (it->kind == 2) {
        SND_fn_vFreeSubBlock(it->memory, it->kind);
        it = blocks.erase(it);
      } else {
        ++it;
      }
    }
  } else {
    // Resources already created on these blocks go with them.
    for (u32 i = 0; i < m->refCount; ++i) {
      const u32 handle = SND_fn_ulReadLe32(m->refs + u64{i} * SND_C_ResRefSize);
      SND_tdst_ToolRes* res;
      const u8* desc;
      u32 index;
      Slot* owner = SlotOfHandle(handle, &index);
      // Tested ahead of ResolveRef, which would report an error for a handle that leads nowhere.
      if (handle == static_cast<u32>(kNone) || !owner->res || index >= owner->resCount) continue;
      if (ResolveRef(handle, &res, &desc) && KeptInMemory(desc) && res->l_Loaded) SND_fn_vUnLoadResBinarySnd(res);
    }
    // Has to follow the loop above, because the resources it unloads were created on this memory.
    FreeBlocks(&blocks);
  }
  if (f != SND_C_NoFile) SND_fn_vCloseFileSnd(f);
  if (!ok) return false;
  // Recorded only after full success, so a failed load leaves the slot free for another try.
  if (id == -1) s->subFixLoaded = 1;
  else s->currentSub = id;
  return true;
}

// Only asks for the stop. UnloadSubMapOfSet and StopSetSounds call SND_fn_vSynchroSound
// afterwards, before anything is unloaded.
void StopSubMapSounds(Slot* s, i32 id) {
  if (!s->block) {
    Err(SND_E_Warning, "ERROR: Cannot stop sounds of SubMap, invalid Map header.");
    return;
  }
  const SubMap* m = FindSubMap(s, id);
  if (!m) {
    Err(SND_E_Warning, "ERROR: Cannot stop sounds of SubMap, SubMap not found.");
    return;
  }
  for (u32 i = 0; i < m->refCount; ++i) {
    u32 index;
    Slot* owner = SlotOfHandle(SND_fn_ulReadLe32(m->refs + u64{i} * SND_C_ResRefSize), &index);
    if (owner->res && index < owner->resCount && owner->res[index].l_Loaded)
      SND_fn_vStopBeforeUnLoadResSnd(&owner->res[index]);
  }
}

// The submap fix goes last: it is refused while another submap is loaded, and unloading it when it
// is absent succeeds quietly. A resource found not loaded turns the answer to false, but the rest
// is still unloaded, the blocks are freed and the slot is marked empty.
bool UnloadSubMap(i32 id, bool fix, bool localised) {
  Slot* s = &g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0];
  if (id == -1 && s->currentSub != kNone) {
    Err(SND_E_Warning, "ERROR: Can't unload SubMapFix because another SubMap is loaded.");
    return false;
  }
  if (id == kNone) {
    Err(SND_E_Warning, "ERROR: Can't unload SubMap, SubMap Id specified is invalid.");
    return false;
  }
  if (id != -1 && s->currentSub == kNone) {
    Err(SND_E_Warning, "ERROR: Can't unload SubMap, there's no SubMap currently loaded.");
    return false;
  }
  if (id != -1 && id != s->currentSub) {
    Err(SND_E_Warning, "ERROR: Can't unload SubMap, another SubMap is loaded.");
    return false;
  }
  if (id == -1 && !s->subFixLoaded) return true;
  if (!s->block) {
    Err(SND_E_Warning, "ERROR: Invalid Map header.");
    return false;
  }
  bool ok = true;
  const SubMap* m = FindSubMap(s, id);
  for (u32 i = 0; m && i < m->refCount; ++i) {
    const u32 handle = SND_fn_ulReadLe32(m->refs + u64{i} * SND_C_ResRefSize);
    if (handle == static_cast<u32>(kNone)) continue;
    u32 index;
    Slot* owner = SlotOfHandle(handle, &index);
    if (!owner->res || index >= owner->resCount || !owner->descs) continue;
    const u8* desc = owner->descs + u64{index} * SND_C_ResDescSize;
    // Streamed resources and other kinds belong to the map and stay loaded until UnloadMapSlot.
    if (!KeptInMemory(desc)) continue;
    SND_tdst_ToolRes* res = &owner->res[index];
    if (!res->l_Loaded) {
      Err(SND_E_Warning, SND_fn_szFormatSnd("ERROR: Can't unload resource %d from %d group which is not loaded.",
                                            res->ul_Id & 0xFFFF, res->ul_Id >> 16));
      ok = false;
      continue;
    }
    SND_fn_vUnLoadResBinarySnd(res);
    // ParseBlock writes the ids once per map, so the id is put back from the descriptor for the
    // next submap that creates this resource.
    res->ul_Id = SND_fn_ulReadLe32(desc);
  }
  FreeBlocks(id == -1 ? &s->fixBlocks : &s->curBlocks);
  if (id == -1) s->subFixLoaded = 0;
  else s->currentSub = kNone;
  return ok;
}

// The set-level unload: sounds stopped in both slots, then the localised
// slot before the normal one.
bool UnloadSubMapOfSet(i32 id, bool fix) {
  const bool loc = SND_fn_bProjectLocalised() != 0;
  for (i32 l = 0; l <= (loc ? 1 : 0); ++l) {
    Slot* s = &g_Maps.sets[fix ? 1 : 0][l];
    if (s->block && (id == -1 ? s->subFixLoaded : s->currentSub == id)) StopSubMapSounds(s, id);
  }
  SND_fn_vSynchroSound();
  bool ok = true;
  if (loc) ok = UnloadSubMap(id, fix, true);
  // The call stands before ok so that the normal slot is unloaded even if the localised one
  // failed.
  return UnloadSubMap(id, fix, false) && ok;
}

// Submap resources are stopped through their reference lists, which may lead into other slots; the
// loop then covers what is loaded in this one.
void StopMapSounds(Slot* s) {
  if (!s->block) return;
  if (s->currentSub != kNone) StopSubMapSounds(s, s->currentSub);
  if (s->subFixLoaded) StopSubMapSounds(s, -1);
  for (u32 i = 0; i < s->resCount; ++i)
    if (s->res[i].l_Loaded) SND_fn_vStopBeforeUnLoadResSnd(&s->res[i]);
}

void StopSetSounds(bool fix) {
  StopMapSounds(&g_Maps.sets[fix ? 1 : 0][0]);
  StopMapSounds(&g_Maps.sets[fix ? 1 : 0][1]);
  SND_fn_vSynchroSound();
}

// Expects the submaps to be gone already, since it neither frees sub-blocks nor resets the submap
// state. Resources are unloaded before ClearSlotData, which frees their records. With keep, the
// data block survives.
bool UnloadMapSlot(bool fix, bool localised, bool keep) {
  Slot* s = &g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0];
  if (s->loadedId == kNone) {
    Err(SND_E_Warning, "ERROR: Can't unload Map, map Id specified is invalid.");
    return false;
  }
  for (u32 i = 0; i < s->resCount; ++i)
    if (s->res[i].l_Loaded) SND_fn_vStopBeforeUnLoadResSnd(&s->res[i]);
  for (u32 i = 0; i < s->eventCount; ++i) s->events[i].b_Loaded = 0;
  for (u32 i = 0; i < s->resCount; ++i)
    if (s->res[i].l_Loaded) SND_fn_vUnLoadResBinarySnd(&s->res[i]);
  ClearSlotData(s, keep);
  s->loadedId = kNone;
  return true;
}

// Unload map by name: current submap, submap fix, then the map (normal,
// then the localised twin).
bool UnloadSet(bool fix, bool keep) {
  const bool loc = SND_fn_bProjectLocalised() != 0;
  Slot* n = &g_Maps.sets[fix ? 1 : 0][0];
  bool ok = true;
  // The current submap comes first because UnloadSubMap refuses the submap fix while another is
  // loaded. Here too the call precedes ok, so one failure does not skip the later steps.
  if (n->currentSub != kNone) ok = UnloadSubMapOfSet(n->currentSub, fix) && ok;
  if (n->subFixLoaded || g_Maps.sets[fix ? 1 : 0][1].subFixLoaded) ok = UnloadSubMapOfSet(-1, fix) && ok;
  if (n->loadedId != kNone) ok = UnloadMapSlot(fix, false, keep) && ok;
  if (loc && g_Maps.sets[fix ? 1 : 0][1].loadedId != kNone) ok = UnloadMapSlot(fix, true, keep) && ok;
  return ok;
}

// Loads a map with its submap fix, in both languages if the project is localised, and leaves
// nothing half loaded: each stage that fails unloads the stages before it. Asking for a map that
// is already loaded answers 1. Another normal map is unloaded first, whereas the map fix is
// refused while a normal map is present.
u8 LoadMapLocked(const char* name, u8* buffer, u32 size, u8* locBuffer, u32 locSize) {
  const bool isFix = SND_fn_lStriCmp(name, "Fix") == 0;
  const bool loc = SND_fn_bProjectLocalised() != 0;
  // Happens before the lookup, so the current map falls silent even if the name turns out to be
  // unknown or already loaded.
  if (!isFix && g_Maps.mapLoaded) StopSetSounds(false);
  const MapDesc* d = FindDesc(name, false);
  const MapDesc* ld = nullptr;
  if (d && loc) {
    ld = FindDesc(name, true);
    if (!ld) Err(SND_E_Warning, "ERROR: Cannot load map, can't find map in localised Maps BigFile.");
  }
  if (!d) Err(SND_E_Warning, "ERROR: Cannot load map, can't find map in Maps BigFile.");
  // In a localised project the map has to be listed in both files.
  bool ok = d && (!loc || ld);
  const bool fix = d && d->fix;
  if (ok && fix) {
    if (g_Maps.fixLoaded) return 1;
    if (g_Maps.mapLoaded) {
      Err(SND_E_Warning, "ERROR: Cannot load Map Fix, another Map is already loaded.");
      return 0;
    }
  } else if (ok) {
    if (g_Maps.mapLoaded && SND_fn_lStriCmp(g_Maps.mapName.c_str(), name) == 0) return 1;
    if (g_Maps.mapLoaded) {
      if (!UnloadSet(false, false)) {
        Err(SND_E_Warning, "ERROR: Cannot unload current Map.");
        ok = false;
      }
      g_Maps.mapLoaded = false;
      g_Maps.mapName.clear();
    }
  }
  if (ok) {
    // Copied by value, because d and ld point into the caches.
    const MapDesc dn = *d;
    const MapDesc dl = ld ? *ld : MapDesc{};
    ok = LoadMapData(dn, false, buffer, size);
    if (ok && loc && !LoadMapData(dl, true, locBuffer, locSize)) {
      UnloadMapSlot(fix, false, false);
      ok = false;
    }
    if (ok) {
      // Each map needs a submap with id -1, in both files when localised; without it the load
      // fails and the map is unloaded again.
      bool sub = LoadSubMap(-1, fix, false);
      if (sub && loc && !LoadSubMap(-1, fix, true)) {
        UnloadSubMap(-1, fix, false);
        sub = false;
      }
      if (!sub) {
        UnloadMapSlot(fix, false, false);
        if (loc) UnloadMapSlot(fix, true, false);
        ok = false;
      }
    }
  }
  if (!ok) {
    // The next attempt then reads the tables from the files again.
    DropCaches();
    return 0;
  }
  if (fix) {
    g_Maps.fixName = name;
    g_Maps.fixLoaded = true;
  } else {
    g_Maps.mapName = name;
    g_Maps.mapLoaded = true;
  }
  return 1;
}

}  // namespace

// Overwrites the slots without freeing what they hold, so loaded maps have to be closed
// beforehand.
void SND_fn_vInitMapMode() {
  for (auto& set : g_Maps.sets)
    for (Slot& s : set) s = Slot{};
  DropCaches();
  g_Maps.mapName.clear();
  g_Maps.fixName.clear();
  g_Maps.mapLoaded = g_Maps.fixLoaded = false;
  g_Maps.initialised = 1;
}

u8 SND_fn_bCloseMapMode() {
  EngineLock lock;
  if (!g_Maps.initialised) {
    Err(SND_E_Warning, "ERROR: Cannot unload project, project has not been initialized yet.");
    return 0;
  }
  bool ok = true;
  // The current map goes first, as SND_fn_bUnloadMapFix refuses while it is loaded. Both calls
  // also need initialised to be set, which is why it is cleared at the end.
  if (g_Maps.mapLoaded && !SND_fn_bUnloadCurrentMap()) ok = false;
  if (g_Maps.fixLoaded && !SND_fn_bUnloadMapFix(0)) ok = false;
  if (!ok) Err(SND_E_Warning, "ERROR: Error while unloading current map.");
  DropCaches();
  g_Maps.initialised = 0;
  return ok ? 1 : 0;
}

// An empty handle and an index past the table give null without a message, while a slot with no
// resources is reported. The pointer leads into the slot's table and ends with the map.
SND_tdst_ToolRes* SND_fn_pGetMapRes(i32 handle) {
  if (handle == kNone) return nullptr;
  u32 index;
  Slot* s = SlotOfHandle(static_cast<u32>(handle), &index);
  if (!s->res) {
    Err(SND_E_Warning, "ERROR: Cannot find block resource memory");
    return nullptr;
  }
  return index < s->resCount ? &s->res[index] : nullptr;
}

// Follows the same rules as SND_fn_pGetMapRes, and the record likewise ends with its map.
SND_tdst_Event* SND_fn_pGetMapEvent(i32 handle) {
  if (handle == kNone) return nullptr;
  u32 index;
  Slot* s = SlotOfHandle(static_cast<u32>(handle), &index);
  if (!s->events) {
    Err(SND_E_Warning, "ERROR: Cannot find block event.");
    return nullptr;
  }
  return index < s->eventCount ? &s->events[index] : nullptr;
}

// Searches the normal map, then the map fix, then their localised twins if asked. When an id
// occurs in several, the current map's event wins over the one in the map fix.
SND_tdst_Event* SND_fn_pFindMapEventByEditorId(u32 id, bool localised) {
  const Slot* order[4] = {&g_Maps.sets[0][0], &g_Maps.sets[1][0], &g_Maps.sets[0][1], &g_Maps.sets[1][1]};
  for (u32 k = 0; k < (localised ? 4u : 2u); ++k)
    for (u32 i = 0; i < order[k]->eventCount; ++i)
      if (order[k]->events[i].ul_EditorId == id) return &order[k]->events[i];
  return nullptr;
}

u8 SND_fn_bLoadMap(const char* name, u8* buffer, u32 size, u8* locBuffer, u32 locSize) {
  EngineLock lock;
  if (!g_Maps.initialised) {
    Err(SND_E_Warning, "ERROR: Project has not been initialized yet.");
    return 0;
  }
  if (!name) return 0;
  return LoadMapLocked(name, buffer, size, locBuffer, locSize);
}

// The map is marked as unloaded even if a step failed, and the answer then is 0. With no map
// loaded the answer is 1.
u8 SND_fn_bUnloadCurrentMap() {
  EngineLock lock;
  if (!g_Maps.initialised) {
    Err(SND_E_Warning, "ERROR: Project has not been initialized yet.");
    return 0;
  }
  if (!g_Maps.mapLoaded) return 1;
  StopSetSounds(false);
  const bool ok = UnloadSet(false, false);
  g_Maps.mapLoaded = false;
  g_Maps.mapName.clear();
  if (!ok) Err(SND_E_Warning, "ERROR: Error while unloading current map.");
  return ok ? 1 : 0;
}

// A nonzero keep leaves the data blocks allocated while events, resources and sub-blocks are
// freed.
u8 SND_fn_bUnloadMapFix(u8 keep) {
  EngineLock lock;
  if (!g_Maps.initialised) {
    Err(SND_E_Warning, "ERROR: Project has not been initialized yet.");
    return 0;
  }
  if (g_Maps.mapLoaded) {
    Err(SND_E_Warning, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first.");
    return 0;
  }
  if (!g_Maps.fixLoaded) return 1;
  StopSetSounds(true);
  const bool ok = UnloadSet(true, keep != 0);
  g_Maps.fixLoaded = false;
  g_Maps.fixName.clear();
  if (!ok) Err(SND_E_Warning, "ERROR: Error while unloading map fix.");
  return ok ? 1 : 0;
}

// Works on the normal map if one is loaded and otherwise on the map fix. The old submap is gone
// before the new one is read, so if the load fails no submap is current, and the previous one is
// not brought back.
u8 SND_fn_bChangeSubMap(i32 id) {
  EngineLock lock;
  if (!g_Maps.initialised) {
    Err(SND_E_Warning, "ERROR: Project has not been initialized yet.");
    return 0;
  }
  bool fix;
  if (g_Maps.sets[0][0].loadedId != kNone) fix = false;
  else if (g_Maps.sets[1][0].loadedId != kNone) fix = true;
  else {
    Err(SND_E_Warning, "No map is currenlty loaded; cannot change SubMap.");
    return 0;
  }
  Slot* s = &g_Maps.sets[fix ? 1 : 0][0];
  if (id == s->currentSub && id != kNone) return 1;
  // The result is not needed: LoadSubMap refuses by itself if a submap is still in place.
  if (s->currentSub != kNone) UnloadSubMapOfSet(s->currentSub, fix);
  const bool loc = SND_fn_bProjectLocalised() != 0;
  bool ok = LoadSubMap(id, fix, false);
  if (ok && loc && !LoadSubMap(id, fix, true)) {
    UnloadSubMap(id, fix, false);
    ok = false;
  }
  return ok ? 1 : 0;
}

void SND_fn_vStopAllMapSounds() {
  EngineLock lock;
  StopSetSounds(false);
  StopSetSounds(true);
}

// Unloads both sets but keeps their data blocks, drops the cached tables and loads the same maps
// again, so that the localised files are read afresh. A kept block is reused if the map's size is
// unchanged. If it went from 70000 to 68000 bytes, LoadMapData allocates a new one and the old one
// is freed here.
void SND_fn_vReloadLocalisedMaps() {
  EngineLock lock;
  if (!g_Maps.initialised) return;
  SND_fn_vStopAllMapSounds();
  struct Kept {
    bool loaded;
    std::string name;
    u8* block[2];
    u32 size[2];
    i32 sub;
  } kept[2];
  // Noted before anything is unloaded, because unloading resets currentSub.
  for (i32 f = 0; f < 2; ++f) {
    kept[f].loaded = f ? g_Maps.fixLoaded : g_Maps.mapLoaded;
    kept[f].name = f ? g_Maps.fixName : g_Maps.mapName;
    for (i32 l = 0; l < 2; ++l) {
      kept[f].block[l] = g_Maps.sets[f][l].block;
      kept[f].size[l] = g_Maps.sets[f][l].size;
    }
    kept[f].sub = g_Maps.sets[f][0].currentSub;
  }
  if (kept[0].loaded) {
    UnloadSet(false, true);
    g_Maps.mapLoaded = false;
  }
  if (kept[1].loaded) {
    UnloadSet(true, true);
    g_Maps.fixLoaded = false;
  }
  DropCaches();
  // The map fix comes first, since LoadMapLocked refuses it once a normal map is loaded. This
  // order also makes SND_fn_bChangeSubMap act on the map fix in the first round, as no normal map
  // is there yet.
  for (i32 f = 1; f >= 0; --f) {
    if (!kept[f].loaded) continue;
    const bool ok = LoadMapLocked(kept[f].name.c_str(), kept[f].block[0], kept[f].size[0], kept[f].block[1],
                                  kept[f].size[1]);
    // Blocks that were not taken back are ours to free.
    for (i32 l = 0; l < 2; ++l)
      if (kept[f].block[l] && g_Maps.sets[f][l].block != kept[f].block[l]) SND_fn_vFreeSnd(kept[f].block[l]);
    if (ok && kept[f].sub != kNone) SND_fn_bChangeSubMap(kept[f].sub);
  }
}

// Gives -2 when the slot is empty.
i32 SND_fn_lGetMapLoadedId(bool fix, bool localised) { return g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0].loadedId; }
i32 SND_fn_lGetCurrentSubMap(bool fix, bool localised) { return g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0].currentSub; }
// Counts the blocks still held, so those of kind 2, freed at the end of a submap load, are not
// included.
u32 SND_fn_ulGetMapSubBlockCount(bool fix, bool localised) {
  const Slot& s = g_Maps.sets[fix ? 1 : 0][localised ? 1 : 0];
  return static_cast<u32>(s.fixBlocks.size() + s.curBlocks.size());
}
u32 SND_fn_ulGetMapReadCount() { return g_Maps.reads; }
