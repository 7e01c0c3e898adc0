/*
 * Loads action kits and actions from the big file, counts their users and looks up transitions
 * between actions. Loading runs in stages: a kit queues a request for each action key, and each
 * action queues requests for its animations and shapes, while transition tables are read on the
 * spot. Loading takes no references; users add them afterwards, and every reference on an action
 * also counts on its animations and shapes, so adding and freeing must be paired. A kit can also
 * save its slots, to put the original actions back after some have been replaced.
 */
#include "engine/act/act.h"

#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/ani/shape.h"
#include "engine/eve/eve.h"
#include "engine/loading/loader_thread.h"
#include "platform/crt.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
// Record sizes in bytes for the two file layouts. The stream layout lacks the fields read with
// LOA_kAbsentInStream: an item is 8 animation keys, 5 further 4-byte values or groups and two
// shorts, 52 bytes in all less the 2 of its last short.
constexpr u32 kPlainKitEntry = 8;
constexpr u32 kStreamKitEntry = 4;
constexpr u32 kPlainActionHeader = 4;
constexpr u32 kStreamActionHeader = 2;
constexpr u32 kPlainItem = 52;
constexpr u32 kStreamItem = 50;
constexpr u32 kPlainTableHeader = 16;
constexpr u32 kStreamTableHeader = 8;
constexpr u32 kTransitionRecord = 4;

// Engine memory from the default allocator; failure throws
// zor::MemoryException ("There is not enough memory!").
void* Alloc(u32 size) {
  // A size of 0 still asks for one byte. The block is cleared, so pointers and counts that a
  // loader doesn't fill start as null and 0.
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1);
  std::memset(p, 0, size);
  return p;
}

void Yield(i32 bYield, const char* label, i32 step) {
  if (bYield) cLoader::YieldToLoader(label, step, 0);
}

// Files shorter than their counts say stop loading with the key.
[[noreturn]] void Truncated(const char* what) {
  char text[96];
  plat::Format(text, sizeof text, "%s file too short (%x)", what, LOA_GetCurrentKey());
  ERR_AssertFailed(0, __FILE__, __LINE__, "", text, nullptr, 1);
}

P32<ACT_tdst_Action>* Slots(ACT_tdst_ActionKit* kit) { return kit->apst_Actions; }

void FreeTransitions(ACT_tdst_ActionItem* item) {
  LOA_tdst_SortedArray* table = item->pst_Transitions;
  if (!table) return;
  // Each value is the address of a separately allocated record, so the records must go before the
  // array that holds their addresses.
  for (i32 i = 0; i < table->i_Count; ++i) {
    MEM_Free(plat::WordToPtr<ACT_tdst_Transition>(table->dst_Pairs[i].ul_Value));
  }
  LOA_SortedArray_Free(table);
  MEM_Free(table);
  item->pst_Transitions = nullptr;
}

// Reads the transition table of an item at *cursor (end: the file's end).
LOA_tdst_SortedArray* ReadTransitions(u8** cursor, const u8* end, bool binarized) {
  u32 header = binarized ? kStreamTableHeader : kPlainTableHeader;
  if (static_cast<u32>(end - *cursor) < header) Truncated("Action");
  LOA_ReadLong(cursor, nullptr, LOA_kAbsentInStream);
  u32 count = static_cast<u32>(LOA_ReadLong(cursor, 0));
  LOA_ReadLong(cursor, nullptr, LOA_kAbsentInStream);
  i32 growth = LOA_ReadLong(cursor, 0);
  u32 entry = (binarized ? 4 : 8) + kTransitionRecord;
  // Dividing the bytes left avoids the overflow that count * entry could have. With 100 bytes
  // left, a stream table (8 per entry) may hold 12 entries and a plain one (12 per entry) 8.
  if (count > static_cast<u32>(end - *cursor) / entry) Truncated("Action");

  auto* table = static_cast<LOA_tdst_SortedArray*>(Alloc(sizeof(LOA_tdst_SortedArray)));
  table->i_Count = table->i_Capacity = static_cast<i32>(count);
  table->i_Growth = growth;
  table->dst_Pairs =
      count ? static_cast<LOA_tdst_SortedPair*>(Alloc(count * sizeof(LOA_tdst_SortedPair))) : nullptr;
  // The keys come sorted.
  for (u32 i = 0; i < count; ++i) {
    table->dst_Pairs[i].ul_Key = static_cast<u32>(LOA_ReadLong(cursor, 0));
    LOA_ReadLong(cursor, nullptr, LOA_kAbsentInStream);
  }
  // The records form a second block after all the keys, so they can't be read in the same loop.
  for (u32 i = 0; i < count; ++i) {
    auto* t = static_cast<ACT_tdst_Transition*>(Alloc(sizeof(ACT_tdst_Transition)));
    LOA_ReadShortAndBytes(cursor, t, 0);
    table->dst_Pairs[i].ul_Value = plat::PtrToWord(t);
  }
  return table;
}

}  // namespace

