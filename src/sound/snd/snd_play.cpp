// Launching sound events: the playing list and its play ids, the eleven
// event kinds, and the sound parameters a resource sound is played and
// updated with.
#include "sound/snd/snd_play.h"

#include <cstring>

#include "platform/p32.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

namespace {

// Doubly linked list of the sounds that SND_fn_lPlayEvent hands out. The children of StopNGo and
// Switch nodes hang from p_Child instead: they are neither linked nor counted here.
struct PlayList {
  SND_tdst_PlayingSound* first;
  SND_tdst_PlayingSound* last;
  u32 count;
};
PlayList g_List = {nullptr, nullptr, 0};
// Unsigned, so that counting past 0x7FFFFFFF into the negative ids is well defined.
u32 g_ulNextId = 1;
// Number of SND_fn_bLaunchEventSnd calls now nested; it bounds events that launch each other in a
// circle.
i32 g_lLaunchDepth = 0;
// One block shared by all sounds: SND_fn_vModifySndParSnd fills it and PlayResource passes it to
// the voice right after, so nothing may modify another sound's parameters in between.
SND_tdst_MultiLayerBlock g_stLayerBlock = {};
// Innermost of the list walks in progress; the outer ones follow through p_Outer.
SND_tdst_PlayCursor* g_pCursor = nullptr;
SND_tdpfn_SndParObserver g_pfnObserver = nullptr;

constexpr SndReal kMinusOne = -SND_C_One;  // -1.0: the project default

// Holds the engine's critical section for a scope, so that an early return releases it too.
struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sound3d"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

// Converts to 16.16 fixed point, dropping the rest towards zero: 1.5 becomes 98304. The product is
// formed in double, which holds it exactly.
SndReal Real(float v) { return static_cast<SndReal>(static_cast<double>(v) * 65536.0); }

bool ResourceKind(u32 kind) {
  return kind == SND_C_EventPlay || kind == SND_C_EventExtraPitch || kind == SND_C_EventExtraVolume ||
         kind == SND_C_EventExtraPan || kind == SND_C_EventExtraAll;
}

// Signed view of an event word, needed for values such as -1.0 (-65536) or a track of -1.
SndReal Word(const SND_tdst_Event* e, u32 w) { return static_cast<SndReal>(SND_M_EventWord(e, w)); }

// Puts a sound right after the first listed one of the same object and type, else at the end,
// which keeps such sounds adjacent. With A1, B1 listed, A2 gives A1, A2, B1, and A3 then gives A1,
// A3, A2, B1.
void Insert(SND_tdst_PlayingSound* s) {
  SND_tdst_PlayingSound* after = nullptr;
  for (SND_tdst_PlayingSound* l = g_List.first; l; l = l->p_Next)
    if (l->l_Object == s->l_Object && l->l_Type == s->l_Type) {
      after = l;
      break;
    }
  // SND_fn_vFreePlayingSoundSnd reads this to know whether the sound must be unlinked.
  s->p_List = &g_List;
  if (!after) {
    s->p_Prev = g_List.last;
    s->p_Next = nullptr;
    if (g_List.last) g_List.last->p_Next = s;
    else g_List.first = s;
    g_List.last = s;
  } else {
    s->p_Prev = after;
    s->p_Next = after->p_Next;
    if (after->p_Next) after->p_Next->p_Prev = s;
    else g_List.last = s;
    after->p_Next = s;
  }
  ++g_List.count;
}

// A new sound (not listed), or null after code 21.
SND_tdst_PlayingSound* Create(i32 item, i32 object, i32 type, SND_tdst_Event* e, i32 node) {
  // The limit is tested against listed sounds only, as the new one is counted when Insert links
  // it.
  if (g_List.count >= SND_C_MaxPlayingSounds) {
    SND_fn_vDisplayError(SND_E_TooManyEvents, "");
    return nullptr;
  }
  auto* s = static_cast<SND_tdst_PlayingSound*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_PlayingSound)));
  std::memset(s, 0, sizeof *s);
  s->b_Alive = 1;
  s->p_Event = e;
  s->l_Item = item;
  s->l_Object = object;
  s->l_Type = type;
  s->l_PlayId = SND_fn_lNewPlayIdSnd();
  s->l_Node = node;
  // Provisional values: PlayResource overwrites the -1 with its group and Switch the -2 with its
  // state.
  s->l_Group = node == SND_C_NodeSwitch ? -2 : -1;
  // -1 means no voice, so freeing a sound whose launch failed stops nothing.
  s->h_Voice = -1;
  s->r_Pitch = SND_C_One;
  s->st_FadeIn.h_Timer = s->st_FadeOut.h_Timer = s->st_Resume.h_Timer = SND_C_NoTimer;
  return s;
}

// Answers the voice group of a new sound: -1 when its event does not group by object, else the
// group of a playing sound of the same object and type that also groups. Failing that, it is one
// above the largest group in use: 0 for an empty list, 3 when groups 0 and 2 are playing.
i32 GroupNumber(i32 object, i32 type, const SND_tdst_Event* e) {
  if (!e->b_GroupByObject) return -1;
  i32 largest = -1;
  for (SND_tdst_PlayingSound* l = g_List.first; l; l = l->p_Next) {
    SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(l);
    // A StopNGo that is still waiting has no resource below it and so no group.
    if (!leaf) continue;
    if (leaf->l_Object == object && leaf->l_Type == type && leaf->p_Event->b_GroupByObject) return leaf->l_Group;
    if (leaf->l_Group > largest) largest = leaf->l_Group;
  }
  return largest + 1;
}

