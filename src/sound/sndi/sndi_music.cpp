// The music manager (seven music slots, the current music with two older
// ones still fading out, a one-shot over the music, and the rules of which
// slot may interrupt which) and the listener of 3D sounds.
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

namespace {

// Picks which music plays and tells the sound engine where the listener is. SetTrack stores an
// event in a slot and Play asks for a slot; the choice then either starts at once through
// StartAndPush or, through FadeOutAndPush, leaves current_ without a play id until Update finds
// the older music silent. Update therefore has to run regularly: it also ends the one-shot, serves
// the request kept in pending_ and returns to slot 0. The voice manager steers these choices
// through voiceMark_. The listener only reads object positions, speeds and matrices when asked.
constexpr i32 kNone = 7;
constexpr i32 kOneShot = 6;
constexpr float kFade = 1.0f;
// The music event that keeps slots 3, 4 and 5 from starting while current.
constexpr u32 kBlockingEditorId = 0x00070130u;
// The event class of StopNGo events.
constexpr i32 kClassStopNGo = 5;

CMusicManager g_music;
CSoundListener g_listener;

// The event word is an editor id or a pointer to the engine's event, depending on
// SNDI_gb_EditorIdHandles, so the pointer form needs a lookup first.
bool IsBlocking(u32 event) {
  if (!event) return false;
  if (SNDI_gb_EditorIdHandles) return event == kBlockingEditorId;
  SND_tdst_Event* e = plat::WordToPtr<SND_tdst_Event>(event);
  return SND_fn_ulGetEventEditorId(e) == kBlockingEditorId;
}

i32 StartMusic(u32 event) { return SNDI_PlayEvent(nullptr, 0, event, 0); }

}  // namespace

bool CMusicManager::Triple::Plays() const { return slot < kNone && playId != -1 && SNDI_IsPlaying(playId); }

CMusicManager* CMusicManager::GetInstance() { return &g_music; }
void CMusicManager::Create() { g_music.Reset(); }
void CMusicManager::Destroy() { g_music.Reset(); }

void CMusicManager::Reset() {
  voiceMark_ = restart_ = block_ = 0;
  current_ = previous_ = older_ = oneShot_ = Triple{};
  pending_ = kNone;
  for (u32& e : slots_) e = 0;
}

void CMusicManager::SetVoiceMark(u32 mark) { voiceMark_ = mark; }

// Shifts the history one place, oldest first so nothing is overwritten early. The former older_
// entry is forgotten, so callers run StopOlder beforehand or that sound could no longer be stopped
// from here.
void CMusicManager::PushCurrent(i32 slot, u32 event, i32 playId) {
  older_ = previous_;
  previous_ = current_;
  previous_.event = current_.slot < kNone ? slots_[current_.slot] : 0;
  current_ = Triple{slot, event, playId};
}

void CMusicManager::StopOlder() {
  if (previous_.Plays()) SNDI_Stop(previous_.playId, 0.0f);
  if (older_.Plays()) SNDI_Stop(older_.playId, 0.0f);
}

i32 CMusicManager::CountPlaying() const {
  return (oneShot_.Plays() ? 1 : 0) + (current_.Plays() ? 1 : 0) + (previous_.Plays() ? 1 : 0) +
         (older_.Plays() ? 1 : 0);
}

// The stop comes before the push because the push replaces current_. The outgoing music is then
// watched as previous_, and restart_ tells Update to start the new one.
void CMusicManager::FadeOutAndPush(i32 slot, u32 event) {
  SNDI_Stop(current_.playId, kFade);
  restart_ = 1;
  PushCurrent(slot, event, -1);
}

// A start that fails leaves the history as it was, so current_ still names the former music.
i32 CMusicManager::StartAndPush(i32 slot, u32 event) {
  const i32 id = StartMusic(event);
  if (id != -1) PushCurrent(slot, event, id);
  return id;
}

i32 CMusicManager::SetTrack(i32 slot, u32 event) {
  // Scripts name slots 0-6 only; any other number has no slot to store in.
  if (slot < 0 || slot > kOneShot) return -1;
  if (slot == kOneShot) {
    if (oneShot_.Plays()) return -1;
    StopOlder();
    const i32 id = StartMusic(event);
    // Stored even when the start failed: the event is set but nothing plays, so the next Update
    // clears the entry and block_ with it.
    oneShot_ = Triple{kOneShot, event, id};
    if (SNDI_EventClass(event) == kClassStopNGo) block_ = 1;
    return id;
  }
  i32 result = -1;
  if (!block_ && slot == 0 &&
      (current_.slot == kNone || (current_.slot == 0 && event != slots_[0]) ||
       (IsBlocking(event) && event != current_.event))) {
    StopOlder();
    // During a rewind the music becomes current without a play id and without restart_;
    // EnsureSlot0 can start it afterwards.
    if (VCR_IsRewinding()) {
      PushCurrent(0, event, -1);
    } else if (current_.Plays() && (voiceMark_ || oneShot_.Plays())) {
      FadeOutAndPush(0, event);
    } else {
      result = StartAndPush(0, event);
    }
  }
  // Stored last, since the comparison above and PushCurrent both need the slot's former event.
  // Slots 1 to 5 are stored here without starting anything.
  slots_[slot] = event;
  return result;
}

