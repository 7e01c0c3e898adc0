/*
 * Creates actors from a table of templates, follows how many are alive or killed, and reports
 * progress to a parent, listeners and hubs. Init counts the usable entries, then Start restores
 * saved progress and installs the message handler on track 0. A start message or the auto start
 * puts the generation step on track 2; each step picks a point, creates an actor and configures
 * it. The actor's end message returns through Spawner_ChildActorKilled. While generating, the
 * hub's live total includes every entry not yet killed, afterwards only living actors, so changes
 * to the counts must keep that balance.
 */
#include "models/managers/spawner/spawner.h"

#include <array>

#include "ai/interp/ai_tables.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/camera/cinematic/cinematic.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/enemies/sand_man/sand_man_control.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

using Vec = MATH_tdst_Vector;
using K = MOD_VarKind;

constexpr i32 kPriority = 64;
constexpr u32 kParkedFlag = 0x4000u;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kHandlerTrack = 0, kStepTrack = 2;
constexpr u32 kRecorderBit = 0x1000u;
// Init puts kEngageRule on every entry, the generation step adds kLaterRules to actors created
// after the opening batch, and Spawner_SetRules adds kStartedRule once a generation has ended.
constexpr i32 kEngageRule = 0x2000000, kLaterRules = 0xc000, kStartedRule = 0x800000;
constexpr i32 kSavedKilledMask = 0x1FFFFFF;
// These flags share one saved word with the killed count in the low 25 bits: 0x40000005 reads as 5
// killed with Started set.
constexpr u32 kSavedGenerating = 0x80000000u, kSavedStarted = 0x40000000u, kSavedCinematicDone = 0x20000000u;
constexpr i32 kFactInteger = 0x20;
// A listed point must rest 5.5 after use and lie more than 3 from the hero and more than 4 from
// the companion. 0.707107 is the cosine of 45 degrees.
constexpr float kPointRest = 5.5f, kHeroClearance = 3.0f, kCompanionClearance = 4.0f, kSightCos = 0.707107f;
constexpr i32 kMaxCandidates = 10;
// The sight cone has no depth limit.
constexpr float kSightRange = 3.0e38f;
constexpr float kFastSpawnDelay = 3.0f, kParentDelayAllKilled = 2.0f;
constexpr i32 kStateBitsBusy = 3, kStateBitWave = 8;
constexpr i32 kRulesOffset = 1808;
constexpr u32 kLinkFlagAt = 128;
constexpr i32 kGroundDropZoneFlag = 32;

// Message ids and types.
constexpr i32 kStartId = 110, kEndId = 111, kObjectId = 2, kStoreId = 7;
constexpr i32 kTypeStop = 10, kTypeEnd = 525, kTypeJoin = 526, kTypeForce = 527, kTypeResume = 528,
              kTypeCreated = 550, kTypeSetUp = 551, kTypeProgress = 555, kTypeValue = 556, kTypeStart = 206;
constexpr i32 kStoreNow = 1, kCinematicRuns = 2, kCinematicEnds = 3, kCinematicMessageType = 9;
constexpr i32 kHubListenerId = 2, kHubListenerType = 352;
// Indexed by the listener's kind, 0 to 2. Ids 110 and 111 are the start and end ids this spawner
// accepts too, so a listener that is itself a spawner can be started or ended this way.
constexpr i32 kListenerIds[3] = {104, 110, 111};

