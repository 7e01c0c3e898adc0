// The table of active wind sources (wind modifiers).
#pragma once

void MDF_CreateWindSources();
void MDF_DestroyWindSources();
