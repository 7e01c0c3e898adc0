// Small modifier types whose work is done elsewhere: rooms and portals
// registered with the display's visibility registry (type 36), the owner's
// voice bank declared to the voice manager (type 35), stored sound data
// that nothing reads (type 8) and a block of values (type 16).
#include <cstring>

#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/sndi.h"

namespace {

// The load and the destroy of a voice bank each ask this afresh before they touch the voice
// manager.
bool SoundLive() { return SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled; }

// The sound data is loaded once the glue names sound events by editor id.
bool SoundDataLoaded() { return SNDI_gb_EditorIdHandles != 0; }

// An unchecked cast, null when no record is there; the type's own operations pair the right T with
// the modifier.
template <class T>
T* DataOf(MDF_tdst_Modifier* m) {
  return static_cast<T*>(m->p_Data.get());
}

// A cursor that ran out counts as nothing used, so a failed load reports 0 bytes.
u32 Used(const LOA_tdst_Cursor* c, const u8* start) { return c->b_Bad ? 0 : static_cast<u32>(c->pc_Cur - start); }

}  // namespace

// ---------------------------------------------------------------------------
// Type 36: room or portal.

void MDF_RoomPortal_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  // The zeroed record reads as kind 0 with both keys 0 and no state bits, which is what a modifier
  // without a source starts from.
  auto* d = static_cast<MDF_tdst_RoomPortal*>(MEM_AllocZeroed(sizeof(MDF_tdst_RoomPortal)));
  if (source) {
    *d = *static_cast<const MDF_tdst_RoomPortal*>(source);
    // Holds marks the record whose own registration was accepted. A copy that kept the bit would
    // take the source's room or portal out of the registry when the copy is destroyed.
    d->ul_State &= ~MDF_C_RoomPortal_Holds;
  }
  modifier->p_Data = d;
  modifier->ul_Flags |= MDF_C_Flag_FrameStartEnd;
}

void MDF_RoomPortal_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_RoomPortal* d = DataOf<MDF_tdst_RoomPortal>(modifier);
  if (!d) return;
  // A room is removed by its one key and a portal by its pair, the same keys Apply registered them
  // with, so the keys must not change while Holds is set.
  if (d->ul_State & MDF_C_RoomPortal_Holds) {
    if (d->ul_Kind == 0) VIS_RoomPortals_RemoveRoom(&VIS_gst_PortalManager, d->ul_KeyA);
    if (d->ul_Kind == 1) VIS_RoomPortals_RemovePortal(&VIS_gst_PortalManager, d->ul_KeyA, d->ul_KeyB);
  }
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

// Registers the owner once, in the first frame-start pass after the load.
void MDF_RoomPortal_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  MDF_tdst_RoomPortal* d = DataOf<MDF_tdst_RoomPortal>(modifier);
  auto* owner = static_cast<OBJ_tdst_GameObject*>(argument);
  if (!d || !owner || (d->ul_State & MDF_C_RoomPortal_Registered)) return;
  i32 added = 0;
  if (d->ul_Kind == 0) added = VIS_RoomPortals_AddRoom(&VIS_gst_PortalManager, d->ul_KeyA, owner);
  if (d->ul_Kind == 1) added = VIS_RoomPortals_AddPortal(&VIS_gst_PortalManager, d->ul_KeyA, d->ul_KeyB, owner);
  // Registered is set even when the registry returned 0, so a refused entry is not tried again on
  // the next pass. Holds needs a nonzero answer, and Destroy relies on that. A kind other than 0
  // or 1 ends up registered without holding anything.
  d->ul_State |= MDF_C_RoomPortal_Registered | (added ? MDF_C_RoomPortal_Holds : 0);
}

u32 MDF_RoomPortal_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_RoomPortal* d = DataOf<MDF_tdst_RoomPortal>(modifier);
  const u8* start = c->pc_Cur;
  // The first word tells whether a record follows. When it is 0 the present values stay and 4
  // bytes are used.
  if (MDF_ReadU32(c) != 0) {
    MDF_tdst_RoomPortal r;
    r.ul_Kind = MDF_ReadU32(c);
    r.ul_KeyA = MDF_ReadU32(c);
    r.ul_KeyB = MDF_ReadU32(c);
    // A stored Holds bit says nothing about the registry of this run, so it is dropped; Apply is
    // where it gets set.
    r.ul_State = MDF_ReadU32(c) & ~MDF_C_RoomPortal_Holds;
    // The words go through a local record, so data that ends early leaves the modifier's record as
    // it was.
    if (!c->b_Bad && d) *d = r;
  }
  return Used(c, start);
}

