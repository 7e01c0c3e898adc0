/*
 * Keeps a group of fighters that attack the hero in turns inside an arena. Members enrol through
 * messages; the idle routine waits until the hero stands in a zone, orders some members to attack
 * and the rest to stand by, then hands track 2 to the fight routine. That one tops up the
 * attackers and returns to idle when the hero leaves. All of them share the manager's variable
 * block, reached by offset through Arena. Place holders in that block decide which member may take
 * which position near the hero, and removing a member clears it from every table.
 */
#include "models/managers/arena_manager/arena_manager.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/managers/spawner/spawner.h"

namespace {

using Vec = MATH_tdst_Vector;
using K = MOD_VarKind;

// Idle and fight share track 2, so changing the track to one of them replaces the other.
constexpr i32 kRemovalEvent = 6, kFightTrack = 2;
constexpr i32 kOrderId = 2, kOrderType = 550;
// Orders are told apart by the float in the message, not by its id or type, which are the same for
// both.
constexpr float kAttack = 1.0f, kStandBy = 3.0f;
// Member states read by Arena_Manager_GiveOrders: 4 and 6 leave a member out altogether, while 3
// just keeps the message from being sent.
constexpr i32 kStateLeaving = 4, kStateGone = 6, kStateNoOrder = 3;
constexpr float kPi = 3.14159265f;

// Nine single variables, three tables with one entry per slot, then the places and zones. A new
// variable must be counted here and added in MakeLayout.
constexpr i32 kNbLayout = 9 + 3 * ARENA_C_NbSlots + ARENA_C_NbPlaces + ARENA_C_NbZones;
// Builds the rows at compile time. A table becomes one row per element, four bytes apart, all
// under one name: its third element lies at the start offset plus 8.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, K kind, i32 count, const char* name) {
    for (i32 i = 0; i < count; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  one(ARENA_C_Enabled, K::Int, "b_Enabled");
  one(ARENA_C_Spawner, K::Object, "o_Spawner");
  table(ARENA_C_Engaged, K::Object, ARENA_C_NbSlots, "o_Engaged");
  one(ARENA_C_EngagedCount, K::Int, "i_EngagedCount");
  one(ARENA_C_PlaceOffset, K::Vector, "v_PlaceOffset");
  table(ARENA_C_PlaceHolders, K::Object, ARENA_C_NbPlaces, "o_PlaceHolders");
  one(ARENA_C_Capacity, K::Int, "i_Capacity");
  one(ARENA_C_MaxEngaged, K::Int, "i_MaxEngaged");
  one(ARENA_C_MemberCount, K::Int, "i_MemberCount");
  one(ARENA_C_MemberFlag, K::Int, "b_MemberFlag");
  table(ARENA_C_Members, K::Object, ARENA_C_NbSlots, "o_Members");
  table(ARENA_C_SlotValues, K::Int, ARENA_C_NbSlots, "i_SlotValues");
  one(ARENA_C_Hero, K::Object, "o_Hero");
  table(ARENA_C_Zones, K::Object, ARENA_C_NbZones, "o_ArenaZones");
  // Since the layout is a constexpr value, reaching this throw stops the build, so a wrong count
  // cannot get into the program.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Model* member = nullptr;
  AI_tdst_Function* fight = nullptr;
  AI_tdst_Function* idle = nullptr;
  AI_tdst_Function* onRemoved = nullptr;
};
// Resolves the member model and the three routines together when the stamp asks for it. Each
// pointer can be null if its key does not resolve.
Refs& References() {
  static Refs r;
  if (r.stamp.MustResolve()) {
    r.member = MOD_ResolveModel(ARENA_C_MemberModel);
    r.fight = MOD_ResolveFunction(ARENA_C_FightKey);
    r.idle = MOD_ResolveFunction(ARENA_C_IdleKey);
    r.onRemoved = MOD_ResolveFunction(ARENA_C_OnRemovedKey);
  }
  return r;
}

// Tells whether the object runs the member model; it says nothing about being enrolled in this
// arena.
bool IsMember(OBJ_tdst_GameObject* o) {
  AI_tdst_Model* m = References().member;
  return o && m && AI_EvalFunc_AIHasModel_C(o, m);
}

// A light view that owns nothing: the manager and its variable block. Test it as a bool first,
// because the accessors read through v without checking it.
struct Arena {
  OBJ_tdst_GameObject* o;
  u8* v;
  explicit operator bool() const { return v != nullptr; }
  i32 I(u32 at) const { return MOD_GetInt(v, at); }
  void Set(u32 at, i32 x) const { MOD_SetInt(v, at, x); }
  // Gives a reference into the variable block, so assigning to it changes the manager's state. The
  // offset is in bytes and i counts words; neither is checked against the table's length.
  u32& Word(u32 at, i32 i) const { return *reinterpret_cast<u32*>(v + at + 4 * static_cast<u32>(i)); }
  OBJ_tdst_GameObject* Obj(u32 at, i32 i = 0) const { return MOD_Object(Word(at, i)); }
  // The member slots, never more than the variables hold.
  i32 Capacity() const {
    // The stored number is kept within 0 and ARENA_C_NbSlots, so loops up to Capacity stay inside
    // the slot tables even if the variable holds something else.
    const i32 n = I(ARENA_C_Capacity);
    return n < 0 ? 0 : n > ARENA_C_NbSlots ? ARENA_C_NbSlots : n;
  }
  i32 MaxEngaged() const {
    // Limited from above only; a zero or negative limit is passed on as it is.
    const i32 n = I(ARENA_C_MaxEngaged);
    return n > ARENA_C_NbSlots ? ARENA_C_NbSlots : n;
  }
  Vec PlaceOffset() const {
    Vec x;
    MOD_GetVector(v, ARENA_C_PlaceOffset, &x);
    return x;
  }
  void ClearPlaces() const {
    for (i32 i = 0; i < ARENA_C_NbPlaces; ++i) Word(ARENA_C_PlaceHolders, i) = 0;
  }
};

// Used by the procedures that switch to the manager with a frame. The table routines use Current
// instead, as they already run on the manager.
Arena Of(const MOD_ProcFrame& frame) { return Arena{frame.Object(), Arena_Manager_Vars(frame.Instance())}; }
Arena Current() { return Arena{AI_gpst_CurrentGameObject, Arena_Manager_Vars(AI_gpst_CurrentInstance)}; }

void Order(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* member, float order) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = manager;
  m.i_Id = kOrderId;
  m.i_Type = kOrderType;
  m.f_Float1 = order;
  AI_EvalFunc_MSGSend_C(member, &m);
}

