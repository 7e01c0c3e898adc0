// The mirror puzzle: a light source and up to thirteen more mirrors that
// reflect beams of light onto up to four receptors. A lit mirror casts a
// beam along the light it receives, mirrored on its own surface; a beam on a
// mirror's front lights that mirror, a beam on a receptor switches it on
// (glow, messages to its receivers, a hint), and a receptor left untouched
// for a quarter of a second may switch off again. The mirrors' orientation
// is followed every frame; receptors and lit mirrors are saved in one packed
// factory integer.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 MIRROR_C_Mirrors = 14, MIRROR_C_Receptors = 4, MIRROR_C_Receivers = 8, MIRROR_C_GlowLayers = 2;

// Receptor glow states.
enum MIRROR_GlowState : i32 {
  MIRROR_C_GlowIdle = 0,
  MIRROR_C_GlowStartRising = 1,
  MIRROR_C_GlowRising = 2,
  MIRROR_C_GlowLit = 3,
  MIRROR_C_GlowStartFalling = 4,
  MIRROR_C_GlowFalling = 5,
  MIRROR_C_GlowDone = 6,
};

struct MIRROR_tdst_Vars {
  i32 i_Unused0;                                                 // +0
  MOD_tdst_Table<i32, MIRROR_C_Mirrors> b_MirrorLit;             // +4 mirror k receives light
  i32 i_Unused60;                                                // +60
  MOD_tdst_Table<i32, MIRROR_C_Receptors> b_ReceptorOn;          // +64
  MOD_tdst_Array1<MATH_tdst_Vector, MIRROR_C_Mirrors> v_Incoming;  // +80 light arriving at mirror k
  i32 b_Running;                                                 // +252 the step routine was started
  MOD_tdst_Array1<MATH_tdst_Vector, MIRROR_C_Mirrors> v_MirrorNormal;  // +256
  i32 b_StopRequested;                                           // +428 saved only
  MOD_tdst_Array1<float, MIRROR_C_Receptors> f_LastHit;          // +432 time of the last beam on receptor j
  MOD_tdst_Array1<float, MIRROR_C_Receptors> f_GlowStart;        // +452 start of receptor j's glow ramp
  i32 i_Unused472;                                               // +472
  MOD_tdst_Table<i32, MIRROR_C_Receptors> b_ReceptorHit;         // +476 hit at least once
  i32 i_Unused492;                                               // +492
  MOD_tdst_Table<i32, MIRROR_C_Receptors> i_GlowState;           // +496 MIRROR_GlowState
  i32 i_Unused512;                                               // +512
  MOD_tdst_Table<i32, MIRROR_C_Mirrors> i_MirrorTarget;          // +516 the mirror k's beam lights, -1 none
  // Element (m, j): receiver m of receptor j.
  MOD_tdst_Array2<float, MIRROR_C_Receptors, MIRROR_C_Receivers> f_SendDelay;  // +572 0: immediate
  i32 i_Unused708;                                                              // +708
  MOD_tdst_Table<MOD_tdst_ObjRef, MIRROR_C_Mirrors> o_Mirrors;                  // +712 empty entries skipped
  MOD_tdst_Array2<MOD_tdst_ObjRef, MIRROR_C_Receptors, MIRROR_C_Receivers> o_Receivers;  // +768
  i32 i_Unused904;                                                                        // +904
  MOD_tdst_Table<i32, MIRROR_C_Receptors> b_ReceptorReleases;                   // +908 may switch off again
  MOD_tdst_Array2<i32, MIRROR_C_Receptors, MIRROR_C_Receivers> i_SendKind;      // +924 0: 110, 1: 111
  i32 i_Unused1060;                                                             // +1060
  MOD_tdst_Table<i32, MIRROR_C_Mirrors> i_LightMaterial;                        // +1064 material of the light layer
  i32 i_Unused1120;                                                             // +1120
  MOD_tdst_Table<i32, MIRROR_C_Receptors> i_ReceptorHint;                       // +1124 -1 none
  i32 i_Unused1140;                                                             // +1140
  MOD_tdst_Table<i32, MIRROR_C_Receptors> b_ReceptorSends;                      // +1144
  i32 b_AutoStart;                                                              // +1160
  i32 i_Unused1164;                                                             // +1164
  MOD_tdst_Table<i32, MIRROR_C_Mirrors> b_TiltAboutX;                           // +1168 else about local Z
  MOD_tdst_Array1<float, MIRROR_C_Mirrors> f_MirrorTilt;                        // +1224 radians
  float f_BeamWidth;                                                            // +1284
  MOD_tdst_ObjRef o_Source;                                                     // +1288 lit from the start
  i32 ul_OwnerKey;                                                              // +1292 factory key, -1 not saved
  i32 i_Unused1296;                                                             // +1296
  MOD_tdst_Table<MOD_tdst_ObjRef, MIRROR_C_Receptors> o_Receptors;              // +1300 empty entries skipped
  // Element (layer, j): the two glow materials of receptor j (0 none).
  MOD_tdst_Array2<i32, MIRROR_C_Receptors, MIRROR_C_GlowLayers> i_GlowLayers;  // +1316
  i32 i_Unused1356;                                                             // +1356
  MOD_tdst_Table<i32, MIRROR_C_Mirrors> i_BeamIds;                              // +1360 -1 none
  MOD_tdst_Array1<MATH_tdst_Vector, MIRROR_C_Mirrors> v_BeamOffset;             // +1416 beam start from the mirror
};
static_assert(sizeof(MATH_tdst_Vector) == 12);
static_assert(offsetof(MIRROR_tdst_Vars, b_MirrorLit) == 4);
static_assert(offsetof(MIRROR_tdst_Vars, b_ReceptorOn) == 64);
static_assert(offsetof(MIRROR_tdst_Vars, v_Incoming) == 80);
static_assert(offsetof(MIRROR_tdst_Vars, b_Running) == 252);
static_assert(offsetof(MIRROR_tdst_Vars, v_MirrorNormal) == 256);
static_assert(offsetof(MIRROR_tdst_Vars, b_StopRequested) == 428);
static_assert(offsetof(MIRROR_tdst_Vars, f_LastHit) == 432);
static_assert(offsetof(MIRROR_tdst_Vars, f_GlowStart) == 452);
static_assert(offsetof(MIRROR_tdst_Vars, b_ReceptorHit) == 476);
static_assert(offsetof(MIRROR_tdst_Vars, i_GlowState) == 496);
static_assert(offsetof(MIRROR_tdst_Vars, i_MirrorTarget) == 516);
static_assert(offsetof(MIRROR_tdst_Vars, f_SendDelay) == 572);
static_assert(offsetof(MIRROR_tdst_Vars, o_Mirrors) == 712);
static_assert(offsetof(MIRROR_tdst_Vars, o_Receivers) == 768);
static_assert(offsetof(MIRROR_tdst_Vars, b_ReceptorReleases) == 908);
static_assert(offsetof(MIRROR_tdst_Vars, i_SendKind) == 924);
static_assert(offsetof(MIRROR_tdst_Vars, i_LightMaterial) == 1064);
static_assert(offsetof(MIRROR_tdst_Vars, i_ReceptorHint) == 1124);
static_assert(offsetof(MIRROR_tdst_Vars, b_ReceptorSends) == 1144);
static_assert(offsetof(MIRROR_tdst_Vars, b_AutoStart) == 1160);
static_assert(offsetof(MIRROR_tdst_Vars, b_TiltAboutX) == 1168);
static_assert(offsetof(MIRROR_tdst_Vars, f_MirrorTilt) == 1224);
static_assert(offsetof(MIRROR_tdst_Vars, f_BeamWidth) == 1284);
static_assert(offsetof(MIRROR_tdst_Vars, o_Source) == 1288);
static_assert(offsetof(MIRROR_tdst_Vars, ul_OwnerKey) == 1292);
static_assert(offsetof(MIRROR_tdst_Vars, o_Receptors) == 1300);
static_assert(offsetof(MIRROR_tdst_Vars, i_GlowLayers) == 1316);
static_assert(offsetof(MIRROR_tdst_Vars, i_BeamIds) == 1360);
static_assert(offsetof(MIRROR_tdst_Vars, v_BeamOffset) == 1416);
static_assert(sizeof(MIRROR_tdst_Vars) == 1416 + 4 + 12 * MIRROR_C_Mirrors);

