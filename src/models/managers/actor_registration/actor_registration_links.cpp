// The actor registration's row.
#include "models/managers/actor_registration/actor_registration.h"
#include "models/runtime/models.h"

namespace {
// The key comes from the header's constant, so it is changed there and not in this row.
const MOD_tdst_LinkRow kRows[] = {
    {307, ACTORREGISTRATION_C_KeyRegister, false, MOD_Native<ActorRegistration_Register>,
     "ActorRegistration_Register"},
};
}  // namespace
MOD_LINK_TABLE(ActorRegistration, kRows);
