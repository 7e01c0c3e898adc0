/*
 * Keeps a level's shared lists in the hub's variables: registered objects with their types, key
 * and object pairs, and listeners. Routines that take the hub open a frame on it and return
 * quietly when it has no variables. Objects are stored as words and resolved at each use, because
 * a stored word may stop resolving. Contact detection leaves its point, length and normal in the
 * same variables, so it must run before the getters that read them. Set-up raises a flag in the
 * game state and removal lowers it; callers can test that flag before they use the hub.
 */
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

#include <array>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_mov.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_breakable/io_breakable.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"
#include "models/level/dialogue_sequencer_61/dialogue_sequencer_61.h"
#include "models/level/dialogue_sequencer_51/dialogue_sequencer_51.h"

namespace {

constexpr u32 kRelay = 0xB6002476u, kOnRemove = 0x32002F9Au;
constexpr u32 kBoxModel = 0xB6002471u;
constexpr i32 kRemovalEvent = 6;
constexpr u32 kTypeFlagQuiet = 0x4000;
constexpr i32 kRelayedType = 352;

// The six listener models, in the order they are asked.
constexpr std::array<u32, 6> kListenerModels = {0x640005EEu, 0x64000818u, 0x6400076Du,
                                                0x8A000006u, 0x640014DAu, 0x8A000292u};
using ReadyQuery = void (*)(OBJ_tdst_GameObject*, i32*);
// Index for index these go with kListenerModels: the readiness check calls the query at the index
// of the model it found, so both lists must be reordered together.
constexpr std::array<ReadyQuery, 6> kReadyQueries = {
    DialogueSequencer_22_IsReady, DialogueSequencer_24_IsReady, DialogueSequencer_21_IsReady, DialogueSequencer_35_IsReady,
    DialogueSequencer_51_IsReady, DialogueSequencer_61_IsReady};

// Front contact: the detection box in the actor's frame and the list used.
constexpr i32 kList = 1;
// The box measures 0.6 by 1.0 by 0.4 and covers heights from 0.8 to 1.2 above the actor's origin.
constexpr MATH_tdst_Vector kBoxLow{-0.3f, -1.0f, 0.8f}, kBoxHigh{0.3f, 0.0f, 1.2f};
constexpr i32 kEdgeVolume = 1;
// The first mask is the union of the other two (0x100100 | 0x80 = 0x100180), so an entry that
// passes it is an edge, a lever or both.
constexpr i32 kContactFlags = 0x100180, kEdgeFlags = 0x100100, kLeverFlag = 0x80;
constexpr float kFarAway = 10000.0f, kTieTolerance = 0.1f, kFacing = 0.5f;
constexpr float kBreakMargin = 1.2f;

constexpr std::array<MOD_tdst_VarLayout, 9> kLayout = {{
    {IOHUB_C_ObjectTypes, MOD_VarKind::Array1, MOD_VarKind::Int, {IOHUB_C_NbObjects, 0, 0}, "ai_ObjectTypes"},
    {IOHUB_C_Keys, MOD_VarKind::Array1, MOD_VarKind::Int, {IOHUB_C_NbKeys, 0, 0}, "ai_Keys"},
    {IOHUB_C_ObjectCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_ObjectCount"},
    {IOHUB_C_KeyObjects, MOD_VarKind::Array1, MOD_VarKind::Object, {IOHUB_C_NbKeys, 0, 0}, "ao_KeyObjects"},
    {IOHUB_C_Listeners, MOD_VarKind::Array1, MOD_VarKind::Object, {IOHUB_C_NbListeners, 0, 0}, "ao_Listeners"},
    {IOHUB_C_Objects, MOD_VarKind::Array1, MOD_VarKind::Object, {IOHUB_C_NbObjects, 0, 0}, "ao_Objects"},
    {IOHUB_C_ContactPoint, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_ContactPoint"},
    {IOHUB_C_ContactLength, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_ContactLength"},
    {IOHUB_C_ContactNormal, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_ContactNormal"},
}};

struct Refs {
  u32 hub = 0;
  u32 gameState = 0;
  AI_tdst_Model* box = nullptr;
  std::array<AI_tdst_Model*, 6> listeners{};
  AI_tdst_Function* relay = nullptr;
  AI_tdst_Function* onRemove = nullptr;
};
// Looked up again whenever the stamp asks for it. A model may come back null, so the code that
// uses the box and listener models tests them first.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
    s_refs.box = MOD_ResolveModel(kBoxModel);
    for (size_t i = 0; i < kListenerModels.size(); ++i) s_refs.listeners[i] = MOD_ResolveModel(kListenerModels[i]);
    s_refs.relay = MOD_ResolveFunction(kRelay);
    s_refs.onRemove = MOD_ResolveFunction(kOnRemove);
  }
  return s_refs;
}

// Element i of a one-dimensional array variable.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
// The element offset skips the array's count word: element 3 of an array at 100 lies at 100 + 4 +
// 12 = 116.
i32 Int(const u8* v, u32 array, i32 i) { return MOD_GetInt(v, At(array, i)); }
void SetInt(u8* v, u32 array, i32 i, i32 value) { MOD_SetInt(v, At(array, i), value); }
u32 Word(const u8* v, u32 array, i32 i) { return MOD_GetObjectWord(v, At(array, i)); }
void SetWord(u8* v, u32 array, i32 i, u32 w) { MOD_SetObjectWord(v, At(array, i), w); }
OBJ_tdst_GameObject* Resolve(u32 w) { return MOD_Object(w); }

// The registered count as the data holds it, kept inside the registry.
i32 Count(const u8* v) {
  // Loops and inserts rely on this range: a stored count of -2 reads as 0 and one above the
  // capacity reads as the capacity, so no index leaves the arrays.
  const i32 n = MOD_GetInt(v, IOHUB_C_ObjectCount);
  return n < 0 ? 0 : (n > IOHUB_C_NbObjects ? IOHUB_C_NbObjects : n);
}

// Index of the registered entry that resolves to the object, -1 when none.
i32 FindRegistered(const u8* v, OBJ_tdst_GameObject* object) {
  // Entries are compared after resolving, so two different words for one object still match.
  // Callers resolve their argument in the same way first.
  const i32 n = Count(v);
  for (i32 i = 0; i < n; ++i)
    if (Resolve(Word(v, IOHUB_C_Objects, i)) == object) return i;
  return -1;
}

// The stored contact is zeroed along with the result, so the getters cannot hand out the values of
// an earlier contact.
void NoContact(u8* v, OBJ_tdst_GameObject** out) {
  const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
  MOD_SetVector(v, IOHUB_C_ContactNormal, &zero);
  MOD_SetVector(v, IOHUB_C_ContactPoint, &zero);
  MOD_SetFloat(v, IOHUB_C_ContactLength, 0.0f);
  *out = nullptr;
}

MATH_tdst_Vector SegmentEnd(i32 e, i32 k) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLDetectGetSegmentEnd_C(kList, e, k, &p);
  return p;
}

float DistanceToMidpoint(const MATH_tdst_Vector* p, i32 e) {
  // Settles ties between entries whose nearest points are about equally far from the actor.
  const MATH_tdst_Vector a = SegmentEnd(e, 0), b = SegmentEnd(e, 1);
  const MATH_tdst_Vector m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
  return MATH_Distance(p, &m);
}

// Whether detection entry e may be the contact in front of the actor.
bool IsCandidate(i32 e, const MATH_tdst_Vector* sight) {
  const i32 flags = AI_EvalFunc_COLDetectGetFlags_C(kList, e);
  if (AI_EvalFunc_COLDetectGetType_C(kList, e) != kEdgeVolume || !(flags & kContactFlags)) return false;
  OBJ_tdst_GameObject* o = AI_EvalFunc_COLDetectGetObject_C(kList, e);
  AI_tdst_Model* box = Resolved().box;
  // A box counts as a contact only once it reports that it is settled; other objects skip this
  // test.
  if (o && box && AI_EvalFunc_AIHasModel_C(o, box)) {
    i32 settled = 0;
    IO_Box_fn_IsSettled(o, &settled);
    if (!settled) return false;
  }
  // Levers are accepted whichever way the actor faces; the facing test below is for edges only.
  if (flags & kLeverFlag) return true;
  MATH_tdst_Vector d{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLDetectGetDirection_C(kList, e, &d);
  // The entry's direction is reversed before it is compared with the sight. For unit vectors a
  // product above 0.5 means that the two lie less than 60 degrees apart.
  MATH_NegVector(&d, &d);
  return MATH_DotProduct(&d, sight) > kFacing;
}

}  // namespace

const MOD_tdst_Model IOHUB_gst_Model = {"IO_ListenerHub", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_ListenerHub_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOHUB_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_ListenerHub_fn_Init() {
  OBJ_tdst_GameObject* hub = AI_gpst_CurrentGameObject;
  const Refs& refs = Resolved();
  AI_EvalFunc_MSGActivate_C(hub);
  AI_EvalFunc_OBJSetTypeFlags_C(hub, kTypeFlagQuiet, 0);
  if (u8* v = IO_ListenerHub_Vars(AI_gpst_CurrentInstance)) {
    // Only the object registry is emptied here; the key table and the listeners keep what they
    // hold.
    for (i32 i = 0; i < IOHUB_C_NbObjects; ++i) {
      SetInt(v, IOHUB_C_ObjectTypes, i, 0);
      SetWord(v, IOHUB_C_Objects, i, 0);
    }
    MOD_SetInt(v, IOHUB_C_ObjectCount, 0);
  }
  // A mismatch is only reported. It matters because others reach the hub through its key, as the
  // linked turner does, and would then be talking to another object.
  if (plat::PtrToWord(hub) != refs.hub) AIC_ReportError("IO_ListenerHub : the hub is not the level's hub object", hub);
  const i32 on = 1;
  // The flag goes up after the registry has been emptied, since an entry made before that would be
  // wiped.
  MOD_WriteOtherVar(refs.gameState, IOHUB_C_GsHubEnabled, &on, 4);
  // This reflex is what lowers the enabled flag again when the hub is removed.
  AI_EvalFunc_AIReflexAdd_C(hub, hub, kRemovalEvent, refs.onRemove);
  AI_EvalFunc_AITrackChange_C(0, refs.relay);
  AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

int IO_ListenerHub_fn_OnRemove() {
  const i32 off = 0;
  MOD_WriteOtherVar(Resolved().gameState, IOHUB_C_GsHubEnabled, &off, 4);
  return MOD_C_Done;
}

int IO_ListenerHub_fn_Relay() {
  OBJ_tdst_GameObject* hub = AI_gpst_CurrentGameObject;
  MOD_ForEachMessage(hub, [&](const AI_tdst_Message& m) {
    // Only the type decides what is passed on; the id is not looked at, and messages of other
    // types end here.
    if (m.i_Type == kRelayedType) IO_ListenerHub_SendToListeners(hub, &m);
  });
  AI_EvalFunc_OBJSetTypeFlags_C(hub, kTypeFlagQuiet, 0);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Registry

void IO_ListenerHub_RegisterObject(OBJ_tdst_GameObject* hub, i32 type, OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_ListenerHub_RegisterObject %u %d %u", plat::PtrToWord(hub), type, plat::PtrToWord(object));
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  // A second registration of the same object is ignored, so the first type stays until the object
  // is unregistered.
  if (FindRegistered(v, MOD_Object(plat::PtrToWord(object))) >= 0) return;
  const i32 n = Count(v);
  // A full registry turns the object away with a report, and the entries already there are
  // untouched.
  if (n >= IOHUB_C_NbObjects) {
    AIC_ReportError("AI Error: IO Object Type Out of Bound", hub);
    return;
  }
  // Entries fill the indexes from 0 to count - 1 without gaps, which the walks depend on; the
  // count goes up last.
  SetWord(v, IOHUB_C_Objects, n, plat::PtrToWord(object));
  SetInt(v, IOHUB_C_ObjectTypes, n, type);
  MOD_SetInt(v, IOHUB_C_ObjectCount, n + 1);
}

void IO_ListenerHub_UnregisterObject(OBJ_tdst_GameObject* hub, i32 type, OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_ListenerHub_UnregisterObject %u %d %u", plat::PtrToWord(hub), type, plat::PtrToWord(object));
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  const i32 found = FindRegistered(v, MOD_Object(plat::PtrToWord(object)));
  if (found < 0) {
    AIC_ReportError("AI Error: Object not found", hub);
    return;
  }
  // The last entry fills the gap. With five entries and index 1 removed, entry 4 moves to 1, index
  // 4 is cleared and the count becomes 4. Order is not kept, so an index held across this call may
  // then name another object.
  const i32 last = Count(v) - 1;
  MOD_SetInt(v, IOHUB_C_ObjectCount, last);
  if (found < last) {
    SetWord(v, IOHUB_C_Objects, found, Word(v, IOHUB_C_Objects, last));
    SetInt(v, IOHUB_C_ObjectTypes, found, Int(v, IOHUB_C_ObjectTypes, last));
  }
  SetWord(v, IOHUB_C_Objects, last, 0);
  SetInt(v, IOHUB_C_ObjectTypes, last, 0);
}

void IO_ListenerHub_GetObjectType(OBJ_tdst_GameObject* hub, i32* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(hub);
  const u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  // An object that is not registered gives type 0, the same answer as one registered with type 0.
  // Without hub variables the output is not written, so callers should give it a value first.
  const i32 found = FindRegistered(v, MOD_Object(plat::PtrToWord(object)));
  *out = found < 0 ? 0 : Int(v, IOHUB_C_ObjectTypes, found);
}

// The type must match in every case; height, distance and cone are tested only when their filter
// bits are set. Objects that pass are gathered in a local array and the nearest to the position is
// picked from it. The output is null when nothing passes, and is left unwritten when the hub has
// no variables.
void IO_ListenerHub_FindNearestObject(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, i32 filter, i32 type,
                                      const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                      float maxDistance, float minCosine, float minZ, float maxZ) {
  MOD_ProcFrame frame(hub);
  const u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  // The candidates as an AI array of 30 objects: its count word, then the
  // objects. They are kept resolved, so that the nearest-object search
  // never takes an actor code for an address.
  u32 candidates[1 + IOHUB_C_NbCandidates] = {IOHUB_C_NbCandidates};
  i32 kept = 0;
  for (i32 i = 0; i < Count(v); ++i) {
    const u32 stored = Word(v, IOHUB_C_Objects, i);
    // Type and empty word are tested before resolving, so the position is read only for objects
    // that can still qualify.
    if (stored == 0 || Int(v, IOHUB_C_ObjectTypes, i) != type) continue;
    OBJ_tdst_GameObject* o = Resolve(stored);
    if (!o) continue;
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    if (filter & IOHUB_C_FilterHeight) {
      // The report does not stop the search: with a minimum of 2 and a maximum of 1 each height
      // fails one of the two comparisons, so nothing is found.
      if (!(minZ < maxZ)) AIC_ReportError("Invalid Z Axis Min / Max. The Min is smaller than the Max", hub);
      if (p.z < minZ || p.z > maxZ) continue;
    }
    if (filter & IOHUB_C_FilterDistance) {
      if (!(maxDistance > 0.0f)) AIC_ReportError("No Max Length to use", hub);
      if (MATH_Distance(position, &p) > maxDistance) continue;
    }
    if (filter & IOHUB_C_FilterCone) {
      if (MATH_IsNullVector(direction)) AIC_ReportError("Invalid Sight", hub);
      if (MATH_IsNullVector(position)) AIC_ReportError("Invalid Position", hub);
      MATH_tdst_Vector to;
      MATH_SubVector(&to, &p, position);
      MATH_NormalizeVector(&to, &to);
      // Only the vector to the object is normalized here. The direction has to come in with unit
      // length for the minimum to act as a cosine, where 0.5 means a cone of 60 degrees to either
      // side.
      if (MATH_DotProduct(&to, direction) < minCosine) continue;
    }
    // Once the array is full, later matches are dropped, so the result is the nearest among the
    // first ones in registry order.
    if (kept < IOHUB_C_NbCandidates) candidates[1 + kept++] = plat::PtrToWord(o);
  }
  *out = nullptr;
  if (kept == 0) return;
  const i32 best = AI_EvalFunc_MOVFindNearestObject_C(reinterpret_cast<u8*>(candidates), kept, position);
  // The returned index counts from the first object, so the count word adds 1. An index outside
  // the kept range leaves the result null.
  if (best >= 0 && best < kept) *out = plat::WordToPtr<OBJ_tdst_GameObject>(candidates[1 + best]);
}

void IO_ListenerHub_BreakObjectsNearSegment(OBJ_tdst_GameObject* hub, const MATH_tdst_Vector* start,
                                            const MATH_tdst_Vector* end) {
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  // A broken object may unregister itself, and the last entry then moves
  // into its index: that index is looked at again. Every pass either moves
  // on or follows a shrinking registry, so the walk is bounded.
  i32 i = 0;
  for (i32 guard = 0; i < Count(v) && guard < 2 * IOHUB_C_NbObjects + 1; ++guard) {
    const u32 stored = Word(v, IOHUB_C_Objects, i);
    OBJ_tdst_GameObject* o = stored ? Resolve(stored) : nullptr;
    // Entries of other types, and those whose object no longer resolves, are passed over but stay
    // registered.
    if (!o || Int(v, IOHUB_C_ObjectTypes, i) != IOHUB_C_TypeBreakable) {
      ++i;
      continue;
    }
    MATH_tdst_Vector p, c, d;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    AI_EvalFunc_MATHSegmentClosestPoint_C(&p, start, end, &c);
    MATH_SubVector(&d, &p, &c);
    const float d2 = MATH_SqrNormVector(&d);
    const float r = AI_EvalFunc_COLGetBVRadius_C(o);
    // The margin applies to the squared radius: a radius of 2 gives 4 * 1.2 = 4.8, so the object
    // breaks up to about 2.19 from the segment, roughly a tenth beyond its radius.
    if (!(r * r * kBreakMargin > d2)) {
      ++i;
      continue;
    }
    const i32 before = Count(v);
    IO_Breakable_fn_Break(o);
    // The index is repeated only when the registry shrank and another word now stands there. If
    // entry 0 of three unregisters itself, entry 2 moves to 0 and is tested next; if the last
    // entry does, the walk ends.
    if (Count(v) < before && i < Count(v) && Word(v, IOHUB_C_Objects, i) != stored) continue;
    ++i;
  }
}

// ---------------------------------------------------------------------------
// Key table

void IO_ListenerHub_SetKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* object, i32 key) {
  MOD_LogCall("IO_ListenerHub_SetKey %u %u %d", plat::PtrToWord(hub), plat::PtrToWord(object), key);
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  // A key of -1 stands for no key and is not stored.
  if (!v || key == -1) return;
  OBJ_tdst_GameObject* resolved = MOD_Object(plat::PtrToWord(object));
  // The whole table is searched before a slot is taken, so an object holds one slot at most. A new
  // key for an object already present is ignored until its old one has been removed.
  for (i32 i = 0; i < IOHUB_C_NbKeys; ++i)
    if (Resolve(Word(v, IOHUB_C_KeyObjects, i)) == resolved) return;
  for (i32 i = 0; i < IOHUB_C_NbKeys; ++i) {
    // A slot whose object no longer resolves counts as free and is overwritten together with its
    // key. When no slot is free the pair is dropped without a report.
    if (Resolve(Word(v, IOHUB_C_KeyObjects, i))) continue;
    SetWord(v, IOHUB_C_KeyObjects, i, plat::PtrToWord(object));
    SetInt(v, IOHUB_C_Keys, i, key);
    return;
  }
}

void IO_ListenerHub_RemoveKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_ListenerHub_RemoveKey %u %u", plat::PtrToWord(hub), plat::PtrToWord(object));
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* resolved = MOD_Object(plat::PtrToWord(object));
  // Stopping at the first match is enough, because setting a key does not let an object in twice.
  for (i32 i = 0; i < IOHUB_C_NbKeys; ++i) {
    if (Resolve(Word(v, IOHUB_C_KeyObjects, i)) != resolved) continue;
    SetWord(v, IOHUB_C_KeyObjects, i, 0);
    SetInt(v, IOHUB_C_Keys, i, 0);
    return;
  }
}

void IO_ListenerHub_LookupKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, i32 key) {
  MOD_LogCall("IO_ListenerHub_LookupKey %u %d", plat::PtrToWord(hub), key);
  MOD_ProcFrame frame(hub);
  const u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  *out = nullptr;
  for (i32 i = 0; i < IOHUB_C_NbKeys; ++i) {
    const u32 w = Word(v, IOHUB_C_KeyObjects, i);
    // The word is tested as well because cleared slots hold key 0, and a search for 0 would
    // otherwise stop at one. Several objects may share a key; the lowest slot wins, and if its
    // object no longer resolves the result is null.
    if (w != 0 && Int(v, IOHUB_C_Keys, i) == key) {
      *out = Resolve(w);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Listeners

void IO_ListenerHub_AddListener(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* listener) {
  MOD_LogCall("IO_ListenerHub_AddListener %u %u", plat::PtrToWord(hub), plat::PtrToWord(listener));
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* resolved = MOD_Object(plat::PtrToWord(listener));
  // Adding a listener twice would send it each message twice, so one that is already present is
  // left alone.
  for (i32 i = 0; i < IOHUB_C_NbListeners; ++i)
    if (Resolve(Word(v, IOHUB_C_Listeners, i)) == resolved) return;
  for (i32 i = 0; i < IOHUB_C_NbListeners; ++i) {
    // Takes the first slot that is empty or whose object is gone; with all slots in use the
    // listener is not added.
    if (Resolve(Word(v, IOHUB_C_Listeners, i))) continue;
    SetWord(v, IOHUB_C_Listeners, i, plat::PtrToWord(listener));
    return;
  }
}

void IO_ListenerHub_RemoveListener(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* listener) {
  MOD_LogCall("IO_ListenerHub_RemoveListener %u %u", plat::PtrToWord(hub), plat::PtrToWord(listener));
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* resolved = MOD_Object(plat::PtrToWord(listener));
  for (i32 i = 0; i < IOHUB_C_NbListeners; ++i) {
    if (Resolve(Word(v, IOHUB_C_Listeners, i)) != resolved) continue;
    // The slot is left as a gap instead of being closed up, so code that walks the listeners has
    // to look at all the slots and skip empty ones.
    SetWord(v, IOHUB_C_Listeners, i, 0);
    return;
  }
}

void IO_ListenerHub_SendToListeners(OBJ_tdst_GameObject* hub, const AI_tdst_Message* message) {
  MOD_LogCall("IO_ListenerHub_SendToListeners %u %d %d %d", plat::PtrToWord(hub), message->i_Id, message->i_Type,
              message->i_Value);
  MOD_ProcFrame frame(hub);
  const u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOHUB_C_NbListeners; ++i) {
    const u32 w = Word(v, IOHUB_C_Listeners, i);
    OBJ_tdst_GameObject* to = w ? Resolve(w) : nullptr;
    if (!to) continue;
    // Each listener gets its own copy, since the send takes a pointer it could write through; a
    // change made for one listener then cannot reach the next.
    AI_tdst_Message copy = *message;
    AI_EvalFunc_MSGSend_C(to, &copy);
  }
}

// One ready listener is enough for a result of 1; with no listeners, or none ready, it is 0. The
// output is written only when the hub has variables.
void IO_ListenerHub_ListenersReady(OBJ_tdst_GameObject* hub, i32* out) {
  MOD_ProcFrame frame(hub);
  const u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  *out = 0;
  for (i32 i = 0; i < IOHUB_C_NbListeners; ++i) {
    const u32 w = Word(v, IOHUB_C_Listeners, i);
    OBJ_tdst_GameObject* listener = w ? Resolve(w) : nullptr;
    if (!listener) continue;
    for (size_t m = 0; m < kListenerModels.size(); ++m) {
      // A listener model that did not resolve is skipped, and a listener with none of the six
      // models does not affect the answer.
      if (!refs.listeners[m] || !AI_EvalFunc_AIHasModel_C(listener, refs.listeners[m])) continue;
      i32 ready = 0;
      kReadyQueries[m](listener, &ready);
      if (ready) {
        *out = 1;
        return;
      }
      // A listener is asked through the first model it matches only; if that one is not ready, the
      // walk moves on to the next listener.
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Front contact

void IO_ListenerHub_DetectContact(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor,
                                  float offset) {
  // Fills the detection list from a box around the actor, picks the closest entry that qualifies,
  // and derives point and normal from it in one way for edges and another for levers. Each way out
  // after the variables are found either stores a contact or zeroes it.
  MOD_ProcFrame frame(hub);
  u8* v = IO_ListenerHub_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(actor));
  if (!a) {
    // Without an actor there is nothing to stand in front of.
    AIC_ReportError("AI Error: Invalid Actor", hub);
    NoContact(v, out);
    return;
  }
  MATH_tdst_Vector p, s;
  AI_EvalFunc_OBJGetPosition_C(a, &p);
  AI_EvalFunc_OBJGetSight_C(a, &s);
  if (AI_EvalFunc_COLDetectBox_C(a, kList, &kBoxLow, &kBoxHigh) == 0 || AI_EvalFunc_COLDetectGetCount_C(kList) == 0) {
    NoContact(v, out);
    return;
  }
  float best = kFarAway;
  i32 bestIndex = -1;
  for (i32 e = 0; e < AI_EvalFunc_COLDetectGetCount_C(kList); ++e) {
    if (!IsCandidate(e, &s)) continue;
    MATH_tdst_Vector q{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLDetectGetNearestPointTo_C(kList, e, &p, &q);
    const float d = MATH_Distance(&p, &q);
    // Distances within 0.1 count as a tie: an entry at 1.95 does not simply beat one at 2.0, but
    // has to have the nearer segment midpoint. This keeps small differences between neighbouring
    // edges from deciding the choice.
    if (!AI_EvalFunc_MATHEqualTol_C(d, best, kTieTolerance)) {
      if (d < best) {
        best = d;
        bestIndex = e;
      }
    } else if (bestIndex >= 0) {
      const float mine = DistanceToMidpoint(&p, e);
      if (mine < DistanceToMidpoint(&p, bestIndex)) {
        best = mine;
        bestIndex = e;
      }
    }
  }
  if (bestIndex < 0) {
    NoContact(v, out);
    return;
  }
  const i32 flags = AI_EvalFunc_COLDetectGetFlags_C(kList, bestIndex);
  const MATH_tdst_Vector e0 = SegmentEnd(bestIndex, 0), e1 = SegmentEnd(bestIndex, 1);
  MATH_tdst_Vector n{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLDetectGetDirection_C(kList, bestIndex, &n);
  OBJ_tdst_GameObject* owner = AI_EvalFunc_COLDetectGetObject_C(kList, bestIndex);
  // Edges are tested first, so an entry that carries both kinds of flag is handled as an edge.
  if (flags & kEdgeFlags) {
    MOD_SetFloat(v, IOHUB_C_ContactLength, MATH_Distance(&e0, &e1));
    const MATH_tdst_Vector m{(e0.x + e1.x) * 0.5f, (e0.y + e1.y) * 0.5f, (e0.z + e1.z) * 0.5f};
    // The point takes x and y from the middle of the edge but its height from the actor. With the
    // middle at (2, 0), an actor at height 1, direction (-1, 0, 0) and offset 0.5, it is (1.5, 0,
    // 1).
    const MATH_tdst_Vector point{m.x + offset * n.x, m.y + offset * n.y, p.z + offset * n.z};
    MOD_SetVector(v, IOHUB_C_ContactPoint, &point);
    MATH_tdst_Vector normal;
    MATH_NegVector(&normal, &n);
    MOD_SetVector(v, IOHUB_C_ContactNormal, &normal);
    *out = owner;
    return;
  }
  if (flags & kLeverFlag) {
    MATH_tdst_Vector u;
    MATH_SubVector(&u, &e1, &e0);
    MATH_NormalizeVector(&u, &u);
    float hold = 0.0f;
    IO_RotatingLever_GetHoldDistance(owner, &hold);
    MATH_tdst_Vector point;
    // The point lies on the lever's segment, measured from end 0 towards end 1: from (0, 0, 0) to
    // (0, 2, 0) with a hold distance of 0.5 it is (0, 0.5, 0).
    MATH_AddScaleVector(&point, &e0, &u, hold);
    MOD_SetVector(v, IOHUB_C_ContactPoint, &point);
    const MATH_tdst_Vector flat{point.x - p.x, point.y - p.y, 0.0f};
    // With the point straight above or below the actor there is no horizontal direction to choose
    // a side by, so the contact is given up and the point stored just above is zeroed again.
    if (AI_EvalFunc_MATHVecIsNull_C(&flat)) {
      NoContact(v, out);
      return;
    }
    // The flat vector runs from actor to point, so a positive product means that the direction
    // leads away from the actor. Reversing it makes the normal face the actor's side.
    if (MATH_DotProduct(&flat, &n) > 0.0f) MATH_NegVector(&n, &n);
    MOD_SetVector(v, IOHUB_C_ContactNormal, &n);
    *out = owner;
    return;
  }
  NoContact(v, out);
}

void IO_ListenerHub_GetContactPoint(OBJ_tdst_GameObject* hub, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hub);
  // Gives the result of the last detection on this hub, zero if that found no contact; without
  // variables the output stays as it was.
  if (const u8* v = IO_ListenerHub_Vars(frame.Instance())) MOD_GetVector(v, IOHUB_C_ContactPoint, out);
}

void IO_ListenerHub_GetContactLength(OBJ_tdst_GameObject* hub, float* out) {
  MOD_ProcFrame frame(hub);
  if (const u8* v = IO_ListenerHub_Vars(frame.Instance())) *out = MOD_GetFloat(v, IOHUB_C_ContactLength);
}

void IO_ListenerHub_GetContactNormal(OBJ_tdst_GameObject* hub, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hub);
  if (const u8* v = IO_ListenerHub_Vars(frame.Instance())) MOD_GetVector(v, IOHUB_C_ContactNormal, out);
}

bool IO_ListenerHub_IsEnabled() {
  // Starts at 0 so that a read which delivers nothing counts as disabled.
  i32 on = 0;
  MOD_ReadOtherVar(Resolved().gameState, IOHUB_C_GsHubEnabled, &on, 4);
  return on != 0;
}
