// The full-screen effect driver: a command and phase machine over the
// renderer's full-screen effects 1 (motion trail), 5, 17, 21 (colour
// diffusion) and 24.
#include "effects/gfx/gfx_screen_fx.h"

#include <cmath>
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/pcrender/pc_effect_mgr.h"

namespace {

// Drives timed full-screen looks by writing numbered effect parameters once a draw.
// GFX_ScreenFXRender turns the pending command into a phase with a restarted clock, clears the
// command, runs the function of the current mode and then adds the frame time. The mode functions
// share the phase and clock kept in GFX_tdst_ScreenFX, and return 0 when a flash or ramp-out has
// ended and 1 otherwise. Destruction goes by the mode alone, so it can come in any phase.
constexpr float kTwoPi = 6.2831855f;
constexpr float kRamp = 0.4f;   // ramp-in and ramp-out
constexpr float kFlash = 0.3f;  // flash

// A parameter of a full-screen effect read as an integer (truncated).
i32 ReadInt(i32 effect, i32 param) { return static_cast<i32>(PCEffect_GetParam(effect, param)); }

// The raised cosine of the flash at time t: 0 at 0 and at the end, 1 half-way.
float FlashValue(float t) {
  // One full cosine turn spans kFlash: t = 0.075 gives 0.5, t = 0.15 gives 1 and t = 0.3 is back
  // at 0.
  const float v = (1.0f - std::cos(t * kTwoPi / kFlash)) * 0.5f;
  return v < 0.0f ? 0.0f : v;
}

// Phase and clock change together because the ramps and the flash measure their progress from 0.
void Restart(GFX_tdst_ScreenFX* fx, u32 phase) {
  fx->ul_Phase = phase;
  fx->f_Time = 0.0f;
}

}  // namespace

// An entry pairs a field kind with a byte offset, so changing a member's type means changing its
// entry too.
const GFX_tdst_ParamEntry GFX_gast_ScreenFXFloats[1] = {
    {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenFX, f_Variation)},
};
const GFX_tdst_ParamEntry GFX_gast_ScreenFXInts[2] = {
    {GFX_C_Field_Long, offsetof(GFX_tdst_ScreenFX, l_Command)},
    {GFX_C_Field_Long, offsetof(GFX_tdst_ScreenFX, l_Mode)},
};

void* GFX_ScreenFXCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_ScreenFX)); }

void GFX_ScreenFXDestroy(void* pst_Data) {
  auto* fx = static_cast<GFX_tdst_ScreenFX*>(pst_Data);
  if (!fx) return;
  switch (fx->l_Mode) {
    case 0:
      GFX_ScreenFXStopMode0();
      break;
    case 1:
      PCEffect_Enable(1, false);
      break;
    case 2:
      PCEffect_Enable(5, false);
      break;
    default:
      break;
  }
}

// Parameter 5 drops to 0 here, so a caller that wants a strength must write it after this call, as
// the ramps and the hold of mode 0 do on their draws. Parameter 8 is not touched.
void GFX_ScreenFXInitEffect17() {
  PCEffect_Enable(17, true);
  PCEffect_SetParam(17, 0, 10.0f);
  for (i32 p = 1; p <= 5; ++p) PCEffect_SetParam(17, p, 0.0f);
  PCEffect_SetParam(17, 6, 0.5f);
  PCEffect_SetParam(17, 7, 1.0f);
  PCEffect_SetParam(17, 9, 255.0f);
}

void GFX_ScreenFXResetEffect24() { PCEffect_SetParam(24, 5, 0.0f); }

// Writes at once the effect 21 values that the ramp-out of mode 0 ends with, setting parameter 8
// to 4 directly instead of stepping it up draw by draw.
void GFX_ScreenFXStopMode0() {
  PCEffect_Enable(24, false);
  PCEffect_Enable(17, false);
  PCEffect_SetParam(21, 0, 1.0f);
  PCEffect_SetParam(21, 5, 128.0f);
  PCEffect_SetParam(21, 8, 4.0f);
}

