/*
 * Plays themes, lists of parts sent one after another to a single voice, through a replaceable
 * table of voice functions. SND_fn_lThemeListPlay expands a theme into a part list and gives it to
 * an instance shared by its group. OnNearEnd then chooses and queues each following part ahead of
 * time, and OnHeard moves the clock once a part has ended; m_aNotifications links the two, one
 * entry per queued part. Finished lists stay in m_aFinished so that their handles still answer,
 * until IsPlaying destroys them. SND_fn_vStartThemePlayer must run before a theme can play.
 */
#include "sound/tool/snd_theme.h"

#include <algorithm>
#include <new>

#include "platform/p32.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_compound.h"
#include "sound/tool/snd_xdtool.h"

namespace {

// Stored in r_Time once a list is no longer heard, which lets IsPlaying destroy it. It differs
// from -SND_C_One, the position answered when there is no voice.
constexpr SndReal kInvalid = -2 * SND_C_One;

SndReal Length(SND_tdst_ToolRes* r);

const SND_tdst_ThemeVoiceOps kResourceLayerOps = {
    SND_fn_lPlayTransitionSnd,  SND_fn_lSetTransitionParamsSnd, SetNextTransition,
    SND_fn_vStopTransitionSnd,  SND_fn_vPauseTransitionSnd,     SND_fn_vResumeTransitionSnd,
    SND_fn_rGetTransitionPosSnd, SND_fn_rGetResLengthSnd,       SND_fn_vSetTrackChainFadeTool,
};
SND_tdst_ThemeVoiceOps g_Ops = kResourceLayerOps;

bool g_bRunning = false;
std::vector<TThemeInstance*> g_Instances;  // newest first

SndReal Length(SND_tdst_ToolRes* r) { return r ? g_Ops.Length(r) : 0; }

const SND_tdst_ThemeRes* ThemeOf(const TThemePartList* l) {
  return static_cast<const SND_tdst_ThemeRes*>(l->p_Theme->p_Compound);
}

// The memory comes from the sound allocator, so the list is built in place, and DestroyList must
// run the destructor by hand to release the vector before it frees the block.
TThemePartList* NewList(SND_tdst_ToolRes* theme) {
  void* m = SND_fn_pvMallocSnd(sizeof(TThemePartList));
  auto* l = new (m) TThemePartList{theme, nullptr, {}, 0, 0, 0};
  const auto* t = static_cast<const SND_tdst_ThemeRes*>(theme->p_Compound);
  SND_fn_vBuildThemePartList(t, &l->a_Parts);
  // An ending that is not loaded is treated as no ending at all, so the rest of the code only
  // tests p_Ending.
  if (t->b_HasEnd && t->st_EndPart.p_Res && t->st_EndPart.p_Res->l_Loaded) l->p_Ending = t->st_EndPart.p_Res;
  return l;
}

void DestroyList(TThemePartList* l) {
  if (!l) return;
  l->~TThemePartList();
  SND_fn_vFreeSnd(l);
}

TThemeInstance* NewInstance(u32 id) {
  void* m = SND_fn_pvMallocSnd(sizeof(TThemeInstance));
  auto* i = new (m) TThemeInstance();
  i->m_ulId = id;
  return i;
}

void DestroyInstance(TThemeInstance* i) {
  DestroyList(i->m_pCurrent);
  DestroyList(i->m_pNext);
  for (TThemePartList* l : i->m_aFinished) DestroyList(l);
  i->~TThemeInstance();
  SND_fn_vFreeSnd(i);
}

// Compares addresses without reading through l, so a handle whose list is already destroyed finds
// no owner.
TThemeInstance* Owner(const TThemePartList* l) {
  for (TThemeInstance* i : g_Instances)
    if (i->Owns(l)) return i;
  return nullptr;
}

// Runs at the end of the public play, stop, query and parameter calls, not inside the voice
// callbacks, so an instance is not destroyed while one of its own methods is running.
void RemoveEmpty() {
  for (auto it = g_Instances.begin(); it != g_Instances.end();) {
    if ((*it)->Empty()) {
      if ((*it)->m_hVoice != -1) g_Ops.Stop((*it)->m_hVoice);
      DestroyInstance(*it);
      it = g_Instances.erase(it);
    } else {
      ++it;
    }
  }
}

// The voice hands back the instance's address as a plain word. It is looked up among the living
// instances first, since a callback may name one that is gone.
TThemeInstance* Live(u32 user) {
  for (TThemeInstance* i : g_Instances)
    if (plat::PtrToWord(i) == user) return i;
  return nullptr;
}

// A list handle is the list's address as a word; -1 and 0 stand for no list.
TThemePartList* ListOf(SndHandle h) {
  return h == -1 || h == 0 ? nullptr : plat::WordToPtr<TThemePartList>(static_cast<u32>(h));
}

SndReal SumBefore(const TThemePartList* l, u32 index) {
  SndReal t = 0;
  for (u32 k = 0; k < index && k < l->a_Parts.size(); ++k) t += Length(l->a_Parts[k]);
  return t;
}

// Only a negative theme volume counts; zero or a positive one leaves the caller's volume as it is.
// The caller's parameters are copied, not changed.
SND_tdst_SndPar WithThemeOffset(const SND_tdst_ThemeRes* t, const SND_tdst_SndPar* p, SndReal offset) {
  (void)t;
  SND_tdst_SndPar q = *p;
  if (offset < 0) {
    const i64 v = i64{q.r_Volume} + offset;
    q.r_Volume = v < SND_C_MinVolume ? SND_C_MinVolume : static_cast<SndReal>(v);
  }
  return q;
}

}  // namespace

