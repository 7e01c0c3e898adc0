// Least forms of the background loader entry points used before it exists.
#include "engine/loader/loader_thread.h"

void cLoader::YieldToLoader(const char*, i32, i32) {}
