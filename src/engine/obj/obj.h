// Game objects: the fixed object record, its identity and status words, the
// optional parts that hang off it, and the engine's object slots and passes.
//
// Objects and their parts are engine records that scripts and other records
// reference through 4-byte words: they come from the default allocator and
// every reference they hold is a P32 word.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct GRO_tdst_Object;
struct ANI_tdst_Anim;
struct DYN_tdst_Dynamics;
struct AI_tdst_Instance;
struct AI_tdst_MessageBox;
struct COL_tdst_CollisionParts;
struct MDF_tdst_Modifier;
struct EVE_tdst_ObjectEvents;
struct ShadowState;
class OBJ_WindReceiver;

// ---------------------------------------------------------------------------
// Identity flags: which parts exist and what the object is.

constexpr u32 OBJ_C_IdentityFlag_Bone = 0x00000001;
constexpr u32 OBJ_C_IdentityFlag_Anims = 0x00000002;
constexpr u32 OBJ_C_IdentityFlag_Dyna = 0x00000004;
constexpr u32 OBJ_C_IdentityFlag_Lights = 0x00000010;
constexpr u32 OBJ_C_IdentityFlag_AI = 0x00000020;
constexpr u32 OBJ_C_IdentityFlag_ExtraData = 0x00000040;
constexpr u32 OBJ_C_IdentityFlag_Cobs = 0x00000100;
constexpr u32 OBJ_C_IdentityFlag_ZDM = 0x00000200;
constexpr u32 OBJ_C_IdentityFlag_ZDE = 0x00000400;
constexpr u32 OBJ_C_IdentityFlag_AnimSecondary = 0x00000800;
constexpr u32 OBJ_C_IdentityFlag_BaseObject = 0x00001000;
constexpr u32 OBJ_C_IdentityFlag_ExtendedObject = 0x00002000;
constexpr u32 OBJ_C_IdentityFlag_Visu = 0x00004000;
constexpr u32 OBJ_C_IdentityFlag_Msg = 0x00008000;
constexpr u32 OBJ_C_IdentityFlag_HasInitialPos = 0x00010000;
constexpr u32 OBJ_C_IdentityFlag_Generated = 0x00020000;
constexpr u32 OBJ_C_IdentityFlag_Links = 0x00040000;
constexpr u32 OBJ_C_IdentityFlag_GeoBV = 0x00080000;
constexpr u32 OBJ_C_IdentityFlag_ExtraMatrices = 0x00200000;
constexpr u32 OBJ_C_IdentityFlag_Hierarchy = 0x00400000;
constexpr u32 OBJ_C_IdentityFlag_Group = 0x00800000;
constexpr u32 OBJ_C_IdentityFlag_MatrixRefs = 0x01000000;
constexpr u32 OBJ_C_IdentityFlag_Events = 0x02000000;
constexpr u32 OBJ_C_IdentityFlag_AnimRoot = 0x04000000;
constexpr u32 OBJ_C_IdentityFlag_Reserved27 = 0x08000000;
constexpr u32 OBJ_C_IdentityFlag_LayerExtension = 0x10000000;
constexpr u32 OBJ_C_IdentityFlag_Sound = 0x20000000;
constexpr u32 OBJ_C_IdentityFlag_DisplayTable = 0x40000000;

// Status flags used by the engine core.
constexpr u32 OBJ_C_StatusFlag_Active = 0x00000001;
constexpr u32 OBJ_C_StatusFlag_InDisplayList = 0x00000002;
constexpr u32 OBJ_C_StatusFlag_NotDrawnYet = 0x00000004;
constexpr u32 OBJ_C_StatusFlag_Detection = 0x00000020;
constexpr u32 OBJ_C_StatusFlag_Father = 0x00000040;
constexpr u32 OBJ_C_StatusFlag_HasCobs = 0x00000080;
constexpr u32 OBJ_C_StatusFlag_FileBits = 0x0000FF00;
constexpr u32 OBJ_C_StatusFlag_PortalHidden = 0x00020000;
constexpr u32 OBJ_C_StatusFlag_Ready = 0x00040000;
constexpr u32 OBJ_C_StatusFlag_KeepDetection = 0x00100000;
constexpr u32 OBJ_C_StatusFlag_NotDisplayed = 0x00200000;
constexpr u32 OBJ_C_StatusFlag_Disabled = 0x00400000;
constexpr u32 OBJ_C_StatusFlag_KeepBV = 0x02000000;
constexpr u32 OBJ_C_StatusFlag_TempDeactivated = 0x04000000;
constexpr u32 OBJ_C_StatusFlag_AlwaysDrawn = 0x10000000;
constexpr u32 OBJ_C_StatusFlag_InitNotDisplayed = 0x20000000;
constexpr u32 OBJ_C_StatusFlag_InitDisabled = 0x40000000;