// The table is copied, so the caller need not keep it. Instances keep their voice handles across a
// change, and those handles then go to the new functions.
void SND_fn_vSetThemeVoiceOps(const SND_tdst_ThemeVoiceOps* ops) { g_Ops = ops ? *ops : kResourceLayerOps; }

// Flattens repeats into a plain sequence, cut off at SND_C_MaxThemeListParts. A part that is not
// loaded is left out, and if it opens a group, the group is not repeated.
void SND_fn_vBuildThemePartList(const SND_tdst_ThemeRes* t, std::vector<SND_tdst_ToolRes*>* out) {
  out->clear();
  auto loaded = [](const SND_tdst_ThemePart& e) { return e.p_Res && e.p_Res->l_Loaded; };
  auto full = [out] { return out->size() >= SND_C_MaxThemeListParts; };
  for (u32 i = 0; i < t->ul_PartCount && !full(); ++i) {
    const SND_tdst_ThemePart& e = t->a_Parts[i];
    if (!loaded(e)) continue;
    // A part that opens and closes its own loop is played exactly ul_Repeat times; 0 leaves it
    // out.
    if (e.b_LoopStart && e.b_LoopEnd) {
      for (u32 k = 0; k < e.ul_Repeat && !full(); ++k) out->push_back(e.p_Res);
    } else if (e.b_LoopStart) {
      u32 j = i + 1;
      while (j < t->ul_PartCount && !t->a_Parts[j].b_LoopEnd) ++j;
      if (j >= t->ul_PartCount) j = t->ul_PartCount - 1;
      // The outer loop still visits the rest of the group after this, which adds one more pass.
      // For A, B, C with A opening, C closing and ul_Repeat 2, this writes A B C A B C, the line
      // below adds A, and the outer loop adds B and C: three passes in all.
      for (u32 k = 0; k < e.ul_Repeat && !full(); ++k)
        for (u32 g = i; g <= j && !full(); ++g)
          if (loaded(t->a_Parts[g])) out->push_back(t->a_Parts[g].p_Res);
      if (!full()) out->push_back(e.p_Res);
    } else {
      out->push_back(e.p_Res);
    }
  }
}

// ---- instance ----

bool TThemeInstance::Owns(const TThemePartList* l) const {
  if (!l) return false;
  if (m_pCurrent == l || m_pNext == l) return true;
  return std::find(m_aFinished.begin(), m_aFinished.end(), l) != m_aFinished.end();
}

bool TThemeInstance::Empty() const { return !m_pCurrent && !m_pNext && m_aFinished.empty(); }

