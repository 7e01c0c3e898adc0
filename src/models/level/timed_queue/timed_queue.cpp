/*
 * Mixes timed strength entries and direct contributions into a pulse and a strength output, and
 * carries out effect requests that arrive as messages. TimedQueue_Messages handles the waiting
 * requests first and then calls TimedQueue_Update, which sends the outputs, clears the direct
 * contributions and lets TimedQueue_Tick age the entries. An entry from AddEntry thus lasts until
 * its time is up, while AddIntensity counts for one update and has to be called again. Flashes,
 * graphic elements, camera requests and the hero's move bypass the queue.
 */
#include "models/level/timed_queue/timed_queue.h"

#include <algorithm>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/level/flash_effect/flash_effect.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kCameraKey = 0xcc000403u;
constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kFlashTemplateKey = 0x33000d47u;
constexpr u32 kElementHostKey = 0x2e004f22u;
constexpr u32 kElementHostAKey = 0x2e005831u;
constexpr u32 kElementHostBKey = 0x2e005836u;
constexpr u32 kFlashSoundKey = 0xf006009cu;
constexpr u32 kPresenceAt = 12;  // int of the game-state object
constexpr u32 kCameraFlagAt = 496;  // int of the camera object
// Lower bound for a new time, above zero so that a hold shorter than one tick still counts in the
// next update.
constexpr float kMinTime = 0.0001f;
constexpr i32 kWhiteNoAlpha = 0x00ffffff;

