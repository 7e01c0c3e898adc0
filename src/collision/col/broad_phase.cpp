/*
 * Finds the objects whose bounding intervals overlap on all three axes, by sweep and prune. Each
 * axis has a list of min and max end points and one bit per pair of slots for an overlap on that
 * axis. Adding an object claims a slot and appends its end points unsorted. COL_BroadPhaseSort
 * refreshes the values and restores the order, updating a pair's bit when a min and a max change
 * places. A pair with all three bits set enters the overlap lists of those objects that have one.
 */
#include "collision/col/broad_phase.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "platform/p32.h"

namespace {

bool IsMin(const COL_tdst_EndPoint& e) { return (e.uc_Flags & COL_C_EndPointMin) != 0; }

// Null for objects that do not collide actively. Their pair bits are kept all the same, but an
// overlap is then recorded just in the other object's list, if it has one.
COL_tdst_OverlapList* OverlapListOf(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_StatusFlags & COL_C_StatusCollidesActively) || !object->pst_Behaviour) return nullptr;
  COL_tdst_CollisionParts* parts = object->pst_Behaviour->pst_Collision.get();
  return parts ? parts->pst_OverlapList.get() : nullptr;
}

u32 BitOf(COL_tdst_BroadPhaseAxis* axis, u32 k) { return COL_PairBitTest(axis->aul_PairBits, k >> 5, k & 31); }
u32 SwapBit(COL_tdst_BroadPhaseAxis* axis, u32 k, u32 v) {
  return COL_PairBitExchange(axis->aul_PairBits, k >> 5, k & 31, v);
}

void Append(COL_tdst_OverlapList* list, OBJ_tdst_GameObject* other) {
  for (u32 i = 0; i < list->ul_Count; ++i)
    if (list->dpst_Objects[i].get() == other) return;
  if (list->ul_Count >= COL_C_OverlapListRoom || !list->dpst_Objects) {
    const u32 room = list->ul_Count + 1;
    auto* grown = static_cast<P32<OBJ_tdst_GameObject>*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), room * static_cast<u32>(sizeof(P32<OBJ_tdst_GameObject>))));
    if (list->ul_Count) std::memcpy(grown, list->dpst_Objects.get(), list->ul_Count * sizeof(grown[0]));
    MEM_Free(list->dpst_Objects.get());
    list->dpst_Objects = grown;
  }
  list->dpst_Objects[list->ul_Count++] = other;
}

void RemoveFirst(COL_tdst_OverlapList* list, OBJ_tdst_GameObject* other) {
  for (u32 i = 0; i < list->ul_Count; ++i) {
    if (list->dpst_Objects[i].get() != other) continue;
    for (u32 j = i + 1; j < list->ul_Count; ++j) list->dpst_Objects[j - 1] = list->dpst_Objects[j];
    --list->ul_Count;
    return;
  }
}

bool ValidSlot(i32 slot) { return slot >= 0 && slot < static_cast<i32>(COL_C_BroadPhaseSlots); }

