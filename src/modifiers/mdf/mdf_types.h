// The operations of the modifier types, as the type table names them.
#pragma once
#include <bit>

#include "base/loader/loa_read.h"
#include "modifiers/mdf/mdf_data.h"

// Stored words of modifiers, byte-swapped when the data is big-endian.
inline u32 MDF_ReadU32(LOA_tdst_Cursor* c) {
  const u32 v = c->U32();
  return LOA_gb_BigEndianData ? __builtin_bswap32(v) : v;
}
inline float MDF_ReadF32(LOA_tdst_Cursor* c) { return std::bit_cast<float>(MDF_ReadU32(c)); }

// Shared operations: the empty one, and the Destroy that frees the data
// block through its owning allocator (the pointer is left as it is).
void MDF_EmptyOperation(MDF_tdst_Modifier* modifier, void* argument);
void MDF_EmptyDestroy(MDF_tdst_Modifier* modifier);
void MDF_EmptyListTextures(MDF_tdst_Modifier* modifier, u8* used);
void MDF_FreeData(MDF_tdst_Modifier* modifier);
// Frees the data block and sets the pointer to null.
void MDF_FreeDataAndClear(MDF_tdst_Modifier* modifier);

// The object a display-time or geometry-time call works for: the display
// data's current object, else (no display) the modifier's owner.
OBJ_tdst_GameObject* MDF_DrawnObject(MDF_tdst_Modifier* modifier);
// The argument of a geometry-time pass when it is a geometry with points.
struct GRO_tdst_Geometry;
GRO_tdst_Geometry* MDF_DrawnGeometry(void* argument);
// Bytes a Load used since start; 0 when its cursor went bad.
u32 MDF_UsedSince(LOA_tdst_Cursor* cursor, const u8* start);

#define MDF_DECLARE_CREATE(N) void MDF_##N##_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source);
#define MDF_DECLARE_DESTROY(N) void MDF_##N##_Destroy(MDF_tdst_Modifier* modifier);
#define MDF_DECLARE_APPLY(N) void MDF_##N##_Apply(MDF_tdst_Modifier* modifier, void* argument);
#define MDF_DECLARE_UNAPPLY(N) void MDF_##N##_Unapply(MDF_tdst_Modifier* modifier, void* argument);
#define MDF_DECLARE_LOAD(N) u32 MDF_##N##_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
#define MDF_DECLARE_REINIT(N) void MDF_##N##_Reinit(MDF_tdst_Modifier* modifier);
#define MDF_DECLARE_LISTTEXTURES(N) void MDF_##N##_ListTextures(MDF_tdst_Modifier* modifier, u8* used);

// Type 3 (knee) and type 25 (reach chain).
MDF_DECLARE_CREATE(IKKnee)
MDF_DECLARE_LOAD(IKKnee)
void MDF_IK_Apply(MDF_tdst_Modifier* modifier, void* argument);
void MDF_IK_Reinit(MDF_tdst_Modifier* modifier);
MDF_DECLARE_CREATE(IKChain)
MDF_DECLARE_LOAD(IKChain)
void MDF_IKChain_Apply(MDF_tdst_Modifier* modifier, void* argument);

// Type 0 (vertex attach), type 12 (mirror) and type 4 (morph), which work
// on the geometry being drawn (the pass argument).
MDF_DECLARE_CREATE(VertexAttach) MDF_DECLARE_DESTROY(VertexAttach) MDF_DECLARE_APPLY(VertexAttach)
MDF_DECLARE_UNAPPLY(VertexAttach) MDF_DECLARE_LOAD(VertexAttach)
MDF_DECLARE_CREATE(Mirror) MDF_DECLARE_APPLY(Mirror) MDF_DECLARE_UNAPPLY(Mirror) MDF_DECLARE_LOAD(Mirror)
MDF_DECLARE_CREATE(Morph) MDF_DECLARE_DESTROY(Morph) MDF_DECLARE_APPLY(Morph) MDF_DECLARE_LOAD(Morph)
// The vertex work buffer of the current drawing, holding the geometry's
// points: copied once per drawing (the display data's positions-in-work bit
// then set and the drawing made to read from it). *count is the number of
// points it holds. Null without display data or points.
struct GRO_tdst_Geometry;
MATH_tdst_Vector* MDF_WorkVertices(GRO_tdst_Geometry* geometry, u32* count);

// Type 1 (vertex wave), another geometry-time type on the work buffer.
MDF_DECLARE_CREATE(VertexWave) MDF_DECLARE_APPLY(VertexWave) MDF_DECLARE_LOAD(VertexWave)

