// Animation: play layers and their blends, the animation part of an object
// with its skeleton, action playback and transitions, the skeleton refresh
// and the bones' display.
//
// An animated object (identity 0x2) holds an ANI_tdst_Anim. Its skeleton is
// a group of bone objects instanced from a skeleton model; layer 0 plays the
// current action, layer 1 fades the outgoing one, and a secondary layer
// plays a partial-body action over them. Every record here may be referenced
// from 4-byte words, so all come from the default allocator.
#pragma once
#include "base/math/math.h"
#include "engine/act/act.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"
#include "platform/types.h"

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;
struct GRP_tdst_Group;
struct ANI_tdst_Shape;
struct LOA_tdst_Handle;

// ---------------------------------------------------------------------------
// Blend entries, blends and layers.

// Entry flags (uw_Flags).
constexpr u16 ANI_C_Entry_Multi = 0x01;         // entry 0: the blend has eight entries
constexpr u16 ANI_C_Entry_RootPoses = 0x02;     // entry 0: per-entry root poses
constexpr u16 ANI_C_Entry_KeepWeight = 0x04;
constexpr u16 ANI_C_Entry_KeepKeepWeight = 0x08;
constexpr u16 ANI_C_Entry_NotDominant = 0x10;
constexpr u16 ANI_C_Entry_NeedsAlign = 0x20;
constexpr u16 ANI_C_Entry_AtEnd = 0x40;         // entry 0: the blend ended on the last frame played

constexpr u32 ANI_C_BlendEntries = 8;

// The first fields are an object's events data, so that an entry plays
// through the event player as one.
struct ANI_tdst_BlendEntry : EVE_tdst_ObjectEvents {
  u16 uw_Flags;
  u16 uw_NbFrames;  // length of track 0 in 1/60 s
  float f_Frequency;
  float f_Weight;
  float f_Progress;
};
static_assert(sizeof(ANI_tdst_BlendEntry) == 28);

struct ANI_tdst_Blend {
  P32<ANI_tdst_BlendEntry> dst_Entries;  // 1, or 8 with entry 0's flag 0x01
  float f_Frequency;
};
static_assert(sizeof(ANI_tdst_Blend) == 8);

// Layer flags (uw_Flags): bits 0-3 the mode, bit 7 finished.
constexpr u16 ANI_C_Layer_ModeMask = 0x000F;
constexpr u16 ANI_C_Layer_Finished = 0x0080;

// The secondary layer's values, kept where other layers keep a matrix.
struct ANI_tdst_SecondaryValues {
  float f_Weight;
  u32 ul_ChannelMask[2];  // channels 0-31, 32-63
  u8 uc_BlendInFrames;
  u8 uc_BlendOutFrames;
  u8 uc_Repeat;
};

// Layer 0's root-motion vectors.
struct ANI_tdst_RootMotion {
  MATH_tdst_Vector st_Velocity;  // captured root velocity, units per second
  MATH_tdst_Vector st_Position1;
  MATH_tdst_Vector st_Position2;
};

struct ANI_tdst_Layer {
  u16 uw_Flags;
  u16 uw_Pad;
  ANI_tdst_Blend st_Blend;
  union {
    MATH_tdst_Matrix st_StartMatrix;  // the blend-out layer
    ANI_tdst_RootMotion st_Root;      // the current-action layer
    ANI_tdst_SecondaryValues st_Secondary;
  };
  u16 uw_Action;  // 0xFFFF none
  u8 uc_Item;     // 255 none
  u8 uc_TransitionFlags;  // bit 7 frozen crossfade, bit 2 outgoing animation held
  u8 uc_Counter;  // bit 0 remainder waiting, bit 1 capture velocity, bit 2 extrapolate
  u8 uc_BlendFrames;
  u16 uw_Elapsed;  // 1/15360 s
};
static_assert(sizeof(ANI_tdst_Layer) == 88);

// What one frame of a layer plays.
struct ANI_tdst_PlayContext {
  OBJ_tdst_GameObject* pst_Object;
  struct ANI_tdst_Anim* pst_Anim;
  ANI_tdst_Layer* pst_Layer;
  float f_Time;  // in: frame time (s); out: time left when the animation ended
  i32 b_BlendOut;
};

// ---------------------------------------------------------------------------
// The animation part.

