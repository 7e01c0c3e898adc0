// The hero's weapons: the collision zones and trail modifiers of the weapon
// slots switched on and off, the sword and the second weapon moved between
// the hands and their rest points, a new sword equipped, and the trail
// element dropped at the second weapon's tip.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kSwordDisplay = 0x3f000e2fu;
constexpr u32 kTrailObjects[4] = {0x2e010525u, 0x2e01051bu, 0x2e010528u, 0x2e01051cu};
constexpr i32 kSecondWeaponBoneChannel = 18;
constexpr i32 kSwordDisplayBoneChannel = 0;
constexpr i32 kZoneActive = 0x08;  // activation bit of collision zone 3
constexpr i32 kAllModifiers = -1;
constexpr i32 kWeaponSlots = 3;
constexpr i32 kWeaponKinds = 4;
// These are bits, not slot numbers: 3 means both weapons. The slot arrays count from 0, with the
// main weapon at 0.
constexpr i32 kMainWeapon = 1, kSecondWeapon = 2;

// The three axes of a local matrix, handed to Attach with a zero offset.
struct Frame {
  MATH_tdst_Vector x, sight, z;
};
constexpr MATH_tdst_Vector kOrigin{0.0f, 0.0f, 0.0f};
constexpr Frame kMainInHand{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
// The identity frame: at rest the sword takes its father's axes unchanged, while in the hand its x
// and sight axes are exchanged.
constexpr Frame kMainAtRest{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
// The second weapon takes the same frame in the hand and on its bone.
constexpr Frame kSecond{{0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
// In the second weapon's own space; it is converted to world space each time a trail element is
// added.
constexpr MATH_tdst_Vector kTrailPoint{-0.022f, -0.088f, 0.1f};

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 display = 0;
  u32 trails[4] = {};
  // Must run before g_refs is read; procedures that use the display or the trails call it first.
  void Resolve() {
    if (!stamp.MustResolve()) return;
    display = MOD_ResolveObject(kSwordDisplay);
    for (i32 i = 0; i < 4; ++i) trails[i] = MOD_ResolveObject(kTrailObjects[i]);
  }
};
Refs g_refs;

// The slots a weapon index selects: -1 all three, 0..2 that one; false for
// any other index (reported, nothing changes: the slots are three words).
bool SlotRange(i32 which, i32* first, i32* last) {
  if (which == -1) {
    *first = 0;
    *last = kWeaponSlots - 1;
    return true;
  }
  if (which < 0 || which >= kWeaponSlots) {
    // Both activation procedures come through here, so this report can also stem from a modifier
    // call.
    MOD_Report("Tarvek->fn_SetWeaponActivation : Invalid weapon index.");
    return false;
  }
  *first = *last = which;
  return true;
}

void Attach(OBJ_tdst_GameObject* weapon, OBJ_tdst_GameObject* father, const Frame& f) {
  if (!weapon) return;
  // The father is set first because the matrix that follows is relative to it.
  AI_EvalFunc_OBJSetFather_C(weapon, father);
  AI_EvalFunc_OBJSetLocalMatrix_C(weapon, &kOrigin, &f.x, &f.sight, &f.z);
}

}  // namespace

void Tarvek_fn_SetWeaponActivation(OBJ_tdst_GameObject* hero, i32 which, i32 on) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // An empty range until SlotRange fills it in.
  i32 first = 0, last = -1;
  if (!v || !SlotRange(which, &first, &last)) return;
  for (i32 i = first; i <= last; ++i) {
    OBJ_tdst_GameObject* weapon = v->ao_WeaponZoneSlots[i].Get();
    // The second argument holds the bits to set and the third the bits to clear, so other zones of
    // the weapon keep their state.
    if (on) AI_EvalFunc_COLSetZDEActivation_C(weapon, kZoneActive, 0);
    else AI_EvalFunc_COLSetZDEActivation_C(weapon, 0, kZoneActive);
    // Must stay in step with the zone itself: Tarvek_CheckWeaponCollision reads this flag, not the
    // zone, to decide whether a slot can hit.
    v->ai_WeaponZoneActive[i] = on;
  }
}

void Tarvek_fn_SetWeaponModifierActivation(OBJ_tdst_GameObject* hero, i32 which, i32 on) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  i32 first = 0, last = -1;
  if (!v || !SlotRange(which, &first, &last)) return;
  for (i32 i = first; i <= last; ++i) AI_EvalFunc_MDFType9Enable_C(v->ao_WeaponTrailSlots[i].Get(), kAllModifiers, on);
}

void Tarvek_SetWeaponZonesActive(OBJ_tdst_GameObject* hero, i32 slot, i32 on) {
  Tarvek_fn_SetWeaponActivation(hero, slot, on);
}

void Tarvek_SetWeaponTrailsEnabled(OBJ_tdst_GameObject* hero, i32 slot, i32 on) {
  Tarvek_fn_SetWeaponModifierActivation(hero, slot, on);
}

