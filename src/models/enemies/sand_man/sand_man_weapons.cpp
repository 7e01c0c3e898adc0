// The soldier's weapons: drawn on bones, hidden or destroyed, switched on by
// the items of the playing attack and swept through the world; the
// reaction to a victim hit, impact elements, the hurt its body gives to the
// objects touching it, and the buried time.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "models/runtime/call_log.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kPushedModel = 0x0800146eu;  // objects the soldier's body hurts
// Lengths of a_HitObjects, which remembers victims across sweeps, and a_ReactingAllies, which
// CheckCollision empties after a sweep that crossed objects.
constexpr i32 kNbHitObjects = 10, kNbReacting = 5;
constexpr i32 kCrossingRoom = 25, kNearRoom = 10;
constexpr i32 kMaxBodyContacts = 24;
constexpr float kFrontLimit = 0.939693f;  // cos 20 degrees
constexpr u32 kPlainHit = 0xF0030040u;

// Blocked sounds by blade kind: for the special actor and for any other
// victim.
struct BladeSounds {
  // Compared with the result of BladeKind, which lies between 0 and 7. The -1 of the fallback row
  // therefore matches no blade.
  i32 kind;
  u32 special, other;
};
constexpr BladeSounds kBlocked[] = {{0, 0xF0120014u, 0xF0030024u},
                                    {2, 0xF0120016u, 0xF0030025u},
                                    {3, 0xF0120014u, 0xF0030041u}};
constexpr BladeSounds kBlockedOther = {-1, 0xF0120015u, 0xF0030024u};

OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
AI_tdst_Model* PushedModel() {
  // The model is looked up again only when the stamp asks for it. In between the stored pointer is
  // returned, a null one included.
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_model = nullptr;
  if (s_stamp.MustResolve()) s_model = MOD_ResolveModel(kPushedModel);
  return s_model;
}
V Position(OBJ_tdst_GameObject* o) {
  // A null object yields the world origin, so callers that need a real place must check the object
  // themselves.
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

struct Proc {
  // Declared ahead of s because s is built from it.
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

OBJ_tdst_GameObject* Weapon(const Soldier& s, i32 i) { return s.Obj(a_Weapons + 4 + 4 * static_cast<u32>(i)); }
void SetWeapon(const Soldier& s, i32 i, OBJ_tdst_GameObject* o) {
  MOD_SetObjectWord(s.v, a_Weapons + 4 + 4 * static_cast<u32>(i), plat::PtrToWord(o));
}
bool InList(const Soldier& s, u32 array, i32 n, OBJ_tdst_GameObject* o) {
  // Objects are compared as words, and a word of 0 stands for a free entry. The object looked for
  // should therefore not be null.
  const u32 w = plat::PtrToWord(o);
  for (i32 i = 0; i < n; ++i)
    if (s.Word(array + 4 + 4 * static_cast<u32>(i)) == w) return true;
  return false;
}
// Puts the object into the first free entry; false when none is free.
bool AddToList(const Soldier& s, u32 array, i32 n, OBJ_tdst_GameObject* o) {
  // Duplicates are not looked for; the callers ask InList first.
  for (i32 i = 0; i < n; ++i)
    if (s.Word(array + 4 + 4 * static_cast<u32>(i)) == 0) {
      MOD_SetObjectWord(s.v, array + 4 + 4 * static_cast<u32>(i), plat::PtrToWord(o));
      return true;
    }
  return false;
}
void ClearList(const Soldier& s, u32 array, i32 n) {
  for (i32 i = 0; i < n; ++i) s.SetInt(array + 4 + 4 * static_cast<u32>(i), 0);
}
i32 BladeKind(OBJ_tdst_GameObject* o) {
  // The kind sits in bits 7 to 9 of the item flags: flags of 0x180 give 3.
  return static_cast<i32>((static_cast<u32>(AI_EvalFunc_ACTGetNextItemFlags_C(o)) >> 7) & 7);
}
void Play(OBJ_tdst_GameObject* o, u32 key) { AI_EvalFunc_SNDPlay_C(o, 2, MOD_ResolveSound(key)); }

// The hurt of an object with zone-2 tag 64, and of a body contact.
void TagHurt(const Soldier& s, OBJ_tdst_GameObject* o) {
  const V zero{0.0f, 0.0f, 0.0f};
  SandMan_fn_SendHurt(s.o, o, 0, 2, 5, 4, 2, s.Int(i_Power), 0.0f, &zero, 9999.0f);
}

void Draw(const Soldier& s) {
  // This flag also gates Hide and the weapon fades, so both do nothing until the weapons have been
  // drawn.
  s.SetInt(b_Hurtable, 1);
  for (i32 i = 0; i < C_NbWeapons; ++i) {
    OBJ_tdst_GameObject* templ = s.Obj(a_WeaponTemplates + 4 + 4 * static_cast<u32>(i));
    // An entry already filled is kept, so drawing again makes no second copy. An entry without a
    // template stays empty, which is why loops over the weapons test for null.
    if (!templ || Weapon(s, i)) continue;
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, s.IntAt(a_WeaponChannels, i));
    // Drawing goes on without the bone: the weapon is then made at the world origin, keeps the
    // orientation it was made with, and gets no father.
    if (!bone) sandman::Report("Shape Channel is not set");
    const V at = Position(bone);
    OBJ_tdst_GameObject* w = AI_EvalFunc_OBJDuplicate_C(templ, &at, s.o);
    SetWeapon(s, i, w);
    if (!w) continue;
    AI_EvalFunc_OBJSetPosition_C(w, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(w, &at);
    AI_EvalFunc_OBJJoinWorldOf_C(w, s.o);
    AI_EvalFunc_OBJMoveToGlobalWorld_C(w);
    if (bone) {
      V sight{0.0f, 0.0f, 0.0f}, banking{0.0f, 0.0f, 0.0f};
      AI_EvalFunc_OBJGetHorizontal_C(bone, &sight);
      AI_EvalFunc_OBJGetBanking_C(bone, &banking);
      AI_EvalFunc_OBJSetSightAndBanking_C(w, &sight, &banking);
    }
    // The weapon is attached after it has been placed and turned like the bone, so it already sits
    // in the hand's pose when the link is made.
    AI_EvalFunc_OBJSetFather_C(w, bone);
    AI_EvalFunc_COLSetZDEActivation_C(w, 0, 8);
    AI_EvalFunc_OBJHide_C(w, 0);
    if (s.Int(b_WeaponFx)) AI_EvalFunc_MDFType9Enable_C(w, 0, 0);
  }
}

void Hide(const Soldier& s, bool destroy) {
  if (!s.Int(b_Hurtable)) return;
  for (i32 i = 0; i < C_NbWeapons; ++i) {
    OBJ_tdst_GameObject* w = Weapon(s, i);
    if (!w) continue;
    if (destroy) {
      sandman::Report("Destroy Weapon");
      AI_EvalFunc_OBJDetachFather_C(w);
      // A failed destroy ends the whole call. This entry and b_Hurtable stay set, so a later call
      // can try again, while weapons handled before it are already gone.
      if (AI_EvalFunc_OBJDestroy_C(w) != static_cast<u32>(MOD_C_Done)) return;
      SetWeapon(s, i, nullptr);
    } else {
      sandman::Report("Hide Weapon");
      AI_EvalFunc_OBJHide_C(w, 1);
    }
    // Hidden or destroyed, the weapon no longer counts as active.
    s.SetAt(a_WeaponActive, i, 0);
  }
  // Hidden weapons keep their entries and the flag, so they can still be destroyed later.
  if (destroy) s.SetInt(b_Hurtable, 0);
}

// Step 3.2 for one listed object (tag rules and the reaction).
void Sweep(const Soldier& s, OBJ_tdst_GameObject* o) {
  const i32 tag = AI_EvalFunc_COLZDEGetTag_C(o, 2);
  if (tag == 4 || tag == 8) return;
  // Such objects are hurt directly and enter no list, so another sweep can hurt them again.
  if (tag == 64) {
    TagHurt(s, o);
    return;
  }
  i32 state = 0;
  ActorModels_GetInteraction(List(), o, &state);
  if (state == 2) return;
  // A non-zero f_Disintegrate skips the permission check altogether. Otherwise a refused victim is
  // dropped only when its life is below 10: 9 is passed over, 10 is still hit.
  if (s.Float(f_Disintegrate) == 0.0f) {
    i32 allowed = 0, life = 0;
    ActorModels_StartInteraction(List(), s.Int(i_ActorType), o, &allowed);
    ActorModels_GetLife(List(), &life, o);
    if (!allowed && life < 10) return;
  }
  if (InList(s, a_ReactingAllies, kNbReacting, o)) return;
  // A full list also ends the matter, so one sweep causes at most five reactions.
  if (!AddToList(s, a_ReactingAllies, kNbReacting, o)) return;
  SandMan_fn_OnWeaponHit(s.o, o);
}

i32 CheckCollision(const Soldier& s, OBJ_tdst_GameObject* w, const V* p) {
  // The limit is a cosine against the sight. With both item flags set it is 0 and the whole front
  // half counts; otherwise the victim must lie within 20 degrees of the sight.
  const float limit =
      AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 0x10) && AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 0x20) ? 0.0f
                                                                                                       : kFrontLimit;
  V a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLZDEGetMin_C(w, 3, &a);
  AI_EvalFunc_COLZDEGetMax_C(w, 3, &b);
  // The first word tells the query how many objects fit, and the results start at index 1.
  u32 listed[1 + kCrossingRoom] = {kCrossingRoom};
  const i32 n = AI_EvalFunc_COLGetObjectsCrossingSegment_C(w, reinterpret_cast<u8*>(listed), kCrossingRoom, &a, &b, 3,
                                                           -1, 0, 2);
  if (n > 0) {
    const V here = s.Vec(v_Position), sight = s.Vec(v_Sight);
    for (i32 k = 0; k < n && k < kCrossingRoom; ++k) {
      OBJ_tdst_GameObject* o = MOD_Object(listed[1 + k]);
      if (!o || o == s.Obj(o_Self) || o == s.o) continue;
      const V at = Position(o);
      // Height is left out, so the angle is measured on the ground. An object 3 ahead and 4 to the
      // side gives (0.6, 0.8) and a cosine of 0.6: outside the narrow limit, inside the wide one.
      V v{at.x - here.x, at.y - here.y, 0.0f};
      const float len = std::sqrt(v.x * v.x + v.y * v.y);
      // An object straight above or below has no direction on the ground, and the division below
      // would fail.
      if (len == 0.0f) continue;
      v = V{v.x / len, v.y / len, 0.0f};
      if (!(v.x * sight.x + v.y * sight.y + v.z * sight.z > limit)) continue;
      // Objects already hit are ignored until SandMan_fn_ClearHitList empties the list.
      if (InList(s, a_HitObjects, kNbHitObjects, o)) continue;
      Sweep(s, o);
    }
    ClearList(s, a_ReactingAllies, kNbReacting);
    // Any crossing counts, even when the filters above rejected the objects found, and it rules
    // out the spark search below.
    return 1;
  }
  OBJ_tdst_GameObject* spark = s.Obj(o_SparkObject);
  if (!spark) return 0;
  // The tip: the weapon's position and the local point turned into its frame.
  V turned{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_MATHLocalToGlobal_C(w, p, &turned);
  const V at = Position(w);
  const V q{at.x + turned.x, at.y + turned.y, at.z + turned.z};
  if (s.Int(b_Debug)) sandman::Report("Array our of bound");
  // The soldier's zone flag 32 is changed for the search and put back from this copy afterwards. A
  // return between the two calls would leave it changed.
  const i32 flags = AI_EvalFunc_COLGetZDEFlags_C(s.o);
  AI_EvalFunc_COLSetZDEFlags_C(s.o, 0, 32);
  u32 near[1 + kNearRoom] = {kNearRoom};
  const i32 m = AI_EvalFunc_COLGetCobObjectsNearPoint_C(s.o, reinterpret_cast<u8*>(near), &q, 0.1f, -1, 0, 2, 0,
                                                        kNearRoom);
  AI_EvalFunc_COLSetZDEFlags_C(s.o, flags & 32, 0);
  V sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(w, &sight);
  const V y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
  for (i32 k = 0; k < m && k < kNearRoom; ++k) {
    OBJ_tdst_GameObject* o = MOD_Object(near[1 + k]);
    // The soldier, the weapon itself and the current target give no sparks. Other objects near the
    // tip add one spark element each, placed at the tip.
    if (!o || o == s.Obj(o_Self) || o == s.o || o == w || o == s.Obj(o_Target)) continue;
    AI_EvalFunc_GROAddElement_C(spark, &q, &sight, &y, &z, nullptr);
  }
  // Sparks do not count as a collision for the caller.
  return 0;
}

void OnWeaponHit(const Soldier& s, OBJ_tdst_GameObject* v) {
  if (v == AI_EvalFunc_AIGetActorSlot_C(0)) ActorList_NoteHeroTime(List(), v);
  bool hurt = true;
  // With b_HitWithoutInteraction set, the reaction below needs no permission.
  if (!s.Int(b_HitWithoutInteraction)) {
    i32 allowed = 0;
    ActorModels_StartInteraction(List(), s.Int(i_ActorType), v, &allowed);
    hurt = allowed != 0;
  }
  // A victim is hit once until the list is cleared. When the list is full the hit is reported and
  // dropped, but the reaction below still runs.
  if (!InList(s, a_HitObjects, kNbHitObjects, v)) {
    if (!AddToList(s, a_HitObjects, kNbHitObjects, v))
      sandman::Report("ZDE history is out of bound. Need to use a bigger array");
    else
      SandMan_fn_HitVictim(s.o, v);
  }
  if (!hurt) return;
  i32 answer = 0;
  ActorModels_GetActionFromHero(List(), &answer, v);
  s.SetAt(a_HitStates, 0, answer);
  const bool blockedAnswer = answer == 70 || answer == 230 || answer == 512;
  // A blocked blow needs one of the three answers and neither item flag. It is also ruled out
  // while action 92 is playing, so the recoil does not restart itself.
  if (AI_EvalFunc_ACTGetAction_C(s.o) != 92 && blockedAnswer && !AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 0x800) &&
      !AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 0x400)) {
    // Read before SandMan_fn_SetAction below, because the kind comes from the item flags of the
    // action still playing.
    const i32 kind = BladeKind(s.o);
    SandMan_fn_PlayHitSound(s.o, v, kind);
    BladeSounds sounds = kBlockedOther;
    // A kind missing from the table, such as 1, keeps the fallback sounds.
    for (const BladeSounds& b : kBlocked)
      if (b.kind == kind) sounds = b;
    Play(s.o, v == AI_EvalFunc_AIGetActorSlot_C(1) ? sounds.special : sounds.other);
    SandMan_fn_DeactivateWeapons(s.o);
    SandMan_fn_SetWeaponGlow(s.o, 0);
    SandMan_fn_AddImpactElement(s.o);
    SandMan_fn_SetAction(s.o, 92);
    SandMan_fn_RestartStanceTimer(s.o);
    return;
  }
  Play(s.o, kPlainHit);
  i32 followUp = 0;
  // Only the low 16 bits of the action are looked up: 0x2005C is treated as 92.
  SandMan_fn_GetAttackFollowUp(s.o, &followUp, s.Int(i_Action) & 0xFFFF);
  // Zero or less means no follow-up, and the attack goes on with its weapons active.
  if (followUp >= 1) {
    SandMan_fn_DeactivateWeapons(s.o);
    SandMan_fn_SetAction(s.o, followUp);
  }
}

}  // namespace