// Box: the translation plus the source coordinate; sphere or cylinder (the
// sphere of its radius): the centre through the matrix without scale, minus
// or plus the radius.
float ValueOf(const OBJ_tdst_GameObject* object, u8 flags, const void* source, u32 axis) {
  const MATH_tdst_Matrix* m = object->pst_Matrix.get();
  if (!m || !source) return 0.0f;
  // A box takes just the translation, so the object's rotation does not move its ends. The source
  // already points to the coordinate of this axis.
  if (flags & COL_C_EndPointBox) return (&m->T.x)[axis] + *static_cast<const float*>(source);
  const bool min = (flags & COL_C_EndPointMin) != 0;
  const auto* bv = static_cast<const OBJ_tdst_BV*>(source);
  MATH_tdst_Vector c;
  MATH_TransformVertexNoScale(&c, m, &bv->st_Min);
  // The volume holds its centre in st_Min and its radius in st_Max.x: centre 5 and radius 2 give
  // the ends 3 and 7.
  const float r = bv->st_Max.x;
  return min ? (&c.x)[axis] - r : (&c.x)[axis] + r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pair bits.

u32 COL_PairBitLookup(u32 a, u32 b) {
  // Numbers the unordered pairs row by row, so (a, b) and (b, a) share a bit. With 4 slots, (0, 1)
  // to (0, 3) get 0 to 2, (1, 2) gets 3 - 1 + 2 - 1 = 3 and (2, 3) gets 5. The two slots must
  // differ, which the callers check.
  const u32 lo = a < b ? a : b;
  const u32 hi = a < b ? b : a;
  return lo * (COL_C_BroadPhaseSlots - 1) - lo * (lo + 1) / 2 + hi - 1;
}

u32 COL_PairBitTest(const u32* bits, u32 word, u32 bit) { return (bits[word] >> bit) & 1u; }

void COL_PairBitWrite(u32* bits, u32 word, u32 bit, u32 value) {
  if (value)
    bits[word] |= 1u << bit;
  else
    bits[word] &= ~(1u << bit);
}

u32 COL_PairBitExchange(u32* bits, u32 word, u32 bit, u32 value) {
  const u32 before = COL_PairBitTest(bits, word, bit);
  COL_PairBitWrite(bits, word, bit, value);
  return before;
}

// ---------------------------------------------------------------------------
// Creation.

void COL_BroadPhaseCreate(WOR_tdst_World* world) {
  // The world must not own a broad phase yet, as its pointer is overwritten below.
  auto* bp = static_cast<COL_tdst_BroadPhase*>(MEM_AllocZeroed(sizeof(COL_tdst_BroadPhase)));
  bp->pst_Scratch = static_cast<COL_tdst_BroadPhaseScratch*>(MEM_AllocZeroed(sizeof(COL_tdst_BroadPhaseScratch)));
  for (COL_tdst_BroadPhaseAxis*& axis : bp->apst_Axis) {
    axis = static_cast<COL_tdst_BroadPhaseAxis*>(MEM_AllocZeroed(sizeof(COL_tdst_BroadPhaseAxis)));
    axis->dst_EndPoints = static_cast<COL_tdst_EndPoint*>(
        MEM_AllocZeroed(static_cast<u32>(COL_C_BroadPhaseRoom * sizeof(COL_tdst_EndPoint))));
  }
  world->pst_BroadPhase = bp;
}

// Empties the broad phase but keeps its memory. The objects' w_BroadPhaseSlot and overlap lists
// stay as they are, and COL_BroadPhaseAddObject skips an object until its slot is -1 again.
void COL_BroadPhaseReset(WOR_tdst_World* world) {
  COL_tdst_BroadPhase* bp = world->pst_BroadPhase;
  if (bp) {
    bp->uw_NbEndPoints = 0;
    std::memset(bp->apst_Slots, 0, sizeof(bp->apst_Slots));
    for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) std::memset(axis->aul_PairBits, 0, sizeof(axis->aul_PairBits));
  }
  world->b_BroadPhaseDirty = 1;
}

void COL_BroadPhaseFree(WOR_tdst_World* world) {
  COL_tdst_BroadPhase* bp = world->pst_BroadPhase;
  if (!bp) return;
  for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) {
    MEM_Free(axis->dst_EndPoints);
    MEM_Free(axis);
  }
  MEM_Free(bp->pst_Scratch);
  MEM_Free(bp);
  world->pst_BroadPhase = nullptr;
}

// ---------------------------------------------------------------------------
// Entering objects.

void COL_BroadPhaseClearSlotPairs(COL_tdst_BroadPhase* bp, u32 slot) {
  // Slots are reused, and bits left by the last holder would make the new object seem to overlap
  // others before any end points have crossed.
  for (u32 other = 0; other < COL_C_BroadPhaseSlots; ++other) {
    if (other == slot) continue;
    const u32 k = COL_PairBitLookup(slot, other);
    for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) COL_PairBitWrite(axis->aul_PairBits, k >> 5, k & 31, 0);
  }
}

