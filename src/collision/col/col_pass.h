// The collision pass's shared context, the zone accessors and placement, and
// the narrow phase that tests an object's sphere zones against another
// object's collision objects and writes collision reports.
#pragma once
#include <vector>

#include "base/math/math.h"
#include "base/tab/table.h"
#include "collision/col/col_intersect.h"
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
// The one writer of the report array: copies the report to index
// l_NbReports and counts it (context and world); null, writing nothing, when
// the array holds 1000 reports.
COL_tdst_Report* COL_AppendReport(COL_tdst_PassContext* ctx, const COL_tdst_Report* report);
i32 COL_IsSurfaceSkippedByZone(const COL_tdst_Surface* surface, COL_tdst_PassContext* ctx);
i32 COL_PassNoteObject(COL_tdst_PassContext* ctx, OBJ_tdst_GameObject* object, u16 reasons);

// B's inverse as the narrow phase keeps it: transposed axes, the scale's
// reciprocal, the translation turned back without the scale.
void COL_InvertMatrixB(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);

// Scales the vector to unit length unless it is zero (either sign).
void MATH_NormalizeNonNullVector(MATH_tdst_Vector* v);

// The zone set of an object; null without one.
COL_tdst_ZoneSet* COL_GetZoneSet(OBJ_tdst_GameObject* object);
COL_tdst_CobSet* COL_GetCobSet(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// The world collision pass and the single-object pass.

// 1 during the sixth resolution iteration, else 0.
extern i32 COL_gb_LastIteration;
// Toggled by each world pass: 1 becomes 2, anything else 1.
extern i32 COL_gi_PassStamp;
constexpr u32 COL_C_MaxIterations = 6;

void COL_WorldCollisionPass(WOR_tdst_World* world);
void COL_ObjectCollisionPass(OBJ_tdst_GameObject* object);
void COL_DetectWorld(WOR_tdst_World* world);
void COL_ExtendBoxesByMotion(TAB_tdst_Table* table);
void COL_StoreReferenceMatrices(WOR_tdst_World* world);
// The object's overlap list (null without one) and its count.
struct COL_tdst_OverlapList;
COL_tdst_OverlapList* COL_GetOverlapList(OBJ_tdst_GameObject* object);
u32 COL_OverlapCount(OBJ_tdst_GameObject* object);
// 1 when a zone of the object takes part in the pass: flag 0x01 and active.
i32 COL_HasPassZone(OBJ_tdst_GameObject* object);
// B is tested against A's zones: B has cobs, is active and is not A's child.
i32 COL_PassesPairFilter(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// The one rule that moves an object after the fact: the global translation
// and the animation follow the displacement.
void COL_TranslateObject(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* d);

// ---------------------------------------------------------------------------
// Swept collision.

void COL_WorldSweptCollision(WOR_tdst_World* world);
void COL_SweptMatrices(const MATH_tdst_Vector* v, float length, const MATH_tdst_Matrix* m, MATH_tdst_Matrix* before,
                       MATH_tdst_Matrix* after, MATH_tdst_Matrix* invBefore, MATH_tdst_Matrix* invAfter);
void COL_SweptZonesVsCobs(COL_tdst_PassContext* ctx, const MATH_tdst_Matrix* before, const MATH_tdst_Matrix* after,
                          const MATH_tdst_Matrix* invBefore, const MATH_tdst_Matrix* invAfter);
void COL_PlaceSweptZone(COL_tdst_PassContext* ctx, const MATH_tdst_Matrix* before, const MATH_tdst_Matrix* after);
void COL_SweptZoneVsMesh(COL_tdst_PassContext* ctx);
void COL_SweptTriangleCull(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, MATH_tdst_Vector* faceNormal,
                           i32 element, i32 triangleIndex, const MATH_tdst_Vector* boxMin,
                           const MATH_tdst_Vector* boxMax);
i32 COL_SweptSphereTriangleReport(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, u16 i0, u16 i1, u16 i2,
                                  const MATH_tdst_Vector* faceNormal, i32 triangleIndex, i32 element);
// Code 1 for the face, 14 for an edge or a corner.
i32 COL_SweptSphereVsTriangle(const MATH_tdst_Vector* c0, const MATH_tdst_Vector* c1, float radius,
                              const MATH_tdst_Vector* k0, const MATH_tdst_Vector* k1, const MATH_tdst_Vector* k2,
                              const MATH_tdst_Vector* normal, float* fraction, MATH_tdst_Vector* point,
                              MATH_tdst_Vector* outNormal, u32* code);
i32 COL_SweptPointVsTriangle(const MATH_tdst_Vector* start, const MATH_tdst_Vector* travel,
                             const MATH_tdst_Vector* k0, const MATH_tdst_Vector* k1, const MATH_tdst_Vector* k2,
                             const MATH_tdst_Vector* normal, float* fraction, float* u, float* v);
i32 COL_BuildSweptContact(float fraction, const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                          MATH_tdst_Vector* worldPoint, MATH_tdst_Vector* worldNormal, MATH_tdst_Vector* push,
                          u32* flags, COL_tdst_PassContext* ctx);
void COL_KeepEarliestSweptReport(OBJ_tdst_GameObject* object, i32 first, const MATH_tdst_Matrix* before,
                                 const MATH_tdst_Matrix* after, COL_tdst_PassContext* ctx);
constexpr u32 COL_C_ReportSweptContact = 0x400000;

// ---------------------------------------------------------------------------
// Report reduction and resolution.

void COL_ResolveReports(COL_tdst_PassContext* ctx);
void COL_ReduceReports(COL_tdst_PassContext* ctx);
// 1 when the mirrored report of r (B pushed by A) was written.
i32 COL_AddReciprocalReport(COL_tdst_Report* r, COL_tdst_PassContext* ctx);

// The triangles of a mesh that a zone may touch, each with its face normal:
// through the cell table around the swept zone (st_ZoneMid, f_SweepRadius)
// when the mesh has one and keeps its loaded vertices, else every triangle.
// Elements for which skip(element) holds are passed over; element and
// triangle indices from the file are checked against the mesh.
//   visit(element, triangle, normal, element index, triangle index)
template <class Skip, class Visit>
void COL_ForEachMeshTriangle(COL_tdst_PassContext* ctx, COL_tdst_CobMesh* mesh, Skip skip, Visit visit) {
  COL_tdst_CobElement* elements = mesh->dst_Elements;
  COL_tdst_CobCellTable* cells = mesh->pst_CellTable;
  if (mesh->dst_SavedVertices || !cells) {
    u32 base = 0;
    for (u32 e = 0; e < mesh->ul_NbElements; ++e) {
      COL_tdst_CobElement* el = &elements[e];
      if (el->dst_Triangles && !skip(el)) {
        for (u32 i = 0; i < el->uw_NbTriangles && base + i < mesh->ul_NbTriangles; ++i)
          visit(el, &el->dst_Triangles[i], &mesh->dst_FaceNormals[base + i], static_cast<i32>(e), static_cast<i32>(i));
      }
      base += el->uw_NbTriangles;
    }
    return;
  }
  std::vector<u32> base(mesh->ul_NbElements);
  for (u32 e = 0, sum = 0; e < mesh->ul_NbElements; ++e) {
    base[e] = sum;
    sum += elements[e].uw_NbTriangles;
  }
  for (u32 k = 0; k < cells->ul_NbCells && cells->dst_Cells; ++k) {
    COL_tdst_CobCell& cell = cells->dst_Cells[k];
    if (!COL_IsPointInBoxEps(&ctx->st_ZoneMid, ctx->f_SweepRadius, &cell.st_Min, &cell.st_Max)) continue;
    for (i32 j = 0; j < cell.l_NbEntries; ++j) {
      COL_tdst_CobCellEntry& entry = cell.dst_Entries[j];
      if (entry.uw_Element >= mesh->ul_NbElements) continue;
      COL_tdst_CobElement* el = &elements[entry.uw_Element];
      if (!el->dst_Triangles || skip(el)) continue;
      for (u32 i = 0; i < entry.uw_NbTriangles; ++i) {
        const u16 listed = entry.puw_Triangles[i];
        if (listed >= el->uw_NbTriangles || base[entry.uw_Element] + listed >= mesh->ul_NbTriangles) continue;
        visit(el, &el->dst_Triangles[listed], &mesh->dst_FaceNormals[base[entry.uw_Element] + listed],
              static_cast<i32>(entry.uw_Element), static_cast<i32>(listed));
      }
    }
  }
}