// 28 single variables, 8 AI arrays, and the plain runs one row per word.
constexpr i32 kNbLayout = 28 + 8 + 2 * 2 + 4 * SPAWNER_C_NbEntries + 3 * SPAWNER_C_NbCinematicEntries;
// An AI array takes one row that carries its length, while a plain run takes one row per element.
// That is why kNbLayout counts 8 for the arrays but multiplies the runs by their lengths.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, K kind, i32 count, const char* name) {
    for (i32 i = 0; i < count; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  auto array = [&](u32 at, K element, u32 count, const char* name) {
    out[n++] = {at, K::Array1, element, {count, 0, 0}, name};
  };
  one(SPAWNER_C_StateOn, K::Int, "b_StateOn");
  one(SPAWNER_C_Alive, K::Int, "i_Alive");
  one(SPAWNER_C_SavedChildren, K::Int, "i_SavedChildren");
  one(SPAWNER_C_Generating, K::Int, "b_Generating");
  one(SPAWNER_C_StartPending, K::Int, "b_StartPending");
  one(SPAWNER_C_SaveState, K::Int, "i_SaveState");
  one(SPAWNER_C_WaitStart, K::Float, "f_WaitStart");
  one(SPAWNER_C_Killed, K::Int, "i_Killed");
  one(SPAWNER_C_NextEntry, K::Int, "i_NextEntry");
  one(SPAWNER_C_Children, K::Int, "i_Children");
  one(SPAWNER_C_Mode, K::Int, "i_Mode");
  array(SPAWNER_C_EntryDelay, K::Float, SPAWNER_C_NbEntries, "af_EntryDelay");
  array(SPAWNER_C_SpawnPoints, K::Object, SPAWNER_C_NbPoints, "ao_SpawnPoints");
  table(SPAWNER_C_Listeners, K::Object, 2, "ao_Listeners");
  one(SPAWNER_C_StopOnType10, K::Int, "b_StopOnType10");
  one(SPAWNER_C_Total, K::Int, "i_Total");
  array(SPAWNER_C_AnimFrequency, K::Float, SPAWNER_C_NbCinematicEntries, "af_AnimFrequency");
  array(SPAWNER_C_PointUseTime, K::Float, SPAWNER_C_NbPoints, "af_PointUseTime");
  one(SPAWNER_C_EndValue, K::Int, "i_EndValue");
  one(SPAWNER_C_TwoThirdsValue, K::Int, "i_TwoThirdsValue");
  table(SPAWNER_C_Generated, K::Object, SPAWNER_C_NbEntries, "ao_Generated");
  one(SPAWNER_C_AutoStart, K::Int, "b_AutoStart");
  one(SPAWNER_C_MaxAlive, K::Int, "i_MaxAlive");
  table(SPAWNER_C_EntryKind, K::Object, SPAWNER_C_NbEntries, "ao_EntryKind");
  one(SPAWNER_C_Cinematic, K::Object, "o_Cinematic");
  table(SPAWNER_C_EntryRules, K::Int, SPAWNER_C_NbEntries, "ai_EntryRules");
  one(SPAWNER_C_FixedCount, K::Int, "i_FixedCount");
  one(SPAWNER_C_RuleA, K::Int, "i_RuleA");
  table(SPAWNER_C_CinematicX, K::Int, SPAWNER_C_NbCinematicEntries, "ai_CinematicX");
  one(SPAWNER_C_PointCount, K::Int, "i_PointCount");
  array(SPAWNER_C_EntryMessageValue, K::Float, SPAWNER_C_NbEntries, "af_EntryMessageValue");
  array(SPAWNER_C_FixedPoint, K::Object, SPAWNER_C_NbEntries, "ao_FixedPoint");
  one(SPAWNER_C_OwnerKey, K::Int, "ul_OwnerKey");
  one(SPAWNER_C_RuleB, K::Int, "i_RuleB");
  table(SPAWNER_C_Template, K::Object, SPAWNER_C_NbEntries, "ao_Template");
  one(SPAWNER_C_CameraRelease, K::Int, "b_CameraRelease");
  one(SPAWNER_C_Started, K::Int, "b_Started");
  one(SPAWNER_C_StartTime, K::Float, "f_StartTime");
  array(SPAWNER_C_CinematicFloat, K::Float, SPAWNER_C_NbCinematicEntries, "af_CinematicFloat");
  array(SPAWNER_C_ListenerDelay, K::Float, 2, "af_ListenerDelay");
  table(SPAWNER_C_CinematicValue, K::Int, SPAWNER_C_NbCinematicEntries, "ai_CinematicValue");
  one(SPAWNER_C_Parent, K::Object, "o_Parent");
  table(SPAWNER_C_ListenerKind, K::Int, 2, "ai_ListenerKind");
  one(SPAWNER_C_ExtraRules, K::Int, "b_ExtraRules");
  table(SPAWNER_C_CinematicIndex, K::Int, SPAWNER_C_NbCinematicEntries, "ai_CinematicIndex");
  // Fails the build when a variable is added without correcting kNbLayout.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

// The objects and functions resolved once per world load.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hub = 0, global = 0, listenerHub = 0, view = 0;
  AI_tdst_Model* first = nullptr;
  AI_tdst_Model* second = nullptr;
  AI_tdst_Model* third = nullptr;
  AI_tdst_Model* cinematic = nullptr;
  AI_tdst_Function* onRemoved = nullptr;
  AI_tdst_Function* handler = nullptr;
  AI_tdst_Function* step = nullptr;
};
Refs& References() {
  static Refs r;
  // The stamp tells when the kept references are out of date. Objects are kept as words and looked
  // up at each use, so callers must expect null; models and functions are kept as pointers.
  if (r.stamp.MustResolve()) {
    r.hub = MOD_ResolveObject(SPAWNER_C_HubKey);
    r.global = MOD_ResolveObject(SPAWNER_C_GlobalKey);
    r.listenerHub = MOD_ResolveObject(SPAWNER_C_ListenerHubKey);
    r.view = MOD_ResolveObject(SPAWNER_C_ViewKey);
    r.first = MOD_ResolveModel(SPAWNER_C_FirstEnemyModel);
    r.second = MOD_ResolveModel(SPAWNER_C_SecondEnemyModel);
    r.third = MOD_ResolveModel(SPAWNER_C_ThirdEnemyModel);
    r.cinematic = MOD_ResolveModel(SPAWNER_C_CinematicModel);
    r.onRemoved = MOD_ResolveFunction(SPAWNER_C_OnRemovedKey);
    r.handler = MOD_ResolveFunction(SPAWNER_C_HandlerKey);
    r.step = MOD_ResolveFunction(SPAWNER_C_StepKey);
  }
  return r;
}
OBJ_tdst_GameObject* Hub() { return MOD_Object(References().hub); }

// Accepts a null object or model and answers false, so callers can pass a slot's object without
// testing it first.
bool HasModel(OBJ_tdst_GameObject* o, AI_tdst_Model* model) {
  return o && model && AI_EvalFunc_AIHasModel_C(o, model);
}

// The spawner's variables by byte position.
struct Sp : MOD_tdst_ObjectVars {
  // Element i of a plain run of words (callers keep i inside it).
  u32& RunWord(u32 at, i32 i) const { return *reinterpret_cast<u32*>(v + at + 4 * static_cast<u32>(i)); }
  // Element i of an AI array (a bad index goes to the scratch word).
  u8* Element(i16 row, u32 at, i32 i) const { return MOD_Element1D(row, v + at, i); }
  float ArrF(u32 at, i32 i) const { return MOD_GetFloat(Element(AI_C_TypeRow_Float, at, i), 0); }
  void SetArrF(u32 at, i32 i, float x) const { MOD_SetFloat(Element(AI_C_TypeRow_Float, at, i), 0, x); }
  // Object arrays are read through the integer row type. The word is not resolved: a test against
  // 0 asks whether the slot was filled, not whether the object exists.
  u32 ArrW(u32 at, i32 i) const { return MOD_GetObjectWord(Element(AI_C_TypeRow_Int, at, i), 0); }
  // Clamped for use as a loop limit, so a negative stored count gives no entries and a large one
  // stays inside the tables.
  i32 Total() const {
    const i32 n = Int(SPAWNER_C_Total);
    return n < 0 ? 0 : n > SPAWNER_C_NbEntries ? SPAWNER_C_NbEntries : n;
  }
  i32 PointCount() const {
    const i32 n = Int(SPAWNER_C_PointCount);
    return n < 0 ? 0 : n > SPAWNER_C_NbPoints ? SPAWNER_C_NbPoints : n;
  }
  i32 FixedCount() const {
    const i32 n = Int(SPAWNER_C_FixedCount);
    return n < 0 ? 0 : n > SPAWNER_C_NbEntries ? SPAWNER_C_NbEntries : n;
  }
  bool EntryOk(i32 e) const { return e >= 0 && e < SPAWNER_C_NbEntries; }
};

// Procedures are told their spawner and use Of; table routines run on the current object and use
// Current.
Sp Of(const MOD_ProcFrame& frame) { return Sp{{frame.Object(), Spawner_Vars(frame.Instance())}}; }
Sp Current() { return Sp{{AI_gpst_CurrentGameObject, Spawner_Vars(AI_gpst_CurrentInstance)}}; }