void COL_BroadPhaseInsertEndPoint(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, const void* source,
                                  u8 flags) {
  if (flags & COL_C_EndPointMin) {
    // A slot for the object: the lowest free one; none, or a full broad
    // phase, leaves the object unregistered.
    if (bp->uw_NbEndPoints >= COL_C_BroadPhaseMaxEndPoints) return;
    u32 slot = 0;
    while (slot < COL_C_BroadPhaseSlots && bp->apst_Slots[slot]) ++slot;
    if (slot == COL_C_BroadPhaseSlots) return;
    COL_BroadPhaseClearSlotPairs(bp, slot);
    bp->apst_Slots[slot] = object;
    object->w_BroadPhaseSlot = static_cast<i16>(slot);
  } else if (!ValidSlot(object->w_BroadPhaseSlot) || bp->uw_NbEndPoints >= COL_C_BroadPhaseRoom) {
    // If the min end point of a new object was refused, its slot is still -1 and the max is
    // dropped too, so no half interval is stored.
    return;
  }
  // The new end points go behind all others on each axis. That position matches the cleared pair
  // bits: until a sort moves them down, the object overlaps nothing.
  for (u32 a = 0; a < 3; ++a) {
    COL_tdst_EndPoint& e = bp->apst_Axis[a]->dst_EndPoints[bp->uw_NbEndPoints];
    e.pst_Object = object;
    e.w_Slot = object->w_BroadPhaseSlot;
    e.uc_Flags = flags;
    // The pointer is read again at each sort, so the bounding volume has to outlive the
    // registration. A box end point refers to the single coordinate of its axis.
    e.p_Source = (flags & COL_C_EndPointBox) ? static_cast<const void*>(&static_cast<const float*>(source)[a]) : source;
    e.f_Value = ValueOf(object, flags, e.p_Source, a);
  }
  bp->uw_NbEndPoints++;
}

void COL_BroadPhaseInsertBox(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, MATH_tdst_Vector* min,
                             MATH_tdst_Vector* max) {
  // The min has to go first, since it claims the slot that the max needs.
  COL_BroadPhaseInsertEndPoint(bp, object, &min->x, COL_C_EndPointBox | COL_C_EndPointMin);
  COL_BroadPhaseInsertEndPoint(bp, object, &max->x, COL_C_EndPointBox | COL_C_EndPointMax);
}

void COL_BroadPhaseInsertSphere(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, OBJ_tdst_BV* bv) {
  COL_BroadPhaseInsertEndPoint(bp, object, bv, COL_C_EndPointSphere | COL_C_EndPointMin);
  COL_BroadPhaseInsertEndPoint(bp, object, bv, COL_C_EndPointSphere | COL_C_EndPointMax);
}

void COL_BroadPhaseAddObject(OBJ_tdst_GameObject* object, COL_tdst_BroadPhase* bp) {
  if (!object || !bp || object->w_BroadPhaseSlot != -1 || bp->uw_NbEndPoints >= COL_C_BroadPhaseMaxEndPoints) return;
  OBJ_tdst_BV* bv = object->pst_BV.get();
  if (!bv || !object->pst_Matrix) return;
  if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox)
    COL_BroadPhaseInsertBox(bp, object, &bv->st_Min, &bv->st_Max);
  else
    COL_BroadPhaseInsertSphere(bp, object, bv);
}

void COL_BroadPhaseAddObjectToWorld(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (world) COL_BroadPhaseAddObject(object, world->pst_BroadPhase);
}

void COL_BroadPhaseAddFlaggedObjects(COL_tdst_BroadPhase* bp, TAB_tdst_Table* table) {
  if (!bp || !table->pul_Base) return;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e) {
    if (bp->uw_NbEndPoints >= COL_C_BroadPhaseMaxEndPoints) return;
    if (TAB_IsEmptyEntry(e->ul_Key)) continue;
    OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
    if ((o->ul_StatusFlags & COL_C_StatusInBroadPhase) && o->w_BroadPhaseSlot == -1) COL_BroadPhaseAddObject(o, bp);
  }
}

void COL_BroadPhaseUpdate(COL_tdst_BroadPhase* bp, TAB_tdst_Table* table) {
  if (!bp) return;
  bp->pst_Scratch->uw_NbObjects = 0;
  COL_BroadPhaseAddFlaggedObjects(bp, table);
}

// ---------------------------------------------------------------------------
// Sorting.

void COL_BroadPhaseRefreshEndPoint(COL_tdst_EndPoint* endPoint, u32 axis) {
  endPoint->f_Value = ValueOf(endPoint->pst_Object, endPoint->uc_Flags, endPoint->p_Source, axis);
}

