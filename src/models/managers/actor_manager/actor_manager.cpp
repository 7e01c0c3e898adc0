// The actor registry: its variables, its table routines (initialisation,
// start, message loop, timed wait, removal) and its procedures.
#include "models/managers/actor_manager/actor_manager.h"

#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/mechanisms/io_traps/io_traps.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace ActorManagerVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// The byte positions leave room for array headers: a_ActorCount at 220 takes 4 + 3 x 4 = 16 bytes
// and ends at 236, where f_WaitDelay starts; a_InactiveActors at 240 takes 8 + 150 x 4 = 608 and
// ends at 848, where k_FactoryKey starts. Moving one entry means moving its constant in the header
// as well.
const MOD_tdst_VarLayout kLayout[] = {
    {f_WaitStart, K::Float, K::Float, {}, "f_WaitStart"},
    {i_Flags, K::Int, K::Int, {}, "i_Flags"},
    {a_ActorCount, K::Array1, K::Int, {3}, "a_ActorCount"},
    {f_WaitDelay, K::Float, K::Float, {}, "f_WaitDelay"},
    {a_InactiveActors, K::Array2, K::Object, {3, 50}, "a_InactiveActors"},
    {k_FactoryKey, K::Int, K::Int, {}, "k_FactoryKey"},
    {a_Actors, K::Array2, K::Object, {3, 50}, "a_Actors"},
    {a_InactiveCount, K::Array1, K::Int, {3}, "a_InactiveCount"},
};

constexpr u32 kRegistryKey = 0x080003b6u;
constexpr u32 kActorListKey = 0x08002717u;
constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kSandManModel = 0x320007afu;
constexpr u32 kSandBirdModel = 0x33000908u;
constexpr u32 kReadMessagesKey = 0x080003acu;
constexpr u32 kWaitKey = 0x32000868u;
constexpr u32 kOnRemoveKey = 0x32002fa0u;
// Byte positions inside other objects' variables: the first two belong to the game state,
// kHeroTarget to object 1. They must follow those models' layouts, not the table above.
constexpr u32 kGameStateHasRegistry = 292;
constexpr u32 kGameStateMode = 232;
constexpr u32 kHeroTarget = 860;
constexpr i32 kSlots = ACTORMANAGER_C_Slots;
constexpr float kEyeHeight = 1.2f;
constexpr float kTwoPi = 6.283185f;
// Masks over the interaction state: 0x44 is bits 2 and 6, 0x46 adds bit 1 (the 0x02 tested on its
// own below), and 0x1c6 adds bits 7 and 8 to that.
constexpr i32 kNotTarget = 0x44, kNotTargetOrBusy = 0x46, kNotForContext4 = 0x1c6;

struct Refs {
  u32 registry, actorList, gameState;
  AI_tdst_Model *sandMan, *sandBird;
  AI_tdst_Function *readMessages, *wait, *onRemove;
};
// Resolves the keys on the first need and again whenever the stamp asks for it, so callers should
// fetch the references anew in each procedure and not keep them. Objects are held as words and
// still pass through MOD_Object at use.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.registry = MOD_ResolveObject(kRegistryKey);
    s_refs.actorList = MOD_ResolveObject(kActorListKey);
    s_refs.gameState = MOD_ResolveObject(kGameStateKey);
    s_refs.sandMan = MOD_ResolveModel(kSandManModel);
    s_refs.sandBird = MOD_ResolveModel(kSandBirdModel);
    s_refs.readMessages = MOD_ResolveFunction(kReadMessagesKey);
    s_refs.wait = MOD_ResolveFunction(kWaitKey);
    s_refs.onRemove = MOD_ResolveFunction(kOnRemoveKey);
  }
  return s_refs;
}

u32 W(const void* o) { return plat::PtrToWord(o); }