void SandMan_fn_DrawWeapons(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (p.s.v) Draw(p.s);
}

void SandMan_fn_HideWeapons(OBJ_tdst_GameObject* soldier, i32 destroy) {
  Proc p(soldier);
  if (p.s.v) Hide(p.s, destroy != 0);
}

void SandMan_fn_UpdateWeaponActivation(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  // This only ever switches weapons on, so they stay active until SandMan_fn_DeactivateWeapons or
  // Hide. Weapon 2 goes by the next item's flags, the other two by the current item's.
  if (Weapon(s, 0) && AI_EvalFunc_ACTTestItemFlags_C(soldier, 128)) s.SetAt(a_WeaponActive, 0, 1);
  if (Weapon(s, 1) && AI_EvalFunc_ACTTestItemFlags_C(soldier, 64)) s.SetAt(a_WeaponActive, 1, 1);
  if (Weapon(s, 2) && AI_EvalFunc_ACTTestNextItemFlags_C(soldier, 4096)) s.SetAt(a_WeaponActive, 2, 1);
}

void SandMan_fn_DeactivateWeapons(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  for (i32 i = 0; i < C_NbWeapons; ++i)
    if (Weapon(s, i)) s.SetAt(a_WeaponActive, i, 0);
}

void SandMan_fn_SetWeaponGlow(OBJ_tdst_GameObject* soldier, i32 in) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_WeaponFx) || !s.Int(b_Hurtable)) return;
  // Turning the glow in asks for fade kind 1, turning it out for kind 2.
  for (i32 i = 0; i < C_NbWeapons; ++i)
    if (Weapon(s, i)) SandMan_fn_SetWeaponFade(soldier, i, in ? 1 : 2);
}

