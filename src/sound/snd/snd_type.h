// Sound types: the engine's view of a family of game objects (callbacks for
// position, speed, orientation, state and loudness), the type's volume and
// the volumes of objects within it, each with an optional fade; and the
// volume variables a type may add to its sounds.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_thread.h"

struct SND_tdst_TypeCallbacks {
  void (*Position)(i32 object, float out[3]);
  void (*Speed)(i32 object, float out[3]);
  void (*ExtraFactors)(i32 object, SND_tdst_Event* event, float* pitch, float* pan, float* volume);
  i32 (*StateQuery)(i32 object, i32 kind);
  i32 (*Parameter)(i32 object, i32 index, i32 mode);
  i32 (*Filter)(i32 object, i32 microphone);
  void (*XAxis)(i32 object, float out[3]);
  void (*YAxis)(i32 object, float out[3]);
  void (*ZAxis)(i32 object, float out[3]);
};

struct SND_tdst_TypeExtraCallbacks {
  void (*ItemPosition)(i32 object, i32 item, float out[3]);
  void (*ItemSpeed)(i32 object, i32 item, float out[3]);
  i32 (*ObjectExists)(i32 object, i32 item);
  i32 l_WorldCoordinates;
};

using SND_tdpfn_TypeName = void (*)(i32 object, char* buffer, i32 length);
using SND_tdpfn_TypeRollOff = i32 (*)(i32 object, float out[4]);

struct SND_tdst_VolumeVariable {
  SndReal r_Value;  // dB
  SND_tdst_VolumeVariable* p_Next;
  SND_tdst_VolumeVariable* p_Prev;
  void* p_Owner;
};

// A volume with its fade: start, target, fading (0 none, 1 rising, 2
// falling or equal), timer (-2 none), duration, elapsed offset, curve.
struct SND_tdst_VolumeFade {
  SndReal r_Start;
  SndReal r_Target;
  i32 l_Fading;
  SndHandle h_Timer;
  SndReal r_Duration;
  SndReal r_Offset;
  i32 l_Curve;
};

struct SND_tdst_ObjectVolume {
  i32 l_Object;
  SND_tdst_VolumeFade st_Fade;
  SND_tdst_ObjectVolume* p_Next;
  SND_tdst_ObjectVolume* p_Prev;
  void* p_Owner;
};

struct SND_tdst_Type {
  SND_tdst_TypeCallbacks st_Callbacks;
  SND_tdst_TypeExtraCallbacks st_Extra;
  SND_tdst_VolumeVariable* p_Volume;
  SND_tdpfn_TypeName pfn_Name;
  SND_tdpfn_TypeRollOff pfn_RollOff;
  SND_tdst_Event* p_LastEvent;
  SND_tdst_VolumeFade st_Fade;
  SND_tdst_ObjectVolume* p_FirstObject;
  SND_tdst_ObjectVolume* p_LastObject;
  u32 ul_ObjectCount;
};

extern "C" {

i32 SND_fn_lCreateType(const SND_tdst_TypeCallbacks* callbacks, SND_tdst_VolumeVariable* volume);
void SND_fn_vSetTypeExtraCallbacks(i32 type, const SND_tdst_TypeExtraCallbacks* extra);
void SND_fn_vSetTypeNameCallback(i32 type, SND_tdpfn_TypeName callback);
void SND_fn_vSetTypeSoundParamCallback(i32 type, SND_tdpfn_TypeRollOff callback);
SND_tdst_VolumeVariable* SND_fn_pCreateVolume();
void SND_fn_vSetVolume(SND_tdst_VolumeVariable* volume, float db);
float SND_fn_fGetVolume(const SND_tdst_VolumeVariable* volume);
void SND_fn_vSetTypeVolume(i32 type, float db);
float SND_fn_fGetTypeVolume(i32 type);
void SND_fn_vSetObjectVolume(i32 object, i32 type, float db);
float SND_fn_fGetObjectVolume(i32 object, i32 type);

}  // extern "C"

// The type table (null for an index out of range) and its size.
SND_tdst_Type* SND_fn_pGetType(i32 type);
i32 SND_fn_lGetTypeCount();
// Current volumes along their fades (16.16 dB).
SndReal SND_fn_rGetCurrentTypeVolume(i32 type);
SndReal SND_fn_rGetCurrentObjectVolume(i32 type, i32 object);
// Fades of the Volume event: time in 16.16 seconds.
void SND_fn_vFadeTypeVolume(i32 type, SndReal target, SndReal time, i32 curve);
void SND_fn_vFadeObjectVolume(i32 type, i32 object, SndReal target, SndReal time, i32 curve);
// The object's entry of a type goes (object removal).
void SND_fn_vDeleteObjectVolume(i32 type, i32 object);
// Back to 0 dB without fade (stopping a type).
void SND_fn_vResetTypeVolume(i32 type);
// Engine stop: types, their entries and timers, and every volume variable.
void SND_fn_vFreeTypes();
