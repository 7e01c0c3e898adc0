// Least form until background loading lands: there is no loader.
#include "engine/loading/loader_thread.h"

cLoader* WOR_gpst_Loader = nullptr;

void cLoader::WaitUntilIdle() {}
bool cLoader::IsIdle() const { return true; }
void cLoader::YieldToLoader(const char*, i32, i32) {}