// The list is moved, not destroyed: its last part may still be sounding and its handle is still in
// use. The search keeps a list from being entered twice, which would destroy it twice.
void TThemeInstance::Finish(TThemePartList* l) {
  if (!l) return;
  if (m_pCurrent == l) m_pCurrent = nullptr;
  if (m_pNext == l) m_pNext = nullptr;
  if (std::find(m_aFinished.begin(), m_aFinished.end(), l) == m_aFinished.end()) m_aFinished.push_back(l);
}

void TThemeInstance::SetPartList(TThemePartList* l) {
  if (m_pCurrent) {
    // One list at most waits behind the current one, so a newer list takes the place of the one
    // waiting.
    if (m_pNext) Finish(m_pNext);
    m_pNext = l;
    if (ThemeOf(m_pCurrent)->ul_SwitchMode == 3) PrepareFades();
  } else {
    m_pCurrent = l;
  }
}

// Chooses the part to queue and records the choice in m_lState; the caller stores the element and
// index. The code is 2 within the list, 3 for the start of the waiting list, 4 for an ending
// before a switch and 5 for a switch at the matching index. An index of -2 means the ending. On a
// null answer the code may be unset, so callers must test the result first.
SND_tdst_ToolRes* TThemeInstance::NextElement(i32* code, i32* index) {
  *index = -1;
  if (m_lState == 6 || !m_pCurrent) return nullptr;
  TThemePartList* cur = m_pCurrent;
  if (m_pNext) {
    TThemePartList* nx = m_pNext;
    if (ThemeOf(cur)->ul_SwitchMode == 3 && !nx->a_Parts.empty()) {
      // Carries on at the following index in the new list. After index 2, a list of five parts
      // starts at 3 with r_Time set to the length of parts 0 to 2, while a list of three parts
      // wraps to 0.
      u32 i = m_lCurIndex >= 0 ? static_cast<u32>(m_lCurIndex) + 1 : 0;
      if (i >= nx->a_Parts.size()) i = 0;
      nx->r_Time = SumBefore(nx, i);
      m_rPendingTime = nx->r_Time;
      *index = static_cast<i32>(i);
      *code = 5;
      m_lState = 5;
      return nx->a_Parts[i];
    }
    // The current list stays current while its ending plays. At the next call m_lCurIndex is -2,
    // so the choice passes on to the waiting list.
    if (cur->p_Ending && m_lCurIndex != -2) {
      *index = -2;
      *code = 4;
      m_lState = 4;
      return cur->p_Ending;
    }
    if (!nx->a_Parts.empty()) {
      *index = 0;
      *code = 3;
      m_lState = 3;
      return nx->a_Parts[0];
    }
    return nullptr;
  }
  *code = 2;
  if (m_pCurElement) {
    if (m_lCurIndex == -2) return nullptr;
    const u32 n = static_cast<u32>(cur->a_Parts.size());
    u32 i = static_cast<u32>(m_lCurIndex) + 1;
    if (i >= n) {
      const SND_tdst_ThemeRes* t = ThemeOf(cur);
      // Looping returns to ul_StartPart, not to the first part: four parts with start 1 play 0 1 2
      // 3 1 2 3. The ending is reached here only when the list does not loop.
      if (!t->b_NoLoop && t->ul_StartPart < n) {
        i = t->ul_StartPart;
      } else if (cur->p_Ending) {
        *index = -2;
        m_lState = 2;
        return cur->p_Ending;
      } else {
        return nullptr;
      }
    }
    *index = static_cast<i32>(i);
    m_lState = 2;
    return cur->a_Parts[i];
  }
  if (cur->a_Parts.empty()) return nullptr;
  *index = 0;
  m_lState = 2;
  return cur->a_Parts[0];
}

