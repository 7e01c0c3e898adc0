/*
 * Builds a pack's table and data area in memory and writes them as one file or as a pair. Table
 * and data come from separate passes over the same entries, so both must get the same list in the
 * same order for the offsets to hold. The argument reader at the end fills such a list from files
 * on disk.
 */
#include "datapack/datapack_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {

void PutU32(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::path p(path);
  // The error code keeps this call from throwing; if the folder is still missing, the open below
  // fails and the function returns false.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The fixed part is 20 bytes, so a 5-letter name makes a 25-byte record. The last parameter,
// first, is the word written first.
std::string PackTableRecord(const std::string& name, u32 offset, u32 size, u32 fourth, u32 first) {
  std::string r;
  PutU32(r, first);
  PutU32(r, offset);
  PutU32(r, size);
  PutU32(r, fourth);
  PutU32(r, static_cast<u32>(name.size()));
  r += name;
  return r;
}

std::string PackTable(const std::vector<PackEntry>& entries) {
  std::string table;
  u32 offset = 0;
  for (const PackEntry& e : entries) {
    table += PackTableRecord(e.name, offset, static_cast<u32>(e.data.size()));
    // Data is packed without gaps: sizes 10 and 5 get offsets 0 and 10. Offsets count from the
    // start of the data area, which in the single file begins at 4 + table size.
    offset += static_cast<u32>(e.data.size());
  }
  return table;
}

std::string PackData(const std::vector<PackEntry>& entries) {
  std::string data;
  for (const PackEntry& e : entries) data += e.data;
  return data;
}

std::string BuildDataPack(const std::vector<PackEntry>& entries) {
  std::string table = PackTable(entries);
  std::string out;
  PutU32(out, static_cast<u32>(table.size()));
  out += table;
  out += PackData(entries);
  return out;
}

bool WriteDataPack(const std::string& base, const std::vector<PackEntry>& entries, bool singleFile) {
  if (singleFile) return WriteWholeFile(base + ".BF", BuildDataPack(entries));
  return WriteWholeFile(base + ".FAT", PackTable(entries)) && WriteWholeFile(base + ".BIG", PackData(entries));
}

// The split is at the first '=', so FILE may contain one but NAME can't. With nameLimit 8, a name
// of 7 characters passes and one of 8 is refused. Entries read before an error stay in out.
int ReadEntryArguments(const char* tool, int argc, char** argv, int first, size_t nameLimit,
                       std::vector<PackEntry>* out) {
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || (nameLimit != 0 && eq >= nameLimit)) {
      if (nameLimit != 0)
        std::fprintf(stderr, "%s: expected NAME=FILE (name below %zu characters): %s\n", tool, nameLimit, argv[i]);
      else
        std::fprintf(stderr, "%s: expected NAME=FILE: %s\n", tool, argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", tool, arg.substr(eq + 1).c_str());
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    out->push_back({arg.substr(0, eq), ss.str()});
  }
  return 0;
}

}  // namespace tools
