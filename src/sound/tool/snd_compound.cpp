/*
 * Loads, plays, updates and frees sound resources that are made of other resources. Loading turns
 * a little-endian description and its extra data into a typed record hung on p_Compound, which the
 * play functions read. Apart from themes, which a separate player runs, a play allocates a voice
 * record whose address is the handle, and the operations put into g_astKindOps pass calls on to
 * the child handles. A voice is freed on stop, or when an update or is-playing query answers 0, so
 * its handle is dead from then on. Nested plays share g_lDepth, which bounds references that form
 * a cycle.
 */
#include "sound/tool/snd_compound.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/p32.h"
#include "sound/snd/snd_data.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_theme.h"
#include "sound/tool/snd_xdtool.h"

using namespace snddesc;

namespace {

// The answer of position and length queries that have no value to give. In a theme description the
// same value asks for the project's own timing.
constexpr SndReal kMinusOne = -SND_C_One;
i32 g_lDepth = 0;  // nesting of compound plays

// Nesting guard of the plays: false (and nothing entered) past the bound.
struct Nest {
  // Remembers whether the constructor counted, so that the destructor takes back only what was
  // added. A Nest has to stay in scope across the child's play call, since that call may come back
  // here for a nested compound.
  bool ok;
  Nest() : ok(g_lDepth < SND_C_MaxCompoundDepth) {
    if (ok) ++g_lDepth;
  }
  ~Nest() {
    if (ok) --g_lDepth;
  }
};

// Works on a copy, so the caller's parameters stay as they were. The sum is made in 64 bits so
// that two strongly negative volumes cannot wrap round to a loud one before the lower limit is
// applied.
SND_tdst_SndPar WithOffset(const SND_tdst_SndPar* p, SndReal offset) {
  SND_tdst_SndPar q = *p;
  const i64 v = i64{q.r_Volume} + offset;
  q.r_Volume = v < SND_C_MinVolume ? SND_C_MinVolume : static_cast<SndReal>(v);
  return q;
}

template <class T>
T* NewRecord() {
  // The bytes are cleared first, padding included, and T is then constructed in place. Records go
  // back through SND_fn_vFreeSnd with no destructor call here, so T must be plain data.
  void* m = SND_fn_pvMallocSnd(sizeof(T));
  std::memset(m, 0, sizeof(T));
  return new (m) T();
}

// A handle is the record's address as a 32-bit word, so the record must lie where such a word can
// reach it.
SndHandle H(const void* p) { return static_cast<SndHandle>(plat::PtrToWord(p)); }
template <class T>
T* V(SndHandle h) {
  // 0 and -1 both mean no voice. Any other value is taken for an address as it stands, so a handle
  // must be dropped once its voice is freed.
  return h == -1 || h == 0 ? nullptr : plat::WordToPtr<T>(static_cast<u32>(h));
}

u32 W(const u8* d, u32 off) { return SND_fn_ulReadLe32(d + off); }

// A table of count entries of size bytes at offset in the extra data.
const u8* Table(const SND_tdst_ResSource* s, u32 offset, u32 count, u32 size) {
  // An empty table gives null as well, which is why the loaders test the count together with the
  // pointer.
  if (count == 0) return nullptr;
  // The end is computed in 64 bits: 0x20000000 entries of 8 bytes would wrap to 0 in 32 bits and
  // pass the test.
  if (!s->p_Extra || u64{offset} + u64{count} * size > s->ul_ExtraSize) return nullptr;
  return s->p_Extra + offset;
}

// A child reference of the description turned into a record (null when it
// names none of the loading bank's or map's records).
bool Child(u32 handle, SND_tdst_ToolRes** out) {
  *out = SND_fn_pGetBinRes(static_cast<i32>(handle));
  return *out != nullptr;
}

void BadDescription(u32 id) {
  SND_fn_vDisplayError(SND_E_ReadFile, SND_fn_szFormatSnd("The description of resource 0x%x is invalid.", id));
}

// ---- Sequence ----

struct SeqVoice {
  SND_tdst_ToolRes* res;
  // Points at the resource's own p_Compound record, which must therefore outlive the voice.
  SND_tdst_SequenceRes* seq;
  i32 extra;
  i32 extra2;
  // Handle of the part now playing, replaced by each PlayPart.
  SndHandle child;
  u32 index;
  // Finished passes of the loop section. It stays 0 for an endless loop.
  u32 loops;
  i32 loopFinished;
  // Cleared when the parts run out or one fails to start. The operation that notices this frees
  // the voice.
  i32 alive;
  // Already holds the resource's volume offset, so PlayPart can hand it to later parts unchanged.
  SND_tdst_SndPar params;
};
// Sequence voices between SND_fn_lPlaySequence, which adds them, and FreeSeq, which takes them
// out.
std::vector<SeqVoice*> g_Sequences;

// Does not stop the child: callers come here after it has ended, failed to start or been stopped.
void FreeSeq(SeqVoice* v) {
  g_Sequences.erase(std::remove(g_Sequences.begin(), g_Sequences.end(), v), g_Sequences.end());
  SND_fn_vFreeSnd(v);
}

// Starts the part at index with the parameters last received. Reaching the nesting bound counts as
// a failed start, and parts are given no parameter block.
bool PlayPart(SeqVoice* v) {
  Nest nest;
  if (!nest.ok) return false;
  v->child = SND_fn_lPlayResSnd(v->seq->a_Parts[v->index], v->extra, &v->params, v->extra2, nullptr);
  return v->child != -1;
}

// Moves on to the next part, or back to the start of the loop section. With four parts, loop start
// 1, loop end 2 and loop count 2, leaving part 2 sets loops to 1 and then 2, both jumping back to
// part 1. The third time loops is 3, which equals count + 1, so part 3 follows. The section is
// thus heard three times.
void Advance(SeqVoice* v) {
  const SND_tdst_SequenceRes* s = v->seq;
  const u32 p = v->index;
  u32 n = p + 1;
  if (s->b_Loop && !v->loopFinished && p == s->ul_LoopEnd) {
    // A loop count of 0 means endless: loops stays 0 and never equals 1, so the jump back is taken
    // each time.
    if (s->ul_LoopCount != 0) ++v->loops;
    if (v->loops != s->ul_LoopCount + 1) n = s->ul_LoopStart;
    else v->loopFinished = 1;
  }
  if (n >= s->ul_PartCount) {
    v->alive = 0;
    return;
  }
  v->index = n;
  // A part that cannot start ends the whole sequence; it is not skipped.
  if (!PlayPart(v)) v->alive = 0;
}

void SeqPause(SndHandle h) {
  if (SeqVoice* v = V<SeqVoice>(h)) SND_fn_vPauseResSnd(v->child);
}
void SeqResume(SndHandle h) {
  if (SeqVoice* v = V<SeqVoice>(h)) SND_fn_vResumeResSnd(v->child);
}
i32 SeqSetParams(SndHandle h, const SND_tdst_SndPar* p, void*) {
  SeqVoice* v = V<SeqVoice>(h);
  if (!v) return 0;
  if (v->alive) {
    SND_tdst_SndPar q = WithOffset(p, v->res->r_Volume);
    // Parameters that come without state values keep the ones held before, so that a switch among
    // the later parts still has them to choose by.
    if (v->params.b_StateValid && !q.b_StateValid) {
      q.b_StateValid = v->params.b_StateValid;
      q.al_State[0] = v->params.al_State[0];
      q.al_State[1] = v->params.al_State[1];
    }
    v->params = q;
    // A part that reports 0 has ended, so the next one starts within this same call. The voice
    // dies only if Advance could not start one.
    if (!SND_fn_bUpdateResSnd(v->child, &v->params, nullptr)) Advance(v);
  }
  if (v->alive) return 1;
  // Returning 0 tells the caller that the handle is gone.
  FreeSeq(v);
  return 0;
}
void SeqStop(SndHandle h) {
  SeqVoice* v = V<SeqVoice>(h);
  if (!v) return;
  v->alive = 0;
  SND_fn_vStopResSnd(v->child);
  FreeSeq(v);
}
// The position inside a single part would say nothing about the whole sequence, so none is given.
SndReal SeqPosition(SndHandle) { return kMinusOne; }
i32 SeqIsPlaying(SndHandle h) {
  SeqVoice* v = V<SeqVoice>(h);
  if (!v) return 0;
  // Parts that end at once are passed over, a bounded number per call.
  for (u32 tries = 0; v->alive && tries < 256; ++tries) {
    if (SND_fn_bIsResPlayingSnd(v->child)) return 1;
    Advance(v);
  }
  // Still alive after 256 parts that ended at once: it counts as playing, and the next call
  // carries on from the part reached.
  if (v->alive) return 1;
  FreeSeq(v);
  return 0;
}

// ---- Switch and Random ----

struct ChoiceVoice {
  // This voice serves switches and random picks alike. They differ in how the child is chosen and
  // in whether the choice may change during play.
  SND_tdst_ToolRes* res;
  SndHandle child;
  // Kept so that an update can tell whether the wanted child is still the one playing.
  SND_tdst_ToolRes* childRes;
  i32 extra;
  i32 extra2;
  SndReal offset;
  // Set when nothing was chosen. There is then no child handle to pass calls to, and the next
  // update or is-playing query frees the voice.
  i32 ended;
};

// Returns the first child whose key equals the chosen state, so the earlier entry wins if keys
// repeat. Failing that, the default key is looked up in the same table, with -1 meaning no
// default. Null means there is nothing to play.
SND_tdst_ToolRes* SwitchChoice(const SND_tdst_SwitchRes* s, const SND_tdst_SndPar* p) {
  const i32 key = p->al_State[s->ul_StateIndex ? 1 : 0];
  for (u32 i = 0; i < s->ul_Count; ++i)
    if (s->a_Children[i].l_Key == key) return s->a_Children[i].p_Res;
  if (s->l_DefaultKey != -1)
    for (u32 i = 0; i < s->ul_Count; ++i)
      if (s->a_Children[i].l_Key == s->l_DefaultKey) return s->a_Children[i].p_Res;
  return nullptr;
}

SndHandle PlayChoice(SND_tdst_ToolRes* r, SND_tdst_ToolRes* child, i32 extra, const SND_tdst_SndPar* p, i32 extra2,
                     void* block) {
  auto* v = NewRecord<ChoiceVoice>();
  *v = {r, -1, child, extra, extra2, r->r_Volume < SND_C_MinVolume ? SND_C_MinVolume : r->r_Volume, 0};
  // Choosing nothing is a success with a handle of its own. The result -1 is kept for a child that
  // failed to start, which would make an enclosing sequence end instead of moving on.
  if (!child) {
    v->ended = 1;
    return H(v);
  }
  // The child gets the parameters with this resource's offset added. Nested compounds add theirs
  // in turn, so offsets sum up along the path.
  SND_tdst_SndPar q = WithOffset(p, v->offset);
  Nest nest;
  v->child = nest.ok ? SND_fn_lPlayResSnd(child, extra, &q, extra2, block) : -1;
  if (v->child == -1) {
    SND_fn_vFreeSnd(v);
    return -1;
  }
  return H(v);
}

void ChoicePause(SndHandle h) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  if (v && !v->ended) SND_fn_vPauseResSnd(v->child);
}
void ChoiceResume(SndHandle h) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  if (v && !v->ended) SND_fn_vResumeResSnd(v->child);
}
i32 ChoiceSetParams(SndHandle h, const SND_tdst_SndPar* p, void* block) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  if (!v) return 0;
  // Nothing was playing, so the first update ends the voice.
  if (v->ended) {
    SND_fn_vFreeSnd(v);
    return 0;
  }
  SND_tdst_ToolRes* want = v->childRes;
  // Only a switch marked for re-evaluation may change its child during play. A random pick keeps
  // its first result until it ends.
  if (v->res->l_Kind == SND_C_ResSwitch) {
    const auto* s = static_cast<const SND_tdst_SwitchRes*>(v->res->p_Compound);
    if (s->b_Reevaluate) want = SwitchChoice(s, p);
  }
  SND_tdst_SndPar q = WithOffset(p, v->offset);
  i32 alive;
  // Resources are compared, not keys, so two keys that name the same resource do not restart it.
  if (want == v->childRes) {
    alive = SND_fn_bUpdateResSnd(v->child, &q, block);
  } else {
    // The old child is stopped before the new one starts with the new parameters. If no child fits
    // the state now, or the new one fails to start, the voice ends here.
    SND_fn_vStopResSnd(v->child);
    v->childRes = want;
    Nest nest;
    v->child = want && nest.ok ? SND_fn_lPlayResSnd(want, v->extra, &q, v->extra2, block) : -1;
    alive = v->child != -1;
  }
  if (alive) return 1;
  SND_fn_vFreeSnd(v);
  return 0;
}
void ChoiceStop(SndHandle h) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  if (!v) return;
  // A voice that chose nothing has no child to stop, but its record still has to be freed.
  if (!v->ended) SND_fn_vStopResSnd(v->child);
  SND_fn_vFreeSnd(v);
}
SndReal ChoicePosition(SndHandle h) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  return v && !v->ended ? SND_fn_rGetResPosSnd(v->child) : kMinusOne;
}
// This query has a side effect: when the answer is 0 the voice has been freed, so it must not be
// asked again with the same handle.
i32 ChoiceIsPlaying(SndHandle h) {
  ChoiceVoice* v = V<ChoiceVoice>(h);
  if (!v) return 0;
  if (!v->ended && SND_fn_bIsResPlayingSnd(v->child)) return 1;
  SND_fn_vFreeSnd(v);
  return 0;
}

