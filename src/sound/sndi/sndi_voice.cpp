// The voice manager: spoken lines from voice banks queued in a ring of ten,
// one at a time on the voices category, with delays, queue modes, kept
// lines for rewinding and the bank sets of banks loaded on demand.
#include <utility>

#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "platform/crt.h"
#include "sound/snd/snd_bank.h"
#include "sound/sndi/sndi.h"

namespace {

// Plays spoken lines one after another and tracks the loading of their banks. PlayVoice checks the
// bank and passes the line to QueueLine; Update then starts it, retires it when finished and polls
// bank loads. The ring holds kept_ lines already done, followed by live_ lines still to finish,
// both counted from oldest_. OnRewind moves the border between the two parts back so that lines
// can be heard again. Starting and finishing a line sets and clears the music manager's voice
// mark.
CVoiceManager g_voices;

constexpr float kStopFade = 0.03f;
constexpr float kKeepSeconds = 13.0f;

// Bank states.
constexpr i32 kResident = 0;
constexpr i32 kNotLoaded = 1;
constexpr i32 kLoading = 2;
constexpr i32 kUnloading = 3;
constexpr i32 kLoaded = 4;

// Line states.
constexpr i32 kIdle = 0;
constexpr i32 kPlaying = 1;
constexpr i32 kReady = 2;
constexpr i32 kWaiting = 3;
constexpr i32 kFinished = 4;

// Bank 42 becomes VM_00042. The longest 32-bit number, with its sign, still fits in 16 characters.
void SetName(char (&name)[16], i32 number) { plat::Format(name, sizeof(name), "VM_%05d", number); }

}  // namespace

CVoiceManager* CVoiceManager::GetInstance() { return &g_voices; }
void CVoiceManager::Create() { g_voices.Reset(); }
void CVoiceManager::Destroy() { g_voices.Reset(); }

void CVoiceManager::Reset() {
  for (u32 i = 0; i < bankCount_; ++i) banks_[i] = Bank{};
  bankCount_ = 0;
  paused_ = 0;
  // Zero counts are enough to empty the ring; old entries are overwritten before they are used
  // again.
  oldest_ = kept_ = live_ = 0;
}

void CVoiceManager::SetPaused(i32 paused) { paused_ = paused ? 1u : 0u; }

CVoiceManager::Bank* CVoiceManager::FindBank(i32 number) {
  for (u32 i = 0; i < bankCount_; ++i)
    if (banks_[i].number == number) return &banks_[i];
  return nullptr;
}

u32 CVoiceManager::AddBank(OBJ_tdst_GameObject* owner, i32 number, i32 lineCount, const u32* lines, i32 resident) {
  // Success returns the new count, so a result above kMaxBanks tells the caller the table was
  // full.
  if (bankCount_ >= kMaxBanks) return bankCount_ + 1;
  Bank& b = banks_[bankCount_++];
  b = Bank{};
  b.owner = owner;
  b.number = number;
  if (lines && lineCount > 0) b.lines.assign(lines, lines + lineCount);
  b.state = resident ? kResident : kNotLoaded;
  return bankCount_;
}

const std::vector<u32>* CVoiceManager::GetBankLines(i32 number) {
  const Bank* b = FindBank(number);
  return b ? &b->lines : nullptr;
}

// The last bank fills the gap, so order changes and pointers from FindBank or GetBankLines must
// not be kept across this call.
void CVoiceManager::RemoveBank(i32 number) {
  Bank* b = FindBank(number);
  if (!b) return;
  *b = std::move(banks_[bankCount_ - 1]);
  banks_[--bankCount_] = Bank{};
}

void CVoiceManager::LoadBank(i32 number) {
  Bank* b = FindBank(number);
  // A bank still unloading may be asked for again; one already loading, loaded or resident is left
  // alone.
  if (!b || (b->state != kNotLoaded && b->state != kUnloading)) return;
  char name[16];
  SetName(name, number);
  b->set = SND_fn_pLoadBankSet(name, 0);
  b->state = kLoading;
}

void CVoiceManager::UnloadBank(i32 number) {
  Bank* b = FindBank(number);
  if (!b || b->state != kLoaded) return;
  char name[16];
  SetName(name, number);
  b->set = SND_fn_pUnloadBankSet(name, 0);
  b->state = kUnloading;
}

void CVoiceManager::SwitchToBank(i32 number) {
  char name[16];
  for (u32 i = 0; i < bankCount_; ++i) {
    Bank& b = banks_[i];
    // Resident banks and those still loading are not touched, so a load in progress can finish
    // beside the new bank.
    if (b.number == number || b.state != kLoaded) continue;
    SetName(name, b.number);
    b.set = SND_fn_pUnloadBankSet(name, 1);
    b.state = kUnloading;
  }
  if (Bank* b = FindBank(number); b && (b->state == kNotLoaded || b->state == kUnloading)) {
    SetName(name, number);
    b->set = SND_fn_pLoadBankSet(name, 1);
    b->state = kLoading;
  }
  SND_fn_vApplyBankSets();
}

