/*
 * Binds two variables of a zone object and reads them for the sector manager, leaving the output
 * untouched when the binding fails.
 */
#include "models/sector/sector.h"

namespace {

const MOD_tdst_VarLayout kLayout[] = {
    {72, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SectorId"},
    {460, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_IgnoreMask"},
};

}  // namespace

const MOD_tdst_Model SECTOR_gst_Model = {"Sector", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void Sector_GetId(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  if (Sector_tdst_Vars* v = Sector_Vars(frame.Instance())) *out = v->i_SectorId;
}

void Sector_GetIgnoreMask(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  Sector_tdst_Vars* v = Sector_Vars(frame.Instance());
  if (!v) return;
  // Values outside 1 to 3 count as no mask: 4 gives 0, 3 stays 3.
  const i32 mask = v->i_IgnoreMask;
  *out = mask >= 1 && mask <= 3 ? mask : 0;
}