// The registry's lists, read and written through the array addressing; a
// group outside 0..2 never reaches them.
class Lists {
 public:
  // The accessors do not check the group or the index; each procedure must reject a bad group
  // before it gets here.
  explicit Lists(u8* vars) : v_(vars) {}
  // Clamping on read keeps every loop bounded by a count inside the 50 slots, even when the stored
  // number is not.
  i32 Count(i32 g) const { return Clamp(MOD_GetInt(v_, a_ActorCount + 4 + 4 * static_cast<u32>(g))); }
  void SetCount(i32 g, i32 n) { MOD_SetInt(v_, a_ActorCount + 4 + 4 * static_cast<u32>(g), n); }
  i32 InactiveCount(i32 g) const { return Clamp(MOD_GetInt(v_, a_InactiveCount + 4 + 4 * static_cast<u32>(g))); }
  void SetInactiveCount(i32 g, i32 n) { MOD_SetInt(v_, a_InactiveCount + 4 + 4 * static_cast<u32>(g), n); }
  // Gives the raw word, 0 for an empty slot; callers resolve it with MOD_Object before use.
  u32 Slot(i32 g, i32 i) const { return MOD_GetObjectWord(v_, At(a_Actors, g, i)); }
  void SetSlot(i32 g, i32 i, u32 w) { MOD_SetObjectWord(v_, At(a_Actors, g, i), w); }
  u32 Inactive(i32 g, i32 i) const { return MOD_GetObjectWord(v_, At(a_InactiveActors, g, i)); }
  void SetInactive(i32 g, i32 i, u32 w) { MOD_SetObjectWord(v_, At(a_InactiveActors, g, i), w); }

 private:
  // A count from data read inside 0..50.
  static i32 Clamp(i32 n) { return n < 0 ? 0 : (n > kSlots ? kSlots : n); }
  // Skips two header words, then goes row by row: group 1, slot 3 is element 3 + 1 x 50 = 53, at 8
  // + 212 = 220 bytes past the array's position.
  static u32 At(u32 array, i32 g, i32 i) { return array + 8 + 4 * static_cast<u32>(i + g * kSlots); }
  u8* v_;
};

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(ACTORMANAGER_gst_Model, instance); }

void Report(const char* text) { AI_ModelErrorReport(text); }

V PositionOf(OBJ_tdst_GameObject* o) {
  // A null object is placed at the origin, so callers test for null first when that would matter.
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Normalised(const V& v) {
  const float n = std::sqrt(Dot(v, v));
  // A zero vector stays zero instead of being divided by zero.
  return n > 0.0f ? V{v.x / n, v.y / n, v.z / n} : V{0.0f, 0.0f, 0.0f};
}
V Flat(const V& v) { return V{v.x, v.y, 0.0f}; }
// The unsigned angle between two vectors, 0 to pi.
float AngleBetween(const V& a, const V& b) {
  const float n = std::sqrt(Dot(a, a)) * std::sqrt(Dot(b, b));
  // A vector without length gives angle 0. After Flat and Normalised, a candidate straight above
  // or below the asker therefore counts as dead ahead.
  if (!(n > 0.0f)) return 0.0f;
  float c = Dot(a, b) / n;
  // Rounding can push the cosine of nearly parallel vectors just past 1, where acos would return
  // NaN.
  c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
  return std::acos(c);
}

// The candidate seen from the asker at eye height: the first object the ray
// meets is the candidate itself.
bool Visible(OBJ_tdst_GameObject* asker, OBJ_tdst_GameObject* candidate) {
  if (!asker || !candidate) return false;
  V origin = PositionOf(asker);
  origin.z += kEyeHeight;
  V end = PositionOf(candidate);
  end.z += kEyeHeight;
  // The ray is the full offset between the two eye points, not a unit direction.
  const V ray = Sub(end, origin);
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(asker, &origin, &ray, -1, 0, 0, 1);
  // The hit is resolved before the comparison, as the candidate was. A ray that meets nothing
  // counts as not visible.
  return hit && MOD_Object(W(hit)) == candidate;
}

i32 InteractionState(OBJ_tdst_GameObject* actor) {
  // The state starts at 0, so if no state is written none of the mask bits is set and the actor
  // passes as an ordinary target.
  i32 state = 0;
  ActorModels_DoInteraction(MOD_Object(References().actorList), actor, &state);
  return state;
}

// The query's common checks: a null actor or a group outside 0..2 is
// reported and finds nothing.
bool BadQuery(OBJ_tdst_GameObject* actor, i32 group) {
  // True means the caller must stop. The actor is expected already resolved, so a word that
  // resolves to nothing is caught here too.
  if (actor && group >= 0 && group < ACTORMANAGER_C_Groups) return false;
  Report("Cannot check for a NULL actor");
  return true;
}

// Stores the flag word in the factory data of the key (made when absent).
void SaveFlags(u8* vars) {
  const i32 key = MOD_GetInt(vars, k_FactoryKey);
  // A key of -1 means this registry keeps no factory data, so its flags are not saved.
  if (key == -1) return;
  // The attach must come first: the set takes no key and writes to whatever data is attached.
  AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(vars, i_Flags));
}