// ---- MultiLayer ----

struct LayerVoice {
  SND_tdst_ToolRes* res;
  // One slot for each layer, in layer order, in an array the voice owns. The value -1 marks a
  // layer that has no resource, has not started or has ended.
  SndHandle* children;
  i32 extra;
};

bool SwitchOn(const SND_tdst_MLLayer* l, const SND_tdst_MultiLayerBlock* b) {
  // A switch bit of -1 means the layer is not switched. Without a block there is no mask to test,
  // so the layer counts as on.
  if (l->l_SwitchBit == -1 || !b) return true;
  // The mask with 31 keeps the shift within the width of the word, as a larger shift would be
  // undefined.
  const bool bit = (b->ul_SwitchMask >> (static_cast<u32>(l->l_SwitchBit) & 31)) & 1;
  // With sense 0 the layer is on while its bit is set, otherwise while it is clear. For mask 4 and
  // bit 2, sense 0 gives on and sense 1 gives off.
  return bit != (l->b_SwitchSense != 0);
}

// The parameters of a layer: offset, switch, curves. False when the curves
// fail.
bool LayerParams(const SND_tdst_ToolRes* r, const SND_tdst_MLLayer* l, const SND_tdst_SndPar* p,
                 const SND_tdst_MultiLayerBlock* b, SND_tdst_SndPar* out) {
  *out = WithOffset(p, r->r_Volume);
  // A layer that is switched off is turned down and not stopped, so it runs on and a later update
  // can bring it back. Its curves are skipped, since one of them could raise the volume again.
  if (!SwitchOn(l, b)) {
    out->r_Volume = SND_C_MinVolume;
    return true;
  }
  // This fails when there is no block, even for a layer without curves, so a multi-layer whose
  // layers have resources needs a block to start.
  return fn_bModifyMultiLayerParams(l, b, out) != 0;
}

