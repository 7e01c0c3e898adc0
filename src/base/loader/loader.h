// The loader: key-to-object resolution.
#pragma once
#include "platform/types.h"

extern u8 LOA_gb_DynamicLoading;

void LOA_InitTables();
void LOA_CloseTables();
// Empties the loader's key/value table (capacity 0).
void LOA_InitKeyValues();