extern const MOD_tdst_Model MIRROR_gst_Model;
inline MIRROR_tdst_Vars* Mirror_Beam_Puzzle_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<MIRROR_tdst_Vars>(MIRROR_gst_Model, instance);
}

constexpr u32 MIRROR_C_InitKey = 0x32002b82u;
constexpr u32 MIRROR_C_MessagesKey = 0x32002b88u;
constexpr u32 MIRROR_C_RestoreKey = 0x32002b83u;
constexpr u32 MIRROR_C_RemoveKey = 0x32002b84u;
constexpr u32 MIRROR_C_StepKey = 0x32002b89u;
constexpr u32 MIRROR_C_RefreshKey = 0x32016862u;
constexpr u32 MIRROR_C_SaveStateKey = 0x32040aa0u;
// The object whose graphic every beam shows, and the level's listener hub.
constexpr u32 MIRROR_C_BeamLookKey = 0x32002e5du;
constexpr u32 MIRROR_C_HubKey = 0xb60024a9u;

// Surface flag of a mirror's reflecting faces.
constexpr u32 MIRROR_C_MirrorSurface = 0x100000u;
// The glow's full level and the time of a ramp.
constexpr i32 MIRROR_C_GlowLevel = 115;
constexpr float MIRROR_C_GlowTime = 0.25f;
// Time after the last touch before a receptor may switch off.
constexpr float MIRROR_C_ReleaseTime = 0.25f;
// The hint's message type.
constexpr i32 MIRROR_C_HintType = 352;

