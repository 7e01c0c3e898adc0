// The collision pass's shared context, the zone accessors and placement, and
// the narrow phase that tests an object's sphere zones against another
// object's collision objects and writes collision reports.
#pragma once
#include "base/math/math.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// ---------------------------------------------------------------------------
// Report flags written by the narrow phase.

constexpr u32 COL_C_ReportFace = 0x1;       // with an edge bit: at an end of that edge
constexpr u32 COL_C_ReportEdges = 0xE;      // 0x2 edge 0-1, 0x4 edge 2-0, 0x8 edge 1-2
constexpr u32 COL_C_ReportSwept = 0x10;     // found only by the swept test
constexpr u32 COL_C_ReportOverlap = 0x20;   // static overlap at the current position
constexpr u32 COL_C_ReportCobSphere = 0x100;
constexpr u32 COL_C_ReportCobBox = 0x200;
constexpr u32 COL_C_ReportCobCylinder = 0x400;
constexpr u32 COL_C_ReportPrimitive = 0x700;
constexpr u32 COL_C_ReportSuperseded = 0x1000;
constexpr u32 COL_C_ReportCrossable = 0x2000;
constexpr u32 COL_C_ReportResting = 0x40000;
constexpr u32 COL_C_ReportHandled = 0x80000000u;

constexpr u32 COL_C_MaxReports = 1000;
constexpr u32 COL_C_MaxRecheck = 50;

// Surface flag: only zones flagged COL_C_ZoneFlag_Crossable meet it.
constexpr u32 COL_C_SurfaceZoneOnly = 0x200000;
// Cob flags.
constexpr u8 COL_C_CobFlag_EndsResting = 0x04;  // a mesh that ends resting and the moving-away test
constexpr u8 COL_C_CobFlag_Ignorable = 0x10;     // zones flagged COL_C_ZoneFlag_IgnoreCobs pass it

// ---------------------------------------------------------------------------
// The pass context: one for the process, shared by the collision pass and
// the narrow phase; passes never nest.

struct COL_tdst_PassContext {
  i32 l_NbReports;  // reports of this pass; mirrors the world's count
  WOR_tdst_World* pst_World;
  OBJ_tdst_GameObject* pst_ObjectA;  // the zone object
  COL_tdst_Zone* pst_Zone;
  COL_tdst_ZoneSet* pst_ZoneSet;
  MATH_tdst_Matrix* pst_RefMatrixA;  // A at the end of the last pass
  MATH_tdst_Matrix* pst_MatrixA;
  OBJ_tdst_GameObject* pst_ObjectB;  // the object whose cobs A meets
  COL_tdst_Cob* pst_Cob;
  MATH_tdst_Matrix* pst_MatrixB;
  float f_SlopeLimit;  // normals with z at least this are ground
  float f_DynParam;    // A's f_CollisionValue, -1 without dynamics
  const MATH_tdst_Vector* pst_Up;
  OBJ_tdst_GameObject* dpst_Recheck[COL_C_MaxRecheck];
  u8 uc_NbRecheck;
  i32 l_FirstReportOfIteration;
  i32 b_Iterating;
  i32 b_SingleObject;
  u8 uc_Iteration;

  // Narrow-phase working fields.
  u32* ppst_ZoneCursor;  // A's slot being tested
  COL_tdst_CobSet* pst_CobSet;
  COL_tdst_CobElement* pst_Element;
  COL_tdst_CobTriangle* pst_Triangle;
  MATH_tdst_Vector st_ZoneNow;     // in B's frame
  MATH_tdst_Vector st_ZoneBefore;  // in B's frame
  float f_ZoneRadius;
  float f_SweepRadius;  // around the mid point, holding the whole move
  MATH_tdst_Vector st_ZoneMid;
  MATH_tdst_Vector st_Travel;
  MATH_tdst_Vector st_TravelDir;  // unit, zero when not moving
  MATH_tdst_Vector st_VelocityB;  // A's velocity in B's frame
  MATH_tdst_Vector st_UpStorage;
  MATH_tdst_Matrix st_InvMatrixB;
  i32 l_ReportsAtCobStart;
  i32 b_ForceSwept;  // set for the zone/cob pair by the velocity step
};

