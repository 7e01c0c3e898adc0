// The sound engine's arithmetic: signed 16.16 fixed point ("reals"), vector
// helpers, decibel and gain conversions, the twelve fade curves, the
// distance roll-off law, doppler pitch, stereo pan and the matrix-surround
// coefficients. Per-sound work runs on integers and tables only.
#pragma once
#include "platform/types.h"

using SndReal = i32;      // 16.16, 1.0 = 0x10000
using SndRealTwin = u32;  // two 8.8 numbers: A high, B low

constexpr SndReal SND_C_One = 0x10000;
constexpr SndReal SND_C_MinVolume = static_cast<SndReal>(0xFFA00000u);  // -96 dB: silence
constexpr SndReal SND_C_RollOffOff = -1;       // raw -1: value disabled
constexpr SndReal SND_C_RollOffDefault = -2;   // raw -2: take the default

inline constexpr SndReal SND_RealFromInt(i32 v) { return static_cast<SndReal>(static_cast<u32>(v) << 16); }
inline double SND_RealToDouble(SndReal r) { return r / 65536.0; }
SndReal SND_RealFromDouble(double v);

struct SND_tdst_Vector {
  SndReal x, y, z;
};

struct SND_tdst_RollOff {
  SndReal r_DistSatur;
  SndReal r_Limit;
  SndReal r_Transit;
  SndReal r_Inaudible;
};
static_assert(sizeof(SND_tdst_RollOff) == 16);

extern "C" {

// Fixed point.
SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b);
SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b);
SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b);
SndReal SND_fn_rDivRealRealQuickSnd(SndReal a, SndReal b);
SndReal SND_fn_rAbsRealSnd(SndReal a);
void SND_fn_vSndRealTwinToSndReal(SndRealTwin twin, SndReal* a, SndReal* b);
SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal a, SndReal b);

// Vectors.
SndReal SND_fn_rNormeVectorSnd(const SND_tdst_Vector* v);
SndReal SND_fn_rPseudoNormeVectorSnd(const SND_tdst_Vector* v);
SndReal SND_fn_rPseudoNormeRealSnd(SndReal x, SndReal y, SndReal z);
SndReal SND_fn_rScalaireVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b);
SndReal SND_fn_rPseudoScalaireNormeVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b);
void SND_fn_vProduitVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b, SND_tdst_Vector* out);

// Roll-off.
void SND_fn_vSetDefaultRollOff(const SND_tdst_RollOff* rollOff);
void SND_fn_vGetDefaultRollOff(SND_tdst_RollOff* out);
SndReal SND_fn_rDistanceToVolume(SndReal distance);
SndReal SND_fn_rDistanceToVolumeEx(SndReal distance, const SND_tdst_RollOff* rollOff);

// Doppler.
void SND_fn_vSetDopplerFactor(SndReal factor);
SndReal SND_fn_rGetDopplerFactor();
SndReal SND_fn_rDopplerPitch(const SND_tdst_Vector* sourcePos, const SND_tdst_Vector* sourceSpeed,
                             const SND_tdst_Vector* listenerPos, const SND_tdst_Vector* listenerSpeed);

// Pan and matrix surround.
u8 SND_fn_ucPositionToPan(const SND_tdst_Vector* source, const SND_tdst_Vector* listener,
                          const SND_tdst_Vector* reserved, const SND_tdst_Vector* axis);
u8 SND_fn_ucPositionToDolby(const SND_tdst_Vector* source, const SND_tdst_Vector* listener,
                            const SND_tdst_Vector* axis);
void SND_fn_vVolPanToVolLR(SndReal volume, u8 pan, i32 reserved, SndReal* left, SndReal* right);
i32 SND_fn_lSoundAngleToDolbyAngle(i32 previousAngle, i32 newAngle);
float SND_fn_fGetDolbyLtCoef(i32 angle);
float SND_fn_fGetDolbyRtCoef(i32 angle);

}  // extern "C"

// Internal conversions.
// Gain 0..1.0 of a volume in decibels (piecewise linear over 128 segments).
SndReal SND_fn_rAmplitudeFromDecibel(SndReal db);
// The same gain scaled to 2^(bits-1) as an integer (8 bits: 0..128).
i32 SND_fn_lAmplitudeFromDecibelBits(SndReal db, i32 bits);
// Decibels of a gain 0..1.0, clamped at -96 dB.
SndReal SND_fn_rDecibelFromAmplitude(SndReal gain);
// Fade curve c (0..11) at t in 0..1.0, in decibels; other curves give -96.
SndReal SND_fn_rFadeCurve(SndReal t, i32 curve);
// Volume between start and end decibels at t along curve c.
SndReal SND_fn_rVolumeInterpolation(SndReal t, i32 curve, SndReal startDb, SndReal endDb);
// Sound speed in world units per second (300 at load, 0: no doppler).
i32 SND_fn_lGetSoundSpeed();
// Random(a): a value in 0..a from the C runtime generator.
SndReal SND_fn_rRandomSnd(SndReal a);
// Seeds the generator from the current time (engine start).
void SND_fn_vInitRandomSnd();
// Back to the values at load (default roll-off, sound speed 300).
void SND_fn_vResetArithmeticSnd();
