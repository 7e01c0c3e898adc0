// What the interface model's files share: the keys it resolves (cached per
// world load) and a view of its variables by byte position.
#pragma once
#include <cstring>

#include "models/runtime/models.h"

struct Menus_tdst_Refs {
  MOD_tdst_ProcStamp stamp;
  u32 gameState = 0, global = 0, cameraManager = 0, hud = 0, hero = 0, combat = 0, pageOwner2 = 0;
  AI_tdst_Function *updateOn = nullptr, *messages = nullptr, *updateOff = nullptr, *saveWait = nullptr,
                   *infoBoxes = nullptr, *soundPreview = nullptr, *closeScreen = nullptr, *openByKey = nullptr,
                   *openByScript = nullptr;
  AI_tdst_Function *slotList = nullptr, *noSave = nullptr;
  u32 closedSound = 0, languageSound = 0, ambienceSound = 0, previewSound = 0, stepSound = 0, acceptSound = 0,
      savePointSound = 0, declinedSound = 0;
  void Resolve();
};

// The cache, resolved again after each world load.
Menus_tdst_Refs& Menus_Refs();

// The variable buffer seen by byte position (every position the model uses
// is laid out and checked by the binding).
class MenusView {
 public:
  explicit MenusView(u8* vars) : p_(vars) {}
  explicit MenusView(const MOD_ProcFrame& frame);
  explicit operator bool() const { return p_ != nullptr; }
  i32& I(u32 at) { return *reinterpret_cast<i32*>(p_ + at); }
  float& F(u32 at) { return *reinterpret_cast<float*>(p_ + at); }
  MATH_tdst_Vector& V(u32 at) { return *reinterpret_cast<MATH_tdst_Vector*>(p_ + at); }

 private:
  u8* p_;
};

// The game-state object's int at a byte position (0 when it has none).
i32 Menus_GameState(u32 at);
void Menus_SetGameState(u32 at, i32 value);

// The white screen fade of id 14 (made anew): in, hold, out in seconds.
void Menus_WhiteFade(OBJ_tdst_GameObject* menu, float in, float hold, float out);
