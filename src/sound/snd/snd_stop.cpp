// Stopping playing sounds (at once, or by a fade-out the per-frame step
// applies), the queries on playing sounds and events, and what happens to
// playing sounds when their event is unloaded.
#include "sound/snd/snd_stop.h"

#include "platform/p32.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"

namespace {

// Ends playing sounds and answers queries on sounds and events. A playing sound may be a chain:
// Switch and StopNGo sounds lead through p_Child to a resource sound, the leaf, which owns the
// voice. An immediate stop frees the chain from its top; a timed one only records a fade-out on
// the leaf, and the per-frame step lowers the volume and frees the sound. Entries that walk the
// list of playing sounds hold the engine lock for their whole scope, while the stop procedures
// they share take none and rely on their caller.
struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sound3d"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

// SndReal is fixed point with 16 fraction bits: 1.5 becomes 98304, and ToFloat turns it back.
SndReal Real(float v) { return static_cast<SndReal>(static_cast<double>(v) * 65536.0); }
float ToFloat(SndReal r) { return static_cast<float>(r) / 65536.0f; }

// Events of these kinds carry their tool resource in word 2; the queries below read that word only
// after this test.
bool ResourceKind(u32 kind) {
  return kind == SND_C_EventPlay || kind == SND_C_EventExtraPitch || kind == SND_C_EventExtraVolume ||
         kind == SND_C_EventExtraPan || kind == SND_C_EventExtraAll;
}

// The leaf's b_FadeOnStop; 1 for a Switch or StopNGo chain without a
// resource sound at its end.
i32 LeafFadeOnStop(SND_tdst_PlayingSound* s) {
  SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(s);
  return leaf ? leaf->p_Event->b_FadeOnStop : 1;
}

// Lets the sound play out. With b_Alive at 0 the per-frame step only watches for its end, and with
// b_Stopped set later pauses and resumes pass over it.
void LeftToEnd(SND_tdst_PlayingSound* s) {
  s->b_Stopped = 1;
  s->b_Alive = 0;
}

// Event queries follow StopNGo and Switch references; a chain of them
// leading back to itself stops at this depth.
constexpr i32 kMaxEventDepth = SND_C_MaxLaunchDepth;

SND_tdst_Event* Resolve(u32 editorId) {
  return plat::WordToPtr<SND_tdst_Event>(SND_fn_hGetSoundEventHandleFromEditorId(editorId));
}

// Combines the loop states of all a Switch can choose: 2 as soon as one branch gives 2, 1 when
// every branch gives 1, otherwise 0. Branches 1, 0, 2 give 2, and 1, 0, 1 give 0.
i32 LoopState(const SND_tdst_Event* e, i32 depth) {
  if (!e || depth > kMaxEventDepth) return 0;
  if (ResourceKind(e->ul_Kind)) {
    SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(e, 2);
    return res ? SND_fn_lGetResLoopStateSnd(res) : 0;
  }
  if (e->ul_Kind == SND_C_EventStopNGo) return LoopState(SND_M_EventPtr<SND_tdst_Event>(e, 3), depth + 1);
  if (e->ul_Kind != SND_C_EventSwitch) return 0;
  bool allOne = true;
  const auto* pairs = SND_M_EventPtr<const SND_tdst_SwitchPair>(e, 5);
  const u32 n = pairs ? SND_M_EventWord(e, 6) : 0;
  for (u32 i = 0; i < n; ++i) {
    const SND_tdst_Event* x = Resolve(SND_M_SwitchPair(pairs, i).ul_EditorId);
    // An id that finds no event rules out 1, but the search goes on because a later branch may
    // still give 2.
    if (!x) {
      allOne = false;
      continue;
    }
    const i32 r = LoopState(x, depth + 1);
    if (r == 2) return 2;
    if (r != 1) allOne = false;
  }
  if (const SND_tdst_Event* d = SND_M_EventPtr<SND_tdst_Event>(e, 4)) {
    const i32 r = LoopState(d, depth + 1);
    if (r == 2) return 2;
    if (r != 1) allOne = false;
  }
  return allOne ? 1 : 0;
}

// Adds to *bits, so the caller clears it first. A pair whose id finds no event, or a StopNGo
// without a following event, adds SND_C_UnknownProperties; a Switch without a default event adds
// nothing for it.
void Properties(const SND_tdst_Event* e, u32* bits, i32 depth) {
  if (!e || depth > kMaxEventDepth) return;
  if (ResourceKind(e->ul_Kind)) {
    if (SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(e, 2)) SND_fn_vGetResPropertiesSnd(res, bits);
  } else if (e->ul_Kind == SND_C_EventStopNGo) {
    if (const SND_tdst_Event* next = SND_M_EventPtr<SND_tdst_Event>(e, 3)) Properties(next, bits, depth + 1);
    else *bits |= SND_C_UnknownProperties;
  } else if (e->ul_Kind == SND_C_EventSwitch) {
    const auto* pairs = SND_M_EventPtr<const SND_tdst_SwitchPair>(e, 5);
    const u32 n = pairs ? SND_M_EventWord(e, 6) : 0;
    for (u32 i = 0; i < n; ++i) {
      if (const SND_tdst_Event* x = Resolve(SND_M_SwitchPair(pairs, i).ul_EditorId)) Properties(x, bits, depth + 1);
      else *bits |= SND_C_UnknownProperties;
    }
    if (const SND_tdst_Event* d = SND_M_EventPtr<SND_tdst_Event>(e, 4)) Properties(d, bits, depth + 1);
  } else if (e->ul_Kind > SND_C_EventSwitch) {
    *bits |= SND_C_UnknownProperties;
  }
}

// Whether a sound or one of its children plays the event.
bool ChainPlays(const SND_tdst_PlayingSound* s, const SND_tdst_Event* e) {
  for (; s; s = s->p_Child)
    if (s->p_Event == e) return true;
  return false;
}

}  // namespace

