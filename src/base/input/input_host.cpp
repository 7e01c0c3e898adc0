// The default host: the input devices' links to the menu system, the engine
// clock, the renderer, the local settings, the data pack and the exit code.
#include "base/input/input_host.h"

#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "base/datapack/pc_pack_file.h"
#include "engine/eng/eng.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/str/str.h"
#include "menu/mnu/menu_system.h"

namespace {

InputHost g_defaultHost;
InputHost* g_host = nullptr;

// The stack is looked up again for each event and is null until the menu system exists, so the
// menu calls below drop their event then instead of failing.
MNU_CPageStack* PageStack() {
  return MNU_gp_MenuSystem != nullptr ? MNU_gp_MenuSystem->GetPageStack() : nullptr;
}

// A packed position: x in the low 16 bits, y in the high 16 bits.
MNU_CPoint Point(u32 position) {
  // Each half is cut to 16 signed bits, so a coordinate left of or above the origin survives:
  // 0xFFFF becomes -1. For x 320 and y 240 the packed value is 0x00F00140.
  return {static_cast<i16>(position & 0xFFFFu), static_cast<i16>(position >> 16)};
}

MNU_CMouseButtonEvent Button(u32 button, u32 position) {
  MNU_CMouseButtonEvent e;
  e.button = static_cast<i32>(button);
  e.position = Point(position);
  return e;
}

}  // namespace

// A null g_host stands for the default host, so callers can use the result without a check.
InputHost& INO_GetHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

// The host is not owned and must outlive its time as the installed one. The result is null when
// the default was in use; passing it back restores that state.
InputHost* INO_SetHost(InputHost* host) {
  InputHost* old = g_host;
  g_host = host;
  return old;
}

bool InputHost::MenuExists() { return MNU_gp_MenuSystem != nullptr; }

// An existing menu system is not enough, at least one page must be shown. InputManagerPC::Poll
// resets the devices while this is true, and OnCharKey sends nothing while it is false.
bool InputHost::MenuPageOpen() {
  return MNU_gp_MenuSystem != nullptr && MNU_gp_MenuSystem->GetShownPageCount() > 0;
}

bool InputHost::MenuInputLocked() {
  return MNU_gp_MenuSystem != nullptr && MNU_gp_MenuSystem->IsInputLocked() != 0;
}

void InputHost::MenuKeyDown(u32 virtualKey, u32 character) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnKeyDown({static_cast<i32>(virtualKey), static_cast<i32>(character)});
}

void InputHost::MenuKeyUp(u32 virtualKey, u32 character) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnKeyUp({static_cast<i32>(virtualKey), static_cast<i32>(character)});
}

void InputHost::MenuMouseDown(u32 button, u32 position) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnMouseDown(Button(button, position));
}

void InputHost::MenuMouseUp(u32 button, u32 position) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnMouseUp(Button(button, position));
}

void InputHost::MenuMouseDoubleClick(u32 button, u32 position) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnMouseDoubleClick(Button(button, position));
}

void InputHost::MenuMouseMove(u32 buttons, u32 position) {
  if (MNU_CPageStack* stack = PageStack()) stack->OnMouseMove({static_cast<i32>(buttons), Point(position)});
}

void InputHost::MenuSetMousePosition(u32 position) {
  if (MNU_CPageStack* stack = PageStack()) stack->SetMousePosition(Point(position));
}

float InputHost::Seconds() { return TIM_GetSeconds(); }

void InputHost::SaveScreenshot() {
  if (PCRender* renderer = PCRender_GetRenderer()) renderer->SaveBackBufferToFile();
}

void InputHost::SetErrorCode(i32 code) { APP_SetErrorCode(code); }

void InputHost::SetLocalText(const char* section, const char* key, const char* value) {
  if (APP_gp_LocalSettings != nullptr) APP_gp_LocalSettings->SetValue(section, key, value);
}

const char* InputHost::GetKeyName(u8 device, u8 code) {
  // Without settings the name is one blank, the same text INO_GetPromptKeyText gives for an action
  // with no binding.
  return APP_gp_LocalSettings != nullptr ? APP_gp_LocalSettings->GetKeyName(device, code, false) : " ";
}

bool InputHost::IsRegionNA() {
  return APP_gp_LocalSettings != nullptr && APP_gp_LocalSettings->IsRegionNA() != 0;
}

const char* InputHost::GetStringRegister(u32 index) {
  // An index equal to the count is already out of range and gives an empty text. Otherwise the
  // pointer leads to the register itself, so a later change of the register shows through it.
  return index < STR_kRegisterCount ? STR_gac_Registers[index] : "";
}

bool InputHost::ReadDataFile(const char* name, std::vector<u8>* out) {
  if (APP_gp_DataPack == nullptr) return false;
  PCPackFileData* file = APP_gp_DataPack->ReadFile(name);
  if (file == nullptr) return false;
  // The bytes must be copied before Release, because file->data is reached through the file
  // object. Earlier contents of the vector are replaced; on the false returns above it stays as it
  // was.
  out->assign(file->data, file->data + file->size);
  file->Release();
  return true;
}