void COL_BroadPhaseAddPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  if (COL_tdst_OverlapList* list = OverlapListOf(a)) Append(list, b);
  if (COL_tdst_OverlapList* list = OverlapListOf(b)) Append(list, a);
}

void COL_BroadPhaseRemovePair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  if (COL_tdst_OverlapList* list = OverlapListOf(a)) RemoveFirst(list, b);
  if (COL_tdst_OverlapList* list = OverlapListOf(b)) RemoveFirst(list, a);
}

// Called when M moves down past P. A min passing a max starts an overlap, a max passing a min ends
// it, and two ends of the same kind change nothing. With A from 0 to 4 and B from 2 to 6 just
// appended, B's min at 2 passes A's max at 4 and sets the bit.
void COL_BroadPhaseOnSwap(COL_tdst_BroadPhase* bp, u32 axis, u32 slotP, u32 slotM, bool pIsMin, bool mIsMin) {
  if (pIsMin == mIsMin || slotP == slotM) return;
  const u32 k = COL_PairBitLookup(slotP, slotM);
  if (mIsMin) {
    // The intervals start to overlap on this axis.
    if (!SwapBit(bp->apst_Axis[axis], k, 1) && BitOf(bp->apst_Axis[(axis + 1) % 3], k) &&
        BitOf(bp->apst_Axis[(axis + 2) % 3], k))
      COL_BroadPhaseAddPair(bp->apst_Slots[slotP], bp->apst_Slots[slotM]);
  } else if (SwapBit(bp->apst_Axis[axis], k, 0)) {
    // The other axes need no check: if the pair did not overlap on them, the lists do not hold it
    // and the removal finds nothing.
    COL_BroadPhaseRemovePair(bp->apst_Slots[slotP], bp->apst_Slots[slotM]);
  }
}

void COL_BroadPhaseSort(COL_tdst_BroadPhase* bp, i32 mode) {
  if (!bp || !bp->uw_NbEndPoints) return;
  u32 first = 0, last = 2;
  // Mode 1 sorts axes 0 and 1, mode 2 sorts axis 2, and other values sort all three. The bits of a
  // skipped axis keep their last state.
  if (mode == 1) last = 1;
  if (mode == 2) first = 2;
  const u32 count = bp->uw_NbEndPoints;
  for (u32 axis = first; axis <= last; ++axis) {
    COL_tdst_EndPoint* e = bp->apst_Axis[axis]->dst_EndPoints;
    COL_BroadPhaseRefreshEndPoint(&e[0], axis);
    for (u32 k = 1; k < count; ++k) {
      // The entries before k are already refreshed and in order. The less the order has changed
      // since the last sort, the fewer exchanges follow.
      COL_BroadPhaseRefreshEndPoint(&e[k], axis);
      const COL_tdst_EndPoint moving = e[k];
      u32 j = k;
      // Values within the tolerance keep their order, so ends that nearly touch do not switch a
      // pair on and off.
      while (j > 0 && e[j - 1].f_Value > moving.f_Value + COL_C_SortTolerance) {
        COL_BroadPhaseOnSwap(bp, axis, static_cast<u32>(e[j - 1].w_Slot), static_cast<u32>(moving.w_Slot),
                             IsMin(e[j - 1]), IsMin(moving));
        e[j] = e[j - 1];
        --j;
      }
      e[j] = moving;
    }
  }
}

// ---------------------------------------------------------------------------
// Removal.