// Leaves the stopped handles in their slots, so FreeLayers has to follow.
void StopLayers(LayerVoice* v, u32 count) {
  for (u32 i = 0; i < count; ++i)
    if (v->children[i] != -1) SND_fn_vStopResSnd(v->children[i]);
}

void FreeLayers(LayerVoice* v) {
  SND_fn_vFreeSnd(v->children);
  SND_fn_vFreeSnd(v);
}

// The count is read from the resource on each call, so the resource must not be freed or reloaded
// while a voice uses it.
u32 LayerCount(const LayerVoice* v) { return static_cast<const SND_tdst_MultiLayerRes*>(v->res->p_Compound)->ul_LayerCount; }

void LayerPause(SndHandle h) {
  if (LayerVoice* v = V<LayerVoice>(h))
    for (u32 i = 0; i < LayerCount(v); ++i)
      if (v->children[i] != -1) SND_fn_vPauseResSnd(v->children[i]);
}
void LayerResume(SndHandle h) {
  if (LayerVoice* v = V<LayerVoice>(h))
    for (u32 i = 0; i < LayerCount(v); ++i)
      if (v->children[i] != -1) SND_fn_vResumeResSnd(v->children[i]);
}
i32 LayerSetParams(SndHandle h, const SND_tdst_SndPar* p, void* block) {
  LayerVoice* v = V<LayerVoice>(h);
  if (!v) return 0;
  const auto* ml = static_cast<const SND_tdst_MultiLayerRes*>(v->res->p_Compound);
  const auto* b = static_cast<const SND_tdst_MultiLayerBlock*>(block);
  bool any = false;
  for (u32 i = 0; i < ml->ul_LayerCount; ++i) {
    if (v->children[i] == -1) continue;
    SND_tdst_SndPar q;
    // If the curves fail during play, the layer goes on with just the volume offset. q is built
    // afresh, because some curves may already have changed it. At the start of a play the same
    // failure refuses the whole multi-layer.
    if (!LayerParams(v->res, &ml->a_Layers[i], p, b, &q)) q = WithOffset(p, v->res->r_Volume);
    // Clearing the slot of an ended layer keeps later calls from using its dead handle.
    if (SND_fn_bUpdateResSnd(v->children[i], &q, block)) any = true;
    else v->children[i] = -1;
  }
  // The voice lives for as long as one layer does.
  if (any) return 1;
  StopLayers(v, ml->ul_LayerCount);
  FreeLayers(v);
  return 0;
}
void LayerStop(SndHandle h) {
  LayerVoice* v = V<LayerVoice>(h);
  if (!v) return;
  StopLayers(v, LayerCount(v));
  FreeLayers(v);
}
SndReal LayerPosition(SndHandle h) {
  LayerVoice* v = V<LayerVoice>(h);
  // With several layers no single position would stand for all, so only a one-layer voice reports
  // its child's.
  if (!v || LayerCount(v) != 1 || v->children[0] == -1) return kMinusOne;
  return SND_fn_rGetResPosSnd(v->children[0]);
}
i32 LayerIsPlaying(SndHandle h) {
  LayerVoice* v = V<LayerVoice>(h);
  if (!v) return 0;
  for (u32 i = 0; i < LayerCount(v); ++i) {
    if (v->children[i] == -1) continue;
    // The first playing layer settles the answer. Slots behind it may still hold ended layers
    // until a later call reaches them.
    if (SND_fn_bIsResPlayingSnd(v->children[i])) return 1;
    v->children[i] = -1;
  }
  StopLayers(v, LayerCount(v));
  FreeLayers(v);
  return 0;
}

// ---- Theme (forwarded to the player) ----

void ThemePause(SndHandle h) { SND_fn_vThemeListPause(h); }
void ThemeResume(SndHandle h) { SND_fn_vThemeListResume(h); }
i32 ThemeSetParams(SndHandle h, const SND_tdst_SndPar* p, void*) { return SND_fn_lThemeListSetParams(h, p); }
void ThemeStop(SndHandle h) { SND_fn_vThemeListStop(h); }
SndReal ThemePosition(SndHandle h) { return SND_fn_rThemeListPosition(h); }
i32 ThemeIsPlaying(SndHandle h) { return SND_fn_lThemeListIsPlaying(h); }

// The kinds that a theme part may have. Compounds are not among them, so sequences or other themes
// cannot serve as parts.
bool ThemePartKindOk(const SND_tdst_ToolRes* r) {
  return r->l_Kind == SND_C_ResSample || r->l_Kind == SND_C_ResMultiTrack || r->l_Kind == SND_C_ResSilence;
}

// ---- loading ----

