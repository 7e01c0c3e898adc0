// The per-frame step: microphones read, every playing sound checked,
// recomputed from the game's callbacks, faded and handed to the resource
// layer, ended sounds freed; and pausing and resuming playing sounds.
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/tool/snd_xdtool.h"

namespace {

// Once a frame walks the list of playing sounds and either updates each one or, when it needs no
// new parameters, only watches for its end. An update goes down the chain from the listed sound to
// its resource sound, with the parameters copied at each level so that fades added below do not
// reach other sounds. The outcome comes back up and tells each parent whether its child, or the
// listed sound itself, has been freed. Game callbacks on the way can free sounds, hence the checks
// after them. Pausing acts on the voice at once, while a resume is only noted and served by the
// next step.
i32 g_bInSynchro = 0;

struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sound3d"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

SndReal Real(float v) { return static_cast<SndReal>(static_cast<double>(v) * 65536.0); }

// What updating a sound leaves.
enum Outcome { kLives, kEnded, kGone };  // kGone: the listed sound being updated left the list

SndReal Elapsed(const SND_tdst_TimedFade& f) { return SND_fn_rGetCurrentTime(f.h_Timer) + f.r_Offset; }

// SND_C_NoTimer in the slot is how the rest of the code tells that no fade runs.
void EndFade(SND_tdst_TimedFade* f) {
  SND_fn_vDestroyTimer(f->h_Timer);
  f->h_Timer = SND_C_NoTimer;
}

// The curve's volume at e of d added to the volume.
void AddCurve(SND_tdst_SndPar* p, SndReal e, SndReal d, i32 curve) {
  p->r_Volume = SND_fn_rAddVolumeSnd(p->r_Volume, SND_fn_rFadeCurve(SND_fn_rDivRealRealQuickSnd(e, d), curve));
}

// A resume fade moves on one step.
void AdvanceResume(SND_tdst_PlayingSound* s, SND_tdst_SndPar* p) {
  // A finished resume fade adds nothing more, which leaves the volume as computed. Its duration is
  // used as given, not resolved against the project defaults as the other fades are.
  if (s->l_ResumeMode != 1) return;
  const SndReal e = Elapsed(s->st_Resume);
  if (e >= s->st_Resume.r_Duration) {
    EndFade(&s->st_Resume);
    s->l_ResumeMode = 0;
    return;
  }
  AddCurve(p, e, s->st_Resume.r_Duration, s->st_Resume.l_Curve);
}

bool Playing(const SND_tdst_PlayingSound* s) { return s->l_PauseCount == 0 || s->l_ResumeMode == 1; }

Outcome Update(SND_tdst_PlayingSound* s, const SND_tdst_SndPar* cached);

Outcome UpdateResource(SND_tdst_PlayingSound* s, SND_tdst_SndPar p) {
  SND_fn_vModifySndParSnd(s, &p);
  // The call above may have led to the listed sound being freed; s must not be touched after that.
  if (SND_fn_bCurrentGoneSnd()) return kGone;
  // This part runs for a paused sound too, so a fade-out can end it while it is silent.
  if (s->st_FadeOut.h_Timer != SND_C_NoTimer) {
    SndReal d = s->st_FadeOut.r_Duration;
    i32 c = s->st_FadeOut.l_Curve;
    SND_fn_vResolveTimeSnd(&d, &c, SND_E_DefaultStopFadeTime, SND_E_DefaultStopFadeCurve);
    const SndReal e = Elapsed(s->st_FadeOut);
    if (e >= d) {
      SND_fn_vFreePlayingSoundSnd(s);
      return kEnded;
    }
    // Fading out reads the curve backwards. With d at 2 s and e at 0.5 s the curve is read at 1.5
    // / 2 = 0.75, where a fade-in would read it at 0.25.
    AddCurve(&p, d - e, d, c);
  }
  if (s->st_FadeIn.h_Timer != SND_C_NoTimer) {
    // The fade-in clock stands still until the voice reports a position above 0 or the special
    // value -1, so that time spent before the voice gets going does not use up the fade.
    if (s->b_FadeInPaused) {
      const SndReal pos = SND_fn_rGetResPosSnd(s->h_Voice);
      if (pos > 0 || pos == -SND_C_One) {
        SND_fn_vResumeTimer(s->st_FadeIn.h_Timer);
        s->b_FadeInPaused = 0;
      }
    }
    SndReal d = s->st_FadeIn.r_Duration;
    i32 c = s->st_FadeIn.l_Curve;
    SND_fn_vResolveTimeSnd(&d, &c, SND_E_DefaultFadeInTime, SND_E_DefaultFadeInCurve);
    const SndReal e = Elapsed(s->st_FadeIn);
    if (e >= d) EndFade(&s->st_FadeIn);
    else AddCurve(&p, e, d, c);
  }
  AdvanceResume(s, &p);
  if (Playing(s)) {
    SND_fn_vObserveSndParSnd(s, &p, 0);
    // A 0 here means the voice is gone. The handle is cleared before the sound is freed, so that
    // nothing acts on the old voice.
    if (!SND_fn_bUpdateResSnd(s->h_Voice, &p, SND_fn_pLayerBlockSnd())) {
      s->h_Voice = -1;
      SND_fn_vFreePlayingSoundSnd(s);
      return kEnded;
    }
    // Comes after the update, so the voice goes on with this frame's parameters and the first
    // volume of the resume fade, not with those from before the pause.
    if (s->b_ResumePending) {
      SND_fn_vResumeResSnd(s->h_Voice);
      s->b_ResumePending = 0;
    }
  }
  return kLives;
}

// A Switch or StopNGo sound's child updated with the parent's parameters.
Outcome UpdateChild(SND_tdst_PlayingSound* s, SND_tdst_SndPar p) {
  AdvanceResume(s, &p);
  const Outcome o = Update(s->p_Child, &p);
  if (o == kGone) return kGone;
  if (o == kEnded) {
    // The child has already freed itself; the pointer must go before the parent is freed in turn.
    s->p_Child = nullptr;
    SND_fn_vFreePlayingSoundSnd(s);
    // If s was the listed sound, freeing it gives kGone and everything above stops. If s is itself
    // a child, kEnded tells its parent to clear its pointer and end as well.
    return SND_fn_bCurrentGoneSnd() ? kGone : kEnded;
  }
  if (s->b_ResumePending) {
    SND_fn_vResumeChainSnd(s->p_Child);
    s->b_ResumePending = 0;
  }
  return kLives;
}

// Launches a child with the parent's item, object, type and parameters.
Outcome LaunchChild(SND_tdst_PlayingSound* s, SND_tdst_Event* e, SND_tdst_SndPar p) {
  AdvanceResume(s, &p);
  SND_tdst_PlayingSound* child = nullptr;
  const bool ok = SND_fn_bLaunchEventSnd(s->l_Item, s->l_Object, s->l_Type, e, 0, 0, &p, &child);
  if (SND_fn_bCurrentGoneSnd()) {
    // The launch's stops took the listed sound away.
    SND_fn_vFreePlayingSoundSnd(child);
    return kGone;
  }
  if (!ok) {
    SND_fn_vFreePlayingSoundSnd(s);
    return SND_fn_bCurrentGoneSnd() ? kGone : kEnded;
  }
  s->p_Child = child;
  // The child has only just started, so there is no paused voice to resume.
  s->b_ResumePending = 0;
  return kLives;
}

Outcome UpdateSwitch(SND_tdst_PlayingSound* s, const SND_tdst_SndPar* cached) {
  const SND_tdst_Event* e = s->p_Event;
  // Only a Switch with this word set follows its state while playing; without it the first choice
  // stays until it ends.
  if (SND_M_EventWord(e, 2)) {
    SND_tdst_Type* t = SND_fn_pGetType(s->l_Type);
    const i32 state = t ? t->st_Callbacks.StateQuery(s->l_Object, static_cast<i32>(SND_M_EventWord(e, 3))) : 0;
    if (SND_fn_bCurrentGoneSnd()) return kGone;
    // l_Group is the state the present child was chosen for. On a change the old child is freed at
    // once, without a fade, and a new one is chosen.
    if (state != s->l_Group) {
      SND_fn_vFreePlayingSoundSnd(s->p_Child);
      s->p_Child = nullptr;
      if (SND_fn_bCurrentGoneSnd()) return kGone;
      SND_tdst_SndPar p = *cached;
      AdvanceResume(s, &p);
      // A paused Switch launches nothing. l_Group keeps its old value, so a state that still
      // differs is taken up by a step after the resume.
      if (!Playing(s)) return kLives;
      SND_tdst_Event* chosen = SND_fn_pChooseSwitchEventSnd(e, state);
      if (!chosen) {
        SND_fn_vFreePlayingSoundSnd(s);
        return SND_fn_bCurrentGoneSnd() ? kGone : kEnded;
      }
      const Outcome o = LaunchChild(s, chosen, p);
      // Written only while s lives, since the other outcomes mean that it has been freed.
      if (o == kLives) s->l_Group = state;
      return o;
    }
  }
  return s->p_Child ? UpdateChild(s, *cached) : kLives;
}

Outcome UpdateStopNGo(SND_tdst_PlayingSound* s, const SND_tdst_SndPar* cached) {
  if (s->p_Child) return UpdateChild(s, *cached);
  bool ended = !s->p_Wait;  // nothing to wait for and nothing playing
  // One awaited sound that no longer plays is enough: waiting for ids 7 and 9, the chain moves on
  // when either ends. A paused StopNGo keeps waiting.
  if (!ended && s->l_PauseCount == 0)
    for (SND_tdst_WaitId* w = s->p_Wait; w && !ended; w = w->p_Next) ended = !SND_fn_pFindPlayingSound(w->l_PlayId);
  if (!ended) return kLives;
  if (!s->p_Wait) {
    SND_fn_vFreePlayingSoundSnd(s);
    return SND_fn_bCurrentGoneSnd() ? kGone : kEnded;
  }
  // The wait list is emptied before the launch; from the next step on the child alone decides how
  // long this sound lives.
  while (SND_tdst_WaitId* w = s->p_Wait) {
    s->p_Wait = w->p_Next;
    SND_fn_vFreeSnd(w);
  }
  return LaunchChild(s, SND_M_EventPtr<SND_tdst_Event>(s->p_Event, 3), *cached);
}

Outcome Update(SND_tdst_PlayingSound* s, const SND_tdst_SndPar* cached) {
  switch (s->l_Node) {
    case SND_C_NodeResource: return UpdateResource(s, *cached);
    case SND_C_NodeSwitch: return UpdateSwitch(s, cached);
    default: return UpdateStopNGo(s, cached);
  }
}

bool ToBeUpdated(SND_tdst_PlayingSound* s) {
  if (!s->b_Alive) return false;
  SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(s);
  // Without a leaf there is no voice to watch, but a Switch or a waiting StopNGo still needs its
  // step to launch a child.
  if (!leaf) return true;
  return leaf->b_Alive && leaf->p_Event->b_PerFrame;
}

// Whether a chain has ended; each level below that has ended is freed.
bool ChainEnded(SND_tdst_PlayingSound* s) {
  if (s->l_Node == SND_C_NodeResource) {
    // Only the sounds below s are freed here, deepest first; s is left to the caller, which may
    // still hold a pointer to it.
    if (s->h_Voice != -1 && SND_fn_bIsResPlayingSnd(s->h_Voice)) return false;
    s->h_Voice = -1;
    return true;
  }
  if (!s->p_Child) return true;
  if (!ChainEnded(s->p_Child)) return false;
  SND_fn_vFreePlayingSoundSnd(s->p_Child);
  s->p_Child = nullptr;
  return true;
}

// A sound that is not updated: only its end is watched.
void Watch(SND_tdst_PlayingSound* s) {
  if (ChainEnded(s)) {
    SND_fn_vFreePlayingSoundSnd(s);
    return;
  }
  // A fade-out that has run its time ends the sound all the same, and a
  // resume is served.
  SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(s);
  if (leaf && leaf->st_FadeOut.h_Timer != SND_C_NoTimer) {
    SndReal d = leaf->st_FadeOut.r_Duration;
    i32 c = leaf->st_FadeOut.l_Curve;
    SND_fn_vResolveTimeSnd(&d, &c, SND_E_DefaultStopFadeTime, SND_E_DefaultStopFadeCurve);
    // The volume of a watched sound is not lowered on the way: it plays unchanged until the time
    // is up and is then cut.
    if (Elapsed(leaf->st_FadeOut) >= d) {
      SND_fn_vFreePlayingSoundSnd(s);
      return;
    }
  }
  if (s->b_ResumePending) {
    SND_fn_vResumeChainSnd(s);
    s->b_ResumePending = 0;
  }
}

// Pauses are counted: after two pauses one resume leaves the count at 1 and the sound still
// paused. Only the first pause reaches the voice. It also drops a resume not yet served, which the
// next step would otherwise carry out in spite of the pause.
void PauseOne(SND_tdst_PlayingSound* s) {
  if (s->b_Stopped) return;
  ++s->l_PauseCount;
  if (s->l_PauseCount > 1 && s->l_ResumeMode != 1) return;
  EndFade(&s->st_Resume);
  s->l_ResumeMode = 0;
  s->b_ResumePending = 0;
  SND_fn_vPauseChainSnd(s);
}

void ResumeOne(SND_tdst_PlayingSound* s, SndReal time, i32 curve) {
  if (s->b_Stopped || s->l_PauseCount == 0) return;
  if (--s->l_PauseCount) return;
  EndFade(&s->st_Resume);
  s->l_ResumeMode = 0;
  if (time != 0) {
    s->l_ResumeMode = 1;
    // The fade's clock starts now, though the voice itself is resumed by the next step.
    s->st_Resume = {SND_fn_lCreateTimer(), time, 0, curve};
  }
  s->b_ResumePending = 1;
}

template <class Pick>
void Pause(Pick pick) {
  if (!SND_fn_bSoundStarted()) return;
  EngineLock lock;
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    if (pick(s)) PauseOne(s);
  });
}

