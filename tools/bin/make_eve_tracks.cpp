// make_eve_tracks OUT DESCRIPTION: writes the event-track list file OUT from
// its text description (see ParseListText in eve/eve_writer.h).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "eve/eve_writer.h"

// The description is read, parsed and built into bytes before OUT is opened, so one that does not
// parse leaves an existing OUT as it was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT DESCRIPTION\n", argv[0]);
    return 2;
  }
  // Binary mode hands line ends to ParseListText exactly as they are in the file.
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_eve_tracks: cannot read %s\n", argv[2]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  evetool::List list;
  std::string error;
  if (!evetool::ParseListText(text.str(), &list, &error)) {
    std::fprintf(stderr, "make_eve_tracks: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const evetool::Bytes bytes = evetool::BuildListTracks(list);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, since writing to an unopened stream leaves it failed.
  if (!out) {
    std::fprintf(stderr, "make_eve_tracks: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
