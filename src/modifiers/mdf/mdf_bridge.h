// The sagging bridge (type 29): a line of points with fixed ends that sags
// under gravity and its standers, carries them, and bends the owner's
// geometry and collision mesh through per-vertex skin tables.
#pragma once
#include "base/math/math.h"
#include "modifiers/mdf/mdf_data.h"

constexpr u32 MDF_C_Bridge_AlongY = 0x2;
constexpr u32 MDF_C_Bridge_Rewind = 0x4;
constexpr u32 MDF_C_Bridge_MaxStanders = 5;
constexpr u32 MDF_C_Bridge_LandingSound = 0x60068;

// A vertex placed at the displacement blended from point uc_Point (t = 0)
// to the next one (t = 1); a point index past the line leaves it alone.
struct MDF_tdst_BridgeSkin {
  u8 uc_Point;
  u8 auc_Pad[3];
  float f_T;
};
static_assert(sizeof(MDF_tdst_BridgeSkin) == 8);

struct MDF_tdst_Bridge {
  u32 ul_Flags;
  u32 ul_NbPoints;
  float f_SegmentLength;
  P32<MATH_tdst_Vector> dst_RestPos;  // owner's space, sorted along the axis
  P32<MATH_tdst_Vector> dst_Pos;
  P32<MATH_tdst_Vector> dst_PrevPos;
  P32<MATH_tdst_Vector> dst_Displacement;
  P32<MATH_tdst_Vector> dst_Force;
  MATH_tdst_Vector st_Gravity;
  float f_StanderWeight;
  float f_WindScale;
  float f_TimeSmoothing;
  float f_StepTime;
  u32 ul_NbStanders;
  P32<OBJ_tdst_GameObject> apst_Stander[MDF_C_Bridge_MaxStanders];
  u32 ul_NbPrevStanders;
  P32<OBJ_tdst_GameObject> apst_PrevStander[MDF_C_Bridge_MaxStanders];
  u32 ul_NbVertexSkin;
  P32<MDF_tdst_BridgeSkin> dst_VertexSkin;
  u32 ul_NbMeshSkin;
  P32<MDF_tdst_BridgeSkin> dst_MeshSkin;
};

// The data of the object's first type-29 modifier, or null.
MDF_tdst_Bridge* MDF_GetType29Data(OBJ_tdst_GameObject* object);
// Registers the object for the next step unless it is there or five are.
void MDF_Bridge_AddStander(MDF_tdst_Bridge* data, OBJ_tdst_GameObject* object);

// The step parts.
void MDF_Bridge_Integrate(MDF_tdst_Bridge* data, OBJ_tdst_GameObject* owner, float h);
void MDF_Bridge_Constrain(MDF_tdst_Bridge* data);
// The segment under the owner-space point: its index (ul_NbPoints when the
// point is outside the line) and the fraction along it.
u32 MDF_Bridge_FindSegment(const MDF_tdst_Bridge* data, const MATH_tdst_Vector* point, float* fraction);
void MDF_Bridge_Standers(MDF_tdst_Bridge* data, OBJ_tdst_GameObject* owner);

// The editor sound a landing plays; SNDI_PlayEditorEventAt unless a test
// watches the calls.
extern i32 (*MDF_gpfn_BridgeSound)(OBJ_tdst_GameObject* object, u32 sound);