void SetGameStateRegistry(i32 present) {
  // Init writes 1 and OnRemove writes 0, so the game state shows whether a registry is present.
  MOD_WriteOtherVar(References().gameState, kGameStateHasRegistry, &present, 4);
}

}  // namespace

const MOD_tdst_Model ACTORMANAGER_gst_Model = {"Actor_Manager", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines.

int Actor_Manager_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  const Refs& r = References();
  AI_EvalFunc_AISetPriority_C(self, 30);
  AI_EvalFunc_OBJSetTypeFlags_C(self, 0x4000u, 0u);
  // Without bound variables only the table clearing is skipped; the rest of the set-up still runs.
  if (u8* vars = VarsOf(frame.Instance())) {
    Lists l(vars);
    for (i32 g = 0; g < ACTORMANAGER_C_Groups; ++g) {
      for (i32 i = 0; i < kSlots; ++i) l.SetSlot(g, i, 0);
      // The counts start with the emptied slots: a count left from data or
      // an earlier run would let adds count past the slots.
      l.SetCount(g, 0);
    }
  }
  // Only reports the mismatch; the object carries on and still marks the registry as present.
  if (MOD_Object(r.registry) != self) AI_ModelErrorReport("Actor_Manager_Init: not the actor registry");
  SetGameStateRegistry(1);
  return MOD_C_Done;
}

int Actor_Manager_Start() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  const Refs& r = References();
  // Puts the message loop on track 0 and hooks OnRemove as a reflex, both before the variables are
  // tested, so they are in place even when the variables do not bind.
  AI_EvalFunc_AITrackChange_C(0, r.readMessages);
  AI_EvalFunc_AIReflexAdd_C(self, self, 6, r.onRemove);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return MOD_C_Done;
  const i32 key = MOD_GetInt(vars, k_FactoryKey);
  // The order of the tests matters: FACTHas and FACTGetInteger take no key and work on the data
  // that FACTFind has just selected. If any test fails, i_Flags keeps its present value.
  if (key != -1 && AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) && AI_EvalFunc_FACTHas_C(0x20))
    MOD_SetInt(vars, i_Flags, AI_EvalFunc_FACTGetInteger_C());
  return MOD_C_Done;
}

int Actor_Manager_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* vars = VarsOf(frame.Instance());
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // Another object's message with id 7 and type 1 asks for a save of the flag word; the
    // registry's own messages are ignored.
    if (vars && m.pst_Sender.get() != self && m.i_Id == 7 && m.i_Type == 1) SaveFlags(vars);
  });
  return MOD_C_Done;
}

int Actor_Manager_StartWait() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  // The start time must be stored before the switch, because Actor_Manager_Wait measures
  // f_WaitDelay from it.
  if (u8* vars = VarsOf(frame.Instance())) MOD_SetFloat(vars, f_WaitStart, AI_EvalFunc_TIMEGet_C());
  return MOD_SwitchCurrentTrack(References().wait);
}

