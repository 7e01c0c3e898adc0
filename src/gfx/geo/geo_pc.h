// The PC side of geometries: the static vertex buffer and per-element index
// lists made at load, the bone table of skinned geometries, a visual's
// second vertex stream, the keyed list of second-pass textures and the
// deferred second pass drawn after the world.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GRO_tdst_Geometry;
struct LOA_tdst_Cursor;
struct OBJ_tdst_Visual;
struct OBJ_tdst_GameObject;

// One bone of a skinned geometry. Each entry is read both as a vertex index
// (its low 16 bits) and as a float weight (all 32 bits); four zero words
// follow the entries.
struct GRO_tdst_Bone {
  u16 uw_Bone;
  MATH_tdst_Matrix st_Offset;
  u16 uw_NbEntries;
  P32<u32> pul_Entries;
};

struct GRO_tdst_BoneTable {
  u16 uw_First;
  u16 uw_NbBones;
  P32<P32<GRO_tdst_Bone>> dpst_Bones;
};

// PC vertex kinds.
constexpr i32 GRO_Cl_PCKindPlain = 0;
constexpr i32 GRO_Cl_PCKindSkinned = 3;

// Reads the bone table that follows the skin marker into the geometry and
// returns the bytes read; a table whose counts pass the end of the data
// marks the cursor bad and leaves the geometry without one.
u32 GRO_GeometryLoadBoneTable(LOA_tdst_Cursor* cursor, GRO_tdst_Geometry* geometry);
void GRO_FreeSkin(GRO_tdst_Geometry* geometry);
// The bone limit of the hardware palette (capability word bits 3-8).
u32 GRO_HardwareBoneLimit();

// Reads the PC vertex block of a geometry: inline at the cursor in stream
// mode (first the element table when withElements), otherwise from the
// bigfile entry of the key. A bad block leaves the geometry without PC data
// (portable drawing) with an error line; in stream mode a block that runs
// past the data marks the cursor bad.
void GRO_GeometryLoadPCData(GRO_tdst_Geometry* geometry, LOA_tdst_Cursor* cursor, u32 key, bool withElements);

// Reads a visual's second-stream block (inline in stream mode, else from
// the key's entry) and makes its vertex buffer.
void GRO_VisualLoadSecondStream(OBJ_tdst_Visual* visual, LOA_tdst_Cursor* cursor, u32 key);

// The second-pass textures, in creation order.
struct GRO_tdst_SecondPassTexture {
  u32 ul_Key;
  i16 w_Texture;
  u16 uw_RefCount;
  P32<GRO_tdst_SecondPassTexture> pst_Next;
};
extern GRO_tdst_SecondPassTexture* GRO_gpst_SecondPassTextures;

GRO_tdst_SecondPassTexture* GRO_SecondPassTextureGet(u32 key, bool create, bool addRef, bool noTexture);
void GRO_SecondPassTextureRelease(GRO_tdst_SecondPassTexture* entry);
void GRO_SecondPassTexturesMarkUsed(u8* used);

// The objects drawn again after the world with their second stream.
constexpr u32 GRO_Cul_SecondPassCapacity = 512;
struct GRO_tdst_SecondPassEntry {
  OBJ_tdst_GameObject* pst_Object;
  MATH_tdst_Matrix st_Matrix;
};
struct GRO_tdst_SecondPassList {
  GRO_tdst_SecondPassEntry ast_Entry[GRO_Cul_SecondPassCapacity];
  u32 ul_Count;
};
extern GRO_tdst_SecondPassList GRO_gst_SecondPass;
// Appends the object with the current matrix; a full list drops it.
void GRO_SecondPassRecord(OBJ_tdst_GameObject* object);
// The geometry drawing's registration of an object whose visual has a
// shared lighting record (the second-pass entry): the same append.
void LIGHT_RegisterSharedLighting(OBJ_tdst_GameObject* object);
// Drops the object's entries (object removal): an object drawn after the
// frame's second pass (the transparent display lists) waits in the list for
// the next frame, and must not be drawn from once it is freed.
void GRO_SecondPassForget(OBJ_tdst_GameObject* object);
void GRO_SecondPassDraw();
