// The sound options file "KORU.INI" in the soft directory: the debugging
// switch read at engine start, and the renderer and voice options that the
// tool layer reads, writing their defaults back when they are missing.
#pragma once
#include "platform/types.h"

extern "C" {

// 1 when the key is there: its value (at most size - 1 characters, "None"
// when missing) is in buffer. A value of "None" counts as missing.
u8 SND_fn_bGetOptions(const char* section, const char* key, char* buffer, i32 size);
// Writes the key; a failure is reported. Answers whether it was written.
i32 SND_fn_vSetOptions(const char* section, const char* key, const char* value);
// The debugging library's module handle: never loaded here, so null.
void* SND_fn_vGetHModuleDbg();

}  // extern "C"

// Engine start: builds the file's path, reads the section list and the
// debugging switch. Engine stop: forgets the file.
void SND_fn_vInitOptions();
void SND_fn_vDesInitOptions();
const char* SND_fn_szGetOptionsPath();
// Whether "SUPERVISATER_ON_OFF" asked for the debugging library (kept for
// the rest of the process).
u8 SND_fn_bDebugLibraryWanted();

// A decimal option: its value when present; else defaultValue, written
// back first when writeBack is set.
i32 SND_fn_lGetDecimalOption(const char* section, const char* key, i32 defaultValue, u8 writeBack);

// The options of the tool layer.
i32 SND_fn_lGetOutputFrequencyOption();   // "Renderer options", 44100, not written
i32 SND_fn_lGetDs3dCacheSizeOption();     // "Renderer DS3D Options", 2097152, written
i32 SND_fn_lGetAudibleVoicesOption();     // "Sound Manager Options", 20, written
void SND_fn_vSetAudibleVoicesOption(i32 voices);
