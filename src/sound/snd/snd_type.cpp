/*
 * Keeps the table of sound types and works out how loud a type, or one object within it, is at a
 * given moment. Volumes are held as 16.16 dB and share one fade record, whose target is also the
 * steady value when no fade runs. An object has a list entry only while its volume differs from 0
 * dB or is fading, so a missing entry reads as 0 dB. Fades advance only when read: the read that
 * finds the time used up ends the fade and releases its timer. The functions after the extern "C"
 * block take no engine lock themselves.
 */
#include "sound/snd/snd_type.h"

#include <cstring>

#include "sound/sndi/sndi.h"
#include "sound/snd/snd_system.h"

namespace {

// Grown by one element per created type, so the array can move and a type is best kept as an
// index.
SND_tdst_Type* g_pTypes = nullptr;
i32 g_lTypeCount = 0;
SND_tdst_VolumeVariable* g_pFirstVolume = nullptr;
u32 g_ulVolumeCount = 0;

// Holds the engine's critical section for a scope, so the early returns in the functions below
// also release it.
struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sound3d"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

void ZeroVector(i32, float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void ExtraOnes(i32, SND_tdst_Event*, float* pitch, float* pan, float* volume) {
  if (pitch) *pitch = 1.0f;
  if (pan) *pan = 1.0f;
  if (volume) *volume = 1.0f;
}
i32 StateZero(i32, i32) { return 0; }
i32 ParameterZero(i32, i32, i32) { return 0; }
i32 FilterOne(i32, i32) { return 1; }
void ItemZero(i32, i32, float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
i32 ExistsOne(i32, i32) { return 1; }

constexpr SND_tdst_TypeExtraCallbacks kDefaultExtra = {ItemZero, ItemZero, ExistsOne, 1};

// Fixed point with 16 fraction bits: -6.5 dB becomes -425984, and ToFloat gives -6.5 back.
SndReal FromFloat(float db) { return static_cast<SndReal>(static_cast<double>(db) * 65536.0); }
float ToFloat(SndReal r) { return static_cast<float>(r) / 65536.0f; }

// Leaves r_Start and r_Target alone, so the volume then rests at the target. Calling it with no
// fade running is harmless, because the timer is destroyed only when there is one.
void StopFade(SND_tdst_VolumeFade* f) {
  if (f->h_Timer != SND_C_NoTimer) SND_fn_vDestroyTimer(f->h_Timer);
  f->h_Timer = SND_C_NoTimer;
  f->l_Fading = 0;
  f->r_Duration = 0;
  f->r_Offset = 0;
}

// The volume along its fade; a fade that has run its time ends here.
SndReal Current(SND_tdst_VolumeFade* f, bool* ended) {
  *ended = false;
  if (!f->l_Fading) return f->r_Target;
  // Elapsed time and duration share a unit, so their quotient is the fraction done: 0.5 s of a 2 s
  // fade gives 0.25, which the curve then maps between start and target.
  const SndReal e = SND_fn_rGetCurrentTime(f->h_Timer) + f->r_Offset;
  if (e < f->r_Duration) {
    const SndReal t = SND_fn_rDivRealRealQuickSnd(e, f->r_Duration);
    return SND_fn_rVolumeInterpolation(t, f->l_Curve, f->r_Start, f->r_Target);
  }
  StopFade(f);
  f->r_Start = f->r_Target;
  *ended = true;
  return f->r_Target;
}

SND_tdst_ObjectVolume* FindObject(SND_tdst_Type* t, i32 object) {
  for (SND_tdst_ObjectVolume* o = t->p_FirstObject; o; o = o->p_Next)
    if (o->l_Object == object) return o;
  return nullptr;
}

// Frees the entry, so the caller's pointer is dead afterwards. The fade is stopped first because
// the entry holds the only handle of its timer.
void RemoveObject(SND_tdst_Type* t, SND_tdst_ObjectVolume* o) {
  StopFade(&o->st_Fade);
  if (o->p_Prev) o->p_Prev->p_Next = o->p_Next;
  else t->p_FirstObject = o->p_Next;
  if (o->p_Next) o->p_Next->p_Prev = o->p_Prev;
  else t->p_LastObject = o->p_Prev;
  --t->ul_ObjectCount;
  SND_fn_vFreeSnd(o);
}

// Appends an entry at 0 dB, or returns null when memory runs out. It does not look for an existing
// entry; callers search with FindObject first to keep one per object.
SND_tdst_ObjectVolume* AddObject(SND_tdst_Type* t, i32 object) {
  auto* o = static_cast<SND_tdst_ObjectVolume*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_ObjectVolume)));
  if (!o) return nullptr;
  std::memset(o, 0, sizeof *o);
  o->l_Object = object;
  // The zero fill is not enough here: 0 is not the "no timer" mark, and StopFade would destroy
  // timer 0.
  o->st_Fade.h_Timer = SND_C_NoTimer;
  o->p_Owner = t;
  o->p_Prev = t->p_LastObject;
  if (t->p_LastObject) t->p_LastObject->p_Next = o;
  else t->p_FirstObject = o;
  t->p_LastObject = o;
  ++t->ul_ObjectCount;
  return o;
}

