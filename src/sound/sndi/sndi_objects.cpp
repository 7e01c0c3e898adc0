// The game's sound types by category, the stop of one object's sounds, and
// where an object is and how fast it moves for the sound engine.
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

// Maps the three categories to engine sound types and reads an object's position and speed. The
// types start at -1 and have to be set before category calls can reach real ones. Both readers
// zero their output first, so an object without a matrix or dynamics yields zeros.
i32 SNDI_gl_TypeMusic = -1;
i32 SNDI_gl_TypeVoice = -1;
i32 SNDI_gl_TypeEffects = -1;

i32 SNDI_TypeOfCategory(i32 category) {
  if (category == 0) return SNDI_gl_TypeMusic;
  return category == 1 ? SNDI_gl_TypeVoice : SNDI_gl_TypeEffects;
}

void SNDI_StopObjectSounds(OBJ_tdst_GameObject* object, i32 category) {
  if (!SNDI_gb_SoundOn || SNDI_gb_SoundDisabled == 1) return;
  const i32 handle = object ? static_cast<i32>(plat::PtrToWord(object)) : -1;
  SND_fn_vStopObjectSounds(handle, SNDI_TypeOfCategory(category));
}

void SNDI_ObjectPosition(OBJ_tdst_GameObject* object, float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  if (!object || !object->pst_Matrix) return;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  out[0] = m->T.x;
  out[1] = m->T.y;
  out[2] = m->T.z;
}

void SNDI_ObjectSpeed(OBJ_tdst_GameObject* object, float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Body) return;
  const DYN_tdst_Dynamics* d = object->pst_Body->pst_Dyna.get();
  if (!d) return;
  // Speed is momentum times inverse mass: a momentum of 4 with an inverse mass of 0.5 gives 2.
  out[0] = d->f_InvMass * d->st_Momentum.x;
  out[1] = d->f_InvMass * d->st_Momentum.y;
  out[2] = d->f_InvMass * d->st_Momentum.z;
}