// Frame marks of the per-world passes in uc_Marks.
constexpr u8 OBJ_C_Mark_Merging = 0x10;
constexpr u8 OBJ_C_Mark_AIPass = 0x20;
constexpr u8 OBJ_C_Mark_DynaPass = 0x40;
constexpr u8 OBJ_C_Mark_HierarchyPass = 0x80;

// The draw mask a new visual gets.
constexpr u32 OBJ_C_DefaultDrawMask = 0x0D2255FF;
// uc_VisualFlags: the visual names its graphic object and material without
// holding a reference on them (read from a file, or copied by duplication,
// and not activated yet). Activation adds the references and clears the
// bit; releasing such a visual leaves the two objects alone.
constexpr u8 OBJ_C_VisualFlag_Uncounted = 0x80;

// ---------------------------------------------------------------------------
// Records.

// The matrix block: the global matrix, then the initial matrix (identity
// 0x10000), then the animation-root matrix (identity 0x4000000), as one array.
using OBJ_tdst_MatrixBlock = MATH_tdst_Matrix;
// Matrices reserved for every block.
constexpr u32 OBJ_C_MatrixBlockSize = 3;

// The bounding volume. The volume's six words encode a box (min, max), a
// sphere (centre, radius, unused, marker -1) or a cylinder (centre, radius,
// half height, marker -2). The stored box follows; the long form (identity
// 0x80000) adds the geometry box.
struct OBJ_tdst_BV {
  MATH_tdst_Vector st_Min;     // box minimum, or the centre
  MATH_tdst_Vector st_Max;     // box maximum, or radius / half height / marker
  MATH_tdst_Vector st_BoxMin;  // the stored box
  MATH_tdst_Vector st_BoxMax;
  MATH_tdst_Vector st_GeoMin;  // long form only: the geometry box
  MATH_tdst_Vector st_GeoMax;
};
constexpr u32 OBJ_C_BVShortSize = 4 * sizeof(MATH_tdst_Vector);
constexpr u32 OBJ_C_BVLongSize = 6 * sizeof(MATH_tdst_Vector);
static_assert(sizeof(OBJ_tdst_BV) == OBJ_C_BVLongSize);

// The ambient block that vertex lighting keeps in a visual and in an
// animation part: the reference position of a running blend and the
// current, target and blend-start colours (red in the low byte). Its flag
// byte is the visual's uc_VisualFlags (the animation part's uc_DisplayFlags).
struct OBJ_tdst_LinkBlock {
  MATH_tdst_Vector st_Position;
  u32 ul_Current;
  u32 ul_Target;
  u32 ul_BlendStart;
};
static_assert(sizeof(OBJ_tdst_LinkBlock) == 24);

struct OBJ_tdst_Visual {
  P32<GRO_tdst_Object> pst_GraphicObject;
  P32<GRO_tdst_Object> pst_Material;
  u32 ul_DrawMask;
  P32<u32> pul_VertexColors;  // null, or {u32 count, count colours}
  u8 uc_VisualByte;
  u8 uc_ClipFlags;
  u8 uc_DrawOrderFlags;
  i8 c_Level;
  u32 ul_LightingWord;
  u32 aul_Zero1[2];
  P32<void> pst_VertexBuffer;
  P32<void> pst_SharedLighting;
  P32<OBJ_tdst_GameObject> pst_RefObject1;
  P32<OBJ_tdst_GameObject> pst_RefObject2;
  P32<void> p_TypeExtra;
  u32 aul_Zero2[5];
  u8 uc_VisualFlags;
  u8 uc_WaterMark;  // bit 0: a water surface built its patches on this visual
  OBJ_tdst_LinkBlock st_LinkBlock;
};
static_assert(sizeof(OBJ_tdst_Visual) == 100);
static_assert(offsetof(OBJ_tdst_Visual, st_LinkBlock) == 76);

