// The curve preview: points along the quadratic curve through three control
// points (in the object's own axes), handed to the debug drawing, which
// shows nothing.
#pragma once
#include "models/runtime/models.h"

// Byte positions of the variables.
constexpr u32 IOCURVE_C_Control0 = 0;   // vector
constexpr u32 IOCURVE_C_Control1 = 12;  // vector
constexpr u32 IOCURVE_C_Control2 = 24;  // vector
constexpr u32 IOCURVE_C_ShowCurve = 40; // int

extern const MOD_tdst_Model IOCURVE_gst_Model;
u8* IO_CurvePreview_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_CurvePreview_fn_Start();
int IO_CurvePreview_fn_Draw();