// Setting 0 dB removes the entry instead of storing it, which keeps the list down to objects that
// need one.
void SetObjectAtOnce(SND_tdst_Type* t, i32 object, SndReal value) {
  SND_tdst_ObjectVolume* o = FindObject(t, object);
  if (value == 0) {
    if (o) RemoveObject(t, o);
    return;
  }
  if (!o) o = AddObject(t, object);
  if (!o) {
    SND_fn_vDisplayError(SND_E_AllocData, "Cannot change volume for object, out of memory.");
    return;
  }
  StopFade(&o->st_Fade);
  o->st_Fade.r_Start = o->st_Fade.r_Target = value;
}

// Overwrites the timer handle, so a fade already running must be stopped before this is called or
// its timer would be lost.
void StartFade(SND_tdst_VolumeFade* f, SndReal start, SndReal target, SndReal time, i32 curve) {
  f->r_Start = start;
  f->r_Target = target;
  f->r_Duration = time;
  f->r_Offset = 0;
  f->l_Curve = curve;
  f->l_Fading = start < target ? 1 : 2;
  f->h_Timer = SND_fn_lCreateTimer();
}

}  // namespace

// The pointer goes into the growing array and may dangle once another type is created.
SND_tdst_Type* SND_fn_pGetType(i32 type) { return type >= 0 && type < g_lTypeCount ? &g_pTypes[type] : nullptr; }
i32 SND_fn_lGetTypeCount() { return g_lTypeCount; }

extern "C" {

// Copies the callbacks, so the caller's struct may be a local, and fills null ones with neutral
// defaults: zero vectors, factors of 1, state and parameter 0, filter 1. The engine can then call
// them without null checks.
i32 SND_fn_lCreateType(const SND_tdst_TypeCallbacks* callbacks, SND_tdst_VolumeVariable* volume) {
  EngineLock lock;
  const u32 size = static_cast<u32>(g_lTypeCount + 1) * sizeof(SND_tdst_Type);
  g_pTypes = static_cast<SND_tdst_Type*>(g_pTypes ? SND_fn_pvReAllocSnd(g_pTypes, size) : SND_fn_pvMallocSnd(size));
  SND_tdst_Type& t = g_pTypes[g_lTypeCount];
  std::memset(&t, 0, sizeof t);
  SND_tdst_TypeCallbacks c = callbacks ? *callbacks : SND_tdst_TypeCallbacks{};
  if (!c.Position) c.Position = ZeroVector;
  if (!c.Speed) c.Speed = ZeroVector;
  if (!c.ExtraFactors) c.ExtraFactors = ExtraOnes;
  if (!c.StateQuery) c.StateQuery = StateZero;
  if (!c.Parameter) c.Parameter = ParameterZero;
  if (!c.Filter) c.Filter = FilterOne;
  if (!c.XAxis) c.XAxis = ZeroVector;
  if (!c.YAxis) c.YAxis = ZeroVector;
  if (!c.ZAxis) c.ZAxis = ZeroVector;
  t.st_Callbacks = c;
  t.st_Extra = kDefaultExtra;
  t.p_Volume = volume;
  t.st_Fade.h_Timer = SND_C_NoTimer;
  // The count rises only after the element is filled in; its old value is the new type's index.
  return g_lTypeCount++;
}

void SND_fn_vSetTypeExtraCallbacks(i32 type, const SND_tdst_TypeExtraCallbacks* extra) {
  EngineLock lock;
  if (SND_tdst_Type* t = SND_fn_pGetType(type))
    if (extra) t->st_Extra = *extra;
}

void SND_fn_vSetTypeNameCallback(i32 type, SND_tdpfn_TypeName callback) {
  if (type > 0 && type < g_lTypeCount) g_pTypes[type].pfn_Name = callback;
}

void SND_fn_vSetTypeSoundParamCallback(i32 type, SND_tdpfn_TypeRollOff callback) {
  if (type > 0 && type < g_lTypeCount) g_pTypes[type].pfn_RollOff = callback;
}

// Puts a variable at 0 dB at the head of the list. The list owns it until SND_fn_vFreeTypes.
SND_tdst_VolumeVariable* SND_fn_pCreateVolume() {
  EngineLock lock;
  auto* v = static_cast<SND_tdst_VolumeVariable*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_VolumeVariable)));
  v->r_Value = 0;
  v->p_Prev = nullptr;
  v->p_Next = g_pFirstVolume;
  if (g_pFirstVolume) g_pFirstVolume->p_Prev = v;
  g_pFirstVolume = v;
  v->p_Owner = &g_pFirstVolume;
  ++g_ulVolumeCount;
  return v;
}

void SND_fn_vSetVolume(SND_tdst_VolumeVariable* volume, float db) {
  EngineLock lock;
  if (!volume) return;
  volume->r_Value = FromFloat(db);
  SND_fn_vSynchroSound();
}

float SND_fn_fGetVolume(const SND_tdst_VolumeVariable* volume) { return volume ? ToFloat(volume->r_Value) : 0.0f; }

