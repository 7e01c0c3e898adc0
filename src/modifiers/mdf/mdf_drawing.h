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
