// Least form until the pointer tables land: the wind-source table is a
// pointer table, made and freed with it.
#include "engine/eng/wind_sources.h"

void MDF_CreateWindSources() {}
void MDF_DestroyWindSources() {}