struct OBJ_tdst_Hierarchy {
  P32<OBJ_tdst_GameObject> pst_InitialFather;
  P32<OBJ_tdst_GameObject> pst_Father;
  MATH_tdst_Matrix st_LocalMatrix;
};
static_assert(sizeof(OBJ_tdst_Hierarchy) == 76);

// A reference to another object's matrix: its global matrix (index -1) or
// one of its extra matrices.
struct OBJ_tdst_MatrixRef {
  P32<MATH_tdst_Matrix> pst_Matrix;
  P32<OBJ_tdst_GameObject> pst_Object;
  i32 l_Index;
};
static_assert(sizeof(OBJ_tdst_MatrixRef) == 12);

// The extra matrices: ul_Count matrices, or ul_Count references with
// identity 0x1000000.
struct OBJ_tdst_ExtraMatrices {
  u32 ul_Count;
  P32<void> p_Array;
};
static_assert(sizeof(OBJ_tdst_ExtraMatrices) == 8);

struct OBJ_tdst_BodyParts {
  P32<void> pst_VisualOrAnim;  // OBJ_tdst_Visual (0x4000) or ANI_tdst_Anim (0x2)
  P32<DYN_tdst_Dynamics> pst_Dyna;
  P32<OBJ_tdst_Hierarchy> pst_Hierarchy;
  P32<OBJ_tdst_ExtraMatrices> pst_ExtraMatrices;
  u32 ul_DisplayParam;
};
static_assert(sizeof(OBJ_tdst_BodyParts) == 20);

struct OBJ_tdst_ExtraData {
  u32 aul_Head[5];
  MATH_tdst_Vector ast_Vectors[2];
  u32 aul_Tail[11];  // the first four are object references after the world merge
};
static_assert(sizeof(OBJ_tdst_ExtraData) == 88);

struct OBJ_tdst_SoundData {
  i32 l_Key;  // -1 = none
  u32 ul_Word1;
  u32 ul_Word2;
  float f_Value1;
  float f_Value2;
  u32 ul_Last;
};
static_assert(sizeof(OBJ_tdst_SoundData) == 24);

struct OBJ_tdst_NetworkLinks {
  P32<void> p_Entries;
  u32 ul_Count;
};
static_assert(sizeof(OBJ_tdst_NetworkLinks) == 8);

struct OBJ_tdst_BehaviourParts {
  P32<COL_tdst_CollisionParts> pst_Collision;
  P32<AI_tdst_Instance> pst_AIInstance;
  P32<OBJ_tdst_ExtraData> pst_ExtraData;
  P32<void> pst_Group;
  P32<GRO_tdst_Object> pst_Light;
  P32<AI_tdst_MessageBox> pst_Messages;
  P32<OBJ_tdst_NetworkLinks> pst_NetworkLinks;
  P32<MDF_tdst_Modifier> pst_Modifiers;
  P32<EVE_tdst_ObjectEvents> pst_Events;
  P32<OBJ_tdst_SoundData> pst_Sound;
  u16 uw_BehaviourFlags;
  u16 uw_InitBehaviourFlags;
  u8 uc_AIPriority;
  u8 uc_BehaviourByte;
  u16 uw_AIFlags;
  u32 ul_BehaviourWord;
  u32 ul_DrawDistance;
  i16 w_LinkIndex1;
  i16 w_LinkIndex2;
  float f_TimeFactor;
  P32<OBJ_WindReceiver> pst_WindReceiver;
  P32<ShadowState> pst_ShadowState;  // the renderer's shadow of a caster (ShadowMgr)
};
static_assert(sizeof(OBJ_tdst_BehaviourParts) == 72);

