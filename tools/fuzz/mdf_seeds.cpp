#include "fuzz/mdf_seeds.h"

#include <utility>

#include "mdf/mdf_writer.h"

namespace mdfseeds {

std::vector<std::vector<u8>> ChainSeeds() {
  using mdftool::KneeData;
  using mdftool::ReachData;
  std::vector<std::vector<u8>> seeds;
  auto add = [&](u8 options, const mdftool::Bytes& chain) {
    std::vector<u8> s{options};
    s.insert(s.end(), chain.begin(), chain.end());
    seeds.push_back(s);
  };
  add(0, mdftool::WriteClosedChain({{3, 0, KneeData(0, 1, 3, 4, 0xFFFFFFFFu, 0x10 | 0x20)},
                                    {25, 0, ReachData(0, 1.0f)},
                                    {3, 0x02000000u, KneeData(0x10000001u, 0, 5, 5, 0, 0)}}));
  add(2, mdftool::WriteClosedChain({{25, 0, ReachData(2, 0.5f)}, {25, 0, ReachData(0, 1.0f)}}));
  add(0, mdftool::WriteClosedChain({}));
  // Big-endian: every word swapped.
  mdftool::Bytes be = mdftool::WriteClosedChain({{25, 0, ReachData(1, 0.75f)}, {3, 0, KneeData(1, 0, 2, 2, 0, 0x10)}});
  for (size_t i = 0; i + 4 <= be.size(); i += 4) std::swap(be[i], be[i + 3]), std::swap(be[i + 1], be[i + 2]);
  add(1, be);
  return seeds;
}

}  // namespace mdfseeds