bool LoadSequence(const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  auto* q = NewRecord<SND_tdst_SequenceRes>();
  // The record is attached before anything can fail, so that SND_fn_bLoadCompoundSnd can release a
  // half-built one. The other loaders do the same.
  r->p_Compound = q;
  q->b_Loop = static_cast<i32>(W(d, kSeqLoop));
  q->ul_LoopStart = W(d, kSeqLoopStart);
  q->ul_LoopEnd = W(d, kSeqLoopEnd);
  q->ul_LoopCount = W(d, kSeqLoopCount);
  q->ul_PartCount = W(d, kSeqPartCount);
  q->aul_Word[0] = W(d, kSeqWordA);
  q->aul_Word[1] = W(d, kSeqWordB);
  q->r_Length = static_cast<SndReal>(W(d, kSeqLength));
  const u8* t = Table(s, W(d, kSeqPartsOffset), q->ul_PartCount, 4);
  // An empty sequence without a loop gets through loading, but SND_fn_lPlaySequence refuses to
  // start it.
  if (q->ul_PartCount && !t) return false;
  q->a_Parts = q->ul_PartCount ? static_cast<SND_tdst_ToolRes**>(SND_fn_pvMallocSnd(q->ul_PartCount * 8)) : nullptr;
  for (u32 i = 0; i < q->ul_PartCount; ++i)
    if (!Child(W(t, i * 4), &q->a_Parts[i])) return false;
  // The loop section must name parts of the sequence.
  return !q->b_Loop || (q->ul_LoopStart <= q->ul_LoopEnd && q->ul_LoopEnd < q->ul_PartCount);
}

bool LoadSwitch(const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  auto* q = NewRecord<SND_tdst_SwitchRes>();
  r->p_Compound = q;
  q->ul_Count = W(d, kSwCount);
  q->ul_StateIndex = W(d, kSwStateIndex);
  q->l_DefaultKey = static_cast<i32>(W(d, kSwDefaultKey));
  q->b_Reevaluate = static_cast<i32>(W(d, kSwReevaluate));
  // Each entry has 8 bytes, the child reference first and its key after it.
  const u8* t = Table(s, W(d, kSwChildren), q->ul_Count, 8);
  if (q->ul_Count && !t) return false;
  q->a_Children = q->ul_Count ? static_cast<SND_tdst_SwitchChild*>(
                                    SND_fn_pvMallocSnd(q->ul_Count * sizeof(SND_tdst_SwitchChild)))
                              : nullptr;
  for (u32 i = 0; i < q->ul_Count; ++i) {
    q->a_Children[i].l_Key = static_cast<i32>(W(t, i * 8 + 4));
    if (!Child(W(t, i * 8), &q->a_Children[i].p_Res)) return false;
  }
  // The parameters carry two state values, so 0 and 1 are the indices a switch may use.
  return q->ul_StateIndex <= 1;
}

bool LoadRandom(const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  auto* q = NewRecord<SND_tdst_RandomRes>();
  r->p_Compound = q;
  q->ul_Count = W(d, kRndCount);
  q->r_Nothing = static_cast<SndReal>(W(d, kRndNothing));
  q->b_NothingTwice = static_cast<i32>(W(d, kRndNothingTwice));
  // No result yet. It cannot be -1, because that records a draw that chose nothing.
  q->l_LastResult = -2;
  q->l_LastPlayed = -2;
  // Each entry has 12 bytes: child reference, weight and repeat flag.
  const u8* t = Table(s, W(d, kRndChildren), q->ul_Count, 12);
  if (q->ul_Count && !t) return false;
  q->a_Children = q->ul_Count ? static_cast<SND_tdst_RandomChild*>(
                                    SND_fn_pvMallocSnd(q->ul_Count * sizeof(SND_tdst_RandomChild)))
                              : nullptr;
  for (u32 i = 0; i < q->ul_Count; ++i) {
    q->a_Children[i].r_Weight = static_cast<SndReal>(W(t, i * 12 + 4));
    q->a_Children[i].b_RepeatAllowed = static_cast<i32>(W(t, i * 12 + 8));
    if (!Child(W(t, i * 12), &q->a_Children[i].p_Res)) return false;
  }
  return true;
}

// Reads what follows the reference in a 20-byte entry. The reference itself, in the first four
// bytes, is left to the caller, as looking it up can fail.
void ReadThemePart(const u8* e, SND_tdst_ThemePart* p) {
  p->b_LoopStart = W(e, 4);
  p->b_LoopEnd = W(e, 8);
  p->ul_Repeat = W(e, 12);
  p->ul_Word = W(e, 16);
}

