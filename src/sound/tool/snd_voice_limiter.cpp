/*
 * Shares a limited driver capacity among the sounds asked to play. Play makes an entry, Insert
 * files it by priority, audibility and age, and Arbitrate walks that order twice, first taking
 * voices away and then handing them out. The entry's address is its handle, so an entry lives
 * until Stop, or until SetParams or IsPlaying answers 0 and frees it. SetParams only reorders, so
 * voices change hands at the next Arbitrate. The list has no lock of its own, so calls must not
 * overlap.
 */
#include "sound/tool/snd_voice_limiter.h"

#include <cstring>

#include "platform/p32.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_micro.h"

namespace {

constexpr u32 kAgeLimit = 0x0FFFFFFF;
constexpr u32 kAgeRebase = 0x8000000;

bool Fits(const SndVoiceLimiter& l, const SndLimitedVoice& e, u32 total) {
  if (total + e.ul_Weight > l.ul_Capacity) return false;
  // A category index beyond the table is legal: such a voice is held to the total capacity only.
  if (e.ul_Category < l.ul_CategoryCount) {
    const SndVoiceCategory& c = l.a_Categories[e.ul_Category];
    if (c.ul_Used + e.ul_Weight > c.ul_Limit) return false;
  }
  return e.r_Audibility > SND_C_InaudibleLevel;
}

void Count(SndVoiceLimiter& l, const SndLimitedVoice& e, u32* total) {
  *total += e.ul_Weight;
  if (e.ul_Category < l.ul_CategoryCount) l.a_Categories[e.ul_Category].ul_Used += e.ul_Weight;
}

void ResetUsed(SndVoiceLimiter& l) {
  for (u32 i = 0; i < l.ul_CategoryCount; ++i) l.a_Categories[i].ul_Used = 0;
}

// Categories from the limits array (count records); false without memory.
bool MakeCategories(SndVoiceLimiter& l, const u32* limits, u32 count) {
  // Tests the old pointer, so the limiter must have been cleared before its first Init. If the
  // allocation fails, no categories remain.
  if (l.a_Categories) SND_fn_vFreeSnd(l.a_Categories);
  l.a_Categories = nullptr;
  l.ul_CategoryCount = 0;
  if (count == 0) return true;
  auto* c = static_cast<SndVoiceCategory*>(SND_fn_pvMallocSnd(count * sizeof(SndVoiceCategory)));
  if (!c) return false;
  // Without a limits array each category gets limit 0, which lets no voice of weight 1 in.
  for (u32 i = 0; i < count; ++i) c[i] = {limits ? limits[i] : 0, 0};
  l.a_Categories = c;
  l.ul_CategoryCount = count;
  return true;
}

}  // namespace

SndHandle SND_fn_hLimitedVoiceHandle(SndLimitedVoice* entry) {
  return entry ? static_cast<SndHandle>(plat::PtrToWord(entry)) : -1;
}

// Both 0 and -1 mean no entry. Any other word is taken as an address unchecked, so a handle must
// not be used once its entry is freed.
SndLimitedVoice* SND_fn_pstLimitedVoice(SndHandle handle) {
  if (handle == -1 || handle == 0) return nullptr;
  return plat::WordToPtr<SndLimitedVoice>(static_cast<u32>(handle));
}

void SndVoiceLimiter::Clear() { std::memset(this, 0, sizeof *this); }

i32 SndVoiceLimiter::Init(const SndVoiceDriverOps* ops, u32 capacity, const u32* limits,
                          u32 count) {
  if (!ops || !ops->Play || !ops->SetParams || !ops->Pause || !ops->Resume || !ops->Stop ||
      !ops->GetPosition || !ops->IsPlaying)
    return 0;
  if (!MakeCategories(*this, limits, count)) return 0;
  ul_Capacity = capacity;
  p_Ops = ops;
  b_Init = 1;
  return 1;
}