int Mirror_Beam_Puzzle_Init();
int Mirror_Beam_Puzzle_Messages();
int Mirror_Beam_Puzzle_Restore();
int Mirror_Beam_Puzzle_Remove();
int Mirror_Beam_Puzzle_Step();
int Mirror_Beam_Puzzle_RefreshBeams();
int Mirror_Beam_Puzzle_SaveState();

// The packed state into the owner key's factory entry.
void Mirror_Beam_Puzzle_Save(OBJ_tdst_GameObject* puzzle);
// The packed state read back: set bits raise their flags, clear bits leave
// them; receptors that are on glow again.
void Mirror_Beam_Puzzle_LoadState(OBJ_tdst_GameObject* puzzle);
// The packed integer of the current state.
i32 Mirror_Beam_Puzzle_Pack(OBJ_tdst_GameObject* puzzle);
void Mirror_Beam_Puzzle_ComputeNormal(OBJ_tdst_GameObject* puzzle, i32 k);
void Mirror_Beam_Puzzle_ReflectedDirection(OBJ_tdst_GameObject* puzzle, MATH_tdst_Vector* out, i32 k);
void Mirror_Beam_Puzzle_CastBeam(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject** hit, i32 k, i32 bLit);
void Mirror_Beam_Puzzle_FindMirror(OBJ_tdst_GameObject* puzzle, i32* index, OBJ_tdst_GameObject* object);
void Mirror_Beam_Puzzle_FacesBeam(OBJ_tdst_GameObject* puzzle, i32* faces, i32 k, i32 target);
void Mirror_Beam_Puzzle_SetLight(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject* object, i32 material, i32 bOn);
void Mirror_Beam_Puzzle_SendHint(OBJ_tdst_GameObject* puzzle, i32 j);
void Mirror_Beam_Puzzle_SetGlow(OBJ_tdst_GameObject* puzzle, i32 j, i32 bUp);
void Mirror_Beam_Puzzle_GlowStep(OBJ_tdst_GameObject* puzzle, i32 j);
