// The data records of the modifier types that draw: halo sprites (type 32),
// gizmo ribbon trails (type 9), light beam overlays (type 23), staged
// effects (type 28) and surface point clouds (type 11).
#pragma once
#include "base/math/math.h"
#include "gfx/geo/geo.h"
#include "gfx/pcrender/pc_occlusion_mgr.h"
#include <cstddef>

#include "platform/p32.h"
#include "platform/types.h"

struct MDF_tdst_Modifier;
struct OBJ_tdst_GameObject;
struct GRO_tdst_Object;

// ---------------------------------------------------------------------------
// Type 32: a flickering camera-facing sprite at a point of the owner.

constexpr u32 MDF_C_Type_Halo = 32;

// What the renderer's halo batch (the occlusion queries) keeps of a halo:
// its sizes and its drawing, and the modifier it draws.
struct MDF_tdst_HaloSource : PCOcclusionSource {
  MDF_tdst_Modifier* pst_Modifier = nullptr;
};

struct MDF_tdst_Halo {
  u32 b_Enabled;  // the batch takes the halo only while non-zero
  float f_OcclusionSize;
  float f_SpriteSize;
  MATH_tdst_Vector st_Offset;  // in the owner's space
  float f_IntensityMin;        // 0 to 255: 255 keeps the material's colour
  float f_IntensityMax;
  float f_CameraPull;  // the sprite moves this far toward the camera
  P32<GRO_tdst_Object> pst_Material;  // not reference-counted
  u32 ul_MaterialKey;                 // 0xFFFFFFFF: none
  GRO_tdst_Geometry st_Geometry;      // one point, one sprite element
  P32<MATH_tdst_Vector> pst_Points;   // null until the geometry is built
  GRO_tdst_SpriteElement st_Sprite;   // ul_Param1: half size, ul_Param2: width factor (f32)
  u32 ul_SpriteEntry;                 // reads as f32 1.0; low 16 bits: point 0
  MDF_tdst_HaloSource st_Source;
};

// Builds the one-point geometry that draws the sprite.
void MDF_Halo_BuildGeometry(MDF_tdst_Halo* halo);
// The halo batch's draw of a registered halo: its brightness scaled by the
// visibility (0 to 1) that the queries measured; the sprite's size is what
// the sprite element holds.
void MDF_Halo_DrawWithVisibility(MDF_tdst_Modifier* modifier, float visibility);

// ---------------------------------------------------------------------------
// Type 9: a ribbon trailing behind gizmos of the owner.

constexpr u32 MDF_C_Type_Trail = 9;
constexpr u32 MDF_C_Trail_Smooth = 0x01;      // subdivided: 64 vertices a point
constexpr u32 MDF_C_Trail_World = 0x02;       // samples in world space, no matrix pushed
constexpr u32 MDF_C_Trail_KeyAsked = 0x08;    // the material key was asked for
constexpr u32 MDF_C_Trail_Centred = 0x10;     // the width is centred on the point
constexpr u32 MDF_C_Trail_UAcross = 0x20;     // u across the ribbon, v along it
constexpr i32 MDF_C_TrailSamples = 8;
constexpr i32 MDF_C_TrailListSize = 32;
constexpr float MDF_C_TrailRestart = 1.0e13f;

struct MDF_tdst_TrailPoint {
  u32 ul_Gizmo;  // extra matrix of the owner; past them: the owner's origin
  float f_Width;
};
static_assert(sizeof(MDF_tdst_TrailPoint) == 8);
struct MDF_tdst_TrailSample {
  MATH_tdst_Vector st_A;
  MATH_tdst_Vector st_B;
};
static_assert(sizeof(MDF_tdst_TrailSample) == 24);