// ---- the stop procedure ----

void SND_fn_vStopOneSoundSnd(SND_tdst_PlayingSound* top, SndReal d, i32 c) {
  // With d at 0 top is freed before the return, so the caller must not use it afterwards.
  if (d == 0) {
    SND_fn_vFreePlayingSoundSnd(top);
    return;
  }
  SND_tdst_PlayingSound* s = top;
  while (s->l_Node != SND_C_NodeResource) {
    if (!s->p_Child) {
      // A StopNGo that still waits goes now (with the chain it belongs to);
      // a Switch without child has nothing to stop.
      if (s->l_Node == SND_C_NodeStopNGo) SND_fn_vFreePlayingSoundSnd(top);
      return;
    }
    s = s->p_Child;
  }
  SND_tdst_TimedFade& f = s->st_FadeOut;
  if (f.h_Timer == SND_C_NoTimer) {
    // Time and curve are stored as given; the per-frame step resolves them against the project
    // defaults each time it reads them.
    f = {SND_fn_lCreateTimer(), d, 0, c};
    return;
  }
  // A running fade-out ends no later than d from now.
  const SndReal e = SND_fn_rGetCurrentTime(f.h_Timer) + f.r_Offset;
  SndReal duration = f.r_Duration;
  i32 curve = f.l_Curve;
  SND_fn_vResolveTimeSnd(&duration, &curve, SND_E_DefaultStopFadeTime, SND_E_DefaultStopFadeCurve);
  SndReal limit = d;
  // The resolving call works on a time and a curve together; only the time matters for the limit.
  i32 unused = c;
  SND_fn_vResolveTimeSnd(&limit, &unused, SND_E_DefaultStopFadeTime, SND_E_DefaultStopFadeCurve);
  // Example: a fade-out of 5 s with 2 s elapsed has 3 s left. A new stop of 1 s sets the duration
  // to 2 + 1 = 3 s, so it ends 1 s from now; a new stop of 4 s leaves the duration alone.
  if (duration - e > limit) f.r_Duration = e + limit;
  f.l_Curve = c;
}

// Sounds whose leaf has b_FadeOnStop at 0 play to their end, even when d is 0. A paused one is
// freed instead: once marked as stopped it would be skipped by every resume and never reach its
// end.
void SND_fn_vStopObjectTypeSnd(i32 object, i32 type, SndReal d, i32 c) {
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    if (s->l_Object != object || s->l_Type != type) return;
    if (LeafFadeOnStop(s)) SND_fn_vStopOneSoundSnd(s, d, c);
    else if (s->l_PauseCount > 0) SND_fn_vFreePlayingSoundSnd(s);
    else LeftToEnd(s);
  });
}

// Compares the event of the listed sound, not those of its children. Unlike the stop above, a
// paused sound whose leaf has b_FadeOnStop at 0 takes the given time and curve here.
void SND_fn_vStopObjectTypeEventSnd(i32 object, i32 type, const SND_tdst_Event* event, SndReal d, i32 c) {
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    if (s->l_Object != object || s->l_Type != type || s->p_Event != event) return;
    if (!LeafFadeOnStop(s) && s->l_PauseCount == 0) LeftToEnd(s);
    else SND_fn_vStopOneSoundSnd(s, d, c);
  });
}

void SND_fn_vStopObjectSounds(i32 object, i32 type) {
  EngineLock lock;
  SND_fn_vStopObjectTypeSnd(object, type, 0, 0);
  SND_fn_vDeleteObjectVolume(type, object);
}

void SND_fn_vStopEventBeforeUnloadSnd(SND_tdst_Event* event) {
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    // A child playing the event goes with its chain: nothing may go on
    // using an unloaded event.
    if (!ChainPlays(s, event)) return;
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("WARNING: Event 0x%x needed to be stopped because it is beign unloaded. "
                                            "The gamedata should be modified so that never happens again.",
                                            event->ul_EditorId));
    SND_fn_vFreePlayingSoundSnd(s);
  });
  for (i32 i = 0; i < SND_fn_lGetTypeCount(); ++i) {
    SND_tdst_Type* t = SND_fn_pGetType(i);
    // Otherwise SND_fn_pGetLastEventOfType would go on handing out a pointer to the unloaded
    // event.
    if (t->p_LastEvent == event) t->p_LastEvent = nullptr;
  }
}

