// Least form until background loading lands: there is no loader.
#include "engine/loading/loader_thread.h"

cLoader* WOR_gpst_Loader = nullptr;

void cLoader::WaitUntilIdle() {}
bool cLoader::IsIdle() const { return true; }
WOR_tdst_World* cLoader::LoadWorldList(u32) { return nullptr; }
void cLoader::AddLoadedWorld(u32, WOR_tdst_World*) {}
void cLoader::YieldToLoader(const char*, i32, i32) {}
void WOR_CreateLoader() {}
void WOR_DestroyLoader() {}