struct MDF_tdst_Trail {
  u32 ul_Flags;
  u32 ul_NbPoints;
  u32 ul_Ring;  // the newest sample, 0 to 7
  i32 l_Value;  // not used by the trail; scripts read it
  u32 ul_AxisMode;
  u32 ul_MaterialKey;
  P32<GRO_tdst_Object> pst_Material;  // null: the owner's visual material
  P32<MDF_tdst_TrailPoint> pst_Points;
  P32<OBJ_tdst_GameObject> pst_Owner;
  P32<MDF_tdst_TrailSample> pst_Samples;  // 8 per point
  float f_SamplePeriod;
  float f_Accum;
  u32 ul_TrailId;
  u32 ul_LastDrawn;
  MATH_tdst_Vector st_Offset;
};
static_assert(sizeof(MDF_tdst_Trail) == 68);

// The smoothing of a subdivided trail: how far a kept sample moves toward
// the middle of its new neighbours.
extern float MDF_gf_TrailSmoothing;
// The draw counter (one more at every MDF_Trail_DrawAll) and the number of
// trails registered for the next one.
extern u32 MDF_gul_TrailCounter;
u32 MDF_Trail_RegisteredCount();
void MDF_Trail_Register(MDF_tdst_Trail* trail);
void MDF_Trail_Draw(MDF_tdst_Trail* trail);
// Frees the shared geometry (it is made again when needed) and empties the
// draw list.
void MDF_Trail_Shutdown();

// ---------------------------------------------------------------------------
// Type 23: noisy light beams (and sprites) over the owner, queued and drawn
// after the world.

constexpr u32 MDF_C_Type_Overlay = 23;
constexpr u32 MDF_C_Overlay_Sprites = 0x1;
constexpr u32 MDF_C_Overlay_SpriteShade = 0x4;
constexpr u32 MDF_C_Overlay_OneSprite = 0x8;
constexpr u32 MDF_C_Overlay_ClockWidth = 0x20;
constexpr u32 MDF_C_Overlay_ClockLength = 0x40;
constexpr u32 MDF_C_Overlay_ClockStart = 0x80;
constexpr u32 MDF_C_Overlay_ClockEnd = 0x100;
constexpr u32 MDF_C_Overlay_ClockColour = 0x200;
constexpr u32 MDF_C_Overlay_CameraAxes = 0x400;
constexpr u32 MDF_C_Overlay_FixedSprite = 0x800;
constexpr u32 MDF_C_Overlay_FadeAtCamera = 0x1000;
constexpr u32 MDF_C_Overlay_Copy = 0x2000;
constexpr u32 MDF_C_Overlay_ObjectFrame = 0x4000;
constexpr i32 MDF_C_OverlayNbParams = 13;
constexpr u32 MDF_C_OverlayQueueSize = 128;

struct MDF_tdst_OverlayBeam {
  MATH_tdst_Vector st_Start;
  MATH_tdst_Vector st_Direction;
  float f_Length;
};
static_assert(sizeof(MDF_tdst_OverlayBeam) == 28);
struct MDF_tdst_OverlayPoint {
  MATH_tdst_Vector st_Position;
  u8 auc_Bone[4];
  u8 auc_Weight[4];
};
static_assert(sizeof(MDF_tdst_OverlayPoint) == 20);

struct MDF_tdst_Overlay {
  u32 ul_Mode;  // 0 grid, 1 scattered, 2 disc, 3 stored beams, 4 skinned points, 5 checkerboard
  u32 ul_Flags;
  u32 ul_CountA;
  u32 ul_CountB;
  P32<OBJ_tdst_GameObject> pst_Object;      // mode 4: the reference object
  P32<MDF_tdst_OverlayPoint> pst_Points;    // mode 4: the stored points
  float af_Param[MDF_C_OverlayNbParams];    // words 6-18
  u32 aul_Colour[3];                        // beam start, beam end, sprite
  P32<MDF_tdst_OverlayBeam> pst_Beams;
  u32 ul_NbStored;  // beams (points in mode 4)
  u32 ul_DataId;    // word 24
  MATH_tdst_Vector st_Normal;
  MATH_tdst_Vector st_AxisU;
  MATH_tdst_Vector st_AxisV;
  P32<GRO_tdst_Geometry> pst_Geometry;  // the generated quads
  u32 ul_NbBuilt;                       // beams the generated buffers and beam array hold
  P32<GRO_tdst_Object> pst_GraphicMaterial;
  u32 ul_MaterialKey;
  u32 b_Rebuild;
};
static_assert(offsetof(MDF_tdst_Overlay, af_Param) == 6 * 4);
static_assert(offsetof(MDF_tdst_Overlay, aul_Colour) == 19 * 4);
static_assert(offsetof(MDF_tdst_Overlay, ul_DataId) == 24 * 4);