// The Theme's check: 1 valid, 0 invalid (a message said why), -1 bad data.
i32 LoadTheme(const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  auto* q = NewRecord<SND_tdst_ThemeRes>();
  r->p_Compound = q;
  q->ul_StartPart = W(d, kThStartPart);
  q->ul_PartCount = W(d, kThPartCount);
  q->r_Time1 = static_cast<SndReal>(W(d, kThTime1));
  q->l_Curve1 = static_cast<i32>(W(d, kThCurve1));
  q->r_Time2 = static_cast<SndReal>(W(d, kThTime2));
  q->l_Curve2 = static_cast<i32>(W(d, kThCurve2));
  // The project's curve comes along with the project's time, so the curve given in the description
  // is dropped in that case.
  if (q->r_Time1 == kMinusOne) {
    q->r_Time1 = SND_fn_lGetProjectTiming(SND_E_ThemeTransitionTime1);
    q->l_Curve1 = SND_fn_lGetProjectTiming(SND_E_ThemeTransitionCurve1);
  }
  if (q->r_Time2 == kMinusOne) {
    q->r_Time2 = SND_fn_lGetProjectTiming(SND_E_ThemeTransitionTime2);
    q->l_Curve2 = SND_fn_lGetProjectTiming(SND_E_ThemeTransitionCurve2);
  }
  q->b_NoLoop = W(d, kThNoLoop);
  q->ul_SwitchMode = W(d, kThSwitchMode);
  q->ul_TrackMask = W(d, kThTrackMask);
  q->r_FadeTime = static_cast<SndReal>(W(d, kThFadeTime));
  q->l_FadeCurve = static_cast<i32>(W(d, kThFadeCurve));
  q->b_FadeAtOnce = W(d, kThFadeAtOnce);
  q->r_Length = static_cast<SndReal>(W(d, kThLength));
  const u8* t = Table(s, W(d, kThParts), q->ul_PartCount, 20);
  if (q->ul_PartCount && !t) return -1;
  q->a_Parts = q->ul_PartCount ? static_cast<SND_tdst_ThemePart*>(
                                     SND_fn_pvMallocSnd(q->ul_PartCount * sizeof(SND_tdst_ThemePart)))
                               : nullptr;
  for (u32 i = 0; i < q->ul_PartCount; ++i) {
    ReadThemePart(t + i * 20, &q->a_Parts[i]);
    if (!Child(W(t, i * 20), &q->a_Parts[i].p_Res)) return -1;
  }
  // Offset of a single entry in the extra data, laid out like the listed parts. All bits set means
  // there is no end part.
  const u32 end = W(d, kThEndPart);
  if (end != 0xFFFFFFFFu) {
    const u8* e = Table(s, end, 1, 20);
    if (!e || !Child(W(e, 0), &q->st_EndPart.p_Res)) return -1;
    ReadThemePart(e, &q->st_EndPart);
    q->b_HasEnd = 1;
  }
  if (q->ul_PartCount == 0) {
    SND_fn_vDisplayErrorEx(29, "\nThe Theme have no part\n", 3);
    return 0;
  }
  if (q->ul_StartPart >= q->ul_PartCount) return 0;
  // Loop marks must pair up and may not nest. Start, plain, end runs through depths 1, 1, 0 and
  // passes; two starts in a row reach 2 and fail, and an end that comes first gives -1. A part
  // with both marks loops on its own, because the start is counted before the end.
  i32 depth = 0;
  for (u32 i = 0; i < q->ul_PartCount; ++i) {
    const SND_tdst_ThemePart& p = q->a_Parts[i];
    // A part that is not loaded is passed over whole, its loop marks included. SND_fn_lPlayTheme
    // asks again whether the parts are loaded.
    if (!p.p_Res->l_Loaded) continue;
    if (!ThemePartKindOk(p.p_Res)) {
      SND_fn_vDisplayErrorEx(
          29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.", 3);
      return 0;
    }
    if (p.b_LoopStart) ++depth;
    if (depth > 1) return 0;
    if (p.b_LoopEnd) --depth;
    if (depth < 0) return 0;
  }
  if (depth != 0) return 0;
  // A wrong kind of end part is reported but does not refuse the theme, unlike a wrong kind among
  // the listed parts.
  if (q->b_HasEnd && q->st_EndPart.p_Res->l_Loaded && !ThemePartKindOk(q->st_EndPart.p_Res))
    SND_fn_vDisplayErrorEx(29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.",
                           3);
  return 1;
}

bool LoadMultiLayer(const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  auto* q = NewRecord<SND_tdst_MultiLayerRes>();
  r->p_Compound = q;
  q->ul_LayerCount = W(d, kMlLayerCount);
  // The 28-byte entries hold the reference, curve count, curve table offset, switch bit and switch
  // sense, in that order; the last 8 bytes are not read.
  const u8* t = Table(s, W(d, kMlLayers), q->ul_LayerCount, 28);
  if (q->ul_LayerCount && !t) return false;
  q->a_Layers = q->ul_LayerCount ? static_cast<SND_tdst_MLLayer*>(
                                       SND_fn_pvMallocSnd(q->ul_LayerCount * sizeof(SND_tdst_MLLayer)))
                                 : nullptr;
  // Cleared up front, so that after a failure FreeRecordArrays finds a curve count of 0 in the
  // layers not yet reached.
  if (q->ul_LayerCount) std::memset(q->a_Layers, 0, q->ul_LayerCount * sizeof(SND_tdst_MLLayer));
  for (u32 i = 0; i < q->ul_LayerCount; ++i) {
    const u8* e = t + i * 28;
    SND_tdst_MLLayer& l = q->a_Layers[i];
    l.l_SwitchBit = static_cast<i32>(W(e, 12));
    l.b_SwitchSense = static_cast<i32>(W(e, 16));
    // A reference with all bits set is allowed and leaves the layer without a resource. Playing
    // and the walks over children skip such a layer.
    if (W(e, 0) != 0xFFFFFFFFu && !Child(W(e, 0), &l.p_Res)) return false;
    const u32 curves = W(e, 4);
    const u8* c = Table(s, W(e, 8), curves, 24);
    if (curves && !c) return false;
    l.a_Curves = curves ? static_cast<SND_tdst_MLCurve*>(SND_fn_pvMallocSnd(curves * sizeof(SND_tdst_MLCurve))) : nullptr;
    // The count is set only after the array exists and is cleared, so a failure among the points
    // leaves null pointers, not stray ones, in the remaining curves.
    if (curves) std::memset(l.a_Curves, 0, curves * sizeof(SND_tdst_MLCurve));
    l.ul_CurveCount = curves;
    for (u32 k = 0; k < curves; ++k) {
      const u8* ce = c + k * 24;
      SND_tdst_MLCurve& cv = l.a_Curves[k];
      cv.ul_Target = W(ce, 0);
      cv.ul_ParamId = W(ce, 4);
      cv.ul_PointCount = W(ce, 8);
      const u8* pts = Table(s, W(ce, 12), cv.ul_PointCount, 8);
      if (cv.ul_PointCount && !pts) return false;
      cv.a_Points = cv.ul_PointCount ? static_cast<SND_tdst_MLPoint*>(SND_fn_pvMallocSnd(cv.ul_PointCount * 8)) : nullptr;
      for (u32 j = 0; j < cv.ul_PointCount; ++j)
        cv.a_Points[j] = {static_cast<i32>(W(pts, j * 8)), static_cast<i32>(W(pts, j * 8 + 4))};
    }
  }
  return true;
}

// Walks over children are bounded: references may form cycles.
i32 LoopState(SND_tdst_ToolRes* r, i32 depth);
void Flags(SND_tdst_ToolRes* r, u32* bits, i32 depth);

i32 ChildLoopState(SND_tdst_ToolRes* r, i32 depth) {
  // A missing child counts as 1, the value that leaves the result of Over to the other children.
  if (!r) return 1;
  if (SND_fn_bIsCompoundKind(r->l_Kind)) return LoopState(r, depth + 1);
  return SND_fn_lGetResLoopStateSnd(r);
}

// Combines the children's states: a single 2 decides at once, 1 needs all of them at 1, and
// anything else gives 0. So 1 and 1 give 1, 1 and 0 give 0, 0 and 2 give 2. An empty list gives 1.
i32 Over(const std::vector<SND_tdst_ToolRes*>& children, i32 depth) {
  bool allOne = true;
  for (SND_tdst_ToolRes* c : children) {
    const i32 s = ChildLoopState(c, depth);
    if (s == 2) return 2;
    if (s != 1) allOne = false;
  }
  return allOne ? 1 : 0;
}

// Lists the direct children whatever the kind, so that LoopState and Flags can share one walk. A
// resource without a record yields an empty list.
std::vector<SND_tdst_ToolRes*> Children(SND_tdst_ToolRes* r) {
  std::vector<SND_tdst_ToolRes*> out;
  if (!r->p_Compound) return out;
  switch (r->l_Kind) {
    case SND_C_ResSequence: {
      auto* q = static_cast<SND_tdst_SequenceRes*>(r->p_Compound);
      out.assign(q->a_Parts, q->a_Parts + q->ul_PartCount);
      break;
    }
    case SND_C_ResSwitch: {
      auto* q = static_cast<SND_tdst_SwitchRes*>(r->p_Compound);
      for (u32 i = 0; i < q->ul_Count; ++i) out.push_back(q->a_Children[i].p_Res);
      break;
    }
    case SND_C_ResRandom: {
      auto* q = static_cast<SND_tdst_RandomRes*>(r->p_Compound);
      for (u32 i = 0; i < q->ul_Count; ++i) out.push_back(q->a_Children[i].p_Res);
      break;
    }
    case SND_C_ResTheme: {
      auto* q = static_cast<SND_tdst_ThemeRes*>(r->p_Compound);
      for (u32 i = 0; i < q->ul_PartCount; ++i) out.push_back(q->a_Parts[i].p_Res);
      if (q->b_HasEnd) out.push_back(q->st_EndPart.p_Res);
      break;
    }
    case SND_C_ResMultiLayer: {
      auto* q = static_cast<SND_tdst_MultiLayerRes*>(r->p_Compound);
      for (u32 i = 0; i < q->ul_LayerCount; ++i)
        if (q->a_Layers[i].p_Res) out.push_back(q->a_Layers[i].p_Res);
      break;
    }
    default: break;
  }
  return out;
}

i32 LoopState(SND_tdst_ToolRes* r, i32 depth) {
  // Past the bound, which a cycle would reach, the answer is 0; this keeps Over from reporting 1
  // for the levels above.
  if (depth > SND_C_MaxCompoundDepth) return 0;
  if (r->l_Kind == SND_C_ResSequence) {
    auto* q = static_cast<SND_tdst_SequenceRes*>(r->p_Compound);
    // An endless sequence is 2 whatever its parts are. A counted loop comes to an end, so there
    // the parts decide.
    if (q && q->b_Loop && q->ul_LoopCount == 0) return 2;
  }
  if (r->l_Kind == SND_C_ResTheme) {
    auto* q = static_cast<SND_tdst_ThemeRes*>(r->p_Compound);
    // A theme loops unless its description says otherwise.
    if (q && !q->b_NoLoop) return 2;
  }
  return Over(Children(r), depth);
}

// Hands the same bits word to each plain resource below r. Compounds add nothing themselves, and a
// resource referenced twice is visited twice.
void Flags(SND_tdst_ToolRes* r, u32* bits, i32 depth) {
  if (depth > SND_C_MaxCompoundDepth) return;
  for (SND_tdst_ToolRes* c : Children(r)) {
    if (!c) continue;
    if (SND_fn_bIsCompoundKind(c->l_Kind)) Flags(c, bits, depth + 1);
    else SND_fn_vGetResPropertiesSnd(c, bits);
  }
}

// Frees the inner arrays before the record that points to them. Child resources are only
// referenced and stay. The kind selects the cast, so l_Kind must still be the one the record was
// built for. Clearing p_Compound at the end makes a second call do nothing.
void FreeRecordArrays(SND_tdst_ToolRes* r) {
  if (!r->p_Compound) return;
  switch (r->l_Kind) {
    case SND_C_ResSequence: SND_fn_vFreeSnd(static_cast<SND_tdst_SequenceRes*>(r->p_Compound)->a_Parts); break;
    case SND_C_ResSwitch: SND_fn_vFreeSnd(static_cast<SND_tdst_SwitchRes*>(r->p_Compound)->a_Children); break;
    case SND_C_ResRandom: SND_fn_vFreeSnd(static_cast<SND_tdst_RandomRes*>(r->p_Compound)->a_Children); break;
    case SND_C_ResTheme: SND_fn_vFreeSnd(static_cast<SND_tdst_ThemeRes*>(r->p_Compound)->a_Parts); break;
    case SND_C_ResMultiLayer: {
      auto* q = static_cast<SND_tdst_MultiLayerRes*>(r->p_Compound);
      // The layer count can be set while the array is still null, when the layer table did not fit
      // into the extra data.
      for (u32 i = 0; q->a_Layers && i < q->ul_LayerCount; ++i) {
        for (u32 k = 0; k < q->a_Layers[i].ul_CurveCount; ++k) SND_fn_vFreeSnd(q->a_Layers[i].a_Curves[k].a_Points);
        SND_fn_vFreeSnd(q->a_Layers[i].a_Curves);
      }
      SND_fn_vFreeSnd(q->a_Layers);
      break;
    }
    default: break;
  }
  SND_fn_vFreeSnd(r->p_Compound);
  r->p_Compound = nullptr;
}

bool FillRows() {
  // Each row must keep this order: pause, resume, set parameters, stop, position, is playing.
  g_astKindOps[SND_C_ResSequence] = {SeqPause, SeqResume, SeqSetParams, SeqStop, SeqPosition, SeqIsPlaying};
  const SND_tdst_KindOps choice = {ChoicePause, ChoiceResume, ChoiceSetParams, ChoiceStop, ChoicePosition, ChoiceIsPlaying};
  g_astKindOps[SND_C_ResSwitch] = choice;
  g_astKindOps[SND_C_ResRandom] = choice;
  g_astKindOps[SND_C_ResTheme] = {ThemePause, ThemeResume, ThemeSetParams, ThemeStop, ThemePosition, ThemeIsPlaying};
  g_astKindOps[SND_C_ResMultiLayer] = {LayerPause, LayerResume, LayerSetParams, LayerStop, LayerPosition,
                                       LayerIsPlaying};
  return true;
}
// Fills the rows during static initialisation. The language does not fix the order of such
// initialisers across source files, so code that needs the rows early should call
// SND_fn_vInstallCompoundOps first.
const bool g_bRows = FillRows();

}  // namespace

