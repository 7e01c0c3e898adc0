// The hero's procedures that other models call for his weapon kind, his
// control flag and his view frame. Each reports its call, then does the work
// through the hero's own weapon and input procedures.
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"
#include "platform/p32.h"

namespace {
u32 W(const void* p) { return plat::PtrToWord(p); }
}  // namespace

// Hands the hero the weapon as his main weapon of the kind; the kind is kept
// in the hero's weapon index (byte 1852), which the sword display object shows.
// A kind outside 0-3 is reported and changes nothing.
void Tarvek_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, i32 kind) {
  MOD_LogCall("Tarvek_EquipWeapon %u %u %d", W(hero), W(weapon), kind);
  Tarvek_fn_EquipWeapon(hero, weapon, kind);
}

void Tarvek_GetWeaponKind(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_LogCall("Tarvek_GetWeaponKind %u", W(hero));
  Tarvek_fn_iGetWeaponIndex(hero, out);
}

// Clears the hero's stick and command state and takes the horizontal axis
// and the sight of view 0's object, with the time of the reset.
void Tarvek_ResetViewFrame(OBJ_tdst_GameObject* hero) {
  MOD_LogCall("Tarvek_ResetViewFrame %u", W(hero));
  Tarvek_fn_ResetInputState(hero);
}

void Tarvek_SetControlEnabled(OBJ_tdst_GameObject* hero, i32 enabled) {
  MOD_LogCall("Tarvek_SetControlEnabled %u %d", W(hero), enabled);
  Tarvek_SetInputEnabled(hero, enabled);
}

// Another model's direct write of the hero's input word (+1796).
void Tarvek_fn_SetFlag1796(OBJ_tdst_GameObject* hero, i32 value) {
  MOD_LogCall("Tarvek_fn_SetFlag1796 %u %d", W(hero), value);
  Tarvek_SetInputEnabled(hero, value);
}
