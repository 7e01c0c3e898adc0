// The soft body (type 18): points joined by distance constraints, moved by
// gravity, a noisy wind and Verlet integration, kept out of planes and of
// the shapes of nearby objects.
#pragma once
#include "base/math/math.h"
#include "modifiers/mdf/mdf_data.h"

constexpr u32 MDF_C_SoftBody_FromRest = 0x1;
constexpr u32 MDF_C_SoftBody_NoFather = 0x2;
constexpr u32 MDF_C_SoftBody_NoObjects = 0x4;
constexpr u32 MDF_C_SoftPoint_Pinned = 0x1;

struct MDF_tdst_SoftPoint {
  u32 ul_Flags;
  u32 ul_Index;  // in the group, or of the owner's extra matrix
  // The translation the point reads and writes; null while unresolved (the
  // point then takes no part in any pass, nor do the constraints naming it).
  P32<MATH_tdst_Vector> pst_Position;
  MATH_tdst_Vector st_PrevPos;  // a pinned point's rest position
  MATH_tdst_Vector st_Accel;
  MATH_tdst_Vector st_Force;
  float f_U, f_V;
};
static_assert(sizeof(MDF_tdst_SoftPoint) == 56);

struct MDF_tdst_SoftConstraint {
  u32 ul_A, ul_B;
  float f_Rest;
};
static_assert(sizeof(MDF_tdst_SoftConstraint) == 12);

// The plane normal . P = f_D; its outside is normal . P >= f_D.
struct MDF_tdst_SoftPlane {
  MATH_tdst_Vector st_Normal;
  float f_D;
};
static_assert(sizeof(MDF_tdst_SoftPlane) == 16);

struct MDF_tdst_SoftBody {
  u32 ul_Flags;
  P32<OBJ_tdst_GameObject> pst_Owner;
  u32 ul_NbRelaxRounds;
  u32 ul_NbConstraintPasses;
  u32 ul_NbPoints;
  u32 ul_NbConstraints;
  u32 ul_NbPlanes;
  P32<MDF_tdst_SoftPoint> dst_Point;
  P32<MDF_tdst_SoftConstraint> dst_Constraint;
  P32<MDF_tdst_SoftPlane> dst_Plane;
  MATH_tdst_Vector st_Gravity;
  float f_TimeSmoothing;
  MATH_tdst_Vector st_WindMin;
  MATH_tdst_Vector st_WindMax;
  float f_NoiseScaleU, f_NoiseScaleV;
  float f_NoiseSpeedU, f_NoiseSpeedV;
  float f_SlowContactKeep;
  float f_FastContactKeep;
  float f_SmoothedTime;
  float f_NoiseOffsetU, f_NoiseOffsetV;
  P32<OBJ_tdst_GameObject> pst_LastHitObject;
  MATH_tdst_Matrix st_InvOwnerMatrix;
};

// The step parts, in the order Apply runs them.
float MDF_SoftBody_StepTime(MDF_tdst_SoftBody* body);
void MDF_SoftBody_Wind(MDF_tdst_SoftBody* body, float h);
void MDF_SoftBody_Integrate(MDF_tdst_SoftBody* body, float h);
void MDF_SoftBody_PlanePass(MDF_tdst_SoftBody* body);
void MDF_SoftBody_ConstraintPass(MDF_tdst_SoftBody* body);
// Keeps the share of the point's velocity that its sliding along the unit
// normal decides.
void MDF_SoftBody_Contact(const MDF_tdst_SoftBody* body, MDF_tdst_SoftPoint* point, const MATH_tdst_Vector* normal);

// Collisions with other objects: the object pass and its shape routines,
// each 1 when a point was moved.
void MDF_SoftBody_CollideObjects(MDF_tdst_SoftBody* body);
i32 MDF_SoftBody_CollideObject(MDF_tdst_SoftBody* body, OBJ_tdst_GameObject* object);
i32 MDF_SoftBody_CollideBox(MDF_tdst_SoftBody* body, const MATH_tdst_Matrix* box, const MATH_tdst_Vector* max,
                            const MATH_tdst_Vector* min);
i32 MDF_SoftBody_CollideSphere(MDF_tdst_SoftBody* body, const MATH_tdst_Vector* centre, float radius);
i32 MDF_SoftBody_CollideCylinder(MDF_tdst_SoftBody* body, const MATH_tdst_Vector* centre, float radius,
                                 float halfHeight);
i32 MDF_SoftBody_CollideTriangles(MDF_tdst_SoftBody* body, const MATH_tdst_Matrix* object, u32 count,
                                  const u16* indices, const u8* triangles, const MATH_tdst_Vector* vertices,
                                  u32 nbVertices, const MATH_tdst_Vector* normals);
// The nearest of count triangles (12-byte records of three u16 vertex
// indices, picked through indices when given) hit by a ray from the point
// along the triangle's normal, closer than *distance: true with the
// distance, the hit and (when asked) the normal. Triangles naming vertices
// past nbVertices are skipped.
bool MDF_NearestTriangleAlongNormal(const MATH_tdst_Vector* point, u32 count, const u16* indices, const u8* triangles,
                                    const MATH_tdst_Vector* vertices, u32 nbVertices, const MATH_tdst_Vector* normals,
                                    float* distance, MATH_tdst_Vector* hit, MATH_tdst_Vector* normal);

// Script accessors, on the object's first type-18 modifier.
void MDF_SoftBody_SetWind(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max);
OBJ_tdst_GameObject* MDF_SoftBody_GetLastHitObject(OBJ_tdst_GameObject* object);
