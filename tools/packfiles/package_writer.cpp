/*
 * Joins files into one data string and builds a matching table of names, offsets and sizes, then
 * saves the two strings.
 */
#include "packfiles/package_writer.h"

namespace tools {

std::string PackageName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

Package BuildPackage(const std::vector<PackEntry>& files) {
  Package p;
  for (const PackEntry& f : files) {
    // The offset is big's length before this file is appended, so the record has to come first.
    p.fat += PackTableRecord(PackageName(f.name), static_cast<u32>(p.big.size()), static_cast<u32>(f.data.size()));
    p.big += f.data;
  }
  return p;
}

bool WritePackage(const std::string& base, const std::vector<PackEntry>& files) {
  Package p = BuildPackage(files);
  return WriteWholeFile(base + ".BIG", p.big) && WriteWholeFile(base + ".FAT", p.fat);
}

}  // namespace tools
