// What the display model's files share: the keys it resolves (cached per
// world load), a view of its variables by byte position, and the parts of
// its per-frame update.
#pragma once
#include "models/managers/game_interface/game_interface.h"
#include "models/runtime/models.h"

struct GIM_tdst_Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, gameState = 0;
  AI_tdst_Function *update = nullptr, *updateOff = nullptr, *waitOn = nullptr;
  u32 heartbeat = 0, heartbeatEnd = 0, lifeBCue = 0, litCue = 0, sandCue = 0, sandFullCue = 0;
  void Resolve();
};

// The cache, resolved again after each world load.
GIM_tdst_Refs& GIM_Refs();

// The variable buffer seen by byte position (every position the model uses
// is laid out and checked by the binding).
class GimView {
 public:
  explicit GimView(u8* vars) : p_(vars) {}
  explicit GimView(const MOD_ProcFrame& frame);
  explicit operator bool() const { return p_ != nullptr; }
  i32& I(u32 at) { return *reinterpret_cast<i32*>(p_ + at); }
  float& F(u32 at) { return *reinterpret_cast<float*>(p_ + at); }

 private:
  u8* p_;
};

// The opacity of the whole display from its fade-in, its showing and the
// cases that hide it.
void GIM_UpdateOpacity(OBJ_tdst_GameObject* manager);
// The low-life warning: heartbeat and blinking life bar; sets *flag while
// it runs.
void GIM_Heartbeat(OBJ_tdst_GameObject* manager, GimView& v, bool* flag);
// The companion while it counts for the display (it is busy: its timer or
// its bow fight runs), else null; *level its gauge level (0 without one).
OBJ_tdst_GameObject* GIM_Companion(i32* level);
// The gauge's value by its source (modes 1 and 2 the hero's float, 3 the
// time since the hero's mark, others the recorded rewind time).
float GIM_GaugeValue(i32 mode);