// The overlay clock: seconds, advanced once a frame by the queue's draw.
extern float MDF_gf_OverlayClock;
// Generates the beams of an overlay over the graphic object's points (the
// Unapply's first step); returns the number of beams.
u32 MDF_Overlay_Generate(MDF_tdst_Overlay* overlay, GRO_tdst_Object* graphic, float clock);
u32 MDF_Overlay_QueueCount();
void MDF_Overlay_DrawQueue();

// ---------------------------------------------------------------------------
// Type 28: a staged particle-and-material effect with four sub-modes: 0 the
// timed sequence (generators, runners over a graph of gizmo points,
// sub-material alpha and brightness, palette fade, light level), 1 a burst
// of particle sources that hides the owner, 2 stored data only, 3 a
// material tinted by the light at the owner.

constexpr u32 MDF_C_Type_Staged = 28;
constexpr u32 MDF_C_Staged_Owned = 0x1;         // ul_Owned: the generators are this modifier's copies
constexpr u32 MDF_C_Staged_AttachC = 0x1;       // ul_Flags: generator C on the target, reduced emission
constexpr u32 MDF_C_Staged_FadeReverse = 0x2;   // palette fade direction
constexpr u32 MDF_C_Staged_FlickerOff = 0x4;    // set by the dying stage
constexpr u32 MDF_C_Staged_ClearFloor = 0x8;    // also clear generator flag 0x400 at start
constexpr u32 MDF_C_StagedNbBranches = 7;
constexpr u32 MDF_C_StagedNbRunners = 15;
constexpr u8 MDF_C_StagedNoNode = 255;
// Node flags: the runner direction is the gizmo's second (0x20) or third
// (0x40) row, else its first; the other bits are the node's phase mask.
constexpr u8 MDF_C_StagedNode_DirJ = 0x20;
constexpr u8 MDF_C_StagedNode_DirK = 0x40;
constexpr u8 MDF_C_StagedNode_PhaseMask = 0x9F;
// Runner state: bit 0 active, bits 1-3 the branch.
constexpr u8 MDF_C_StagedRunner_Active = 0x1;

struct MDF_tdst_StagedNode {
  u32 aul_Start[MDF_C_StagedNbBranches];  // per branch, value at the start of a segment
  u32 aul_End[MDF_C_StagedNbBranches];    // per branch, value at its end
  u32 ul_Time;                            // growing time (ms) at which runners reach the node
  u32 ul_LastA;                           // the last branch's values
  u32 ul_LastB;
  u8 uc_FirstNext;                        // where an arriving runner goes on
  u8 auc_Next[MDF_C_StagedNbBranches];    // branches that start runners
  u8 uc_Flags;
  u8 auc_Pad[3];
};
static_assert(sizeof(MDF_tdst_StagedNode) == 80);

struct MDF_tdst_StagedRunner {
  MATH_tdst_Vector st_Position;  // world space
  float f_Progress;              // 0 to 1 between the two nodes
  float f_Value;                 // the branch value between the nodes
  i32 al_Source[2];              // its particle sources in generators A and B (0: none)
  u8 uc_From;
  u8 uc_To;  // 255: none
  u8 uc_State;
  u8 uc_Pad;
};
static_assert(sizeof(MDF_tdst_StagedRunner) == 32);

// Sub-mode 1: emitters E0..E3 with their offsets from the owner.
struct MDF_tdst_StagedBurst {
  P32<OBJ_tdst_GameObject> apst_Emitter[4];
  MATH_tdst_Vector ast_Offset[4];
  u32 b_Trigger;
  float f_BurstTime;  // game time of the burst; 0: none pending
  float f_HideDelay;
};

