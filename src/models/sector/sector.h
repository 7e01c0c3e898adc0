// The sector zone model: a level object whose bounding volume is a region
// the sector manager tests against the hero and the companion. The manager
// reads a zone's sector id and ignore mask through the two procedures here.
#pragma once
#include <cstddef>

#include "models/models.h"

// The model key that identifies zones.
constexpr u32 SECTOR_C_ModelKey = 0x080003f0u;

// The variables the manager reads (byte positions fixed by the model's
// variables file).
struct Sector_tdst_Vars {
  u8 uc_Unused0[72];
  i32 i_SectorId;  // +72 id told to the manager's listeners, -1 none
  u8 uc_Unused76[384];
  i32 i_IgnoreMask;  // +460 0x1 the hero is not tested, 0x2 the companion is not
};
static_assert(offsetof(Sector_tdst_Vars, i_SectorId) == 72);
static_assert(offsetof(Sector_tdst_Vars, i_IgnoreMask) == 460);

extern const MOD_tdst_Model SECTOR_gst_Model;
inline Sector_tdst_Vars* Sector_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Sector_tdst_Vars>(SECTOR_gst_Model, instance);
}

// Procedures: the zone first; out arguments are written only when the zone's
// variables bind.
void Sector_GetId(OBJ_tdst_GameObject* zone, i32* out);
// The mask when it is 1, 2 or 3, else 0.
void Sector_GetIgnoreMask(OBJ_tdst_GameObject* zone, i32* out);
