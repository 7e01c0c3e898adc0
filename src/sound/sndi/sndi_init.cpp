// The game's side of starting and stopping the sound engine: the start
// parameters, the microphone fed by the listener, the volume variables, the
// four sound types with the callbacks through which the engine asks about
// game objects, the data directories, the language and the project.
#include <bit>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/col/col_report.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "platform/crt.h"
#include "platform/p32.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"

u8 SNDI_gb_SoundOn = 0;
u8 SNDI_gb_SoundDisabled = 0;
u8 SNDI_gb_EditorIdHandles = 0;

SND_tdst_VolumeVariable* SNDI_gp_VolumeMusic = nullptr;
SND_tdst_VolumeVariable* SNDI_gp_VolumeVoice = nullptr;
SND_tdst_VolumeVariable* SNDI_gp_VolumeEffects = nullptr;
i32 SNDI_gl_TypeMusic2 = -1;
SndHandle SNDI_gh_Micro = -1;

namespace {

// At file scope, so the address handed to SND_fn_bInitSound outlives SNDI_Init.
SND_tdst_InitParams g_initParams{};

void Zero(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void Put(float out[3], const MATH_tdst_Vector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The engine knows game objects only as 32-bit words, with -1 for none. The cast to unsigned keeps
// words with the top bit set from being treated as negative.
OBJ_tdst_GameObject* Obj(i32 object) {
  return object == -1 ? nullptr : plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(object));
}

// Null without an object or a matrix; the axis callbacks then report a zero vector.
MATH_tdst_Matrix* Matrix(i32 object) {
  OBJ_tdst_GameObject* o = Obj(object);
  return o && o->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(o) : nullptr;
}

// Only extended objects with a behaviour can have a sound record. The behaviour keeps ownership,
// and the result may still be null.
OBJ_tdst_SoundData* SoundParam(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Behaviour) return nullptr;
  return o->pst_Behaviour->pst_Sound.get();
}

void ZeroVector(i32, float out[3]) { Zero(out); }

void ObjectPosition(i32 object, float out[3]) { SNDI_ObjectPosition(Obj(object), out); }
void ObjectSpeed(i32 object, float out[3]) { SNDI_ObjectSpeed(Obj(object), out); }

void ObjectXAxis(i32 object, float out[3]) {
  MATH_tdst_Matrix* m = Matrix(object);
  if (m) Put(out, m->I);
  else Zero(out);
}
void ObjectYAxis(i32 object, float out[3]) {
  MATH_tdst_Matrix* m = Matrix(object);
  if (m) Put(out, m->J);
  else Zero(out);
}
void ObjectZAxis(i32 object, float out[3]) {
  MATH_tdst_Matrix* m = Matrix(object);
  if (m) Put(out, m->K);
  else Zero(out);
}

// The sound types created below share this callback, so one pitch fade bends them together. An
// output pointer may be null when that factor is not wanted.
void ExtraFactors(i32, SND_tdst_Event*, float* pitch, float* pan, float* volume) {
  if (pitch) *pitch = SNDI_GetExtraPitch();
  if (pan) *pan = 1.0f;
  if (volume) *volume = 1.0f;
}

i32 NoState(i32, i32) { return 0; }

// Query 0 gives the material the object touches, query 1 the last value in its sound record; other
// queries give 0.
i32 ObjectState(i32 object, i32 query) {
  OBJ_tdst_GameObject* o = Obj(object);
  if (!o) return 0;
  if (query == 0) {
    // The masks are tried in this order and the first non-zero material wins: if 64 yields 0 and
    // 128 yields 5, the result is 5 and the third mask is not tried.
    for (u32 mask : {64u, 128u, 0x100000u}) {
      const u8 material = COL_GetContactSoundMaterial(o, WOR_gpst_CurrentWorld, mask);
      if (material) return material;
    }
    return 0;
  }
  if (query == 1) {
    OBJ_tdst_SoundData* s = SoundParam(o);
    return s ? static_cast<i32>(s->ul_Last) : 0;
  }
  return 0;
}

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Gives the engine whole numbers in fixed ranges: 0 to 20 for indexes 0 and 1, 0 to 100 for 2 and
// 3. Whatever cannot be measured, such as a missing object, recorder or modifier, reads as 0.
i32 ObjectParameter(i32 object, i32 index, i32) {
  OBJ_tdst_GameObject* o = Obj(object);
  if (!o) return 0;
  switch (index) {
    case 0:
      return Clamp(static_cast<i32>(MDF_SoftBody_GetMeanStretch(o)), 0, 20);
    case 1: {
      float s[3];
      SNDI_ObjectSpeed(o, s);
      // The length of the speed vector, rounded to nearest: (3, 4, 0) gives 5, while (30, 40, 0)
      // gives 50 and is cut to 20.
      return Clamp(static_cast<i32>(std::lround(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]))), 0, 20);
    }
    case 2:
      if (!VCR_gpst_Recorder) return 0;
      // The product is truncated, then limited: a rewind speed of 1.5 gives 75, and from 2.0
      // upwards it stays at 100.
      return Clamp(static_cast<i32>(VCR_gpst_Recorder->f_RewindSpeed * 50.0f), 0, 100);
    case 3: {
      MDF_tdst_Modifier* m = MDF_FindType31(o);
      if (!m) return 0;
      const u32 maximum = MDF_Type31_GetMaximum(m);
      // Guards the division below.
      if (maximum == 0) return 0;
      // A percentage rounded down: 3 enabled out of 8 gives 37.
      const u32 v = MDF_Type31_CountEnabled(m) * 100u / maximum;
      return v > 100u ? 100 : static_cast<i32>(v);
    }
    default:
      return 0;
  }
}

