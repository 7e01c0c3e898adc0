// The body effect zone: while the hero stands near, every one of nine of his
// bones that lies inside the zone's bounding volume puts a graphic element
// into two effect objects, each bone at most about five times a second. The
// longer the contact lasts, the more often the timed queue gets an entry;
// the contact time is stamped into the hero.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

constexpr i32 IOBODYFX_C_NbBones = 9;

struct IO_BodyEffectZone_tdst_Vars {
  MOD_tdst_Array1<u32, 9> ai_HeroBones;    // +0 the hero's bones (object words), by channel
  MOD_tdst_ObjRef mo_EffectObjectA;        // +40 first object receiving the elements
  MOD_tdst_ObjRef mo_EffectObjectB;        // +44 second object receiving the elements
  float mf_ContactStart;                   // +48 game time the current contact began
  float mf_RadiusSq;                       // +52 the designer's radius, squared by the set-up
  MOD_tdst_Array1<float, 9> af_BoneTimes;  // +56 per bone: the time the next wait counts from
};
static_assert(offsetof(IO_BodyEffectZone_tdst_Vars, mo_EffectObjectA) == 40);
static_assert(offsetof(IO_BodyEffectZone_tdst_Vars, mf_ContactStart) == 48);
static_assert(offsetof(IO_BodyEffectZone_tdst_Vars, mf_RadiusSq) == 52);
static_assert(offsetof(IO_BodyEffectZone_tdst_Vars, af_BoneTimes) == 56);
static_assert(sizeof(IO_BodyEffectZone_tdst_Vars) == 96);

// The hero's channels whose bones the zone watches, in the order of
// ai_HeroBones. Bones 1 and 2 (channels 10 and 20) spawn elements but never
// count as a contact.
inline constexpr i32 IOBODYFX_C_Channels[IOBODYFX_C_NbBones] = {1, 10, 20, 22, 23, 11, 12, 13, 14};

constexpr u32 IOBODYFX_C_HeroKey = 0xCC000431u;
constexpr u32 IOBODYFX_C_QueueKey = 0x320031FAu;
constexpr u32 IOBODYFX_C_KeyInit = 0x3300577Au, IOBODYFX_C_KeyWatch = 0x33005767u, IOBODYFX_C_KeyActive = 0x33005768u;

extern const MOD_tdst_Model IOBODYFX_gst_Model;
inline IO_BodyEffectZone_tdst_Vars* IO_BodyEffectZone_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IO_BodyEffectZone_tdst_Vars>(IOBODYFX_gst_Model, instance);
}

// Table routines.
int IO_BodyEffectZone_fn_Init();
int IO_BodyEffectZone_fn_Watch();
int IO_BodyEffectZone_fn_Active();
