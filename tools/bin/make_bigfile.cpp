// Builds a bigfile from files on disk.
//
//   make_bigfile OUT [items...]
//     --universe KEY           key of the first world (header)
//     --per-fat N              file-table entries per FAT descriptor
//     file:KEY=PATH            a file entry with the bytes of PATH
//     link:KEY=K0,K1,...       a link entry, one record per variant
//     kv:KEY=VALUE             a key/value pair
//     free                     a free file-table entry
//     stream:KEY=K1@PATH,...   a compressed stream file of records
//     --demo                   the small demo bigfile of the data tree (alone)
// Keys and values are hexadecimal.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bigfile/big_writer.h"

namespace {

u32 Hex(const std::string& s) { return static_cast<u32>(std::strtoul(s.c_str(), nullptr, 16)); }

bool Load(const std::string& path, bigtool::Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> parts;
  std::stringstream ss(s);
  for (std::string p; std::getline(ss, p, c);) parts.push_back(p);
  return parts;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_bigfile OUT [--demo] [--universe KEY] [--per-fat N] "
               "[file:KEY=PATH] [link:KEY=K,...] [kv:KEY=VALUE] [free] "
               "[stream:KEY=K@PATH,...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  bigtool::BigFileBuilder b;
  bool demo = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto eq = a.find('=');
    auto colon = a.find(':');
    if (a == "--demo") {
      demo = true;
    } else if (a == "--universe" && i + 1 < argc) {
      b.SetUniverseKey(Hex(argv[++i]));
    } else if (a == "--per-fat" && i + 1 < argc) {
      b.SetEntriesPerFat(static_cast<u32>(std::atoi(argv[++i])));
    } else if (a == "free") {
      b.AddFreeEntry();
    } else if (colon != std::string::npos && eq != std::string::npos && eq > colon) {
      std::string kind = a.substr(0, colon);
      u32 key = Hex(a.substr(colon + 1, eq - colon - 1));
      std::string rest = a.substr(eq + 1);
      if (kind == "file") {
        bigtool::Bytes data;
        if (!Load(rest, data)) {
          std::fprintf(stderr, "make_bigfile: cannot read %s\n", rest.c_str());
          return 1;
        }
        b.AddFile(key, std::move(data));
      } else if (kind == "link") {
        std::vector<u32> keys;
        for (const auto& k : Split(rest, ',')) keys.push_back(Hex(k));
        b.AddLink(key, keys);
      } else if (kind == "kv") {
        b.AddKeyValue(key, Hex(rest));
      } else if (kind == "stream") {
        std::vector<bigtool::StreamRecord> records;
        for (const auto& r : Split(rest, ',')) {
          auto at = r.find('@');
          if (at == std::string::npos) return Usage();
          bigtool::StreamRecord rec{Hex(r.substr(0, at)), {}};
          if (!Load(r.substr(at + 1), rec.data)) {
            std::fprintf(stderr, "make_bigfile: cannot read %s\n", r.substr(at + 1).c_str());
            return 1;
          }
          records.push_back(std::move(rec));
        }
        b.AddFile(key, bigtool::CompressedStreamFile(bigtool::StreamRecords(records),
                                                     bigtool::BlockMode::kBest));
      } else {
        return Usage();
      }
    } else {
      return Usage();
    }
  }
  bool written = false;
  if (demo) {
    bigtool::Bytes bytes = bigtool::DemoBigfile();
    FILE* f = std::fopen(argv[1], "wb");
    written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) written = false;
  } else {
    written = b.WriteTo(argv[1]);
  }
  if (!written) {
    std::fprintf(stderr, "make_bigfile: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
