// The interactive-object manager model's procedures that other models call.
#include "models/io_manager/io_manager.h"

#include "ai/library/ai_act.h"
#include "models/models.h"

namespace {

constexpr u32 kHeroKey = 0xCC000431u;
constexpr i32 kIgnoreHurtA = 382, kIgnoreHurtB = 383;

}  // namespace

void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out) {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_hero = 0;
  MOD_ProcFrame frame(object);
  // The resolved word is kept between calls and looked up again only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_hero = MOD_ResolveObject(kHeroKey);
  // The word is turned into an object on each call, so no object pointer is kept.
  const i32 action = AI_EvalFunc_ACTGetAction_C(MOD_Object(s_hero));
  *out = action == kIgnoreHurtA || action == kIgnoreHurtB ? 1 : 0;
}
