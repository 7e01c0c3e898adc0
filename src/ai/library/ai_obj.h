// Object functions: the running object, lifetime, activation and world
// membership; flag words; position, orientation and scale; hierarchy, links
// and shared parts. The C routines are what the compiled models call.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_BehaviourParts;
struct MATH_tdst_Vector;
struct MATH_tdst_Matrix;
class OBJ_WindReceiver;

// ---------------------------------------------------------------------------
// Lifetime, activation and world membership.

constexpr i32 AI_C_MaxDestroyedObjects = 200;
extern OBJ_tdst_GameObject* AI_gapst_DestroyedObjects[AI_C_MaxDestroyedObjects];
extern i32 AI_gi_NbDestroyedObjects;
// Forgets the objects destroyed this frame (the game step, once a frame).
void AI_ClearDestroyedObjects();

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetCurrent_C();
u32 AI_EvalFunc_OBJDestroy_C(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_EvalFunc_OBJDuplicate_C(OBJ_tdst_GameObject* source, const MATH_tdst_Vector* position,
                                                OBJ_tdst_GameObject* worldObject);
void AI_EvalFunc_OBJReinit_C(OBJ_tdst_GameObject* object, i32 reason);
u32 AI_EvalFunc_OBJHide_C(OBJ_tdst_GameObject* object, i32 bHide);
void AI_EvalFunc_OBJDeactivate_C(OBJ_tdst_GameObject* object, i32 bDeactivate);
void AI_EvalFunc_OBJSuspend_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJResume_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJGroupHide_C(OBJ_tdst_GameObject* object, i32 bHide);
void AI_EvalFunc_OBJGroupDeactivate_C(OBJ_tdst_GameObject* object, i32 bDeactivate);
i32 AI_EvalFunc_OBJIsInCurrentWorld_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJJoinWorldOf_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
i32 AI_EvalFunc_OBJInSameWorld_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
void AI_EvalFunc_OBJMoveToGlobalWorld_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJSetWorld_C(OBJ_tdst_GameObject* object, u32 key);

AI_tdst_Node* AI_EvalFunc_OBJGetCurrent(AI_tdst_Node* node);
AI_tdst_Node* OBJ_Destroy(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJIsDestroyed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJDuplicate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJReinit(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJHide(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJDeactivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSuspend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJResume(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGroupHide(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGroupDeactivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJIsInCurrentWorld(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJJoinWorldOf(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJInSameWorld(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMoveToGlobalWorld(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetWorld(AI_tdst_Node* node);

// ---------------------------------------------------------------------------
// Flag words.

// 1 when the object has identity flag 0x100 and its cob set carries the
// value-2 mark (its first free byte is 2).
i32 AI_EvalFunc_OBJHasFlag2_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_OBJTestIdentityFlags_C(OBJ_tdst_GameObject* object, u32 mask);
u32 AI_EvalFunc_OBJSetIdentityFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
u32 AI_EvalFunc_OBJSetStatusFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
u32 AI_EvalFunc_OBJGetStatusFlags_C(OBJ_tdst_GameObject* object);
OBJ_tdst_BehaviourParts* AI_EvalFunc_OBJSetTypeFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
u32 AI_EvalFunc_OBJTestTypeFlags_C(OBJ_tdst_GameObject* object, u32 mask);
void AI_EvalFunc_OBJSetCustomFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
// Sets, then clears, bits of the visual's flag byte (objects with a visual
// only); the engine's uncounted bit (0x80) is never changed.
void AI_EvalFunc_OBJSetVisualFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_OBJSetUserFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
i32 AI_EvalFunc_OBJGetUserFlags_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJSetDrawMask_C(OBJ_tdst_GameObject* object, u32 set, u32 clear);
void AI_EvalFunc_OBJComputeSqrRange_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJSetBaseFactor_C(OBJ_tdst_GameObject* object, float value);
i32 AI_EvalFunc_OBJGetBaseFactor_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_OBJGetCobFlag_C(OBJ_tdst_GameObject* object);

AI_tdst_Node* AI_EvalFunc_OBJGetIdentityFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJTestIdentityFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetIdentityFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetStatusFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetStatusFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetStatusFlagsLow(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetStatusBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetStatusBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJTestStatusBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJToggleStatusBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetTypeFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetTypeFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJTestTypeFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJToggleTypeFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetCustomFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetUserFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetUserFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetMarks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetInitialMarks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetMarks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetDrawMask(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetFade(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetPackedDistance(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetSqrRange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJComputeSqrRange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetBaseFactor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetBaseFactor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetCobFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJTextNoOp(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJDropTwo(AI_tdst_Node* node);

// ---------------------------------------------------------------------------
// Position, orientation and scale.

// The initial matrix (identity 0x10000), else the global matrix.
MATH_tdst_Matrix* OBJ_GetInitialMatrix(OBJ_tdst_GameObject* object);
MATH_tdst_Vector* OBJ_GetInitialPositionPtr(OBJ_tdst_GameObject* object);
// The animation matrix (identity 0x4000000), else null.
MATH_tdst_Matrix* OBJ_GetAnimRootMatrix(OBJ_tdst_GameObject* object);
// The first ancestor of a bone chain that is not a bone (the object itself
// when the chain ends first).
OBJ_tdst_GameObject* OBJ_FindSkeletonRoot(OBJ_tdst_GameObject* object);

void AI_EvalFunc_OBJGetPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJGetInitialPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJSetPosition_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void AI_EvalFunc_OBJSetPositionFromObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_EvalFunc_OBJCopyMatrix_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_EvalFunc_OBJMove_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* vector);
void AI_EvalFunc_OBJMoveLocal_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* vector);
void AI_EvalFunc_OBJSetLocalMatrix_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                     const MATH_tdst_Vector* xAxis, const MATH_tdst_Vector* sight,
                                     const MATH_tdst_Vector* zAxis);
void AI_EvalFunc_OBJGetSight_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJGetInitialSight_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJGetBanking_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJGetHorizontal_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_OBJSetSight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight);
void AI_EvalFunc_OBJOrientBySight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                                    const MATH_tdst_Vector* hint);
void AI_EvalFunc_OBJSetSightAndBanking_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                                         const MATH_tdst_Vector* banking);
void AI_EvalFunc_OBJSetBanking_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* banking);
void AI_EvalFunc_OBJSightToObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target);
void AI_EvalFunc_OBJRotateLocalXYZ_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* angles);
void AI_EvalFunc_OBJRotateLocalX_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateLocalY_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateLocalZ_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateGlobalXYZ_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* angles);
void AI_EvalFunc_OBJRotateGlobalX_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateGlobalY_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateGlobalZ_C(OBJ_tdst_GameObject* object, float angle);
void AI_EvalFunc_OBJRotateAroundAxis_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* axis, float angle);
float AI_EvalFunc_OBJSqrDist_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
float AI_EvalFunc_OBJSqrDistHorizontal_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
float AI_EvalFunc_OBJPointInSight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, float cosLimit,
                                    float maxDistance, i32 bFlat);

AI_tdst_Node* AI_EvalFunc_OBJGetPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetInitialPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetPositionFromObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJCopyMatrix(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRestoreInitialPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMove(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMoveLocal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetLocalMatrix(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetLocalPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetLocalSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetLocalHorizontal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetLocalBanking(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetInitialSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetBanking(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetHorizontal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJOrientBySight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetSightAndBanking(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetBanking(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSightToObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateLocalXYZ(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateLocalX(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateLocalY(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateLocalZ(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateGlobalXYZ(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateGlobalX(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateGlobalY(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateGlobalZ(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRotateAroundAxis(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetScale(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetScale(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetUniformScale(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetMaxScale(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSqrDist(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSqrDistHorizontal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJPointInSight(AI_tdst_Node* node);

// ---------------------------------------------------------------------------
// Hierarchy, links and shared parts.

// The father of the hierarchy part; null when the object, its body parts or
// its hierarchy part is missing.
OBJ_tdst_GameObject* OBJ_GetFather(OBJ_tdst_GameObject* object);
// The wind receiver of the behaviour part, null without one.
OBJ_WindReceiver* OBJ_GetWindReceiver(OBJ_tdst_GameObject* object);

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetFather_C(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_EvalFunc_OBJSetFather_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father);
void AI_EvalFunc_OBJDetachFather_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJLookAt_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, float factor, u32 flags);
void AI_EvalFunc_OBJAttachGroupToBone_C(OBJ_tdst_GameObject* object, i32 channel, OBJ_tdst_GameObject* other);
void AI_EvalFunc_OBJSetVisualLink_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* linked);
OBJ_tdst_GameObject* AI_EvalFunc_OBJGetVisualLink_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJSetVisualLink2_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* linked);
OBJ_tdst_GameObject* AI_EvalFunc_OBJGetVisualLink2_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJRefreshVisual_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_OBJCopyVisualState_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_EvalFunc_OBJSetVisualWords_C(OBJ_tdst_GameObject* object, u32 value);
void AI_EvalFunc_OBJShareGraphics_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_EvalFunc_OBJSetMaterialFromObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 n);
void AI_EvalFunc_OBJSetModifierInactive_C(OBJ_tdst_GameObject* object, i32 type, i32 n, i32 bInactive);
void AI_EvalFunc_OBJSetModifierTarget_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target);
void AI_EvalFunc_OBJGetWind_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The children of father in the world's all-objects table (active, not
// deactivated), at most max of them.
i32 AI_FindChildren(OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** out, i32 max);
// Two-bone inverse kinematics on end, middle and root bones.
void AI_SolveIK(OBJ_tdst_GameObject* end, OBJ_tdst_GameObject* middle, OBJ_tdst_GameObject* root, float length2,
                float length1);

AI_tdst_Node* AI_EvalFunc_OBJGetFather(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetFather(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJDetachFather(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetChildren(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSolveIKToFathers(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSolveIK(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJLookAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJAttachGroupToBone(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetVisualLink(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetVisualLink(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetVisualLink2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetVisualLink2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJRefreshVisual(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJCopyVisualState(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetVisualWords(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJShareGraphics(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetMaterialFromObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetModifierInactive(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSetModifierTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGetWind(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJUpdateDynamicsNow(AI_tdst_Node* node);

// ---------------------------------------------------------------------------
// Rooms: groups whose children are drawn or culled together.

// Appends the object to the engine's room table with its group; the room's
// index, -1 when the group is null.
i32 AI_EvalFunc_OBJRegisterRoom_C(OBJ_tdst_GameObject* room, OBJ_tdst_GameObject* group);
// Removes the room from the table, clearing the culled bit of its objects.
void AI_EvalFunc_OBJUnregisterRoom_C(OBJ_tdst_GameObject* room);
// An object being removed leaves the room table: its entry as a room goes,
// and a room whose group it was keeps no group.
void AI_ForgetRoomObject(OBJ_tdst_GameObject* object);
// Sets (culled != 0) or clears status bit 0x20000 on the children of the
// group table and on the objects listed for the room index.
void AI_EvalFunc_OBJSetChildrenCulled_C(OBJ_tdst_GameObject* group, i32 room, i32 culled);
// Sets status bit 0x10000 on the children of the group table.
void AI_EvalFunc_OBJMarkChildrenRoom_C(OBJ_tdst_GameObject* group);
// Draws only the children seen through at least one portal of the list
// (object words ended by 0) in the view.
void AI_EvalFunc_OBJCullChildrenByPortals_C(OBJ_tdst_GameObject* group, const u32* portals, i32 view, i32 room);
// 1 when the object lies outside the view's frustum.
i32 AI_EvalFunc_OBJIsCulledInView_C(OBJ_tdst_GameObject* object, i32 view);
// Hides (hide != 0) or shows every child of the group table.
void AI_EvalFunc_OBJHideChildren_C(OBJ_tdst_GameObject* group, i32 hide);
