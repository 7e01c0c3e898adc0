// Text for an attached debugger. Goes to stderr unless a sink is installed
// (tests install one to capture it); a stderr that is a terminal gets it only
// when the environment setting TARVEK_DEBUGGER_OUTPUT is set (and not "0").
#pragma once
#include <functional>

namespace plat {

using DebugSink = std::function<void(const char* text)>;

void DebugOutput(const char* text);
// Whether the setting asks for the text on a terminal.
bool DebugOutputToTerminal();
// Installs a sink; an empty one restores stderr. Returns the previous sink.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace plat