// Used when nothing is queued ahead, in state 1 or 6. It opens a voice with the first part, or
// queues that part on the voice the instance still holds. It answers 0 or -1, and the caller
// disposes of the list on failure.
SndHandle TThemeInstance::Start(const SND_tdst_SndPar* params, i32 extra) {
  if (m_lState == 6) {
    // A finished instance starts its new list from its beginning.
    m_lState = 1;
    m_pCurElement = nullptr;
    m_lCurIndex = -1;
  }
  m_lExtra = extra;
  i32 code, index;
  SND_tdst_ToolRes* e = NextElement(&code, &index);
  if (!e) {
    Finish(m_pCurrent);
    m_lState = 6;
    return -1;
  }
  if (m_lState == 5) PrepareFades();
  TThemePartList* list = m_pCurrent;
  const SND_tdst_SndPar q = WithThemeOffset(ThemeOf(list), params, list->p_Theme->r_Volume);
  if (m_hVoice == -1) {
    // The instance's own address travels as the user word, and the voice callbacks use it to find
    // the instance again through Live.
    m_hVoice = g_Ops.Play(e, nullptr, &q, m_lPriority, plat::PtrToWord(this));
    if (m_hVoice == -1) return -1;
  } else {
    if (!g_Ops.SetParams(m_hVoice, &q)) {
      m_hVoice = -1;
      return -1;
    }
    if (!g_Ops.QueueNext(m_hVoice, e)) {
      Finish(m_pCurrent);
      m_lState = 6;
      return -1;
    }
  }
  m_pHeard = list;
  list->b_Playing = 1;
  // One entry goes in per part queued, in playing order, because OnHeard takes the front entry as
  // the part that has just ended.
  m_aNotifications.push_back({e, list});
  m_pPrevElement = m_pCurElement;
  m_pCurElement = e;
  m_lCurIndex = index;
  return 0;
}

// Works ahead of what is heard: m_pCurrent and m_pCurElement describe the last part queued, while
// m_pHeard changes only in OnHeard.
void TThemeInstance::OnNearEnd() {
  i32 code, index;
  SND_tdst_ToolRes* e = NextElement(&code, &index);
  if (!e) {
    Finish(m_pCurrent);
    m_lState = 6;
    return;
  }
  // OnHeard reads ul_NextIndex as the index of the part that ended, so a list entered in the
  // middle must start with the right value.
  if (code == 5) m_pNext->ul_NextIndex = static_cast<u32>(index);
  if (code == 3 || code == 5) {
    m_pPrevious = m_pCurrent;
    // Kept aside because m_pCurrent must go to m_aFinished before the waiting list takes its
    // place.
    TThemePartList* nx = m_pNext;
    Finish(m_pCurrent);
    m_pCurrent = nx;
    m_pNext = nullptr;
  }
  m_pPrevElement = m_pCurElement;
  m_pCurElement = e;
  m_lCurIndex = index;
  if (m_hVoice == -1 || !g_Ops.QueueNext(m_hVoice, e)) {
    Finish(m_pCurrent);
    m_lState = 6;
    return;
  }
  m_aNotifications.push_back({e, m_pCurrent});
}

// Keeps r_Time equal to the length of the parts before the one now heard. With parts of 4, 3 and 5
// seconds and a loop start of 1, r_Time goes 0, 4, 7 and then back to 4, with ul_NextIndex back at
// 1.
void TThemeInstance::OnHeard() {
  if (m_aNotifications.empty()) return;
  const TThemeNotification n = m_aNotifications.front();
  m_aNotifications.erase(m_aNotifications.begin());
  TThemePartList* l = n.p_List;
  if (l && l->r_Time != kInvalid) {
    const SND_tdst_ThemeRes* t = ThemeOf(l);
    const u32 size = static_cast<u32>(l->a_Parts.size());
    const u32 at = l->ul_NextIndex;
    // The ending may also be an ordinary part of the list, so it counts as the ending only if it
    // is not the part expected at this index.
    const bool ending = n.p_Part == l->p_Ending && (at >= size || l->a_Parts[at] != n.p_Part);
    if (ending) {
      l->r_Time = kInvalid;
    } else {
      l->ul_NextIndex = size ? (at + 1) % size : 0;
      if (at + 1 >= size) {
        if (!t->b_NoLoop) {
          const u32 ls = t->ul_StartPart < size ? t->ul_StartPart : 0;
          l->r_Time = ls == 0 ? 0 : SumBefore(l, ls);
          l->ul_NextIndex = ls;
        } else if (!l->p_Ending) {
          l->r_Time = kInvalid;
        } else {
          // The ending still follows, so time runs on past the last part instead of being marked
          // invalid.
          l->r_Time += Length(n.p_Part);
        }
      } else {
        l->r_Time += Length(n.p_Part);
      }
    }
  }
  // The next entry belongs to another list, so the switch becomes audible at this moment. The old
  // list is marked invalid, and the new one takes over the tracks, the clock and m_pHeard.
  if (!m_aNotifications.empty() && m_aNotifications.front().p_List != l) {
    if (m_bFadeApplied) UndoFades(m_aNotifications.front().p_List);
    if (l) l->r_Time = kInvalid;
    TThemePartList* nl = m_aNotifications.front().p_List;
    m_pHeard = nl;
    nl->b_Playing = 1;
    // Set by NextElement when the new list was entered at a later index; 0 leaves the list's own
    // time alone.
    if (m_rPendingTime) {
      nl->r_Time = m_rPendingTime;
      m_rPendingTime = 0;
    }
  }
}

