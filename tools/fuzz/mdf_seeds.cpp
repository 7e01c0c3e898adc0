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
  // The vertex types: links onto a key the loader does not hold, a mirror,
  // and morphs of every stored mode.
  mdftool::Morph morph;
  morph.mode = 3;
  morph.nbVertices = 4;
  morph.cyclePeriod = 2.0f;
  morph.noise[0] = 0.5f;
  morph.noise[1] = 2.0f;
  morph.noise[2] = 1.0f;
  morph.noise[3] = 0.5f;
  morph.targets = {{{0, 2}, {1, 0, 0, 0, 1, 0}}, {{1, 3, 7}, {0, 0, 1, 1, 1, 1, 2, 2, 2}}, {{}, {}}};
  morph.channels = {{1.0f, 1.5f, {0, 1, -1}}, {0.5f, 3.0f, {-1, 1}}, {1.0f, 0.0f, {}}};
  add(0, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(6, 5.0f)},
                                    {0, 0, mdftool::VertexAttachData(0x12345678u, {{0, 1}, {3, 0}, {0, 2}})},
                                    {4, 0, mdftool::MorphData(morph)}}));
  morph.mode = 2;
  morph.cyclePeriod = 1.0f;
  morph.fadeWidth = 0.5f;
  add(2, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(morph)}}));
  morph.mode = 0;
  add(0, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(morph)}, {12, 0, mdftool::MirrorData(1, 0.0f)}}));
  return seeds;
}

}  // namespace mdfseeds
