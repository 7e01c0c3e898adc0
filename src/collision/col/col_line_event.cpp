// Line events of collision objects: the two event classes, the list record
// of a collision object and its reader, reset, transformation and
// re-orientation.
#include "collision/col/col_line_event.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <new>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"

namespace {

using V = MATH_tdst_Vector;

// Compares axis by axis, so it accepts a cube, not a sphere: with tolerance 2, an offset of (2, 2,
// 2) passes although the distance is about 3.46.
bool Within(const V& a, const V& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

// A little-endian word, swapped for big-endian data.
u32 Word(const u8* p) {
  // Put together from single bytes, so p needs no alignment and the host's byte order plays no
  // part.
  u32 v = static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
          (static_cast<u32>(p[3]) << 24);
  return LOA_gb_BigEndianData ? __builtin_bswap32(v) : v;
}

float Float(const u8* p) { return std::bit_cast<float>(Word(p)); }

V Vector(const u8* p) { return {Float(p), Float(p + 4), Float(p + 8)}; }

}  // namespace

// ---------------------------------------------------------------------------
// The plain event.

COL_CLineEvent::COL_CLineEvent()
    : ul_Flags(0), st_A{0, 0, 0}, st_B{0, 0, 0}, st_Direction{0, 0, 1}, f_Radius(0), ul_Data(0) {}

COL_CLineEvent::~COL_CLineEvent() = default;

// All four pairings are tried, so the direction in which either line runs does not matter.
i32 COL_CLineEvent::SharesEndPoint(const COL_CLineEvent* other) const {
  return Within(st_A, other->st_A, 2.0f) || Within(st_A, other->st_B, 2.0f) || Within(st_B, other->st_A, 2.0f) ||
         Within(st_B, other->st_B, 2.0f);
}

void COL_CLineEvent::ClosestPoint(const V* point, V* out) const {
  MATH_ClosestPointOnSegment(out, point, &st_A, &st_B);
}

// The point must already be in the space the matrix leads to. Only the end points are carried
// over, into locals; the event itself stays as it was.
void COL_CLineEvent::ClosestPointThrough(const V* point, const MATH_tdst_Matrix* matrix, V* out) const {
  V a, b;
  MATH_TransformVertex(&a, matrix, &st_A);
  MATH_TransformVertex(&b, matrix, &st_B);
  MATH_ClosestPointOnSegment(out, point, &a, &b);
}

float COL_CLineEvent::DistanceToPointThrough(const V* point, const MATH_tdst_Matrix* matrix) const {
  V c;
  ClosestPointThrough(point, matrix, &c);
  return MATH_Distance(&c, point);
}

float COL_CLineEvent::DistanceToPoint(const V* point) const {
  V c;
  ClosestPoint(point, &c);
  return MATH_Distance(&c, point);
}

i32 COL_CLineEvent::IntersectsParallelogram(const COL_tdst_Parallelogram* face) const {
  V d;
  MATH_SubVector(&d, &st_B, &st_A);
  return COL_SegmentHitsParallelogram(&st_A, &d, face);
}

i32 COL_CLineEvent::IntersectsBox(const COL_tdst_OrientedBox* box) const {
  V d;
  MATH_SubVector(&d, &st_B, &st_A);
  return COL_SegmentHitsOrientedBox(&st_A, &d, box);
}

void COL_CLineEvent::GetCentre(V* out) const {
  MATH_AddVector(out, &st_A, &st_B);
  MATH_ScaleEqualVector(out, 0.5f);
}

i32 COL_CLineEvent::GetKind() const { return COL_C_LineEventKind; }
i32 COL_CLineEvent::GetType() const { return COL_C_LineEventPlain; }
u32 COL_CLineEvent::GetFlags() const { return ul_Flags; }

// The ends must match in order: (0, 0, 0) to (1, 0, 0) does not equal the same line reversed.
// Flags, direction, radius and data are not compared.
i32 COL_CLineEvent::Equals(const COL_CLineEvent* other) const {
  return GetKind() == other->GetKind() && Within(st_A, other->st_A, 0.1f) && Within(st_B, other->st_B, 0.1f);
}

// A plain event keeps no saved copy, so there is nothing to go back to and a translation lasts.
void COL_CLineEvent::Reset() {}

// Returns the bytes used, or 0 when the data ends too early, with no field changed. The length is
// checked twice because the first word must be read before the size is known: 44 bytes, or 48 when
// its data bit announces a trailing word.
u32 COL_CLineEvent::Read(const u8* data, const u8* end) {
  if (end - data < static_cast<ptrdiff_t>(COL_C_LineEventBody)) return 0;
  const u32 first = Word(data);
  const u32 size = (first & COL_C_LineEventDataBit) ? COL_C_LineEventBody + 4 : COL_C_LineEventBody;
  if (end - data < static_cast<ptrdiff_t>(size)) return 0;
  ul_Flags = first & ~COL_C_LineEventDataBit;
  st_A = Vector(data + 4);
  st_B = Vector(data + 16);
  st_Direction = Vector(data + 28);
  f_Radius = Float(data + 40);
  ul_Data = size > COL_C_LineEventBody ? Word(data + 44) : 0;
  return size;
}

// Each end has its own offset, so unequal offsets change the line's length or slope. st_Direction
// is not adjusted.
void COL_CLineEvent::Translate(const V* a, const V* b) {
  MATH_AddEqualVector(&st_A, a);
  MATH_AddEqualVector(&st_B, b);
}

// ---------------------------------------------------------------------------
// The orientable event.

i32 COL_COrientableLineEvent::GetType() const { return COL_C_LineEventOrientable; }

void COL_COrientableLineEvent::Reset() {
  st_A = st_SavedA;
  st_B = st_SavedB;
  st_Direction = st_SavedDirection;
}

// The values just read become the saved copy that Reset restores and COL_TransformLineEvents
// starts from.
u32 COL_COrientableLineEvent::Read(const u8* data, const u8* end) {
  const u32 used = COL_CLineEvent::Read(data, end);
  if (!used) return 0;
  st_SavedA = st_A;
  st_SavedB = st_B;
  st_SavedDirection = st_Direction;
  return used;
}

// ---------------------------------------------------------------------------
// Lists.

COL_CLineEvent* COL_NewLineEvent(u32 type) {
  // Events are built in place in memory from MEM_AllocZeroed, so they must be released through
  // COL_DeleteLineEvent, not with delete. An unknown type falls through to null.
  if (type == COL_C_LineEventPlain) return new (MEM_AllocZeroed(sizeof(COL_CLineEvent))) COL_CLineEvent();
  if (type == COL_C_LineEventOrientable)
    return new (MEM_AllocZeroed(sizeof(COL_COrientableLineEvent))) COL_COrientableLineEvent();
  return nullptr;
}

void COL_DeleteLineEvent(COL_CLineEvent* event) {
  if (!event) return;
  event->~COL_CLineEvent();
  MEM_Free(event);
}

// Frees the events and their array but leaves the list record, now empty, to the caller.
void COL_FreeLineEvents(COL_tdst_LineEventList* list) {
  if (!list) return;
  if (P32<COL_CLineEvent>* events = list->dpst_Events) {
    for (u32 i = 0; i < list->ul_Count; ++i) COL_DeleteLineEvent(events[i]);
    MEM_Free(events);
  }
  list->dpst_Events = nullptr;
  list->ul_Count = 0;
}

namespace {

void DropList(COL_tdst_LineEventList* list) {
  COL_FreeLineEvents(list);
  MEM_Free(list);
}

}  // namespace

// Returns the bytes used on success, the whole remainder after an unknown type, and one more than
// the remainder when the data is too short. *out stays null unless at least one event was
// announced and all were read.
u32 COL_ReadLineEvents(P32<COL_tdst_LineEventList>* out, u8* cursor, u8* end) {
  *out = nullptr;
  const u64 left = end > cursor ? static_cast<u64>(end - cursor) : 0;
  if (left < 4) return static_cast<u32>(left) + 1;
  const u32 count = Word(cursor);
  if (!count) return 4;
  // Every event takes at least its type word and a short body.
  if (static_cast<u64>(count) * (4 + COL_C_LineEventBody) > left - 4) return static_cast<u32>(left) + 1;
  auto* list = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
  try {
    // The size check just passed keeps count * 4 from overflowing and the array smaller than the
    // data it is read from.
    list->dpst_Events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(count * 4));
  } catch (...) {
    MEM_Free(list);
    throw;
  }
  const u8* p = cursor + 4;
  for (u32 i = 0; i < count; ++i) {
    // Events with a trailing data word exceed the minimum counted above, so the data can still run
    // out here.
    if (end - p < 4) {
      DropList(list);
      return static_cast<u32>(left) + 1;
    }
    const u32 type = Word(p);
    COL_CLineEvent* event = COL_NewLineEvent(type);
    if (!event) {
      LOG_Printf("[Error] COL_ReadLineEvents() - unknown line event type %u (%08x)\n", type, LOA_GetCurrentKey());
      DropList(list);
      return static_cast<u32>(left);
    }
    list->dpst_Events[i] = event;
    // Counted before its body is read, so that DropList also frees this event when Read fails.
    list->ul_Count = i + 1;
    const u32 used = event->Read(p + 4, end);
    if (!used) {
      DropList(list);
      return static_cast<u32>(left) + 1;
    }
    p += 4 + used;
  }
  *out = list;
  return static_cast<u32>(p - cursor);
}

