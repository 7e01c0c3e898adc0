/*
 * Groups file names by their key and writes the groups in key order; an empty group still takes
 * its count word, which keeps the positions of later ones meaningful.
 */
#include "sound/sndtoc_writer.h"

#include <cstring>

#include "sound/snd/snd_dir.h"

namespace tools {
namespace {

void PutU32(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string BuildSndToc(const std::vector<SndTocFile>& files) {
  std::vector<std::vector<const SndTocFile*>> buckets(256);
  for (const SndTocFile& f : files) {
    i32 key = SND_fn_lGenerateSndTocKey(f.name.c_str());
    // A file whose key is negative is left out of the table.
    if (key >= 0) buckets[static_cast<size_t>(key)].push_back(&f);
  }
  std::string out;
  for (const auto& bucket : buckets) {
    PutU32(out, static_cast<u32>(bucket.size()));
    for (const SndTocFile* f : bucket) {
      char name[40] = {};
      // The zeroed buffer and the limit of 39 keep the name terminated.
      std::strncpy(name, f->name.c_str(), sizeof name - 1);
      out.append(name, sizeof name);
      PutU32(out, f->localised ? 1u : 0u);
    }
  }
  return out;
}

}  // namespace tools
