/*
 * Keeps a growable table of wind source pointers and uses it to work out the wind position for an
 * object's receiver. The table exists between the create and destroy calls, and the other
 * functions take it as an argument. Evaluation spreads the cost over time: a receiver of kind 2
 * tests one source per distinct game time and remembers its slot for the next turn.
 */
#include "engine/eng/wind_sources.h"

#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/wind_receiver.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "platform/p32.h"

TAB_tdst_Table* MDF_gpst_WindSources = nullptr;

namespace {

// pul_Last points at the final slot itself, hence the 1 added. The result is the capacity, unused
// slots included.
u32 SlotCount(const TAB_tdst_Table* t) {
  return static_cast<u32>(t->pul_Last.get() - t->pul_Base.get()) + 1;
}

}  // namespace

void MDF_CreateWindSources() {
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(TAB_tdst_Table));
  std::memset(p, 0, sizeof(TAB_tdst_Table));
  MDF_gpst_WindSources = static_cast<TAB_tdst_Table*>(p);
  TAB_PtrTable_Create(MDF_gpst_WindSources, 4, 0.1f);
}

void MDF_DestroyWindSources() {
  // A second call, or one without a table, does nothing.
  if (!MDF_gpst_WindSources) return;
  TAB_Table_Destroy(MDF_gpst_WindSources);
  MEM_Free(MDF_gpst_WindSources);
  MDF_gpst_WindSources = nullptr;
}

TAB_tdst_Table* MDF_GetWindSources() { return MDF_gpst_WindSources; }

void MDF_RemoveWindSource(TAB_tdst_Table* table, void* source) { TAB_PtrTable_Remove(table, source); }

// Does not look for duplicates; MDF_AddWindSource does. The returned slot pointer holds only until
// the table next grows, since growth frees the old storage.
u32* MDF_AppendWindSource(TAB_tdst_Table* table, void* source) {
  if (table->pul_Next.get() > table->pul_Last.get()) {
    // Full: new storage of round(1.1 x (used + holes)) + 1 slots.
    u32 filled = static_cast<u32>(table->l_NbUsed + table->l_NbHoles);
    // With 4 slots filled, 4.4 rounds to 4 and the capacity becomes 5, so there is always room for
    // at least one more than the filled count.
    u32 capacity = static_cast<u32>(std::nearbyint(static_cast<double>(filled) * 1.1)) + 1;
    u32 next = static_cast<u32>(table->pul_Next.get() - table->pul_Base.get());
    u32* storage = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), capacity * 4));
    std::memset(storage, 0, capacity * 4);
    u32 keep = next < capacity ? next : capacity;
    std::memcpy(storage, table->pul_Base.get(), keep * 4);
    MEM_Free(table->pul_Base.get());
    table->pul_Base = storage;
    table->pul_Last = storage + capacity - 1;
    table->pul_Next = storage + keep;
  }
  u32* slot = table->pul_Next.get();
  *slot = plat::PtrToWord(source);
  table->pul_Next = slot + 1;
  table->l_NbUsed++;
  return slot;
}

u32* MDF_AddWindSource(TAB_tdst_Table* table, void* source) {
  if (u32* slot = TAB_PtrTable_Find(table, source)) return slot;
  return MDF_AppendWindSource(table, source);
}

// Returns 1 only when the receiver gives a position.
i32 MDF_WindSources_Evaluate(TAB_tdst_Table* table, OBJ_tdst_GameObject* object,
                             OBJ_WindReceiver* receiver, MATH_tdst_Vector* out) {
  if (!receiver) return 0;
  i32 kind = receiver->GetKind();
  if (kind != 1 && kind != 2) return 0;
  if (kind == 2) {
    auto* scanner = static_cast<OBJ_WindReceiverDouble*>(receiver);
    if (ENG_gf_GameTime != scanner->f_ScanTime && table && table->l_NbUsed > 0) {
      // One source per distinct game time: the next live slot after the
      // last one, wrapping at the end of the storage.
      u32* base = table->pul_Base.get();
      u32 count = SlotCount(table);
      // With 5 slots and the last scan at slot 4, the scan goes on at slot 0.
      u32 slot = (scanner->ul_ScanSlot + 1) % count;
      for (u32 tries = 0; tries < count && TAB_IsEmptyEntry(base[slot]); ++tries) {
        slot = (slot + 1) % count;
      }
      scanner->ul_ScanSlot = slot;
      void* source = plat::WordToPtr<void>(base[slot]);
      // Only this source is added or dropped; the others keep their standing until their own turn.
      if (MDF_WindSource_TestObject(static_cast<MDF_tdst_WindSource*>(source), object, nullptr))
        scanner->AddSource(source);
      else scanner->RemoveSource(source);
    }
    // Stored even when nothing was scanned; further calls at the same game time only read the
    // position.
    scanner->f_ScanTime = ENG_gf_GameTime;
  }
  return receiver->GetPosition(out) ? 1 : 0;
}
