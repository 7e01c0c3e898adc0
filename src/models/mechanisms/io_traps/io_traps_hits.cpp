// The traps' hits: arming the hit zones, finding the actors in the trap's zone
// or touching its weapon parts, the two-slot hit memory and the hit message.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_traps/io_traps.h"
#include "models/mechanisms/io_traps/io_traps_refs.h"

using namespace iotraps;

namespace {

// An object counts as an actor when its tag for zone 2 shares at least one bit with 0x43, that is
// bit 0, 1 or 6. kHitBit is a mask, bit 3, not a bit number.
constexpr i32 kHitZone = 3, kActorZone = 2, kActorTags = 0x43, kHitBit = 8;

// The query receives this struct as raw bytes through Array(), so the count word must stay first
// with the object words directly behind it. The count starts at the capacity, so a list needs a
// fresh start before each query.
struct QueryList {
  u32 ul_Count = IOTRAPS_C_QueryCapacity;
  u32 aul_Objects[IOTRAPS_C_QueryCapacity] = {};
  u8* Array() { return reinterpret_cast<u8*>(this); }
};

// Squared horizontal distance from the hero within which a trap detects.
float HeroLimit(i32 kind) {
  // The limits are squares, to be compared without a root: 9 means 3 units and the default 100
  // means 10.
  switch (kind) {
    case 1:
    case 9: return 4.0f;
    case 5: return 9.0f;
    case 8: return 16.0f;
    default: return 100.0f;
  }
}

template <class F>
void ForEachSetPart(const u8* v, F&& f) {
  // Slots that resolve to no object are skipped, yet i stays the slot number and is not a running
  // count of the parts found.
  for (i32 i = 0; i < IOTRAPS_C_NbParts; ++i)
    if (OBJ_tdst_GameObject* part = MOD_Object(MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_Parts, i)))) f(i, part);
}

void SetArmed(OBJ_tdst_GameObject* trap, bool on) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  // One of the two masks is always 0: arming passes set 8 and clear 0, disarming set 0 and clear
  // 8, so the other zone bits are not named in either call.
  const i32 set = on ? kHitBit : 0, clear = on ? 0 : kHitBit;
  AI_EvalFunc_COLSetZDEActivation_C(trap, set, clear);
  ForEachSetPart(v, [&](i32, OBJ_tdst_GameObject* part) { AI_EvalFunc_COLSetZDEActivation_C(part, set, clear); });
  // Both flags are written together, after the trap and its parts have been switched, so they
  // agree when this returns.
  MOD_SetInt(v, IOTRAPS_C_Armed, on ? 1 : 0);
  MOD_SetInt(v, IOTRAPS_C_ArmedApplied, on ? 1 : 0);
}

bool IsActor(OBJ_tdst_GameObject* o) { return (AI_EvalFunc_COLZDEGetTag_C(o, kActorZone) & kActorTags) != 0; }

// The actors among the n found objects, in list order, hit by the hitter
// unless remembered; with grab each becomes the trap's child first.
void HitFound(OBJ_tdst_GameObject* trap, QueryList& list, i32 n, OBJ_tdst_GameObject* hitter, bool grab) {
  // The bound on the capacity keeps the loop inside the list even if n is larger; with n at 0 or
  // below nothing happens.
  for (i32 i = 0; i < n && i < IOTRAPS_C_QueryCapacity; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(list.aul_Objects[i]);
    if (!o) {
      AIC_ReportError("", trap);
      continue;
    }
    if (!IsActor(o)) continue;
    // Attaching comes before the memory check, so an actor that is already remembered is attached
    // again although it gets no second hit.
    if (grab) AI_EvalFunc_OBJSetFather_C(o, trap);
    // Preset to 0 because IO_Traps_fn_RememberHitActor leaves it unwritten when the trap's
    // variables do not bind; then no hit is sent.
    i32 stored = 0;
    IO_Traps_fn_RememberHitActor(trap, &stored, o);
    if (stored) IO_Traps_fn_SendHit(trap, o, hitter);
  }
}

}  // namespace

void IO_Traps_fn_ArmHitZones(OBJ_tdst_GameObject* trap) { SetArmed(trap, true); }
void IO_Traps_fn_DisarmHitZones(OBJ_tdst_GameObject* trap) { SetArmed(trap, false); }