// Draws the pitch factor around 1.0 from the event's spread r: for r = 0.1 the base is 0.9 and the
// random part is asked for with 0.2. The spread is word 3 of a Play event and word 5 of the single
// extras; an ExtraAll event gets exactly 1.0.
SndReal RandomPitch(const SND_tdst_Event* e) {
  SndReal r = 0;
  if (e->ul_Kind == SND_C_EventPlay) r = Word(e, 3);
  else if (e->ul_Kind != SND_C_EventExtraAll) r = Word(e, 5);
  if (r == 0) return SND_C_One;
  return SND_C_One - r + SND_fn_rRandomSnd(2 * r);
}

// Starts a voice for a resource event and answers its node through out. The node is not listed
// yet: that is up to the outermost caller, and a parent node keeps it as its child.
bool PlayResource(i32 item, i32 object, i32 type, SND_tdst_Event* e, SndReal fadeTime, i32 fadeCurve,
                  const SND_tdst_SndPar* preset, SND_tdst_PlayingSound** out) {
  SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(e, 2);
  if (!res) return false;
  const i32 group = GroupNumber(object, type, e);
  SND_tdst_PlayingSound* s = Create(item, object, type, e, SND_C_NodeResource);
  if (!s) return false;
  s->l_Group = group;
  s->r_Pitch = RandomPitch(e);
  s->p_Resource = res;
  SndReal time;
  i32 curve;
  // A fade given by the caller replaces the event's own, time and curve together.
  if (fadeTime > 0) {
    time = fadeTime;
    curve = fadeCurve;
  } else {
    const bool play = e->ul_Kind == SND_C_EventPlay;
    time = Word(e, play ? 5 : 10);
    curve = time == 0 ? 0 : Word(e, play ? 6 : 11);
  }
  SND_tdst_SndPar params;
  // A preset replaces only the computed base; the event's own changes are still applied to it
  // below.
  if (preset) params = *preset;
  else SND_fn_vComputeSndParSnd(item, object, type, &params);
  SND_fn_vModifySndParSnd(s, &params);
  // -1.0 asks for the project's default fade time, so it needs a timer as well. The voice starts
  // at minimum volume, otherwise it would be heard at full level before the fade takes hold.
  if (time > 0 || time == kMinusOne) {
    s->st_FadeIn = {SND_fn_lCreateTimer(), time, 0, curve};
    params.r_Volume = SND_C_MinVolume;
  }
  SND_fn_vObserveSndParSnd(s, &params, 1);
  s->h_Voice = SND_fn_lPlayResSnd(res, group, &params, e->l_Priority, &g_stLayerBlock);
  if (s->h_Voice == -1) {
    // This also destroys the fade timer created above.
    SND_fn_vFreePlayingSoundSnd(s);
    return false;
  }
  // A voice still at position 0 has not advanced yet, so the timer is held to keep the fade from
  // running out before there is sound. b_FadeInPaused records that it has to be resumed.
  if (s->st_FadeIn.h_Timer != SND_C_NoTimer && SND_fn_rGetResPosSnd(s->h_Voice) == 0) {
    SND_fn_vPauseTimer(s->st_FadeIn.h_Timer);
    s->b_FadeInPaused = 1;
  }
  *out = s;
  return true;
}

// Stops sounds of the object and type, then goes on to the event in word 3. That event is launched
// here when there is nothing to wait for; otherwise the node is returned with a list of the sounds
// it waits for and no child. Word 7 selects every sound of the object and type instead of just
// those of the event in word 2.
bool StopNGo(i32 item, i32 object, i32 type, SND_tdst_Event* e, SndReal fadeTime, i32 fadeCurve,
             const SND_tdst_SndPar* preset, SND_tdst_PlayingSound** out) {
  const SND_tdst_Event* stopped = SND_M_EventPtr<SND_tdst_Event>(e, 2);
  const SndReal time = Word(e, 4);
  const bool every = SND_M_EventWord(e, 7) != 0;
  bool wait;
  // Waiting makes sense only if the stop takes time. A default time (-1.0) waits when the
  // project's stop fade is not zero, and a time of 0 never waits. Another time waits if word 6 is
  // clear and either every sound is stopped or the stopped event has b_FadeOnStop.
  if (time == kMinusOne) wait = SND_fn_lGetProjectTiming(SND_E_DefaultStopFadeTime) != 0;
  else if (time == 0) wait = false;
  else wait = SND_M_EventWord(e, 6) == 0 && (every || (stopped && stopped->b_FadeOnStop));

  SND_tdst_PlayingSound* s = Create(item, object, type, e, SND_C_NodeStopNGo);
  if (!s) return false;
  if (wait) {
    // The list is gathered before the stop below, since a sound stopped at once could no longer be
    // found. The new node is not listed, so it cannot wait for itself.
    for (SND_tdst_PlayingSound* l = g_List.first; l; l = l->p_Next) {
      if (l->l_Object != object || l->l_Type != type || (!every && l->p_Event != stopped)) continue;
      // An entry keeps the play id and not just a pointer, so a sound that has ended meanwhile is
      // simply not found later.
      auto* w = static_cast<SND_tdst_WaitId*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_WaitId)));
      if (!w) {
        // Without memory the partial list is dropped, and the empty list makes the next event
        // start at once.
        while (SND_tdst_WaitId* x = s->p_Wait) {
          s->p_Wait = x->p_Next;
          SND_fn_vFreeSnd(x);
        }
        SND_fn_vDisplayError(SND_E_AllocData, "Cannot launch StopNGo event correctly, out of memory.");
        break;
      }
      *w = {l->l_PlayId, s->p_Wait, nullptr, s};
      if (s->p_Wait) s->p_Wait->p_Prev = w;
      s->p_Wait = w;
    }
  }
  SndReal stopTime = time;
  i32 stopCurve = time == 0 ? 0 : Word(e, 5);
  // The caller's fade shapes the stop here and is also passed on to the next event below.
  if (fadeTime > 0) {
    stopTime = fadeTime;
    stopCurve = fadeCurve;
  }
  if (every) SND_fn_vStopObjectTypeSnd(object, type, stopTime, stopCurve);
  else SND_fn_vStopObjectTypeEventSnd(object, type, stopped, stopTime, stopCurve);
  // Empty when no wait was wanted, when no playing sound matched or when memory ran out.
  if (!s->p_Wait) {
    SND_tdst_PlayingSound* child = nullptr;
    if (!SND_fn_bLaunchEventSnd(item, object, type, SND_M_EventPtr<SND_tdst_Event>(e, 3), fadeTime, fadeCurve,
                                preset, &child)) {
      SND_fn_vFreePlayingSoundSnd(s);
      return false;
    }
    // May be null: a next event that only stops sounds or sets a volume succeeds without making a
    // node.
    s->p_Child = child;
  }
  *out = s;
  return true;
}

