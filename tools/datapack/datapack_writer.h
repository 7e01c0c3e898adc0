// Writer of the PC data pack ("JIXData.BF") in its single-file form and its
// pair form (".FAT" table, ".BIG" data).
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

struct PackEntry {
  std::string name;  // as stored; the reader matches it in any letter case
  std::string data;
};

// One table record: u32 unused, u32 offset, u32 size, u32 fourth word (0 in
// a valid pack), u32 name length, the name bytes.
std::string PackTableRecord(const std::string& name, u32 offset, u32 size, u32 fourth = 0, u32 first = 0);

// The table of entries whose data follow each other in order from offset 0.
std::string PackTable(const std::vector<PackEntry>& entries);
// The data area matching PackTable.
std::string PackData(const std::vector<PackEntry>& entries);

// Single-file pack: u32 table size, table, data.
std::string BuildDataPack(const std::vector<PackEntry>& entries);

// Writes base + ".BF", or base + ".FAT" and base + ".BIG" (folders are
// created). False when a file cannot be written.
bool WriteDataPack(const std::string& base, const std::vector<PackEntry>& entries, bool singleFile);

// Little-endian helpers shared by the writers.
void PutU32(std::string& out, u32 v);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The NAME=FILE arguments of the pack builders, from argv[first] on: each
// FILE's bytes under NAME (with nameLimit not 0, NAME must be shorter). A bad
// argument is reported on stderr after the tool's name; the result is then
// the tool's exit code (2 malformed, 1 unreadable file), else 0.
int ReadEntryArguments(const char* tool, int argc, char** argv, int first, size_t nameLimit,
                       std::vector<PackEntry>* out);

}  // namespace tools