// ---------------------------------------------------------------------------
// Type 35: voice bank.

void MDF_VoiceBank_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_VoiceBank*>(MEM_AllocZeroed(sizeof(MDF_tdst_VoiceBank)));
  if (const auto* s = static_cast<const MDF_tdst_VoiceBank*>(source)) {
    d->ul_Bank = s->ul_Bank;
    // The count is stored only together with an array, so a copy cannot end up with a nonzero
    // ul_NbLines and no lines. The array is duplicated because Destroy frees it per record.
    // Creating a copy does not declare the bank; that happens in the load.
    if (s->ul_NbLines && s->pul_Lines) {
      auto* lines = static_cast<u32*>(MEM_AllocZeroed(s->ul_NbLines * 4));
      std::memcpy(lines, s->pul_Lines.get(), s->ul_NbLines * 4);
      d->pul_Lines = lines;
      d->ul_NbLines = s->ul_NbLines;
    }
  }
  modifier->p_Data = d;
  // Assigned rather than or-ed, so flags set earlier are dropped.
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_VoiceBank_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_VoiceBank* d = DataOf<MDF_tdst_VoiceBank>(modifier);
  if (!d) return;
  // The bank is withdrawn before the line array is freed. AddBank was given that pointer, so this
  // order holds even if the manager kept it.
  if (SoundLive()) CVoiceManager::GetInstance()->RemoveBank(static_cast<i32>(d->ul_Bank));
  MEM_Free(d->pul_Lines.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

u32 MDF_VoiceBank_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_VoiceBank* d = DataOf<MDF_tdst_VoiceBank>(modifier);
  const u8* start = c->pc_Cur;
  // The first word is passed over without being looked at, but it still counts in the size
  // returned.
  c->Skip(4);
  const u32 bank = MDF_ReadU32(c);
  const u32 n = MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  // The product is taken in 64 bits because a 32-bit one could wrap: 0x40000001 lines would come
  // out as 4 bytes and pass the test.
  if (static_cast<u64>(n) * 4 > c->Left()) {
    LOG_Printf("[Error] MDF_VoiceBank_Load() - %u lines do not fit in the data\n", n);
    c->b_Bad = true;
    return 0;
  }
  u32* lines = n ? static_cast<u32*>(MEM_AllocZeroed(n * 4)) : nullptr;
  // Editor ids are turned into event handles here only while sound is live and the editor id data
  // is not loaded. Otherwise the ids are kept as stored. The last argument of AddBank tells the
  // manager which of the two it gets: 1 for handles, 0 for ids.
  const bool convert = SoundLive() && !SoundDataLoaded();
  for (u32 i = 0; i < n; ++i) {
    u32 v = MDF_ReadU32(c);
    if (convert) {
      v = SND_fn_hGetSoundEventHandleFromEditorId(v);
      // An id without an event comes back as 0xFFFFFFFF and is stored as 0, which keeps the line's
      // place in the array.
      if (v == 0xFFFFFFFFu) v = 0;
    }
    lines[i] = v;
  }
  // The old array is released only once the new one is filled, so the early returns above leave
  // the former lines in place.
  MEM_Free(d->pul_Lines.get());
  d->ul_Bank = bank;
  d->ul_NbLines = n;
  d->pul_Lines = lines;
  if (SoundLive())
    CVoiceManager::GetInstance()->AddBank(modifier->pst_Owner.get(), static_cast<i32>(bank), static_cast<i32>(n), lines,
                                          SoundDataLoaded() ? 0 : 1);
  return Used(c, start);
}

// ---------------------------------------------------------------------------
// Type 8: sound placeholder.

void MDF_SoundPlaceholder_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void*) {
  // No record is allocated for this type, so p_Data is left alone here and in the destroy.
  modifier->ul_Flags |= MDF_C_Flag_FrameStartEnd;
}

void MDF_SoundPlaceholder_Destroy(MDF_tdst_Modifier* modifier) { modifier->ul_Flags = MDF_C_Flag_Inactive; }