// Only the heard list adds the voice's position, since that position lies within the part now
// sounding. After parts of 4 and 3 seconds, 1.5 seconds into the third gives 8.5.
SndReal TThemeInstance::GetPositionOf(TThemePartList* l) {
  if (m_hVoice == -1) return -SND_C_One;
  SndReal t = l->r_Time;
  if (l == m_pHeard) {
    const SndReal p = g_Ops.Position(m_hVoice);
    if (p >= 0) t += p;
  }
  return t;
}

// Not a plain query: it destroys a finished list whose time is invalid, so l must not be used
// after a false answer. A finished list that is still being heard answers true.
bool TThemeInstance::IsPlaying(TThemePartList* l) {
  auto it = std::find(m_aFinished.begin(), m_aFinished.end(), l);
  if (it != m_aFinished.end() && l->r_Time == kInvalid) {
    m_aFinished.erase(it);
    if (m_pHeard == l) m_pHeard = nullptr;
    if (m_pPrevious == l) m_pPrevious = nullptr;
    // The entries themselves stay, so that the count still matches the parts queued on the voice;
    // only their link to the destroyed list is cut.
    for (TThemeNotification& n : m_aNotifications)
      if (n.p_List == l) n.p_List = nullptr;
    DestroyList(l);
    return false;
  }
  return true;
}

i32 TThemeInstance::SetParams(TThemePartList* l, const SND_tdst_SndPar* p) {
  if (!IsPlaying(l)) return 0;
  // The voice is still playing another list, so parameters for a waiting list are accepted but not
  // applied.
  if (l == m_pNext) return 1;
  const SND_tdst_SndPar q = WithThemeOffset(ThemeOf(l), p, l->p_Theme->r_Volume);
  if (m_hVoice == -1 || !g_Ops.SetParams(m_hVoice, &q)) {
    m_hVoice = -1;
    Finish(l);
    l->r_Time = kInvalid;
    // Called for its side effect: the list is now finished and invalid, so it is destroyed here.
    IsPlaying(l);
    return 0;
  }
  return 1;
}

// The lists of an instance share one voice, so stopping one also ends the current and the waiting
// list.
void TThemeInstance::StopPart(TThemePartList* l) {
  if (m_hVoice != -1) g_Ops.Stop(m_hVoice);
  m_hVoice = -1;
  auto it = std::find(m_aFinished.begin(), m_aFinished.end(), l);
  if (it != m_aFinished.end()) {
    // A finished list is held only by m_aFinished and is destroyed here. If l is the current or
    // waiting list, the calls below destroy it instead.
    m_aFinished.erase(it);
    DestroyList(l);
  }
  DestroyList(m_pCurrent);
  DestroyList(m_pNext);
  m_pCurrent = m_pNext = nullptr;
  m_pHeard = m_pPrevious = nullptr;
  m_aNotifications.clear();
  m_pCurElement = m_pPrevElement = nullptr;
  m_lCurIndex = -1;
  m_lState = 6;
}

