// The global flag setters: two one-routine objects that raise bit 0 of the
// Global object's flag word every run.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOGLOBFLAG_C_DrainKey = 0x32019B5Eu, IOGLOBFLAG_C_SetKey = 0x32019B62u,
              IOGLOBFLAG_C_Set2Key = 0x32011B10u;
constexpr u32 IOGLOBFLAG_C_GlobalKey = 0x4E000254u;

int IO_GlobalFlagSetter_fn_Set();
int IO_GlobalFlagSetter2_fn_Set();