Vec PositionOf(OBJ_tdst_GameObject* o) {
  Vec p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
float Dist(const Vec& a, const Vec& b) { return MATH_Distance(&a, &b); }

void Send(OBJ_tdst_GameObject* to, i32 id, i32 type, i32 value, OBJ_tdst_GameObject* sender = nullptr,
          OBJ_tdst_GameObject* about = nullptr, float f1 = 0.0f) {
  // A null receiver is skipped quietly, which lets callers pass empty table slots.
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = sender;
  m.pst_Object = about;
  m.i_Id = id;
  m.i_Type = type;
  m.i_Value = value;
  m.f_Float1 = f1;
  AI_EvalFunc_MSGSend_C(to, &m);
}

bool GlobalBits(i32 mask) {
  i32 set = 0;
  // Without a global object the bits read as clear.
  if (OBJ_tdst_GameObject* g = MOD_Object(References().global)) Global_TestDebugMask(g, &set, mask);
  return set != 0;
}

// Entries are added in advance when a generation starts, not one by one as actors appear; a kill
// then takes off one.
void LiveAdd(i32 n) { ActorList_AddLiveActors(Hub(), n); }
void LiveRemove(i32 n) { ActorList_RemoveLiveActors(Hub(), n); }

void ProgressToParent(const Sp& s) {
  OBJ_tdst_GameObject* parent = s.Obj(SPAWNER_C_Parent);
  if (!parent) return;
  const i32 total = s.Int(SPAWNER_C_Total), killed = s.Int(SPAWNER_C_Killed);
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = s.o;
  m.i_Id = kObjectId;
  m.i_Type = kTypeProgress;
  // The share of entries killed, so 3 of 4 sends 0.75. The test on total avoids a division by
  // zero.
  m.f_Float1 = total != 0 ? static_cast<float>(killed) / static_cast<float>(total) : 0.0f;
  // The final report is held back by kParentDelayAllKilled; the others go at once.
  if (killed == total)
    AI_EvalFunc_MSGSendDelayed_C(parent, &m, kParentDelayAllKilled);
  else
    AI_EvalFunc_MSGSend_C(parent, &m);
}

void CameraRelease(const Sp& s) {
  if (s.Int(SPAWNER_C_CameraRelease))
    if (OBJ_tdst_GameObject* view = MOD_Object(References().view)) CAM_Main_PostEvent8(view);
}

void NotifyListeners(const Sp& s) {
  for (i32 i = 0; i < 2; ++i) {
    OBJ_tdst_GameObject* l = MOD_Object(s.RunWord(SPAWNER_C_Listeners, i));
    if (!l) continue;
    const i32 kind = static_cast<i32>(s.RunWord(SPAWNER_C_ListenerKind, i));
    // Another kind mutes the slot and would also index past kListenerIds.
    if (kind < 0 || kind > 2) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = s.o;
    m.i_Id = kListenerIds[kind];
    const float delay = s.ArrF(SPAWNER_C_ListenerDelay, i);
    if (delay > 0.0f)
      AI_EvalFunc_MSGSendDelayed_C(l, &m, delay);
    else
      AI_EvalFunc_MSGSend_C(l, &m);
  }
}

void ToListenerHub(const Sp& s, i32 value) {
  OBJ_tdst_GameObject* hub = MOD_Object(References().listenerHub);
  // A value of -1 means there is nothing to announce.
  if (!hub || value == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = s.o;
  m.pst_Object = s.o;
  m.i_Id = kHubListenerId;
  m.i_Type = kHubListenerType;
  m.i_Value = value;
  IO_ListenerHub_SendToListeners(hub, &m);
}

void ReleaseActor(OBJ_tdst_GameObject* actor) {
  const Refs& r = References();
  if (HasModel(actor, r.first)) SandMan_fn_ForgetOwner(actor);
  if (HasModel(actor, r.second)) SecondEnemy_Release(actor);
}

// Generation ends (id 111 or a stop); `drop` is the live count the hub
// loses when a generation was running.
void EndGeneration(const Sp& s, i32 drop) {
  // Read before the flag is cleared, since the test further down needs the earlier state.
  const bool generating = s.Int(SPAWNER_C_Generating) != 0;
  if (generating) {
    s.SetInt(SPAWNER_C_Generating, 0);
    LiveRemove(drop);
    AI_EvalFunc_AITrackStop_C(kStepTrack);
  }
  // With no generation running and nobody alive there is nothing to end, so a repeated end message
  // leaves Started and the child counts alone.
  if (!generating && s.Int(SPAWNER_C_Alive) < 1) return;
  // From here on, living actors alone no longer make Spawner_StoreProgress save the generating
  // flag, and newly set rules gain kStartedRule.
  s.SetInt(SPAWNER_C_Started, 1);
  // The child count is put aside here, and Spawner_StartGenerating brings it back.
  s.SetInt(SPAWNER_C_SavedChildren, s.Int(SPAWNER_C_Children));
  s.SetInt(SPAWNER_C_Children, 0);
  ActorList_SendToAttackers(Hub(), s.Int(SPAWNER_C_OwnerKey), 1, kTypeForce);
  if (s.Int(SPAWNER_C_Killed) >= s.Int(SPAWNER_C_Total)) CameraRelease(s);
}

void ForceCompletion(const Sp& s) {
  const i32 total = s.Int(SPAWNER_C_Total);
  if (s.Int(SPAWNER_C_Generating)) LiveRemove(total - s.Int(SPAWNER_C_Alive));
  // Both counts are set before the reports go out, so the parent hears of a completed spawner and
  // no entry is left to create.
  s.SetInt(SPAWNER_C_Killed, total);
  s.SetInt(SPAWNER_C_NextEntry, total);
  ProgressToParent(s);
  CameraRelease(s);
  NotifyListeners(s);
  ToListenerHub(s, s.Int(SPAWNER_C_EndValue));
  s.SetInt(SPAWNER_C_Generating, 0);
}

void HandleMessage(const Sp& s, const AI_tdst_Message& m) {
  switch (m.i_Id) {
    case kStartId:
      Spawner_StartGenerating(s.o);
      break;
    case kEndId: {
      // Entries neither killed nor alive: with 10 entries, 4 killed and 2 alive the hub loses 4
      // and goes on counting the 2 living actors.
      const i32 drop = (s.Int(SPAWNER_C_Total) - s.Int(SPAWNER_C_Killed)) - s.Int(SPAWNER_C_Alive);
      EndGeneration(s, drop);
      break;
    }
    case kObjectId:
      switch (m.i_Type) {
        case kTypeStop:
          if (!s.Int(SPAWNER_C_StopOnType10)) break;
          // Living actors are included here, unlike for the end id: 10 entries with 4 killed take
          // 6 off the hub.
          EndGeneration(s, s.Int(SPAWNER_C_Total) - s.Int(SPAWNER_C_Killed));
          for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e) ReleaseActor(MOD_Object(s.RunWord(SPAWNER_C_Generated, e)));
          break;
        case kTypeEnd:
          Spawner_ChildActorKilled(s.o, m.pst_Sender.get());
          break;
        case kTypeStart:
          if (s.Int(SPAWNER_C_Generating))
            s.SetInt(SPAWNER_C_StartPending, 1);
          else
            Spawner_StartGenerating(s.o);
          break;
        case kTypeForce:
          // The type alone is not enough; the value must match as well before all entries are
          // written off.
          if (m.i_Value == SPAWNER_C_ForceValue) ForceCompletion(s);
          break;
        default:
          break;
      }
      break;
    case kStoreId:
      if (m.i_Type == kStoreNow) {
        Spawner_StoreProgress(s.o);
      } else if ((m.i_Type == kCinematicRuns || m.i_Type == kCinematicEnds) && s.Word(SPAWNER_C_Cinematic) &&
                 MOD_Object(s.Word(SPAWNER_C_Cinematic)) == m.pst_Sender.get()) {
        // Accepted only from this spawner's own cinematic. SaveState is 1 while it runs and 2 once
        // it has ended; 2 is the state that gets saved and that Spawner_IsCinematicDone looks for.
        const bool runs = m.i_Type == kCinematicRuns;
        s.SetInt(SPAWNER_C_StateOn, runs ? 1 : 0);
        s.SetInt(SPAWNER_C_SaveState, runs ? 1 : 2);
      }
      break;
    default:
      break;
  }
}

// The count of leading set entries of a run; a set entry after a gap is
// reported.
template <class Get>
i32 LeadingSet(i32 length, Get get, const char* gapReport) {
  // For set, set, empty, set the result is 2. The late entry is not counted, and one report is
  // made however many follow the gap.
  i32 n = 0;
  while (n < length && get(n)) ++n;
  for (i32 i = n; i < length; ++i)
    if (get(i)) {
      AIC_ReportError(gapReport);
      break;
    }
  return n;
}

}  // namespace

