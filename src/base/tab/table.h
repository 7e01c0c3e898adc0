// Pointer tables: the compaction registry.
#pragma once

void TAB_Registry_Init();
void TAB_Registry_Close();
void TAB_CompactAll();