void Tarvek_fn_SnapSword(OBJ_tdst_GameObject* hero, i32 draw, i32 which) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Used as given: only its two bits are looked at.
  if (which < 1 || which > 3) MOD_Report("Invalid sword position");
  // All trails go off before a weapon changes father, and they stay off afterwards; the caller has
  // to enable them again.
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  if (draw == 1) {
    v->b_SwordDrawn = 1;
    // The mask gathers what is in the hands across calls: drawing 1 and then 2 gives 3, and
    // putting away 1 leaves 2.
    v->i_WeaponsInHand |= which;
    if (which & kSecondWeapon) Attach(v->o_SecondWeapon.Get(), v->o_Hand1.Get(), kSecond);
    if (which & kMainWeapon) Attach(v->o_MainWeapon.Get(), v->o_Hand2.Get(), kMainInHand);
  } else if (draw == 0) {
    // Cleared even if only one weapon is put away, so i_WeaponsInHand is the value that tells
    // which weapons remain in the hands.
    v->b_SwordDrawn = 0;
    v->i_WeaponsInHand &= ~which;
    if (which & kSecondWeapon)
      Attach(v->o_SecondWeapon.Get(), AI_EvalFunc_ANIGetBoneByChannel_C(hero, kSecondWeaponBoneChannel), kSecond);
    // The second weapon rests on a bone of the hero, but the sword rests on a bone of the separate
    // display object.
    if (which & kMainWeapon)
      Attach(v->o_MainWeapon.Get(), AI_EvalFunc_ANIGetBoneByChannel_C(MOD_Object(g_refs.display), kSwordDisplayBoneChannel),
             kMainAtRest);
  } else {
    MOD_Report("Tarvek->fn_SnapSword : invalid draw type.");
  }
}

void Tarvek_fn_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* sword, i32 index) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !sword) return;
  // The index picks one of the weapon objects later: an unknown one is refused.
  if (index < 0 || index >= kWeaponKinds) {
    MOD_Report("Tarvek : Invalid Weapon index");
    return;
  }
  if (OBJ_tdst_GameObject* previous = v->o_MainWeapon.Get()) {
    // Has to happen while slot 0 still holds the old sword; after the slots are set, the same call
    // would reach the new one.
    Tarvek_fn_SetWeaponActivation(hero, 0, 0);
    AI_EvalFunc_OBJHide_C(previous, 1);
    AI_EvalFunc_OBJDeactivate_C(previous, 1);
  }
  v->i_WeaponIndex = index;
  // The zone slot, the main weapon and the trail slot must name the same sword, since hits,
  // attachment and trails each read a different one.
  v->ao_WeaponZoneSlots[0].Set(sword);
  v->o_MainWeapon.Set(sword);
  v->ao_WeaponTrailSlots[0].Set(sword);
  Tarvek_fn_SetWeaponActivation(hero, 0, 0);
  // Shown and activated after the old sword is hidden, so equipping the sword already held leaves
  // it visible.
  AI_EvalFunc_OBJHide_C(sword, 0);
  AI_EvalFunc_OBJDeactivate_C(sword, 0);
  // Keeps the drawn or sheathed state across the change. Position 3 places the second weapon again
  // too.
  Tarvek_fn_SnapSword(hero, v->b_SwordDrawn != 0 ? 1 : 0, 3);
  // The display object's action number is the weapon index itself.
  AI_EvalFunc_ACTSetAction_C(MOD_Object(g_refs.display), index);
}

void Tarvek_fn_iGetWeaponIndex(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v ? v->i_WeaponIndex : 0;
}

void Tarvek_fn_SheatheWithAction(OBJ_tdst_GameObject* hero, i32 action) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Calling this again after sheathing does nothing, because the flag is cleared below. The
  // weapons stay attached where they are, and i_WeaponsInHand is unchanged; moving them is the
  // work of Tarvek_fn_SnapSword.
  if (!v || !v->b_SwordDrawn) return;
  AI_EvalFunc_ANIPlaySecondaryAction_C(hero, action);
  v->b_SwordDrawn = 0;
}

void Tarvek_fn_AddSecondWeaponTrail(OBJ_tdst_GameObject* hero, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  OBJ_tdst_GameObject* weapon = v ? v->o_SecondWeapon.Get() : nullptr;
  if (!weapon) return;
  MATH_tdst_Vector tip;
  AI_EvalFunc_MATHPointLocalToGlobal_C(weapon, &kTrailPoint, &tip);
  // Each trail object that resolves gets an element at the tip, and out keeps the result of the
  // last one. It stays 0 when there is no second weapon or no trail object.
  for (u32 word : g_refs.trails) {
    OBJ_tdst_GameObject* trail = MOD_Object(word);
    if (!trail) continue;
    AI_EvalFunc_OBJSetPosition_C(trail, &tip);
    *out = AI_EvalFunc_GROAddElement_C(trail, &tip, &kOrigin, &kOrigin, &kOrigin, nullptr);
  }
}