i32 CMusicManager::Play(i32 slot) {
  // Scripts name slots 0-6 only; any other number changes nothing.
  if (slot < 0 || slot > kOneShot) return -1;
  const bool interrupting = slot == 3 || slot == 4 || slot == 5;
  if (block_) {
    // One request is remembered, so a later one replaces it. Update starts slots 3, 4 and 5 from
    // it; any other value leads to BackToSlot0.
    pending_ = slot;
    return -1;
  }
  if (oneShot_.Plays() && interrupting) {
    pending_ = slot;
    return -1;
  }
  if (IsBlocking(current_.event) && interrupting) return -1;
  if (slot == 0 && (current_.slot == 4 || current_.slot == 5) && current_.Plays()) return -1;
  const u32 event = slots_[slot];
  if (!event || (event == current_.event && current_.Plays())) return -1;
  StopOlder();
  if (oneShot_.Plays() || (slot == 0 && current_.slot == 3 && current_.Plays()) ||
      (voiceMark_ && slot != 4 && slot != 5 && current_.Plays())) {
    // The caller gets -1 although the music will follow. Example: slot 1 plays during a voice and
    // slot 2 is asked for; slot 1 fades as previous_, and Update starts slot 2 once it is silent.
    FadeOutAndPush(slot, event);
    return -1;
  }
  return StartAndPush(slot, event);
}

void CMusicManager::Stop(i32 slot) {
  if (slot == kOneShot) {
    if (oneShot_.slot == kOneShot && oneShot_.Plays()) {
      SNDI_Stop(oneShot_.playId, kFade);
      // Lifted at once, without waiting for the fade to end, so other slots can start over the
      // fading one-shot.
      block_ = 0;
    }
    return;
  }
  if (slot == current_.slot && slot < kNone && current_.playId != -1) SNDI_Stop(current_.playId, kFade);
}

void CMusicManager::Refresh() {
  // The two differ when SetTrack stored a new event in the current slot without starting it; equal
  // events mean there is nothing to change.
  if (current_.slot >= kNone || slots_[current_.slot] == current_.event) return;
  StopOlder();
  StartAndPush(current_.slot, slots_[current_.slot]);
}

i32 CMusicManager::PlayUntracked(u32 event) {
  StopOlder();
  const i32 id = StartMusic(event);
  older_ = previous_;
  // With slot kNone, Plays() is false for this entry, so StopOlder and CountPlaying pass over it.
  // The returned id is the caller's means of stopping it.
  previous_ = Triple{kNone, 0, id};
  return id;
}

void CMusicManager::EnsureSlot0() {
  if (current_.slot != 0 || current_.Plays()) return;
  // Forced, so it starts even while SNDI_gb_PlayAllowed is 0.
  current_.playId = SNDI_PlayEvent(nullptr, 0, current_.event, 1);
}

void CMusicManager::BackToSlot0(bool ended) {
  // An ended slot 4 returns too: otherwise the combat-end music would leave
  // the game silent until a script asked for slot 0 again.
  const bool canReturn = (ended || current_.slot == 0 || current_.slot == 3) && !current_.Plays();
  const bool heldBy45 = (current_.slot == 4 || current_.slot == 5) && current_.Plays();
  // With slot 0 empty, an ended slot 3 or 4 stays current and Update tries again on later passes,
  // so an event stored in slot 0 afterwards still gets started.
  const u32 event = slots_[0];
  if (!canReturn || heldBy45 || !event || (event == current_.event && current_.Plays())) return;
  StopOlder();
  if (oneShot_.Plays() || (current_.slot == 3 && current_.Plays()) || (voiceMark_ && current_.Plays()))
    FadeOutAndPush(0, event);
  else
    StartAndPush(0, event);
}

// Starts a request that waited for the one-shot. fadeForVoice is set for slot 3 alone, matching
// Play, where slots 4 and 5 don't yield to a voice; change both together.
void CMusicManager::ServeInterrupting(i32 slot, bool fadeForVoice) {
  const u32 event = slots_[slot];
  if (!event || (event == current_.event && current_.Plays())) return;
  StopOlder();
  if (oneShot_.Plays() || (fadeForVoice && voiceMark_ && current_.Plays()))
    FadeOutAndPush(slot, event);
  else
    StartAndPush(slot, event);
}

