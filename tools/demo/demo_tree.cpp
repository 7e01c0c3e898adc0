#include "demo/demo_tree.h"
#include "demo/demo_global.h"
#include "demo/demo_fight.h"
#include "demo/demo_mech.h"
#include "models/managers/game_state/game_state.h"
#include "demo/demo_sound.h"

#include "datapack/datapack_writer.h"
#include "menu/demo_menu.h"
#include "menu/frontend_menus.h"
#include "packfiles/package_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>
#include <unistd.h>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "bigfile/big_writer.h"
#include "frontend/frontend_writer.h"
#include "input/gamepads_writer.h"
#include "video/movie_writer.h"
#include "ai/interp/ai_records.h"


namespace tools {

std::vector<u8> DemoBigfile(bool loadList, bool movies, bool frontEnd, const DemoWorldExtra* extra) {
  constexpr u32 kModel = 0x6A000002u, kVars = 0x6A000003u, kTrack = 0x6A000004u;
  // The universe script's step counter, after the game-state words.
  constexpr u32 kStepAt = kDemoGameStateLastWord + 4;
  bigtool::BigFileBuilder b;
  // The worlds are built apart and share some files (the link routines of
  // the models they have in common): each is written once.
  b.SetOneCopyOfSharedFiles(true);
  b.SetUniverseKey(kDemoGameState);
  std::string text = "Tarvek demo data";
  b.AddFile(0x01000001u, bigtool::Bytes(text.begin(), text.end()));
  b.AddLink(0x01000002u, {0x01000001u});
  b.AddKeyValue(0x01000001u, 1);

  // The universe script: the world-list key, WORLoadList, world 0 (the
  // container) made active, SNDPlay of the tone as music (the list's bank
  // set is loaded by then), AITrackCurEnd, end.
  aitool::Function track;
  // With the list: the logo movies play while it loads; once it is loaded,
  // the tone plays as music and the demo cinematic (kind 1, number 1,
  // skippable) is asked for.
  std::string source;
  if (loadList) {
    if (movies) source += "func 16501\n";
    source += "const int " + std::to_string(kDemoWorldList) + "\nfunc 8006\n";
    source += "const int 0\nconst int " + std::to_string(kDemoToneEvent) + "\nfunc 15800\n";
    if (movies) source += "const int 1\nconst int 1\nconst int 1\nconst int 0\nfunc 16201\n";
    source += "const int 0\nfunc 8001\n";    if (extra) source += extra->universeSource;
  }
  source += "func 6024\n";
  if (frontEnd && loadList) {
    // Variable 0 counts the steps: the front end's list loaded (1), its
    // page shown (2); the demo goes on once the page has closed.
    const std::string step = std::to_string(kStepAt);
    source = "var int " + step + "\nconst int 0\nkw 2209\nkw 2304 loaded\n"
             "const int " + std::to_string(kDemoMenuList) + "\nfunc 8006\nconst int 0\nfunc 8001\n"
             "var int " + step + "\nconst int 1\nkw 2200\nkw 2100\n"
             "loaded:\nvar int " + step + "\nconst int 1\nkw 2209\nkw 2304 shown\n"
             "func 16101\nkw 2304 wait\nvar int " + step + "\nconst int 2\nkw 2200\nkw 2100\n"
             "shown:\nfunc 16101\nkw 2305 wait\n" + source + "kw 2100\n"
             "wait:\nkw 2100\n";
    AddDemoFrontEnd(b);
  }
  source += "end\n";
  std::string error;
  aitool::Assemble(source, &track, &error);
  std::vector<aitool::LayoutVar> own;
  if (frontEnd && loadList) own.push_back({"Step", kStepAt, 33, {}, {}});
  aitool::Vars vars = DemoGameStateVars(kDemoWorldList, own);
  vars.tracks[0] = kTrack;
  // Track 1: the game-state object's map loading (the game links its
  // routine), which loads the map that a world change asks for.
  vars.tracks[1] = GAMESTATE_C_KeyLoadMap;
  // The combat world's progress word.
  vars.tracks[kDemoFightPowersTrackNumber] = kDemoFightPowersTrack;
  const std::vector<aitool::ModelEntry> model = {
      {kVars, ".ova"}, {kTrack, ".ofc"}, {GAMESTATE_C_KeyLoadMap, ".ofc"}, {kDemoFightPowersTrack, ".ofc"}};
  b.AddFile(kDemoGameState, aitool::InstanceFile(kModel, 0));
  b.AddFile(kModel, aitool::ModelFile(model));
  b.AddFile(kVars, aitool::VarsFile(vars));
  b.AddFile(kTrack, aitool::FunctionFile(track));
  {
    aitool::Function linked;
    linked.nodes.push_back({0, 0, 0, AI_C_Category_End});
    b.AddFile(GAMESTATE_C_KeyLoadMap, aitool::FunctionFile(linked));
  }
  // The universe script is interpreted, so its files are read in the plain
  // form: the game links compiled models, and a function read from a
  // binarized stream then keeps no nodes. The first world has no stream.

  AddDemoFirstRoom(b, frontEnd && loadList, extra);
  // The mechanisms world, reached from the map list and the first room.
  AddDemoMech(b);
  return b.Build();
}

namespace {

// Set by SetDemoFrontEnd.
bool g_frontEnd = false;

// The bigfile: a small real one.
std::string Bigfile() {
  bigtool::Bytes b = DemoBigfile(true, true, g_frontEnd);
  return std::string(b.begin(), b.end());
}

// The pad named by SetDemoPad, none while vendor and product are 0.
u16 g_padVendor = 0, g_padProduct = 0;

// The PC data pack: the local settings, and the description of the demo's
// pad when one is named.
std::string DataPack() {
  // The local texts end with the demo menu page's section.
  std::vector<fetool::LocalSection> sections = menutool::FrontEndTexts();
  sections.push_back(menutool::DemoMenuTexts());
  const std::string texts = fetool::DemoLocalSettings() + fetool::LocalSettingsText(sections);
  std::vector<PackEntry> files = {{"jix4pclocal.dat", texts}};
  for (PackEntry& e : menutool::DemoMenuEntries()) files.push_back(std::move(e));
  // The front end's three packages: the engine loads two of them at start.
  for (PackEntry& e : menutool::FrontEndMenuEntries()) files.push_back(std::move(e));
  if (g_padVendor || g_padProduct) files.push_back({"gamepads.dat", GamepadsFile({DemoPad(g_padVendor, g_padProduct)})});
  return BuildDataPack(files);
}

// The graphics capabilities of a plain card.
std::string HardwareIni() { return fetool::DemoHardwareIni(); }

// The movies: the logo and the outro played during the first load, the
// looped loading movie, and the cinematic the universe script asks for.
std::string Movie(const videotool::MovieSpec& shape) {
  char path[] = "/tmp/tarvek-movie-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::string error, bytes;
  if (videotool::WriteMovie(path, shape, &error)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path);
  return bytes;
}
std::string LogoMovie() { return Movie({128, 96, kDemoLogoFrames, 25, 0xE08020, {660}}); }
std::string OutroMovie() { return Movie({128, 96, kDemoLogoFrames, 25, 0x2040E0, {550}}); }
std::string LoadingMovie() { return Movie({128, 96, 12, 25, 0x606060, {330}}); }
std::string CinematicMovie() {
  return Movie({kDemoCinematicSize[0], kDemoCinematicSize[1], kDemoCinematicFrames, 25, kDemoCinematicColour,
                {kDemoCinematicToneHz}});
}

// The sound packages: the project with the tone's bank, and an empty local
// pair.
std::string SoundData() { return BuildPackage(DemoGameSoundFiles(kDemoWorldList)).big; }
std::string SoundTable() { return BuildPackage(DemoGameSoundFiles(kDemoWorldList)).fat; }
std::string PackageData() { return BuildPackage({}).big; }
std::string PackageTable() { return BuildPackage({}).fat; }

// The machine's settings as the game is installed: the default profile with
// no chunks, so that the game starts with its own video and audio settings
// and writes them there at its end.
std::string DefaultProfile() { return fetool::ProfileFile(u"Default", {}); }

}  // namespace

GamepadModel DemoPad(u16 vendor, u16 product) {
  GamepadModel pad;
  pad.vendor = vendor;
  pad.product = product;
  // Record bytes 8-15 (actions 0-7): pad button n gives the game's button
  // n for n = 0..7 (actions 6 and 7 are buttons 4 and 5, actions 4 and 5
  // buttons 6 and 7). Bytes 23-26: forward, right, back and left on the
  // first stick (the Y axis grows toward the player): channels 34, 33, 35
  // and 32. Byte 18 (the pause, the game's button 9): pad button 9.
  for (u8 button = 0; button < kDemoPadButtons; ++button) pad.channels[kDemoPadActions[button]] = button;
  pad.channels[18 - 8] = kDemoPadPause;
  pad.channels[23 - 8] = 34;
  pad.channels[24 - 8] = 33;
  pad.channels[25 - 8] = 35;
  pad.channels[26 - 8] = 32;
  return pad;
}

void SetDemoFrontEnd(bool on) { g_frontEnd = on; }

void SetDemoPad(u16 vendor, u16 product) {
  g_padVendor = vendor;
  g_padProduct = product;
}

const std::vector<DemoFile>& DemoFiles() {
  static const std::vector<DemoFile> files = {
      {"Hardware.INI", HardwareIni},
      {"JIXData.BF", DataPack},
      {"Profiles/DefaultProfile.DAT", DefaultProfile},
      {"Sound/Sound.BIG", SoundData},
      {"Sound/Sound.FAT", SoundTable},
      {"Sound/SoundLocal.BIG", PackageData},
      {"Sound/SoundLocal.FAT", PackageTable},
      {"Tarvek.BF", Bigfile},
      {"Video/doraroz.int", LogoMovie},
      {"Video/jix_out.int", OutroMovie},
      {"Video/loading.int", LoadingMovie},
      {"Video/Cine_001.int", CinematicMovie},
  };
  return files;
}

bool WriteDemoTree(const std::string& dir, std::string* error) {
  for (const DemoFile& f : DemoFiles()) {
    std::filesystem::path path = std::filesystem::path(dir) / f.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string bytes = f.make();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace tools