int Actor_Manager_Wait() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  u8* vars = VarsOf(frame.Instance());
  // Polled until the delay has passed, then the track ends. Unbound variables end the wait at once
  // instead of holding the track forever.
  if (vars && !AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(vars, f_WaitStart), MOD_GetFloat(vars, f_WaitDelay)))
    return MOD_Return();
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Actor_Manager_OnRemove() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  // Done before the variables are looked up, so the mark is cleared even when there are no flags
  // to save.
  SetGameStateRegistry(0);
  if (u8* vars = VarsOf(frame.Instance())) SaveFlags(vars);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Registration and flags.

void Actor_Manager_AddActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("Actor_Manager_AddActor %u %d %u", W(manager), group, W(actor));
  MOD_ProcFrame frame(manager);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return;
  if (group < 0 || group >= ACTORMANAGER_C_Groups) {
    Report("Type Out of Bound");
    return;
  }
  Lists l(vars);
  OBJ_tdst_GameObject* a = MOD_Object(W(actor));
  const i32 count = l.Count(group);
  // Duplicates are compared as resolved objects, so an actor registered by code 1 or 2 and again
  // by its own word is still recognised.
  for (i32 i = 0; i < count; ++i) {
    if (MOD_Object(l.Slot(group, i)) == a) {
      AI_ModelErrorReport("The Actor is already in the Actor_Manager", a);
      return;
    }
  }
  // An actor parked in the inactive list also counts as registered and must be removed before it
  // can be added again.
  for (i32 i = 0; i < l.InactiveCount(group); ++i) {
    if (MOD_Object(l.Inactive(group, i)) == a) {
      AI_ModelErrorReport("The Actor is already in the Actor_Manager with the inactive actors", a);
      return;
    }
  }
  // Takes the first empty slot instead of writing at the count. Removal keeps the list packed, so
  // with 3 actors in slots 0 to 2 the new one lands in slot 3 and the count becomes 4.
  for (i32 i = 0; i < kSlots; ++i) {
    if (l.Slot(group, i) != 0) continue;
    l.SetSlot(group, i, W(actor));
    l.SetCount(group, count + 1);
    return;
  }
  // Reached only when none of the 50 slots holds 0; the list and its count are left unchanged.
  Report("The {Actor_Manager} is FULL. No more actor can be added");
}

void Actor_Manager_RemoveActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("Actor_Manager_RemoveActor %u %d %u", W(manager), group, W(actor));
  MOD_ProcFrame frame(manager);
  u8* vars = VarsOf(frame.Instance());
  if (!vars || group < 0 || group >= ACTORMANAGER_C_Groups) return;
  Lists l(vars);
  OBJ_tdst_GameObject* a = MOD_Object(W(actor));
  const i32 count = l.Count(group);
  for (i32 i = 0; i < count; ++i) {
    if (MOD_Object(l.Slot(group, i)) != a) continue;
    // The last actor fills the gap, so the list stays packed but its order changes: removing slot
    // 1 of 4 copies slot 3 into slot 1, clears slot 3 and sets the count to 3. Code that walks the
    // list by index must not remove actors on the way.
    if (count > 1) l.SetSlot(group, i, l.Slot(group, count - 1));
    l.SetSlot(group, count > 1 ? count - 1 : i, 0);
    l.SetCount(group, count - 1);
    return;
  }
  // Searched only when the actor was not in the active list; the same swap with the last entry
  // applies, with its own count.
  const i32 inactive = l.InactiveCount(group);
  for (i32 i = 0; i < inactive; ++i) {
    if (MOD_Object(l.Inactive(group, i)) != a) continue;
    if (inactive > 1) l.SetInactive(group, i, l.Inactive(group, inactive - 1));
    l.SetInactive(group, inactive > 1 ? inactive - 1 : i, 0);
    l.SetInactiveCount(group, inactive - 1);
    return;
  }
}

void Actor_Manager_SetFlag(OBJ_tdst_GameObject* manager, i32 bit, i32 on) {
  MOD_ProcFrame frame(manager);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return;
  // Masking the bit number keeps the shift defined: bit 33 acts on bit 1. The work is done
  // unsigned so that bit 31 can be used as well.
  const u32 mask = 1u << (static_cast<u32>(bit) & 31u);
  const u32 flags = static_cast<u32>(MOD_GetInt(vars, i_Flags));
  MOD_SetInt(vars, i_Flags, static_cast<i32>(on ? flags | mask : flags & ~mask));
}

