// Object modifiers as the engine core calls them.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct WOR_tdst_World;
struct MDF_tdst_Modifier;
struct TAB_tdst_Table;
struct OBJ_tdst_GameObject;
struct GRP_tdst_Group;
struct MATH_tdst_Vector;
struct MATH_tdst_PerlinNoise;

// Fills the type table (module initialisation).
void MDF_InitTypes();
// The passes of the world update: frame start and frame end over the
// world's table of objects with frame modifiers, the world pass over its
// table of objects with world-pass modifiers.
void MDF_ApplyFrameStartModifiers(TAB_tdst_Table* frameModifierObjects);
void MDF_ApplyWorldModifiers(WOR_tdst_World* world);
void MDF_UnapplyFrameEndModifiers(TAB_tdst_Table* frameModifierObjects);
void MDF_ApplyObjectFrameStartModifiers(OBJ_tdst_GameObject* object);
void MDF_UnapplyObjectFrameEndModifiers(OBJ_tdst_GameObject* object);

// A new modifier of the type for the object, its Create run with the source
// data (or null); not linked into any list.
MDF_tdst_Modifier* MDF_CreateModifier(OBJ_tdst_GameObject* object, u32 typeId, void* source);
// Destroy, then the record is freed; the modifier is not unlinked.
void MDF_Modifier_Delete(MDF_tdst_Modifier* modifier);
// Takes the modifier out of the object's list; it keeps its own links.
void MDF_UnlinkModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier);
// The modifier's group, else its owner's group (null without one).
GRP_tdst_Group* MDF_GetModifierGroup(MDF_tdst_Modifier* modifier);
// Reads one stored record, or the whole chain when bChain is set, at the
// cursor into the list slot; returns the bytes read up to the word that
// ended the chain (that word excluded). A type id above 36, a type not
// built yet or a read past the data refuses the chain: the cursor comes
// back bad, the modifiers read are destroyed (the slot is left null) and
// an error line names the object being loaded and the type.
struct LOA_tdst_Cursor;
u32 MDF_LoadModifierChain(P32<MDF_tdst_Modifier>* first, LOA_tdst_Cursor* cursor, i32 bChain,
                          OBJ_tdst_GameObject* owner);
// Replaces the target's list with copies of the source list (null empties it).
void MDF_DuplicateModifiers(OBJ_tdst_GameObject* target, MDF_tdst_Modifier* source);
void MDF_ReinitObjectModifiers(OBJ_tdst_GameObject* object);
void MDF_ListModifierTextures(MDF_tdst_Modifier* first, u8* used);
// Geometry-time passes (modifiers without pass flags) of one object.
void MDF_ApplyGeometryModifiers(OBJ_tdst_GameObject* object);
void MDF_UnapplyGeometryModifiers(OBJ_tdst_GameObject* object);
// Apply of every active modifier that has a bit of the mask, and the
// Unapply of every active display-time modifier.
void MDF_ApplyFlaggedModifiers(OBJ_tdst_GameObject* object, u32 mask);
void MDF_UnapplyDisplayModifiers(OBJ_tdst_GameObject* object);
// The world's deactivation of an object: the flag on (off) on every
// modifier of the object and, with bWithBones, of its skeleton's bones.
void MDF_SetObjectDeactivated(OBJ_tdst_GameObject* object, i32 bWithBones);
void MDF_ClearObjectDeactivated(OBJ_tdst_GameObject* object, i32 bWithBones);

// One-dimensional gradient noise over the math library's noise tables, and
// the unit vector of a source that is the zero vector when the source's
// three components are all zero.
float MATH_PerlinNoise1D(const MATH_tdst_PerlinNoise* tables, float x);
// Two-dimensional gradient noise at the point (x, y): 0 on the lattice,
// repeating every 256 units along each axis.
float MATH_PerlinNoise2D(const MATH_tdst_PerlinNoise* tables, const float point[2]);
MATH_tdst_Vector* MATH_NormalizeVectorOrZero(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);


struct MATH_tdst_Vector;
// The data record of a modifier.
void* MDF_GetModifierData(MDF_tdst_Modifier* modifier);

struct MATH_tdst_Matrix;
// Bends a two-bone chain so that its end reaches the target's position and
// rebuilds both bones' axes: the root matrix is read and written, the middle
// one written.
void MDF_SolveTwoBoneIK(MATH_tdst_Matrix* root, MATH_tdst_Matrix* middle, const MATH_tdst_Matrix* target,
                        float length1, float length2);