u32 MDF_SoundPlaceholder_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  const u8* start = c->pc_Cur;
  const u32 marker = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  if (marker != MDF_C_SoundPlaceholder_Marker) {
    ERR_AssertFailed(0, "Libraries\\ENGine\\Sources\\MoDiFier\\MDFmodifier_GEN", 1048, "0",
                     "Sound modifier inconsistency detected in your BigFile", nullptr, 1);
  }
  // Editor data: 27 words in a binarized stream, 32 words and 64 bytes
  // elsewhere.
  c->Skip(27 * 4);
  // These 84 bytes and the 108 above make 192, which is the 32 words and 64 bytes of the longer
  // form. The flag marks them as not present in a binarized stream.
  c->Skip(5 * 4 + 64, LOA_kAbsentInStream);
  modifier->ul_Flags = MDF_C_Flag_FrameStartEnd;
  return Used(c, start);
}

void MDF_SoundPlaceholder_Reinit(MDF_tdst_Modifier* modifier) { modifier->ul_Flags = MDF_C_Flag_FrameStartEnd; }

// ---------------------------------------------------------------------------
// Type 16: data holder.

namespace {

// The marker is set along with the defaults, so even a record that was never loaded is a valid
// source for a copy.
void SetHolderDefaults(MDF_tdst_DataHolder* d) {
  d->ul_Marker = MDF_C_DataHolder_Marker;
  d->ul_Value0 = 0;
  d->ul_Value1 = 1;
  d->f_Value2 = 10.0f;
  d->f_Value3 = 0.5f;
  d->ul_Value4 = 0;
  d->ul_Value5 = 300;
  d->ul_Value6 = 50;
  d->f_Value7 = 0.5f;
  d->ul_Value8 = 0;
}

constexpr u32 kHolderWords = 9;

// The nine fields are treated as one array of words. The assertion checks that the first and last
// lie 32 bytes apart, which rules out padding, but it does not notice two inner fields trading
// places.
u32* HolderWords(MDF_tdst_DataHolder* d) { return &d->ul_Value0; }
static_assert(offsetof(MDF_tdst_DataHolder, ul_Value8) - offsetof(MDF_tdst_DataHolder, ul_Value0) ==
              (kHolderWords - 1) * 4);

}  // namespace

void MDF_DataHolder_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_DataHolder*>(MEM_AllocZeroed(sizeof(MDF_tdst_DataHolder)));
  SetHolderDefaults(d);
  // A copy takes the source's nine words when its marker says they are
  // valid, and starts with the first one cleared.
  if (auto* s = static_cast<MDF_tdst_DataHolder*>(source); s && s->ul_Marker == MDF_C_DataHolder_Marker) {
    std::memcpy(HolderWords(d), HolderWords(s), kHolderWords * 4);
    d->ul_Value0 = 0;
  }
  modifier->p_Data = d;
  modifier->ul_Flags |= MDF_C_Flag_FrameStartEnd;
}

void MDF_DataHolder_Destroy(MDF_tdst_Modifier* modifier) {
  MEM_Free(modifier->p_Data.get());
  modifier->p_Data = nullptr;
  modifier->ul_Flags = MDF_C_Flag_Inactive;
}

u32 MDF_DataHolder_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_DataHolder* d = DataOf<MDF_tdst_DataHolder>(modifier);
  const u8* start = c->pc_Cur;
  const u32 marker = MDF_ReadU32(c);
  // Filled only when the marker matches, and read further down under the same test.
  u32 words[kHolderWords];
  if (marker == MDF_C_DataHolder_Marker) {
    for (u32& w : words) w = MDF_ReadU32(c);
    c->Skip(MDF_C_DataHolder_NameSize, LOA_kAbsentInStream);
  }
  if (c->b_Bad || !d) return 0;
  // A foreign marker is stored as read while the values stay. A later copy of this record then
  // fails the marker test in Create and starts from the defaults.
  d->ul_Marker = marker;
  if (marker == MDF_C_DataHolder_Marker) std::memcpy(HolderWords(d), words, sizeof words);
  return Used(c, start);
}

void MDF_DataHolder_Reinit(MDF_tdst_Modifier* modifier) {
  modifier->ul_Flags = MDF_C_Flag_FrameStartEnd;
  // Only the first value goes back to 0; the other eight keep what was loaded.
  if (MDF_tdst_DataHolder* d = DataOf<MDF_tdst_DataHolder>(modifier)) d->ul_Value0 = 0;
}