i32 CVoiceManager::IsBankReady(i32 number) {
  Bank* b = FindBank(number);
  return b && (b->state == kResident || b->state == kLoaded) ? 1 : 0;
}

void CVoiceManager::PlayVoice(OBJ_tdst_GameObject* object, i32 number, i32 lineIndex, i32 mode, float delay) {
  Bank* b = FindBank(number);
  if (!b) return;
  if (b->state != kResident && b->state != kLoaded) {
    // A bank still loading (or never loaded) is a state of the game, not a
    // broken invariant: the line is dropped.
    LOG_Printf("[Error] CVoiceManager::PlayVoice() - Bank %d is not loaded.\n", number);
    return;
  }
  // The negative check must precede the unsigned cast. An event of 0 marks a line with nothing to
  // play.
  if (lineIndex < 0 || static_cast<u32>(lineIndex) >= b->lines.size() || b->lines[lineIndex] == 0) return;
  QueueLine(object, b->lines[lineIndex], mode, delay);
}

// The ring.
CVoiceManager::Line& CVoiceManager::At(u32 position) { return ring_[(oldest_ + position) % kRing]; }
// The first live line sits just after the kept ones: with oldest_ 8 and kept_ 3 in a ring of ten,
// it is entry (8 + 3) % 10 = 1.
CVoiceManager::Line& CVoiceManager::Current() { return At(kept_); }

CVoiceManager::Line* CVoiceManager::AllocLine() {
  if (live_ == 0) {
    // The kept lines are given up for the new one.
    kept_ = 0;
    live_ = 1;
    return &Current();
  }
  // A full ring refuses the line, and QueueLine then drops it. A returned entry still holds old
  // data, which the caller must overwrite.
  if (kept_ + live_ >= kRing) return nullptr;
  return &At(kept_ + live_++);
}

// The state is worked out afresh from the play id and the clock; nothing stores it.
i32 CVoiceManager::GetLineState() {
  if (live_ == 0) return kIdle;
  Line& l = Current();
  if (l.playId != -1) return SNDI_IsPlaying(l.playId) ? kPlaying : kFinished;
  const float now = ENG_gf_GameTime;
  // Equality waits too, so a line queued without delay starts only after the clock has moved on.
  if (l.start >= now) return kWaiting;
  // A streamed line holds back while two or more pieces of music play, for instance during a music
  // fade.
  if (SNDI_IsEventStreamed(l.event) && CMusicManager::GetInstance()->CountPlaying() > 1) return kWaiting;
  return kReady;
}

void CVoiceManager::StartCurrent() {
  Line& l = Current();
  l.playId = SNDI_PlayEvent(l.object, 1, l.event, 0);
  // If the event is known but the play failed, the line stays live without an id, and Update tries
  // it again.
  if (l.playId == -1 && !SNDI_EventOf(l.event)) {
    // An event the sound data does not know would hold the queue forever.
    l.playId = -1;
    ++kept_;
    --live_;
    return;
  }
  CMusicManager::GetInstance()->SetVoiceMark(1);
}

void CVoiceManager::QueueLine(OBJ_tdst_GameObject* object, u32 event, i32 mode, float delay) {
  const float now = ENG_gf_GameTime;
  const Line fresh{object, event, -1, now + delay, delay, now};
  Line* slot = nullptr;
  // Mode 1 cuts in next, mode 2 cuts off what plays and drops what waits, mode 3 drops what waits
  // but lets the playing line end, and other modes append.
  if (mode == 1) {
    const bool playing = GetLineState() == kPlaying;
    if (live_ == 0) {
      slot = AllocLine();
    } else {
      if (kept_ + live_ >= kRing) return;
      if (playing) SNDI_Stop(Current().playId, kStopFade);
      // The stopped line keeps its place so that Update can retire it. With A playing and B
      // waiting, a new line N gives A, N, B.
      const u32 at = kept_ + (playing ? 1 : 0);
      // The lines moved back follow the new one without their delays.
      for (u32 p = kept_ + live_; p > at; --p) {
        At(p) = At(p - 1);
        At(p).start = now;
        At(p).delay = 0.0f;
      }
      ++live_;
      slot = &At(at);
    }
  } else {
    if (mode == 2) Skip(1);
    if (mode == 3) live_ = GetLineState() == kPlaying ? 1 : 0;
    slot = AllocLine();
  }
  if (slot) *slot = fresh;
}