// The n-th modifier of a type on an object, or null.
MDF_tdst_Modifier* MDF_FindModifier(OBJ_tdst_GameObject* object, int typeId, bool bByRank, int n);
// A modifier's flags word and the next modifier of its list.
unsigned MDF_GetFlags(MDF_tdst_Modifier* modifier);
MDF_tdst_Modifier* MDF_GetNext(MDF_tdst_Modifier* modifier);
// The graphic object a modifier holds a reference to (type 23), or null.
struct GRO_tdst_Object;
GRO_tdst_Object* MDF_GetGraphicObject(MDF_tdst_Modifier* modifier);
struct GRO_tdst_Object;
// Water waves: the registered surfaces (null when none), and the dents
// that a drawn object's geometry pushes into them (the geometry render calls
// it after drawing while a surface is registered).
struct MDF_tdst_WaterWaves;
extern P32<MDF_tdst_WaterWaves> MDF_gpst_WaterList;
void MDF_Water_Disturb(OBJ_tdst_GameObject* object, GRO_tdst_Object* geometry);

struct GRP_tdst_Group;
// Skeleton modifiers: every modifier of the object takes the group as its
// skeleton (and re-initialises when its type has that callback).
void MDF_SetSkeletonGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group);
// For each bone of the group (at most as many as the object's skeleton
// has), the first type-25 modifier is set up when one of its three objects
// is missing and, with all three, copies their refreshed global matrices.
void MDF_IKChain_SaveMatrices(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton);

// The type number of a modifier (its type row's id), its flags word set
// and cleared, the target object of a type-11 modifier, and the reset of a
// sound trigger volume (type 15) before it is switched off.
int MDF_GetTypeId(MDF_tdst_Modifier* modifier);
void MDF_SetFlags(MDF_tdst_Modifier* modifier, unsigned set, unsigned clear);
void MDF_SetTargetObject(MDF_tdst_Modifier* modifier, OBJ_tdst_GameObject* target);
u32 MDF_SoundVolume_Reset(MDF_tdst_Modifier* modifier);

// The time recorder's modifier states. Type 29: the point array and its
// count (null when the object has none). Type 31: the modifier, its element
// count and elements ({matrix, two words}), and storing a count back.
// Ropes (type 20): the eight state words and the first word of each segment.
MATH_tdst_Vector* MDF_GetType29Data(OBJ_tdst_GameObject* object, u32* count);
MDF_tdst_Modifier* MDF_FindType31(OBJ_tdst_GameObject* object);
u32 MDF_Type31_GetCount(MDF_tdst_Modifier* modifier);
// The sound glue's view of type 31: the entry count the scripts set (its
// maximum) and how many of the entries are switched on (0 below one entry).
u32 MDF_Type31_GetMaximum(MDF_tdst_Modifier* modifier);
u32 MDF_Type31_CountEnabled(MDF_tdst_Modifier* modifier);
// Element i as a 76-byte record {MATH_tdst_Matrix, u32, u32}, or null.
void* MDF_Type31_GetElement(MDF_tdst_Modifier* modifier, u32 index);
// Copies the rope's state out (returns the segment words written, at most
// maxSegments) and back in.
u32 MDF_RopeGetState(MDF_tdst_Modifier* rope, u32* words, u32* segments, u32 maxSegments);
void MDF_RopeSetState(MDF_tdst_Modifier* rope, const u32* words, const u32* segments, u32 nbSegments);

// The world display's modifier steps: the shadow request before the
// display list is drawn (with the water update and the water-surface
// reset), the trails and the overlay queue after it.
void MDF_Shadow_RequestAll();
void MDF_Water_UpdateAll();
void MDF_WaterSurface_FrameReset();
void MDF_Trail_DrawAll();
void MDF_Overlay_DrawQueue();
// Marks (used[i] = 1) the texture of every shadow modifier alive; the
// graphics core calls it after the objects' own texture listing.
void MDF_Shadow_ListTextures(u8* used);

// The centre of a sound trigger volume's enter volume (type 15 data) in its
// owner's space: the middle of a box, the centre of a sphere; out is left
// as it is for a volume without shape.
struct MDF_tdst_SoundVolume;
void MDF_SoundVolume_GetCentre(const MDF_tdst_SoundVolume* data, MATH_tdst_Vector* out);
