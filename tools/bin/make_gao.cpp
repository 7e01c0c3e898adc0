// make_gao OUT [version=N] [identity=HEX] [status=HEX] [name=TEXT] [x=F y=F z=F] [speed]
//              [modifier=TYPE ...]:
// writes a game object file with the fixed prefix and the parts' default
// fields for the identity given, and a modifier chain holding a new
// modifier of each type named (in the stream form with speed).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <vector>

#include "gao/gao_writer.h"
#include "mdf/mdf_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT [version=N] [identity=HEX] [status=HEX] [name=TEXT] [x=F y=F z=F] [speed] [modifier=TYPE ...]\n",
                 argv[0]);
    return 2;
  }
  gaotool::Gao g;
  bool speed = false;
  std::vector<u32> modifiers;
  float t[3] = {0, 0, 0};
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    std::string k = a.substr(0, eq), v = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (a == "speed") {
      speed = true;
    } else if (k == "version" && !v.empty()) {
      g.version = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 10));
    } else if (k == "identity" && !v.empty()) {
      g.identity = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 16));
    } else if (k == "status" && !v.empty()) {
      g.status = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 16));
    } else if (k == "modifier" && !v.empty()) {
      modifiers.push_back(static_cast<u32>(std::strtoul(v.c_str(), nullptr, 10)));
    } else if (k == "name" && eq != std::string::npos) {
      g.name = v;
    } else if (k.size() == 1 && k[0] >= 'x' && k[0] <= 'z' && !v.empty()) {
      t[k[0] - 'x'] = std::strtof(v.c_str(), nullptr);
    } else {
      std::fprintf(stderr, "make_gao: bad argument %s\n", argv[i]);
      return 2;
    }
  }
  g.matrix = gaotool::Matrix::Translation(t[0], t[1], t[2]);
  if (!modifiers.empty()) {
    std::vector<mdftool::Record> records;
    for (u32 type : modifiers) {
      mdftool::Record r;
      r.type = type;
      if (!mdftool::DefaultData(type, mdftool::Form{speed, false}, &r.data)) {
        std::fprintf(stderr, "make_gao: no writer for modifier type %u\n", type);
        return 2;
      }
      records.push_back(r);
    }
    g.identity |= 0x2000;  // modifiers live in the behaviour part
    g.modifierWord = 1;
    g.modifierBlock = mdftool::WriteChain(records);
  }
  bigtool::Bytes bytes = gaotool::WriteGao(g, speed);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_gao: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
