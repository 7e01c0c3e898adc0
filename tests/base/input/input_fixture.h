// Shared set-up of the input tests: a scripted backend, a host that records
// what the devices send to the rest of the game, and a run log in a
// temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/input/input.h"
#include "base/input/input_host.h"
#include "base/log/log.h"
#include "input/gamepads_writer.h"
#include "platform/crt.h"
#include "platform/input_scripted.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace inputtest {

class FakeHost : public InputHost {
 public:
  bool menuExists = false;
  bool menuOpen = false;
  bool inputLocked = false;
  bool regionNA = false;
  float now = 1000.0f;
  int screenshots = 0;
  i32 errorCode = 0;
  bool hasGamepadFile = false;
  std::vector<u8> gamepadFile;
  std::vector<std::string> menuCalls;
  std::map<std::string, std::string> texts;  // "section/key" -> value

  bool MenuExists() override { return menuExists; }
  bool MenuPageOpen() override { return menuOpen; }
  bool MenuInputLocked() override { return inputLocked; }
  void MenuKeyDown(u32 vk, u32 ch) override { Record("keydown", vk, ch); }
  void MenuKeyUp(u32 vk, u32 ch) override { Record("keyup", vk, ch); }
  void MenuMouseDown(u32 b, u32 pos) override { Record("down", b, pos); }
  void MenuMouseUp(u32 b, u32 pos) override { Record("up", b, pos); }
  void MenuMouseDoubleClick(u32 b, u32 pos) override { Record("double", b, pos); }
  void MenuMouseMove(u32 b, u32 pos) override { Record("move", b, pos); }
  void MenuSetMousePosition(u32 pos) override { Record("setpos", 0, pos); }
  float Seconds() override { return now; }
  void SaveScreenshot() override { ++screenshots; }
  void SetErrorCode(i32 code) override { errorCode = code; }
  void SetLocalText(const char* section, const char* key, const char* value) override {
    texts[std::string(section) + "/" + key] = value;
  }
  const char* GetKeyName(u8 device, u8 code) override {
    char key[64];
    plat::Format(key, sizeof key, "KeysLong/IOD_%u_%u", device >= 3 ? 2u : u32(device), u32(code));
    auto it = texts.find(key);
    return it == texts.end() ? " " : it->second.c_str();
  }
  bool IsRegionNA() override { return regionNA; }
  const char* GetStringRegister(u32 index) override { return index == 2 ? "<move>" : ""; }
  bool ReadDataFile(const char* name, std::vector<u8>* out) override {
    if (std::string(name) != "gamepads.dat" || !hasGamepadFile) return false;
    *out = gamepadFile;
    return true;
  }

  void Record(const char* what, u32 a, u32 b) {
    menuCalls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
  }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    LOG_Open();
    input_.Install();
    INO_SetHost(&host_);
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    INO_gul_EnableMask = 0;
    INO_gb_PausePressRequest = 0;
    INO_gi_QuietFrames = 0;
    // The engine clock only moves forward, also from one test to the next
    // (the action-2 latch outlives a test), and in small steps: it is a
    // float, and at large values a few hundredths of a second no longer show.
    host_.now = Clock() + 1.0f;
  }
  void TearDown() override {
    Clock() = std::max(Clock(), host_.now);
    INO_Close();
    INO_SetHost(nullptr);
    LOG_Close();
    plat::SetCurrentDir(old_);
  }

  // The run log after its banner.
  std::string Log() const {
    std::string log = test::ReadFile(dir_ / "JIX.LOG");
    size_t at = log.find("\n\n");
    return at == std::string::npos ? log : log.substr(at + 2);
  }

  static float& Clock() {
    static float clock = 1000.0f;
    return clock;
  }

  InputManagerPC* Manager() { return INO_GetManager(); }
  // Starts the global manager with its defaults, as the engine does.
  void Start() {
    INO_Init(nullptr);
    INO_Update();  // a quiet first frame
  }

  test::TempDir dir_;
  std::string old_;
  plat::ScriptedInput input_;
  FakeHost host_;
};

// A "gamepads.dat" record; channels: record byte offset (8-30) -> channel.
inline std::vector<u8> GamepadRecord(u16 vendor, u16 product, float scale,
                                     const std::map<int, u8>& channels) {
  tools::GamepadModel model;
  model.vendor = vendor;
  model.product = product;
  model.scale = scale;
  for (const auto& [offset, channel] : channels) model.channels[offset - 8] = channel;
  std::string r = tools::GamepadRecord(model);
  return std::vector<u8>(r.begin(), r.end());
}

}  // namespace inputtest