void SandMan_fn_GetWeaponIndex(OBJ_tdst_GameObject* soldier, i32* out, i32 channel) {
  Proc p(soldier);
  *out = -1;
  if (!p.s.v) return;
  // The first match wins if two weapons share a channel. With no match the result stays -1, which
  // SandMan_fn_SetWeaponFade ignores.
  for (i32 i = 0; i < C_NbWeapons; ++i)
    if (p.s.IntAt(a_WeaponChannels, i) == channel) {
      *out = i;
      return;
    }
  sandman::Report("AI Error: Enemy is trying to use a invalid Weapon channel");
}

void SandMan_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* weapon,
                                        const MATH_tdst_Vector* local) {
  // The local point is read for the log before any check, so it must not be null even when the
  // weapon is.
  MOD_LogCall("SandMan_fn_CheckForWeaponCollision %u %u %.9g %.9g %.9g", plat::PtrToWord(soldier),
              plat::PtrToWord(weapon), local->x, local->y, local->z);
  Proc p(soldier);
  *out = p.s.v && weapon ? CheckCollision(p.s, weapon, local) : 0;
}

void SandMan_fn_OnWeaponHit(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim) {
  Proc p(soldier);
  if (p.s.v && victim) OnWeaponHit(p.s, victim);
}

void SandMan_fn_ClearHitList(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  // Until this is called, earlier victims are passed over by the sweep, so a new attack could not
  // hit them.
  if (p.s.v) ClearList(p.s, a_HitObjects, kNbHitObjects);
}