const MOD_tdst_Model SPAWNER_gst_Model = {"Spawner", kLayout.data(), kNbLayout};

u8* Spawner_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SPAWNER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int Spawner_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_AISetPriority_C(self, kPriority);
  AI_EvalFunc_OBJSetTypeFlags_C(self, kParkedFlag, 0);
  const Sp s = Current();
  if (!s) return MOD_C_Done;
  // Clean start values; Spawner_Start replaces them afterwards if progress was saved.
  s.SetInt(SPAWNER_C_Killed, 0);
  s.SetInt(SPAWNER_C_NextEntry, 0);
  AIC_ReportError("Spawner owner key", self);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(self, static_cast<i32>(kRecorderBit)))
    AIC_ReportError("Spawner without the recorder bit", self);
  s.SetInt(SPAWNER_C_FixedCount,
        LeadingSet(SPAWNER_C_NbEntries, [&](i32 i) { return s.ArrW(SPAWNER_C_FixedPoint, i) != 0; },
                   "AI Error: {Spawner} a fixed spawn point follows an empty one"));
  // Zero stands for never used, which Spawner_ChooseSpawnPoint accepts without a rest.
  for (i32 i = 0; i < SPAWNER_C_NbPoints; ++i) s.SetArrF(SPAWNER_C_PointUseTime, i, 0.0f);
  s.SetInt(SPAWNER_C_PointCount,
        LeadingSet(SPAWNER_C_NbPoints, [&](i32 i) { return s.ArrW(SPAWNER_C_SpawnPoints, i) != 0; },
                   "AI Error: {Spawner} a spawn point follows an empty one"));
  for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e) s.RunWord(SPAWNER_C_EntryRules, e) |= kEngageRule;
  // The total comes from the filled templates and not from a stored number. It must be known
  // before Spawner_Start, because the restored killed count is limited by it.
  s.SetInt(SPAWNER_C_Total, LeadingSet(SPAWNER_C_NbEntries, [&](i32 i) { return s.RunWord(SPAWNER_C_Template, i) != 0; },
                                    "AI Error: {Spawner} a template follows an empty entry"));
  for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e) s.RunWord(SPAWNER_C_Generated, e) = 0;
  return MOD_C_Done;
}

// The order matters. Restoring comes first because it may post a start message to the spawner
// itself; the auto start then looks for such a message and starts only if none is waiting. The
// cinematic check also needs the restored killed count.
int Spawner_Start() {
  const Refs& r = References();
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const Sp s = Current();
  if (!s) return MOD_C_Done;
  Spawner_RestoreProgress(self);
  if (s.Int(SPAWNER_C_AutoStart) && AI_EvalFunc_MSGFindIndex_C(self, kStartId, 0) < 0) Spawner_StartGenerating(self);
  // A child registers with its parent here, and the parent's count later decides whether its
  // generation opens with a full batch.
  if (OBJ_tdst_GameObject* parent = s.Obj(SPAWNER_C_Parent)) Spawner_AddChild(parent);
  if (OBJ_tdst_GameObject* cinematic = s.Obj(SPAWNER_C_Cinematic))
    if (s.Int(SPAWNER_C_Killed) >= s.Int(SPAWNER_C_Total)) Cinematic_SetSpawnerDone(cinematic);
  AI_EvalFunc_AIReflexAdd_C(self, self, kRemovalEvent, r.onRemoved);
  AI_EvalFunc_AITrackChange_C(kHandlerTrack, r.handler);
  return MOD_C_Done;
}

int Spawner_OnRemoved() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const Sp s = Current();
  if (!s) return MOD_C_Done;
  // Must come before the flag is cleared below, as the saved word records whether a generation was
  // running.
  Spawner_StoreProgress(self);
  // Takes back what the hub still counts: during a generation every entry not killed, otherwise
  // only the living. With 10 entries, 4 killed and 2 alive that is 6 or 2.
  if (s.Int(SPAWNER_C_Generating))
    LiveRemove(s.Int(SPAWNER_C_Total) - s.Int(SPAWNER_C_Killed));
  else if (s.Int(SPAWNER_C_Alive) > 0)
    LiveRemove(s.Int(SPAWNER_C_Alive));
  s.SetInt(SPAWNER_C_Generating, 0);
  const Refs& r = References();
  for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e) {
    OBJ_tdst_GameObject* a = MOD_Object(s.RunWord(SPAWNER_C_Generated, e));
    if (!a) continue;
    if (HasModel(a, r.first)) SandMan_fn_ForgetOwner(a);
    if (HasModel(a, r.second)) {
      SecondEnemy_Release(a);
      OBJ_tdst_GameObject* linked = nullptr;
      u32 word = 0;
      // linked stays null when the read fails or the word names no object, and then no flag is
      // touched.
      if (MOD_ReadOtherVar(plat::PtrToWord(a), 52, &word, 4)) linked = MOD_Object(word);
      if (linked) Actor_ClearLinkFlag(linked);
    }
    s.RunWord(SPAWNER_C_Generated, e) = 0;
  }
  return MOD_C_Done;
}

