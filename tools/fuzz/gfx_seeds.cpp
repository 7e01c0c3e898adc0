#include "fuzz/gfx_seeds.h"

#include <bit>

namespace gfxseeds {

void PutWord(std::vector<u8>* out, u32 w) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<u8>(w >> (8 * i)));
}

void PutFloat(std::vector<u8>* out, float f) { PutWord(out, std::bit_cast<u32>(f)); }

namespace {

// One effect of the type (effect byte 0 names it, the only one), in a list
// the type accepts, owned by the owner and set up with a few parameters of
// each kind, drawn, then given a short life.
std::vector<u8> OneType(u8 type, u8 options) {
  std::vector<u8> s{options};
  const bool fixedOnly = type == 23 || type == 24;
  s.insert(s.end(), {kCreate, type, static_cast<u8>(fixedOnly ? 2 : type % 2), 0, 40});
  for (u8 i = 0; i < 4; ++i) {
    s.insert(s.end(), {kSetFloat, 0, i});
    PutFloat(&s, 0.5f + static_cast<float>(i));
    s.insert(s.end(), {kSetInt, 0, i});
    PutWord(&s, i == 2 ? 0xFF80C040u : 3u + 2u * i);
    s.insert(s.end(), {kSetVector, 0, i});
    PutFloat(&s, 1.0f);
    PutFloat(&s, 2.0f + static_cast<float>(i));
    PutFloat(&s, 0.5f);
  }
  s.insert(s.end(), {kSetObject, 0, 0, 1});
  s.insert(s.end(), {kSetMaterial, 0, 1});
  if (type == 24) {
    for (u8 kind = 0; kind < 8; ++kind) {
      s.insert(s.end(), {kElement, 0, kind, kind});
      PutWord(&s, 0x11u);
      for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) PutFloat(&s, f);
      s.insert(s.end(), {0, 1});
    }
  }
  for (int f = 0; f < 3; ++f) s.insert(s.end(), {kFrame, 2});
  s.insert(s.end(), {kSetLifeTime, 0});
  PutFloat(&s, 0.01f);
  s.insert(s.end(), {kFrame, 2});
  return s;
}

}  // namespace

std::vector<std::vector<u8>> EffectSeeds() {
  std::vector<std::vector<u8>> seeds;
  for (u8 type = 0; type < 28; ++type) seeds.push_back(OneType(type, static_cast<u8>(1 + type % 4)));
  // Every type at once, a screen fade and a clearing, the owner leaving
  // after the second frame.
  std::vector<u8> all{2};
  for (u8 type = 0; type < 28; ++type) all.insert(all.end(), {kCreate, type, static_cast<u8>(type % 3), 0, type});
  all.push_back(kScreenFade);
  PutWord(&all, 0x00102030u);
  for (float f : {0.1f, 0.1f, 0.1f}) PutFloat(&all, f);
  for (int f = 0; f < 3; ++f) all.insert(all.end(), {kFrame, 3});
  all.push_back(kClearAll);
  all.insert(all.end(), {kDestroy, 5, kFrame, 1});
  seeds.push_back(all);
  return seeds;
}

}  // namespace gfxseeds