void Actor_Manager_TestFlag(OBJ_tdst_GameObject* manager, i32* out, i32 bit) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  // The result is the masked bit, not 1: bit 5 gives 32 and bit 31 a negative number, so callers
  // should compare it with 0.
  if (u8* vars = VarsOf(frame.Instance()))
    *out = static_cast<i32>(static_cast<u32>(MOD_GetInt(vars, i_Flags)) & (1u << (static_cast<u32>(bit) & 31u)));
}

// ---------------------------------------------------------------------------
// Queries.

void Actor_Manager_GetNearestActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                   OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(manager);
  *out = nullptr;
  u8* vars = VarsOf(frame.Instance());
  OBJ_tdst_GameObject* self = MOD_Object(W(actor));
  if (!vars || BadQuery(self, group)) return;
  Lists l(vars);
  const V at = PositionOf(self);
  // The starting value doubles as a limit: an actor at this distance or farther is never chosen.
  float best = 9999999.0f;
  i32 bestIndex = -1;
  for (i32 i = 0; i < l.Count(group); ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(l.Slot(group, i));
    if (!o || o == self) continue;
    // Only the enemy group is filtered by interaction state; in groups 0 and 2 every other actor
    // qualifies.
    if (group == 1 && (InteractionState(o) & kNotTarget)) continue;
    const V d = Sub(PositionOf(o), at);
    const float dist = std::sqrt(Dot(d, d));
    // A strict comparison, so of two actors equally far away the one in the lower slot wins.
    if (dist < best) {
      best = dist;
      bestIndex = i;
    }
  }
  if (bestIndex >= 0) *out = MOD_Object(l.Slot(group, bestIndex));
}

void Actor_Manager_GetNearestTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                    OBJ_tdst_GameObject* actor, float maxDistance) {
  MOD_ProcFrame frame(manager);
  *out = nullptr;
  u8* vars = VarsOf(frame.Instance());
  OBJ_tdst_GameObject* self = MOD_Object(W(actor));
  if (!vars || BadQuery(self, group)) return;
  Lists l(vars);
  const V at = PositionOf(self);
  // Nothing farther than 10 units is taken, whatever the caller's distance.
  float best = 100.0f;
  // Starting from a state with the kNotTarget bits lets a busy candidate be taken while nothing
  // has been chosen yet.
  i32 bestIndex = -1, bestState = kNotTarget;
  for (i32 i = 0; i < l.Count(group); ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(l.Slot(group, i));
    if (!o || o == self) continue;
    const i32 state = InteractionState(o);
    if (state & kNotTarget) continue;
    const V d = Sub(PositionOf(o), at);
    const float d2 = Dot(d, d);
    // A busy candidate (0x02) can replace nothing or another busy one, but never a free one, even
    // when nearer. A free one must still be nearer than the current best: after a busy actor at 3
    // units (best 9), a free one at 4 (16) is not taken. Slot order can therefore decide the
    // result. The ray is cast last, only for candidates that pass the rest.
    if (((bestState & kNotTargetOrBusy) || !(state & 0x02)) && d2 < maxDistance * maxDistance && d2 < best &&
        Visible(self, o)) {
      bestIndex = i;
      bestState = state;
      best = d2;
    }
  }
  if (bestIndex >= 0) *out = MOD_Object(l.Slot(group, bestIndex));
}