// Only the first cob is looked at. The list hangs on the cob, so objects sharing that cob share
// the events.
COL_tdst_LineEventList* COL_GetLineEventList(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)) return nullptr;
  if (!object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return nullptr;
  COL_tdst_CobSet* set = object->pst_Behaviour->pst_Collision->pst_Cobs;
  if (!set || !set->uc_NbCobs || !set->dpst_Cobs) return nullptr;
  COL_tdst_Cob* cob = set->dpst_Cobs[0];
  return cob ? cob->pst_LineEvents.get() : nullptr;
}

void COL_ResetLineEvents(COL_tdst_LineEventList* list) {
  if (!list || !list->dpst_Events) return;
  for (u32 i = 0; i < list->ul_Count; ++i)
    if (COL_CLineEvent* e = list->dpst_Events[i]) e->Reset();
}

// Works from the saved values, not the current ones, so repeated calls replace one another instead
// of adding up. Plain events have no saved copy and are passed over.
void COL_TransformLineEvents(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix) {
  COL_tdst_LineEventList* list = COL_GetLineEventList(object);
  if (!list || !list->dpst_Events) return;
  for (u32 i = 0; i < list->ul_Count; ++i) {
    COL_CLineEvent* e = list->dpst_Events[i];
    if (!e || e->GetType() != static_cast<i32>(COL_C_LineEventOrientable)) continue;
    auto* o = static_cast<COL_COrientableLineEvent*>(e);
    MATH_TransformVertex(&o->st_A, matrix, &o->st_SavedA);
    MATH_TransformVertex(&o->st_B, matrix, &o->st_SavedB);
    MATH_TransformVector(&o->st_Direction, matrix, &o->st_SavedDirection);
  }
}

