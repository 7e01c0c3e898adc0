// The settings word's conversions shared by the interface and boot models.
#include "models/managers/menus/settings_word.h"

#include <cmath>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_snd.h"
#include "engine/text/text.h"
#include "gfx/str/str.h"
#include "models/managers/menus/page_builder.h"
#include "models/runtime/models.h"

namespace {
// 20 log10 of this is 96, which cancels the -96 offset in both conversions: level 9 lands on 0.
constexpr float kFullScale = 63095.734375f;  // 10^4.8
}

float MENUS_VolumeOfLevel(i32 level) {
  if (level < 1) return -96.0f;
  if (level > 8) return 0.0f;
  // Level 3 gives 20 log10(3 / 9), about -9.54. Level 0 must be caught above, since its logarithm
  // has no finite value.
  const float ratio = static_cast<float>(level) / 9.0f * kFullScale;
  return 20.0f * std::log10(ratio) - 96.0f;
}

i32 MENUS_LevelOfVolume(float volume) {
  // The inverse of the curve, with 0.4 added before rounding: -9.54 gives 3.4 and so level 3, 0
  // gives 9.4 and level 9, -96 gives about 0.4 and level 0.
  const float linear = std::pow(10.0f, (volume + 96.0f) / 20.0f) / kFullScale * 9.0f + 0.4f;
  const float nearest = std::nearbyint(linear);
  // Written as a negated test so that a volume that is not a number also gives level 0 instead of
  // reaching the integer cast.
  if (!(nearest >= 0.0f)) return 0;
  if (nearest > 9.0f) return 9;
  return static_cast<i32>(nearest);
}

i32 MENUS_SetCategoryLevel(i32 category, i32 level) {
  AI_EvalFunc_SNDSetCategoryVolume_C(category, MENUS_VolumeOfLevel(level));
  // The volume is set in either case; a nibble of 15 plays as 0 and only the answer tells it was
  // out of range.
  return level >= 0 && level <= 9 ? 1 : 0;
}

i32 MENUS_CategoryLevel(i32 category) { return MENUS_LevelOfVolume(AI_EvalFunc_SNDGetCategoryVolume_C(category)); }

void MENUS_ApplyWordVolumes(u32 word) {
  MENUS_SetCategoryLevel(0, static_cast<i32>((word >> 24) & 0xf));
  MENUS_SetCategoryLevel(1, static_cast<i32>((word >> 20) & 0xf));
  MENUS_SetCategoryLevel(2, static_cast<i32>((word >> 16) & 0xf));
}

void MENUS_SetStringRegisters(const AI_tdst_TextRef* first) {
  for (i32 i = 0; i < 7; ++i) {
    const AI_tdst_TextRef ref{first->ul_Key, first->l_Index + i};
    STR_SetStringRegister(i, MENUS_TextOf(&ref));
  }
}

bool MENUS_ApplyWordLanguage(u32 word, const AI_tdst_TextRef* registers) {
  const i32 language = static_cast<i32>((word >> 4) & 0xf);
  if (language >= TEXT_GetLanguageCount()) {
    AIC_ReportError("Language not valid");
    return false;
  }
  // The language is switched before the registers are filled, so their texts are looked up under
  // the new language.
  TEXT_SetLanguage(language);
  MENUS_SetStringRegisters(registers);
  return true;
}
