// The object copies (type 31): up to five referenced animated objects drawn
// again at a table of matrices, once for each enabled entry, while the owner
// is drawn (echoes, multiple images of one character). Scripts size the
// table and fill its entries; the time recorder saves and restores them.
#include <cstring>

#include "ai/interp/ai.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "gfx/gdi/gdi.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"

// Copies are made by moving the referenced object itself: Apply sets its global matrix to that of
// a matching entry, draws the skeleton through the first pointer below, and puts the saved matrix
// back at the end. The second pointer runs the object's reflexes around those draws. Create, Load
// and MDF_Type31_SetValue make the entry table and keep its two counts in step, while the entry
// accessors go through EntryAt, which checks an index against both. A modifier without data is
// tolerated by Apply and the accessors, but Load needs Create to have run first.
void (*MDF_gpfn_CopyDrawSkeleton)(OBJ_tdst_GameObject* object) = OBJ_DisplaySkeletonBones;
i32 (*MDF_gpfn_CopyRunReflex)(OBJ_tdst_GameObject* object, i32 event) = AI_RunReflex;

namespace {

// Serves as the size of an entry both in the file and in memory: Load allocates by it and SetValue
// copies by it, while NewEntries uses sizeof. The two must stay equal, and a field added to the
// entry breaks the file layout.
constexpr u32 kEntrySize = 76;
constexpr u32 kMatrixWords = LOA_kMatrixSize / 4;

MDF_tdst_ObjectCopies* DataOf(MDF_tdst_Modifier* m) {
  return m ? static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get()) : nullptr;
}

// The entry of an index below the count (and inside the array), else null.
MDF_tdst_CopyEntry* EntryAt(MDF_tdst_Modifier* m, i32 index) {
  MDF_tdst_ObjectCopies* d = DataOf(m);
  // Both counts are tested because either could be the smaller one. After SetValue with a value
  // below 1 the table is null, so the lookup ends there.
  if (!d || !d->dst_Entry || index < 0 || index >= d->l_NbEntries || index >= d->l_NbAllocated) return nullptr;
  return d->dst_Entry.get() + index;
}

// A zeroed array of n entries; null when n entries cannot be had.
MDF_tdst_CopyEntry* NewEntries(i32 n) {
  // The product is formed in 64 bits so that it cannot wrap: at 76 bytes each, 60,000,000 entries
  // need 4,560,000,000 bytes, more than 32 bits hold, and the answer is null.
  const u64 bytes = static_cast<u64>(static_cast<u32>(n)) * sizeof(MDF_tdst_CopyEntry);
  if (bytes > 0xFFFFFFFFu) return nullptr;
  // A failed allocation is turned into null here, which lets SetValue keep its old table and
  // Create go on with none.
  try {
    return static_cast<MDF_tdst_CopyEntry*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
  } catch (const zor::MemoryException&) {
    return nullptr;
  }
}

// An entry's matrix goes into an object's position: one with a float that
// is not finite is never drawn.
bool Finite(const MATH_tdst_Matrix& m) {
  const float* f = MATH_pf_Floats(&m);
  // Infinities and NaNs have every exponent bit set, which the mask tests without float
  // comparisons; 1.0f, with bits 0x3F800000, passes.
  for (int i = 0; i < 16; ++i)
    if ((MATH_FloatBits(f[i]) & 0x7F800000u) == 0x7F800000u) return false;
  return true;
}

// Apply reads the body's display parameter and copies the object's matrix without further tests,
// so both must be known to exist here.
bool Drawable(OBJ_tdst_GameObject* o) {
  return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && o->pst_Matrix && o->pst_Body &&
         o->pst_Body->pst_VisualOrAnim;
}

}  // namespace

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_ObjectCopies_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  auto* d = static_cast<MDF_tdst_ObjectCopies*>(MEM_AllocZeroed(sizeof(MDF_tdst_ObjectCopies)));
  if (const auto* s = static_cast<const MDF_tdst_ObjectCopies*>(source)) {
    // A duplicate refers to the same objects as its source; the objects themselves are not copied.
    for (i32 i = 0; i < MDF_C_Type31NbSlots; ++i) d->apst_Object[i] = s->apst_Object[i];
    if (s->l_NbEntries > 0) {
      // Only the size of the table is taken over. A source with 8 entries gives 8 zeroed ones,
      // which stay undrawn until they are enabled. If the allocation fails, both counts remain 0.
      d->dst_Entry = NewEntries(s->l_NbEntries);
      if (d->dst_Entry) d->l_NbEntries = d->l_NbAllocated = s->l_NbEntries;
    }
  }
  modifier->p_Data = d;
}

