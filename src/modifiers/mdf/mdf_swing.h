// Modifiers that make objects swing: wind sources (type 27), spring bones
// (type 22) and the many-spring types 33 (gizmo springs) and 34 (spring
// instances), dangling children (type 19), lagging orientation (type 13)
// and follower chains (type 14). Particle chains (type 10) keep their
// record in mdf_data.h, where the script library reads it.
#pragma once
#include "base/math/math.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/p32.h"
#include "platform/types.h"

struct LOA_tdst_Cursor;
struct TAB_tdst_Table;
class OBJ_WindReceiver;

// A stored vector: three stored floats.
inline MATH_tdst_Vector MDF_ReadVector(LOA_tdst_Cursor* c) {
  MATH_tdst_Vector v;
  v.x = MDF_ReadF32(c);
  v.y = MDF_ReadF32(c);
  v.z = MDF_ReadF32(c);
  return v;
}

constexpr u32 MDF_C_Type_LagOrientation = 13;
constexpr u32 MDF_C_Type_FollowerChain = 14;
constexpr u32 MDF_C_Type_DanglingChild = 19;
constexpr u32 MDF_C_Type_SpringBone = 22;
constexpr u32 MDF_C_Type_WindSource = 27;
constexpr u32 MDF_C_Type_GizmoSprings = 33;
constexpr u32 MDF_C_Type_SpringInstances = 34;

// ---------------------------------------------------------------------------
// Wind sources (type 27). The modifier's data is a holder of one pointer to
// a reference-counted source that receivers may hold after the modifier is
// gone.

struct MDF_tdst_WindSource {
  i32 l_RefCount;
  P32<OBJ_tdst_GameObject> pst_Owner;
  MATH_tdst_Matrix st_InvMatrix;
  MATH_tdst_Vector st_Wind;
  MATH_tdst_Vector st_LocalDir;
  float f_HalfWidth;
  float f_HalfDepth;
  float f_MinStrength;
  float f_MaxStrength;
  float f_GustRandom;
  float f_GustBias;
  float f_GustJitter;
  float f_GustFrequency;
  float f_WaverAmplitude;
  float f_WaverFrequency;
};
struct MDF_tdst_WindHolder {
  P32<MDF_tdst_WindSource> pst_Source;
};