void TThemeInstance::Pause() {
  if (m_hVoice != -1) g_Ops.Pause(m_hVoice);
}
void TThemeInstance::Resume() {
  if (m_hVoice != -1) g_Ops.Resume(m_hVoice);
}

// Bit k of ul_TrackMask selects track k: a mask of 5 fades tracks 0 and 2. Clearing the deferred
// flag makes PerTick leave the fade alone from here on. m_pCurrent must be set.
void TThemeInstance::FadeTracks(SND_tdst_ToolRes* part, SndReal duration) {
  const SND_tdst_ThemeRes* t = ThemeOf(m_pCurrent);
  for (i32 k = 0; k < 8; ++k)
    if (t->ul_TrackMask & (1u << k)) g_Ops.TrackFade(SND_C_MinVolume, duration, t->l_FadeCurve, k, part->ul_ChannelKey);
  m_bFadeApplied = 1;
  m_bFadeDeferred = 0;
}

// Fades the masked tracks out before a switch: at once, within what is left of the part, or later
// through PerTick. With a fade time of 2 seconds and a part of 10, position 7 leaves 3 seconds and
// defers, while position 9 fades over the last second.
void TThemeInstance::PrepareFades() {
  if (!m_pCurrent || !m_pCurElement || m_pCurElement->l_Kind != SND_C_ResMultiTrack) return;
  const SND_tdst_ThemeRes* t = ThemeOf(m_pCurrent);
  if (t->b_FadeAtOnce) {
    FadeTracks(m_pCurElement, t->r_FadeTime);
    return;
  }
  // More than one entry means that the part queued last is not sounding yet, so the voice's
  // position would belong to an earlier part.
  if (m_aNotifications.size() > 1) {
    m_bNotificationWait = 1;
    m_bFadeDeferred = 1;
    return;
  }
  const SndReal pos = m_hVoice != -1 ? g_Ops.Position(m_hVoice) : 0;
  const SndReal left = Length(m_pCurElement) - (pos > 0 ? pos : 0);
  if (left > t->r_FadeTime) m_bFadeDeferred = 1;
  else FadeTracks(m_pCurElement, left > 0 ? left : 0);
}

// Brings all eight tracks back to 0 dB on the key of the element queued last. Tracks in the new
// list's mask rise over its fade time, the others with a duration of 0.
void TThemeInstance::UndoFades(TThemePartList* l) {
  if (!l || !m_pCurElement) return;
  const SND_tdst_ThemeRes* t = ThemeOf(l);
  for (i32 k = 0; k < 8; ++k) {
    const bool masked = t->ul_TrackMask & (1u << k);
    g_Ops.TrackFade(0, masked ? t->r_FadeTime : 0, t->l_FadeCurve, k, m_pCurElement->ul_ChannelKey);
  }
  m_bFadeApplied = 0;
}

// Starts a deferred fade once the time left in the part is no longer than the fade time. It does
// nothing while a fade is applied, until UndoFades clears the flag.
void TThemeInstance::PerTick() {
  if (!m_bFadeDeferred || m_bFadeApplied || !m_pCurrent || !m_pCurElement) return;
  if (m_bNotificationWait) {
    if (m_aNotifications.size() > 1) return;
    m_bNotificationWait = 0;
  }
  const SND_tdst_ThemeRes* t = ThemeOf(m_pCurrent);
  const SndReal pos = m_hVoice != -1 ? g_Ops.Position(m_hVoice) : 0;
  const SndReal left = Length(m_pCurElement) - (pos > 0 ? pos : 0);
  if (left <= t->r_FadeTime) FadeTracks(m_pCurElement, left > 0 ? left : 0);
}

// ---- list ----

void SND_fn_vStartThemePlayer() {
  g_bRunning = true;
  SND_fn_vSetEndCallbackTool(SND_fn_vThemeEndHeard);
  SND_fn_vSetNearEndCallbackTool(SND_fn_vThemeNearEnd);
}

// Voices are stopped before their instances go. The callbacks stay registered, but Live then finds
// no instance for them.
void SND_fn_vStopThemePlayer() {
  for (TThemeInstance* i : g_Instances) {
    if (i->m_hVoice != -1) g_Ops.Stop(i->m_hVoice);
    DestroyInstance(i);
  }
  g_Instances.clear();
  g_bRunning = false;
}