// Asks the type for the object's state, picks the matching event and launches it as the child of a
// Switch node. An unknown type counts as state 0.
bool Switch(i32 item, i32 object, i32 type, SND_tdst_Event* e, SndReal fadeTime, i32 fadeCurve,
            const SND_tdst_SndPar* preset, SND_tdst_PlayingSound** out) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  const i32 state = t ? t->st_Callbacks.StateQuery(object, static_cast<i32>(SND_M_EventWord(e, 3))) : 0;
  SND_tdst_Event* chosen = SND_fn_pChooseSwitchEventSnd(e, state);
  // Having no event for this state is a success without a sound, so out stays null.
  if (!chosen) return true;
  SND_tdst_PlayingSound* s = Create(item, object, type, e, SND_C_NodeSwitch);
  if (!s) return false;
  // In a Switch node l_Group holds the state the choice was made for, not a voice group.
  s->l_Group = state;
  SND_tdst_PlayingSound* child = nullptr;
  if (!SND_fn_bLaunchEventSnd(item, object, type, chosen, fadeTime, fadeCurve, preset, &child)) {
    SND_fn_vFreePlayingSoundSnd(s);
    return false;
  }
  s->p_Child = child;
  *out = s;
  return true;
}

// Fades a volume to word 3 over the time in word 4 with the curve in word 5. Word 6 names a track,
// and -1 there means the volume of the type or the object instead.
void Volume(i32 object, i32 type, const SND_tdst_Event* e) {
  SndReal time = Word(e, 4);
  i32 curve = Word(e, 5);
  SND_fn_vResolveTimeSnd(&time, &curve, SND_E_DefaultVolumeChangeTime, SND_E_DefaultVolumeChangeCurve);
  const SndReal target = Word(e, 3);
  const i32 track = Word(e, 6);
  if (track != -1) {
    SND_fn_vSetTrackChainFadeTool(target, time, curve, track, SND_M_EventWord(e, 7));
    return;
  }
  // Word 2 chooses between the whole type and this one object.
  if (SND_M_EventWord(e, 2)) SND_fn_vFadeTypeVolume(type, target, time, curve);
  else SND_fn_vFadeObjectVolume(type, object, target, time, curve);
  SND_fn_vSynchroSound();
}

// The four words of an event's static roll-off, or null for the kinds
// without one.
const u32* StaticRollOff(const SND_tdst_Event* e) {
  // Event words are numbered from 2, so word 7 is at index 5 of aul_Word.
  if (e->ul_Kind == SND_C_EventPlay) return &e->aul_Word[7 - 2];
  if (ResourceKind(e->ul_Kind)) return &e->aul_Word[6 - 2];
  return nullptr;
}