// Also used for object words, which are four bytes like an integer.
void SetMemberInt(OBJ_tdst_GameObject* member, u32 at, i32 value) {
  MOD_WriteOtherVar(plat::PtrToWord(member), at, &value, 4);
}
void SetMemberFloat(OBJ_tdst_GameObject* member, u32 at, float value) {
  MOD_WriteOtherVar(plat::PtrToWord(member), at, &value, 4);
}
// The member's object at the position cleared when it holds the manager.
void ForgetIfHeld(OBJ_tdst_GameObject* member, u32 at, OBJ_tdst_GameObject* manager) {
  // The field is cleared just when it could be read and names this manager, so a member tied to
  // another manager keeps that link.
  u32 word = 0;
  if (MOD_ReadOtherVar(plat::PtrToWord(member), at, &word, 4) && MOD_Object(word) == manager) SetMemberInt(member, at, 0);
}

// An exact comparison: a zero offset is taken to mean that no place offset has been set.
bool Zero(const Vec& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Place holder i: claimed by the member when empty; true when it holds it.
bool HoldsPlace(const Arena& a, i32 i, OBJ_tdst_GameObject* member) {
  // Asking is also claiming: the first member to ask takes an empty place and keeps it until the
  // places are cleared or it is removed.
  if (!a.Word(ARENA_C_PlaceHolders, i)) a.Word(ARENA_C_PlaceHolders, i) = plat::PtrToWord(member);
  return a.Obj(ARENA_C_PlaceHolders, i) == MOD_Object(plat::PtrToWord(member));
}

// Gives the origin when there is no hero.
Vec HeroPosition(const Arena& a) {
  Vec p{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* hero = a.Obj(ARENA_C_Hero)) AI_EvalFunc_OBJGetPosition_C(hero, &p);
  return p;
}

}  // namespace

