// Least form until the modifiers land: no modifier acts.
#include "base/math/math.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "platform/pending_trace.h"

void MDF_InitTypes() {}
void MDF_ApplyFrameStartModifiers(MDF_tdst_Modifier*) {}
void MDF_ApplyWorldModifiers(WOR_tdst_World*) {}
void MDF_UnapplyFrameEndModifiers(MDF_tdst_Modifier*) {}
bool MDF_WindSourceReaches(void*, OBJ_tdst_GameObject*, int) { return false; }

void MDF_DuplicateList(OBJ_tdst_GameObject*, MDF_tdst_Modifier*) {}
void MDF_DestroyList(OBJ_tdst_GameObject*) {}
void MDF_WindSourceAddRef(void*) {}
void MDF_WindSourceGetPosition(void*, MATH_tdst_Vector* out) { *out = MATH_tdst_Vector{0, 0, 0}; }
void MDF_SolveTwoBoneIK(MATH_tdst_Matrix*, MATH_tdst_Matrix*, const MATH_tdst_Matrix*, float, float) {}
GRO_tdst_Object* MDF_GetGraphicObject(MDF_tdst_Modifier*) { return nullptr; }
u32 MDF_LoadList(P32<MDF_tdst_Modifier>*, LOA_tdst_Cursor*, i32, OBJ_tdst_GameObject*) { return 0; }
void MDF_ListTextures(MDF_tdst_Modifier*, unsigned char*) {}
void MDF_MarkSharedTextures(unsigned char*) {}
void MDF_ApplyAll(OBJ_tdst_GameObject*, i32) {}
void MDF_UnapplyAll(OBJ_tdst_GameObject*, i32) {}
void MDF_ApplyObjectModifiers(OBJ_tdst_GameObject*, i32) {}
void MDF_PostDraw(OBJ_tdst_GameObject*, GRO_tdst_Object*) {}
bool MDF_HasSurfaceModifiers() { return false; }
void MDF_ReinitList(OBJ_tdst_GameObject*) {}
void MDF_SetSkeletonGroup(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
void MDF_ResetSkeletonModifiers(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
void MDF_ApplyDisplay(OBJ_tdst_GameObject*, unsigned) {}
void MDF_UnapplyDisplay(OBJ_tdst_GameObject*) {}
void MDF_DisplayPassA() {}
void MDF_DisplayPassB() {}
void MDF_DisplayPassC() {}
void MDF_DisplayPassD() {}
void MDF_DisplayPassE() {}
void MDF_SetTargetObject(MDF_tdst_Modifier*, OBJ_tdst_GameObject*) {}
void MDF_SoundVolume_Reset(MDF_tdst_Modifier* modifier) {
  PLAT_PendingCall(0, "MDF_SoundVolume_Reset %p", static_cast<void*>(modifier));
}

// The behaviour of ropes, soft bodies, the reach chain and type 31: nothing
// moves, swings or refreshes until the modifier types land.
void MDF_Rope_Push(MDF_tdst_RopeData*, const MATH_tdst_Vector*, float, float) {}
void MDF_Rope_Grab(MDF_tdst_RopeData*, OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {}
void MDF_Rope_SetSwing(MDF_tdst_RopeData*, i32, float, float, float) {}
void MDF_Rope_StartSwing(MDF_tdst_RopeData*) {}
void MDF_Rope_Swing(MDF_tdst_RopeData*, float) {}
float MDF_SoftBody_GetMeanStretch(OBJ_tdst_GameObject*) { return 0.0f; }
void MDF_SoftBody_Reinit(MDF_tdst_Modifier*) {}
void MDF_Type25_Solve(MDF_tdst_Type25Data*) {}
void MDF_Type31_Refresh(MDF_tdst_Modifier*) {}
// No modifier runs yet: nothing to pause or resume.
void MDF_PauseObjectModifiers(OBJ_tdst_GameObject*, int) {}
void MDF_ResumeObjectModifiers(OBJ_tdst_GameObject*, int) {}
MATH_tdst_Vector* MDF_GetType29Data(OBJ_tdst_GameObject*, u32* count) {
  if (count) *count = 0;
  return nullptr;
}
u32 MDF_RopeGetState(MDF_tdst_Modifier*, u32*, u32*, u32) { return 0; }
void MDF_RopeSetState(MDF_tdst_Modifier*, const u32*, const u32*, u32) {}
