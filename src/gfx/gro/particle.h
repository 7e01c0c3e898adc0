// Particle generators (graphic-object type 11): the shared generator record
// and its file, the fixed particle pool, the per-object source lists, the
// type's callbacks and drawing; emission and the per-frame update.
//
// A generator holds the parameters shared by every object that uses it; each
// game object whose visual holds a generator owns a source list (the visual's
// p_TypeExtra) of up to 33 sources, each with its own matrix and particles.
#pragma once
#include "base/math/math.h"
#include "gfx/gro/gro.h"
#include "platform/p32.h"
#include "platform/types.h"

struct LOA_tdst_Handle;

// Generator flags (ul_Flags).
constexpr u32 GRO_Cul_PG_Transparent = 0x1;
constexpr u32 GRO_Cul_PG_FadeColor = 0x2;
constexpr u32 GRO_Cul_PG_Square = 0x4;
constexpr u32 GRO_Cul_PG_DeathFade = 0x8;
constexpr u32 GRO_Cul_PG_DeathShrink = 0x10;
constexpr u32 GRO_Cul_PG_DeathGrow = 0x20;
constexpr u32 GRO_Cul_PG_Active = 0x40;
constexpr u32 GRO_Cul_PG_Frozen = 0x80;
constexpr u32 GRO_Cul_PG_BirthFade = 0x100;
constexpr u32 GRO_Cul_PG_BirthShrink = 0x200;
constexpr u32 GRO_Cul_PG_Floor = 0x400;
constexpr u32 GRO_Cul_PG_Ceiling = 0x800;
constexpr u32 GRO_Cul_PG_Rotate = 0x1000;
constexpr u32 GRO_Cul_PG_Friction = 0x2000;
constexpr u32 GRO_Cul_PG_Burst = 0x10000;
constexpr u32 GRO_Cul_PG_Stopped = 0x40000;
constexpr u32 GRO_Cul_PG_AxisXZ = 0x80000;
constexpr u32 GRO_Cul_PG_Bone = 0x100000;
constexpr u32 GRO_Cul_PG_Interpolate = 0x200000;
constexpr u32 GRO_Cul_PG_NoUpdate = 0x400000;
constexpr u32 GRO_Cul_PG_Surface = 0x800000;
constexpr u32 GRO_Cul_PG_SkinnedPoints = 0x1000000;
constexpr u32 GRO_Cul_PG_Motion = 0x2000000;
constexpr u32 GRO_Cul_PG_AxisYZ = 0x4000000;
constexpr u32 GRO_Cul_PG_AxisXY = 0x8000000;
constexpr u32 GRO_Cul_PG_Instances = 0x10000000;
constexpr u32 GRO_Cul_PG_FloorKills = 0x20000000;
constexpr u32 GRO_Cul_PG_CeilingKills = 0x40000000;
constexpr u32 GRO_Cul_PG_OldFile = 0x80000000;

constexpr i32 GRO_Cl_PG_NbParams = 31;
constexpr i32 GRO_Cl_PG_MaxSources = 33;
constexpr u32 GRO_Cul_PG_MinVersion = 9;
constexpr u32 GRO_Cul_PG_MaxVersion = 23;

struct GRO_tdst_ParticleGenerator {
  GRO_tdst_Object st_Header;
  i32 l_NbParticles;
  i32 l_ChangeCounter;
  i32 l_NbSources;
  u32 ul_Flags;
  u32 ul_Flags2;
  u8 uc_Shape;
  u8 uc_SpeedMode;
  u8 uc_Motion;
  u8 uc_Unused;
  P32<OBJ_tdst_GameObject> pst_ShapeObject;
  P32<OBJ_tdst_GameObject> pst_InstanceObject;
  P32<OBJ_tdst_GameObject> pst_Target;
  P32<OBJ_tdst_GameObject> pst_SpawnOnEnd;
  P32<OBJ_tdst_GameObject> pst_SpawnOnDeath;
  P32<OBJ_tdst_GameObject> pst_SpawnOnDeath2;
  u16 uw_SpawnOnEndCount;
  u16 uw_SpawnOnDeathCount;
  u16 uw_SpawnOnDeath2Count;
  u16 uw_Unused;
  float af_Param[GRO_Cl_PG_NbParams];
  float af_Param2[8];
  float f_Rate;
  u32 ul_ColorMain;
  u32 ul_ColorMainEnd;
  u32 ul_ColorBirth;
  u32 ul_ColorDeath;
  u8 uc_GridX;
  u8 uc_GridY;
  u8 uc_FrameTime;
  u8 auc_Unused[3];
  i8 c_QuadAxis1;
  i8 c_QuadAxis2;
  u8 uc_Unused2;
  MATH_tdst_Matrix st_Matrix;
  float af_Motion[5];
  float f_Motion5;
  MATH_tdst_Vector st_MotionVector;
  i32 l_ImpactSound;
  // Files before version 12 name a graphic object where later ones name the
  // shape object; it is held here.
  P32<GRO_tdst_Object> pst_ShapeGraphic;
  // Three words the scripts store (settings 0, 1, 2); nothing else reads them.
  u32 aul_Setting[3];
};

