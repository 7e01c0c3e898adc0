// Water surfaces (type 21): the height-field patches a flat grid mesh is cut
// into, their simulation and the global list of built surfaces.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct GRO_tdst_Geometry;

constexpr u32 MDF_C_WaterPatch_OutOfView = 0x1;
constexpr u32 MDF_C_WaterPatch_Still = 0x2;
constexpr u32 MDF_C_WaterMaxImpulses = 20;
constexpr u32 MDF_C_WaterMaxPoints = 4096;

struct MDF_tdst_WaterImpulse {
  float x, y, force;
};

struct MDF_tdst_WaterPatch {
  float f_X0, f_X1, f_Y0, f_Y1;          // the cell in the owner's local x and y
  float f_Z00, f_Z01, f_Z10, f_Z11;      // local z at (x0,y0), (x0,y1), (x1,y0), (x1,y1)
  float f_WorldX0, f_WorldX1, f_WorldY0, f_WorldY1;
  i8 c_DropSign;                         // sign of the next rain drop
  u8 uc_NbImpulses;
  u8 uc_W, uc_H;                         // height field, one-point border included
  MDF_tdst_WaterImpulse ast_Impulses[MDF_C_WaterMaxImpulses];
  float f_MaxForce;                      // largest absolute force of the last step
  float f_RainClock;                     // time not yet turned into rain periods
  P32<float> pf_Velocity;                // W x H
  P32<float> pf_Height;                  // W x H
  u32 ul_Flags;                          // MDF_C_WaterPatch_*
  P32<void> p_Mesh;                      // the drawing's mesh, null until built
};

struct MDF_tdst_WaterSurface {
  i32 b_Built;
  P32<OBJ_tdst_GameObject> pst_Object;
  P32<MDF_tdst_WaterSurface> pst_Next;
  float f_Keep;          // velocity factor per step near the camera
  float f_Speed;         // a step uses dt x speed
  float f_ImpulseScale;  // impulse force factor at the step
  float f_ImpulseInput;  // factor on a reported amplitude
  float f_RainForce;     // force of one drop
  i32 l_RainDrops;       // drops per 1/6 s per patch
  float f_NearDistance;  // beyond: calmed
  float f_FarKeep;
  i32 b_NoFarRain;
  float f_FarDistance;   // beyond: flattened and frozen; 0 = never
  P32<P32<MDF_tdst_WaterPatch>> dpst_Patches;  // columns x rows, row by row
  i32 l_NbColumns, l_NbRows;
  i32 l_Resolution;      // patch points per 100 world units
  MATH_tdst_Matrix st_Matrix;  // kept, not used
  i32 b_Simulated;
  i32 b_Drawn;
  i32 l_Extra;           // kept, not used
};

extern P32<MDF_tdst_WaterSurface> MDF_gpst_WaterSurfaceList;
extern float MDF_gf_WaterStep;
extern float MDF_gaf_WaterForces[MDF_C_WaterMaxPoints];

// What a patch step needs to know of the camera and the owner.
struct MDF_tdst_WaterStepView {
  float f_Distance = 0.0f;  // camera to the middle of the patch (when a distance is set)
  bool b_OwnerActive = true;  // the owner's status flag 0x2
  bool b_Rewinding = false;   // the time recorder plays back
};

// Cuts the geometry's grid into patches (the first Apply); false when the
// points are no grid along x.
bool MDF_WaterSurface_Build(MDF_tdst_WaterSurface* surface, const GRO_tdst_Geometry* geometry);
// The drawing mesh of a patch, kept in p_Mesh.
void MDF_WaterSurface_BuildPatchMesh(MDF_tdst_WaterSurface* surface, MDF_tdst_WaterPatch* patch);
void MDF_WaterSurface_FreePatchMesh(MDF_tdst_WaterPatch* patch);
// One simulation step of a patch with the frame's step length.
void MDF_WaterPatch_Step(MDF_tdst_WaterSurface* surface, MDF_tdst_WaterPatch* patch, const MDF_tdst_WaterStepView& view);
// The border lines of neighbouring patches traded after the steps.
void MDF_WaterSurface_ExchangeBorders(MDF_tdst_WaterSurface* surface);
// The patch of a cell, or null.
MDF_tdst_WaterPatch* MDF_WaterSurface_Patch(const MDF_tdst_WaterSurface* surface, i32 row, i32 column);

void MDF_WaterSurface_AddImpulses(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* points, float* amplitudes,
                                  i32 count);
MDF_tdst_WaterSurface* MDF_WaterSurface_Find(OBJ_tdst_GameObject* object);