i32 GFX_ScreenFXRunMode0(GFX_tdst_ScreenFX* fx) {
  // This copy is reset together with f_Time below, so a later block in the same call already sees
  // the new phase's time.
  float t = fx->f_Time;
  // A variation of 0.5 gives no shift; 1.0 gives d = 0.5, which adds 0.015 to the strength and 7.5
  // to the level.
  const float d = fx->f_Variation - 0.5f;

  if (fx->ul_Phase == GFX_C_ScreenFX_FlashPhase) {
    const float v = FlashValue(t);
    if (t > kFlash) {
      PCEffect_Enable(17, false);
      return 0;
    }
    PCEffect_SetParam(17, 5, v * 0.3f);
    PCEffect_SetParam(17, 9, v * 200.0f);
  }

  if (fx->ul_Phase == GFX_C_ScreenFX_RampIn) {
    // The ramp-in waits until effect 21's parameter 7 has come down to 0,
    // one step a draw.
    const i32 n = ReadInt(21, 7);
    if (n != 0) {
      PCEffect_SetParam(21, 8, static_cast<float>(n - 1));
      // The last step restarts the clock, so time spent waiting does not shorten the ramp that
      // follows.
      if (n == 1) {
        PCEffect_SetParam(21, 5, 0.0f);
        t = fx->f_Time = 0.0f;
      }
    } else if (t < kRamp) {
      GFX_ScreenFXInitEffect17();
      PCEffect_SetParam(21, 0, 0.0f);
      // At t = 0.4 the time terms reach 0.3 and 45, the values the hold starts from, so the look
      // does not jump between phases. Likewise t * 450 reaches the 180 written below.
      fx->f_Strength = d * 0.03f + t * 0.75f;
      fx->f_Level = d * 15.0f + t * 112.5f;
      PCEffect_SetParam(17, 5, fx->f_Strength);
      PCEffect_SetParam(21, 5, fx->f_Level);
      PCEffect_SetParam(24, 3, 351.8592f);
      PCEffect_SetParam(24, 5, t * 450.0f);
    } else {
      fx->ul_Phase = GFX_C_ScreenFX_Hold;
      // The hold block below runs in this same call, and its sines must start from 0.
      t = fx->f_Time = 0.0f;
      PCEffect_SetParam(24, 3, 351.8592f);
      PCEffect_SetParam(24, 5, 180.0f);
    }
  }

  if (fx->ul_Phase == GFX_C_ScreenFX_Hold) {
    GFX_ScreenFXInitEffect17();
    // The strength swings between 0.15 and 0.45 and the level between 35 and 55, before the shift
    // by d. Both results are stored because the ramp-out scales down from the last ones.
    const float a = std::sin(t * 5.0f) * 0.15f + 0.3f;
    const float b = std::sin(t * 3.0f) * 10.0f + 45.0f;
    fx->f_Angle = std::sin(t * 0.25f) * 6.2832f;
    fx->f_Strength = d * 0.03f + a;
    fx->f_Level = d * 15.0f + b;
    PCEffect_SetParam(17, 5, fx->f_Strength);
    PCEffect_SetParam(21, 5, fx->f_Level);
    PCEffect_SetParam(24, 7, fx->f_Angle);
  }

  if (fx->ul_Phase == GFX_C_ScreenFX_RampOut) {
    GFX_ScreenFXInitEffect17();
    const float r = 1.0f - t * 2.5f;
    // A stored level of 0 or less, as when the stop comes before any ramp-in value was written,
    // skips the fade and goes straight to the closing steps. Otherwise t = 0.2 gives r = 0.5, half
    // of the stored values.
    if (r * fx->f_Level > 0.0f && t <= kRamp) {
      PCEffect_SetParam(17, 5, r * fx->f_Strength);
      PCEffect_SetParam(21, 5, r * fx->f_Level);
      PCEffect_SetParam(24, 5, r * 180.0f);
      return 1;
    }
    PCEffect_SetParam(21, 0, 1.0f);
    PCEffect_SetParam(21, 5, 128.0f);
    // This has to follow GFX_ScreenFXInitEffect17 above, which switches effect 17 on again on each
    // waiting draw.
    PCEffect_Enable(17, false);
    PCEffect_Enable(24, false);
    // Finished once effect 21's parameter 7 is back up to 4, one step a draw.
    const i32 n = ReadInt(21, 7);
    if (n == 4) return 0;
    PCEffect_SetParam(21, 8, static_cast<float>(n + 1));
    return 1;
  }
  return 1;
}

// Ramps parameter 0 of effect 1 to 0.7 and back, with t = 0.2 giving 0.35 either way. The hold
// writes nothing, since the last value stays in place.
i32 GFX_ScreenFXRunMode1(GFX_tdst_ScreenFX* fx) {
  const float t = fx->f_Time;
  if (fx->ul_Phase == GFX_C_ScreenFX_RampIn) {
    if (t / kRamp < 1.0f) {
      PCEffect_SetParam(1, 0, t / kRamp * 0.7f);
    } else {
      PCEffect_SetParam(1, 0, 0.7f);
      fx->ul_Phase = GFX_C_ScreenFX_Hold;
    }
  }
  if (fx->ul_Phase == GFX_C_ScreenFX_RampOut) {
    const float r = 1.0f - t / kRamp;
    if (r > 0.0f) {
      PCEffect_SetParam(1, 0, r * 0.7f);
      return 1;
    }
    PCEffect_Enable(1, false);
    return 0;
  }
  return 1;
}