// The static roll-off with -2 words taken from the default; false when the
// event gives none.
bool ResolveStaticRollOff(const SND_tdst_Event* e, SND_tdst_RollOff* out) {
  const u32* w = StaticRollOff(e);
  if (!w) return false;
  bool given = false;
  // One word other than the default is enough to count as given. With only the transition set to
  // 50.0, the result is 50.0 there and the default roll-off in the other three; with none set, out
  // is left untouched.
  for (int i = 0; i < 4; ++i) given |= static_cast<SndReal>(w[i]) != SND_C_RollOffDefault;
  if (!given) return false;
  SND_tdst_RollOff def;
  SND_fn_vGetDefaultRollOff(&def);
  const SndReal d[4] = {def.r_DistSatur, def.r_Limit, def.r_Transit, def.r_Inaudible};
  SndReal v[4];
  for (int i = 0; i < 4; ++i) v[i] = static_cast<SndReal>(w[i]) == SND_C_RollOffDefault ? d[i] : static_cast<SndReal>(w[i]);
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

// Asks the type's callback for the object's own roll-off. If there is no callback or it answers 0,
// the four values stay at the default marker and the flag stays clear, and
// SND_fn_vComputeSndParSnd fills in the defaults.
void ReadObjectRollOff(SND_tdst_Type* t, i32 object, SND_tdst_SndPar* p) {
  p->st_RollOff = {SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault};
  p->ul_Flags &= ~SND_C_ParRollOff;
  float f[4] = {0, 0, 0, 0};
  if (!t->pfn_RollOff || !t->pfn_RollOff(object, f)) return;
  SND_tdst_RollOff& r = p->st_RollOff;
  // -1.0 from the callback switches a distance off; the saturation distance must exist, so it
  // becomes 0 with a warning.
  if (f[0] == -1.0f) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid RollOff parameter received: fDistSatur cannot be disabled.");
    r.r_DistSatur = 0;
  } else {
    r.r_DistSatur = Real(f[0]);
  }
  r.r_Limit = f[1] == -1.0f ? SND_C_RollOffOff : Real(f[1]);
  // Transition and inaudible distance work as a pair: both off, or both given with the inaudible
  // one larger. 10 and 50 are taken over as 655360 and 3276800, while 10 and 10 or 10 and -1 give
  // a warning and leave both off.
  const bool noTransit = f[2] == -1.0f, noInaudible = f[3] == -1.0f;
  r.r_Transit = r.r_Inaudible = SND_C_RollOffOff;
  if (noTransit != noInaudible) {
    SND_fn_vDisplayError(SND_E_Warning,
                         "Invalid RollOff parameter received: Transition and inaudible distances are not in phase.");
  } else if (!noTransit && f[3] <= f[2]) {
    SND_fn_vDisplayError(SND_E_Warning,
                         "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance.");
  } else if (!noTransit) {
    r.r_Transit = Real(f[2]);
    r.r_Inaudible = Real(f[3]);
  }
  // Set after a warning too: the object's corrected values still take precedence over the default.
  p->ul_Flags |= SND_C_ParRollOff;
}

// The vector is zeroed first, so a callback that writes nothing yields zero.
SND_tdst_Vector Read(void (*fn)(i32, float[3]), i32 object) {
  float f[3] = {0, 0, 0};
  fn(object, f);
  return {Real(f[0]), Real(f[1]), Real(f[2])};
}

// Also leaves the raw floats in f, for callers that still have to turn the vector into world axes.
SND_tdst_Vector ReadItem(void (*fn)(i32, i32, float[3]), i32 object, i32 item, float f[3]) {
  f[0] = f[1] = f[2] = 0;
  fn(object, item, f);
  return {Real(f[0]), Real(f[1]), Real(f[2])};
}

// An item's local vector L in the object's frame: L.x X + L.y Y + L.z Z.
void InFrame(const float l[3], const float x[3], const float y[3], const float z[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = l[0] * x[i] + l[1] * y[i] + l[2] * z[i];
}

}  // namespace

// ---- list, ids, cursors ----

SND_tdst_PlayingSound* SND_fn_pFirstPlayingSound() { return g_List.first; }
u32 SND_fn_ulPlayingSoundCount() { return g_List.count; }

// Searches listed sounds only; the id of a child node is not found.
SND_tdst_PlayingSound* SND_fn_pFindPlayingSound(i32 playId) {
  for (SND_tdst_PlayingSound* s = g_List.first; s; s = s->p_Next)
    if (s->l_PlayId == playId) return s;
  return nullptr;
}

i32 SND_fn_lNewPlayIdSnd() {
  const i32 id = static_cast<i32>(g_ulNextId);
  // After -2 the count restarts at 1, so -1 and 0 are not handed out: SND_fn_lPlayEvent answers
  // those for a refused and a failed launch.
  g_ulNextId = id == -2 ? 1u : g_ulNextId + 1u;
  return id;
}

void SND_fn_vSetNextPlayIdSnd(i32 id) { g_ulNextId = static_cast<u32>(id); }

// Registers a walk over the list, so that freeing a sound in the middle of it can correct the
// walk's position. Walks must be popped in reverse order, because a pop makes the popped cursor's
// outer one current.
void SND_fn_vPushCursorSnd(SND_tdst_PlayCursor* c) {
  c->p_Outer = g_pCursor;
  g_pCursor = c;
}
void SND_fn_vPopCursorSnd(SND_tdst_PlayCursor* c) { g_pCursor = c->p_Outer; }
// Tells the innermost walk that the sound it was handling has been freed and must not be touched
// again.
bool SND_fn_bCurrentGoneSnd() { return g_pCursor && !g_pCursor->p_Current; }

SND_tdst_MultiLayerBlock* SND_fn_pLayerBlockSnd() { return &g_stLayerBlock; }

void SND_fn_vSetSndParObserver(SND_tdpfn_SndParObserver observer) { g_pfnObserver = observer; }
void SND_fn_vObserveSndParSnd(const SND_tdst_PlayingSound* s, const SND_tdst_SndPar* p, i32 first) {
  if (g_pfnObserver) g_pfnObserver(s, p, first);
}

SndReal SND_fn_rAddVolumeSnd(SndReal volume, SndReal change) {
  // Summed in 64 bits because two 32-bit values can overflow; the result is then held between the
  // minimum volume and the largest 32-bit value.
  const i64 v = i64{volume} + change;
  if (v < SND_C_MinVolume) return SND_C_MinVolume;
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<SndReal>(v);
}