i32 CVoiceManager::Skip(i32 stop) {
  const i32 state = GetLineState();
  if (state == kIdle) return state;
  if (state == kPlaying) {
    if (stop) SNDI_Stop(Current().playId, kStopFade);
    // The playing line stays live even when stopped, until Update sees it end; the lines behind it
    // are dropped.
    live_ = 1;
  } else {
    live_ = 0;
  }
  return state;
}

i32 CVoiceManager::StopCurrent(i32 stop) {
  const i32 state = GetLineState();
  if (state == kPlaying && stop) SNDI_Stop(Current().playId, kStopFade);
  return state;
}

i32 CVoiceManager::IsQueueEmpty() { return live_ == 0 ? 1 : 0; }

void CVoiceManager::Update() {
  for (u32 i = 0; i < bankCount_; ++i) {
    Bank& b = banks_[i];
    if (b.state == kLoading && SND_fn_lGetBankSetLoadStatus(b.set) == 3) b.state = kLoaded;
    else if (b.state == kUnloading && SND_fn_lGetBankSetUnloadStatus(b.set) == 2) b.state = kNotLoaded;
  }
  // Banks are polled above even while paused, but no line starts or retires.
  if (paused_) return;
  const float now = ENG_gf_GameTime;
  const i32 state = GetLineState();
  if (state == kReady) {
    StartCurrent();
  } else if (state == kFinished) {
    Current().playId = -1;
    ++kept_;
    --live_;
    // Cleared before the next line may start, because StartCurrent sets the mark again.
    CMusicManager::GetInstance()->SetVoiceMark(0);
    if (live_) {
      // The delay now counts from the end of the previous line, not from the time of queuing.
      Current().start = now + Current().delay;
      if (GetLineState() == kReady) StartCurrent();
    }
  }
  if (kept_ + live_ == 0) return;
  // Kept lines expire by queue time: at 100, one queued at 86 goes, since 86 < 87. Advancing
  // oldest_ while lowering kept_ leaves Current() on the same line.
  while (kept_ > 0 && At(0).queued < now - kKeepSeconds) {
    oldest_ = (oldest_ + 1) % kRing;
    --kept_;
  }
  if (kept_ + live_ == 0) oldest_ = 0;
}

void CVoiceManager::RemoveAt(u32 position) {
  const u32 total = kept_ + live_;
  for (u32 p = position; p + 1 < total; ++p) At(p) = At(p + 1);
  if (position < kept_) --kept_;
  else --live_;
}

void CVoiceManager::RemoveObjectLines(OBJ_tdst_GameObject* object) {
  // Walks from the back because RemoveAt shifts the later lines down; going forward would skip
  // one.
  for (u32 p = kept_ + live_; p-- > 0;)
    if (At(p).object == object) RemoveAt(p);
  if (kept_ + live_ == 0) oldest_ = 0;
}

void CVoiceManager::OnRewind() {
  if (kept_ + live_ == 0) return;
  // Scaled in double before narrowing, which keeps precision for large microsecond counts.
  const float now = static_cast<float>(static_cast<double>(ENG_gll_TimeMicro) * 1e-6);
  for (u32 p = kept_ + live_; p-- > 0;)
    if (At(p).queued > now) RemoveAt(p);
  if (kept_ + live_ == 0) {
    oldest_ = 0;
    return;
  }
  const u32 total = kept_ + live_;
  // Starts by counting all remaining lines as heard; the first one that is not becomes the current
  // line below.
  kept_ = total;
  live_ = 0;
  for (u32 p = 0; p < total; ++p) {
    Line& l = At(p);
    const bool later = l.start > now;
    // A line counts as heard after 80% of its length: one of 5 seconds started at 50 is replayed
    // from its beginning at 53, but not at 54.5.
    const bool unheard = !later && now < l.start + 0.8f * SNDI_GetEventDuration(l.event);
    if (!later && !unheard) continue;  // already heard
    kept_ = p;
    live_ = total - p;
    // This line and those after it lose their play ids, so GetLineState judges them by their start
    // times again.
    for (u32 q = p; q < total; ++q) {
      if (At(q).playId != -1 && SNDI_IsPlaying(At(q).playId)) SNDI_Stop(At(q).playId, 0.0f);
      At(q).playId = -1;
    }
    // A line cut short restarts at once, while one whose start lies ahead is left to Update.
    if (unheard && !(SNDI_IsEventStreamed(l.event) && CMusicManager::GetInstance()->CountPlaying() > 1))
      StartCurrent();
    return;
  }
}

void SNDI_ResetVoices() { g_voices.Reset(); }
