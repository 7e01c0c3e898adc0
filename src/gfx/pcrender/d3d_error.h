// The renderer's one error line for a failing device call, and the names of
// surface formats for the device log.
#pragma once
#include "platform/gpu/device.h"
#include "platform/types.h"

// Writes "[D3DError] <method>() - Call to <call>() failed [<result name>]\n"
// to the run log.
void D3DError(const char* method, const char* call, gpu::Result hr);
// The enumerator name of a surface format ("D3DFMT_A8R8G8B8"), or
// "<Unknown>".
const char* D3DFormatName(u32 format);
