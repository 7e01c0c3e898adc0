// The menu voice: the companion's line when the game-over page opens,
// chosen by the situation value, two line counters, the world list, the
// hero's and the companion's state and a random draw.
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_snd.h"
#include "models/runtime/call_log.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/menus_refs.h"

using namespace menus;

namespace {

// Opening the voice stores the companion, picks a line key from the situation and the counters,
// and plays the resolved sound. Choosing is not a pure query: several branches advance a counter
// in the game state, so asking twice can give different lines.
constexpr u32 kGsSituation = 232, kGsLineA = 200, kGsLineB = 204, kGsLineC = 208, kGsLineD = 212,
              kGsWorldList = 296;
constexpr u32 kHeroMood = 3608, kCompanionMode = 168;

void Add(u32 at, i32 delta) { Menus_SetGameState(at, Menus_GameState(at) + delta); }

// The line to play, 0 for none.
u32 ChooseLine(OBJ_tdst_GameObject* companion) {
  const i32 s = Menus_GameState(kGsSituation);
  const i32 a = Menus_GameState(kGsLineA), b = Menus_GameState(kGsLineB);
  // One draw serves every chance test below, and it is taken even when the chosen branch ignores
  // it.
  const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  i32 h = 0;
  MOD_ReadOtherVar(Menus_Refs().hero, kHeroMood, &h, 4);
  i32 mode = 0;
  if (companion) MOD_ReadOtherVar(plat::PtrToWord(companion), kCompanionMode, &mode, 4);
  const bool c = companion && mode == 4;
  const u32 k = static_cast<u32>(Menus_GameState(kGsWorldList));
  // With both counters at -2 and situation 1, two calls play this line and raise the first counter
  // to 0. The sum is then -2, and the next branch can take over.
  if (a + b < -2 && (s == 1 || s == 2)) {
    Add(s == 1 ? kGsLineA : kGsLineB, 1);
    return 0xf00b0015u;
  }
  if (s == 1 && a == 0 && k != 0x2200b5afu) {
    Add(kGsLineA, 1);
    return 0xf00b001fu;
  }
  if (s == 2 && b == 0 && k == 0x2200b675u) {
    Add(kGsLineB, 1);
    return 0xf00b0020u;
  }
  if (s == 3 && Menus_GameState(kGsLineC) < 0 && k == 0x4d0006e2u) {
    const i32 n = Menus_GameState(kGsLineC);
    // Counts -2 and -1 give one line each; anything lower stays silent and is not advanced.
    if (n != -2 && n != -1) return 0;
    Add(kGsLineC, 1);
    return n == -2 ? 0xf00b000fu : 0xf00b000du;
  }
  if (s >= 4 && s <= 7) {
    if (Menus_GameState(kGsLineD) || s == 7 || k == 0x4d000a1eu) return r < 0.2f ? 0xf00b001bu : 0xf00b0017u;
    return 0xf00b0021u;
  }
  // Since the draw is shared, passing this point with the companion in mode 4 means r is at least
  // 0.5, so the mood lines below are out of reach. This return also skips the situation 3 count.
  if (c && r < 0.5f) return 0xf00b0018u;
  u32 line = 0xf00b0017u;
  if (r < 0.2f) {
    switch (h) {
      case 0: line = 0xf00b001du; break;
      case 1: line = 0xf00b0019u; break;
      case 2: line = 0xf00b001eu; break;
      default: line = 0xf00b001au; break;
    }
  }
  if (s == 3) Add(kGsLineC, 1);
  return line;
}

}  // namespace

void Menus_PlayMenuVoice(OBJ_tdst_GameObject* menu) {
  MOD_LogCall("Menus_PlayMenuVoice %u", plat::PtrToWord(menu));
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  // Situation 8 leaves the counters and the stored companion untouched.
  if (!v || Menus_GameState(kGsSituation) == 8) return;
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  v.I(kCompanion) = static_cast<i32>(plat::PtrToWord(companion));
  const u32 line = ChooseLine(companion);
  // A line of 0 plays nothing and keeps the previous voice value.
  if (line) v.I(kVoice) = AI_EvalFunc_SNDPlayMenuSound_C(menu, 1, MOD_ResolveSound(line));
}