i32 GFX_ScreenFXRunMode2(GFX_tdst_ScreenFX* fx) {
  const float t = fx->f_Time;
  float p = 0.0f;
  // The pulse has its own clock and so can overlap a ramp or the hold, where p is added to the
  // base value. It rises to 0.6 at 0.15 s and falls back to 0 at 0.3 s; u = 0.225 gives 0.3.
  if (fx->ul_Pulses & GFX_C_ScreenFX_PulseRunning) {
    const float u = fx->f_PulseTime;
    if (u < 0.15f) {
      p = u / 0.15f * 0.6f;
    } else if (u <= 0.3f) {
      p = (2.0f - u / 0.15f) * 0.6f;
    } else {
      fx->ul_Pulses &= ~GFX_C_ScreenFX_PulseRunning;
      p = 0.0f;
    }
    fx->f_PulseTime += ENG_gf_FrameTime;
  }

  // A kick lasts one draw.
  if (fx->ul_Pulses & GFX_C_ScreenFX_KickAsked) {
    PCEffect_SetParam(21, 0, 0.0f);
    PCEffect_SetParam(21, 7, 2.0f);
    fx->ul_Pulses &= ~GFX_C_ScreenFX_KickAsked;
  } else {
    PCEffect_SetParam(21, 0, 1.0f);
    PCEffect_SetParam(21, 7, 4.0f);
  }

  if (fx->ul_Phase == GFX_C_ScreenFX_FlashPhase) {
    const float v = FlashValue(t);
    if (t > kFlash) {
      PCEffect_Enable(5, false);
      return 0;
    }
    PCEffect_SetParam(5, 0, v * 0.1f);
  }
  if (fx->ul_Phase == GFX_C_ScreenFX_RampIn) {
    const float r = t / kRamp;
    if (r < 1.0f) {
      PCEffect_SetParam(5, 0, r * 0.1f + p);
    } else {
      PCEffect_SetParam(5, 0, p + 0.1f);
      // The clock runs on here because the hold does not read it. The hold block below writes the
      // same value again in this call.
      fx->ul_Phase = GFX_C_ScreenFX_Hold;
    }
  }
  if (fx->ul_Phase == GFX_C_ScreenFX_Hold) PCEffect_SetParam(5, 0, p + 0.1f);
  if (fx->ul_Phase == GFX_C_ScreenFX_RampOut) {
    const float r = 1.0f - t / kRamp;
    if (r > 0.0f) {
      PCEffect_SetParam(5, 0, r * 0.1f + p);
    } else {
      PCEffect_Enable(5, false);
      return 0;
    }
  }
  return 1;
}

// A command acts on one draw only, and one the mode does not know is dropped. The clock advances
// after the mode function, so a phase's first draw sees time 0.
i32 GFX_ScreenFXRender(void* pst_Data) {
  auto* fx = static_cast<GFX_tdst_ScreenFX*>(pst_Data);
  if (!fx) return 1;
  const i32 command = fx->l_Command;
  switch (fx->l_Mode) {
    case 0:
      if (command == GFX_C_ScreenFX_Start) {
        GFX_ScreenFXInitEffect17();
        GFX_ScreenFXResetEffect24();
        Restart(fx, GFX_C_ScreenFX_RampIn);
      } else if (command == GFX_C_ScreenFX_Stop) {
        Restart(fx, GFX_C_ScreenFX_RampOut);
      } else if (command == GFX_C_ScreenFX_Flash) {
        GFX_ScreenFXInitEffect17();
        Restart(fx, GFX_C_ScreenFX_FlashPhase);
      }
      break;
    case 1:
      if (command == GFX_C_ScreenFX_Start) {
        Restart(fx, GFX_C_ScreenFX_RampIn);
        PCEffect_Enable(1, true);
      } else if (command == GFX_C_ScreenFX_Stop) {
        Restart(fx, GFX_C_ScreenFX_RampOut);
      } else if (command == GFX_C_ScreenFX_Flash) {
        // The flash belongs to mode 0; effect 1 stays as it is.
        GFX_ScreenFXInitEffect17();
        // The second switch reads l_Mode again, so this sends the flash to GFX_ScreenFXRunMode0
        // within the same draw.
        fx->l_Mode = 0;
        Restart(fx, GFX_C_ScreenFX_FlashPhase);
      }
      break;
    case 2:
      if (command == GFX_C_ScreenFX_Start) {
        Restart(fx, GFX_C_ScreenFX_RampIn);
        PCEffect_Enable(5, true);
      } else if (command == GFX_C_ScreenFX_Stop) {
        Restart(fx, GFX_C_ScreenFX_RampOut);
      } else if (command == GFX_C_ScreenFX_Pulse) {
        // A pulse asked for while one is running is ignored, so the running one finishes its
        // curve.
        if (!(fx->ul_Pulses & GFX_C_ScreenFX_PulseRunning)) {
          fx->ul_Pulses |= GFX_C_ScreenFX_PulseRunning;
          fx->f_PulseTime = 0.0f;
        }
      } else if (command == GFX_C_ScreenFX_Kick) {
        fx->ul_Pulses |= GFX_C_ScreenFX_KickAsked;
      } else if (command == GFX_C_ScreenFX_Flash) {
        PCEffect_Enable(5, true);
        Restart(fx, GFX_C_ScreenFX_FlashPhase);
      }
      break;
    default:
      break;
  }
  fx->l_Command = GFX_C_ScreenFX_None;

  i32 result = 1;
  switch (fx->l_Mode) {
    case 0:
      result = GFX_ScreenFXRunMode0(fx);
      break;
    case 1:
      result = GFX_ScreenFXRunMode1(fx);
      break;
    case 2:
      result = GFX_ScreenFXRunMode2(fx);
      break;
    default:
      break;
  }
  fx->f_Time += ENG_gf_FrameTime;
  return result;
}
