// Button letters of on-screen prompts turned into the names of the keys
// that the player has bound to those game actions.
#include <cstring>

#include "base/input/input.h"
#include "base/input/input_host.h"
#include "platform/crt.h"

namespace {

char g_acPromptText[256];

struct LetterAction {
  u8 letter;
  u8 action;
};
constexpr LetterAction kLetters[] = {{'A', 0}, {'B', 1}, {'C', 2}, {'D', 3},
                                     {'l', 4}, {'r', 5}, {'L', 6}, {'R', 7}};

// The movement prompt names W, A, S and D only while those four keys still
// drive the four movement actions.
struct MoveKey {
  u8 action;
  u8 key;
};
constexpr MoveKey kMoveKeys[] = {{39, 17}, {37, 30}, {40, 31}, {38, 32}};

bool HasKeyboardBinding(InputManagerPC* m, u8 action, u8 key) {
  for (u8 slot = 0; slot < INO_kSlotCount; ++slot) {
    u8 device, channel;
    if (m->GetBinding(slot, action, &device, &channel) && device == INO_kKeyboard && channel == key) {
      return true;
    }
  }
  return false;
}

}  // namespace

const char* INO_GetPromptKeyText(u8 letter) {
  std::memset(g_acPromptText, 0, sizeof g_acPromptText);
  InputManagerPC* m = INO_GetManager();
  InputHost& host = INO_GetHost();
  for (const LetterAction& la : kLetters) {
    if (la.letter != letter) continue;
    for (u8 slot = 0; slot < INO_kSlotCount; ++slot) {
      u8 device, channel;
      if (m->GetBinding(slot, la.action, &device, &channel)) return host.GetKeyName(device, channel);
    }
    return " ";
  }
  if (letter != 'M') return " ";
  for (const MoveKey& mk : kMoveKeys) {
    if (!HasKeyboardBinding(m, mk.action, mk.key)) return host.GetStringRegister(2);
  }
  size_t used = 0;
  for (size_t i = 0; i < std::size(kMoveKeys); ++i) {
    if (i != 0) used += plat::CopyString(g_acPromptText + used, sizeof g_acPromptText - used, ", ");
    used += plat::CopyString(g_acPromptText + used, sizeof g_acPromptText - used,
                             host.GetKeyName(INO_kKeyboard, kMoveKeys[i].key));
  }
  return g_acPromptText;
}