// Fields holding a key read from the object file until world
// initialisation, and an address afterwards.
union ANI_tdst_GroupSlot {
  u32 ul_Key = 0;
  P32<GRP_tdst_Group> pst_Group;
};
union ANI_tdst_ShapeSlot {
  u32 ul_Key = 0;
  P32<ANI_tdst_Shape> pst_Shape;
};
// A layer slot: 0 or 0xFFFFFFFF for none; slot 0 holds the default
// animation's key until world initialisation.
union ANI_tdst_LayerSlot {
  u32 ul_Key = 0;
  P32<ANI_tdst_Layer> pst_Layer;
};
static_assert(sizeof(ANI_tdst_GroupSlot) == 4 && sizeof(ANI_tdst_ShapeSlot) == 4 && sizeof(ANI_tdst_LayerSlot) == 4);

// uc_Flags.
constexpr u8 ANI_C_Flag_Synchronised = 0x01;
constexpr u8 ANI_C_Flag_Refreshed = 0x02;
constexpr u8 ANI_C_Flag_Initialised = 0x04;
// uc_LayerFlags.
constexpr u8 ANI_C_Layer0 = 0x01;
constexpr u8 ANI_C_BlendOut = 0x02;
constexpr u8 ANI_C_Secondary = 0x10;

struct ANI_tdst_Anim {
  u8 uc_Flags;
  u8 uc_LayerFlags;
  u8 uc_LookAtCounter;
  u8 uc_PendingFrequency;  // 0 none; 255 keep the item's frequency
  ANI_tdst_GroupSlot st_SkeletonModel;
  P32<GRP_tdst_Group> pst_Skeleton;
  P32<GRP_tdst_Group> pst_SavedSkeleton;
  P32<ANI_tdst_Shape> pst_ShapeModel;
  ANI_tdst_ShapeSlot st_Shape;
  ANI_tdst_LayerSlot apst_Layers[4];
  P32<ANI_tdst_Layer> pst_SecondaryLayer;
  P32<ACT_tdst_Action> pst_CurrentAction;
  P32<ACT_tdst_ActionKit> pst_ActionKit;
  ACT_tdst_Transition st_Transition;
  u16 uw_CurrentAction;
  u8 uc_CurrentItem;
  u8 uc_RepeatLeft;
  u16 uw_TargetAction;
  u16 uw_StartFrame;
  float f_PendingTime;
  u8 uc_SkinFlags;
  u8 uc_ClipFlags;  // written by the frustum test
  u16 uw_Pad;
  u32 ul_SkinFrame;  // display frame of the last lighting refresh
  u32 ul_SkeletonEvents;
  u8 uc_DisplayFlags;
  u8 auc_Pad[3];
  P32<void> pst_Lighting;
  P32<OBJ_tdst_GameObject> pst_RefObject1;
  P32<LOA_tdst_Handle> h_Handle;
  P32<OBJ_tdst_GameObject> pst_RefObject2;
  P32<P32<OBJ_tdst_Visual>> apst_BoneVisuals;
  u32 ul_NbBoneVisuals;
  u32 aul_Zero[4];
  OBJ_tdst_LinkBlock st_LinkBlock;  // flags in uc_DisplayFlags
  // The light cache (pst_Lighting): bit 0 updated for sharing, bit 1 never
  // a static light set again.
  u8 uc_LightFlags;
  u8 auc_Pad2[3];
};
static_assert(sizeof(ANI_tdst_Anim) == 152);

