// Procedures of the combat manager not built yet: the neutral answer; the
// calls are reported to the pending-call listener, which may answer a count.
#include "models/vizier_combat_manager/vizier_combat_manager.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Vizier_Combat_Manager_AddDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone) {
  PLAT_PendingCall(0, "Vizier_Combat_Manager_AddDrone %u %u", plat::PtrToWord(manager), plat::PtrToWord(drone));
}
void Vizier_Combat_Manager_RemoveDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone) {
  PLAT_PendingCall(0, "Vizier_Combat_Manager_RemoveDrone %u %u", plat::PtrToWord(manager), plat::PtrToWord(drone));
}
void Vizier_Combat_Manager_GetDroneCount(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "Vizier_Combat_Manager_GetDroneCount %u", plat::PtrToWord(manager)));
}
void Vizier_Combat_Manager_GetDronePosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                            OBJ_tdst_GameObject* drone, const MATH_tdst_Vector* current) {
  PLAT_PendingCall(0, "Vizier_Combat_Manager_GetDronePosition %u %u %.9g %.9g %.9g", plat::PtrToWord(manager),
                   plat::PtrToWord(drone), current->x, current->y, current->z);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