void* ACT_LoadActionKit(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  if (!data || size == 0) {
    // An empty file gives a kit with room for slots but a count of 0, so loops over its actions do
    // nothing.
    return Alloc(sizeof(ACT_tdst_ActionKit) + ACT_kEmptyKitSlots * sizeof(P32<ACT_tdst_Action>));
  }
  bool binarized = LOA_IsSpeedMode();
  // The file has no count of its own; its length gives it. 40 bytes make 5 slots in the plain
  // layout and 10 in the stream one.
  u32 count = size / (binarized ? kStreamKitEntry : kPlainKitEntry);
  if (count > 0xFFFF) count = 0xFFFF;  // the slot count is a 16-bit field
  auto* kit = static_cast<ACT_tdst_ActionKit*>(
      Alloc(sizeof(ACT_tdst_ActionKit) + count * sizeof(P32<ACT_tdst_Action>)));
  kit->uw_NbActions = static_cast<u16>(count);
  u8* cursor = data;
  for (u32 i = 0; i < count; ++i) {
    u32 key = static_cast<u32>(LOA_ReadLong(&cursor, 0));
    LOA_ReadLong(&cursor, nullptr, LOA_kAbsentInStream);
    // A slot without a key stays null but keeps its place, because actions are addressed by their
    // index in the kit.
    if (key != 0 && key != kNone) {
      // The request is given the slot's address, so the kit must not move while the request is
      // pending.
      LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&Slots(kit)[i]), ACT_LoadAction, LOA_kMustExist);
    }
  }
  return kit;
}