void Actor_Manager_GetNearestVisibleInCone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                           OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* direction,
                                           float maxAngle, float maxDistance) {
  MOD_ProcFrame frame(manager);
  *out = nullptr;
  u8* vars = VarsOf(frame.Instance());
  OBJ_tdst_GameObject* self = MOD_Object(W(actor));
  if (!vars || BadQuery(self, group)) return;
  Lists l(vars);
  const V at = PositionOf(self);
  // Plain units here, not squared as in GetNearestTarget, so the caller's maxDistance is the
  // effective limit up to 10000.
  float best = 10000.0f;
  i32 bestIndex = -1;
  for (i32 i = 0; i < l.Count(group); ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(l.Slot(group, i));
    if (!o || o == self) continue;
    const V q = PositionOf(o);
    const V back = Sub(at, q);
    const float m = std::sqrt(Dot(back, back));
    // Written as a negated "less than" so that a distance that is not a number is rejected too.
    if (!(m < maxDistance && m < best) || (InteractionState(o) & kNotTarget)) continue;
    // Only the offset is flattened, not the caller's direction, so a tilted direction adds its
    // tilt to the angle. maxAngle is in radians and measured to one side: 0.785 gives a cone about
    // 90 degrees wide.
    const V flat = Normalised(Flat(Sub(q, at)));
    if (!(AngleBetween(flat, *direction) < maxAngle) || !Visible(self, o)) continue;
    best = m;
    bestIndex = i;
  }
  if (bestIndex >= 0) *out = MOD_Object(l.Slot(group, bestIndex));
}

void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, i32 group,
                                                  OBJ_tdst_GameObject* attacker, i32 excluded,
                                                  const MATH_tdst_Vector* direction, float maxAngle, float maxDistance,
                                                  i32 context, OBJ_tdst_GameObject** out) {
  MOD_LogCall("Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %.9g %.9g %.9g %.9g %.9g %d", W(manager),
              group, W(attacker), excluded, direction->x, direction->y, direction->z, maxAngle, maxDistance, context);
  MOD_ProcFrame frame(manager);
  *out = nullptr;
  u8* vars = VarsOf(frame.Instance());
  OBJ_tdst_GameObject* self = MOD_Object(W(attacker));
  // Context 0 finds nothing without a report, unlike other unknown contexts, which are reported
  // for each candidate.
  if (!vars || BadQuery(self, group) || context == 0) return;
  Lists l(vars);
  const V p = PositionOf(self);
  // An excluded word that resolves to no object leaves nobody out.
  const bool excludes = MOD_Object(static_cast<u32>(excluded)) != nullptr;
  float bestAngle = kTwoPi;
  i32 bestIndex = -1, bestState = 0;
  for (i32 i = 0; i < l.Count(group); ++i) {
    const u32 word = l.Slot(group, i);
    OBJ_tdst_GameObject* o = MOD_Object(word);
    if (!o || o == self) continue;
    // Compares raw words, so the caller has to pass the word under which the actor was registered.
    if (excludes && word == static_cast<u32>(excluded)) continue;
    const V q = PositionOf(o);
    const i32 s = InteractionState(o);
    bool eligible = false;
    // Contexts 1, 2 and 5 refuse busy actors outright; 3 and 6 accept them and weigh them by angle
    // further down; 4 looks at the interaction kind and applies the widest mask.
    switch (context) {
      case 1:
      case 2:
      case 5:
        eligible = !(s & kNotTargetOrBusy);
        break;
      case 3:
      case 6:
        eligible = !(s & kNotTarget);
        break;
      case 4: {
        i32 kind = 0;
        ActorModels_GetInteraction(MOD_Object(References().actorList), o, &kind);
        eligible = kind != 2 && kind != 3 && !(s & kNotForContext4);
        break;
      }
      default:
        Report("Actor Manager->fno_GetBestActorForMultiTarget() : Unknown MultiAttack Context");
        break;
    }
    const V d = Sub(q, p);
    const float d2 = Dot(d, d);
    if (!(d2 < maxDistance * maxDistance) || !eligible) continue;
    float angle = AngleBetween(*direction, Normalised(Flat(d)));
    if (context == 3 || context == 6) {
      // The bias grows with the square of the distance, up to 0.523599 radians (30 degrees) at
      // maxDistance; at half that distance it is a quarter, about 0.131.
      const float u = (d2 / (maxDistance * maxDistance)) * 0.523599f;
      // In these contexts busy actors are favoured: one at 0.4 radians and half the distance is
      // rated 0.4 - 0.131 = 0.269, while a free one is rated worse as long as the best so far is
      // busy. The adjusted angle is also the one held against maxAngle, so a busy actor slightly
      // outside the cone can still be taken.
      if (s & 0x02) {
        angle -= u;
        if (angle < 0.0f) angle = 0.0f;
      } else if (bestState & 0x02) {
        angle += u;
        if (angle > kTwoPi) angle = kTwoPi;
      }
    }
    if (angle < maxAngle && angle < bestAngle && Visible(self, o)) {
      bestAngle = angle;
      bestIndex = i;
      bestState = s;
    }
  }
  if (bestIndex >= 0) *out = MOD_Object(l.Slot(group, bestIndex));
}