// Works in two stages behind a distance gate: first the trap's own zone, then each weapon part,
// but only if the first query found nothing at all. The armed flag is not read here.
void IO_Traps_fn_DetectHits(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* hero = MOD_Object(Resolved().hero);
  const MATH_tdst_Vector h = PositionOf(hero), t = PositionOf(trap);
  const float dx = h.x - t.x, dy = h.y - t.y, dz = h.z - t.z;
  // Both tests are strict, so the limit itself is outside. For kind 5, offsets of 2 and 2 give 8 <
  // 9 and pass, while 3 and 0 give 9 and return. Height is tested apart and must differ by less
  // than 10.
  if (!(dx * dx + dy * dy < HeroLimit(MOD_GetInt(v, IOTRAPS_C_TrapKind))) || !(std::fabs(dz) < 10.0f)) return;
  QueryList own;
  const i32 found = AI_EvalFunc_COLQueryObjects_C(trap, own.Array(), kHitZone, 2, 3, 0, 1);
  // The count covers objects of every sort, so a found object that is no actor also keeps the
  // parts from being queried.
  if (found > 0) {
    HitFound(trap, own, found, trap, false);
    return;
  }
  const bool grab = MOD_GetInt(v, IOTRAPS_C_GrabVictims) != 0;
  ForEachSetPart(v, [&](i32, OBJ_tdst_GameObject* part) {
    // Each part gets a new list, so its count is back at the capacity. An actor stored in the
    // memory through one part is not hit again through the next.
    QueryList list;
    const i32 n = AI_EvalFunc_COLQueryObjects_C(part, list.Array(), kHitZone, 2, -1, 0, 0);
    // The trap stays owner of the memory and sender of the message; the part is passed only as the
    // hitter, from which most kinds take the hit position.
    HitFound(trap, list, n, part, grab);
  });
}

// Answers whether the actor is to be hit: 0 when a slot already holds it, 1 when it has just been
// stored. Searching all slots before taking a free one keeps an actor from filling two.
void IO_Traps_fn_RememberHitActor(OBJ_tdst_GameObject* trap, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  if (!actor) AIC_ReportError("Invalid Actor", trap);
  const u32 word = plat::PtrToWord(actor);
  for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i) {
    // The test against 0 keeps a free slot from matching a null actor.
    if (MOD_Object(MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i))) == actor &&
        MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i)) != 0) {
      *out = 0;
      return;
    }
  }
  // A null actor never takes a slot, since its word would read as free.
  if (!actor) {
    // Looked for as 0: a free slot holds 0.
    for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i)
      if (MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i)) == 0) {
        *out = 0;
        return;
      }
  }
  for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i) {
    if (MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i)) == 0) {
      MOD_SetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i), word);
      // The time goes in the same index as the actor; IO_Traps_fn_ExpireHitActors measures the age
      // of the slot from it.
      MOD_SetFloat(v, ElementAt(IOTRAPS_C_HitTimes, i), AI_EvalFunc_TIMEGet_C());
      *out = 1;
      return;
    }
  }
  // With the slots full the actor is not stored, but the answer is still 1, so the hit goes out.
  AIC_ReportError("No more place in the array", trap);
  *out = 1;
}

// Empties the slots whatever their age. IO_Traps_fn_ReleaseHeldActors finds its actors through
// these slots, so it has to run before this if held actors are to be let go.
void IO_Traps_fn_ForgetHitActors(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i) {
    MOD_SetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i), 0);
    MOD_SetFloat(v, ElementAt(IOTRAPS_C_HitTimes, i), 0.0f);
  }
}

void IO_Traps_fn_ExpireHitActors(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const float memory = MOD_GetFloat(v, IOTRAPS_C_HitMemoryTime);
  for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i) {
    // Free slots go through the same test; clearing them again changes nothing. An actor whose
    // slot is cleared counts as new at the next touch and can be hit again.
    if (AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, ElementAt(IOTRAPS_C_HitTimes, i)), memory)) {
      MOD_SetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i), 0);
      MOD_SetFloat(v, ElementAt(IOTRAPS_C_HitTimes, i), 0.0f);
    }
  }
}

