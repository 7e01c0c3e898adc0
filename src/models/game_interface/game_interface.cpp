// The game interface manager's procedures built so far.
#include "models/game_interface/game_interface.h"

#include <cmath>

#include "models/models.h"

void GameInterfaceManager_StepToward(OBJ_tdst_GameObject* manager, float* out, float current, float target,
                                     float step) {
  MOD_ProcFrame frame(manager);
  // Landing exactly on the target keeps repeated calls from swinging around it: with target 1 and
  // step 0.4, 0 becomes 0.4, then 0.8, then 1.
  if (std::fabs(target - current) <= step)
    *out = target;
  else
    *out = target > current ? current + step : current - step;
}