void SND_fn_vResolveTimeSnd(SndReal* time, i32* curve, i32 timeSetting, i32 curveSetting) {
  // Only exactly -1.0 means the default; time and curve are then replaced together, so a curve
  // given with it is ignored.
  if (*time != kMinusOne) return;
  *time = SND_fn_lGetProjectTiming(static_cast<SND_tde_ProjectTiming>(timeSetting));
  *curve = SND_fn_lGetProjectTiming(static_cast<SND_tde_ProjectTiming>(curveSetting));
}

// Follows the children down to the node that owns a voice. Null when the chain ends before one, as
// with a StopNGo that is still waiting.
SND_tdst_PlayingSound* SND_fn_pLeafSoundSnd(SND_tdst_PlayingSound* s) {
  // Children never form a cycle (each is created for its parent), and the
  // launch depth bounds the chain.
  while (s && s->l_Node != SND_C_NodeResource) s = s->p_Child;
  return s;
}

// Frees a node with all it owns: its voice, its wait list, its child and its timers. Null is
// accepted. b_Freeing ends a second call on the same node that arises while the first is still at
// work.
void SND_fn_vFreePlayingSoundSnd(SND_tdst_PlayingSound* s) {
  if (!s || s->b_Freeing) return;
  s->b_Freeing = 1;
  switch (s->l_Node) {
    case SND_C_NodeResource:
      if (s->h_Voice != -1) SND_fn_vStopResSnd(s->h_Voice);
      s->h_Voice = -1;
      break;
    case SND_C_NodeStopNGo:
      // Freeing a waiting StopNGo also frees the sounds it waits for. The entry is unhooked and
      // released before the recursion, so a nested call cannot meet it again; a sound that is
      // already gone gives null.
      while (SND_tdst_WaitId* w = s->p_Wait) {
        s->p_Wait = w->p_Next;
        SND_tdst_PlayingSound* waited = SND_fn_pFindPlayingSound(w->l_PlayId);
        SND_fn_vFreeSnd(w);
        SND_fn_vFreePlayingSoundSnd(waited);
      }
      [[fallthrough]];
    default:
      SND_fn_vFreePlayingSoundSnd(s->p_Child);
      s->p_Child = nullptr;
      break;
  }
  for (SND_tdst_TimedFade* f : {&s->st_FadeIn, &s->st_FadeOut, &s->st_Resume}) {
    SND_fn_vDestroyTimer(f->h_Timer);
    f->h_Timer = SND_C_NoTimer;
  }
  // Children were never linked, and changing the list ends or count for them would corrupt both.
  if (s->p_List == &g_List) {
    // Every active walk is corrected while the node's links are still intact. With A, B, C listed
    // and a walk at A about to go to B, freeing B moves its next step to C; freeing A clears its
    // current sound.
    for (SND_tdst_PlayCursor* c = g_pCursor; c; c = c->p_Outer) {
      if (c->p_Next == s) c->p_Next = s->p_Next;
      if (c->p_Current == s) c->p_Current = nullptr;
    }
    if (s->p_Prev) s->p_Prev->p_Next = s->p_Next;
    else g_List.first = s->p_Next;
    if (s->p_Next) s->p_Next->p_Prev = s->p_Prev;
    else g_List.last = s->p_Prev;
    --g_List.count;
  }
  SND_fn_vFreeSnd(s);
}

// ---- launching ----

SND_tdst_Event* SND_fn_pChooseSwitchEventSnd(const SND_tdst_Event* e, i32 value) {
  // Word 5 points to a table of value and event pairs and word 6 gives its length. The first pair
  // with the value wins, and a missing table or no match leads to the default event in word 4.
  const auto* pairs = SND_M_EventPtr<const SND_tdst_SwitchPair>(e, 5);
  const u32 n = pairs ? SND_M_EventWord(e, 6) : 0;
  for (u32 i = 0; i < n; ++i) {
    const SND_tdst_SwitchPair pair = SND_M_SwitchPair(pairs, i);
    if (pair.l_Value == value)
      return plat::WordToPtr<SND_tdst_Event>(SND_fn_hGetSoundEventHandleFromEditorId(pair.ul_EditorId));
  }
  return SND_M_EventPtr<SND_tdst_Event>(e, 4);
}