int Spawner_HandleMessages() {
  const Sp s = Current();
  if (!s) return MOD_C_Done;
  MOD_ForEachMessage(s.o, [&](const AI_tdst_Message& m) { HandleMessage(s, m); });
  return MOD_C_Done;
}

// One pass of the generation track. It returns without creating anything while MaxAlive actors
// live or an entry's delay is running, and it stops its own track when no entry is left.
int Spawner_GenerationStep() {
  const Refs& r = References();
  const Sp s = Current();
  if (!s) return MOD_C_Done;
  const i32 total = s.Total();
  // With this bit set the spawner begins again instead of finishing. For 8 entries with 2 still
  // alive, Killed returns to 0 and the hub gains 6, so it counts all 8 once more.
  if (GlobalBits(kStateBitWave) && s.Int(SPAWNER_C_NextEntry) >= total) {
    s.SetInt(SPAWNER_C_NextEntry, s.Int(SPAWNER_C_Alive));
    s.SetInt(SPAWNER_C_Killed, 0);
    LiveAdd(total - s.Int(SPAWNER_C_Alive));
  }
  if (s.Int(SPAWNER_C_NextEntry) >= total) {
    ProgressToParent(s);
    s.SetInt(SPAWNER_C_Generating, 0);
    AI_EvalFunc_AITrackStop_C(kStepTrack);
    AI_EvalFunc_OBJSetTypeFlags_C(s.o, kParkedFlag, 0);
    return MOD_C_Done;
  }
  const i32 maxAlive = s.Int(SPAWNER_C_MaxAlive);
  if (s.Int(SPAWNER_C_Alive) >= maxAlive) return MOD_C_Done;
  float delay = s.ArrF(SPAWNER_C_EntryDelay, s.Int(SPAWNER_C_NextEntry));
  if (delay > 0.0f) {
    // An entry with a delay acts as a pause: it waits until nobody is alive, and only then does
    // its clock start.
    if (s.Int(SPAWNER_C_Alive) > 0) return MOD_C_Done;
    // Zero means the clock is not running, so the time is taken once and not on each pass.
    if (s.Float(SPAWNER_C_WaitStart) == 0.0f) s.SetFloat(SPAWNER_C_WaitStart, AI_EvalFunc_TIMEGet_C());
    i32 fast = 0;
    ActorList_GetFastSpawn(Hub(), &fast);
    // Fast spawning shortens long waits only: 10 becomes 3, while 2 stays 2.
    if (fast && delay > kFastSpawnDelay) delay = kFastSpawnDelay;
    if (!AI_EvalFunc_TIMEElapsed_C(s.Float(SPAWNER_C_WaitStart), delay)) return MOD_C_Done;
    // Cleared so that the next delayed entry starts a clock of its own.
    s.SetFloat(SPAWNER_C_WaitStart, 0.0f);
  }
  // The opening batch fills up in one pass: with MaxAlive 3, entries 0 to 2 appear together and
  // later passes create one each. A spawner with registered children gets no such batch.
  const bool first = s.Int(SPAWNER_C_NextEntry) == 0 && s.Int(SPAWNER_C_Children) == 0;
  const i32 count = first ? maxAlive : 1;
  // Only an opening batch without ExtraRules goes without the additional rules.
  const i32 addRules = first && s.Int(SPAWNER_C_ExtraRules) == 0 ? 0 : kLaterRules;
  // Entries handed out but not killed are limited as well as Alive: with 5 handed out, 2 killed
  // and MaxAlive 3 nothing is created.
  if (s.Int(SPAWNER_C_NextEntry) - s.Int(SPAWNER_C_Killed) < maxAlive) {
    for (i32 c = 0; c < count && s.Int(SPAWNER_C_NextEntry) < total; ++c) {
      const i32 e = s.Int(SPAWNER_C_NextEntry);
      OBJ_tdst_GameObject* templ = MOD_Object(s.RunWord(SPAWNER_C_Template, e));
      if (!templ) AIC_ReportError("AI Error: {Spawner} Missing template", s.o);
      if (!MOD_Object(s.RunWord(SPAWNER_C_Generated, e))) {
        OBJ_tdst_GameObject* point = nullptr;
        Spawner_ChooseSpawnPoint(s.o, &point, e);
        // Actors of the second model switch to mode 3 once the entry number plus the kills reaches
        // MaxAlive. With MaxAlive 2 and no kills, entries 0 and 1 use the configured mode and
        // entry 2 uses mode 3.
        const i32 mode = HasModel(templ, r.second) && s.Int(SPAWNER_C_NextEntry) + s.Int(SPAWNER_C_Killed) >= maxAlive
                             ? 3
                             : s.Int(SPAWNER_C_Mode);
        OBJ_tdst_GameObject* actor = nullptr;
        // The entry's kind object is passed as the asking object, so it becomes the sender of the
        // created message and is told to take the actor in.
        Spawner_CreateActor(s.o, &actor, templ, MOD_Object(s.RunWord(SPAWNER_C_EntryKind, e)), point, mode);
        s.RunWord(SPAWNER_C_Generated, e) = plat::PtrToWord(actor);
        if (actor) {
          // The bits are added and not or-ed, so an entry's own rules must leave 0x4000 and 0x8000
          // clear; 0xc000 + 0xc000 would carry to 0x18000.
          Spawner_SetRules(s.o, actor, static_cast<i32>(s.RunWord(SPAWNER_C_EntryRules, e)) + addRules);
          if (HasModel(actor, r.first)) SandMan_fn_SetLayoutDistances(actor, static_cast<float>(s.Int(SPAWNER_C_RuleA)),
                                          static_cast<float>(s.Int(SPAWNER_C_RuleB)));
          const float value = s.ArrF(SPAWNER_C_EntryMessageValue, e);
          if (value > 0.0f) Send(actor, kObjectId, kTypeValue, 0, s.o, nullptr, value);
          Send(actor, kObjectId, kTypeSetUp, s.Int(SPAWNER_C_OwnerKey), s.o, s.o);
          // The index is stored from 1 so that 0 can mean no cinematic: a stored 3 plays index 2.
          // The length test comes first because the cinematic tables have their own size.
          if (e < SPAWNER_C_NbCinematicEntries && s.RunWord(SPAWNER_C_CinematicIndex, e) != 0)
            Spawner_StartCinematic(s.o, s.Obj(SPAWNER_C_Cinematic), actor,
                                   static_cast<i32>(s.RunWord(SPAWNER_C_CinematicIndex, e)) - 1,
                                   static_cast<i32>(s.RunWord(SPAWNER_C_CinematicX, e)),
                                   s.ArrF(SPAWNER_C_CinematicFloat, e), s.ArrF(SPAWNER_C_AnimFrequency, e),
                                   static_cast<i32>(s.RunWord(SPAWNER_C_CinematicValue, e)));
        }
      }
      s.SetInt(SPAWNER_C_NextEntry, e + 1);
      s.SetInt(SPAWNER_C_Alive, s.Int(SPAWNER_C_Alive) + 1);
    }
  }
  ProgressToParent(s);
  return MOD_C_Done;
}