struct OBJ_tdst_GameObject {
  u32 ul_IdentityFlags;
  u32 ul_StatusFlags;
  u8 uc_Kind;
  u8 uc_VisiCoef;
  i16 w_BroadPhaseSlot;
  P32<OBJ_tdst_MatrixBlock> pst_Matrix;
  P32<OBJ_tdst_BV> pst_BV;
  P32<OBJ_tdst_BodyParts> pst_Body;
  P32<OBJ_tdst_BehaviourParts> pst_Behaviour;
  u8 uc_Fade;
  u8 uc_Misc;
  u8 uc_UserFlags;
  u8 uc_Marks;
  i32 l_Refs;
  P32<WOR_tdst_World> pst_World;
};
static_assert(sizeof(OBJ_tdst_GameObject) == 40);

// One object-attached sound.
struct OBJ_tdst_SoundSlot {
  P32<OBJ_tdst_GameObject> pst_Object;  // null = free
  i32 l_PlayId;                         // -1 = none
  MATH_tdst_Vector st_Offset;           // in the object's space
};
static_assert(sizeof(OBJ_tdst_SoundSlot) == 20);
constexpr u32 OBJ_C_SoundSlotCount = 4;

// ---------------------------------------------------------------------------
// Matrices of the block.

inline MATH_tdst_Matrix* OBJ_pst_GetAbsoluteMatrix(OBJ_tdst_GameObject* o) { return o->pst_Matrix.get(); }
// The initial matrix, or null without identity 0x10000.
inline MATH_tdst_Matrix* OBJ_pst_GetInitialMatrix(OBJ_tdst_GameObject* o) {
  return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) ? o->pst_Matrix.get() + 1 : nullptr;
}
// The animation-root matrix (last of the block), or null without 0x4000000.
inline MATH_tdst_Matrix* OBJ_pst_GetAnimRootMatrix(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot)) return nullptr;
  return o->pst_Matrix.get() + ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) ? 2 : 1);
}
inline MATH_tdst_Vector* OBJ_pst_GetPosition(OBJ_tdst_GameObject* o) { return &o->pst_Matrix->T; }
// The visual part, or null.
OBJ_tdst_Visual* OBJ_pst_GetVisual(OBJ_tdst_GameObject* o);
// The animation part, or null.
ANI_tdst_Anim* OBJ_pst_GetAnim(OBJ_tdst_GameObject* o);
// The hierarchy part, or null.
OBJ_tdst_Hierarchy* OBJ_pst_GetHierarchy(OBJ_tdst_GameObject* o);

// ---------------------------------------------------------------------------
// Objects.

extern OBJ_tdst_GameObject* OBJ_gpst_MainActor;
extern OBJ_tdst_GameObject* OBJ_gpst_SpecialActor;

OBJ_tdst_GameObject* OBJ_GameObject_Create(u32 identity);
OBJ_tdst_GameObject* OBJ_GameObject_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* source, bool bActivate,
                                              bool bCopyInitialStatus, const MATH_tdst_Vector* position);
// Frees the object with all its parts.
void OBJ_GameObject_Remove(OBJ_tdst_GameObject* object, i32 bYield);
// A removal in two halves, for a whole world closing: the first runs the
// removal reflex (after the actor slots forget the object), the second does
// the rest of the removal without running it again.
void OBJ_RunRemovalReflex(OBJ_tdst_GameObject* object);
void OBJ_GameObject_RemoveAfterReflex(OBJ_tdst_GameObject* object, i32 bYield);
// Whether the address is that of a game object not yet freed.
bool OBJ_IsLiveObject(const void* object);