namespace {

bool Listed(const COL_tdst_BroadPhaseScratch* s, const OBJ_tdst_GameObject* o) {
  for (u32 i = 0; i < s->uw_NbObjects; ++i)
    if (s->apst_Objects[i] == o) return true;
  return false;
}

void DropPairsOfListed(COL_tdst_BroadPhase* bp) {
  const COL_tdst_BroadPhaseScratch* s = bp->pst_Scratch;
  for (u32 n = 0; n < s->uw_NbObjects; ++n) {
    OBJ_tdst_GameObject* object = s->apst_Objects[n];
    if (!ValidSlot(object->w_BroadPhaseSlot)) continue;
    const u32 slot = static_cast<u32>(object->w_BroadPhaseSlot);
    // The list names the full overlaps, and just their bits are cleared. Bits set on one or two
    // axes stay until COL_BroadPhaseClearSlotPairs wipes them when the slot is taken again.
    if (COL_tdst_OverlapList* list = OverlapListOf(object)) {
      for (u32 times = list->ul_Count; times > 0 && list->ul_Count; --times) {
        OBJ_tdst_GameObject* other = list->dpst_Objects[0].get();
        if (other && ValidSlot(other->w_BroadPhaseSlot) && static_cast<u32>(other->w_BroadPhaseSlot) != slot) {
          const u32 k = COL_PairBitLookup(slot, static_cast<u32>(other->w_BroadPhaseSlot));
          for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) SwapBit(axis, k, 0);
        }
        const u32 before = list->ul_Count;
        COL_BroadPhaseRemovePair(object, other);
        if (list->ul_Count == before) RemoveFirst(list, list->dpst_Objects[0].get());
      }
      continue;
    }
    for (u32 i = 0; i < COL_C_BroadPhaseSlots; ++i) {
      if (i == slot) continue;
      const u32 k = COL_PairBitLookup(slot, i);
      // Without a list of its own, the object may still stand in its partners' lists. The bits of
      // axes 1 and 2 must be read before they are cleared below, as a full overlap needs all
      // three.
      if (SwapBit(bp->apst_Axis[0], k, 0) && BitOf(bp->apst_Axis[1], k) && BitOf(bp->apst_Axis[2], k) &&
          bp->apst_Slots[i])
        COL_BroadPhaseRemovePair(object, bp->apst_Slots[i]);
      SwapBit(bp->apst_Axis[1], k, 0);
      SwapBit(bp->apst_Axis[2], k, 0);
    }
  }
}

// The end points of the listed objects leave the axis list; the others slide
// down in order. Returns the number removed.
u32 CompactAxis(COL_tdst_BroadPhase* bp, u32 axis) {
  COL_tdst_BroadPhaseScratch* s = bp->pst_Scratch;
  COL_tdst_EndPoint* e = bp->apst_Axis[axis]->dst_EndPoints;
  s->uw_NbIndices = 0;
  for (u32 i = 0; i < bp->uw_NbEndPoints; ++i)
    if (Listed(s, e[i].pst_Object)) s->auw_Indices[s->uw_NbIndices++] = static_cast<u16>(i);
  // Each stretch after a removed position slides down by the number removed so far. With 8 end
  // points and positions 2 and 5 removed, 3 and 4 go to 2 and 3, then 6 and 7 to 4 and 5. The
  // shared count stays unchanged here, because the next axis still needs it.
  for (u32 n = 0; n < s->uw_NbIndices; ++n) {
    const u32 from = s->auw_Indices[n] + 1;
    const u32 to = n + 1 < s->uw_NbIndices ? s->auw_Indices[n + 1] : bp->uw_NbEndPoints;
    for (u32 i = from; i < to; ++i) e[i - n - 1] = e[i];
  }
  return s->uw_NbIndices;
}

}  // namespace

void COL_BroadPhaseRemoveObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  COL_tdst_BroadPhase* bp = world ? world->pst_BroadPhase : nullptr;
  if (!object || !bp || !bp->uw_NbEndPoints) return;
  COL_tdst_BroadPhaseScratch* s = bp->pst_Scratch;
  s->uw_WritePos = 0;
  s->uw_NbObjects = 1;
  s->apst_Objects[0] = object;
  // Pairs go first, while the object's slot still leads to their bits.
  DropPairsOfListed(bp);
  u32 removed = 0;
  // An object's end points stand in all three lists, so the axes return the same number and the
  // last one serves.
  for (u32 axis = 0; axis < 3; ++axis) removed = CompactAxis(bp, axis);
  bp->uw_NbEndPoints = static_cast<u16>(bp->uw_NbEndPoints - removed);
  if (ValidSlot(object->w_BroadPhaseSlot) && bp->apst_Slots[object->w_BroadPhaseSlot] == object)
    bp->apst_Slots[object->w_BroadPhaseSlot] = nullptr;
  object->w_BroadPhaseSlot = -1;
  s->uw_NbObjects = 0;
}