bool SND_fn_bLaunchEventSnd(i32 item, i32 object, i32 type, SND_tdst_Event* e, SndReal fadeTime, i32 fadeCurve,
                            const SND_tdst_SndPar* preset, SND_tdst_PlayingSound** out) {
  *out = nullptr;
  // Tested here as well as in SND_fn_lPlayEvent, because the next event of a StopNGo or Switch may
  // be null or not loaded.
  if (!e || !e->b_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning, SND_fn_szFormatSnd("Sound3D cannot play event 0x%x; event is not loaded.",
                                                           e ? e->ul_EditorId : 0));
    return false;
  }
  // Guards the recursion through StopNGo and Switch, whose events can lead back to themselves.
  if (g_lLaunchDepth >= SND_C_MaxLaunchDepth) {
    SND_fn_vDisplayError(SND_E_InvalidEventKind, "");
    return false;
  }
  ++g_lLaunchDepth;
  bool ok = true;
  // No case returns from inside the switch, so that the depth is always counted down again. Stop,
  // effect and volume events act at once and succeed with out still null.
  switch (e->ul_Kind) {
    case SND_C_EventPlay:
    case SND_C_EventExtraPitch:
    case SND_C_EventExtraVolume:
    case SND_C_EventExtraPan:
    case SND_C_EventExtraAll: ok = PlayResource(item, object, type, e, fadeTime, fadeCurve, preset, out); break;
    case SND_C_EventStop:
      SND_fn_vStopObjectTypeEventSnd(object, type, SND_M_EventPtr<SND_tdst_Event>(e, 2), Word(e, 3), Word(e, 4));
      break;
    case SND_C_EventStopAll: SND_fn_vStopObjectTypeSnd(object, type, Word(e, 2), Word(e, 3)); break;
    case SND_C_EventStopNGo: ok = StopNGo(item, object, type, e, fadeTime, fadeCurve, preset, out); break;
    case SND_C_EventEffect: SND_fn_vSetEffectTool(SND_M_EventWord(e, 2)); break;
    case SND_C_EventVolume: Volume(object, type, e); break;
    case SND_C_EventSwitch: ok = Switch(item, object, type, e, fadeTime, fadeCurve, preset, out); break;
    default:
      SND_fn_vDisplayError(SND_E_InvalidEventKind, "");
      ok = false;
      break;
  }
  --g_lLaunchDepth;
  return ok;
}

// ---- sound parameters ----

void SND_fn_vComputeSndParSnd(i32 item, i32 object, i32 type, SND_tdst_SndPar* p) {
  // Fills in what depends on the object and not on the event: position, speed, roll-off and
  // microphones. The zeroed block already means volume 0, no flags and no state values read.
  std::memset(p, 0, sizeof *p);
  p->r_Pitch = SND_C_One;
  // The middle of the pan range, which runs from 0 to 128.
  p->uc_Pan = 64;
  p->l_MicroCount = static_cast<i32>(SND_fn_ulMicroCount());
  p->st_RollOff = {SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault};
  SND_tdst_Type* t = SND_fn_pGetType(type);
  // With no known type, or neither item nor object, there is no callback to ask for a place.
  if (!t || (item == -1 && object == -1)) {
    p->ul_Flags = SND_C_ParNotPositioned | SND_C_ParNoDoppler;
  } else if (item == -1) {
    p->st_Position = Read(t->st_Callbacks.Position, object);
    p->st_Speed = Read(t->st_Callbacks.Speed, object);
    if (!SND_fn_lDopplerSwitch()) p->ul_Flags |= SND_C_ParNoDoppler;
  } else if (t->st_Extra.l_WorldCoordinates) {
    // The item callbacks answer in world coordinates here, so the values are taken as they are.
    float f[3];
    p->st_Position = ReadItem(t->st_Extra.ItemPosition, object, item, f);
    p->st_Speed = ReadItem(t->st_Extra.ItemSpeed, object, item, f);
  } else {
    // The item's vector is local to the object, so it is turned by the object's axes and then
    // added to its position. For local (1, 2, 0), X axis (0, 1, 0), Y axis (-1, 0, 0) and object
    // at (10, 0, 0), the result is (8, 1, 0).
    float x[3] = {0, 0, 0}, y[3] = {0, 0, 0}, z[3] = {0, 0, 0}, l[3], pos[3] = {0, 0, 0}, w[3];
    t->st_Callbacks.XAxis(object, x);
    t->st_Callbacks.YAxis(object, y);
    t->st_Callbacks.ZAxis(object, z);
    ReadItem(t->st_Extra.ItemPosition, object, item, l);
    t->st_Callbacks.Position(object, pos);
    InFrame(l, x, y, z, w);
    p->st_Position = {Real(pos[0] + w[0]), Real(pos[1] + w[1]), Real(pos[2] + w[2])};
    // A speed is only turned into the object's axes; the position offset does not apply to it.
    ReadItem(t->st_Extra.ItemSpeed, object, item, l);
    InFrame(l, x, y, z, w);
    p->st_Speed = {Real(w[0]), Real(w[1]), Real(w[2])};
  }
  if (t && object != -1) ReadObjectRollOff(t, object, p);
  SND_tdst_RollOff def;
  SND_fn_vGetDefaultRollOff(&def);
  SND_tdst_RollOff& r = p->st_RollOff;
  // Replaces the markers still left, so the voice gets real distances. SND_C_ParRollOff stays
  // clear in that case, which tells defaults from values the object gave.
  if (r.r_DistSatur == SND_C_RollOffDefault) r.r_DistSatur = def.r_DistSatur;
  if (r.r_Limit == SND_C_RollOffDefault) r.r_Limit = def.r_Limit;
  if (r.r_Transit == SND_C_RollOffDefault) r.r_Transit = def.r_Transit;
  if (r.r_Inaudible == SND_C_RollOffDefault) r.r_Inaudible = def.r_Inaudible;
  i32 i = 0;
  // At most two microphones are passed on; unused entries stay zero.
  for (SND_tdst_Micro* m = SND_fn_pFirstMicro(); m && i < 2; m = m->p_Next, ++i) {
    auto* tool = m->h_ToolMicro == -1 ? nullptr : plat::WordToPtr<SND_tdst_ToolMicro>(static_cast<u32>(m->h_ToolMicro));
    // Without an object or a type there is nothing to filter by, and the microphone counts as
    // hearing the sound.
    const i32 audible =
        object == -1 || !t ? 1 : t->st_Callbacks.Filter(object, static_cast<i32>(plat::PtrToWord(m)));
    p->ast_Micro[i] = {tool, audible};
  }
}