// The display-time types 2 (shatter), 5 (face the camera), 7 (camera card)
// and 26 (scale wobble). Types 2 and 5 share the load that only sets the
// display-time flag.
MDF_DECLARE_CREATE(Shatter) MDF_DECLARE_DESTROY(Shatter) MDF_DECLARE_APPLY(Shatter) MDF_DECLARE_UNAPPLY(Shatter)
MDF_DECLARE_REINIT(Shatter)
MDF_DECLARE_CREATE(FaceCamera) MDF_DECLARE_APPLY(FaceCamera)
u32 MDF_LoadDisplayFlagOnly(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
MDF_DECLARE_CREATE(CameraCard) MDF_DECLARE_APPLY(CameraCard) MDF_DECLARE_LOAD(CameraCard)
MDF_DECLARE_CREATE(ScaleWobble) MDF_DECLARE_APPLY(ScaleWobble) MDF_DECLARE_UNAPPLY(ScaleWobble)
MDF_DECLARE_LOAD(ScaleWobble)

// Type 31 (object copies). The skeleton draw and the reflex run of each
// copied object go through these two, which are OBJ_DisplaySkeletonBones
// and AI_RunReflex unless a test watches the calls.
MDF_DECLARE_CREATE(ObjectCopies) MDF_DECLARE_DESTROY(ObjectCopies) MDF_DECLARE_APPLY(ObjectCopies)
MDF_DECLARE_LOAD(ObjectCopies)
extern void (*MDF_gpfn_CopyDrawSkeleton)(OBJ_tdst_GameObject* object);
extern i32 (*MDF_gpfn_CopyRunReflex)(OBJ_tdst_GameObject* object, i32 event);

// Type 6 (shadow).
MDF_DECLARE_CREATE(Shadow) MDF_DECLARE_DESTROY(Shadow) MDF_DECLARE_LOAD(Shadow)

// Type 15 (sound and music trigger volume): the deep copy of a block, the
// three stored versions, the volume and side tests (0 outside, else 32 on
// the side the axis points to, 64 on the other) and the two action lists
// (1 when every sound action played).
MDF_DECLARE_CREATE(SoundVolume) MDF_DECLARE_DESTROY(SoundVolume) MDF_DECLARE_APPLY(SoundVolume)
MDF_DECLARE_LOAD(SoundVolume) MDF_DECLARE_REINIT(SoundVolume)
struct MDF_tdst_SoundVolume;
struct MDF_tdst_SoundShape;
void MDF_SoundVolume_Copy(MDF_tdst_SoundVolume* dst, const MDF_tdst_SoundVolume* src);
u32 MDF_SoundVolume_LoadV1(MDF_tdst_SoundVolume* data, LOA_tdst_Cursor* cursor);
u32 MDF_SoundVolume_LoadV2(MDF_tdst_SoundVolume* data, LOA_tdst_Cursor* cursor);
u32 MDF_SoundVolume_LoadV3(MDF_tdst_SoundVolume* data, LOA_tdst_Cursor* cursor);
i32 MDF_SoundVolume_Contains(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix,
                             const MDF_tdst_SoundShape* volume);
i32 MDF_SoundVolume_Side(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix,
                         const MDF_tdst_SoundShape* volume, const MATH_tdst_Vector* axis);
i32 MDF_SoundVolume_RunEnter(OBJ_tdst_GameObject* owner, const MDF_tdst_SoundVolume* data);
i32 MDF_SoundVolume_RunExit(OBJ_tdst_GameObject* owner, const MDF_tdst_SoundVolume* data);

// Types 36 (room or portal), 35 (voice bank), 8 (sound placeholder) and 16
// (data holder).
MDF_DECLARE_CREATE(RoomPortal) MDF_DECLARE_DESTROY(RoomPortal) MDF_DECLARE_APPLY(RoomPortal)
MDF_DECLARE_LOAD(RoomPortal)
MDF_DECLARE_CREATE(VoiceBank) MDF_DECLARE_DESTROY(VoiceBank) MDF_DECLARE_LOAD(VoiceBank)
MDF_DECLARE_CREATE(SoundPlaceholder) MDF_DECLARE_DESTROY(SoundPlaceholder) MDF_DECLARE_LOAD(SoundPlaceholder)
MDF_DECLARE_REINIT(SoundPlaceholder)
MDF_DECLARE_CREATE(DataHolder) MDF_DECLARE_DESTROY(DataHolder) MDF_DECLARE_LOAD(DataHolder)
MDF_DECLARE_REINIT(DataHolder)

// Type 11 (surface point cloud, mdf_pointcloud.cpp).
MDF_DECLARE_CREATE(PointCloud) MDF_DECLARE_UNAPPLY(PointCloud) MDF_DECLARE_LOAD(PointCloud)
MDF_DECLARE_LISTTEXTURES(PointCloud)

// Type 28 (staged particle-and-material effect, mdf_staged.cpp).
MDF_DECLARE_CREATE(StagedEffect) MDF_DECLARE_DESTROY(StagedEffect) MDF_DECLARE_APPLY(StagedEffect)
MDF_DECLARE_LOAD(StagedEffect) MDF_DECLARE_REINIT(StagedEffect)

// Type 18 (soft body).
MDF_DECLARE_CREATE(SoftBody) MDF_DECLARE_DESTROY(SoftBody) MDF_DECLARE_APPLY(SoftBody) MDF_DECLARE_LOAD(SoftBody)
MDF_DECLARE_REINIT(SoftBody)

// Type 29 (sagging bridge).
MDF_DECLARE_CREATE(Bridge) MDF_DECLARE_DESTROY(Bridge) MDF_DECLARE_APPLY(Bridge) MDF_DECLARE_LOAD(Bridge)
MDF_DECLARE_REINIT(Bridge)

// The swinging types (records and helpers in mdf_swing.h): 10 particle
// chain, 13 lagging orientation, 14 follower chain, 19 dangling child, 22
// spring bone, 27 wind source, 33 gizmo springs, 34 spring instances.
MDF_DECLARE_CREATE(ParticleChain) MDF_DECLARE_APPLY(ParticleChain) MDF_DECLARE_LOAD(ParticleChain)
MDF_DECLARE_REINIT(ParticleChain)
MDF_DECLARE_CREATE(LagOrientation) MDF_DECLARE_APPLY(LagOrientation) MDF_DECLARE_LOAD(LagOrientation)
MDF_DECLARE_REINIT(LagOrientation)
MDF_DECLARE_CREATE(FollowerChain) MDF_DECLARE_APPLY(FollowerChain) MDF_DECLARE_LOAD(FollowerChain)
MDF_DECLARE_REINIT(FollowerChain)
MDF_DECLARE_CREATE(DanglingChild) MDF_DECLARE_APPLY(DanglingChild) MDF_DECLARE_LOAD(DanglingChild)
MDF_DECLARE_REINIT(DanglingChild)
MDF_DECLARE_CREATE(SpringBone) MDF_DECLARE_DESTROY(SpringBone) MDF_DECLARE_APPLY(SpringBone)
MDF_DECLARE_LOAD(SpringBone) MDF_DECLARE_REINIT(SpringBone)
MDF_DECLARE_CREATE(WindSource) MDF_DECLARE_DESTROY(WindSource) MDF_DECLARE_APPLY(WindSource)
MDF_DECLARE_LOAD(WindSource) MDF_DECLARE_REINIT(WindSource)
MDF_DECLARE_CREATE(GizmoSprings) MDF_DECLARE_DESTROY(GizmoSprings) MDF_DECLARE_APPLY(GizmoSprings)
MDF_DECLARE_LOAD(GizmoSprings) MDF_DECLARE_REINIT(GizmoSprings)
MDF_DECLARE_CREATE(SpringInstances) MDF_DECLARE_DESTROY(SpringInstances) MDF_DECLARE_APPLY(SpringInstances)
MDF_DECLARE_LOAD(SpringInstances) MDF_DECLARE_REINIT(SpringInstances)

// The types still to be built. Each row of the table takes the operations
// its type has of its own; these do the least: Create leaves no data, the
// passes do nothing, and Load refuses the record (its size is the type's
// own knowledge), so the object that holds it is read no further.
MDF_DECLARE_CREATE(GizmoTrail) MDF_DECLARE_DESTROY(GizmoTrail) MDF_DECLARE_APPLY(GizmoTrail)
MDF_DECLARE_LOAD(GizmoTrail) MDF_DECLARE_LISTTEXTURES(GizmoTrail)
MDF_DECLARE_CREATE(Water) MDF_DECLARE_DESTROY(Water) MDF_DECLARE_UNAPPLY(Water) MDF_DECLARE_LOAD(Water)
MDF_DECLARE_CREATE(Rope) MDF_DECLARE_DESTROY(Rope) MDF_DECLARE_APPLY(Rope) MDF_DECLARE_LOAD(Rope)
MDF_DECLARE_REINIT(Rope)
MDF_DECLARE_CREATE(WaterSurface) MDF_DECLARE_DESTROY(WaterSurface) MDF_DECLARE_APPLY(WaterSurface)
MDF_DECLARE_LOAD(WaterSurface)
MDF_DECLARE_CREATE(LightBeam) MDF_DECLARE_DESTROY(LightBeam) MDF_DECLARE_UNAPPLY(LightBeam)
MDF_DECLARE_LOAD(LightBeam) MDF_DECLARE_LISTTEXTURES(LightBeam)
MDF_DECLARE_CREATE(WaterDisturber) MDF_DECLARE_DESTROY(WaterDisturber) MDF_DECLARE_APPLY(WaterDisturber)
MDF_DECLARE_UNAPPLY(WaterDisturber) MDF_DECLARE_LOAD(WaterDisturber)
MDF_DECLARE_CREATE(GeneratorLink) MDF_DECLARE_UNAPPLY(GeneratorLink) MDF_DECLARE_LOAD(GeneratorLink)
MDF_DECLARE_CREATE(Halo) MDF_DECLARE_DESTROY(Halo) MDF_DECLARE_APPLY(Halo)
MDF_DECLARE_LOAD(Halo) MDF_DECLARE_LISTTEXTURES(Halo)
// The halo's Unapply: its own drawing after the owner's.
void MDF_Halo_Draw(MDF_tdst_Modifier* modifier, void* argument);