i32 SndVoiceLimiter::SetLimits(u32 capacity, const u32* limits, u32 count) {
  // Refused while entries exist, so the limits never change under voices already admitted.
  if (ul_Count != 0 || p_First) return 0;
  if (!MakeCategories(*this, limits, count)) return 0;
  ul_Capacity = capacity;
  return 1;
}

void SndVoiceLimiter::Release() {
  if (a_Categories) SND_fn_vFreeSnd(a_Categories);
  a_Categories = nullptr;
  ul_CategoryCount = 0;
}

void SndVoiceLimiter::Unlink(SndLimitedVoice* e) {
  // A new entry is zeroed and belongs to no list, so Insert can call this for new and listed
  // entries alike.
  if (e->p_List != this) return;
  if (e->p_Previous) e->p_Previous->p_Next = e->p_Next; else p_First = e->p_Next;
  if (e->p_Next) e->p_Next->p_Previous = e->p_Previous; else p_Last = e->p_Previous;
  e->p_Next = e->p_Previous = nullptr;
  e->p_List = nullptr;
  --ul_Count;
}

// Sorts by falling priority, then falling audibility, then newest first. At equal priority and
// audibility, an entry of age 8 goes ahead of one of age 7.
void SndVoiceLimiter::Insert(SndLimitedVoice* e) {
  Unlink(e);
  SndLimitedVoice* at = p_First;
  while (at) {
    if (at->l_Priority > e->l_Priority) { at = at->p_Next; continue; }
    if (at->l_Priority == e->l_Priority) {
      if (at->r_Audibility > e->r_Audibility) { at = at->p_Next; continue; }
      if (at->r_Audibility == e->r_Audibility && at->l_Age > e->l_Age) { at = at->p_Next; continue; }
    }
    break;
  }
  e->p_List = this;
  e->p_Next = at;
  e->p_Previous = at ? at->p_Previous : p_Last;
  if (e->p_Previous) e->p_Previous->p_Next = e; else p_First = e;
  if (at) at->p_Previous = e; else p_Last = e;
  ++ul_Count;
}

void SndVoiceLimiter::Free(SndLimitedVoice* e) {
  Unlink(e);
  SND_fn_vFreeSnd(e);
}

SndHandle SndVoiceLimiter::Play(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params,
                                i32 priority) {
  auto* e = static_cast<SndLimitedVoice*>(SND_fn_pvMallocSnd(sizeof(SndLimitedVoice)));
  if (!e) return -1;
  std::memset(e, 0, sizeof *e);
  e->h_Driver = -1;
  e->ul_Weight = static_cast<u32>(SND_fn_lGetVoiceCostTool(resource));
  e->r_Audibility = SND_fn_rGetNormeSxd(params);
  if (ul_Age > kAgeLimit) {
    // Ages are moved down before they outgrow a signed word: 0x0FFFFFFF becomes 0x07FFFFFF, and
    // the next sound gets 0x08000000, still the newest. Ages up to 0x08000000 all become 0.
    for (SndLimitedVoice* v = p_First; v; v = v->p_Next)
      v->l_Age = v->l_Age > static_cast<i32>(kAgeRebase) ? v->l_Age - static_cast<i32>(kAgeRebase) : 0;
    ul_Age = kAgeRebase;
  }
  e->l_Age = static_cast<i32>(ul_Age++);
  e->l_Priority = priority;
  e->p_Resource = resource;
  e->st_Params = *params;
  e->ul_Category = p_Ops && p_Ops->Category ? p_Ops->Category(resource) : 0;
  Insert(e);
  Arbitrate();
  // A sound that may not wait and got no voice ends here. If the driver refused it, the caller
  // gets -1; if it merely did not fit, the handle is returned and the next SetParams or IsPlaying
  // frees the entry and answers 0.
  if (e->h_Driver == -1 && !SND_fn_bCanBeVirtualTool(resource)) {
    if (e->b_Dropped) {
      Free(e);
      return -1;
    }
    e->b_Dropped = 1;
  }
  return SND_fn_hLimitedVoiceHandle(e);
}