OBJ_tdst_BehaviourParts* OBJ_AllocBehaviourParts(OBJ_tdst_GameObject* object);
// A behaviour part (setting identity 0x2000) when the object has none; returns
// the object's behaviour part.
OBJ_tdst_BehaviourParts* OBJ_EnsureBehaviourParts(OBJ_tdst_GameObject* object);
void OBJ_SetExtraMatrixCount(OBJ_tdst_GameObject* object, u32 count, bool bReferences);
GRO_tdst_Object* OBJ_GetGraphicObject(OBJ_tdst_GameObject* object);
i32 OBJ_HasFather(OBJ_tdst_GameObject* object);
i32 OBJ_IsFrameMarkSet(OBJ_tdst_GameObject* object, u32 passCounter, u8 mark);
void OBJ_SetFrameMark(OBJ_tdst_GameObject* object, u32 passCounter, u8 mark);
void OBJ_SetMarkBits(OBJ_tdst_GameObject* object, u32 value, u8 bits);
OBJ_tdst_GameObject* OBJ_GetBoneOwner(OBJ_tdst_GameObject* object);
void OBJ_JoinWorldOf(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
// Replaces the upper 16 status bits; a change of 0x400000 takes the object out
// of (or back into) the current world's active tables, one of 0x200000 out of
// (or back into) its display list. Bits 0-15 are kept.
void OBJ_SetStatusFlagsHigh(OBJ_tdst_GameObject* object, u32 flags);

// Changes the identity word, bringing the parts in line with it (old
// identity 0xFFFFFFFF: the object's current word). Returns 1 when the
// bounding volume changed form and was recomputed, else 0.
u32 OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject* object, u32 newIdentity, u32 oldIdentity);
struct ANI_tdst_Blend;
// Switches a layer's blend between its one-entry and eight-entry forms.
void OBJ_SetAnimLayersExtended(ANI_tdst_Blend* blend, bool bExtended, bool bFreeEvents);

// The sound record of an object: {-1, 0, 0, -1.0, -1.0, 0}, and its copy.
void OBJ_SoundData_Create(P32<OBJ_tdst_SoundData>* slot);
void OBJ_SoundData_Copy(const OBJ_tdst_SoundData* source, P32<OBJ_tdst_SoundData>* slot);

// ---------------------------------------------------------------------------
// Object-attached sound slots.

extern OBJ_tdst_SoundSlot* OBJ_gpst_AttachedSoundSlots;

void OBJ_SoundSlots_Create();
void OBJ_SoundSlots_Destroy();
OBJ_tdst_SoundSlot* OBJ_GetAttachedSoundSlots();
void OBJ_SoundSlots_Reset();
void OBJ_SoundSlots_Purge();
bool OBJ_SoundSlots_PlayAt(u32 soundId, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* worldPosition);
void OBJ_SoundSlots_GetOffset(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Bounding volumes.

constexpr i32 OBJ_C_BV_AABBox = 0;
constexpr i32 OBJ_C_BV_Sphere = 1;
constexpr i32 OBJ_C_BV_Cylinder = 2;
constexpr i32 OBJ_C_BV_KeepType = 3;
constexpr i32 OBJ_C_BV_SphereMarker = -1;
constexpr i32 OBJ_C_BV_CylinderMarker = -2;

i32 OBJ_BV_GetType(const OBJ_tdst_BV* bv);
bool OBJ_BV_IsSphere(const OBJ_tdst_BV* bv);
bool OBJ_BV_IsEmpty(const OBJ_tdst_BV* bv);
void OBJ_BV_BoxToSphere(OBJ_tdst_BV* bv);
void OBJ_BV_BoxToCylinder(OBJ_tdst_BV* bv);
void OBJ_BV_SphereToBox(OBJ_tdst_BV* bv);
void OBJ_BV_CylinderToBox(OBJ_tdst_BV* bv);
void OBJ_BV_CylinderToSphere(OBJ_tdst_BV* bv);
// Extends box {min, max} to hold the vector turned by the matrix (without its
// scale when bNoScale is set; no translation).
void OBJ_BV_ExpandBox(MATH_tdst_Vector* box, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* vector,
                      i32 bNoScale);
void OBJ_BV_Convert(OBJ_tdst_BV* bv, i32 type);
void OBJ_MergeBVs(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
void OBJ_BV_GetWorldCenter(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_BV_Copy(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target);
void OBJ_BV_MakeSphere(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, float radius, const MATH_tdst_Vector* scale);
void OBJ_BV_GrowSphere(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale);
void OBJ_BV_BoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* point);
void OBJ_BV_GeoBoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale);
void OBJ_BV_GeoBoxAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale);
void OBJ_BV_SetHalfUnit(OBJ_tdst_GameObject* object, bool bSphere);
void OBJ_BV_SetUnit(OBJ_tdst_GameObject* object, bool bSphere);
void OBJ_BV_FromLight(OBJ_tdst_GameObject* object);
void OBJ_BV_WorldBoxFromGeoBox(OBJ_tdst_GameObject* object);
void OBJ_BV_SphereFromGeoBox(OBJ_tdst_BV* bv);
void OBJ_BV_FromGeometry(OBJ_tdst_GameObject* object, i32 type);
void OBJ_BV_FromAltGeometry(OBJ_tdst_GameObject* object, i32 type);
void OBJ_BV_FromCollisionMeshes(OBJ_tdst_GameObject* object, i32 type);
void OBJ_BV_FromSkeleton(OBJ_tdst_GameObject* object);
void OBJ_ComputeBV(OBJ_tdst_GameObject* object, i32 bOnlyIfEmpty, i32 type);