void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d) {
  MOD_LogCall("Actor_Manager_fn_Repulse_At %u %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", W(manager), W(actor),
              point->x, point->y, point->z, radius, a, b, c, d);
  MOD_ProcFrame frame(manager);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return;
  const Refs& r = References();
  Lists l(vars);
  for (i32 i = 0; i < l.Count(1); ++i) {
    const u32 word = l.Slot(1, i);
    // Skips empty slots and the actor the push is made for, compared by word.
    if (word == 0 || word == W(actor)) continue;
    OBJ_tdst_GameObject* o = MOD_Object(word);
    if (!o) continue;
    const V offset = Sub(PositionOf(o), *point);
    // The region is an upright cylinder around the point, open at its borders. With radius 1.3 and
    // heights -3 to 3, an enemy 1.2 to the side and 2.9 above is inside, one exactly 3 above is
    // not.
    if (!(c < offset.z && offset.z < d) || !(offset.x * offset.x + offset.y * offset.y < radius * radius)) continue;
    // The push is horizontal, and zero for an enemy exactly above or below the point.
    const V push = Normalised(Flat(offset));
    // Only actors with the sand man model can be pushed; the others get an error line and stay
    // where they are, and the loop goes on.
    if (r.sandMan && AI_EvalFunc_AIHasModel_C(o, r.sandMan))
      SandMan_fn_StartPush(o, &push, a, b);
    else
      AI_ModelErrorReport("AI Error: {fn_Repulse_At} Unsupported Actor. ", o);
  }
}

void Actor_Manager_SendToActorsInVolume(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  u8* vars = VarsOf(frame.Instance());
  if (!vars || !object) return;
  Lists l(vars);
  for (i32 g = 0; g < ACTORMANAGER_C_Groups; ++g) {
    for (i32 i = 0; i < l.Count(g); ++i) {
      const u32 word = l.Slot(g, i);
      OBJ_tdst_GameObject* o = MOD_Object(word);
      if (!o || !AI_EvalFunc_COLIsInBV_C(object, o)) continue;
      // A fresh message is built for each receiver, because the builder is given the actor it is
      // meant for.
      AI_tdst_Message m = MOD_NewMessage();
      Trap_fn_BuildHurtMessage(object, &m, o);
      AI_EvalFunc_MSGSend_C(o, &m);
      ++*out;
    }
  }
}

void Actor_Manager_HitActorsInZone(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* zone) {
  MOD_LogCall("Actor_Manager_HitActorsInZone %u %u", plat::PtrToWord(manager), plat::PtrToWord(zone));
  MOD_ProcFrame frame(manager);
  *out = 0;
  u8* vars = VarsOf(frame.Instance());
  if (!vars || !zone) return;
  Lists l(vars);
  // Walks all three groups, so the hero and the companion are hit as well when they are registered
  // and inside.
  for (i32 g = 0; g < ACTORMANAGER_C_Groups; ++g) {
    for (i32 i = 0; i < l.Count(g); ++i) {
      OBJ_tdst_GameObject* o = MOD_Object(l.Slot(g, i));
      if (!o || !AI_EvalFunc_COLIsInBV_C(zone, o)) continue;
      AI_tdst_Message m = MOD_NewMessage();
      IO_HurtZone_BuildHitMessage(zone, &m, o);
      AI_EvalFunc_MSGSend_C(o, &m);
      ++*out;
    }
  }
}