template <class Pick>
void Resume(Pick pick, SndReal time = 0, i32 curve = 0) {
  if (!SND_fn_bSoundStarted()) return;
  EngineLock lock;
  SND_fn_vForEachPlayingSnd([&](SND_tdst_PlayingSound* s) {
    if (pick(s)) ResumeOne(s, time, curve);
  });
}

}  // namespace

void SND_fn_vPauseChainSnd(SND_tdst_PlayingSound* s) {
  // A chain without a leaf has no voice to pause; its pause count alone keeps a StopNGo from
  // moving on.
  if (SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(s))
    if (leaf->h_Voice != -1) SND_fn_vPauseResSnd(leaf->h_Voice);
}

void SND_fn_vResumeChainSnd(SND_tdst_PlayingSound* s) {
  if (SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(s))
    if (leaf->h_Voice != -1) SND_fn_vResumeResSnd(leaf->h_Voice);
}

void SND_fn_vSynchroSound() {
  if (!SND_fn_bSoundStarted()) return;
  EngineLock lock;
  if (g_bInSynchro) SND_fn_vDisplayError(SND_E_ReEntrance, "in SynchroSound");
  // The previous value is put back at the end, so a nested call does not clear the mark of the
  // outer one. Re-entrance is reported but the step still runs.
  const i32 outer = g_bInSynchro;
  g_bInSynchro = 1;
  SND_fn_vReadMicrosSnd();
  // Needed for the first sound, because -1 can be a real item or object and would match the
  // starting values.
  bool stale = true;
  i32 item = -1, object = -1, type = -1;
  SND_tdst_SndPar cached;
  SND_tdst_PlayCursor c{nullptr, SND_fn_pFirstPlayingSound(), nullptr};
  // The registered cursor is how the loop learns of sounds freed during callbacks: p_Current
  // becomes null when the present one goes, and the next is read from the cursor, not from s.
  SND_fn_vPushCursorSnd(&c);
  while (SND_tdst_PlayingSound* s = c.p_Next) {
    c.p_Current = s;
    c.p_Next = s->p_Next;
    if (s->b_Alive && s->l_Object != -1) {
      SND_tdst_Type* t = SND_fn_pGetType(s->l_Type);
      const i32 exists = t ? t->st_Extra.ObjectExists(s->l_Object, s->l_Item) : 1;
      if (!c.p_Current) continue;
      // A sound whose object no longer exists is not cut off: it gets no more updates and is
      // watched until it ends.
      s->b_Alive = exists;
      if (!exists && s->l_Item != -1)
        for (SND_tdst_PlayingSound* l = SND_fn_pFirstPlayingSound(); l; l = l->p_Next)
          if (l->l_Item == s->l_Item && l->l_Object == s->l_Object && l->l_Type == s->l_Type) {
            l->b_Alive = 0;
            break;
          }
    }
    if (!ToBeUpdated(s)) {
      Watch(s);
      continue;
    }
    // Neighbours in the list with the same item, object and type share one computation: three such
    // sounds in a row ask the game once.
    if (stale || item != s->l_Item || object != s->l_Object || type != s->l_Type) {
      SND_fn_vComputeSndParSnd(s->l_Item, s->l_Object, s->l_Type, &cached);
      stale = false;
      item = s->l_Item;
      object = s->l_Object;
      type = s->l_Type;
      if (!c.p_Current) continue;
    }
    // The outcome can be dropped, as s is not used again and the cursor leads on.
    Update(s, &cached);
  }
  SND_fn_vPopCursorSnd(&c);
  // Runs after the whole list, when the voices have received this frame's parameters.
  SND_fn_vUpdateTool();
  g_bInSynchro = outer;
}

