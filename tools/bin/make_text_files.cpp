// Writes the files of text banks (plain form), for make_bigfile's file:
// entries.
//
//   make_text_files list OUT KEY[:TAG]...            bank list (tag ".txg" by default)
//   make_text_files bank OUT OFFSETS:STRINGS...      bank, one record per language
//   make_text_files texts OFFSETS_OUT STRINGS_OUT TEXT...
//                                                    offsets (editor form) and strings
// Keys are hexadecimal; a language record with offsets key ffffffff is
// skipped by the engine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "text/text_writer.h"

namespace {

u32 Hex(const std::string& s) { return static_cast<u32>(std::strtoul(s.c_str(), nullptr, 16)); }

bool Save(const std::string& path, const bigtool::Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) std::fprintf(stderr, "make_text_files: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_text_files list OUT KEY[:TAG]...\n"
               "       make_text_files bank OUT OFFSETS:STRINGS...\n"
               "       make_text_files texts OFFSETS_OUT STRINGS_OUT TEXT...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string mode = argv[1];
  if (mode == "list") {
    std::vector<texttool::ListEntry> entries;
    for (int i = 3; i < argc; ++i) {
      std::string a = argv[i];
      size_t colon = a.find(':');
      texttool::ListEntry e{Hex(a.substr(0, colon))};
      if (colon != std::string::npos) e.tag = a.substr(colon + 1);
      if (e.tag.size() != 4) return Usage();
      entries.push_back(e);
    }
    return Save(argv[2], texttool::BankListFile(entries)) ? 0 : 1;
  }
  if (mode == "bank") {
    std::vector<texttool::LanguageRecord> records;
    for (int i = 3; i < argc; ++i) {
      std::string a = argv[i];
      size_t colon = a.find(':');
      if (colon == std::string::npos) return Usage();
      records.push_back({Hex(a.substr(0, colon)), Hex(a.substr(colon + 1))});
    }
    return Save(argv[2], texttool::BankFile(records)) ? 0 : 1;
  }
  if (mode == "texts" && argc >= 4) {
    std::vector<std::string> texts(argv + 4, argv + argc);
    std::vector<u32> offsets;
    bigtool::Bytes strings = texttool::StringsFile(texts, &offsets);
    return Save(argv[2], texttool::OffsetsFile(offsets, false)) && Save(argv[3], strings) ? 0 : 1;
  }
  return Usage();
}