int Spawner_Save() {
  Spawner_StoreProgress(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Spawner_StoreProgress(OBJ_tdst_GameObject* spawner) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (!s) return;
  const i32 key = s.Int(SPAWNER_C_OwnerKey);
  // A key of -1 marks a spawner whose progress is not kept.
  if (key == -1) return;
  // The write at the end takes no key, so it relies on the fact being found or attached here.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  u32 word = static_cast<u32>(s.Int(SPAWNER_C_Killed) & kSavedKilledMask);
  // Actors alive before any generation has ended count as an unfinished generation, so a reload
  // starts the spawner again and replaces them.
  if (s.Int(SPAWNER_C_Generating) || (!s.Int(SPAWNER_C_Started) && s.Int(SPAWNER_C_Alive) > 0)) word |= kSavedGenerating;
  if (s.Int(SPAWNER_C_Started)) word |= kSavedStarted;
  if (s.Int(SPAWNER_C_SaveState) == 2) word |= kSavedCinematicDone;
  AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(word));
}

void Spawner_RestoreProgress(OBJ_tdst_GameObject* spawner) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (!s) return;
  // Living actors are not saved, so counting begins at none.
  s.SetInt(SPAWNER_C_Alive, 0);
  const i32 key = s.Int(SPAWNER_C_OwnerKey);
  if (key == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const u32 word = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  // Posted as a message and not called directly, so that Spawner_Start can see it waiting and the
  // handler acts on it later.
  if (word & kSavedGenerating) Send(s.o, kStartId, 0, 0, s.o);
  if (word & kSavedStarted) s.SetInt(SPAWNER_C_Started, 1);
  if (word & kSavedCinematicDone) s.SetInt(SPAWNER_C_SaveState, 2);
  // A saved count beyond the entries is read as all of them.
  i32 killed = static_cast<i32>(word & kSavedKilledMask);
  if (killed > s.Int(SPAWNER_C_Total)) killed = s.Int(SPAWNER_C_Total);
  if (killed < 0) killed = 0;
  s.SetInt(SPAWNER_C_Killed, killed);
  // Generation resumes behind the killed entries: with 4 saved kills it goes on at entry 4, and
  // actors that lived at the time of saving are created again.
  s.SetInt(SPAWNER_C_NextEntry, killed);
}

void Spawner_StartGenerating(OBJ_tdst_GameObject* spawner) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (!s || GlobalBits(kStateBitsBusy)) return;
  const i32 alive = s.Int(SPAWNER_C_Alive), killed = s.Int(SPAWNER_C_Killed), total = s.Int(SPAWNER_C_Total);
  if (alive + killed < total && !s.Int(SPAWNER_C_Generating)) {
    // Only entries neither killed nor alive are new to the hub, as the living ones are still
    // counted there. 10 entries with 4 killed and 2 alive add 4.
    LiveAdd(total - killed - alive);
    Spawner_SendToGenerated(s.o, s.Int(SPAWNER_C_OwnerKey), 0, kTypeResume);
    s.SetInt(SPAWNER_C_Generating, 1);
    s.SetFloat(SPAWNER_C_StartTime, AI_EvalFunc_TIMEGet_C());
    s.SetInt(SPAWNER_C_Children, s.Int(SPAWNER_C_SavedChildren));
    AI_EvalFunc_AITrackChange_C(kStepTrack, References().step);
  } else if (alive > 0) {
    // Either a generation is running already or nothing is left to create, so the living actors
    // are only told to resume; the hub's count and the step track stay as they are.
    Spawner_SendToGenerated(s.o, s.Int(SPAWNER_C_OwnerKey), 0, kTypeResume);
    s.SetFloat(SPAWNER_C_StartTime, AI_EvalFunc_TIMEGet_C());
    s.SetInt(SPAWNER_C_Children, s.Int(SPAWNER_C_SavedChildren));
  }
}