// The main and the special actor pass whatever world they are in. Only the effects type installs
// this filter.
i32 ObjectFilter(i32 object, i32) {
  OBJ_tdst_GameObject* o = Obj(object);
  if (o && (o == OBJ_gpst_MainActor || o == OBJ_gpst_SpecialActor)) return 1;
  // Any other object by the key of its world (an object of no world: none
  // that a list can hold).
  return WOR_IsSoundAllowed(o && o->pst_World ? o->pst_World->ul_Key : 0xFFFFFFFFu);
}

// A null buffer or a length of 0 or less leaves everything untouched.
void CopyName(char* buffer, i32 length, const char* name) {
  if (!buffer || length <= 0) return;
  const size_t n = std::strlen(name) + 1;
  std::memcpy(buffer, name, n < static_cast<size_t>(length) ? n : static_cast<size_t>(length));
}
void MusicName(i32, char* buffer, i32 length) { CopyName(buffer, length, "music ???"); }
void VoiceName(i32 object, char* buffer, i32 length) {
  CopyName(buffer, length, object == -1 ? "Ghost Object" : "Lips:");
}
void EffectsName(i32 object, char* buffer, i32 length) {
  CopyName(buffer, length, object == -1 ? "Ghost Object" : "Perso:");
}

// Returns 0 with out untouched when the object brings no values of its own, which is also the case
// when bit 0 of the key is set. On 1, all four values are filled.
i32 ObjectRollOff(i32 object, float out[4]) {
  OBJ_tdst_SoundData* s = SoundParam(Obj(object));
  if (!s) return 0;
  const u32 flags = static_cast<u32>(s->l_Key);
  if (flags & 1u) return 0;
  out[2] = s->f_Value1;
  out[3] = s->f_Value2;
  // These words hold the bit pattern of a float, so they are reinterpreted, not converted:
  // 0x3F800000 becomes 1.0. Bit 1 of the key replaces the second one with -1.
  out[0] = std::bit_cast<float>(s->ul_Word1);
  out[1] = (flags & 2u) ? -1.0f : std::bit_cast<float>(s->ul_Word2);
  return 1;
}