void MDF_ObjectCopies_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  if (!d) return;
  // The table goes first, since its address is held in the data block freed next.
  MEM_Free(d->dst_Entry.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

void MDF_ObjectCopies_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  if (!d || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated) || d->l_NbEntries <= 0 || !d->dst_Entry) return;
  const i32 n = d->l_NbEntries < d->l_NbAllocated ? d->l_NbEntries : d->l_NbAllocated;
  const MDF_tdst_CopyEntry* entries = d->dst_Entry.get();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* const drawn = dd ? dd->pst_CurrentObject : nullptr;
  const u32 param = dd ? dd->ul_DisplayParam : 0;
  // Read once, so that events 0 and 1 are either both run or both left out for a slot.
  const bool rewinding = VCR_IsRewinding();
  // Going by slot and then by entry needs one save, one restore and one pair of reflex events per
  // object, however many copies it has. Three enabled entries of slot 0 give event 0, three draws,
  // then event 1.
  for (i32 slot = 0; slot < MDF_C_Type31NbSlots; ++slot) {
    OBJ_tdst_GameObject* o = d->apst_Object[slot].get();
    if (!Drawable(o)) continue;
    if (dd) dd->ul_DisplayParam = o->pst_Body->ul_DisplayParam;
    if (!rewinding) MDF_gpfn_CopyRunReflex(o, 0);
    // Taken by value, because the loop overwrites the object's matrix, and after event 0, so that
    // a move made by that reflex is kept.
    const MATH_tdst_Matrix saved = *OBJ_pst_GetAbsoluteMatrix(o);
    for (i32 i = 0; i < n; ++i) {
      const MDF_tdst_CopyEntry& e = entries[i];
      // An entry whose slot number is outside the slot range matches no turn of the outer loop and
      // is never drawn.
      if (!e.l_Enabled || e.l_ObjectSlot != slot || !Finite(e.st_Matrix)) continue;
      OBJ_SetGlobalMatrix(o, &e.st_Matrix);
      MDF_gpfn_CopyDrawSkeleton(o);
    }
    // Put back before event 1, which therefore runs with the object at its own place.
    OBJ_SetGlobalMatrix(o, &saved);
    if (!rewinding) MDF_gpfn_CopyRunReflex(o, 1);
  }
  // The owner's own drawing goes on with its display context.
  if (dd) {
    dd->pst_CurrentObject = drawn;
    dd->ul_DisplayParam = param;
  }
}

u32 MDF_ObjectCopies_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  const u8* start = c->pc_Cur;
  c->Skip(4);
  u32 keys[MDF_C_Type31NbSlots];
  // The keys wait in a local array until the record has passed its checks; a refused record makes
  // no requests.
  for (u32& k : keys) k = MDF_ReadU32(c);
  const i32 count = static_cast<i32>(MDF_ReadU32(c));
  if (c->b_Bad) return 0;
  // A negative count reads no entries.
  const i32 n = count > 0 ? count : 0;
  // The count is held against the bytes left before anything is allocated: 10 entries need 760
  // bytes.
  if (static_cast<u64>(static_cast<u32>(n)) * kEntrySize > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  MEM_Free(d->dst_Entry.get());
  // Cleared before the allocation, which can throw: the data then holds an empty table and not a
  // freed pointer.
  d->dst_Entry = nullptr;
  d->l_NbEntries = d->l_NbAllocated = 0;
  if (n > 0) {
    auto* e = static_cast<MDF_tdst_CopyEntry*>(MEM_AllocZeroed(static_cast<u32>(n) * kEntrySize));
    for (i32 i = 0; i < n; ++i) {
      u32 words[kMatrixWords];
      for (u32& w : words) w = MDF_ReadU32(c);
      std::memcpy(&e[i].st_Matrix, words, sizeof(words));
      e[i].l_ObjectSlot = static_cast<i32>(MDF_ReadU32(c));
      e[i].l_Enabled = static_cast<i32>(MDF_ReadU32(c));
    }
    d->dst_Entry = e;
    d->l_NbEntries = d->l_NbAllocated = n;
  }
  for (i32 i = 0; i < MDF_C_Type31NbSlots; ++i) {
    d->apst_Object[i] = nullptr;
    // The loader is given the address of the slot to fill, so the data block must not move while
    // the request is pending. A key of 0 leaves the slot empty.
    if (keys[i]) LOA_AddRequest(keys[i], LOA_Slot(&d->apst_Object[i]), OBJ_LoadGaoFile, LOA_kMustExist);
  }
  return MDF_UsedSince(c, start);
}

// ---------------------------------------------------------------------------
// Accessors.

MDF_tdst_Modifier* MDF_FindType31(OBJ_tdst_GameObject* object) {
  return MDF_FindModifier(object, MDF_C_Type_Type31, true, 0);
}

