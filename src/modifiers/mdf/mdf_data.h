// Object modifiers: the modifier record of an object's list, its type row,
// and the data records of the modifier types whose fields scripts read and
// write (ropes, chains, soft bodies and the parameter types).
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Type numbers (the type row's ul_Id).
constexpr u32 MDF_C_Type_VertexAttach = 0;
constexpr u32 MDF_C_Type_IKKnee = 3;
constexpr u32 MDF_C_Type_Morph = 4;
constexpr u32 MDF_C_Type_Chain = 10;
constexpr u32 MDF_C_Type_Mirror = 12;
constexpr u32 MDF_C_Type_SoftBody = 18;
constexpr u32 MDF_C_Type_Rope = 20;
constexpr u32 MDF_C_Type_Reach = 25;
constexpr u32 MDF_C_Type_Bridge = 29;
constexpr u32 MDF_C_Type_Type31 = 31;

// Modifier flags. The bits 0x0F000000 together are the pass mask: a
// modifier with none of them runs in the geometry-time pass.
constexpr u32 MDF_C_Flag_DisplayTime = 0x01000000;
constexpr u32 MDF_C_Flag_Inactive = 0x02000000;
constexpr u32 MDF_C_Flag_FrameStartEnd = 0x04000000;
constexpr u32 MDF_C_Flag_WorldPass = 0x08000000;
constexpr u32 MDF_C_Flag_ObjectDeactivated = 0x10000000;
constexpr u32 MDF_C_Flag_PassMask = 0x0F000000;
constexpr u32 MDF_C_Modifier_Inactive = MDF_C_Flag_Inactive;
constexpr u32 MDF_C_Modifier_Paused = MDF_C_Flag_ObjectDeactivated;

// Walks over an object's modifier list stop after this many modifiers.
constexpr i32 MDF_C_MaxListWalk = 4096;

// The number of rows of the type table (type ids 0 to 36).
constexpr u32 MDF_C_NbTypes = 37;

struct MDF_tdst_Modifier;
struct LOA_tdst_Cursor;
struct GRP_tdst_Group;

// One row of the type table. Create, Destroy, Apply and Load are never
// null in the table; Unapply, Reinit and ListTextures may be.
struct MDF_tdst_Type {
  u32 ul_Id;  // the type number: the row's index
  // Allocates and fills p_Data: a copy of the source data when one is given,
  // else the type's defaults; may set pass flags.
  void (*pfn_Create)(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source);
  void (*pfn_Destroy)(MDF_tdst_Modifier* modifier);
  void (*pfn_Apply)(MDF_tdst_Modifier* modifier, void* argument);
  void (*pfn_Unapply)(MDF_tdst_Modifier* modifier, void* argument);
  // Reads the type's stored data at the cursor (bounded to the object's
  // data); returns the bytes it used. A cursor that comes back bad refuses
  // the record.
  u32 (*pfn_Load)(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
  void (*pfn_Reinit)(MDF_tdst_Modifier* modifier);
  void (*pfn_ListTextures)(MDF_tdst_Modifier* modifier, u8* used);
};

// The type table, filled by MDF_InitTypes.
extern MDF_tdst_Type MDF_gast_Types[MDF_C_NbTypes];

struct MDF_tdst_Modifier {
  P32<MDF_tdst_Type> pst_Type;
  u32 ul_Flags;
  P32<void> p_Data;
  P32<MDF_tdst_Modifier> pst_Next;
  P32<MDF_tdst_Modifier> pst_Prev;
  P32<OBJ_tdst_GameObject> pst_Owner;
  P32<GRP_tdst_Group> pst_Group;  // null: the owner's group stands in
};
static_assert(sizeof(MDF_tdst_Modifier) == 28);

// ---------------------------------------------------------------------------
// Ropes (type 20).

constexpr u32 MDF_C_Rope_FromRest = 0x001;   // the next integration starts from rest
constexpr u32 MDF_C_Rope_AxisX = 0x002;      // the swing runs along the owner's X axis
constexpr u32 MDF_C_Rope_AxisY = 0x004;      // the swing runs along the owner's Y axis
constexpr u32 MDF_C_Rope_SignNeg = 0x008;    // the negative side of the chosen axis
constexpr u32 MDF_C_Rope_Turning = 0x010;    // a turn is in progress
constexpr u32 MDF_C_Rope_LetGo = 0x020;      // the hero let go: the grip swings free
constexpr u32 MDF_C_Rope_Reversing = 0x040;  // the driver reverses after a grab
constexpr u32 MDF_C_Rope_Detach = 0x080;     // detach the point objects at the next step
constexpr u32 MDF_C_Rope_Collide = 0x100;    // collide with objects

// Point kinds.
constexpr i32 MDF_C_RopePoint_Simulated = 0;
constexpr i32 MDF_C_RopePoint_Attached = 1;
constexpr i32 MDF_C_RopePoint_Grip = 2;
constexpr i32 MDF_C_RopePoint_BareStored = 4;
constexpr i32 MDF_C_RopePoint_Bare = 8;
constexpr i32 MDF_C_RopePoint_GripNeighbour = 18;

// The swing driver of a rope: a sine of a phase whose amplitude can ramp up
// over an acceleration time.
struct Rope2D {
  float m_fValue;      // current swing angle
  float m_fPrevValue;  // angle of the previous update
  i32 m_bCrossed;      // 1 when the last update turned back
  float m_fRamp;       // amplitude ramp, below 1 while accelerating
  float m_fAmplitude;
  float m_fPhaseTime;  // seconds per radian of phase
  float m_fAccelarationTime;
  i32 m_bStarted;  // a start is ignored while set
  float m_fPhase;

  // Ignored while started; else locks, sets the ramp (from 0 over the
  // acceleration time when it is positive) and the phase (pi for a
  // negative direction).
  void Start(i32 direction, float accelerationTime);
  // The same without the lock, with the ramp and phase time given.
  void Set(i32 direction, float accelerationTime, float ramp, float phaseTime);
  void Unlock() { m_bStarted = 0; }
  float GetRate(float dt) const { return (m_fValue - m_fPrevValue) / dt; }
  // The phase that gives the current value, moving the way it moves.
  void SyncPhase();
  // One step; a ramp below 1 with no acceleration time stops on an
  // assertion.
  void Update(float dt);
  // Previous value = value; the phase x becomes pi x ceil(x / (pi/2)) - x.
  void Reverse();
};
static_assert(sizeof(Rope2D) == 36);

struct MDF_tdst_RopePoint {
  i32 l_Kind;
  MATH_tdst_Vector st_BarePos;          // bare points (kinds 4 and 8)
  u32 ul_Index;                         // object points: the index in the group
  P32<OBJ_tdst_GameObject> pst_Object;  // and the resolved object
  MATH_tdst_Vector st_Target;           // a grip neighbour: where the grip places it
  MATH_tdst_Vector st_PrevPos;          // previous position; the grip's saved position
  MATH_tdst_Vector st_Accel;
  P32<OBJ_tdst_GameObject> pst_Pivot;   // what the point hangs from
};
static_assert(sizeof(MDF_tdst_RopePoint) == 64);

struct MDF_tdst_Rope {
  P32<OBJ_tdst_GameObject> pst_Owner;
  u32 ul_Flags;
  float f_SegmentLength;
  MATH_tdst_Vector st_Gravity;
  float f_RopeValueA, f_RopeValueB;  // kept from the file
  float f_Damping;
  float f_HangStiffness;
  float f_RopeValueC, f_RopeValueD;  // kept from the file
  u32 ul_NbPoints;
  P32<MDF_tdst_RopePoint> dst_Point;
  MATH_tdst_Vector st_LastOwnerPos;
  i32 b_AfterRewind;
  float f_TurnSpeed;
  float f_TurnAccel, f_TurnRamp;
  float f_TurnFactor;
  float f_TurnAngle;  // within [-pi/2, pi/2]
  i32 l_SoundId;      // the rope sound playing, -1 for none
  Rope2D st_Swing;
};

// ---------------------------------------------------------------------------
// Particle chains (type 10): up to 50 objects of a group hanging from an
// anchor and swinging behind the owner.

constexpr i32 MDF_C_ChainMaxElements = 50;
constexpr u32 MDF_C_Chain_OrientY = 0x1;     // Y toward the predecessor, else Z away from it
constexpr u32 MDF_C_Chain_ResetPrev = 0x4;   // the next integration starts from rest
constexpr u32 MDF_C_Chain_PlaneForce = 0x8;  // plane force after the force accumulation

struct MDF_tdst_ParticleChain {
  P32<OBJ_tdst_GameObject> pst_Owner;
  P32<OBJ_tdst_GameObject> pst_Anchor;
  u32 ul_Flags;
  float f_SegmentLength;
  MATH_tdst_Vector st_Gravity;
  float f_ChainValueA;  // kept from the file, not read
  float f_FloorZ;
  float f_ChainValueB;  // kept from the file, not read
  float f_ChainValueC;  // kept from the file, not read
  MATH_tdst_Vector ast_Force[MDF_C_ChainMaxElements];
  MATH_tdst_Vector ast_ConstantForce[MDF_C_ChainMaxElements];
  MATH_tdst_Vector ast_Impulse[MDF_C_ChainMaxElements];
  u32 ul_NbNodes;
  i32 l_AnchorIndex;  // -1: the owner
  i32 al_NodeIndex[MDF_C_ChainMaxElements];
  P32<OBJ_tdst_GameObject> apst_Node[MDF_C_ChainMaxElements];
  P32<MATH_tdst_Matrix> apst_NodeMatrix[MDF_C_ChainMaxElements];
  MATH_tdst_Vector ast_PrevPos[MDF_C_ChainMaxElements];
  MATH_tdst_Vector st_PlaneNormal;
  MATH_tdst_Vector st_LastOwnerPos;
  i32 b_AfterRewind;
};

// ---------------------------------------------------------------------------
// Parameter types.

// Type 3: a knee (or elbow) on the middle joint, naming the root and the
// end. With MDF_C_IK_GroupIndices the three reference words hold indices
// into the modifier's group.
constexpr u32 MDF_C_IK_GroupIndices = 0x10;
constexpr u32 MDF_C_IK_MeasureLengths = 0x20;
constexpr u32 MDF_C_IK_Measured = 0x40;
struct MDF_tdst_IKKnee {
  P32<OBJ_tdst_GameObject> pst_Root;
  P32<OBJ_tdst_GameObject> pst_End;
  float f_Length1;
  float f_Length2;
  P32<OBJ_tdst_GameObject> pst_Other;  // resolved like the others; not used
  u32 ul_Flags;
};
static_assert(sizeof(MDF_tdst_IKKnee) == 24);

// Type 25: a two-bone reach chain on the end object; the middle and the
// root are its father and grandfather.
struct MDF_tdst_IKChain {
  u32 ul_Extra;
  float f_Reach;  // fraction of the chain's length the goal may be away
  P32<OBJ_tdst_GameObject> pst_Root;
  P32<OBJ_tdst_GameObject> pst_Middle;
  P32<OBJ_tdst_GameObject> pst_End;
  float f_Length1;  // root to middle
  float f_Length2;  // middle to end
  MATH_tdst_Matrix st_RootMatrix;
  MATH_tdst_Matrix st_MiddleMatrix;
  MATH_tdst_Matrix st_EndMatrix;  // its translation is what scripts read
};
static_assert(sizeof(MDF_tdst_IKChain) == 28 + 3 * 68);

// Type 31: copies of up to five referenced animated objects, drawn at a
// table of matrices. An entry shows the object of its slot while enabled.
struct MDF_tdst_CopyEntry {
  MATH_tdst_Matrix st_Matrix;
  i32 l_ObjectSlot;  // 0..4; any other value matches no object
  i32 l_Enabled;     // non-zero: the entry is drawn
};
static_assert(sizeof(MDF_tdst_CopyEntry) == 76);
constexpr i32 MDF_C_Type31NbSlots = 5;
struct MDF_tdst_ObjectCopies {
  P32<OBJ_tdst_GameObject> apst_Object[MDF_C_Type31NbSlots];  // words 0-4
  i32 l_NbEntries;                                            // 5
  P32<MDF_tdst_CopyEntry> dst_Entry;                          // 6
  i32 l_NbAllocated;                                          // 7: entries the array holds
};
static_assert(offsetof(MDF_tdst_ObjectCopies, l_NbEntries) == 5 * 4);
static_assert(offsetof(MDF_tdst_ObjectCopies, dst_Entry) == 6 * 4);
static_assert(sizeof(MDF_tdst_ObjectCopies) == 32);

// ---------------------------------------------------------------------------
// Operations.

// The data record of the object's own first type-20 modifier, else null.
MDF_tdst_Rope* MDF_GetRopeData(OBJ_tdst_GameObject* object);

// Particle chains: the node whose object is the given one (among the
// chain's nodes); nothing when the object is no node. AddImpulse divides by
// the frame time and adds nothing in a frame of no time.
void MDF_ParticleChain_ClearForces(MDF_tdst_ParticleChain* data);
void MDF_ParticleChain_AddWeight(MDF_tdst_ParticleChain* data, OBJ_tdst_GameObject* node, float weight);
void MDF_ParticleChain_AddImpulse(MDF_tdst_ParticleChain* data, OBJ_tdst_GameObject* node,
                                  const MATH_tdst_Vector* impulse);
void MDF_ParticleChain_AddWeightAndImpulse(MDF_tdst_ParticleChain* data, OBJ_tdst_GameObject* node,
                                           const MATH_tdst_Vector* impulse, float weight);


// Soft bodies (the object's first type-18 modifier): the mean of the free
// points' last displacement over the frame time squared (0 without a free
// point or with a frame time of 0), and the reinit of one modifier.
float MDF_SoftBody_GetMeanStretch(OBJ_tdst_GameObject* object);
void MDF_SoftBody_Reinit(MDF_tdst_Modifier* modifier);

// Morphs (type 4): sparse vertex offsets (targets) blended by channels. A
// channel lists target indices (-1, or any index outside the morph's
// targets, is skipped), a weight (0: the channel is off) and a position
// along its list (k shows the k-th listed target fully; values in between
// blend neighbours).
struct MDF_tdst_MorphTarget {
  u32 ul_NbVertices;
  P32<u32> aul_Vertex;               // vertex indices in the geometry
  P32<MATH_tdst_Vector> ast_Offset;  // one offset per index
};
static_assert(sizeof(MDF_tdst_MorphTarget) == 12);
struct MDF_tdst_MorphChannel {
  u32 ul_NbTargets;
  P32<i32> al_Target;
  float f_Weight;
  float f_Position;
};
static_assert(sizeof(MDF_tdst_MorphChannel) == 16);
struct MDF_tdst_Morph {
  u32 ul_Mode;  // 2 and 3 carry the cross-fade fields, 3 also the noise fields
  u32 ul_Param4;
  u32 ul_NbTargets;
  P32<MDF_tdst_MorphTarget> dst_Target;
  u32 ul_NbChannels;
  P32<MDF_tdst_MorphChannel> dst_Channel;
  u32 ul_NbVertices;       // of the geometry the morph was made for; 0: off
  float f_CyclePeriod;     // > 0: automatic cross-fade over the channels
  float f_FadeWidth;       // softness of the cross-fade ramps
  float f_NoiseMinPeriod;  // > 0: channel 0 runs at a noise-varied pace
  float f_NoiseMaxPeriod;
  float f_NoiseFrequency;
  float f_NoiseAmount;
  float f_Time;    // running time of the cross-fade and of the noise pace
  float f_Period;  // current period of channel 0 under noise
};
// The data of the object's first type-4 modifier, or null.
MDF_tdst_Morph* MDF_GetMorphData(OBJ_tdst_GameObject* object);

// Type 0: vertices of the owner's geometry glued to vertices of the target's.
struct MDF_tdst_VertexLink {
  u32 ul_Vertex;        // in the owner's geometry
  u32 ul_TargetVertex;  // in the target's geometry
  MATH_tdst_Vector st_Saved;  // the owner's vertex before the last Apply
};
static_assert(sizeof(MDF_tdst_VertexLink) == 20);
struct MDF_tdst_VertexAttach {
  P32<OBJ_tdst_GameObject> pst_Target;
  u32 ul_NbLinks;
  P32<MDF_tdst_VertexLink> dst_Link;
};

// Type 12: the geometry mirrored about a plane across one axis.
constexpr u32 MDF_C_Mirror_AcrossY = 0x2;
constexpr u32 MDF_C_Mirror_AcrossZ = 0x4;
struct MDF_tdst_Mirror {
  u32 ul_Flags;  // Y with 2, else Z with 4, else X
  float f_Plane;
};

// Type 1: sine waves along one axis of the geometry, added to the drawn
// vertices.
constexpr u32 MDF_C_Type_VertexWave = 1;
constexpr u32 MDF_C_Wave_AlongX = 0x01;
constexpr u32 MDF_C_Wave_AlongY = 0x02;
constexpr u32 MDF_C_Wave_AlongZ = 0x04;
constexpr u32 MDF_C_Wave_Cross = 0x08;
constexpr u32 MDF_C_Wave_ColorWeight = 0x10;
constexpr u32 MDF_C_Wave_InverseAlpha = 0x20;
struct MDF_tdst_VertexWave {
  u32 ul_Flags;
  float f_Phase;      // kept in [0, 2 pi]
  float f_Amplitude;  // wave height
  float f_Frequency;  // radians per unit along the driving axis
  float f_Speed;      // the phase moves by f_Speed x 30 radians a second
  i32 l_Element;      // element id the wave is restricted to, -1 all vertices
};
static_assert(sizeof(MDF_tdst_VertexWave) == 24);

// Type 2: the owner's geometry with every triangle detached, flying apart.
struct GRO_tdst_Geometry;
struct GRO_tdst_Object;
constexpr u32 MDF_C_Type_Shatter = 2;
struct MDF_tdst_Shatter {
  P32<GRO_tdst_Geometry> pst_Shattered;  // its normals are the flight directions
  P32<GRO_tdst_Object> pst_Intact;       // the owner's own graphic object
  i32 l_NbTriangles;
  i32 l_NbPoints;  // 3 x l_NbTriangles
  i32 l_NbElements;
  u32 ul_Unused;
  float f_Time;
  float f_Speed;
  float f_Gravity;
};
static_assert(sizeof(MDF_tdst_Shatter) == 36);

// Type 5 (face the camera) has no data.
constexpr u32 MDF_C_Type_FaceCamera = 5;

// Type 7: the owner placed and turned relative to the camera or a target.
constexpr u32 MDF_C_Type_CameraCard = 7;
constexpr u8 MDF_C_CameraCard_Screen = 0;
constexpr u8 MDF_C_CameraCard_TowardCamera = 1;
constexpr u8 MDF_C_CameraCard_AwayFromTarget = 2;
struct MDF_tdst_CameraCard {
  u8 uc_Mode;
  u8 auc_Stored[3];  // stored with the mode
  i32 l_GroupIndex;  // -1: pst_Target as it is; else the group's object at the index
  P32<OBJ_tdst_GameObject> pst_Target;
  float f_Distance;  // mode 0: from the camera; mode 1: card radius
  float f_Param1;    // stored only
  float f_Param2;    // stored only
};
static_assert(sizeof(MDF_tdst_CameraCard) == 24);

// Type 26: the owner's scale following three noise curves.
constexpr u32 MDF_C_Type_ScaleWobble = 26;
struct MDF_tdst_ScaleWobble {
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
  MATH_tdst_Vector st_Frequency;
  MATH_tdst_Vector st_Scale;       // computed by the last Apply
  MATH_tdst_Vector st_SavedScale;  // the owner's scale before the last Apply
};
static_assert(sizeof(MDF_tdst_ScaleWobble) == 60);

// Type 3: places the middle object between the knee's root and end.
void MDF_IK_SolveKnee(MDF_tdst_IKKnee* data, OBJ_tdst_GameObject* middle);
// Type 25: the chain set up from the end object's fathers, and its solve
// (the skeleton refresh's copy of the matrices is in mdf.h).
void MDF_IKChain_Init(OBJ_tdst_GameObject* end, MDF_tdst_IKChain* data);
void MDF_IKChain_Solve(MDF_tdst_IKChain* data);

// Type 31 accessors. Out-of-range indices (negative ones too) are ignored
// by the setters and read as 0 by the getters. SetValue sets the entry
// count and resizes the table: below 1 it is freed; growing keeps the old
// entries and adds zeroed (disabled) ones; when the table cannot be made
// the modifier stays as it was.
void MDF_Type31_SetValue(MDF_tdst_Modifier* modifier, i32 value);
void MDF_Type31_SetEntryMatrix(MDF_tdst_Modifier* modifier, i32 index, const MATH_tdst_Vector* position,
                               const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z);
void MDF_Type31_SetEntryObject(MDF_tdst_Modifier* modifier, i32 index, i32 slot);
i32 MDF_Type31_GetEntryObject(MDF_tdst_Modifier* modifier, i32 index);
void MDF_Type31_SetEntryEnabled(MDF_tdst_Modifier* modifier, i32 index, i32 bOn);
i32 MDF_Type31_GetEntryEnabled(MDF_tdst_Modifier* modifier, i32 index);
OBJ_tdst_GameObject* MDF_Type31_GetObject(MDF_tdst_Modifier* modifier, i32 slot);

// ---------------------------------------------------------------------------
// Type 6: a real-time shadow cast by the owner. Every block is in the list
// of shadows (newest first); the shadow manager reads the block itself.
constexpr u32 MDF_C_Type_Shadow = 6;
constexpr u32 MDF_C_Shadow_DefaultFlags = 0x00045184;
constexpr u32 MDF_C_Shadow_Cast = 0x00040000;
constexpr u32 MDF_C_Shadow_ClearedByLoad = 0x40;
struct MDF_tdst_Shadow {
  u32 ul_Flags;
  u32 ul_TextureKey;  // 0 or -1: none
  float f_Param1;
  float f_Param2;
  i32 l_Texture;  // index in the texture list holding one reference, -1 none
  P32<MDF_tdst_Shadow> pst_NextShadow;
  P32<OBJ_tdst_GameObject> pst_Owner;
  float f_Param3;
  i32 l_Param4;
  i32 l_Param5;
  MATH_tdst_Vector st_Param6;
  float f_Param7;
  i32 l_Param8;
  u8 uc_Param9;
  u8 auc_Pad[3];
};
static_assert(sizeof(MDF_tdst_Shadow) == 64);
extern MDF_tdst_Shadow* MDF_gpst_ShadowList;

// ---------------------------------------------------------------------------
// Type 15: a trigger volume for sound and music.
constexpr u32 MDF_C_Type_SoundVolume = 15;
constexpr u32 MDF_C_SoundVolume_Inside = 0x01;
constexpr u32 MDF_C_SoundVolume_NoPosition = 0x08;
constexpr u32 MDF_C_SoundVolume_Directional = 0x10;
constexpr u32 MDF_C_SoundVolume_Front = 0x20;
constexpr u32 MDF_C_SoundVolume_Back = 0x40;
// Shapes: 0 none (never inside), 1 box, 2 sphere.
constexpr u8 MDF_C_SoundShape_None = 0;
constexpr u8 MDF_C_SoundShape_Box = 1;
constexpr u8 MDF_C_SoundShape_Sphere = 2;
struct MDF_tdst_SoundBox {
  MATH_tdst_Vector st_Upper;
  MATH_tdst_Vector st_Lower;
};
static_assert(sizeof(MDF_tdst_SoundBox) == 24);
struct MDF_tdst_SoundSphere {
  MATH_tdst_Vector st_Centre;
  float f_Radius;
};
static_assert(sizeof(MDF_tdst_SoundSphere) == 16);
struct MDF_tdst_SoundShape {
  u8 uc_Shape;
  u8 auc_Pad[3];
  P32<void> p_Data;  // MDF_tdst_SoundBox or MDF_tdst_SoundSphere, in the owner's space
};
struct MDF_tdst_SoundVolume {
  u32 ul_Flags;
  u32 ul_NbEnter;
  P32<u32> pul_EnterKinds;
  P32<u32> pul_EnterValues;
  u32 ul_NbExit;
  P32<u32> pul_ExitKinds;
  P32<u32> pul_ExitValues;
  MDF_tdst_SoundShape st_EnterVolume;
  P32<MDF_tdst_SoundShape> pst_ExitVolume;  // &st_EnterVolume when both are one
};
static_assert(sizeof(MDF_tdst_SoundVolume) == 40);

// ---------------------------------------------------------------------------
// Type 36: a room (kind 0) or a portal between two rooms (kind 1) of the
// display's room and portal registry.
constexpr u32 MDF_C_Type_RoomPortal = 36;
constexpr u32 MDF_C_RoomPortal_Registered = 0x1;
// Set when this modifier's registration was taken by the registry: only
// then does its Destroy remove the entry (a refused or never-made one must
// not remove another object's room of the same key).
constexpr u32 MDF_C_RoomPortal_Holds = 0x80000000u;
struct MDF_tdst_RoomPortal {
  u32 ul_Kind;
  u32 ul_KeyA;
  u32 ul_KeyB;
  u32 ul_State;
};
static_assert(sizeof(MDF_tdst_RoomPortal) == 16);

// Type 35: the owner's voice bank.
constexpr u32 MDF_C_Type_VoiceBank = 35;
struct MDF_tdst_VoiceBank {
  u32 ul_Bank;
  u32 ul_NbLines;
  P32<u32> pul_Lines;
};
static_assert(sizeof(MDF_tdst_VoiceBank) == 12);

// Type 8: stored sound data that nothing reads (no data block).
constexpr u32 MDF_C_Type_SoundPlaceholder = 8;
constexpr u32 MDF_C_SoundPlaceholder_Marker = 266;

// Type 16: a block of values and an editor name.
constexpr u32 MDF_C_Type_DataHolder = 16;
constexpr u32 MDF_C_DataHolder_Marker = 256;
constexpr u32 MDF_C_DataHolder_NameSize = 256;
struct MDF_tdst_DataHolder {
  u32 ul_Marker;
  u32 ul_Value0;  // cleared by Reinit
  u32 ul_Value1;
  float f_Value2;
  float f_Value3;
  u32 ul_Value4;
  u32 ul_Value5;
  u32 ul_Value6;
  float f_Value7;
  u32 ul_Value8;
  char asz_Name[MDF_C_DataHolder_NameSize];
};
static_assert(sizeof(MDF_tdst_DataHolder) == 40 + 256);