const MOD_tdst_Model ARENA_gst_Model = {"Arena_Manager", kLayout.data(), kNbLayout};

u8* Arena_Manager_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(ARENA_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Procedures

void Arena_Manager_GiveOrders(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  const Arena a = Of(frame);
  if (!a) return;
  // Members are served in slot order. With a limit of 2 and five members able to fight, the first
  // two get 1.0 and enter the engaged table, and the other three get 3.0.
  float order = kAttack;
  i32 count = 0;
  for (i32 i = 0; i < a.Capacity(); ++i) {
    // The table is cleared and refilled in one pass. This works because count is at most i, so an
    // entry already written is not cleared by a later step.
    a.Word(ARENA_C_Engaged, i) = 0;
    OBJ_tdst_GameObject* m = a.Obj(ARENA_C_Members, i);
    if (!m) continue;
    i32 state = 0;
    MOD_ReadOtherVar(plat::PtrToWord(m), ARENA_C_MemberState, &state, 4);
    if (state == kStateLeaving || state == kStateGone) continue;
    // A member in state 3 gets no message but can still take an engaged place below.
    if (state != kStateNoOrder) Order(a.o, m, order);
    if (order == kAttack) {
      a.Word(ARENA_C_Engaged, count) = plat::PtrToWord(m);
      ++count;
      // The limit is tested after counting, so one member is engaged even when the limit is zero
      // or less.
      if (count >= a.MaxEngaged()) order = kStandBy;
    }
  }
  *out = count;
}

// Orders every enrolled member to stand by, not just the engaged ones. They stay enrolled, so a
// later round of orders can engage them again.
void Arena_Manager_StandDown(OBJ_tdst_GameObject* manager) {
  MOD_ProcFrame frame(manager);
  const Arena a = Of(frame);
  if (!a) return;
  a.Set(ARENA_C_EngagedCount, 0);
  for (i32 i = 0; i < a.Capacity(); ++i) {
    a.Word(ARENA_C_Engaged, i) = 0;
    if (OBJ_tdst_GameObject* m = a.Obj(ARENA_C_Members, i)) Order(a.o, m, kStandBy);
  }
}

// Being in one zone is enough. A disabled manager answers 0 wherever the hero is, and empty zone
// entries are skipped.
void Arena_Manager_IsHeroInArena(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  const Arena a = Of(frame);
  if (!a || !a.I(ARENA_C_Enabled)) return;
  OBJ_tdst_GameObject* hero = a.Obj(ARENA_C_Hero);
  if (!hero) return;
  for (i32 i = 0; i < ARENA_C_NbZones; ++i)
    if (OBJ_tdst_GameObject* zone = a.Obj(ARENA_C_Zones, i))
      if (AI_EvalFunc_COLIsInBVOf_C(hero, zone)) {
        *out = 1;
        return;
      }
}

// Type 525 takes the sender out and leaves the answer at 0. Type 526 enrols the message's object
// and answers 1, even if that object is not of the member model or no slot is left.
void Arena_Manager_Join(OBJ_tdst_GameObject* manager, i32* out, const AI_tdst_Message* message) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  const Arena a = Of(frame);
  if (!a || message->i_Id != 2) return;
  if (!a.Word(ARENA_C_Hero, 0)) a.Word(ARENA_C_Hero, 0) = plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0));
  OBJ_tdst_GameObject* sender = message->pst_Sender.get();
  if (message->i_Type == 525) {
    i32 removed = 0;
    Arena_Manager_RemoveMember(a.o, &removed, sender, 1);
    return;
  }
  if (message->i_Type != 526) return;
  *out = 1;
  // The sender of the latest enrolment becomes the spawner that is told about removed members.
  a.Word(ARENA_C_Spawner, 0) = plat::PtrToWord(sender);
  OBJ_tdst_GameObject* joining = message->pst_Object.get();
  if (!IsMember(joining)) return;
  // The count doubles as the next slot to fill. Arena_Manager_RemoveMember empties a slot without
  // lowering it, so an emptied slot is not the next one given out.
  const i32 slot = a.I(ARENA_C_MemberCount);
  if (slot >= 0 && slot < a.Capacity()) {
    a.Word(ARENA_C_Members, slot) = plat::PtrToWord(joining);
    SetMemberInt(joining, ARENA_C_MemberFlagAt, a.I(ARENA_C_MemberFlag));
    SetMemberInt(joining, ARENA_C_MemberManager, static_cast<i32>(plat::PtrToWord(a.o)));
    SetMemberInt(joining, ARENA_C_MemberSlotValue, static_cast<i32>(a.Word(ARENA_C_SlotValues, slot)));
    if (a.I(ARENA_C_MemberFlag)) {
      SetMemberFloat(joining, ARENA_C_MemberFloatA, 10.0f);
      SetMemberFloat(joining, ARENA_C_MemberFloatB, 10.0f);
    }
    a.Set(ARENA_C_MemberCount, slot + 1);
  } else {
    // No slot left: the object's links to this manager are cleared so that it does not go on
    // pointing to an arena it is not enrolled in.
    ForgetIfHeld(joining, ARENA_C_MemberLink, a.o);
    ForgetIfHeld(joining, ARENA_C_MemberManager, a.o);
  }
  // Idle starts only on an empty track, so a member joining during a fight does not interrupt it.
  if (!frame.Instance()->apst_Tracks[kFightTrack].get()) AI_EvalFunc_AITrackChange_C(kFightTrack, References().idle);
}