// Snaps the matrix to the nearest of a few fixed turns: the largest in magnitude of I.z, J.z and
// K.z picks the axis, its sign the angle. The events are then turned about the pivot from their
// saved position.
void COL_OrientLineEvents(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix, const V* pivot) {
  constexpr float kQuarter = 1.5707964f;
  constexpr float kHalf = 3.1415927f;
  const float x = std::fabs(matrix->I.z), y = std::fabs(matrix->J.z), z = std::fabs(matrix->K.z);
  const V* axis = nullptr;
  float angle = 0.0f;
  // With I.z = 0.9, J.z = 0.1 and K.z = 0.4, I.z wins and the turn is a quarter about J; I.z =
  // -0.9 turns the other way.
  if (y < x) {
    if (z < x) {
      axis = &MATH_gst_BaseVectorJ;
      angle = matrix->I.z >= 0.0f ? kQuarter : -kQuarter;
    } else if (matrix->K.z < 0.0f) {
      axis = &MATH_gst_BaseVectorI;
      angle = kHalf;
    }
  } else {
    // Equal I.z and J.z magnitudes also come here, and K.z wins a tie with either. The signs are
    // opposite to the case above: J.z = 0.8 gives minus a quarter about I.
    if (z < y) {
      axis = &MATH_gst_BaseVectorI;
      angle = matrix->J.z >= 0.0f ? -kQuarter : kQuarter;
    } else if (matrix->K.z < 0.0f) {
      axis = &MATH_gst_BaseVectorI;
      angle = kHalf;
    }
  }
  if (!axis) {
    // No turn is needed, but the events may still hold an earlier one, so they go back to their
    // saved values.
    COL_ResetLineEvents(COL_GetLineEventList(object));
    return;
  }
  MATH_tdst_Matrix rotation;
  MATH_SetIdentityMatrix(&rotation);
  MATH_MakeRotationAboutPoint(&rotation, pivot, axis, angle, nullptr, 1);
  COL_TransformLineEvents(object, &rotation);
}