void* ACT_LoadAction(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  if (!data || size == 0) {
    return Alloc(sizeof(ACT_tdst_Action) + ACT_kEmptyActionItems * sizeof(ACT_tdst_ActionItem));
  }
  bool binarized = LOA_IsSpeedMode();
  const u8* end = data + size;
  if (size < (binarized ? kStreamActionHeader : kPlainActionHeader)) Truncated("Action");
  // Read ahead of the cursor, which passes over the same byte below; the count is needed to check
  // the file's length before allocating.
  u32 items = data[0];
  u32 itemSize = binarized ? kStreamItem : kPlainItem;
  u8* cursor = data;
  u8 loop = 0;
  LOA_ReadChar(&cursor, nullptr, 0);
  LOA_ReadChar(&cursor, reinterpret_cast<i8*>(&loop), 0);
  LOA_ReadShort(&cursor, nullptr, LOA_kAbsentInStream);
  if (items > static_cast<u32>(end - cursor) / itemSize) Truncated("Action");

  auto* action =
      static_cast<ACT_tdst_Action*>(Alloc(sizeof(ACT_tdst_Action) + items * sizeof(ACT_tdst_ActionItem)));
  action->uc_NbItems = static_cast<u8>(items);
  action->uc_LoopItem = loop;
  action->uw_RefCount = 0;

  // The item count is one byte, so 256 entries always suffice. The word in the file only tells
  // whether the item has a table.
  bool hasTable[256] = {};
  for (u32 i = 0; i < items; ++i) {
    ACT_tdst_ActionItem& item = action->ast_Items[i];
    u32 animKeys[ACT_kBlendEntries];
    for (u32& key : animKeys) key = static_cast<u32>(LOA_ReadLong(&cursor, 0));
    LOA_ReadFloat(&cursor, &item.f_Frequency, 0);
    hasTable[i] = LOA_ReadLong(&cursor, 0) != 0;
    u32 shapeKey = static_cast<u32>(LOA_ReadLong(&cursor, 0));
    LOA_ReadChar(&cursor, reinterpret_cast<i8*>(&item.uc_Repeat), 0);
    LOA_ReadChar(&cursor, reinterpret_cast<i8*>(&item.uc_Unused), 0);
    LOA_ReadChar(&cursor, reinterpret_cast<i8*>(&item.uc_Mode), 0);
    LOA_ReadChar(&cursor, reinterpret_cast<i8*>(&item.uc_CustomFlags), 0);
    LOA_ReadShort(&cursor, &item.uw_CustomFlags, 0);
    LOA_ReadShort(&cursor, nullptr, LOA_kAbsentInStream);
    // Keeps the repeat count at 1 or more, as the item's field promises.
    if (item.uc_Repeat == 0) item.uc_Repeat = 1;
    item.uc_Zero = 0;
    // Keys 0 and 0xFFFFFFFF leave the pointers null.
    for (u32 e = 0; e < ACT_kBlendEntries; ++e) {
      LOA_AddRequest(animKeys[e], reinterpret_cast<P32<void>*>(&item.apst_Anims[e]), EVE_LoadListTracks,
                     LOA_kMustExist);
    }
    LOA_AddRequest(shapeKey, reinterpret_cast<P32<void>*>(&item.pst_Shape), ANI_LoadShape, LOA_kMustExist);
  }
  // The tables follow the whole item list, in item order and only for items marked as having one,
  // so they need a second pass with the same cursor.
  for (u32 i = 0; i < items; ++i) {
    if (hasTable[i]) action->ast_Items[i].pst_Transitions = ReadTransitions(&cursor, end, binarized);
  }
  return action;
}

void ACT_ActionAddRef(ACT_tdst_Action* action) {
  if (!action) return;
  // Null animations and shapes are skipped, so this belongs after the loader has filled them:
  // otherwise ACT_FreeAction would later give back references that were never taken. An animation
  // named by two items is counted twice.
  action->uw_RefCount++;
  for (u32 i = 0; i < action->uc_NbItems; ++i) {
    ACT_tdst_ActionItem& item = action->ast_Items[i];
    for (auto& anim : item.apst_Anims) {
      if (anim) anim->ul_RefCount++;
    }
    if (item.pst_Shape) item.pst_Shape->uw_RefCount++;
  }
}

void ACT_FreeAction(P32<ACT_tdst_Action>* pointer, i32 bYield) {
  ACT_tdst_Action* action = *pointer;
  if (!action) return;
  Yield(bYield, "ACT_FreeAction", 0);
  // Animations and shapes are released on every call, not just the last, mirroring
  // ACT_ActionAddRef. The transition tables have no count and go with the action itself.
  for (u32 i = 0; i < action->uc_NbItems; ++i) {
    ACT_tdst_ActionItem& item = action->ast_Items[i];
    for (auto& anim : item.apst_Anims) {
      if (anim) EVE_ReleaseListTracks(anim);
    }
    Yield(bYield, "ACT_FreeAction", 1);
    if (item.pst_Shape) ANI_ReleaseShape(&item.pst_Shape);
    Yield(bYield, "ACT_FreeAction", 2);
  }
  // Other holders keep the action (and their pointers to it).
  if (--action->uw_RefCount > 0) return;
  for (u32 i = 0; i < action->uc_NbItems; ++i) {
    FreeTransitions(&action->ast_Items[i]);
    Yield(bYield, "ACT_FreeAction", 3);
  }
  // Done while the block is still allocated, so the loader's record of the address is dropped
  // before the memory can be reused.
  LOA_DeleteAddress(action);
  MEM_Free(action);
  *pointer = nullptr;
}

