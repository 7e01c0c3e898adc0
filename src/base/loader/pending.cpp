// Least form until the loader lands.
#include "base/loader/loader.h"

u8 LOA_gb_DynamicLoading = 0;

void LOA_InitTables() {}
void LOA_CloseTables() {}
void LOA_InitKeyValues() {}