struct MDF_tdst_Staged {
  u32 ul_Mode;
  u32 ul_Owned;
  u32 ul_Flags;
  u32 ul_Stage;  // 0 idle, 1 start requested, 2 growing, 3 full, 4 dying
  P32<OBJ_tdst_GameObject> apst_Generators[3];
  P32<OBJ_tdst_GameObject> pst_Target;
  MATH_tdst_Matrix st_Matrix;  // written by a script function
  float f_GrowTime;
  float f_GrowDuration;
  float f_DieTime;
  float f_DieDuration;
  u32 ul_Phase;
  i32 l_NbSubMaterials;    // sub-materials touched, minus 4
  i32 l_ExtraSubMaterial;  // -1 none
  u32 ul_StartNode;
  u32 ul_NbNodes;
  P32<MDF_tdst_StagedNode> pst_Nodes;
  MDF_tdst_StagedRunner ast_Runners[MDF_C_StagedNbRunners];
  float f_BrightnessBias;
  u32 ul_FadeStage;  // 0 idle, 1 start, 2 fading in, 3 holding, 4 fading out
  float f_FadeTime;
  float f_HoldTime;
  float f_HoldElapsed;
  float f_Param4;
  float f_PaletteBlend;
  float f_FadeLevel;
  float f_FlickerSpeed;
  float f_FlickerOffset;
  float f_FlickerAmplitude;
  float f_Brightness;
  float f_FlickerPos;
  float f_FlickerDir;
  float f_FadeLightTime;
  float f_LightOutTime;
  u32 ul_LightStage;  // 0 idle, 1 start out, 2 fading out, 3 start in, 4 fading in
  float f_LightInTime;
  float f_LightElapsed;
  u8 uc_ShadowByte;
  u8 uc_LightMask;  // sub-mode 3
  u8 auc_Pad[2];
  P32<u32> pv_PaletteA;  // private palette copies: {u32 count, count colours}
  P32<u32> pv_PaletteB;
  u32 ul_PaletteBlendMode;
  u32 ul_DataId;
  MDF_tdst_StagedBurst st_Burst;  // sub-mode 1
  MATH_tdst_Vector st_Stored;     // sub-mode 2
  float f_Stored;
  u32 ul_BaseColour;              // sub-mode 3
  u32 ul_TintSubMaterial;
};
static_assert(offsetof(MDF_tdst_Staged, st_Matrix) == 8 * 4);
static_assert(offsetof(MDF_tdst_Staged, f_GrowTime) == 25 * 4);
static_assert(offsetof(MDF_tdst_Staged, f_BrightnessBias) == 155 * 4);
static_assert(offsetof(MDF_tdst_Staged, ul_DataId) == 178 * 4);

// The stage machine of sub-mode 0, one frame of dt seconds (Apply reads the
// frame time).
void MDF_Staged_Update(MDF_tdst_Modifier* modifier, float dt);
void MDF_Staged_Burst(MDF_tdst_Modifier* modifier);
void MDF_Staged_LightTint(MDF_tdst_Modifier* modifier);
// The type-28 record of an object for a script's data id: the first whose
// id matches, else the last one (null without any).
MDF_tdst_Staged* MDF_Staged_Find(OBJ_tdst_GameObject* object, i32 dataId);
// The parameter of a script number (0-4 and 6-11), else null.
float* MDF_Staged_Param(MDF_tdst_Staged* staged, i32 parameter);

// ---------------------------------------------------------------------------
// Type 11: a cloud of points over the owner's triangles, drawn right after
// its geometry in up to four layers, optionally bent along a path of
// objects linked in a waypoint network.

constexpr u32 MDF_C_Type_PointCloud = 11;
constexpr i32 MDF_C_PointCloudPath = 49;
constexpr i32 MDF_C_PointCloudLayers = 4;
constexpr u32 MDF_C_PointCloudBuffer = 256;
constexpr u32 MDF_C_PointCloud_SecondaryPass = 0x01;  // drawn in the display's secondary pass only
constexpr u32 MDF_C_PointCloud_ScaleX = 0x04;         // sizes divided by the owner's x scale
// The display's drawing-state bit of its secondary (display-list) pass.
constexpr u32 MDF_C_PointCloud_SecondaryState = 0x4;

