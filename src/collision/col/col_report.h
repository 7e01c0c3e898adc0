// Queries over a world's collision reports: what an object touches, with
// which normal, at which point, on which surface.
//
// A report matches a mask m when its exclusive bits (0x80063800) are all
// asked for in m and every other bit of m but 0x40000000 is present in it.
// Single-report queries take the first report in array order that names the
// object (as its first or second object) and matches; a negative mask
// selects report (m & 0xFFFF) directly, and the surface queries read the
// world's last ray hit for 0xFFFF.
#pragma once
#include "base/math/math.h"
#include "collision/col/col_world.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr u32 COL_C_ReportExclusive = 0x80063800u;
constexpr u32 COL_C_ReportMovedBackQuery = 0x10000;

i32 COL_ReportMatches(u32 flags, u32 mask);
i32 COL_ReportMatchesAny(u32 flags, u32 mask);

i32 COL_HasReport(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
void COL_GetReportNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, MATH_tdst_Vector* out, u32 mask);
MATH_tdst_Vector* COL_GetReportPointPtr(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
OBJ_tdst_GameObject* COL_GetReportOther(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
u32 COL_GetReportSurfaceFlags(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
float COL_GetReportSurfaceValue1(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
float COL_GetReportSurfaceValue2(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
u8 COL_GetContactSoundMaterial(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
u8 COL_GetReportSurfaceType(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
i32 COL_GetReportSurfaceId(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);

i32 COL_FindReportNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask,
                         const MATH_tdst_Vector* direction, float tolerance, MATH_tdst_Vector* out);
// Index with bit 31 set, or -1.
i32 COL_FindReportBySurfaceFlags(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, u32 bits);
i32 COL_FindReportBySurfaceId(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, u32 id);
MATH_tdst_Vector COL_FindReportPointBySurface(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 bits,
                                              i32* index);
OBJ_tdst_GameObject* COL_FindWallReportAgainst(OBJ_tdst_GameObject* object, WOR_tdst_World* world,
                                               const MATH_tdst_Vector* direction, float tolerance, i32* index);
OBJ_tdst_GameObject* COL_FindWallReportAgainstEx(OBJ_tdst_GameObject* object, WOR_tdst_World* world,
                                                 const MATH_tdst_Vector* direction, float tolerance, i32* index);
OBJ_tdst_GameObject* COL_FindContactObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 allOf,
                                           u32 fallback);

i32 COL_GetReportsMeanNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, MATH_tdst_Vector* out);
i32 COL_GetReportsMeanPoint(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, MATH_tdst_Vector* out);
// Normals differing by more than 0.001 on some axis, at most capacity.
i32 COL_GetReportNormals(OBJ_tdst_GameObject* object, WOR_tdst_World* world, MATH_tdst_Vector* out, u32 mask,
                         i32 capacity);
i32 COL_CountReportNormals(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask);
i32 COL_GetReportOthers(WOR_tdst_World* world, OBJ_tdst_GameObject* object, u32 mask, OBJ_tdst_GameObject** out,
                        i32 capacity);
i32 COL_GetReportPointsAny(WOR_tdst_World* world, OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, i32 capacity,
                           u32 mask);
i32 COL_GetObjectsTouching(OBJ_tdst_GameObject* object, WOR_tdst_World* world, OBJ_tdst_GameObject** out,
                           const MATH_tdst_Vector* direction, u32 allOf, i32 capacity);

// Removes every report naming the object (identity 0x100 or 0x200).
void COL_RemoveObjectReports(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