void ItemPosition(i32 object, i32 item, float out[3]) {
  if (!out) return;
  // Cleared first, so each early return below, and an item other than 1 or 2, reports (0, 0, 0).
  Zero(out);
  OBJ_tdst_GameObject* o = Obj(object);
  if (!o) return;
  if (item == 1) {
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Behaviour) return;
    MDF_tdst_Modifier* m = MDF_FindModifier(o, 15, true, 0);
    if (!m) return;
    MATH_tdst_Vector v{0, 0, 0};
    MDF_SoundVolume_GetCentre(static_cast<const MDF_tdst_SoundVolume*>(MDF_GetModifierData(m)), &v);
    Put(out, v);
  } else if (item == 2) {
    MATH_tdst_Vector v{0, 0, 0};
    OBJ_SoundSlots_GetOffset(o, &v);
    Put(out, v);
  }
}

i32 ObjectExists(i32, i32) { return 1; }
void ItemSpeed(i32, i32, float out[3]) { Zero(out); }

// l_WorldCoordinates is 0 here, whereas a type without this table gets the engine's default of 1.
const SND_tdst_TypeExtraCallbacks kExtra{ItemPosition, ItemSpeed, ObjectExists, 0};

// The four listener callbacks ignore their argument, as there is one listener. Its instance has to
// exist whenever the engine may call them.
void ListenerPosition(i32, float out[3]) { CSoundListener::GetInstance()->GetPosition(out); }
void ListenerSpeed(i32, float out[3]) { CSoundListener::GetInstance()->GetSpeed(out); }
void ListenerUp(i32, float out[3]) { CSoundListener::GetInstance()->GetUp(out); }
void ListenerFront(i32, float out[3]) { CSoundListener::GetInstance()->GetFront(out); }

// Several text languages can share a sound language, as 1 and 6 do; an index not listed falls back
// to English.
const char* LanguageName(i32 text) {
  switch (text) {
    case 1: case 6: return "french";
    case 2: case 7: return "spanish";
    case 3: return "italian";
    case 4: return "german";
    default: return "english";
  }
}

// The type is created first because the setters address it by index. A null rollOff leaves the
// type without that callback.
i32 MakeType(const SND_tdst_TypeCallbacks& c, SND_tdst_VolumeVariable* volume, SND_tdpfn_TypeName name,
             SND_tdpfn_TypeRollOff rollOff) {
  const i32 type = SND_fn_lCreateType(&c, volume);
  SND_fn_vSetTypeNameCallback(type, name);
  if (rollOff) SND_fn_vSetTypeSoundParamCallback(type, rollOff);
  SND_fn_vSetTypeExtraCallbacks(type, &kExtra);
  return type;
}

}  // namespace

const char* SNDI_LanguageOfText(i32 textLanguage) { return LanguageName(textLanguage); }

// The volume variables come first, since each type stores a pointer to one. Null callbacks are
// replaced by the defaults of SND_fn_lCreateType, so the music types report zero axes and pass the
// filter.
void SNDI_CreateTypes() {
  SNDI_gp_VolumeVoice = SND_fn_pCreateVolume();
  SNDI_gp_VolumeEffects = SND_fn_pCreateVolume();
  SNDI_gp_VolumeMusic = SND_fn_pCreateVolume();
  const SND_tdst_TypeCallbacks music{ZeroVector, ZeroVector, ExtraFactors, NoState, ObjectParameter,
                                     nullptr,    nullptr,    nullptr,      nullptr};
  const SND_tdst_TypeCallbacks voices{ObjectPosition, ObjectSpeed, ExtraFactors, ObjectState, ObjectParameter,
                                      nullptr,        ObjectXAxis, ObjectYAxis,  ObjectZAxis};
  const SND_tdst_TypeCallbacks music2{ZeroVector, ZeroVector, ExtraFactors, NoState, nullptr,
                                      nullptr,    nullptr,    nullptr,      nullptr};
  const SND_tdst_TypeCallbacks effects{ObjectPosition,  ObjectSpeed,  ExtraFactors, ObjectState, ObjectParameter,
                                       ObjectFilter,    ObjectXAxis,  ObjectYAxis,  ObjectZAxis};
  SNDI_gl_TypeMusic = MakeType(music, SNDI_gp_VolumeMusic, MusicName, nullptr);
  SNDI_gl_TypeVoice = MakeType(voices, SNDI_gp_VolumeVoice, VoiceName, ObjectRollOff);
  // Shares the variable of the effects, so a change to the effects volume reaches this type as
  // well.
  SNDI_gl_TypeMusic2 = MakeType(music2, SNDI_gp_VolumeEffects, MusicName, nullptr);
  SNDI_gl_TypeEffects = MakeType(effects, SNDI_gp_VolumeEffects, EffectsName, ObjectRollOff);
}