struct WOR_tdst_Network;

struct MDF_tdst_PointCloudLayer {
  u32 ul_SubMaterial;  // low byte: the sub-material index
  float f_Size;        // size factor of the points
  float f_Param;       // stored
  float f_Width;       // width factor of the points
};
static_assert(sizeof(MDF_tdst_PointCloudLayer) == 16);

struct MDF_tdst_PointCloud {
  MATH_tdst_Vector ast_PathPoints[MDF_C_PointCloudPath];
  MATH_tdst_Vector ast_PathDirections[MDF_C_PointCloudPath];
  P32<OBJ_tdst_GameObject> apst_PathObjects[MDF_C_PointCloudPath];
  i32 l_PathCount;   // -1 until the path is built
  i32 l_LoadMarker;  // -1 after every load
  P32<GRO_tdst_Object> p_MaterialOverride;  // the load's -1 becomes null at the first draw
  float f_PointSize;
  float f_SizeFactor;
  float f_PathHeight;
  float f_SubdivSize;
  float f_JitterSpread;
  i32 l_Subdivisions;
  u32 ul_ElementMask;
  float f_Visibility;
  u8 ast_LayerBytes[MDF_C_PointCloudLayers][8];
  MDF_tdst_PointCloudLayer ast_Layers[MDF_C_PointCloudLayers];
  u32 ul_Flags;
  float f_CameraOffset;
  P32<WOR_tdst_Network> pst_PathNetwork;
  float f_AngleMin;
  float f_AngleMax;
  u32 l_PathMode;
  float f_WaveAmplitude;
  float f_WavePhase;
  float f_Param4;
  float f_WaveFrequency;
  float f_Param5;
  float f_Param6;
  u32 ul_Stored;
  float f_Param7;
  u32 b_PathHasHeight;
};
static_assert(offsetof(MDF_tdst_PointCloud, f_PointSize) == 346 * 4);
static_assert(offsetof(MDF_tdst_PointCloud, f_JitterSpread) == 350 * 4);
static_assert(offsetof(MDF_tdst_PointCloud, ast_Layers) == 362 * 4);
static_assert(offsetof(MDF_tdst_PointCloud, f_CameraOffset) == 379 * 4);

// Shared by every point cloud: (rand() & 255) / 256 - 0.5, refilled at
// every creation.
extern float MDF_gaf_PointCloudRandom[MDF_C_PointCloudBuffer];

void MDF_PointCloud_Defaults(MDF_tdst_PointCloud* cloud);
void MDF_PointCloud_SetPathNetwork(MDF_tdst_Modifier* modifier, WOR_tdst_Network* network);
// The path's point count (0: none), built once from the network.
i32 MDF_PointCloud_BuildPath(MDF_tdst_PointCloud* cloud, WOR_tdst_Network* network);
float MDF_PointCloud_NearestPathHeight(const MDF_tdst_PointCloud* cloud, const MATH_tdst_Vector* point);
// The level (0 to limit) at which the smaller squared edge, divided by 4
// per level, is at most the threshold.
i32 MDF_PointCloud_SubdivisionCount(i32 limit, float threshold, const MATH_tdst_Vector* edge1,
                                    const MATH_tdst_Vector* edge2);
// The Unapply's drawing after the owner's geometry.
void MDF_PointCloud_Draw(MDF_tdst_Modifier* modifier, GRO_tdst_Geometry* geometry);
// The points of the geometry's chosen elements, moved by the offset (owner
// space); with a world matrix (and its inverse) the triangles follow the
// built path.
void MDF_PointCloud_DrawGeometry(MDF_tdst_Modifier* modifier, GRO_tdst_Geometry* geometry, GRO_tdst_Object* material,
                                 const MATH_tdst_Vector* offset, const MATH_tdst_Matrix* world,
                                 const MATH_tdst_Matrix* inverse);