extern COL_tdst_PassContext COL_gst_PassContext;

void COL_SetContextPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// The activation-mask bit of the first zone number naming the slot; 0 when
// no number names it.
u32 COL_IsZoneActive(const COL_tdst_ZoneSet* set, u32 slot);

// ---------------------------------------------------------------------------
// Zone accessors: nothing (or 0) unless the object has zones (identity 0x200
// or 0x400); zone numbers 0..15 through the model's number table. The
// setters change only own zones.

void COL_ZDESetSize(OBJ_tdst_GameObject* object, u32 number, const MATH_tdst_Vector* size);
float COL_ZDEGetSize(OBJ_tdst_GameObject* object, u32 number);
// In world space; out unchanged for a cylinder or no zone.
void COL_ZDEGetCenter(OBJ_tdst_GameObject* object, u32 number, MATH_tdst_Vector* out);
void COL_ZDESetCenter(OBJ_tdst_GameObject* object, u32 number, const MATH_tdst_Vector* centre);
i32 COL_IsZDEMatrixInSync(OBJ_tdst_GameObject* object);
// The zone of a number: null when the number or its slot names none.
COL_tdst_Zone* COL_GetZoneByNumber(OBJ_tdst_GameObject* object, u32 number, u32* slot);
// Places the context's sphere zone now and before the move in B's frame.
void COL_PlaceZone(COL_tdst_PassContext* ctx);

// ---------------------------------------------------------------------------
// The narrow phase.

i32 COL_ZonesVsCobs(COL_tdst_PassContext* ctx);
i32 COL_ZoneVsCob(COL_tdst_PassContext* ctx);
i32 COL_SphereZoneVsSphereCob(COL_tdst_PassContext* ctx);
i32 COL_SphereZoneVsBoxCob(COL_tdst_PassContext* ctx);
i32 COL_SphereZoneVsCylinderCob(COL_tdst_PassContext* ctx);
void COL_SphereZoneTriangleCull(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle,
                                MATH_tdst_Vector* faceNormal, i32 element, i32 triangleIndex,
                                const MATH_tdst_Vector* sweepMin, const MATH_tdst_Vector* sweepMax, i32 bSwept);
i32 COL_SphereZoneVsTriangle(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, u16 i0, u16 i1, u16 i2,
                             const MATH_tdst_Vector* faceNormal, i32 triangleIndex, i32 element, i32 bSwept);
i32 COL_BuildContact(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal, MATH_tdst_Vector* worldPoint,
                     MATH_tdst_Vector* worldNormal, MATH_tdst_Vector* push, u32* flags, i32 triangleIndex,
                     COL_tdst_PassContext* ctx, const MATH_tdst_Vector* faceNormal);
i32 COL_AcceptEdgeContact(COL_tdst_PassContext* ctx, const MATH_tdst_Vector* faceNormal, u32 flags);
void COL_AddReport(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal, const MATH_tdst_Vector* push,
                   float value, u32 flags, i32 triangleIndex, i32 element, COL_tdst_PassContext* ctx);
i32 COL_IsSurfaceSkippedByZone(const COL_tdst_Surface* surface, COL_tdst_PassContext* ctx);
i32 COL_PassNoteObject(COL_tdst_PassContext* ctx, OBJ_tdst_GameObject* object, u16 reasons);

// Scales the vector to unit length unless it is zero (either sign).
void MATH_NormalizeNonNullVector(MATH_tdst_Vector* v);

// The zone set of an object; null without one.
COL_tdst_ZoneSet* COL_GetZoneSet(OBJ_tdst_GameObject* object);
COL_tdst_CobSet* COL_GetCobSet(OBJ_tdst_GameObject* object);