void MDF_Type31_SetValue(MDF_tdst_Modifier* modifier, i32 value) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  if (!d) return;
  // The value is stored as given, even when negative; the readers take a count of 0 or less as an
  // empty table.
  if (value < 1) {
    MEM_Free(d->dst_Entry.get());
    d->dst_Entry = nullptr;
    d->l_NbEntries = value;
    d->l_NbAllocated = value;
    return;
  }
  // The new table is had before the old one is freed, so a failure leaves entries and counts as
  // they were.
  MDF_tdst_CopyEntry* e = NewEntries(value);
  if (!e) return;
  // Growing from 5 to 8 keeps 5 entries and leaves 3 zeroed; shrinking from 8 to 5 keeps the first
  // 5.
  const i32 kept = d->dst_Entry && d->l_NbAllocated > 0 ? (d->l_NbAllocated < value ? d->l_NbAllocated : value) : 0;
  if (kept) std::memcpy(static_cast<void*>(e), d->dst_Entry.get(), static_cast<size_t>(kept) * kEntrySize);
  MEM_Free(d->dst_Entry.get());
  d->dst_Entry = e;
  d->l_NbEntries = value;
  d->l_NbAllocated = value;
}

void MDF_Type31_SetEntryMatrix(MDF_tdst_Modifier* modifier, i32 index, const MATH_tdst_Vector* position,
                               const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z) {
  MDF_tdst_CopyEntry* e = EntryAt(modifier, index);
  if (!e) return;
  const MATH_tdst_Vector one{1.0f, 1.0f, 1.0f};
  MATH_MakeMatrix(&e->st_Matrix, x, y, z, position, &one, 1.0f, 6);
}

void MDF_Type31_SetEntryObject(MDF_tdst_Modifier* modifier, i32 index, i32 slot) {
  // Only negative slots are turned away. One past the last slot is stored, and Apply then finds no
  // object for that entry.
  if (slot < 0) return;
  if (MDF_tdst_CopyEntry* e = EntryAt(modifier, index)) e->l_ObjectSlot = slot;
}

i32 MDF_Type31_GetEntryObject(MDF_tdst_Modifier* modifier, i32 index) {
  const MDF_tdst_CopyEntry* e = EntryAt(modifier, index);
  // The 0 for a missing entry is also a valid slot number, so a caller cannot tell them apart by
  // the result.
  return e ? e->l_ObjectSlot : 0;
}

void MDF_Type31_SetEntryEnabled(MDF_tdst_Modifier* modifier, i32 index, i32 bOn) {
  if (MDF_tdst_CopyEntry* e = EntryAt(modifier, index)) e->l_Enabled = bOn;
}

i32 MDF_Type31_GetEntryEnabled(MDF_tdst_Modifier* modifier, i32 index) {
  const MDF_tdst_CopyEntry* e = EntryAt(modifier, index);
  return e ? e->l_Enabled : 0;
}

OBJ_tdst_GameObject* MDF_Type31_GetObject(MDF_tdst_Modifier* modifier, i32 slot) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  if (!d || slot < 0 || slot >= MDF_C_Type31NbSlots) return nullptr;
  return d->apst_Object[slot].get();
}

u32 MDF_Type31_CountEnabled(MDF_tdst_Modifier* modifier) {
  // The count is 0 without data or without a table, which is what allows the loop to use both
  // untested.
  const u32 count = MDF_Type31_GetCount(modifier);
  u32 n = 0;
  for (u32 i = 0; i < count; ++i)
    if (DataOf(modifier)->dst_Entry.get()[i].l_Enabled) ++n;
  return n;
}

u32 MDF_Type31_GetMaximum(MDF_tdst_Modifier* modifier) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  // Gives the stored size even when there is no table, unlike MDF_Type31_GetCount, which counts
  // entries that can be reached.
  return d && d->l_NbEntries > 0 ? static_cast<u32>(d->l_NbEntries) : 0;
}

u32 MDF_Type31_GetCount(MDF_tdst_Modifier* modifier) {
  MDF_tdst_ObjectCopies* d = DataOf(modifier);
  if (!d || !d->dst_Entry || d->l_NbEntries <= 0) return 0;
  const i32 n = d->l_NbEntries < d->l_NbAllocated ? d->l_NbEntries : d->l_NbAllocated;
  return n > 0 ? static_cast<u32>(n) : 0;
}

void* MDF_Type31_GetElement(MDF_tdst_Modifier* modifier, u32 index) {
  // Tested before the cast, as a larger index would turn negative.
  return index > 0x7FFFFFFFu ? nullptr : EntryAt(modifier, static_cast<i32>(index));
}