extern "C" {

void SND_fn_vPauseAllSounds() {
  Pause([](SND_tdst_PlayingSound*) { return true; });
}
void SND_fn_vResumeAllSounds() {
  Resume([](SND_tdst_PlayingSound*) { return true; });
}
void SND_fn_vResumeAllSoundsWithFade(float fadeTime, i32 curve) {
  Resume([](SND_tdst_PlayingSound*) { return true; }, Real(fadeTime), curve);
}
// All pause entries raise the same count, so a sound paused both here and by
// SND_fn_vPauseAllSounds needs both matching resumes before it plays again.
void SND_fn_vPauseType(i32 type) {
  Pause([type](SND_tdst_PlayingSound* s) { return s->l_Type == type; });
}
void SND_fn_vResumeType(i32 type) {
  Resume([type](SND_tdst_PlayingSound* s) { return s->l_Type == type; });
}
void SND_fn_vPauseAllButType(i32 type) {
  Pause([type](SND_tdst_PlayingSound* s) { return s->l_Type != type; });
}
void SND_fn_vResumeAllButType(i32 type) {
  Resume([type](SND_tdst_PlayingSound* s) { return s->l_Type != type; });
}
void SND_fn_vPauseObjectSounds(i32 object, i32 type) {
  Pause([=](SND_tdst_PlayingSound* s) { return s->l_Object == object && s->l_Type == type; });
}
void SND_fn_vResumeObjectSounds(i32 object, i32 type) {
  Resume([=](SND_tdst_PlayingSound* s) { return s->l_Object == object && s->l_Type == type; });
}

}  // extern "C"
