// Least form until the pointer tables land.
#include "base/tab/table.h"

void TAB_Registry_Init() {}
void TAB_Registry_Close() {}
void TAB_CompactAll() {}