// The layer in slot i, or null (slot 0 or 0xFFFFFFFF).
ANI_tdst_Layer* ANI_pst_GetLayer(ANI_tdst_Anim* anim, u32 i);
// The skeleton instance of an animated object, or null.
GRP_tdst_Group* ANI_pst_GetSkeleton(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Per-world passes.

void ANI_UpdateWorldActions(WOR_tdst_World* world);
void ANI_RefreshWorldSkeletons(WOR_tdst_World* world);
void ANI_RefreshSkeletonChain(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// The animation part: lifetime.

ANI_tdst_Anim* ANI_Create();
void ANI_Free(ANI_tdst_Anim* anim, i32 bYield);
void ANI_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* destination, OBJ_tdst_GameObject* source);
void ANI_Reinit(OBJ_tdst_GameObject* object);
// Builds the secondary (partial-body) layer of the object's animation part.
void ANI_LayerInit(OBJ_tdst_GameObject* object);
// The bones of the skeleton group that an animated object drives.
u32 ANI_GetBoneCount(OBJ_tdst_GameObject* owner);
OBJ_tdst_GameObject* ANI_GetBone(OBJ_tdst_GameObject* owner, u32 index);
// The clip-flag byte of the animation part (written by the frustum test), or null.
u8* ANI_GetClipFlags(ANI_tdst_Anim* anim);
// Clears bits of the animation part's flag byte.
void ANI_ClearAnimFlags(OBJ_tdst_GameObject* object, u8 mask);

// World loading: an object's matrix references resolved, its animation
// started, and its animation-root matrices carried into world space.
void ANI_ResolveMatrixRefs(OBJ_tdst_GameObject* object);
void ANI_InitAtWorldLoad(OBJ_tdst_GameObject* object);
void ANI_InitFromKeys(u32 animKey, u32 shapeKey, u32 skeletonKey, OBJ_tdst_GameObject* object,
                      WOR_tdst_World* world);
// The animation step of activating a loaded object: the kit's references
// and action 0, or the default animation restarted; the skin bit.
void ANI_ActivateLoaded(OBJ_tdst_GameObject* object);
void ANI_RootChangeFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* newFather);
void ANI_RootToWorld(OBJ_tdst_GameObject* object);

// What an object file gives the animation part before world initialisation:
// the default animation, shape and skeleton-model keys, the bone visuals
// (the part takes the array), and the slot of the action kit.
void ANI_SetLoadKeys(ANI_tdst_Anim* anim, u32 animKey, u32 shapeKey, u32 skeletonKey);
void ANI_SetBoneVisuals(ANI_tdst_Anim* anim, u32 count, P32<OBJ_tdst_Visual>* array);
P32<void>* ANI_GetActionKitSlot(ANI_tdst_Anim* anim);

// ---------------------------------------------------------------------------
// Skeletons and groups.

GRP_tdst_Group* GRP_Create();
void GRP_DuplicateObjects(WOR_tdst_World* world, GRP_tdst_Group* model, GRP_tdst_Group* instance);
void GRP_AddToWorld(GRP_tdst_Group* group, WOR_tdst_World* world);
void GRP_Release(GRP_tdst_Group* group, i32 bYield);
// Detaches the object from its group of objects.
void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object, i32 bYield);
GRP_tdst_Group* GRP_ObjSetGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group);
void ANI_AttachSkeleton(GRP_tdst_Group* instance, OBJ_tdst_GameObject* owner);
void ANI_BorrowSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* lender);
void ANI_ReturnSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* lender);
OBJ_tdst_GameObject* ANI_GetSkeletonOwner(OBJ_tdst_GameObject* object);
void ANI_AttachFromModel(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* model, i32 action);
void ANI_NotifySkeletonModifiers(OBJ_tdst_GameObject* object, GRP_tdst_Group* group);

// ---------------------------------------------------------------------------
// Layers and blends.

ANI_tdst_Layer* ANI_CreateLayer(OBJ_tdst_GameObject* object);
void ANI_FreeLayer(ANI_tdst_Layer* layer, i32 bRelease);
void ANI_BlendSetEntryAnim(ANI_tdst_BlendEntry* entry, EVE_tdst_ListTracks* anim);
void ANI_BlendSetAnims(ANI_tdst_Blend* blend, OBJ_tdst_GameObject* object, P32<EVE_tdst_ListTracks>* anims,
                       i32 bNewAction, i32 bKeepWeights, i32 bSkipIfSame);
