// The demo data tree: every file the game reads, made by our own writers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_first_room.h"
#include "demo/demo_front_end.h"
#include "platform/types.h"

namespace tools {

// The movies of the demo tree: short logos during the first load, then the
// cinematic the universe script asks for once the list is loaded: a solid
// colour with a white bar moving across, and a tone.
constexpr u32 kDemoLogoFrames = 6;
constexpr u32 kDemoCinematicFrames = 50;  // two seconds
constexpr u32 kDemoCinematicSize[2] = {320, 240};
constexpr u32 kDemoCinematicColour = 0xC828A0;  // 0xRRGGBB
constexpr u32 kDemoCinematicToneHz = 880;  // the demo tone (music) is 440 Hz

// The demo bigfile; without the list load the script only ends its track;
// without movies it asks for none (the cinematic pauses every sound and
// brings them back with a fade); with the front end the menus come first.
// More of the demo world (the stress worlds of the frame benchmark): its
// objects join the world's list, its files the bigfile, and its script lines
// run in the universe script once the list is loaded.
struct DemoWorldExtra {
  std::vector<u32> objects;
  std::vector<std::pair<u32, std::vector<u8>>> files;
  std::string universeSource;
};
std::vector<u8> DemoBigfile(bool loadList = true, bool movies = true, bool frontEnd = false,
                            const DemoWorldExtra* extra = nullptr);
// Whether the tree's bigfile starts with the front end (off until set: the
// runs of the tests go straight into the demo world).
void SetDemoFrontEnd(bool on);

struct DemoFile {
  const char* path;                     // relative to the tree, '/' separated
  std::string (*make)();                // the file's bytes
};

// Player 0's pad: the description of a pad (USB vendor and product) that
// the data pack's gamepad table gives, binding the first stick to the move
// axes and pad buttons 0-7 to the game's buttons 0-7 (the action giving
// button n is kDemoPadActions[n]). The tree gets that table once SetDemoPad
// names the pad in use.
constexpr u8 kDemoPadButtons = 8;
constexpr u8 kDemoPadActions[kDemoPadButtons] = {0, 1, 2, 3, 6, 7, 4, 5};
// The pad button that pauses (the game's button 9).
constexpr u8 kDemoPadPause = 9;
struct GamepadModel;
GamepadModel DemoPad(u16 vendor, u16 product);
void SetDemoPad(u16 vendor, u16 product);

// The files of the demo tree, in the order they are written.
const std::vector<DemoFile>& DemoFiles();

// Writes every file below dir (folders are created). Returns false and sets
// error when a file cannot be written.
bool WriteDemoTree(const std::string& dir, std::string* error);

}  // namespace tools