// The offsets must match TimedQueue_tdst_Vars. An array of 10 floats takes 44 bytes, a leading
// word and 40 bytes of floats, which is why the field after offset 4 sits at 48.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Count"},
    {4, MOD_VarKind::Array1, MOD_VarKind::Float, {10}, "f_Value1"},
    {48, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Pulse"},
    {52, MOD_VarKind::Array1, MOD_VarKind::Float, {10}, "f_Value2"},
    {96, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_PatternKind"},
    {100, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_HoldTime"},
    {104, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Aux104"},
    {108, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Flash"},
    {112, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SecondKind"},
    {116, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Strength"},
    {120, MOD_VarKind::Array1, MOD_VarKind::Float, {10}, "f_TimeLeft"},
};

// The references the manager's routines resolve once per world load.
struct Refs {
  u32 gameState = 0, camera = 0, hero = 0, flashTemplate = 0, host = 0, hostA = 0, hostB = 0, flashSound = 0;
};
Refs& TheRefs() {
  static Refs r;
  // The stamp and the references are shared by the callers, so whichever comes first after a world
  // load resolves the whole set.
  static MOD_tdst_ProcStamp stamp;
  if (stamp.MustResolve()) {
    r.gameState = MOD_ResolveObject(kGameStateKey);
    r.camera = MOD_ResolveObject(kCameraKey);
    r.hero = MOD_ResolveObject(kHeroKey);
    r.flashTemplate = MOD_ResolveObject(kFlashTemplateKey);
    r.host = MOD_ResolveObject(kElementHostKey);
    r.hostA = MOD_ResolveObject(kElementHostAKey);
    r.hostB = MOD_ResolveObject(kElementHostBKey);
    r.flashSound = MOD_ResolveSound(kFlashSoundKey);
  }
  return r;
}

// The two outputs of the mix: the empty routine in this system. The call
// log sees them.
void PulseOutput(i32 a, i32 b) {
  MOD_LogCall("TimedQueue_PulseOutput %d %d", a, b);
  MOD_Report(a, b);
}
void StrengthOutput(i32 a, i32 value, i32 b) {
  MOD_LogCall("TimedQueue_StrengthOutput %d %d %d", a, value, b);
  MOD_Report(a, value, b);
}

i32 Round(float f) { return MOD_FloatToInt(f); }

V PositionOf(OBJ_tdst_GameObject* o) {
  V p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V Plus(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A graphic element on the host at the object's position, oriented by the
// object's sight, horizontal and banking axes.
void ElementAt(u32 host, OBJ_tdst_GameObject* o) {
  OBJ_tdst_GameObject* h = MOD_Object(host);
  if (!h) return;
  const V p = PositionOf(o);
  V sight{}, horizontal{}, banking{};
  AI_EvalFunc_OBJGetSight_C(o, &sight);
  AI_EvalFunc_OBJGetHorizontal_C(o, &horizontal);
  AI_EvalFunc_OBJGetBanking_C(o, &banking);
  AI_EvalFunc_GROAddElement_C(h, &p, &sight, &horizontal, &banking, nullptr);
}

// The flash object of request 20 is used again only while it is still a
// live object that runs the flash template's model: a flash removes itself
// some seconds after its spawn, and its word then names nothing.
bool FlashStillRuns(u32 word, u32 flashTemplate) {
  if (word == 0) return false;
  OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(word);
  // The stored word can outlast its object, so the live check comes before anything that looks
  // into the object.
  if (!OBJ_IsLiveObject(o)) return false;
  AI_tdst_Instance* mine = AIC_GetObjectInstance(word);
  OBJ_tdst_GameObject* t = MOD_Object(flashTemplate);
  AI_tdst_Instance* theirs = t ? AIC_GetObjectInstance(flashTemplate) : nullptr;
  // Being alive is not enough, as the word may now name some other object; both instances must
  // exist and share one model.
  return mine && theirs && mine->pst_Model.get() == theirs->pst_Model.get();
}

// Camera request vectors of request types 10-15.
constexpr V kCameraGrades[] = {{0.3f, 1.05f, 1.05f}, {0.5f, 1.1f, 1.2f}, {0.7f, 1.1f, 1.3f},
                               {0.9f, 1.2f, 1.4f},   {1.5f, 1.3f, 1.45f}, {2.0f, 1.35f, 0.8f}};

// Id 7 can only clear the queue, and id 8 carries the numbered requests. viewObject and viewTaken
// belong to the caller, so several camera requests in one batch look up the view object once.
void HandleRequest(OBJ_tdst_GameObject* self, TimedQueue_tdst_Vars* v, const AI_tdst_Message& m,
                   OBJ_tdst_GameObject** viewObject, bool* viewTaken) {
  const Refs& r = TheRefs();
  OBJ_tdst_GameObject* sender = m.pst_Sender.get();
  OBJ_tdst_GameObject* o = m.pst_Object.get();
  const i32 type = m.i_Type;
  if (m.i_Id == 7) {
    // These are the types the scripted path broadcasts at its start and end, so queued entries do
    // not run on across a scene's borders.
    if (type == 2 || type == 3) TimedQueue_Clear(self);
    return;
  }
  if (m.i_Id != 8) return;
  if (type >= 1 && type <= 3) {
    OBJ_tdst_GameObject* target = sender;
    // A value of 1 or more picks a bone of the sender by channel, so 3 means channel 3; with 0 or
    // less the sender itself is the target. A bone that is not found ends the request.
    if (m.i_Value >= 1 && sender) target = AI_EvalFunc_ANIGetBoneByChannel_C(sender, m.i_Value);
    if (!target) return;
    if (type == 1) AI_EvalFunc_GROSetFlags_C(target, 0, 0x40000);
    else if (type == 2) AI_EvalFunc_GROSetFlags_C(target, 0x40000, 0);
    else AI_EvalFunc_OBJSetModifierInactive_C(target, -1, -1, 1);
    return;
  }
  if (type >= 10 && type <= 15) {
    // The flag is kept apart from the pointer because the lookup may give null, which must not
    // cause another lookup for each message.
    if (!*viewTaken) {
      *viewObject = AI_EvalFunc_CAMGetViewObject_C(0);
      *viewTaken = true;
    }
    // The type picks the row: 12 gives index 2, that is 0.7, 1.1, 1.3. The range test above keeps
    // the index within the six rows.
    const V& g = kCameraGrades[type - 10];
    TimedQueue_SendCameraRequest(self, *viewObject, g.x, g.y, g.z, 0.0f, 0.0f, 0.0f);
    return;
  }
  switch (type) {
    case 20: {
      if (!o) return;
      const V at = Plus(PositionOf(o), m.st_Vector1);
      // A flash that still runs is moved and started over, so request 20 keeps to one flash at a
      // time. Otherwise a new one is made, and without a template the stored word is cleared.
      if (FlashStillRuns(v->o_Flash.ul_Word, r.flashTemplate)) {
        OBJ_tdst_GameObject* flash = v->o_Flash.Get();
        AI_EvalFunc_OBJSetPosition_C(flash, &at);
        AI_EvalFunc_OBJReinit_C(flash, 13);
      } else if (OBJ_tdst_GameObject* t = MOD_Object(r.flashTemplate)) {
        v->o_Flash.Set(AI_EvalFunc_OBJDuplicate_C(t, &at, o));
      } else {
        v->o_Flash.Set(nullptr);
      }
      return;
    }
    case 21:
      AIC_ReportError("TimedQueue: request 21");
      return;
    case 22: {
      OBJ_tdst_GameObject* t = MOD_Object(r.flashTemplate);
      if (!o || !t) return;
      const V at = Plus(PositionOf(o), m.st_Vector1);
      // Unlike request 20 this makes a new flash each time and does not store it in o_Flash, so
      // several can run together and request 20 will not reuse them.
      OBJ_tdst_GameObject* flash = AI_EvalFunc_OBJDuplicate_C(t, &at, o);
      if (!flash) return;
      AI_EvalFunc_OBJMoveToGlobalWorld_C(flash);
      FlashEffect_ScaleKeys(flash, m.f_Float1);
      return;
    }
    case 30:
    case 31:
    case 32:
      if (o) ElementAt(r.host, o);
      return;
    case 40:
      if (o) {
        ElementAt(r.hostA, o);
        ElementAt(r.hostB, o);
      }
      return;
    case 50:
      // Mode 2 adds an entry and a hold. The reduction is half the value: a second float of 80
      // gives 80 with reduction 40.
      TimedQueue_AddEntry(self, 2, m.f_Float1, m.f_Float2, m.f_Float2 / 2.0f);
      return;
    case 51:
      TimedQueue_Clear(self);
      return;
    case 110: {
      AI_EvalFunc_GFXScreenFade_C(kWhiteNoAlpha, 0.0f, 0.0f, 1.0f);
      MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %u", plat::PtrToWord(self), r.flashSound);
      AI_EvalFunc_SNDPlay_C(self, 2, r.flashSound);
      const i32 one = 1;
      // Fade, sound and camera flag come before the hero test, so they happen even when there is
      // no hero to move.
      if (r.camera) MOD_WriteOtherVar(r.camera, kCameraFlagAt, &one, 4);
      OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
      if (!hero) return;
      // Without an object the hero stays in place, but the steps after this still run.
      if (o) {
        const V at = PositionOf(o);
        V sight{};
        AI_EvalFunc_OBJGetSight_C(o, &sight);
        Tarvek_Teleport(hero, &at, &sight);
      }
      AI_EvalFunc_OBJResume_C(hero);
      // -1 keeps the hero in his present world.
      if (m.i_Value != -1) AI_EvalFunc_OBJSetWorld_C(hero, static_cast<u32>(m.i_Value));
      AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000);
      Tarvek_fn_StartLifeUpgrade(hero);
      return;
    }
    default:
      return;
  }
}

}  // namespace

const MOD_tdst_Model TIMEDQUEUE_gst_Model = {"TimedQueue", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Mode 0 sets the hold, mode 1 adds an entry and mode 2 does both. The entry's time, value and
// reduction share one index across three arrays.
void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2) {
  MOD_LogCall("TimedQueue_AddEntry %u %d %.9g %.9g %.9g", plat::PtrToWord(queue), mode, duration, value1, value2);
  if (!queue) return;
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  // One tick is taken off in advance: 0.5 s at a tick of 0.02 s is stored as 0.48.
  const float left = std::max(duration - AI_EvalFunc_TIMEGetDt_C(), kMinTime);
  // When the queue is full the entry is dropped without a report, though mode 2 still sets its
  // hold below. The lower test protects the arrays from a negative count.
  if ((mode == 1 || mode == 2) && v->i_Count >= 0 && v->i_Count < TIMEDQUEUE_C_MaxEntries) {
    const i32 i = v->i_Count++;
    v->f_TimeLeft[i] = left;
    v->f_Value1[i] = value1;
    v->f_Value2[i] = value2;
  }
  // A request replaces the hold only if its duration exceeds what is left: 0.5 against a remaining
  // 2.0 changes nothing.
  if ((mode == 0 || mode == 2) && duration > v->f_HoldTime) v->f_HoldTime = left;
}

void TimedQueue_IsHolding(OBJ_tdst_GameObject* queue, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(queue);
  if (TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance())) *out = v->f_HoldTime > 0.0f ? 1 : 0;
}

// The first entry counts in full and the later ones less their reduction, unless bReduceAll is
// set. Entries 80 less 40 and 60 less 30 give 80 + 30 = 110, or 40 + 30 = 70 with it. Each term is
// rounded before it is added.
void TimedQueue_SumStrength(OBJ_tdst_GameObject* queue, i32* sum, i32 bReduceAll) {
  *sum = 0;
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  const i32 count = std::clamp(v->i_Count, 0, TIMEDQUEUE_C_MaxEntries);
  for (i32 i = 0; i < count; ++i)
    *sum += (i == 0 && !bReduceAll) ? Round(v->f_Value1[i]) : Round(v->f_Value1[i] - v->f_Value2[i]);
}

void TimedQueue_AddIntensity(OBJ_tdst_GameObject* queue, i32 mode, i32 kind, float value, float reduction) {
  MOD_LogCall("TimedQueue_AddIntensity %u %d %d %.9g %.9g", plat::PtrToWord(queue), mode, kind, value, reduction);
  if (!queue) return;
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  // Once some strength is present, a further contribution is reduced: 100 with reduction 30 adds
  // 100 first and 70 after that, if both are of kind 1.
  const i32 add = v->i_Strength > 0 ? Round(value - reduction) : Round(value);
  if (mode == 1) {
    // With pattern 0 or 2 the newcomer's kind takes over and its strength is added. Pattern 1
    // holds its place: it adds strength of its own kind, while another kind can only fill the
    // empty second slot and raise the pulse.
    if (v->i_PatternKind == 0 || v->i_PatternKind == 2) {
      v->i_PatternKind = kind;
      v->i_Strength += add;
    } else if (v->i_PatternKind == 1) {
      if (kind == 1) {
        v->i_Strength += add;
      } else if (v->i_SecondKind == 0) {
        v->i_SecondKind = kind;
        if (v->b_Pulse == 0 && value != 0.0f) v->b_Pulse = 1;
      }
    }
  } else if (mode == 0) {
    // Mode 0 raises the pulse alone and adds no strength.
    if (v->b_Pulse == 0 && value != 0.0f) v->b_Pulse = 1;
  }
}

// The object's vector array sits at +56: its count word, then the five
// vectors. Elements outside the object's variables are left alone.
void TimedQueue_ScaleVectors(OBJ_tdst_GameObject* object, float factor) {
  MOD_LogCall("TimedQueue_ScaleVectors %u %.9g", plat::PtrToWord(object), static_cast<double>(factor));
  const u32 ref = plat::PtrToWord(object);
  if (!MOD_Object(ref)) return;
  constexpr u32 kFirst = 56 + 4;
  for (u32 i = 0; i < 5; ++i) {
    // Gives 60, 72, 84, 96 and 108. A failed read ends the loop, so vectors scaled before it keep
    // their new values.
    const u32 at = kFirst + 12 * i;
    MATH_tdst_Vector v;
    if (!MOD_ReadOtherVar(ref, at, &v, sizeof(v))) return;
    MATH_ScaleEqualVector(&v, factor);
    MOD_WriteOtherVar(ref, at, &v, sizeof(v));
  }
}

// o_Flash is left alone, so a flash still running after a reset can be reused by request 20.
void TimedQueue_Reset(OBJ_tdst_GameObject* queue) {
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < TIMEDQUEUE_C_MaxEntries; ++i) v->f_Value1[i] = v->f_Value2[i] = v->f_TimeLeft[i] = 0.0f;
  v->i_Count = v->b_Pulse = v->i_PatternKind = 0;
  v->f_HoldTime = 0.0f;
  v->i_Aux104 = v->i_SecondKind = v->i_Strength = 0;
}

void TimedQueue_Tick(OBJ_tdst_GameObject* queue) {
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // The count is brought into range before it is used as an index.
  v->i_Count = std::clamp(v->i_Count, 0, TIMEDQUEUE_C_MaxEntries);
  for (i32 i = 0; i < v->i_Count; ++i) {
    v->f_TimeLeft[i] = std::max(v->f_TimeLeft[i] - dt, 0.0f);
    if (v->f_TimeLeft[i] > 0.0f) continue;
    // The expired entry is removed by shrinking the count and moving the last entry into the gap,
    // so the order is not kept. If 0 of 0, 1, 2 expires, entry 2 moves to 0 and the loop goes on
    // with 1.
    --v->i_Count;
    if (i < v->i_Count) {
      // The last entry takes the slot and is not aged in this pass.
      const i32 last = v->i_Count;
      v->f_TimeLeft[i] = v->f_TimeLeft[last];
      v->f_Value1[i] = v->f_Value1[last];
      v->f_Value2[i] = v->f_Value2[last];
    }
  }
  if (v->f_HoldTime > 0.0f) v->f_HoldTime = std::max(v->f_HoldTime - dt, 0.0f);
}

// Lighter than a reset: the old values stay in the arrays, out of reach behind a count of 0, and
// the hold time is not touched. The zero outputs go out at once instead of waiting for an update.
void TimedQueue_Clear(OBJ_tdst_GameObject* queue) {
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  v->i_Count = 0;
  v->i_Aux104 = 0;
  PulseOutput(0, 0);
  StrengthOutput(0, 0, 0);
}

void TimedQueue_Update(OBJ_tdst_GameObject* queue) {
  MOD_ProcFrame frame(queue);
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(frame.Instance());
  if (!v) return;
  i32 holding = 0;
  TimedQueue_IsHolding(queue, &holding);
  if (v->b_Pulse || holding) PulseOutput(0, 2);
  i32 sum = 0;
  // Direct strength takes the place of the full first contribution, so all entries are then
  // reduced; without it the first entry counts in full.
  TimedQueue_SumStrength(queue, &sum, v->i_Strength > 0 ? 1 : 0);
  if (v->i_Strength + sum > 0) {
    i32 value;
    // The output is capped at 255: strength 200 with a sum of 70 gives 255, not 270. A total of 0
    // or less sends nothing.
    if (v->i_Strength > 255) {
      v->i_Strength = 255;
      value = 255;
    } else {
      value = std::min(v->i_Strength + sum, 255);
    }
    StrengthOutput(0, value, 2);
  }
  // Only the direct contributions are cleared; entries and hold carry over.
  v->b_Pulse = v->i_Strength = v->i_PatternKind = v->i_SecondKind = 0;
  // Ageing comes last, so even an entry with the minimum time is mixed in once before it is
  // removed.
  TimedQueue_Tick(queue);
}

void TimedQueue_SendCameraRequest(OBJ_tdst_GameObject* queue, OBJ_tdst_GameObject* target, float a, float b, float c,
                                  float d, float e, float f) {
  MOD_ProcFrame frame(queue);
  // Without the AI identity flag the target is passed over, and so is a null view object.
  if (!target || !(target->ul_IdentityFlags & OBJ_C_IdentityFlag_AI)) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 115;
  m.st_Vector1 = {a, b, c};
  m.st_Vector2 = {d, e, f};
  AI_EvalFunc_MSGSend_C(target, &m);
}

int TimedQueue_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  static u32 s_manager = 0;
  if (MOD_RoutineMustResolve()) s_manager = MOD_ResolveObject(TIMEDQUEUE_C_ManagerKey);
  // Running on an object other than the manager is reported, but the set-up still goes on.
  if (plat::PtrToWord(self) != s_manager) AIC_ReportError("TimedQueue: not the manager object", self);
  const Refs& r = TheRefs();
  const i32 one = 1;
  // Marks the queue as present in the game state; TimedQueue_ClearPresence writes the 0 that takes
  // it back.
  if (r.gameState) MOD_WriteOtherVar(r.gameState, kPresenceAt, &one, 4);
  TimedQueue_Reset(self);
  return MOD_C_Done;
}

int TimedQueue_ClearPresence() {
  const Refs& r = TheRefs();
  const i32 zero = 0;
  if (r.gameState) MOD_WriteOtherVar(r.gameState, kPresenceAt, &zero, 4);
  return MOD_C_Done;
}

int TimedQueue_RewindReset() {
  // The queue is left alone until the rewind is exhausted, so calling this earlier does no harm to
  // running entries.
  if (AI_EvalFunc_VCRIsRewindExhausted_C()) TimedQueue_Reset(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int TimedQueue_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  TimedQueue_tdst_Vars* v = TimedQueue_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* viewObject = nullptr;
  bool viewTaken = false;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // The handler gets its own copy, so the fields it reads stay the same while it sends messages
    // and creates objects.
    const AI_tdst_Message copy = m;
    HandleRequest(self, v, copy, &viewObject, &viewTaken);
  });
  // Updating after the requests lets an entry added by a message count in this same run.
  TimedQueue_Update(self);
  return MOD_C_Done;
}