void ANI_BlendUpdateWeights(ANI_tdst_Blend* blend);
void ANI_NormalizeBlendFrequencies(ANI_tdst_Blend* blend);
void ANI_SetBlendFrequency(ANI_tdst_Blend* blend, float frequency);
void ANI_BlendSetEntryWeight(ANI_tdst_Blend* blend, u32 index, float weight);
void ANI_SetBlendTime(ANI_tdst_Blend* blend, float seconds);
void ANI_BlendReset(ANI_tdst_Blend* blend);
void ANI_BlendSetProgress(ANI_tdst_Blend* blend, float frames);
bool ANI_BlendHasEntry(ANI_tdst_Blend* blend, u32 index);
bool ANI_BlendIsMulti(ANI_tdst_Blend* blend);
void ANI_BlendSetAtEnd(ANI_tdst_Blend* blend);
void ANI_BlendSwapEntries(ANI_tdst_Blend* blend, ANI_tdst_BlendEntry* entries);
void ANI_BlendCopy(ANI_tdst_Blend* dst, ANI_tdst_Blend* src);
void ANI_BlendAddRef(ANI_tdst_Blend* blend);
void ANI_BlendFree(ANI_tdst_Blend* blend, i32 bRelease);
void ANI_EntrySetFraction(ANI_tdst_BlendEntry* entry, float fraction);
i32 ANI_BlendPlay(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx);
i32 ANI_BlendPlayRoot(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx);
i32 ANI_BlendExtractRoot(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx, MATH_tdst_Matrix* reference);
void ANI_BlendComputeRootMatrix(ANI_tdst_Blend* blend, OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out);
void ANI_EntryRefreshPose(ANI_tdst_BlendEntry* entry, OBJ_tdst_GameObject* object);
// Mixes the skeleton's bone poses into buffer (64 bones and one spare);
// the masked form only for the bones of a 64-bit mask (null: all).
void ANI_BlendBonePose(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton, MATH_tdst_Matrix* buffer,
                       float factor, i32* bMixed);
void ANI_BlendBonePoseMasked(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton, MATH_tdst_Matrix* buffer,
                             float factor, i32* bMixed, const u32* mask);
void ANI_UpdateRootMatrices(OBJ_tdst_GameObject* object, u32 mask);
void ANI_ShiftRootMatrices(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, i32 mask);
void ANI_Ease(float* x, i32 bIn, i32 bOut);
bool ANI_HasSecondLayerMatrix(ANI_tdst_Anim* anim);
// The eased blend factor of a blend-out layer, kept in its entry 0's first state.
float ANI_GetBlendFactor(ANI_tdst_Layer* layer);
void ANI_SetBlendFactor(ANI_tdst_Layer* layer, float factor);

constexpr u32 ANI_C_PoseBufferSize = 65;

// ---------------------------------------------------------------------------
// Action playback.

extern i32 ACT_gb_UseTransitions;
extern MATH_tdst_Vector ANI_gst_StartPosition;

i32 ACT_SetAction(OBJ_tdst_GameObject* object, i32 action, i32 bForce, ACT_tdst_Transition* transition);
void ACT_NextItem(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);
void ANI_PlayLayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim, ANI_tdst_Layer* layer);
void ANI_PlayObject(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim, float dt, const MATH_tdst_Vector* velocity);
void ANI_PlayBlendOutLayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim, ANI_tdst_Layer* layer);
void ANI_UpdateObject(OBJ_tdst_GameObject* object);
void ANI_RefreshPose(OBJ_tdst_GameObject* object);
void ANI_PlaySecondaryAction(ANI_tdst_Layer* layer, OBJ_tdst_GameObject* object, i32 action, i32 bForce);
void ANI_StopSecondaryAction(OBJ_tdst_GameObject* object);
void ANI_StopBlendOut(OBJ_tdst_GameObject* object);
void ANI_SecondaryComputeWeight(ANI_tdst_Layer* layer);
void ANI_PlaySecondary(ANI_tdst_Layer* layer, OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);
void ANI_AdaptFrequency(ANI_tdst_Layer* layer, const MATH_tdst_Vector* displacement, const MATH_tdst_Vector* velocity);

// ---------------------------------------------------------------------------
// Skeleton refresh, bone display and look-at.

void ANI_UpdateSkeleton(OBJ_tdst_GameObject* object);
void ANI_BlendLayers(OBJ_tdst_GameObject* object);
void OBJ_DisplaySkeletonBones(OBJ_tdst_GameObject* object);
// Makes an animated object's skeleton pose current for display.
void ANI_PrepareDisplay(OBJ_tdst_GameObject* object);
void ANI_LookAt(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float speed, u32 type, i32 bClamp,
                i32 bFree, i32 bSameYaw, i32 bZeroYaw);
float OBJ_HorizontalAngle(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float OBJ_PitchDifference(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
