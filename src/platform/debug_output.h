// Text for an attached debugger. Goes to stderr unless a sink is installed
// (tests install one to capture it).
#pragma once
#include <functional>

namespace plat {

using DebugSink = std::function<void(const char* text)>;

void DebugOutput(const char* text);
// Installs a sink; an empty one restores stderr. Returns the previous sink.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace plat