bool SND_fn_bIsCompoundKind(i32 k) {
  return k == SND_C_ResSequence || k == SND_C_ResSwitch || k == SND_C_ResRandom || k == SND_C_ResTheme ||
         k == SND_C_ResMultiLayer;
}

void SND_fn_vInstallCompoundOps() {
  (void)g_bRows;
  // Filling again writes the same rows, so this may be called repeatedly.
  FillRows();
}

void SND_fn_vStartCompounds() {
  SND_fn_vInstallCompoundOps();
  SND_fn_vStartThemePlayer();
}

void SND_fn_vStopCompounds() { SND_fn_vStopThemePlayer(); }

u8 SND_fn_bLoadCompoundSnd(i32 kind, const SND_tdst_ResSource* s, SND_tdst_ToolRes* r) {
  const u8* d = s->p_Desc;
  // The old record has to go before l_Kind changes below, because freeing picks the record type by
  // the kind.
  FreeRecordArrays(r);
  r->ul_Id = W(d, kId);
  r->r_Volume = static_cast<SndReal>(W(d, kVolume));
  r->l_Kind = kind;
  i32 ok = 0;
  switch (kind) {
    case SND_C_ResSequence: ok = LoadSequence(s, r) ? 1 : -1; break;
    case SND_C_ResSwitch: ok = LoadSwitch(s, r) ? 1 : -1; break;
    case SND_C_ResRandom: ok = LoadRandom(s, r) ? 1 : -1; break;
    case SND_C_ResTheme: {
      ok = LoadTheme(s, r);
      if (ok >= 0) static_cast<SND_tdst_ThemeRes*>(r->p_Compound)->b_Valid = ok;
      break;
    }
    case SND_C_ResMultiLayer: ok = LoadMultiLayer(s, r) ? 1 : -1; break;
    default: ok = -1; break;
  }
  // Of the loaders, LoadTheme alone can return 0, for a theme that is readable but breaks a rule.
  // Only -1 adds the message about an invalid description.
  if (ok < 0) BadDescription(r->ul_Id);
  if (ok <= 0) {
    // Either failure leaves the resource with no record and kind 0, so nothing half-loaded can be
    // played.
    FreeRecordArrays(r);
    r->l_Kind = 0;
    return 0;
  }
  return 1;
}