// Clears the member from the engaged, member and place tables, then tells the spawner and the
// member itself. The answer is 1 when it was found in one of the first two; the spawner is told in
// either case.
void Arena_Manager_RemoveMember(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* member, i32 flag) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  const Arena a = Of(frame);
  OBJ_tdst_GameObject* m = MOD_Object(plat::PtrToWord(member));
  if (!a || !m) return;
  for (i32 i = 0; i < a.Capacity(); ++i) {
    // The scan goes on after a match because the same object can be in both tables, usually at
    // different indices.
    if (a.Obj(ARENA_C_Engaged, i) == m) {
      a.Word(ARENA_C_Engaged, i) = 0;
      a.Set(ARENA_C_EngagedCount, a.I(ARENA_C_EngagedCount) - 1);
      *out = 1;
    }
    if (a.Obj(ARENA_C_Members, i) == m) {
      a.Word(ARENA_C_Members, i) = 0;
      *out = 1;
    }
  }
  for (i32 i = 0; i < ARENA_C_NbPlaces; ++i)
    if (a.Obj(ARENA_C_PlaceHolders, i) == m) a.Word(ARENA_C_PlaceHolders, i) = 0;
  if (OBJ_tdst_GameObject* spawner = a.Obj(ARENA_C_Spawner)) Spawner_ChildActorKilled(spawner, m);
  if (IsMember(m)) {
    SandBird_fn_ForgetOwner(m, a.o);
    SandBird_fn_FallOnRelease(m, flag);
  }
}

void Arena_Manager_ReleaseAll(OBJ_tdst_GameObject* manager) {
  MOD_ProcFrame frame(manager);
  const Arena a = Of(frame);
  if (!a) return;
  a.Set(ARENA_C_EngagedCount, 0);
  a.Set(ARENA_C_MemberCount, 0);
  i32 removed = 0;
  for (i32 i = 0; i < a.Capacity(); ++i) {
    // This call already clears the object from all the tables, so the two checks that follow find
    // just those objects that were not enrolled as members.
    if (OBJ_tdst_GameObject* m = a.Obj(ARENA_C_Members, i)) Arena_Manager_RemoveMember(a.o, &removed, m, 0);
    a.Word(ARENA_C_Members, i) = 0;
    if (OBJ_tdst_GameObject* e = a.Obj(ARENA_C_Engaged, i)) Arena_Manager_RemoveMember(a.o, &removed, e, 0);
    a.Word(ARENA_C_Engaged, i) = 0;
    // The place table has its own length, so the slot index must be checked before it is used
    // there.
    if (i < ARENA_C_NbPlaces) {
      if (OBJ_tdst_GameObject* p = a.Obj(ARENA_C_PlaceHolders, i)) Arena_Manager_RemoveMember(a.o, &removed, p, 0);
      a.Word(ARENA_C_PlaceHolders, i) = 0;
    }
  }
}

