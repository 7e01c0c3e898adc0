// Writes action-kit and action files (plain form), for make_bigfile's file:
// entries.
//
//   make_action_files kit OUT KEY...                 one slot per key (0 or ffffffff: empty)
//   make_action_files action OUT [--loop N] ITEM...
//     item:FIELD=VALUE,...    a new item; fields freq, repeat, mode, flags,
//                             flags2, shape, anim0 ... anim7, growth, table=1
//     trans:TARGET=ACTION/FLAGS/BLEND
//                             a transition of the last item (in key order)
// File keys are hexadecimal; numbers, targets and actions decimal; freq a
// float.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "act/act_writer.h"

namespace {

// Takes the text with or without 0x; text that does not start with a number reads as 0.
u32 Hex(const std::string& s) { return static_cast<u32>(std::strtoul(s.c_str(), nullptr, 16)); }
// Base 10 is fixed, so 010 is ten and 0x10 reads as 0.
u32 Dec(const std::string& s) { return static_cast<u32>(std::strtoul(s.c_str(), nullptr, 10)); }

bool Save(const std::string& path, const bigtool::Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // A failed open already puts the stream in a failed state and write then does nothing, so one
  // test covers both.
  if (!out) std::fprintf(stderr, "make_action_files: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_action_files kit OUT KEY...\n"
               "       make_action_files action OUT [--loop N] item:FIELD=VALUE,... "
               "trans:TARGET=ACTION/FLAGS/BLEND ...\n");
  // main returns this as the exit code, which sets bad arguments apart from a failed write, code
  // 1.
  return 2;
}

// Returns false only for an unknown name. The value is not checked and is cut to the field's
// width, so repeat=300 stores 44.
bool SetField(acttool::Item& item, const std::string& name, const std::string& value) {
  if (name == "freq") {
    item.frequency = std::strtof(value.c_str(), nullptr);
  } else if (name == "repeat") {
    item.repeat = static_cast<u8>(Dec(value));
  } else if (name == "mode") {
    item.mode = static_cast<u8>(Dec(value));
  } else if (name == "flags") {
    item.customFlags = static_cast<u8>(Dec(value));
  } else if (name == "flags2") {
    item.customFlags2 = static_cast<u16>(Dec(value));
  } else if (name == "shape") {
    item.shapeKey = Hex(value);
  } else if (name == "growth") {
    item.growth = Dec(value);
  } else if (name == "table") {
    item.table = Dec(value) != 0;
  } else if (name.size() == 5 && name.compare(0, 4, "anim") == 0 && name[4] >= '0' && name[4] <= '7') {
    // The length test comes first, so name[4] exists, and the digit range keeps the index within 0
    // to 7: anim3 sets slot 3.
    item.anims[name[4] - '0'] = Hex(value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Arguments are parsed in full before Save is reached, so a rejected one leaves OUT untouched.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string mode = argv[1];
  if (mode == "kit") {
    std::vector<u32> keys;
    for (int i = 3; i < argc; ++i) keys.push_back(Hex(argv[i]));
    return Save(argv[2], acttool::ActionKitFile(keys)) ? 0 : 1;
  }
  if (mode != "action") return Usage();
  acttool::Action action;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--loop" && i + 1 < argc) {
      // Also steps over the number. A --loop with nothing after it ends in the usage text.
      action.loopItem = static_cast<u8>(Dec(argv[++i]));
    } else if (a.compare(0, 5, "item:") == 0) {
      // The item is added before its fields are read, so a bare item: keeps the defaults, and the
      // trans: arguments that follow attach to it.
      action.items.emplace_back();
      std::stringstream fields(a.substr(5));
      std::string field;
      while (std::getline(fields, field, ',')) {
        size_t eq = field.find('=');
        if (eq == std::string::npos || !SetField(action.items.back(), field.substr(0, eq), field.substr(eq + 1))) {
          return Usage();
        }
      }
    } else if (a.compare(0, 6, "trans:") == 0 && !action.items.empty()) {
      unsigned target = 0, act = 0, flags = 0, blend = 0;
      // All four numbers are required: trans:1=1/0/9 gives target 1, action 1, flags 0 and blend
      // 9.
      if (std::sscanf(a.c_str() + 6, "%u=%u/%u/%u", &target, &act, &flags, &blend) != 4) return Usage();
      action.items.back().transitions.push_back(
          {target, static_cast<u16>(act), static_cast<u8>(flags), static_cast<u8>(blend)});
    } else {
      return Usage();
    }
  }
  return Save(argv[2], acttool::ActionFile(action)) ? 0 : 1;
}