// Voices keep pointers to the resource and read its record, so they must be stopped before this is
// called.
void SND_fn_vFreeCompoundSnd(SND_tdst_ToolRes* r) {
  if (r && SND_fn_bIsCompoundKind(r->l_Kind)) FreeRecordArrays(r);
}

SndHandle SND_fn_lPlaySequence(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void*) {
  auto* q = static_cast<SND_tdst_SequenceRes*>(r->p_Compound);
  if (!q || q->ul_PartCount == 0) return -1;
  auto* v = NewRecord<SeqVoice>();
  *v = {r, q, extra, extra2, -1, 0, 0, 0, 0, WithOffset(p, r->r_Volume)};
  g_Sequences.push_back(v);
  // If the first part fails, the voice is taken out of the list again and the play as a whole
  // fails.
  if (!PlayPart(v)) {
    FreeSeq(v);
    return -1;
  }
  v->alive = 1;
  return H(v);
}

SndHandle SND_fn_lPlaySwitch(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block) {
  auto* q = static_cast<SND_tdst_SwitchRes*>(r->p_Compound);
  if (!q) return -1;
  // A state that fits no child still yields a handle here, for a voice that ends at the next
  // update or query.
  return PlayChoice(r, SwitchChoice(q, p), extra, p, extra2, block);
}

// Draws one number and walks down the weights, first the share for nothing, then each child's.
// With 0.2 for nothing and weights 0.3 and 0.5, a draw of 0.6 leaves 0.4, which is above 0.3, then
// 0.1, which falls to child 1. The result is the child's index, or -1 for nothing.
i32 SND_fn_lRandomChoice(SND_tdst_RandomRes* q) {
  // The child played last is barred unless it may repeat, even if draws that chose nothing came in
  // between.
  i32 excluded = q->l_LastPlayed;
  if (excluded >= 0 && static_cast<u32>(excluded) < q->ul_Count && q->a_Children[excluded].b_RepeatAllowed)
    excluded = -2;
  // Unlike excluded, the guard looks at the very last result, which may have been nothing. It
  // blocks a second nothing in a row and limits the fallback below.
  i32 guard = -2;
  if (q->l_LastResult >= 0 && static_cast<u32>(q->l_LastResult) < q->ul_Count &&
      !q->a_Children[q->l_LastResult].b_RepeatAllowed)
    guard = q->l_LastResult;
  else if (q->l_LastResult == -1 && !q->b_NothingTwice)
    guard = -1;
  SndReal r = SND_fn_rRandomSnd(SND_C_One);
  i32 chosen = -1;
  if (r < q->r_Nothing && guard != -1) {
    chosen = -1;
  } else {
    // If nothing was drawn but is blocked, r turns negative here and goes to the first child that
    // is not excluded and whose weight is not negative.
    r -= q->r_Nothing;
    bool found = false;
    for (u32 i = 0; i < q->ul_Count; ++i) {
      if (r <= q->a_Children[i].r_Weight && static_cast<i32>(i) != excluded) {
        chosen = static_cast<i32>(i);
        found = true;
        break;
      }
      r -= q->a_Children[i].r_Weight;
    }
    // No child took the draw, for instance because the last one in the walk was excluded. Child 0
    // steps in, unless it was the last result and may not repeat.
    if (!found) chosen = guard != 0 && q->ul_Count ? 0 : -1;
  }
  q->l_LastResult = chosen;
  // A draw of nothing leaves l_LastPlayed alone, so the bar on repeating outlasts the gap.
  if (chosen >= 0) q->l_LastPlayed = chosen;
  return chosen;
}

SndHandle SND_fn_lPlayRandom(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block) {
  auto* q = static_cast<SND_tdst_RandomRes*>(r->p_Compound);
  if (!q) return -1;
  const i32 i = SND_fn_lRandomChoice(q);
  return PlayChoice(r, i >= 0 ? q->a_Children[i].p_Res : nullptr, extra, p, extra2, block);
}

SndHandle SND_fn_lPlayTheme(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void*) {
  auto* q = static_cast<SND_tdst_ThemeRes*>(r->p_Compound);
  if (!q || !q->b_Valid) return -1;
  bool loaded = true;
  // LoadTheme lets parts through that are not loaded, so each listed part is tested here before
  // the player gets the theme.
  for (u32 i = 0; i < q->ul_PartCount; ++i) loaded = loaded && q->a_Parts[i].p_Res->l_Loaded;
  if (!loaded) {
    SND_fn_vDisplayErrorEx(SND_E_Warning, "One or more parts of Theme is not loaded.", 3);
    return -1;
  }
  return SND_fn_lThemeListPlay(r, p, extra, extra2);
}