void SND_fn_vSetTypeVolume(i32 type, float db) {
  EngineLock lock;
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  const SndReal v = FromFloat(db);
  // A running fade must end here, otherwise the next read would still interpolate and hide the new
  // value.
  StopFade(&t->st_Fade);
  t->st_Fade.r_Start = t->st_Fade.r_Target = v;
  SND_fn_vSynchroSound();
}

// Reports the target, not the point reached: during a fade from 0 to -12 dB it already returns
// -12.
float SND_fn_fGetTypeVolume(i32 type) {
  EngineLock lock;
  SND_tdst_Type* t = SND_fn_pGetType(type);
  return t ? ToFloat(t->st_Fade.r_Target) : 0.0f;
}

void SND_fn_vSetObjectVolume(i32 object, i32 type, float db) {
  EngineLock lock;
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  SetObjectAtOnce(t, object, FromFloat(db));
  SND_fn_vSynchroSound();
}

float SND_fn_fGetObjectVolume(i32 object, i32 type) {
  EngineLock lock;
  SND_tdst_Type* t = SND_fn_pGetType(type);
  SND_tdst_ObjectVolume* o = t ? FindObject(t, object) : nullptr;
  return o ? ToFloat(o->st_Fade.r_Target) : 0.0f;
}

}  // extern "C"

SndReal SND_fn_rGetCurrentTypeVolume(i32 type) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return 0;
  bool ended;
  return Current(&t->st_Fade, &ended);
}

SndReal SND_fn_rGetCurrentObjectVolume(i32 type, i32 object) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  SND_tdst_ObjectVolume* o = t ? FindObject(t, object) : nullptr;
  if (!o) return 0;
  bool ended;
  const SndReal v = Current(&o->st_Fade, &ended);
  // A fade that has arrived at 0 dB leaves an entry that says nothing more, so it is freed. This
  // read can therefore invalidate entry pointers held by the caller; v was taken beforehand.
  if (ended && o->st_Fade.r_Target == 0) RemoveObject(t, o);
  return v;
}

void SND_fn_vFadeTypeVolume(i32 type, SndReal target, SndReal time, i32 curve) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  SND_tdst_VolumeFade& f = t->st_Fade;
  // Zero time is handled apart, without creating a timer.
  if (time == 0) {
    StopFade(&f);
    f.r_Start = f.r_Target = target;
    return;
  }
  bool ended;
  const bool running = f.l_Fading != 0;
  const SndReal v = Current(&f, &ended);
  SndReal start = f.r_Target;
  // A fade cut short hands over its present value, so the volume does not jump: if 0 to -20 dB has
  // reached -8, the new fade starts at -8. Otherwise the old target is the start.
  if (running && !ended) {
    StopFade(&f);
    start = v;
  }
  StartFade(&f, start, target, time, curve);
}

void SND_fn_vFadeObjectVolume(i32 type, i32 object, SndReal target, SndReal time, i32 curve) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  if (time == 0) {
    SetObjectAtOnce(t, object, target);
    return;
  }
  // Must come before FindObject, since this read may free the entry. With no entry it yields 0,
  // the right start for a new one.
  const SndReal v = SND_fn_rGetCurrentObjectVolume(type, object);
  SND_tdst_ObjectVolume* o = FindObject(t, object);
  // An entry already heading for this target is put there at once, even in mid-fade; for target 0
  // that removes it.
  if (o && o->st_Fade.r_Target == target) {
    SetObjectAtOnce(t, object, target);
    return;
  }
  if (o) StopFade(&o->st_Fade);
  else o = AddObject(t, object);
  if (!o) {
    SND_fn_vDisplayError(SND_E_AllocData,
                         "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory.");
    return;
  }
  StartFade(&o->st_Fade, v, target, time, curve);
}

void SND_fn_vDeleteObjectVolume(i32 type, i32 object) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  if (SND_tdst_ObjectVolume* o = FindObject(t, object)) RemoveObject(t, o);
}

// Touches the type's own volume only; entries of its objects keep theirs.
void SND_fn_vResetTypeVolume(i32 type) {
  SND_tdst_Type* t = SND_fn_pGetType(type);
  if (!t) return;
  StopFade(&t->st_Fade);
  t->st_Fade.r_Start = t->st_Fade.r_Target = 0;
}

// Object entries go before the table, because only the types point to them. Pointers to volume
// variables held elsewhere are dead after this call.
void SND_fn_vFreeTypes() {
  for (i32 i = 0; i < g_lTypeCount; ++i) {
    SND_tdst_Type& t = g_pTypes[i];
    StopFade(&t.st_Fade);
    while (t.p_FirstObject) RemoveObject(&t, t.p_FirstObject);
  }
  SND_fn_vFreeSnd(g_pTypes);
  g_pTypes = nullptr;
  g_lTypeCount = 0;
  while (SND_tdst_VolumeVariable* v = g_pFirstVolume) {
    g_pFirstVolume = v->p_Next;
    SND_fn_vFreeSnd(v);
  }
  g_ulVolumeCount = 0;
}