// Copies templ at the point, turns the copy to the point's sight direction, announces it and, for
// models that need it, drops it to the ground. *out stays null when the point does not resolve or
// no copy can be made, so callers must test it.
void Spawner_CreateActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* templ,
                         OBJ_tdst_GameObject* asking, OBJ_tdst_GameObject* point, i32 mode) {
  MOD_ProcFrame frame(spawner);
  *out = nullptr;
  const Sp s = Of(frame);
  OBJ_tdst_GameObject* p = MOD_Object(plat::PtrToWord(point));
  if (!p) {
    if (!point) AIC_ReportError("Invalid Spawning reference object");
    return;
  }
  if (!templ) AIC_ReportError("Invalid Template used");
  const Vec at = PositionOf(p);
  OBJ_tdst_GameObject* actor = templ ? AI_EvalFunc_OBJDuplicate_C(templ, &at, frame.Object()) : nullptr;
  if (!actor) {
    AIC_ReportError("AI Error: Unable to Create a new actor");
    return;
  }
  if (s)
    for (i32 i = 0; i < s.PointCount(); ++i)
      if (MOD_Object(s.ArrW(SPAWNER_C_SpawnPoints, i)) == p) s.SetArrF(SPAWNER_C_PointUseTime, i, AI_EvalFunc_TIMEGet_C());
  Vec sight{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(p, &sight);
  const Vec up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJOrientBySight_C(actor, &sight, &up);
  const i32 key = s ? s.Int(SPAWNER_C_OwnerKey) : 0;
  // The value carries the owner key and the float the mode. The asking object signs the message if
  // there is one, otherwise the spawner does.
  Send(actor, kObjectId, kTypeCreated, key, asking ? asking : frame.Object(), p, static_cast<float>(mode));
  if (asking) Send(asking, kObjectId, kTypeJoin, 0, frame.Object(), actor);
  const Refs& r = References();
  // Actors of these two models keep the height of the spawn point.
  if (!HasModel(actor, r.third) && !HasModel(actor, r.second)) {
    // Dropped to the ground with zone flag 32 on for the ray only.
    const i32 zoneFlags = AI_EvalFunc_COLGetZDEFlags_C(actor);
    AI_EvalFunc_COLSetZDEFlags_C(actor, kGroundDropZoneFlag, 0);
    Vec origin = at;
    // Raised by 1 so that a point lying exactly on the ground still has the ground below the start
    // of the ray.
    origin.z += 1.0f;
    const Vec down{0.0f, 0.0f, -50.0f};
    // If nothing is hit, the actor stays at the point's own position.
    if (AI_EvalFunc_COLRayCast_C(actor, &origin, &down, -1, 0, 0, 1)) {
      Vec hit;
      AI_EvalFunc_COLGetRayHitPoint_C(actor, &hit);
      AI_EvalFunc_OBJSetPosition_C(actor, &hit);
      AI_EvalFunc_COLSetZDEMatrixPos_C(actor, &hit);
    }
    AI_EvalFunc_COLWriteZDEFlags_C(actor, zoneFlags);
  }
  *out = actor;
}

// Prefers the entry's fixed point unless the hero or the companion is closer than 3. Otherwise it
// searches the listed points for rested ones outside the view and clear of both actors, and takes
// the one nearest to the view. When none qualifies it falls back to a list slot picked by the
// entry number.
void Spawner_ChooseSpawnPoint(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject** out, i32 entry) {
  MOD_ProcFrame frame(spawner);
  *out = nullptr;
  const Sp s = Of(frame);
  if (!s || !s.EntryOk(entry)) return;
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  OBJ_tdst_GameObject* fixed = entry < s.FixedCount() ? MOD_Object(s.ArrW(SPAWNER_C_FixedPoint, entry)) : nullptr;
  if (fixed) {
    const Vec f = PositionOf(fixed);
    const bool crowded = (hero && Dist(PositionOf(hero), f) < kHeroClearance) ||
                         (companion && Dist(PositionOf(companion), f) < kHeroClearance);
    if (!crowded) {
      *out = fixed;
      return;
    }
  }
  const i32 n = s.PointCount();
  // This branch has to return in both cases, because the fallback further down divides by n.
  if (n == 0) {
    if (fixed) {
      AIC_ReportError(
          "Level Design Error: There is no alternate spot to use for the actor. This actor will be too close to the "
          "main actor");
      *out = fixed;
      return;
    }
    AIC_ReportError("AI Error: {Spawner} No WP found where to put the actor", frame.Object());
    return;
  }
  OBJ_tdst_GameObject* view = MOD_Object(References().view);
  // Without a view object this is the origin, and the distances below are measured from there.
  const Vec viewAt = PositionOf(view);
  OBJ_tdst_GameObject* best = nullptr;
  float bestDist = 0.0f;
  i32 candidates = 0;
  for (i32 i = 0; i < n && candidates < kMaxCandidates; ++i) {
    OBJ_tdst_GameObject* p = MOD_Object(s.ArrW(SPAWNER_C_SpawnPoints, i));
    if (!p) continue;
    const float used = s.ArrF(SPAWNER_C_PointUseTime, i);
    if (used != 0.0f && !AI_EvalFunc_TIMEElapsed_C(used, kPointRest)) continue;
    const Vec at = PositionOf(p);
    if (view && AI_EvalFunc_OBJPointInSight_C(view, &at, kSightCos, kSightRange, 0) != 0.0f) continue;
    // Written as a negated comparison, so a distance of exactly 3 also rejects the point.
    if (hero && !(Dist(PositionOf(hero), at) > kHeroClearance)) continue;
    if (companion && !(Dist(PositionOf(companion), at) > kCompanionClearance)) continue;
    // Only points that passed the tests count toward the limit, so the search ends after ten that
    // qualify and not after ten looked at.
    ++candidates;
    const float d = Dist(viewAt, at);
    if (!best || d < bestDist) {
      best = p;
      bestDist = d;
    }
  }
  *out = best ? best : MOD_Object(s.ArrW(SPAWNER_C_SpawnPoints, entry % n));
  // The fallback ignores rest, view and clearance: with 4 points, entry 6 takes slot 2. That slot
  // may resolve to none, and then the result is null.
  if (!*out) AIC_ReportError("AI Error: {Spawner} No WP found where to put the actor", frame.Object());
}

// Frees the actor's slot, then reads its life to tell a kill from a departure. A kill raises
// Killed; a departure moves NextEntry back by one so that a replacement is made. Either way Alive
// drops and the parent hears the progress, and the last kill sets off the completion reports.
void Spawner_ChildActorKilled(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("Spawner_ChildActorKilled %u %u", plat::PtrToWord(spawner), plat::PtrToWord(actor));
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (!s) return;
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(actor));
  if (!a) {
    AIC_ReportError("ChildActorKilled): Invalid Child Actor");
    return;
  }
  i32 entry = -1;
  for (i32 e = 0; e < SPAWNER_C_NbEntries && entry < 0; ++e)
    if (MOD_Object(s.RunWord(SPAWNER_C_Generated, e)) == a) entry = e;
  // An actor not in the table changes nothing, so a second report about the same actor has no
  // effect.
  if (entry < 0) return;
  s.RunWord(SPAWNER_C_Generated, entry) = 0;
  i32 life = 0;
  ActorModels_GetLife(Hub(), &life, a);
  if (life == 0) {
    LiveRemove(1);
    s.SetInt(SPAWNER_C_Killed, s.Int(SPAWNER_C_Killed) + 1);
  } else {
    // It left alive: its entry is generated again.
    i32 next = s.Int(SPAWNER_C_NextEntry) - 1;
    if (next < 0) next = 0;
    s.SetInt(SPAWNER_C_NextEntry, next);
    // The step creates only into the slot at NextEntry, so that slot must be empty. If the actor
    // of slot 2 leaves while NextEntry is 5, next becomes 4; the actor in slot 4 moves to slot 2
    // and slot 4 is created anew.
    if (next < SPAWNER_C_NbEntries && s.RunWord(SPAWNER_C_Generated, next) != 0) {
      i32 free = -1;
      for (i32 e = 0; e < next && free < 0; ++e)
        if (s.RunWord(SPAWNER_C_Generated, e) == 0) free = e;
      if (free < 0) {
        AIC_ReportError("AI Spawner : No Place for the Next Generated Object");
      } else {
        s.RunWord(SPAWNER_C_Generated, free) = s.RunWord(SPAWNER_C_Generated, next);
        s.RunWord(SPAWNER_C_Generated, next) = 0;
      }
    }
    // During a generation the hub goes on counting the entry, as it will be filled again.
    // Otherwise only living actors are counted, and there is one fewer.
    if (!s.Int(SPAWNER_C_Generating)) LiveRemove(1);
  }
  i32 alive = s.Int(SPAWNER_C_Alive) - 1;
  if (alive < 0) {
    AIC_ReportError("Bad synchronisation with the child. There shouldn't be anymore");
    alive = 0;
  }
  s.SetInt(SPAWNER_C_Alive, alive);
  ProgressToParent(s);
  const i32 killed = s.Int(SPAWNER_C_Killed), total = s.Int(SPAWNER_C_Total);
  if (killed == total) {
    ActorList_RequestCombatEnd(Hub());
    ToListenerHub(s, s.Int(SPAWNER_C_EndValue));
    CameraRelease(s);
    NotifyListeners(s);
    // The spawner ends its own generation by message, so the ending runs through the same handler
    // as one asked for from outside.
    Send(s.o, kEndId, 0, 0, s.o);
  } else if (killed * 3 > total * 2) {
    // Reached above two thirds, compared in whole numbers: of 9 entries, 6 kills give 18 against
    // 18 and stay silent, while 7 give 21 and announce. It is repeated on later calls until the
    // last kill.
    ToListenerHub(s, s.Int(SPAWNER_C_TwoThirdsValue));
  }
}