// Applies the layer's curves to p one after another: the curve's parameter is limited to its x
// range, turned into y by linear interpolation and put on the target. Target 0 adds to the volume,
// 1 multiplies the pitch and 2 sets the pan. A bad curve returns 0 with the earlier ones already
// applied, so the caller must then discard p.
u8 fn_bModifyMultiLayerParams(const SND_tdst_MLLayer* l, const SND_tdst_MultiLayerBlock* b, SND_tdst_SndPar* p) {
  if (!b) return 0;
  for (u32 k = 0; k < l->ul_CurveCount; ++k) {
    const SND_tdst_MLCurve& c = l->a_Curves[k];
    // The id comes from the loaded description and indexes al_Param, so it is tested before use.
    if (c.ul_ParamId > 31) {
      SND_fn_vDisplayError(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big");
      return 0;
    }
    if (c.ul_PointCount < 2) {
      SND_fn_vDisplayError(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater");
      return 0;
    }
    i32 v = b->al_Param[c.ul_ParamId];
    const SND_tdst_MLPoint* pts = c.a_Points;
    const u32 n = c.ul_PointCount;
    // Limiting v to both ends guarantees that the search below finds a point. The points must be
    // in rising order of x.
    if (v < pts[0].x) {
      SND_fn_vDisplayErrorEx(
          29,
          "MULTILAYER : The parameter value you try to send is lower than the minimum range value setted in the "
          "multilayer.\nThe sound designer should lower the minimum range in sound editor or a programmer should fix "
          "the bug in the game.\n(Note : the current param value will be set to the minimum range value to prevent a "
          "crash)",
          3);
      v = pts[0].x;
    }
    if (v > pts[n - 1].x) {
      SND_fn_vDisplayErrorEx(
          29,
          "MULTILAYER : The parameter value you try to send is higher than the maximum range value setted in the "
          "multilayer.\nThe sound designer should higher the maximum range in sound editor or a programmer should "
          "fix the bug in the game.\n(Note : the current param value will be set to the maximum range value to "
          "prevent a crash)",
          3);
      v = pts[n - 1].x;
    }
    u32 j = 0;
    while (j < n - 1 && pts[j].x < v) ++j;
    const SND_tdst_MLPoint& hi = pts[j];
    const SND_tdst_MLPoint& lo = pts[j ? j - 1 : 0];
    // Pan curves store whole numbers, which are converted first; volume and pitch curves hold
    // SndReal values already.
    const bool pan = c.ul_Target == 2;
    SndReal y;
    // An exact hit or a flat stretch needs no division. Otherwise lo.x < v < hi.x, so the divisor
    // is above 0. For pan points (0, 0) and (100, 200), v = 25 gives t = 0.25 and y = 50.
    if (v == hi.x || lo.y == hi.y || j == 0) {
      y = pan ? SND_RealFromInt(hi.y) : hi.y;
    } else {
      const SndReal y0 = pan ? SND_RealFromInt(lo.y) : lo.y, y1 = pan ? SND_RealFromInt(hi.y) : hi.y;
      const SndReal t = SND_fn_rDivRealRealSnd(SND_RealFromInt(v - lo.x), SND_RealFromInt(hi.x - lo.x));
      y = y0 + SND_fn_rMulRealRealSnd(y1 - y0, t);
    }
    switch (c.ul_Target) {
      case 0: {
        const i64 vol = i64{p->r_Volume} + y;
        p->r_Volume = vol < SND_C_MinVolume ? SND_C_MinVolume : static_cast<SndReal>(vol);
        break;
      }
      case 1: p->r_Pitch = SND_fn_rMulRealRealSnd(p->r_Pitch, y); break;
      case 2: {
        // Drops the 16 fraction bits, then limits the pan to what a byte can hold.
        const i32 pv = y >> 16;
        p->uc_Pan = static_cast<u8>(pv < 0 ? 0 : pv > 255 ? 255 : pv);
        p->ul_Flags |= SND_C_ParNotPositioned;
        break;
      }
      default: return 0;
    }
  }
  return 1;
}

SndHandle SND_fn_lPlayMultiLayer(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block) {
  auto* q = static_cast<SND_tdst_MultiLayerRes*>(r->p_Compound);
  // At most 16 layers can be played; a larger record loads but is refused here.
  if (!q || r->l_Kind != SND_C_ResMultiLayer || q->ul_LayerCount > 16) return -1;
  if (q->ul_LayerCount == 0) {
    SND_fn_vDisplayErrorEx(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)", 3);
    return -1;
  }
  auto* v = NewRecord<LayerVoice>();
  v->res = r;
  v->extra = extra;
  v->children = static_cast<SndHandle*>(SND_fn_pvMallocSnd(q->ul_LayerCount * sizeof(SndHandle)));
  // All slots need a value before the first start, because the failure path runs StopLayers over
  // the whole array.
  for (u32 i = 0; i < q->ul_LayerCount; ++i) v->children[i] = -1;
  const auto* b = static_cast<const SND_tdst_MultiLayerBlock*>(block);
  Nest nest;
  bool ok = nest.ok;
  for (u32 i = 0; ok && i < q->ul_LayerCount; ++i) {
    const SND_tdst_MLLayer& l = q->a_Layers[i];
    // The slot stays at -1. If no layer has a resource, a handle is still returned, and the next
    // update or query ends it.
    if (!l.p_Res) continue;
    SND_tdst_SndPar lp;
    if (!LayerParams(r, &l, p, b, &lp)) {
      ok = false;
      break;
    }
    v->children[i] = SND_fn_lPlayResSnd(l.p_Res, extra, &lp, extra2, block);
    // Layers start together or not at all: one failure stops those already running and refuses the
    // play.
    if (v->children[i] == -1) ok = false;
  }
  if (!ok) {
    StopLayers(v, q->ul_LayerCount);
    FreeLayers(v);
    return -1;
  }
  return H(v);
}

// Gives one layer's parameters without needing a voice. When it returns 0 for failing curves, out
// has already been written and should not be used.
u8 SND_fn_bGetLayerParams(const SND_tdst_ToolRes* r, u32 layer, const SND_tdst_SndPar* p,
                          const SND_tdst_MultiLayerBlock* b, SND_tdst_SndPar* out) {
  const auto* q = static_cast<const SND_tdst_MultiLayerRes*>(r->p_Compound);
  if (!q || layer >= q->ul_LayerCount) return 0;
  return LayerParams(r, &q->a_Layers[layer], p, b, out) ? 1 : 0;
}

SndReal SND_fn_rGetCompoundLength(SND_tdst_ToolRes* r) {
  if (!r || !r->p_Compound) return kMinusOne;
  switch (r->l_Kind) {
    case SND_C_ResSequence: return static_cast<SND_tdst_SequenceRes*>(r->p_Compound)->r_Length;
    case SND_C_ResTheme: return static_cast<SND_tdst_ThemeRes*>(r->p_Compound)->r_Length;
    case SND_C_ResMultiLayer: {
      auto* q = static_cast<SND_tdst_MultiLayerRes*>(r->p_Compound);
      // A single plain layer lasts as long as its resource. Several layers, or a compound inside,
      // give no single length.
      if (q->ul_LayerCount == 1 && q->a_Layers[0].p_Res && !SND_fn_bIsCompoundKind(q->a_Layers[0].p_Res->l_Kind))
        return SND_fn_rGetResLengthSnd(q->a_Layers[0].p_Res);
      return kMinusOne;
    }
    // The length of a switch or random pick depends on the child chosen at play, so none is given.
    default: return kMinusOne;
  }
}

// A resource without a record answers 0, the same as a walk that went too deep.
i32 SND_fn_lGetCompoundLoopState(SND_tdst_ToolRes* r) { return r && r->p_Compound ? LoopState(r, 0) : 0; }

void SND_fn_vGetCompoundFlags(SND_tdst_ToolRes* r, u32* bits) {
  if (r && r->p_Compound && bits) Flags(r, bits, 0);
}