bool SND_fn_bThemePlayerRunning() { return g_bRunning; }

SndHandle SND_fn_lThemeListPlay(SND_tdst_ToolRes* theme, const SND_tdst_SndPar* params, i32 extra, i32 priority) {
  if (!g_bRunning || !theme || !theme->p_Compound) return -1;
  // Plays of one group share an instance (a new list queues behind the
  // playing one); without a group the Theme's id is the key.
  const u32 id = extra != -1 ? static_cast<u32>(extra) : theme->ul_Id;
  TThemeInstance* inst = nullptr;
  for (TThemeInstance* i : g_Instances)
    if (i->m_ulId == id) inst = i;
  if (!inst) {
    inst = NewInstance(id);
    g_Instances.insert(g_Instances.begin(), inst);
  }
  inst->m_lPriority = priority;
  TThemePartList* l = NewList(theme);
  inst->SetPartList(l);
  SndHandle result = static_cast<SndHandle>(plat::PtrToWord(l));
  // In the other states a part is already queued, so the new list only waits, and OnNearEnd or a
  // later switch brings it in.
  if (inst->m_lState == 1 || inst->m_lState == 6) {
    if (inst->Start(params, extra) == -1) {
      if (inst->Owns(l)) inst->Finish(l);
      // Nothing of this list will be heard, so it is marked invalid for IsPlaying to destroy, and
      // the handle made above is replaced by -1.
      l->r_Time = kInvalid;
      inst->IsPlaying(l);
      result = -1;
    }
  }
  RemoveEmpty();
  return result;
}

void SND_fn_vThemeListStop(SndHandle h) {
  TThemePartList* l = ListOf(h);
  if (TThemeInstance* i = Owner(l)) i->StopPart(l);
  RemoveEmpty();
}

// Pauses the shared voice, so any list handle of the instance pauses whatever that instance is
// playing.
void SND_fn_vThemeListPause(SndHandle h) {
  if (TThemeInstance* i = Owner(ListOf(h))) i->Pause();
}

void SND_fn_vThemeListResume(SndHandle h) {
  if (TThemeInstance* i = Owner(ListOf(h))) i->Resume();
}

SndReal SND_fn_rThemeListPosition(SndHandle h) {
  TThemePartList* l = ListOf(h);
  TThemeInstance* i = g_bRunning ? Owner(l) : nullptr;
  return i ? i->GetPositionOf(l) : -SND_C_One;
}

// Asking is also what releases an ended list, and then its instance once no list is left in it.
// The handle must not be used after an answer of 0.
i32 SND_fn_lThemeListIsPlaying(SndHandle h) {
  TThemePartList* l = ListOf(h);
  TThemeInstance* i = g_bRunning ? Owner(l) : nullptr;
  const bool playing = i && i->IsPlaying(l);
  RemoveEmpty();
  return playing ? 1 : 0;
}

i32 SND_fn_lThemeListSetParams(SndHandle h, const SND_tdst_SndPar* p) {
  TThemePartList* l = ListOf(h);
  TThemeInstance* i = g_bRunning ? Owner(l) : nullptr;
  const i32 r = i ? i->SetParams(l, p) : 0;
  RemoveEmpty();
  return r;
}

void SND_fn_vThemeNearEnd(u32 user) {
  if (TThemeInstance* i = Live(user)) i->OnNearEnd();
}

void SND_fn_vThemeEndHeard(u32 user) {
  if (TThemeInstance* i = Live(user)) i->OnHeard();
}

TThemeInstance* SND_fn_pGetThemeInstance(u32 id) {
  for (TThemeInstance* i : g_Instances)
    if (i->m_ulId == id) return i;
  return nullptr;
}

// Needed for deferred fades, whose start depends on the position read at each call. PerTick
// neither adds nor removes instances, so the loop can walk the vector directly.
void SND_fn_vRunThemesPerFrame() {
  for (TThemeInstance* i : g_Instances) i->PerTick();
}
