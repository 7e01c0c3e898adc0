// The interface model's settings procedures: the player's settings packed
// into the game-state settings word (byte 252) and unpacked from it, the
// profile's word applied, and the option pages showing the current values.
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_sav.h"
#include "engine/text/text.h"
#include "models/camera/camera/camera.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/menus_refs.h"
#include "models/managers/menus/page_builder.h"
#include "models/managers/menus/settings_word.h"

using namespace menus;

namespace {

// Each setting owns a bit field of one shared word: bits 0 to 1 hold the camera level, 2 and 3 two
// game options, 4 to 7 the language, 8 the input mask, 9 the last option, 12 to 15 progress, and
// 16 to 27 three volume levels. The pack procedures read live values and fold them into their own
// field, while the apply and unpack procedures push fields back out to the live state. The show
// procedures read the live values and not the word, so a changed word reaches a page after it has
// been applied.
constexpr u32 kGsProgress = 8, kGsSecondOption = 16, kGsOption152 = 152, kGsOption188 = 188, kGsLastOption = 192,
              kGsOption216 = 216, kGsFirstOption = 244, kGsSettings = 252, kGsCameraLevel = 284;

// The word is handled as unsigned so that shifts and masks reaching the top bits never meet a
// sign. Without a game-state object it reads as 0.
u32 Word() { return static_cast<u32>(Menus_GameState(kGsSettings)); }
void SetWord(u32 word) { Menus_SetGameState(kGsSettings, static_cast<i32>(word)); }

// A text reference takes two neighbouring 4-byte variables, the key first and the index after it.
// The view must be non-null.
AI_tdst_TextRef RefAt(MenusView& v, u32 at) { return {static_cast<u32>(v.I(at)), v.I(at + 4)}; }

// The pair of items showing the off and on texts of a flag.
void ShowPair(MenusView& v, u32 off, u32 on, i32 flag) {
  // Flags are not limited to 0 and 1 (unpacking leaves 4 or 8), so any non-zero value counts as on
  // and exactly one of the two texts is shown.
  AI_EvalFunc_MNUItemShowText_C(v.I(off), flag ? 0 : 1);
  AI_EvalFunc_MNUItemShowText_C(v.I(on), flag ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Volumes.

void Menus_GetVolumeLevel(OBJ_tdst_GameObject*, i32* out, i32 category) { *out = MENUS_CategoryLevel(category); }

void Menus_SetVolumeLevel(OBJ_tdst_GameObject*, i32* out, i32 category, i32 level) {
  *out = MENUS_SetCategoryLevel(category, level);
}

void Menus_PackVolumes(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  // Clears bits 16 to 27 and keeps the rest. Levels 9, 5 and 3 for categories 0, 1 and 2 then add
  // 0x09530000.
  u32 word = Word() & 0xf000ffffu;
  const u32 shifts[3] = {24, 20, 16};
  for (i32 c = 0; c < 3; ++c) {
    i32 level = 0;
    Menus_GetVolumeLevel(menu, &level, c);
    word |= (static_cast<u32>(level) & 0xfu) << shifts[c];
  }
  SetWord(word);
}

// The shifts must match those used for packing, with category 0 in the highest of the three
// fields. The value handed back in accepted is not used.
void Menus_ApplyVolumes(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  const u32 word = Word();
  i32 accepted = 0;
  Menus_SetVolumeLevel(menu, &accepted, 0, static_cast<i32>((word >> 24) & 0xf));
  Menus_SetVolumeLevel(menu, &accepted, 1, static_cast<i32>((word >> 20) & 0xf));
  Menus_SetVolumeLevel(menu, &accepted, 2, static_cast<i32>((word >> 16) & 0xf));
}

void Menus_ShowVolumeGauges(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  for (u32 c = 0; c < 3; ++c) {
    i32 level = 0;
    Menus_GetVolumeLevel(menu, &level, static_cast<i32>(c));
    // Dividing by 9 turns level 9 into 1.0 and level 3 into about 0.33.
    AI_EvalFunc_GFXSetFloat_C(menu, v.I(kGauges + 4 * c), 23004, static_cast<float>(level) / 9.0f);
  }
}

// ---------------------------------------------------------------------------
// Game options and the camera insert level.

void Menus_PackGameOptions(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  u32 word = Word() & ~0xfu;
  if (Menus_GameState(kGsFirstOption)) word |= 4;
  if (Menus_GameState(kGsSecondOption)) word |= 8;
  i32 level = Menus_GameState(kGsCameraLevel);
  // A level above 3 would spill into the option bits: 4 would read back as the first option being
  // on. It is therefore clamped before the merge. Both options on with level 2 give 4 + 8 + 2 =
  // 14.
  if (level < 0 || level > 3) {
    AIC_ReportError("Camera insert frequency out of range");
    level = level < 0 ? 0 : 3;
  }
  SetWord(word | static_cast<u32>(level));
}

void Menus_UnpackGameOptions(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  const u32 word = Word();
  // The options come back as 4 and 8, which is enough because their readers here test for
  // non-zero. The level is handed to the camera manager instead of being written to the game state
  // directly.
  Menus_SetGameState(kGsFirstOption, static_cast<i32>(word & 4));
  Menus_SetGameState(kGsSecondOption, static_cast<i32>(word & 8));
  CAM_Main_SetActionShotLevel(MOD_Object(Menus_Refs().cameraManager), static_cast<i32>(word & 3));
}

void Menus_ShowCameraOptions(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  ShowPair(v, kCameraOff0, kCameraOn0, Menus_GameState(kGsFirstOption));
  ShowPair(v, kCameraOff1, kCameraOn1, Menus_GameState(kGsSecondOption));
  i32 level = Menus_GameState(kGsCameraLevel);
  // Clamps a local copy for display and leaves the stored level alone. Level 2 gives a gauge value
  // of 6 / 9, about 0.67, and the text 37 entries after the base index.
  level = level < 0 ? 0 : level > 3 ? 3 : level;
  AI_EvalFunc_GFXSetFloat_C(menu, v.I(kCameraGauge), 23004, static_cast<float>(level * 3) / 9.0f);
  const AI_tdst_TextRef labels = RefAt(v, kOptionTexts);
  const AI_tdst_TextRef text{labels.ul_Key, labels.l_Index + 35 + level};
  AI_EvalFunc_MNUTextSetEntry_C(v.I(kCameraLevelText), 0, MENUS_TextOf(&text));
}

void Menus_ShowGameOptions(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  ShowPair(v, kGameOptionOff0, kGameOptionOff0 + 4, Menus_GameState(kGsOption216));
  // An item of -1 means the row is absent, so its pair of texts is left untouched.
  if (v.I(kGameOptionItem1) != -1) ShowPair(v, kGameOptionOff1, kGameOptionOff1 + 4, Menus_GameState(kGsOption188));
  if (v.I(kGameOptionItem2) != -1) ShowPair(v, kGameOptionOff2, kGameOptionOff2 + 4, Menus_GameState(kGsOption152));
}

// ---------------------------------------------------------------------------
// The language, the input mask and the last option.

void Menus_PackLanguage(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  i32 language = TEXT_GetLanguage();
  // An index outside the language count is reported and packed as 0. A valid one moves up four
  // bits, so language 3 becomes 0x30.
  if (language < 0 || language >= TEXT_GetLanguageCount()) {
    AIC_ReportError("Language not valid");
    language = 0;
  }
  SetWord((Word() & ~0xf0u) | ((static_cast<u32>(language) & 0xfu) << 4));
}

void Menus_SelectLanguageItem(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  const i32 language = TEXT_GetLanguage();
  // The last test keeps the index inside the item list held in the model's variables. When any
  // test fails, the page keeps its current selection.
  if (language < 0 || language >= TEXT_GetLanguageCount() || language >= kMaxLanguageItems) return;
  AI_EvalFunc_MNUPageSelectItem_C(v.I(kLanguagePage), v.I(kLanguageItems + 4 * static_cast<u32>(language)));
}

void Menus_SetStringRegisters(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  const AI_tdst_TextRef first = RefAt(v, kRegisterTexts);
  MENUS_SetStringRegisters(&first);
}

void Menus_PackInputMask(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  SetWord((Word() & ~0x100u) | (AI_EvalFunc_INOGetMask_C() ? 0x100u : 0u));
}

void Menus_ApplyInputMask(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  // The setter receives 256 or 0, the bit in place, not 1 or 0.
  AI_EvalFunc_INOSetMask_C(static_cast<i32>(Word() & 0x100u));
}

void Menus_ShowInputMask(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  ShowPair(v, kMaskOff, kMaskOn, AI_EvalFunc_INOGetMask_C());
}

// The bit is inverted: it is set when the option is 0. A word with bit 9 clear therefore unpacks
// to 1, and the unpacking below must keep the same inversion.
void Menus_PackLastOption(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  u32 word = Word() & ~0x200u;
  if (Menus_GameState(kGsLastOption) == 0) word |= 0x200u;
  SetWord(word);
}

void Menus_UnpackLastOption(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  Menus_SetGameState(kGsLastOption, (Word() & 0x200u) ? 0 : 1);
}

void Menus_ShowLastOption(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  ShowPair(v, kLastOptionOff, kLastOptionOn, Menus_GameState(kGsLastOption));
  // The second row's state is never set: it always shows off.
  if (v.I(kLastOptionItem2) != -1) ShowPair(v, kLastOption2Off, kLastOption2Off + 4, 0);
}

// ---------------------------------------------------------------------------
// The whole word.

void Menus_ApplyProfileSettings(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  // The mask keeps the language, input mask and progress fields of the current word and drops
  // volumes, game options and the last option, which come from the profile flags. This must
  // precede the calls below, since each of them reads the word again.
  SetWord((Word() & 0xf1f0u) | static_cast<u32>(AI_EvalFunc_MNUGetOptionFlags_C()));
  Menus_ApplyVolumes(menu);
  Menus_UnpackGameOptions(menu);
  Menus_ApplyInputMask(menu);
  Menus_UnpackLastOption(menu);
}

// Each step reads the word afresh and leaves the other fields as they were, so the steps can also
// run singly. Masking the progress value with 0xf000 stops it from touching neighbouring fields.
void Menus_PackSettings(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  Menus_PackVolumes(menu);
  Menus_PackGameOptions(menu);
  Menus_PackInputMask(menu);
  Menus_PackLastOption(menu);
  Menus_PackLanguage(menu);
  SetWord(Word() | (static_cast<u32>(Menus_GameState(kGsProgress)) & 0xf000u));
}

// Packing comes first so that the word is current when the save is requested.
void Menus_StoreSettings(OBJ_tdst_GameObject* menu) {
  Menus_PackSettings(menu);
  AI_SaveGlobalVars();
}