// With capacity 2, weight 1 and playing voices A and B, a more important C makes the order C, A,
// B. The first pass counts C and A and stops B; the second starts C. Stopping first means the
// driver has given up B's voice before C asks for one.
void SndVoiceLimiter::Arbitrate() {
  if (!p_Ops) return;
  u32 total = 0;
  ResetUsed(*this);
  for (SndLimitedVoice* e = p_First; e; e = e->p_Next) {
    if (e->b_Dropped) continue;
    if (Fits(*this, *e, total)) {
      Count(*this, *e, &total);
    } else if (e->h_Driver != -1) {
      p_Ops->Stop(e->h_Driver);
      e->h_Driver = -1;
      if (!SND_fn_bCanBeVirtualTool(e->p_Resource)) e->b_Dropped = 1;
    }
  }
  total = 0;
  ResetUsed(*this);
  for (SndLimitedVoice* e = p_First; e; e = e->p_Next) {
    if (e->b_Dropped) continue;
    if (total + e->ul_Weight > ul_Capacity) break;
    bool full = e->ul_Category < ul_CategoryCount &&
                a_Categories[e->ul_Category].ul_Used + e->ul_Weight >
                    a_Categories[e->ul_Category].ul_Limit;
    if (full || e->r_Audibility <= SND_C_InaudibleLevel) continue;
    if (e->h_Driver == -1 && !e->b_Paused) {
      e->h_Driver = p_Ops->Play(e->p_Resource, &e->st_Params, e->l_Priority);
      // Marked as dropped so that later passes do not keep asking the driver for it.
      if (e->h_Driver == -1) e->b_Dropped = 1;
    }
    if (e->h_Driver != -1) Count(*this, *e, &total);
  }
}

i32 SndVoiceLimiter::SetParams(SndHandle handle, const SND_tdst_SndPar* params) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  if (!e) return 0;
  if (e->b_Dropped) {
    Free(e);
    return 0;
  }
  if (e->h_Driver != -1 && !p_Ops->SetParams(e->h_Driver, params)) {
    e->h_Driver = -1;
    Free(e);
    return 0;
  }
  e->st_Params = *params;
  e->r_Audibility = SND_fn_rGetNormeSxd(params);
  Insert(e);
  return 1;
}

i32 SndVoiceLimiter::IsPlaying(SndHandle handle) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  if (!e) return 0;
  if (e->b_Dropped) {
    Free(e);
    return 0;
  }
  // A waiting entry counts as playing, so its owner keeps the handle.
  if (e->h_Driver == -1) return 1;
  if (p_Ops->IsPlaying(e->h_Driver)) return 1;
  e->h_Driver = -1;
  Free(e);
  return 0;
}

void SndVoiceLimiter::Stop(SndHandle handle) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  if (!e) return;
  if (e->h_Driver != -1) p_Ops->Stop(e->h_Driver);
  Free(e);
}

void SndVoiceLimiter::Pause(SndHandle handle) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  if (!e) return;
  // The flag keeps Arbitrate from starting a waiting entry; a voice already held stays with the
  // driver, paused.
  e->b_Paused = 1;
  if (e->h_Driver != -1) p_Ops->Pause(e->h_Driver);
}

i32 SndVoiceLimiter::Resume(SndHandle handle) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  if (!e) return -1;
  e->b_Paused = 0;
  return e->h_Driver != -1 ? p_Ops->Resume(e->h_Driver) : -1;
}

SndReal SndVoiceLimiter::GetPosition(SndHandle handle) {
  SndLimitedVoice* e = SND_fn_pstLimitedVoice(handle);
  // A waiting entry has no position and reports -1.0, like an unknown handle.
  if (!e || e->h_Driver == -1) return -SND_C_One;
  return p_Ops->GetPosition(e->h_Driver);
}