void CMusicManager::Update() {
  if (oneShot_.event && !oneShot_.Plays()) {
    oneShot_ = Triple{};
    block_ = 0;
    const bool blocked = IsBlocking(current_.event);
    if (pending_ == 3) {
      if (!blocked) ServeInterrupting(3, true);
    } else if (pending_ == 4) {
      ServeInterrupting(4, false);
    } else if (pending_ == 5) {
      if (!blocked) ServeInterrupting(5, false);
    } else {
      BackToSlot0();
    }
    pending_ = kNone;
  }
  if (block_) return;
  if ((current_.slot == 3 || current_.slot == 4) && current_.playId != -1 && !SNDI_IsPlaying(current_.playId))
    BackToSlot0(true);
  // An ended slot 5 empties current_ instead of returning to slot 0, which lets the next SetTrack
  // on slot 0 start its music.
  if (current_.slot == 5 && current_.playId != -1 && !SNDI_IsPlaying(current_.playId)) current_ = Triple{};
  if (!previous_.Plays()) previous_.playId = -1;
  if (!older_.Plays()) older_.playId = -1;
  // Waits until all three entries are silent, so the new music does not overlap the fading one.
  // restart_ is cleared whether or not the start succeeds.
  if (restart_ && current_.slot < kNone && !previous_.Plays() && !older_.Plays() && !current_.Plays()) {
    current_.playId = StartMusic(current_.event);
    restart_ = 0;
  }
}

void CMusicManager::GetCurrentMusic(i32* slot, i32* playId) {
  if (slot) *slot = current_.slot;
  if (playId) *playId = current_.playId;
}

i32 CMusicManager::GetOneShotPlayId() { return oneShot_.slot == kOneShot ? oneShot_.playId : -1; }

// The listener.
CSoundListener* CSoundListener::GetInstance() { return &g_listener; }

void CSoundListener::Create() {
  g_listener = CSoundListener{};
  // The pointer is copied here; if the main actor changes later, the listener has to be set again.
  g_listener.object_ = OBJ_gpst_MainActor;
  g_listener.orientation_ = OBJ_gpst_MainActor;
}

void CSoundListener::Destroy() { g_listener = CSoundListener{}; }

void CSoundListener::SetObject(OBJ_tdst_GameObject* object) {
  object_ = object;
  second_ = nullptr;
}

void CSoundListener::SetObjects(OBJ_tdst_GameObject* objectA, OBJ_tdst_GameObject* objectB, float blend) {
  object_ = objectA;
  second_ = objectB;
  blend_ = blend;
}

void CSoundListener::SetOrientationObject(OBJ_tdst_GameObject* object) { orientation_ = object; }

void CSoundListener::ForgetObject(OBJ_tdst_GameObject* object) {
  if (!object) return;
  // Cleared first, so that a pair made of the same object twice ends with no object rather than a
  // dangling pointer.
  if (second_ == object) second_ = nullptr;
  if (object_ == object) {
    // The listener stays on the other object of a pair.
    object_ = second_;
    second_ = nullptr;
  }
  if (orientation_ == object) orientation_ = nullptr;
}

void CSoundListener::GetPosition(float out[3]) {
  SNDI_ObjectPosition(object_, out);
  if (!second_) return;
  float b[3];
  SNDI_ObjectPosition(second_, b);
  // blend_ is the weight of the first object: with x at 10 and 2 and a blend of 0.25, the result
  // is 2 + 0.25 * 8 = 4.
  for (int i = 0; i < 3; ++i) out[i] = b[i] + blend_ * (out[i] - b[i]);
}

void CSoundListener::GetSpeed(float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  if (!second_) {
    SNDI_ObjectSpeed(object_, out);
    return;
  }
  // An object without dynamics adds nothing.
  float s[3];
  for (OBJ_tdst_GameObject* o : {object_, second_}) {
    SNDI_ObjectSpeed(o, s);
    // A plain average that ignores blend_: speeds of 4 and 0 give 2.
    for (int i = 0; i < 3; ++i) out[i] += 0.5f * s[i];
  }
}

void CSoundListener::GetUp(float out[3]) {
  if (!orientation_ || !orientation_->pst_Matrix) {
    out[0] = 0.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
    return;
  }
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(orientation_);
  // GetFront negates its axis as well, which together is a half turn about the third axis;
  // negating just one would mirror the listener.
  out[0] = -m->J.x;
  out[1] = -m->J.y;
  out[2] = -m->J.z;
}

void CSoundListener::GetFront(float out[3]) {
  if (!orientation_ || !orientation_->pst_Matrix) {
    out[0] = 1.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    return;
  }
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(orientation_);
  out[0] = -m->I.x;
  out[1] = -m->I.y;
  out[2] = -m->I.z;
}

void SNDI_ResetMusic() { g_music.Reset(); }
