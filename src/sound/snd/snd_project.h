// The sound project: its file, load mode and the records behind handles.
#pragma once
#include "platform/types.h"

// Reloads the project's language-dependent data after a language change
// (localised maps in map load mode; nothing in bank load mode).
void SND_fn_vReloadLocalisedData();