namespace {

// The hit message of the trap's kind, the hitter being the trap itself or
// the weapon part that touched.
void BuildHit(OBJ_tdst_GameObject* trap, u8* v, AI_tdst_Message& m, OBJ_tdst_GameObject* hitter) {
  AI_EvalFunc_MSGClear_C(&m);
  m.pst_Sender = trap;
  m.pst_Object = hitter;
  const i32 kind = MOD_GetInt(v, IOTRAPS_C_TrapKind);
  auto axis = [](OBJ_tdst_GameObject* o, float sign) {
    MATH_tdst_Vector x{0, 0, 0};
    AI_EvalFunc_OBJGetHorizontal_C(o, &x);
    return MATH_tdst_Vector{sign * x.x, sign * x.y, sign * x.z};
  };
  // A kind without a case below keeps these zeros, and its message is still filled in with no
  // damage and no direction.
  float damage = 0.0f;
  MATH_tdst_Vector position{0, 0, 0}, direction{0, 0, 0};
  switch (kind) {
    case 1:
    case 8:
    case 9:
      damage = kind == 8 ? 50.0f : 30.0f;
      position = PositionOf(trap);
      direction = SightOf(trap);
      break;
    case 3:
      damage = 40.0f;
      position = PositionOf(hitter);
      // The part in slot 0 hits along the trap's horizontal axis, any other hitter against it.
      direction = axis(trap, MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_Parts, 0)) == plat::PtrToWord(hitter) ? 1.0f
                                                                                                        : -1.0f);
      break;
    case 4: {
      damage = 50.0f;
      position = PositionOf(hitter);
      const float frame0 = AI_EvalFunc_ANIGetLayerFrame_C(trap, 0);
      // Integer division: with 25 frames half is 12, so frame 12 still gives the positive axis and
      // 12.5 the reversed one.
      const i32 half = AI_EvalFunc_ANIGetLayerFrameCount_C(trap, 0) / 2;
      direction = axis(hitter, frame0 > static_cast<float>(half) ? -1.0f : 1.0f);
      break;
    }
    case 5:
      damage = 20.0f;
      position = PositionOf(hitter);
      direction = SightOf(hitter);
      break;
    case 6:
      damage = 75.0f;
      position = PositionOf(hitter);
      direction = axis(hitter, 1.0f);
      // Stored in the trap's variables before the type is computed below, which reads it back. The
      // other kinds use whatever side is already stored.
      MOD_SetInt(v, IOTRAPS_C_HitSide, MOD_GetInt(v, IOTRAPS_C_DirectionB) != 0 ? 1 : 2);
      break;
    default: break;
  }
  m.st_Vector1 = position;
  m.st_Vector2 = direction;
  m.f_Float1 = damage;
  m.f_Float2 = 0.0f;
  // Packs type and side into one number: hit type 2 with side 1 gives 1 + 32 + 4096 * 513 =
  // 2101281. The added 512 keeps the side part from going negative for sides down to -512.
  const u32 type = 1u + 16u * static_cast<u32>(MOD_GetInt(v, IOTRAPS_C_HitType)) +
                   4096u * static_cast<u32>(MOD_GetInt(v, IOTRAPS_C_HitSide) + 512);
  m.i_Type = static_cast<i32>(type);
  m.i_Value = kind == 3 || kind == 8 ? MOD_GetInt(v, IOTRAPS_C_HitValue) : 0;
  m.i_Id = 1;
}

}  // namespace

// The message is built even without a victim, so a kind 6 trap still updates its stored hit side;
// only the sending is skipped.
void IO_Traps_fn_SendHit(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* victim, OBJ_tdst_GameObject* hitter) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  AI_tdst_Message m;
  BuildHit(trap, v, m, hitter);
  if (victim) AI_EvalFunc_MSGSend_C(victim, &m);
}

// An actor standing in the trap gets the trap's own hit; an object that runs
// no trap leaves the message as it was.
void Trap_fn_BuildHurtMessage(OBJ_tdst_GameObject* trap, AI_tdst_Message* out, OBJ_tdst_GameObject* actor) {
  // Logged ahead of the checks, so calls that end up doing nothing appear in the log too.
  MOD_LogCall("Trap_fn_BuildHurtMessage %u %u", plat::PtrToWord(trap), plat::PtrToWord(actor));
  if (!out) return;
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  BuildHit(trap, v, *out, trap);
}

// Detaches the remembered actors whose father is the trap or one of its parts; an actor attached
// to something else keeps its father. The memory slots are left as they are.
void IO_Traps_fn_ReleaseHeldActors(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOTRAPS_C_NbHitSlots; ++i) {
    OBJ_tdst_GameObject* actor = MOD_Object(MOD_GetObjectWord(v, ElementAt(IOTRAPS_C_HitActors, i)));
    if (!actor) continue;
    OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(actor);
    if (!father) continue;
    bool ours = father == trap;
    // The walk over the parts cannot stop early, so the result is accumulated and a match is never
    // overwritten by a later part.
    ForEachSetPart(v, [&](i32, OBJ_tdst_GameObject* part) { ours = ours || father == part; });
    if (ours) AI_EvalFunc_OBJDetachFather_C(actor);
  }
}