void ACT_ActionKitAddRef(ACT_tdst_ActionKit* kit) {
  if (!kit) return;
  // The kit's count and those of its actions rise together; ACT_FreeActionKit lowers both.
  kit->uw_RefCount++;
  for (u32 i = 0; i < kit->uw_NbActions; ++i) ACT_ActionAddRef(Slots(kit)[i]);
}

void ACT_ActionSaveInit(ACT_tdst_ActionKit* kit) {
  // An existing save is kept, so repeated calls still restore the slots as they were at the first
  // one.
  if (kit->dpst_InitActions) return;
  auto* saved =
      static_cast<P32<ACT_tdst_Action>*>(Alloc(kit->uw_NbActions * sizeof(P32<ACT_tdst_Action>)));
  for (u32 i = 0; i < kit->uw_NbActions; ++i) {
    saved[i] = Slots(kit)[i];
    // The extra reference keeps an original action alive when its slot is given another action and
    // drops its own reference.
    ACT_ActionAddRef(saved[i]);
  }
  kit->dpst_InitActions = saved;
}

void ACT_ActionRestoreInit(ACT_tdst_ActionKit* kit, i32 bYield) {
  P32<ACT_tdst_Action>* saved = kit->dpst_InitActions;
  if (!saved) return;
  for (u32 i = 0; i < kit->uw_NbActions; ++i) {
    P32<ACT_tdst_Action>& slot = Slots(kit)[i];
    // Either way one reference per action is left. Unchanged: the action has the slot's and the
    // save's, and the save's is released. Replaced: the new action loses the slot's, and the
    // original returns with the save's, so adding another would leak it.
    if (slot.word() != saved[i].word()) {
      // A replaced action: the slot's reference goes, the save's passes to
      // the slot.
      if (slot) ACT_FreeAction(&slot, bYield);
      slot = saved[i];
    } else if (saved[i]) {
      ACT_FreeAction(&saved[i], bYield);
    }
    Yield(bYield, "ACT_ActionRestoreInit", static_cast<i32>(i));
  }
  MEM_Free(saved);
  // Null marks that there is no save, which lets ACT_ActionSaveInit take a new one.
  kit->dpst_InitActions = nullptr;
}

void ACT_FreeActionKit(P32<ACT_tdst_ActionKit>* pointer, i32 bYield) {
  ACT_tdst_ActionKit* kit = *pointer;
  if (!kit) return;
  // Must come first: it puts the original actions back and frees the saved array, so the loop
  // below releases the actions that belong to the kit.
  ACT_ActionRestoreInit(kit, bYield);
  for (u32 i = 0; i < kit->uw_NbActions; ++i) {
    if (Slots(kit)[i]) ACT_FreeAction(&Slots(kit)[i], bYield);
    Yield(bYield, "ACT_FreeActionKit", static_cast<i32>(i));
  }
  // The kit itself goes with its last user, but the caller's pointer is cleared in either case.
  if (--kit->uw_RefCount == 0) {
    LOA_DeleteAddress(kit);
    MEM_Free(kit);
  }
  *pointer = nullptr;
}

ACT_tdst_Transition* ACT_GetTransition(ACT_tdst_ActionKit* kit, u16 action, u8 item, u16 target) {
  // 0xFFFF stands for no action. Null is also the answer for an empty slot, an item out of range,
  // an item without a table or a target not listed.
  if (action == 0xFFFF || !kit || action >= kit->uw_NbActions) return nullptr;
  ACT_tdst_Action* a = Slots(kit)[action];
  if (!a || item >= a->uc_NbItems) return nullptr;
  LOA_tdst_SortedArray* table = a->ast_Items[item].pst_Transitions;
  if (!table) return nullptr;
  // The target may be a special key: with item 0, ACT_C_TransitionBlendIn (0xFFFE) finds the
  // blend-in record. The result belongs to the action's table and is valid only as long as the
  // action.
  u32 value = LOA_SortedArray_Search(target, table);
  if (value == LOA_kNotFound) return nullptr;
  return plat::WordToPtr<ACT_tdst_Transition>(value);
}