// ---------------------------------------------------------------------------
// Hierarchy and object matrices. Products apply the left operand first; a
// child's global matrix is its local matrix times its father's global one.

void OBJ_ComputeGlobalFromLocal(OBJ_tdst_GameObject* object);
void OBJ_ComputeGlobalFromLocalRecursive(OBJ_tdst_GameObject* object);
// Walks up a chain of fathers stop after this many steps: data (or an event
// key) may close a chain on itself.
constexpr u32 OBJ_kMaxFatherChain = 1024;
// At load: an object whose chain of fathers (current or initial) comes back
// to it, or runs on past the limit, loses that father, with an error line.
// Bones are left to the skeleton's own check.
// True when a chain was broken.
bool OBJ_BreakFatherCycle(OBJ_tdst_GameObject* object);
void OBJ_ComputeHierarchyMatrix(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out, bool bWithRoot);
void OBJ_ComputeLocalFromGlobal(OBJ_tdst_GameObject* object);
void OBJ_ComputeBoneMatrix(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out,
                           bool bApply);
void OBJ_RestoreInitialPosition(OBJ_tdst_GameObject* object);
void OBJ_SetInitialPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_SetInitialMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
// Makes the animation-root matrix follow a restored matrix.
void OBJ_SetAnimRootMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
// Moves an animated object's animation with it: bit 0 of which moves the
// animation-root matrix, bit 1 the positions kept by the play layers.
void OBJ_TranslateAnimation(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* delta, i32 which);
void OBJ_SetMatrixKeepPrevious(MATH_tdst_Matrix* pair, const MATH_tdst_Matrix* source, bool bTranslationOnly);
MATH_tdst_Matrix* OBJ_GetLocalMatrix(OBJ_tdst_GameObject* object);
void OBJ_SetGlobalMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
void OBJ_GetGlobalMatrixCopy(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out);
MATH_tdst_Matrix* OBJ_SetTranslation(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_GetSightVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetInitialSightVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetBankingVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetHorizontalVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_SetSight(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight);
void OBJ_SetBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* banking);
void OBJ_SetSightKeepBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                             const MATH_tdst_Vector* banking);
void OBJ_SetSightAndBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                            const MATH_tdst_Vector* banking);
void OBJ_SetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale);
void OBJ_SetUniformScale(OBJ_tdst_GameObject* object, float scale);

// ---------------------------------------------------------------------------
// Per-world passes and engine tables.

void OBJ_UpdateWorldHierarchy(WOR_tdst_World* world);
void OBJ_UpdateBoneChildren(WOR_tdst_World* world);
// The sorted key table (1000 entries) used as the visited set of the AI's
// object-collection functions.
void OBJ_InitCollectionKeys();
void OBJ_FreeCollectionKeys();
