// The collision records a world keeps: its collision reports, the result of
// the last ray cast with the objects it crossed, and the two detection lists
// that scripts fill with line events.
#pragma once
#include "base/math/math.h"
#include "collision/col/col_intersect.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_Surface;
class COL_CLineEvent;

// A contact found by the collision code.
struct COL_tdst_Report {
  P32<OBJ_tdst_GameObject> pst_A;  // whose zone touched: the object pushed
  P32<OBJ_tdst_GameObject> pst_B;  // whose collision object was touched
  MATH_tdst_Vector st_Point;       // world
  MATH_tdst_Vector st_Push;
  MATH_tdst_Vector st_Normal;  // from the touched surface towards A
  P32<COL_tdst_Surface> pst_Surface;
  u32 ul_Flags;
  i32 l_Triangle;  // within its element; -1 for primitives
  i32 l_Element;
  float f_Fraction;
};
static_assert(sizeof(COL_tdst_Report) == 64);

// Report flags read by the collision-object code.
constexpr u32 COL_C_ReportContactCode = 0xF;
constexpr u32 COL_C_ReportGround = 0x40;
constexpr u32 COL_C_ReportWall = 0x80;
constexpr u32 COL_C_ReportCeiling = 0x100000;

// The last ray hit of a world.
struct COL_tdst_RayResult {
  OBJ_tdst_GameObject* pst_Object;
  MATH_tdst_Vector st_Point;
  MATH_tdst_Vector st_Normal;
  i32 l_Element;  // -1, -1, -1 for primitives
  i32 l_Triangle;
  i32 l_RunningTriangle;
  COL_tdst_Surface* pst_Surface;
};

constexpr u32 COL_C_CrossedMax = 16;
struct COL_tdst_CrossedList {
  OBJ_tdst_GameObject* apst_Objects[COL_C_CrossedMax];
  u32 ul_Count;
};

// ---------------------------------------------------------------------------
// Detection lists.

constexpr u32 COL_C_DetectMax = 10;
constexpr u32 COL_C_DetectKindBox = 1;
constexpr u32 COL_C_DetectKindSphere = 2;
constexpr u32 COL_C_DetectKindParallelogram = 6;
constexpr u32 COL_C_DetectReversed = 0x1;  // the entry's segment runs B to A

struct COL_tdst_DetectSphere {
  MATH_tdst_Vector st_Center;
  float f_Radius;
};

struct COL_tdst_DetectEntry {
  u32 ul_Flags;
  OBJ_tdst_GameObject* pst_Object;  // owner of the collision object; may be null
  COL_CLineEvent* pst_Volume;
};

// The sphere query of COL_tdst_DetectionList::IntersectSphere.
struct COL_tdst_DetectSphereQuery {
  MATH_tdst_Vector st_Center;
  i32 l_Kind;
  u32 ul_Flags;
  i32* pl_Entries;
  MATH_tdst_Vector* pst_Points;
  i32 l_Capacity;
};

// Entry numbers at or above the count answer 0, null or -1. "World" below
// means through the entry object's global matrix when the entry has one.
struct COL_tdst_DetectionList {
  OBJ_tdst_GameObject* pst_Owner;
  u32 ul_Kind;
  union {
    COL_tdst_DetectSphere st_Sphere;
    COL_tdst_OrientedBox st_Box;
    COL_tdst_Parallelogram st_Parallelogram;
  };
  u32 ul_Count;
  COL_tdst_DetectEntry ast_Entries[COL_C_DetectMax];

  void InitSphere(OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere);
  void InitBox(OBJ_tdst_GameObject* owner, const COL_tdst_OrientedBox* box);
  void InitParallelogram(OBJ_tdst_GameObject* owner, const COL_tdst_Parallelogram* face);
  // 1, or 0 when the list is full (the volume is dropped).
  i32 Add(OBJ_tdst_GameObject* object, COL_CLineEvent* volume);

  u32 GetCount() const { return ul_Count; }
  OBJ_tdst_GameObject* GetObject(i32 entry) const;
  i32 GetKind(i32 entry) const;
  u32 GetFlags(i32 entry) const;
  // The point of the segment nearest to the query centre (sphere and box
  // lists); a parallelogram list leaves out as it is. 0 for no entry.
  i32 GetNearestPoint(i32 entry, MATH_tdst_Vector* out) const;
  i32 GetNearestPointTo(i32 entry, const MATH_tdst_Vector* point, MATH_tdst_Vector* out) const;
  // The segment entry of the kind (any when 0) with flags meeting the bits
  // (any when 0) that passes nearest to the point; -1 when none.
  i32 FindNearest(const MATH_tdst_Vector* point, i32 kind, u32 flags) const;
  // End 0 or 1 in the entry's direction.
  i32 GetSegmentEnd(i32 entry, i32 end, MATH_tdst_Vector* out) const;
  i32 GetSegmentEnds(i32 entry, MATH_tdst_Vector* start, MATH_tdst_Vector* finish) const;
  i32 GetSegmentVector(i32 entry, MATH_tdst_Vector* out) const;
  i32 GetDirection(i32 entry, MATH_tdst_Vector* out) const;
  float GetRadius(i32 entry) const;
  u32 GetData(i32 entry) const;
  // Orients segment a to continue or precede b (ends within 0.1).
  void ChainAfter(i32 a, i32 b);
  void OrientAlong(i32 entry, const MATH_tdst_Vector* direction);
  i32 IntersectSphere(float radius, COL_tdst_DetectSphereQuery* query) const;
  i32 IntersectSphereLocal(const MATH_tdst_Vector* centre, float radius, i32 kind, u32 flags, i32* entries,
                           MATH_tdst_Vector* points, i32 capacity) const;
  // whichEnd 0: the entry follows the reference segment; 1: it precedes it.
  i32 IsChained(const MATH_tdst_Vector* start, const MATH_tdst_Vector* finish, i32 entry, i32 kind, u32 flags,
                i32 whichEnd);
  i32 FindChained(i32 entry, i32 kind, u32 flags, i32 whichEnd);
  i32 FindChainedAlong(i32 entry, i32 kind, u32 flags, const MATH_tdst_Vector* direction, i32 whichEnd);

 private:
  const COL_tdst_DetectEntry* Entry(i32 entry) const;
  bool IsSegment(i32 entry) const;
  bool Matches(i32 entry, i32 kind, u32 flags) const;
  void Init(OBJ_tdst_GameObject* owner, u32 kind);
  // Raw ends A and B in world space.
  void WorldEnds(i32 entry, MATH_tdst_Vector* a, MATH_tdst_Vector* b) const;
};
using COL_DetectionList = COL_tdst_DetectionList;

// List 0 or 1 of the world; null for another number or no world.
COL_tdst_DetectionList* COL_GetDetectionList(WOR_tdst_World* world, i32 number);

// Fill list `number` of the current world with the line events the volume
// meets; 1 when at least one was added. The local forms take the volume in
// the owner's frame.
i32 COL_DetectSphere(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere);
i32 COL_DetectSphereLocal(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere);
i32 COL_DetectBox(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_OrientedBox* box);
i32 COL_DetectBoxLocal(i32 number, OBJ_tdst_GameObject* owner, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
i32 COL_DetectParallelogram(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_Parallelogram* face);
i32 COL_DetectParallelogramLocal(i32 number, OBJ_tdst_GameObject* owner, const MATH_tdst_Vector* point, float width,
                                 float height);