// Applies the event's settings and the current volumes to parameters computed for the object or
// preset. The order matters: extras work on the volume and pitch that the earlier steps produced.
void SND_fn_vModifySndParSnd(SND_tdst_PlayingSound* s, SND_tdst_SndPar* p) {
  const SND_tdst_Event* e = s->p_Event;
  const u32 kind = e->ul_Kind;
  SND_tdst_Type* t = SND_fn_pGetType(s->l_Type);
  // 1. static roll-off, 2. flags.
  if (ResolveStaticRollOff(e, &p->st_RollOff)) p->ul_Flags |= SND_C_ParRollOff;
  // Flags are only added, so an event cannot give a position back to a sound that has none.
  if (!e->b_Doppler) p->ul_Flags |= SND_C_ParNoDoppler;
  if (!e->b_3D) p->ul_Flags |= SND_C_ParNotPositioned;
  // 3, 4. volume variable, type and object volumes.
  if (t && t->p_Volume) p->r_Volume = SND_fn_rAddVolumeSnd(p->r_Volume, t->p_Volume->r_Value);
  const SndReal typeVolume = SND_fn_rGetCurrentTypeVolume(s->l_Type);
  const SndReal objectVolume = SND_fn_rGetCurrentObjectVolume(s->l_Type, s->l_Object);
  if (typeVolume || objectVolume)
    p->r_Volume = SND_fn_rAddVolumeSnd(p->r_Volume, SND_fn_rAddVolumeSnd(typeVolume, objectVolume));
  // 5. pitch.
  p->r_Pitch = s->r_Pitch;
  // The random factor was drawn once in PlayResource, so it stays the same whenever the parameters
  // are worked out again. Word 4 of a Play event scales it: 1.1 with 2.0 gives 2.2.
  if (kind == SND_C_EventPlay && Word(e, 4) != SND_C_One) p->r_Pitch = SND_fn_rMulRealRealSnd(p->r_Pitch, Word(e, 4));
  // The steps from here on call the type's callbacks.
  if (!t) return;
  // 6. extras.
  const bool all = kind == SND_C_EventExtraAll;
  // In an ExtraAll event a zero word switches that extra off; a nonzero one holds its two
  // coefficients.
  const bool pitchX = kind == SND_C_EventExtraPitch || (all && SND_M_EventWord(e, 3));
  const bool volumeX = kind == SND_C_EventExtraVolume || (all && SND_M_EventWord(e, 4));
  const bool panX = kind == SND_C_EventExtraPan || (all && SND_M_EventWord(e, 5));
  if (pitchX || volumeX || panX) {
    // A null pointer tells the callback that a factor is not wanted; one it leaves unwritten stays
    // at 1.0.
    float xPitch = 1.0f, xPan = 1.0f, xVolume = 1.0f;
    t->st_Callbacks.ExtraFactors(s->l_Object, const_cast<SND_tdst_Event*>(e), pitchX ? &xPitch : nullptr,
                                 panX ? &xPan : nullptr, volumeX ? &xVolume : nullptr);
    // Gets a and b of the line a * factor + b: packed together in one word for ExtraAll, in words
    // 3 and 4 for the single extras.
    auto coefficients = [&](u32 twinWord, SndReal* a, SndReal* b) {
      if (all) {
        SND_fn_vSndRealTwinToSndReal(SND_M_EventWord(e, twinWord), a, b);
      } else {
        *a = Word(e, 3);
        *b = Word(e, 4);
      }
    };
    SndReal a, b;
    if (pitchX) {
      coefficients(3, &a, &b);
      // The line's value multiplies the pitch: a = 0.5, factor 2.0 and b = 0.25 scale it by 1.25.
      const SndReal pitch = SND_fn_rMulRealRealSnd(p->r_Pitch, SND_fn_rMulRealRealSnd(a, Real(xPitch)) + b);
      // Zero is refused as well, and falling back to 1.0 also discards the pitch from step 5.
      if (pitch <= 0) {
        SND_fn_vDisplayError(SND_E_Warning,
                             "The resulting pitch of the Extra_Pitch event callback was below 0. Verify Coefficient A "
                             "and B of the Extra Pitch (or Extra All) event");
        p->r_Pitch = SND_C_One;
      } else {
        p->r_Pitch = pitch;
      }
    }
    if (volumeX) {
      coefficients(4, &a, &b);
      const SndReal v = SND_fn_rMulRealRealSnd(a, Real(xVolume)) + b;
      // Only a value between the minimum and 0 is added to the volume. One beyond either end
      // replaces the volume with that end, whatever the earlier steps gave.
      if (v < SND_C_MinVolume) p->r_Volume = SND_C_MinVolume;
      else if (v > 0) p->r_Volume = 0;
      else p->r_Volume = SND_fn_rAddVolumeSnd(p->r_Volume, v);
    }
    if (panX) {
      coefficients(5, &a, &b);
      const SndReal v = SND_fn_rMulRealRealSnd(a, Real(xPan)) + b;
      // The whole part is the pan, held to 0 to 128: 70.9 gives 70 and 200.0 gives 128. An
      // explicit pan replaces positioning, hence the flag.
      p->uc_Pan = v < 0 ? 0 : static_cast<u8>((v >> 16) > 128 ? 128 : (v >> 16));
      p->ul_Flags |= SND_C_ParNotPositioned;
    }
  }
  // 7. state values.
  if (e->b_StateParams && !p->b_StateValid) {
    // The first reading for a sound and the later ones can ask for different states. Parameters
    // whose states are already valid, as a preset's may be, do not use up the first reading.
    const u32 mask = s->b_StateRead ? e->ul_StateMaskNext : e->ul_StateMaskFirst;
    s->b_StateRead = 1;
    // Only bits 0 and 1 count: a mask of 2 queries state 1 alone and leaves state 0 as it was.
    for (i32 i = 0; i < 2; ++i)
      if ((mask >> i) & 1) p->al_State[i] = t->st_Callbacks.StateQuery(s->l_Object, i);
    p->b_StateValid = 1;
  }
  // 8. MultiLayer parameters and switches.
  if (e->ul_LayerParamMask || e->ul_LayerSwitchMask) {
    constexpr const char* kInvalid = "The parameter returned for this MultiLayer resource is invalid (default value was returned).";
    // All 32 entries are written, those not asked for with 0, so that no value of the previous
    // sound remains in the shared block. An answer of -1 is reported and becomes 0.
    for (u32 i = 0; i < 32; ++i) {
      i32 v = 0;
      if ((e->ul_LayerParamMask >> i) & 1) {
        v = t->st_Callbacks.Parameter(s->l_Object, static_cast<i32>(i), 0);
        if (v == -1) {
          SND_fn_vDisplayError(SND_E_InvalidDynamicParams, kInvalid);
          v = 0;
        }
      }
      g_stLayerBlock.al_Param[i] = v;
    }
    g_stLayerBlock.ul_SwitchMask = 0;
    // The last argument of 1 asks for a switch instead of a parameter. Nonzero answers set their
    // bit, so switches 0 and 3 give a mask of 9; -1 is reported and leaves its bit clear.
    for (u32 i = 0; i < 32; ++i) {
      if (!((e->ul_LayerSwitchMask >> i) & 1)) continue;
      const i32 v = t->st_Callbacks.Parameter(s->l_Object, static_cast<i32>(i), 1);
      if (v == -1) SND_fn_vDisplayError(SND_E_InvalidDynamicParams, kInvalid);
      else if (v) g_stLayerBlock.ul_SwitchMask |= 1u << i;
    }
  }
}