// One particle: twelve 32-bit words.
struct GRO_tdst_Particle {
  u32 ul_Flags;  // word 0
  MATH_tdst_Vector st_Pos;  // words 1-3
  union {                   // words 4-6
    MATH_tdst_Vector st_Speed;
    u32 aul_Packed[3];
    float af_Data[3];
  };
  u32 ul_Rotation;  // word 7
  float f_InvDuration;  // word 8
  float f_TimeLeft;     // word 9
  float f_Size1;        // word 10
  float f_Size2;        // word 11
};
static_assert(sizeof(GRO_tdst_Particle) == 48);

// Particle flags (word 0).
constexpr u32 GRO_Cul_P_Birth = 0x1;
constexpr u32 GRO_Cul_P_Death = 0x2;
constexpr u32 GRO_Cul_P_Oriented = 0x8;
constexpr u32 GRO_Cul_P_CornerMask = 0x30;
constexpr u32 GRO_Cul_P_FrameShift = 8;
constexpr u32 GRO_Cul_P_FrameMask = 0x7F00;
constexpr u32 GRO_Cul_P_FrameDown = 0x8000;
constexpr u32 GRO_Cul_P_TimerShift = 16;
constexpr u32 GRO_Cul_P_TimerMask = 0xFF0000;
constexpr u32 GRO_Cul_P_OnSurface = 0x10000000;
constexpr u32 GRO_Cul_P_OnBone = 0x20000000;

// The pool: 320 blocks of 32 particles.
constexpr u32 GRO_Cul_PoolBlocks = 320;
constexpr u32 GRO_Cul_PoolBlockSize = 32;
constexpr u32 GRO_Cul_PoolWords = GRO_Cul_PoolBlocks / 32;
extern GRO_tdst_Particle GRO_gast_ParticlePool[GRO_Cul_PoolBlocks * GRO_Cul_PoolBlockSize];
extern u32 GRO_gaul_ParticlePoolBits[GRO_Cul_PoolWords];

struct GRO_tdst_ParticleSource {
  MATH_tdst_Matrix st_Matrix;  // type word 0: the owning object's matrix
  i32 l_Id;
  float f_EmitAccu;
  i32 l_Budget;
  MATH_tdst_Matrix st_InitMatrix;
  LOA_tdst_Handle* h_Target;
  MATH_tdst_Vector st_PrevPos;
  u8 uc_SourceFlags;
  u16 uw_NbParticles;
  GRO_tdst_Particle* dst_Particle;
  u32* p_Extra;  // two words per particle (flag GRO_Cul_PG_Instances)
  float f_UpdateAccu;
};

struct GRO_tdst_ParticleSources {
  GRO_tdst_ParticleSource* dst_Source;
  i32 l_NbSources;
  i32 l_Capacity;
  i32 l_Allocated;
  i32 l_ChangeCounter;
  u32 l_FrameStamp;
};