void Arena_Manager_IsFightMessage(OBJ_tdst_GameObject* manager, i32* out, const AI_tdst_Message* message) {
  MOD_ProcFrame frame(manager);
  *out = message->i_Type == 2 || message->i_Type == 3 ? 1 : 0;
}

void Arena_Manager_GetSinglePlace(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* member) {
  MOD_ProcFrame frame(manager);
  *out = Vec{0.0f, 0.0f, 0.0f};
  const Arena a = Of(frame);
  if (!a) return;
  const Vec offset = a.PlaceOffset();
  // The offset is tested first so that a member does not claim the place when there is no position
  // to give. With the hero at (10, 0, 0) and an offset of (1, 0, 0), the answer is (14, 0, 2).
  if (Zero(offset) || !HoldsPlace(a, 0, member)) return;
  *out = Add(Add(HeroPosition(a), Scale(offset, 4.0f)), Vec{0.0f, 0.0f, 2.0f});
}

void Arena_Manager_GetFormationPlace(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                     OBJ_tdst_GameObject* member) {
  MOD_ProcFrame frame(manager);
  *out = Vec{0.0f, 0.0f, 0.0f};
  const Arena a = Of(frame);
  OBJ_tdst_GameObject* hero = a ? a.Obj(ARENA_C_Hero) : nullptr;
  if (!hero) return;
  // Stays 0 if the hero's variable cannot be read, which leads to the single place built from the
  // stored offset.
  i32 behaviour = 0;
  MOD_ReadOtherVar(plat::PtrToWord(hero), ARENA_C_HeroBehaviour, &behaviour, 4);
  Vec sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  Vec base;
  float turn = 0.0f;
  i32 places = 1;
  if (behaviour == 7 || behaviour == 8) {
    // A negative scale puts the first place behind the hero; the other two follow at an eighth of
    // a turn each.
    base = Add(Scale(sight, -4.0f), Vec{0.0f, 0.0f, 0.8f}), turn = kPi / 4.0f, places = 3;
  } else if (behaviour == 9) {
    base = Add(Scale(sight, -4.0f), Vec{0.0f, 0.0f, 1.5f}), turn = kPi / 4.0f, places = 3;
  } else if (behaviour == 15) {
    // Four places a quarter turn apart surround the hero, the first one in front.
    base = Add(Scale(sight, 4.0f), Vec{0.0f, 0.0f, 1.2f}), turn = kPi / 2.0f, places = 4;
  } else {
    const Vec offset = a.PlaceOffset();
    if (Zero(offset)) return;
    base = Add(Scale(offset, 4.0f), Vec{0.0f, 0.0f, 1.5f});
  }
  // The first place that is free or already held by this member wins, and its position is measured
  // from where the hero is now. If others hold them all, the answer stays the zero vector. The
  // number of places must not exceed ARENA_C_NbPlaces, as HoldsPlace does not check the index.
  for (i32 i = 0; i < places; ++i) {
    if (HoldsPlace(a, i, member)) {
      *out = Add(HeroPosition(a), base);
      return;
    }
    Vec axis{0.0f, 0.0f, 1.0f}, turned;
    // Turning about the vertical axis keeps the height. The base turns once per place refused, so
    // the third place of a quarter-turn formation is half a turn from the first.
    AI_EvalFunc_MATHVecRotate_C(&base, &axis, turn, &turned);
    base = turned;
  }
}

// ---------------------------------------------------------------------------
// Table routines

int Arena_Manager_Setup() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // The manager is passed as both objects of the reflex, so the routine is tied to the manager's
  // own removal event.
  AI_EvalFunc_AIReflexAdd_C(self, self, kRemovalEvent, References().onRemoved);
  return MOD_C_Done;
}