void Spawner_SetRules(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, i32 flags) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(actor));
  if (!a) {
    AIC_ReportError("Actor is NULL, Cannnot Set the Rules of Engagement");
    return;
  }
  // Added only while kEngageRule is present, which Init puts on every entry's rules.
  if (s && s.Int(SPAWNER_C_Started) && (flags & kEngageRule)) flags += kStartedRule;
  // The position belongs to the first model's variables; writing it in an actor of another model
  // would hit something unrelated.
  if (HasModel(a, References().first)) MOD_WriteOtherVar(plat::PtrToWord(a), kRulesOffset, &flags, 4);
}

// Has the cinematic prepare the animation, asks it for the slot's position, and sends both the
// position and the playing values to the actor in one message. An object without the cinematic
// model is refused before anything is sent.
void Spawner_StartCinematic(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* cinematic, OBJ_tdst_GameObject* actor,
                            i32 index, i32 x, float f1, float frequency, i32 value) {
  MOD_ProcFrame frame(spawner);
  if (!HasModel(cinematic, References().cinematic)) {
    AIC_ReportError("AI Error: Bad Cinematic Model used");
    return;
  }
  Cinematic_PrepareAnimation(cinematic, value, index);
  Vec slot{0.0f, 0.0f, 0.0f};
  Cinematic_GetSlotPosition(cinematic, &slot, index);
  // A zero frequency is only reported; the message still goes out with it.
  if (frequency == 0.0f) AIC_ReportError("AI Error: The Animation Frequency should be greater than 0.0", frame.Object());
  // The integer x travels as the first component of a vector.
  const Vec v1{static_cast<float>(x), 0.0f, 0.0f};
  AI_EvalFunc_MSGSendFull_C(actor, kStoreId, frame.Object(), nullptr, &v1, &slot, f1, frequency,
                            kCinematicMessageType, value);
}

// Empty slots cost nothing, as Send skips a null receiver. The unnamed parameter is ignored, so
// the type has to be passed last.
void Spawner_SendToGenerated(OBJ_tdst_GameObject* spawner, i32 value, i32, i32 type) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (!s) return;
  for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e)
    Send(MOD_Object(s.RunWord(SPAWNER_C_Generated, e)), kObjectId, type, value, frame.Object());
}

// Clears the slot without touching Alive, Killed or the hub's count. An end message from this
// actor then finds no slot in Spawner_ChildActorKilled and is ignored.
void Spawner_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("Spawner_ForgetActor %u %u", plat::PtrToWord(spawner), plat::PtrToWord(actor));
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(actor));
  if (!s || !a) return;
  for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e)
    if (MOD_Object(s.RunWord(SPAWNER_C_Generated, e)) == a) s.RunWord(SPAWNER_C_Generated, e) = 0;
}

void Spawner_fn_ReleaseActor(OBJ_tdst_GameObject* spawner, i32* out, OBJ_tdst_GameObject* actor, i32 raise) {
  MOD_ProcFrame frame(spawner);
  *out = 0;
  Spawner_ForgetActor(spawner, actor);
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(actor));
  // An actor of any model is forgotten above, but only one of the second model is also told to
  // give up its owner and receives raise.
  if (!HasModel(a, References().second)) return;
  SandBird_fn_ForgetOwner(a, spawner);
  SandBird_fn_FallOnRelease(a, raise);
}

void Spawner_GetRemaining(OBJ_tdst_GameObject* spawner, i32* out) {
  MOD_ProcFrame frame(spawner);
  // Living actors count as remaining: 10 entries with 4 killed give 6, whether or not the other
  // actors have been created.
  const Sp s = Of(frame);
  *out = s ? s.Int(SPAWNER_C_Total) - s.Int(SPAWNER_C_Killed) : 0;
}

void Spawner_GetChildren(OBJ_tdst_GameObject* spawner, i32* out) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  *out = s ? s.Int(SPAWNER_C_Children) : 0;
}

void Spawner_HasCinematic(OBJ_tdst_GameObject* spawner, i32* out) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  *out = s && s.Word(SPAWNER_C_Cinematic) ? 1 : 0;
}

// Called by a child's Spawner_Start with its parent, so the count grows by one per starting child.
void Spawner_AddChild(OBJ_tdst_GameObject* spawner) {
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  if (s) s.SetInt(SPAWNER_C_Children, s.Int(SPAWNER_C_Children) + 1);
}

// Answers 1 for a spawner without a cinematic or without variables, so a caller waiting for the
// end is not held up by them.
void Spawner_IsCinematicDone(OBJ_tdst_GameObject* spawner, i32* out) {
  MOD_LogCall("Spawner_IsCinematicDone %u", plat::PtrToWord(spawner));
  MOD_ProcFrame frame(spawner);
  const Sp s = Of(frame);
  *out = s && s.Word(SPAWNER_C_Cinematic) && s.Int(SPAWNER_C_SaveState) != 2 ? 0 : 1;
}

void Actor_ClearLinkFlag(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const i32 zero = 0;
  // Clears the whole 4-byte word in the object's variables; Spawner_OnRemoved uses it on the
  // object linked to an actor being released.
  MOD_WriteOtherVar(plat::PtrToWord(frame.Object()), kLinkFlagAt, &zero, 4);
}