// ---- entries ----

extern "C" {

// Launches an event and answers its play id. -1 means it was refused (engine not started, event
// null or not loaded) and 0 that the launch failed.
i32 SND_fn_lPlayEvent(i32 item, i32 object, i32 type, SND_tdst_Event* event, float fadeInTime, i32 fadeInCurve) {
  if (!SND_fn_bSoundStarted() || !event) return -1;
  EngineLock lock;
  if (!event->b_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("Sound3D cannot play event 0x%x; event is not loaded.", event->ul_EditorId));
    return -1;
  }
  SND_tdst_PlayingSound* s = nullptr;
  // A fade time of zero or less is passed as 0, which leaves the event's own fade in force.
  const bool ok = SND_fn_bLaunchEventSnd(item, object, type, event, fadeInTime > 0 ? Real(fadeInTime) : 0,
                                         fadeInCurve, nullptr, &s);
  // Recorded whether or not the launch succeeded.
  if (SND_tdst_Type* t = SND_fn_pGetType(type)) t->p_LastEvent = event;
  if (!ok) return 0;
  // The event worked without leaving a sound, as a stop does; the caller still gets a fresh id,
  // which finds no sound.
  if (!s) return SND_fn_lNewPlayIdSnd();
  // Linked only after the launch, so a stop carried out during it cannot reach the new sound.
  Insert(s);
  return s->l_PlayId;
}

// The last argument is ignored, and with no fade given the event's own applies.
i32 SND_fn_lPlayEventOnObject(i32 object, i32 type, SND_tdst_Event* event, i32) {
  return SND_fn_lPlayEvent(-1, object, type, event, 0.0f, 0);
}

i32 SND_fn_lPlayEventOnObjectEx(i32 item, i32 object, i32 type, SND_tdst_Event* event, i32) {
  return SND_fn_lPlayEvent(item, object, type, event, 0.0f, 0);
}

u8 SND_fn_bGetSoundEventNameFromEditorId(i32, i32, i32) { return 0; }
u8 SND_fn_ulGetListOfSoundEventNameInGroup(i32, i32, i32) { return 0; }

// Gives the event's static roll-off as floats, with -1.0 for a distance that is off; 98304 comes
// back as 1.5. Answers 0 and leaves out untouched when the event sets none.
u8 SND_fn_bGetRollOffStaticParameter(SND_tdst_Event* event, float out[4]) {
  SND_tdst_RollOff r;
  if (!event || !out || !ResolveStaticRollOff(event, &r)) return 0;
  const SndReal v[4] = {r.r_DistSatur, r.r_Limit, r.r_Transit, r.r_Inaudible};
  for (int i = 0; i < 4; ++i) out[i] = v[i] == SND_C_RollOffOff ? -1.0f : static_cast<float>(v[i]) / 65536.0f;
  return 1;
}

}  // extern "C"
