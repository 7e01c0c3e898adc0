// The game's sound types by category and the stop of one object's sounds.
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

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