void Actor_Manager_GetCompanionTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(manager);
  *out = nullptr;
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return;
  const Refs& r = References();
  OBJ_tdst_GameObject* hero = MOD_Object(1);
  OBJ_tdst_GameObject* companion = MOD_Object(2);
  if (!hero || !companion) return;
  OBJ_tdst_GameObject* list = MOD_Object(r.actorList);
  i32 engaged = 0;
  ActorList_GetLiveActors(list, &engaged);
  // With nobody engaged the answer stays null. From here on the companion itself can be the
  // answer, so callers must tell null, the companion and an enemy apart.
  if (engaged == 0) return;
  i32 mode = 0;
  MOD_ReadOtherVar(r.gameState, kGameStateMode, &mode, 4);
  i32 fastForward = 0;
  // In mode 7 a single live opponent is not handed to the companion; it gets itself as the answer.
  if (mode == 7 && engaged == 1) {
    *out = companion;
    return;
  }
  ActorList_GetFastSpawn(list, &fastForward);
  if (fastForward) {
    *out = companion;
    return;
  }
  bool seen = false;
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  OBJ_tdst_GameObject* close = nullptr;
  // An angle between vectors never exceeds pi, so kTwoPi switches the cone test off: this finds
  // the nearest visible enemy within 3 units on any side.
  Actor_Manager_GetNearestVisibleInCone(manager, &close, 1, companion, &sight, kTwoPi, 3.0f);
  if (close) {
    i32 life = 0;
    ActorModels_GetLife(list, &life, close);
    // An enemy this close wins at once if it has life left. Without life it is passed over but
    // still counts as seen, which affects the fallback at the end.
    if (life != 0) {
      *out = close;
      return;
    }
    seen = true;
  }
  u32 targetWord = 0;
  MOD_ReadOtherVar(1, kHeroTarget, &targetWord, 4);
  OBJ_tdst_GameObject* target = MOD_Object(targetWord);
  const V s = PositionOf(companion);
  const V toHero = Sub(PositionOf(hero), s);
  Lists l(vars);
  float bestAngle = 0.0f;
  OBJ_tdst_GameObject* best = nullptr;
  for (i32 i = 0; i < l.Count(1); ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(l.Slot(1, i));
    if (!o || o == companion) continue;
    const V q = PositionOf(o);
    const V d = Sub(q, s);
    // 1600 is 40 units squared.
    if (!(Dot(d, d) < 1600.0f)) continue;
    const float angle = AngleBetween(d, toHero);
    // Prefers the enemy farthest in angle from the line to the hero: of two at 0.5 and 2.0 radians
    // the second wins. Since the best starts at 0, one exactly in line with the hero is neither
    // taken nor counted as seen.
    if (!(angle > bestAngle) || !Visible(companion, o)) continue;
    seen = true;
    i32 life = 0;
    ActorModels_GetLife(list, &life, o);
    // The hero's own target is left to the hero, unless it has the sand bird model, in which case
    // the companion may join in.
    if (life != 0 && (o != target || (target && r.sandBird && AI_EvalFunc_AIHasModel_C(target, r.sandBird)))) {
      best = o;
      bestAngle = angle;
    }
  }
  // Without a suitable enemy the companion is the answer if some enemy was seen; otherwise the
  // result stays null.
  if (best)
    *out = best;
  else if (seen)
    *out = companion;
}

void Actor_Manager_GetFlag300(OBJ_tdst_GameObject* manager, i32* out) {
  *out = 0;
  // Reads by byte position without a procedure frame; the zero stored beforehand stands when
  // nothing is read.
  MOD_ReadOtherVar(plat::PtrToWord(manager), 300, out, 4);
}

void Actor_Manager_GetVar1800(OBJ_tdst_GameObject* manager, i32* out) {
  *out = 0;
  MOD_ReadOtherVar(plat::PtrToWord(manager), 1800, out, 4);
}