void SandMan_fn_ClearReactingAllies(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (p.s.v) ClearList(p.s, a_ReactingAllies, kNbReacting);
}

void SandMan_fn_AddImpactElement(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  OBJ_tdst_GameObject* spark = s.Obj(o_SparkObject);
  if (!spark) return;
  const V here = s.Vec(v_Position), sight = s.Vec(v_Sight);
  // One sight length ahead and one unit up: from (2, 3, 0) with sight (1, 0, 0) the element
  // appears at (3, 3, 1).
  const V at{here.x + sight.x, here.y + sight.y, here.z + sight.z + 1.0f};
  const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_GROAddElement_C(spark, &at, &x, &y, &z, nullptr);
}

void SandMan_fn_HitBodyContacts(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* body) {
  Proc p(soldier);
  const Soldier& s = p.s;
  *out = 0;
  if (!s.v || !body) return;
  // One entry more than is used tells that the contacts overflowed.
  u32 found[1 + kMaxBodyContacts + 1] = {kMaxBodyContacts + 1};
  const i32 n =
      AI_EvalFunc_COLQueryObjects_C(body, reinterpret_cast<u8*>(found), 2, 2, -1, 0, 1);
  // Beyond this point the result is 1, even if none of the touched objects has the pushed model
  // and nobody is hurt.
  if (n <= 0) return;
  // A count of 25 shows the overflow; the loop still handles the first 24.
  if (n > kMaxBodyContacts) sandman::Report("AI Error: Too many body collision for the AI");
  for (i32 k = 0; k < n && k < kMaxBodyContacts; ++k) {
    OBJ_tdst_GameObject* o = MOD_Object(found[1 + k]);
    if (o && PushedModel() && AI_EvalFunc_AIHasModel_C(o, PushedModel())) TagHurt(s, o);
  }
  *out = 1;
}

void SandMan_fn_InitBuriedDuration(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (p.s.v) p.s.SetFloat(f_BuriedDuration, 7.0f);
}
