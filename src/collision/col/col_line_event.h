// Line events: graspable segments (edges, ledges, poles) that a collision
// object carries in its object's frame, each with a radius, a direction and
// a flag word for the scripts. Type 1 is the plain event; type 2 keeps a copy
// of its segment and direction so that it can be re-oriented and restored.
//
// Events live in engine memory (placement in blocks of the default
// allocator) and are freed through COL_DeleteLineEvent.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct COL_tdst_OrientedBox;
struct COL_tdst_Parallelogram;
struct OBJ_tdst_GameObject;

constexpr i32 COL_C_LineEventKind = 1;  // the segment kind of the detection queries
constexpr u32 COL_C_LineEventPlain = 1;
constexpr u32 COL_C_LineEventOrientable = 2;
// A body is 44 bytes, 48 when bit 31 of its first word announces a data word.
constexpr u32 COL_C_LineEventBody = 44;
constexpr u32 COL_C_LineEventDataBit = 0x80000000u;

class COL_CLineEvent {
 public:
  COL_CLineEvent();
  // Freeing through the base frees an orientable event whole.
  virtual ~COL_CLineEvent();

  // 1 when an end of this segment equals an end of the other within 2.0.
  virtual i32 SharesEndPoint(const COL_CLineEvent* other) const;
  // Distance from the point to the segment put through the matrix.
  virtual float DistanceToPointThrough(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix) const;
  virtual float DistanceToPoint(const MATH_tdst_Vector* point) const;
  virtual i32 IntersectsParallelogram(const COL_tdst_Parallelogram* face) const;
  virtual i32 IntersectsBox(const COL_tdst_OrientedBox* box) const;
  virtual void GetCentre(MATH_tdst_Vector* out) const;
  virtual i32 GetKind() const;
  virtual i32 GetType() const;
  virtual u32 GetFlags() const;
  // Same kind and ends equal within 0.1.
  virtual i32 Equals(const COL_CLineEvent* other) const;
  virtual void Reset();
  // Reads a body from data (never past end); the bytes used, 0 when the body
  // does not fit. Words are swapped for big-endian data.
  virtual u32 Read(const u8* data, const u8* end);
  virtual void Translate(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);

  MATH_tdst_Vector* GetEndPointRef(i32 end) { return end ? &st_B : &st_A; }
  const MATH_tdst_Vector* GetEndPointRef(i32 end) const { return end ? &st_B : &st_A; }
  MATH_tdst_Vector* GetDirectionRef() { return &st_Direction; }
  // The point of the segment nearest to the point (clamped to the ends).
  void ClosestPoint(const MATH_tdst_Vector* point, MATH_tdst_Vector* out) const;
  void ClosestPointThrough(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix,
                           MATH_tdst_Vector* out) const;

  u32 ul_Flags;
  MATH_tdst_Vector st_A;
  MATH_tdst_Vector st_B;
  MATH_tdst_Vector st_Direction;
  float f_Radius;
  u32 ul_Data;
};

class COL_COrientableLineEvent : public COL_CLineEvent {
 public:
  i32 GetType() const override;
  void Reset() override;
  u32 Read(const u8* data, const u8* end) override;

  MATH_tdst_Vector* GetSavedEndPointRef(i32 end) { return end ? &st_SavedB : &st_SavedA; }
  MATH_tdst_Vector* GetSavedDirectionRef() { return &st_SavedDirection; }

  MATH_tdst_Vector st_SavedA;
  MATH_tdst_Vector st_SavedB;
  MATH_tdst_Vector st_SavedDirection;
};

// The line events of a collision object.
struct COL_tdst_LineEventList {
  u32 ul_Count;
  P32<P32<COL_CLineEvent>> dpst_Events;
};
static_assert(sizeof(COL_tdst_LineEventList) == 8);

// A new event of type 1 or 2 in engine memory; null for another type.
COL_CLineEvent* COL_NewLineEvent(u32 type);
void COL_DeleteLineEvent(COL_CLineEvent* event);

// Reads the list record at cursor (never past end) into *list and returns
// the bytes used (4 for an empty list). A record that does not fit returns
// more than the bytes left; an event of an unknown type drops the whole list
// with an error line and consumes the rest of the data.
u32 COL_ReadLineEvents(P32<COL_tdst_LineEventList>* list, u8* cursor, u8* end);
// The list of the first collision object of an object with collision
// objects; null without one.
COL_tdst_LineEventList* COL_GetLineEventList(OBJ_tdst_GameObject* object);
void COL_ResetLineEvents(COL_tdst_LineEventList* list);
// Frees every event and the array; the count becomes 0. The list record
// itself is freed by the caller.
void COL_FreeLineEvents(COL_tdst_LineEventList* list);
// The orientable events of the object's first collision object take their
// saved segment and direction through the matrix.
void COL_TransformLineEvents(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
// Turns the orientable events to follow a block that came to rest on
// another face (matrix: its new orientation), about the pivot.
void COL_OrientLineEvents(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix,
                          const MATH_tdst_Vector* pivot);
