// The layer fader: on an on message (type 206) it shows layer 0 of material
// 1 of its target and fades the layer's byte from 245 at 31 a second until
// it falls below 40.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOFADER_C_Alpha = 0;   // float
constexpr u32 IOFADER_C_Target = 4;  // object
constexpr u32 IOFADER_C_State = 8;   // int: 2 while fading
constexpr float IOFADER_C_Start = 245.0f, IOFADER_C_Rate = 31.0f, IOFADER_C_End = 40.0f;

extern const MOD_tdst_Model IOFADER_gst_Model;

int IO_LayerFader_fn_Init();
int IO_LayerFader_fn_Run();
