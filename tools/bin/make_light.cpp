// make_light OUT [version=N] [flags=HEX] [color=HEX] [near=F] [far=F] [inner=F] [outer=F] [param=F]:
// writes a light file (graphic-object type 2) with the defaults of a new
// light for the fields not given.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "light/light_writer.h"

// The whole command line is parsed before OUT is opened, so a bad argument leaves an existing file
// untouched. The exit code is 2 for a bad command line and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s OUT [version=N] [flags=HEX] [color=HEX] [near=F] [far=F] [inner=F] [outer=F] [param=F]\n",
                 argv[0]);
    return 2;
  }
  lighttool::Light l;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    // Without '=', eq is npos, so k takes the whole argument and v stays empty, which the next
    // test rejects; "near=" is rejected the same way. "near=2.5" gives k "near" and v "2.5".
    std::string k = a.substr(0, eq), v = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (v.empty()) {
      std::fprintf(stderr, "make_light: bad argument %s\n", argv[i]);
      return 2;
    }
    if (k == "version") {
      l.version = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 10));
    } else if (k == "flags") {
      // Flags and colour are read in base 16, with or without a 0x prefix, while the version above
      // is decimal.
      l.flags = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 16));
    } else if (k == "color") {
      l.color = static_cast<u32>(std::strtoul(v.c_str(), nullptr, 16));
    } else if (k == "near") {
      l.nearDist = std::strtof(v.c_str(), nullptr);
    } else if (k == "far") {
      l.farDist = std::strtof(v.c_str(), nullptr);
    } else if (k == "inner") {
      l.inner = std::strtof(v.c_str(), nullptr);
    } else if (k == "outer") {
      l.outer = std::strtof(v.c_str(), nullptr);
    } else if (k == "param") {
      l.param = std::strtof(v.c_str(), nullptr);
    } else {
      std::fprintf(stderr, "make_light: bad argument %s\n", argv[i]);
      return 2;
    }
  }
  const lighttool::Bytes file = lighttool::LightFile(l);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open leaves the stream in a failed state that the write doesn't clear, so this one
  // test covers both.
  if (!out) {
    std::fprintf(stderr, "make_light: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