extern i32 GRO_gl_ParticleSourceId;
// The object whose generator a script refreshes (set by the script library).
extern OBJ_tdst_GameObject* GRO_gpst_ParticleScriptObject;
// Floor kills since start; every 10th plays the impact sound.
extern u32 GRO_gul_FloorKills;
// Plays the impact sound of a floor kill (the object's sound slots).
extern bool (*GRO_gpfn_PlayImpactSound)(u32 sound, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
// The bone frame of emission with flag GRO_Cul_PG_Bone, set by the caller.
extern MATH_tdst_Matrix GRO_gst_ParticleBoneMatrix;
extern u8 GRO_guc_ParticleBone;

// Type row and the record.
void GRO_ParticleGeneratorRegister();
GRO_tdst_Object* GRO_ParticleGeneratorLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
// Reads a generator from its data after the 8-byte header; null (with a log
// line) for a version outside 9..23 or a truncated file. Keys go to the
// loader's request queue.
GRO_tdst_ParticleGenerator* GRO_ParticleGeneratorRead(const u8* data, u32 length, u32 headerVersion);
GRO_tdst_Object* GRO_ParticleGeneratorDuplicate(GRO_tdst_Object* object);
void GRO_ParticleGeneratorRender(OBJ_tdst_GameObject* object);
void GRO_ParticleGeneratorReinit(GRO_tdst_Object* object);
void GRO_ParticleGeneratorRefresh(GRO_tdst_ParticleGenerator* generator, i32 id);
GRO_tdst_ParticleGenerator* GRO_ObjectGetParticleGenerator(OBJ_tdst_GameObject* object);

// Pool.
GRO_tdst_Particle* GRO_ParticlePoolAlloc(i32 particles);
void GRO_ParticlePoolFree(GRO_tdst_Particle* particle, i32 particles);

// Source lists.
GRO_tdst_ParticleSources* GRO_ParticleSourcesCreate(OBJ_tdst_Visual* visual);
void GRO_ParticleSourcesRebuild(GRO_tdst_ParticleGenerator* generator, GRO_tdst_ParticleSources* list);
void GRO_ParticleSourcesFree(GRO_tdst_ParticleSources* list);
void GRO_ParticleSourcesReset(GRO_tdst_ParticleSources* list);
i32 GRO_ParticleGeneratorAddSource(GRO_tdst_ParticleGenerator* generator, OBJ_tdst_GameObject* object,
                                   const MATH_tdst_Vector* position, const MATH_tdst_Vector* axis1,
                                   const MATH_tdst_Vector* axis2, const MATH_tdst_Vector* axis3,
                                   OBJ_tdst_GameObject* target);
void GRO_ParticleSourceRemove(GRO_tdst_ParticleSources* list, i32 id);
void GRO_ParticleSourcesPurge(GRO_tdst_ParticleGenerator* generator, GRO_tdst_ParticleSources* list);
void GRO_ParticleSourceAllocParticles(GRO_tdst_ParticleGenerator* generator, GRO_tdst_ParticleSources* list,
                                      i32 source);
// The source list of an object whose visual holds a generator, or null.
GRO_tdst_ParticleSources* GRO_ObjectGetParticleSources(OBJ_tdst_GameObject* object);
// The visual is going: its source list (type 11) is freed.
void GRO_VisualFreeParticleSources(OBJ_tdst_Visual* visual);

// Emission and update.
void GRO_ParticleEmit(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* generator,
                      GRO_tdst_ParticleSources* list, float time, i32 count, bool skinned);
void GRO_ParticleEmitOne(GRO_tdst_ParticleGenerator* generator, OBJ_tdst_GameObject* object,
                         const MATH_tdst_Vector* position, const MATH_tdst_Vector* axis1,
                         const MATH_tdst_Vector* axis2, const MATH_tdst_Vector* axis3, u32 extraFlags);
void GRO_ParticleUpdate(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* generator,
                        GRO_tdst_ParticleSources* list, float time, bool skinned);
void GRO_ParticleUpdateSources(GRO_tdst_ParticleGenerator* generator, GRO_tdst_ParticleSources* list,
                               bool skinned);
void GRO_ParticleRadialPush(void* unused, GRO_tdst_ParticleSources* list, const MATH_tdst_Vector* centre, float a,
                            float b, float jitter);
void GRO_ParticleSetBoneFrame(const MATH_tdst_Matrix* matrix, u8 bone);
// A value uniform in [a, b] from the runtime's rand.
float GRO_ParticleRandom(float a, float b);
