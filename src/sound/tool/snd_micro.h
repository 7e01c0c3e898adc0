// The tool layer's microphones and the conversion of public sound
// parameters into the private ones a voice applies: pitch with doppler,
// volume with distance, and a pan, a pan with Dolby, or a surround angle.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/tool/snd_params.h"

struct SND_tdst_ToolMicro {
  SND_tdst_Vector st_Position;
  SND_tdst_Vector st_Speed;
  SND_tdst_Vector st_Third;   // orientation of pan, Dolby and surround angle
  SND_tdst_Vector st_Fourth;
  i32 b_Undefined;            // 1 while no record has been given
  SND_tdst_ToolMicro* p_Next;
  SND_tdst_ToolMicro* p_Previous;
  void* p_List;
};

// Empty list, total 0; answers 1.
u8 SND_fn_bInitToolMicros();
// A new microphone at the end of the list (defined when a record is given).
SND_tdst_ToolMicro* SND_fn_pstCreateToolMicro(const SND_tdst_MicroRecord* record);
// Copies the record; the microphone becomes defined. Unknown ones are ignored.
void SND_fn_vUpdateToolMicro(SND_tdst_ToolMicro* micro, const SND_tdst_MicroRecord* record);
void SND_fn_vDeleteToolMicro(SND_tdst_ToolMicro* micro);
i32 SND_fn_lGetToolMicroTotal();
SND_tdst_ToolMicro* SND_fn_pstFirstToolMicro();

// Fraction of a full turn of a position around the first microphone, from
// its third vector towards its fourth.
float SND_fn_fSurroundAngle(const SND_tdst_Vector* position, const SND_tdst_ToolMicro* micro);
// The table's fraction of a turn for the arctangent of x, with x's sign.
float SND_fn_fArcTanFraction(float x);

struct SND_tdst_ToolRes;

extern "C" {

void SND_fn_vSndParToPrivSndPar(const SND_tdst_SndPar* pub, SND_tdst_PrivSndPar* priv, i32 mode);
void SND_fn_vBestConvertionForSndParToPrivSndPar(const SND_tdst_SndPar* pub, SND_tdst_PrivSndPar* priv, i32 mode,
                                                 const SND_tdst_ToolRes* resource);
// Audibility: the volume at which the best-placed microphone hears the sound.
SndReal SND_fn_rGetNormeSxd(const SND_tdst_SndPar* pub);

}  // extern "C"