// Does nothing when sound is disabled or already on. If the engine does not start, it returns
// before creating anything, and SNDI_gb_SoundOn stays 0.
void SNDI_Init() {
  if (SNDI_gb_SoundDisabled == 1 || SNDI_gb_SoundOn) return;
  g_initParams = SND_tdst_InitParams{APP_gh_Instance, APP_gh_MainWindow, "Sound/"};
  if (SND_fn_bInitSound(&g_initParams) != 1) return;
  // Has to be set before SNDI_SetLanguage below, which returns at once while sound is off.
  SNDI_gb_SoundOn = 1;
  // The microphone callbacks go through this instance, so it is created before they are
  // registered.
  CSoundListener::Create();
  const SND_tdst_MicroCallbacks micro{ListenerPosition, ListenerSpeed, ListenerUp, ListenerFront};
  SND_fn_vSetMicroCallbacks(&micro);
  SNDI_gh_Micro = SND_fn_hCreateMicro();
  SNDI_CreateTypes();
  SND_fn_vSetMasterDirectory("sound/");
  SNDI_SetLanguage();
  // A project that fails to load turns sound off again, but the managers are still created.
  if (SND_fn_bInitProject("gamesnd") != 1) SNDI_gb_SoundOn = 0;
  CMusicManager::Create();
  OBJ_SoundSlots_Create();
  CVoiceManager::Create();
  // Set last, so the SNDI_SetLanguage call above chose the language without trying to reload a
  // bank set.
  SNDI_gb_EditorIdHandles = 1;
}

// The engine stops before the listener is destroyed, because its microphone callbacks reach into
// the listener.
void SNDI_Shutdown() {
  SND_fn_vDesInitSound();
  // No sound call may reach the stopped engine.
  SNDI_gb_SoundOn = 0;
  // The engine freed the volume variables with its types.
  SNDI_gp_VolumeMusic = SNDI_gp_VolumeVoice = SNDI_gp_VolumeEffects = nullptr;
  CSoundListener::Destroy();
  CMusicManager::Destroy();
  OBJ_SoundSlots_Destroy();
  CVoiceManager::Destroy();
  // The sound data packages, opened by the engine's first read.
  SND_fn_vClosePackagesSnd();
}

// Playing sounds are stopped first. The current bank set is then unloaded under the old language
// and loaded again under the new one; the order matters, as the language changes between the two
// steps.
void SNDI_SetLanguage() {
  if (!SNDI_gb_SoundOn || SNDI_gb_SoundDisabled == 1) return;
  SNDI_StopAll();
  // False during start-up and while no bank set is current, which the key 0xFFFFFFFF marks; then
  // only the language changes.
  const bool reload = SNDI_gb_EditorIdHandles && WOR_gul_CurrentBankSet != 0xFFFFFFFFu;
  char name[16];
  if (reload) {
    // The bank set is named by its key in hex, so 0x1A2B gives "0x00001a2b". Ten characters and
    // the terminator fit the buffer.
    plat::Format(name, sizeof(name), "0x%08x", WOR_gul_CurrentBankSet);
    SND_fn_bUnloadBankSetAndWait(name);
  }
  SND_fn_vSetCurrentLanguage(LanguageName(TEXT_GetLanguage()));
  if (reload) {
    SND_fn_bLoadBankSetAndWait("chglang");
    SND_fn_pUnloadBankSet("chglang", 1);
    SND_fn_pLoadBankSet(name, 1);
    SND_fn_vApplyBankSets();
  }
}

void SNDI_FreeSoundParam(OBJ_tdst_SoundData** slot) {
  // Since the slot is nulled after the free, a second call on it ends here.
  if (!slot || !*slot) return;
  MEM_Free(*slot);
  *slot = nullptr;
}