int Arena_Manager_HandleMessages() {
  const Arena a = Current();
  if (!a) return MOD_C_Done;
  // The result of each message is dropped here; it matters just to callers that use the procedures
  // directly.
  MOD_ForEachMessage(a.o, [&](const AI_tdst_Message& m) {
    i32 result = 0;
    switch (m.i_Id) {
      case 2:
        Arena_Manager_Join(a.o, &result, &m);
        break;
      case 7:
        Arena_Manager_IsFightMessage(a.o, &result, &m);
        break;
      case 107:
        a.Set(ARENA_C_Enabled, 1);
        break;
      case 110:
        AIC_ReportError("Arena_Manager", m.pst_Sender.get());
        break;
      case 111:
        // Members are released before the track stops, so no fight routine is left running on an
        // emptied arena.
        Arena_Manager_ReleaseAll(a.o);
        AI_EvalFunc_AITrackStop_C(kFightTrack);
        break;
      default:
        break;
    }
  });
  // Read again on each run, after the messages, so the hero kept here follows a change of the
  // actor in slot 0.
  a.Word(ARENA_C_Hero, 0) = plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0));
  return MOD_C_Done;
}

int Arena_Manager_Idle() {
  const Arena a = Current();
  // Limits the zone tests and orders to the frames the timer lets through.
  if (!a || !AI_EvalFunc_AIEvery11Frames_C(a.o) || !a.I(ARENA_C_Enabled)) return MOD_C_Done;
  i32 inside = 0;
  Arena_Manager_IsHeroInArena(a.o, &inside);
  if (!inside) return MOD_C_Done;
  i32 count = 0;
  Arena_Manager_GiveOrders(a.o, &count);
  // Arena_Manager_GiveOrders fills the table but returns the count, so the caller must store it.
  // The old place claims are then dropped, so the new attackers can claim afresh.
  a.Set(ARENA_C_EngagedCount, count);
  a.ClearPlaces();
  // With nobody able to fight the track stops, and the next member to enrol starts idle again.
  if (count)
    AI_EvalFunc_AITrackChange_C(kFightTrack, References().fight);
  else
    AI_EvalFunc_AITrackStop_C(kFightTrack);
  return MOD_C_Done;
}

int Arena_Manager_Fight() {
  const Arena a = Current();
  if (!a || !AI_EvalFunc_AIEvery11Frames_C(a.o) || !a.I(ARENA_C_Enabled)) return MOD_C_Done;
  // Runs when a removal has left fewer attackers than the limit. The orders are given anew to all
  // members, so the whole engaged table is rebuilt, not just the missing entry.
  if (a.I(ARENA_C_EngagedCount) < a.I(ARENA_C_MaxEngaged)) {
    i32 count = 0;
    Arena_Manager_GiveOrders(a.o, &count);
    a.Set(ARENA_C_EngagedCount, count);
    if (!count) AI_EvalFunc_AITrackStop_C(kFightTrack);
  }
  i32 inside = 0;
  Arena_Manager_IsHeroInArena(a.o, &inside);
  // Checked even when the attackers are complete, since the hero can leave at any time. Standing
  // down and clearing the claims leaves idle a clean start.
  if (!inside) {
    Arena_Manager_StandDown(a.o);
    a.ClearPlaces();
    AI_EvalFunc_AITrackChange_C(kFightTrack, References().idle);
  }
  return MOD_C_Done;
}

int Arena_Manager_OnRemoved() {
  const Arena a = Current();
  if (!a) return MOD_C_Done;
  // Goes through the member table alone and empties each slot as it goes. Members are released
  // with flag 0, as in Arena_Manager_ReleaseAll.
  for (i32 i = 0; i < a.Capacity(); ++i) {
    OBJ_tdst_GameObject* m = a.Obj(ARENA_C_Members, i);
    if (!m) continue;
    if (OBJ_tdst_GameObject* spawner = a.Obj(ARENA_C_Spawner)) Spawner_ChildActorKilled(spawner, m);
    if (IsMember(m)) {
      SandBird_fn_ForgetOwner(m, a.o);
      SandBird_fn_FallOnRelease(m, 0);
    } else {
      // An enrolled object that no longer matches the member model cannot be given the member
      // calls, so it is reported instead.
      AIC_ReportError("Arena_Manager", m);
    }
    a.Word(ARENA_C_Members, i) = 0;
  }
  return MOD_C_Done;
}