// Drawing. The shared normals of the patch being drawn; the patch's mesh
// geometry (null before it is built); the normals of the inner points of a
// height field, in the order of the mesh points; one patch drawn (the four
// neighbours are passed along and not used); the object's surface drawn
// once per simulated frame.
extern MATH_tdst_Vector MDF_gast_WaterNormals[MDF_C_WaterMaxPoints];
GRO_tdst_Geometry* MDF_WaterPatch_Geometry(const MDF_tdst_WaterPatch* patch);
void MDF_WaterSurface_PatchNormals(const MDF_tdst_WaterPatch* patch, const float* heights, MATH_tdst_Vector* normals);
void MDF_WaterSurface_DrawPatch(OBJ_tdst_GameObject* object, MDF_tdst_WaterSurface* surface,
                                MDF_tdst_WaterPatch* patch, MDF_tdst_WaterPatch* above, MDF_tdst_WaterPatch* below,
                                MDF_tdst_WaterPatch* left, MDF_tdst_WaterPatch* right);
void MDF_WaterSurface_Draw(OBJ_tdst_GameObject* object);
// The renderer's flat-quad and strip draws, which tests may watch.
extern void (*MDF_gpfn_WaterDrawQuad)(const MDF_tdst_WaterPatch* patch);
extern void (*MDF_gpfn_WaterDrawStrips)(const GRO_tdst_Geometry* geometry, const MATH_tdst_Vector* points);
// Gives the renderer's water pass its drawing of the surfaces.
void MDF_WaterSurface_InstallPassHooks();

// Type 24 (water disturber): the owner's movement, or random impulses at a
// period, sent to the water surfaces.
struct MDF_tdst_WaterLinkGroup {
  float f_Value;
  P32<OBJ_tdst_GameObject> pst_Object;
  u32 ul_Word;
};
struct MDF_tdst_WaterDisturber {
  u32 b_Ready;  // point buffers allocated
  float f_Scale;  // amplitude per unit of movement
  u32 ul_NbPoints;  // 1, or 3 for an animated object with dynamics and a skeleton
  P32<MATH_tdst_Vector> pst_Points;
  P32<float> pf_Amplitudes;
  u32 b_Random;
  float f_RandomAmplitude;
  float f_RandomPeriod;
  float f_RandomAccum;
  u32 ul_Word;
  MDF_tdst_WaterLinkGroup ast_Groups[3];  // stored and resolved; not read here
  u32 ul_LastWord;
};

// Type 30 (generator link): a particle-generator object emitting from the
// owner once the owner is drawn.
struct MDF_tdst_GeneratorLink {
  u32 ul_Flags;  // bit 0: emit from the owner's surface
  u32 ul_Value;  // stored, not read
  P32<OBJ_tdst_GameObject> pst_Generator;
};

// Type 17 (water waves): an integer ripple simulation on a grid the size of
// a texture of the owner, its slopes turned into a 32-bit image for the
// display driver.
constexpr u32 MDF_C_WaterWaves_Drawn = 0x08;
constexpr u32 MDF_C_WaterWaves_Listed = 0x20;
constexpr u32 MDF_C_WaterWaves_GridKnown = 0x40;
constexpr u32 MDF_C_Request_UploadPixels = 37;

struct MDF_tdst_WaterWaves {
  u32 l_SubMaterial;
  u32 l_Layer;
  u32 ul_MaskRows;
  u32 ul_MaskCells;
  P32<u8> puc_MaskRowCounts;
  P32<u8> puc_MaskColumns;
  u32 ul_Flags;
  MATH_tdst_Vector st_Origin;
  MATH_tdst_Vector st_AxisU;
  MATH_tdst_Vector st_AxisV;
  u32 ul_Width;
  u32 ul_Height;
  u16 w_GridTexture;
  u16 w_TargetTexture;
  P32<i16> pw_Previous;
  P32<i16> pw_Current;
  P32<u8> puc_Slopes;
  P32<OBJ_tdst_GameObject> pst_Owner;
  P32<MDF_tdst_WaterWaves> pst_NextWater;
  P32<u32> pul_Colors;
};

// The upload request's record.
struct MDF_tdst_WaterUpload {
  u32* pul_Pixels;
  u16 w_Texture;
};

extern P32<MDF_tdst_WaterWaves> MDF_gpst_WaterList;
extern u32 MDF_gaul_WaterColors[256];

void MDF_Water_InitData(MDF_tdst_WaterWaves* data);
void MDF_Water_FindTexture(MDF_tdst_WaterWaves* data, OBJ_tdst_GameObject* owner);
void MDF_Water_SetFrame(MDF_tdst_WaterWaves* data, const MATH_tdst_Vector* axisU, const MATH_tdst_Vector* axisV,
                        const MATH_tdst_Vector* origin);
// Allocates the simulation at the grid size when missing (false when the
// size is zero or too large), then applies the mask and steps.
bool MDF_Water_Update(MDF_tdst_WaterWaves* data);
void MDF_Water_ApplyMask(MDF_tdst_WaterWaves* data);
void MDF_Water_Step(MDF_tdst_WaterWaves* data);