// Starts again from the head each time, so no pointer to a freed sound is kept. The loop ends
// because freeing takes the sound off the list.
void SND_fn_vFreeAllPlayingSoundsSnd() {
  while (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound()) SND_fn_vFreePlayingSoundSnd(s);
}

// ---- entries ----

extern "C" {

void SND_fn_vStopSound(i32 playId, float fadeTime, i32 curve) {
  EngineLock lock;
  if (SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(playId)) SND_fn_vStopOneSoundSnd(s, Real(fadeTime), curve);
}

void SND_fn_vStopSoundAtOnce(i32 playId) { SND_fn_vStopSound(playId, 0.0f, 0); }

void SND_fn_vStopAllSounds(float fadeTime, i32 curve) {
  EngineLock lock;
  const SndReal d = Real(fadeTime);
  // b_FadeOnStop is not asked here or in SND_fn_vStopType: every sound reached is stopped, and the
  // volume reset does not wait for the fade-outs.
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) { SND_fn_vStopOneSoundSnd(s, d, curve); });
  for (i32 i = 0; i < SND_fn_lGetTypeCount(); ++i) SND_fn_vResetTypeVolume(i);
}

void SND_fn_vStopAll() { SND_fn_vStopAllSounds(0.0f, 0); }

void SND_fn_vStopType(i32 type, float fadeTime, i32 curve) {
  EngineLock lock;
  const SndReal d = Real(fadeTime);
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    if (s->l_Type == type) SND_fn_vStopOneSoundSnd(s, d, curve);
  });
  SND_fn_vResetTypeVolume(type);
}

u8 SND_fn_bIsPlaying(i32 playId) {
  if (playId == -1) return 0;
  EngineLock lock;
  return SND_fn_pFindPlayingSound(playId) ? 1 : 0;
}

// Only an event with a resource of its own has a length. Switch and StopNGo give -1 because what
// they will play is not settled by the event alone.
float SND_fn_rGetEventDuration(SND_tdst_Event* event) {
  if (!event) return -1.0f;
  EngineLock lock;
  if (ResourceKind(event->ul_Kind)) {
    SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(event, 2);
    return res ? ToFloat(SND_fn_rGetResLengthSnd(res)) : -1.0f;
  }
  if (event->ul_Kind > SND_C_EventSwitch) SND_fn_vDisplayError(SND_E_InvalidEventKind, "Invalid sound event type.");
  return -1.0f;
}

void SND_fn_vGetEventInfo(SND_tdst_Event* event, SND_tdst_EventInfo* info) {
  if (!info) return;
  // The defaults are written first, so a null event still leaves a defined class and loop state;
  // ul_Properties is then left as it was.
  info->l_Class = 1;
  info->l_LoopState = 0;
  info->l_Looping = 0;
  if (!event) return;
  EngineLock lock;
  const u32 kind = event->ul_Kind;
  const u32 request = info->ul_Request;
  // Kind 0 gives class 0, the other kinds up to Switch give their number plus one, and a kind
  // above Switch gives 1, the same as a null event.
  if (request & SND_C_InfoClass)
    info->l_Class = kind == 0 ? 0 : kind <= SND_C_EventSwitch ? static_cast<i32>(kind) + 1 : 1;
  // 2 is looping and 1 is not; 0 means the kind has no resource of its own to ask about.
  if (request & SND_C_InfoLooping) info->l_Looping = ResourceKind(kind) ? (event->b_Looping ? 2 : 1) : 0;
  if (request & SND_C_InfoLoopState) info->l_LoopState = LoopState(event, 0);
  if (request & SND_C_InfoProperties) {
    info->ul_Properties = 0;
    Properties(event, &info->ul_Properties, 0);
  }
}

SND_tdst_Event* SND_fn_pGetLastEventOfType(i32 type) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  return t ? t->p_LastEvent : nullptr;
}

u32 SND_fn_ulGetEventEditorId(const SND_tdst_Event* event) { return event ? event->ul_EditorId : 0xFFFFFFFFu; }

}  // extern "C"

// Negative answers are codes: -2 for an id no longer playing, -1 for the id -1 or a Switch without
// a child. A StopNGo still waiting gives 0, as its sound has yet to begin. The voice's own -1 and
// -2 are passed on.
float SND_fn_rGetPlayTime(i32 playId) {
  if (playId == -1) return -1.0f;
  EngineLock lock;
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(playId);
  if (!s) return -2.0f;
  while (s->l_Node != SND_C_NodeResource) {
    if (!s->p_Child) return s->l_Node == SND_C_NodeSwitch ? -1.0f : 0.0f;
    s = s->p_Child;
  }
  const SndReal r = SND_fn_rGetResPosSnd(s->h_Voice);
  if (r == -2 * SND_C_One) return -2.0f;
  if (r == -SND_C_One) return -1.0f;
  return ToFloat(r);
}
