// The default host: the input devices' links to the menu system, the engine
// clock, the renderer, the local settings, the data pack and the exit code.
#include "base/input/input_host.h"

namespace {

InputHost g_defaultHost;
InputHost* g_host = nullptr;

}  // namespace

InputHost& INO_GetHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

InputHost* INO_SetHost(InputHost* host) {
  InputHost* old = g_host;
  g_host = host;
  return old;
}

bool InputHost::MenuExists() { return false; }
bool InputHost::MenuPageOpen() { return false; }
bool InputHost::MenuInputLocked() { return false; }
void InputHost::MenuKeyDown(u32, u32) {}
void InputHost::MenuKeyUp(u32, u32) {}
void InputHost::MenuMouseDown(u32, u32) {}
void InputHost::MenuMouseUp(u32, u32) {}
void InputHost::MenuMouseDoubleClick(u32, u32) {}
void InputHost::MenuMouseMove(u32, u32) {}
void InputHost::MenuSetMousePosition(u32) {}
float InputHost::Seconds() { return 0.0f; }
void InputHost::SaveScreenshot() {}
void InputHost::SetErrorCode(i32) {}
void InputHost::SetLocalText(const char*, const char*, const char*) {}
const char* InputHost::GetKeyName(u8, u8) { return " "; }
bool InputHost::IsRegionNA() { return false; }
const char* InputHost::GetStringRegister(u32) { return ""; }
bool InputHost::ReadDataFile(const char*, std::vector<u8>*) { return false; }