void MDF_WindSource_Update(MDF_tdst_WindSource* source);
void MDF_WindSource_Reinit(MDF_tdst_WindSource* source, OBJ_tdst_GameObject* owner);
// 1 when the object's centre is inside the zone with a clear line toward
// the source's plane, else 0; *out (when given) gets the ray's distance.
i32 MDF_WindSource_TestObject(MDF_tdst_WindSource* source, OBJ_tdst_GameObject* object, float* out);
void MDF_WindSource_AddRef(MDF_tdst_WindSource* source);
// Drops one reference; the source is freed when none is left.
void MDF_WindSource_Release(MDF_tdst_WindSource* source);
// The source of a type-27 modifier, null for any other modifier.
MDF_tdst_WindSource* MDF_WindSource_OfModifier(MDF_tdst_Modifier* modifier);
// The wind object of an owner: up the fathers while the object has a
// hierarchy and is a bone (identity 0x400000 and 0x1).
OBJ_tdst_GameObject* MDF_WindObject(OBJ_tdst_GameObject* owner);
// The wind at the object through its wind receiver; 0 when none blows.
i32 MDF_EvaluateWindAt(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Springs.

constexpr u32 MDF_C_Spring_Away = 0x1;
constexpr u32 MDF_C_Spring_AxisX = 0x2;
constexpr u32 MDF_C_Spring_AxisY = 0x4;
constexpr u32 MDF_C_Spring_AxisZ = 0x8;
constexpr u32 MDF_C_Spring_AxisBits = 0xF;

// Four unit normals in the father's axes: A and B bound a wedge, C and D
// pick the limit the velocity slides along.
struct MDF_tdst_SpringPlane {
  MATH_tdst_Vector st_NormalA;
  MATH_tdst_Vector st_NormalB;
  MATH_tdst_Vector st_NormalC;
  MATH_tdst_Vector st_NormalD;
};
static_assert(sizeof(MDF_tdst_SpringPlane) == 48);
// Bytes of a stored plane set, and the editor words that follow it outside
// binarized streams.
constexpr u32 MDF_C_SpringPlaneStored = 48;
constexpr u32 MDF_C_SpringPlaneEditor = 20;

struct MDF_tdst_Spring {
  u32 ul_Flags;
  float f_RestLength;
  float f_Inertia;
  float f_Speed;
  float f_WindFactor;
  MATH_tdst_Vector st_Gravity;
  MATH_tdst_Vector st_LastFatherPos;
  MATH_tdst_Vector st_Tip;       // father's axes
  MATH_tdst_Vector st_TipSpeed;  // father's axes
  u32 ul_NbPlanes;
  P32<MDF_tdst_SpringPlane> pst_Planes;
};

// The defaults of a new spring (no planes).
void MDF_Spring_Init(MDF_tdst_Spring* spring);
void MDF_Spring_Solve(MDF_tdst_Spring* spring, MATH_tdst_Matrix* bone, const MATH_tdst_Matrix* rest,
                      const MATH_tdst_Matrix* father, OBJ_tdst_GameObject* windObject,
                      const MATH_tdst_Vector* extra, i32 bNoWind);
// The same with the father's inverse given (computed once by a caller that
// needs it too).
void MDF_Spring_SolveInverse(MDF_tdst_Spring* spring, MATH_tdst_Matrix* bone, const MATH_tdst_Matrix* rest,
                             const MATH_tdst_Matrix* father, const MATH_tdst_Matrix* fatherInverse,
                             OBJ_tdst_GameObject* windObject, const MATH_tdst_Vector* extra, i32 bNoWind);
void MDF_Spring_Reinit(MDF_tdst_Spring* spring, const MATH_tdst_Matrix* global, const MATH_tdst_Matrix* local,
                       const MATH_tdst_Matrix* father);
void MDF_Spring_ChooseAxis(MDF_tdst_Spring* spring, const MATH_tdst_Matrix* global);
// Reads a stored spring into the record (allocating its planes); the bytes
// read. A plane count past the data marks the cursor bad and leaves the
// record as it was.
u32 MDF_Spring_Read(MDF_tdst_Spring* spring, LOA_tdst_Cursor* cursor);
u32 MDF_Spring_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Spring_Copy(MDF_tdst_Spring* dst, const MDF_tdst_Spring* src);
void MDF_Spring_FreePlanes(MDF_tdst_Spring* spring);
// Region 0-5 of the unit tip direction; *k is set for regions 3 and 4.
i32 MDF_SpringPlane_Classify(const MDF_tdst_SpringPlane* plane, const MATH_tdst_Vector* f, float* k);

// Type 33.
struct MDF_tdst_GizmoSpring {
  u32 ul_Gizmo;
  MATH_tdst_Matrix st_Rest;
  MATH_tdst_Matrix st_Unused;
  MDF_tdst_Spring st_Spring;
};
struct MDF_tdst_GizmoSprings {
  u32 ul_NbEntries;
  P32<MDF_tdst_GizmoSpring> pst_Entries;
  u32 ul_Word2;
  u32 ul_Word3;
  float f_Word4;
};

// Type 34.
struct MDF_tdst_SpringInstance {
  MATH_tdst_Matrix st_Rest;
  MATH_tdst_Matrix st_Local;
  MATH_tdst_Matrix st_Root;
  MDF_tdst_Spring st_Spring;
};
struct MDF_tdst_PushSound {
  P32<OBJ_tdst_GameObject> pst_Object;
  i32 l_PlayId;
};
constexpr u32 MDF_C_NbPushSounds = 3;
constexpr u32 MDF_C_NoSound = 0xFFFFFFFFu;
struct MDF_tdst_SpringInstances {
  float f_PushRadius2;
  float f_PushFactor;
  float f_PushLift;
  u32 ul_NbEntries;
  P32<MDF_tdst_SpringInstance> pst_Entries;
  u32 ul_SoundId;
  float f_SoundThreshold2;
  MDF_tdst_PushSound ast_Sounds[MDF_C_NbPushSounds];
};
// The draw of the owner's visual, once per entry: OBJ-level draw unless a
// test watches it.
extern void (*MDF_gpfn_InstanceDraw)(OBJ_tdst_GameObject* object);
// The level of an entry: 0 skip, 1 full, 2 without pushes and wind.
i32 MDF_SpringInstance_Level(MDF_tdst_SpringInstance* entry);

// ---------------------------------------------------------------------------
// Type 19.
struct MDF_tdst_Dangle {
  u32 b_Started;
  float f_Stiffness;
  float f_Damping;
  float f_WindFactor;
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
  MATH_tdst_Vector st_Gravity;
  MATH_tdst_Vector st_LastTarget;
  MATH_tdst_Vector st_LastPos;
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_RestLocal;
};

// ---------------------------------------------------------------------------
// Types 13 and 14.
struct MDF_tdst_LagOrient {
  P32<OBJ_tdst_GameObject> pst_Father;
  u32 ul_Stored1;
  float f_RateX, f_RateY, f_RateZ;
  u32 ul_Stored2;
  MATH_tdst_Vector st_RestAxis;
};
constexpr i32 MDF_C_FollowMax = 20;
struct MDF_tdst_FollowChain {
  P32<OBJ_tdst_GameObject> apst_Objects[MDF_C_FollowMax];
  P32<OBJ_tdst_GameObject> pst_First;
  u32 ul_Unused;
  float af_RestLength[MDF_C_FollowMax - 1];  // entry i - 1: link i
  i32 l_NbObjects;
  u32 aul_Index[MDF_C_FollowMax];
  float f_TurnRate;
  float f_LengthRate;
  float f_TurnRateStep;
};
