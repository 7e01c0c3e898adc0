// Stored forms of the water types.
#include "mdf/mdf_bytes.h"
#include "mdf/mdf_writer.h"

namespace mdftool {

using Out = ByteOut;

Bytes WaterWavesData(const WaterWaves& w, Form form) {
  Bytes b;
  Out o{b, form.big};
  o.U32(0);
  o.U32(w.mask ? 1 : 0);
  if (!w.mask) return b;
  // The set rows and cells replace only the count words, never the bytes after them. Row counts
  // {2, 1} with columns {0, 1, 5} give 21 bytes, the second count word starting unaligned at byte
  // 14.
  o.U32(w.rows >= 0 ? static_cast<u32>(w.rows) : static_cast<u32>(w.rowCounts.size()));
  b.insert(b.end(), w.rowCounts.begin(), w.rowCounts.end());
  o.U32(w.cells >= 0 ? static_cast<u32>(w.cells) : static_cast<u32>(w.columns.size()));
  b.insert(b.end(), w.columns.begin(), w.columns.end());
  return b;
}

Bytes WaterSurfaceData(const WaterSurface& w, Form form) {
  Bytes b;
  Out o{b, form.big};
  o.U32(w.version);
  // The matrix takes 68 bytes, its type word included, so keep starts at byte 72.
  for (float f : w.matrix.f) o.F32(f);
  o.U32(w.matrix.type);
  o.F32(w.keep);
  o.F32(w.speed);
  o.F32(w.impulseScale);
  o.F32(w.impulseInput);
  o.F32(w.rainForce);
  o.U32(static_cast<u32>(w.rainDrops));
  o.U32(static_cast<u32>(w.resolution));
  o.F32(w.nearDistance);
  o.F32(w.farKeep);
  o.U32(static_cast<u32>(w.noFarRain));
  o.F32(w.farDistance);
  if (w.version >= 4) o.U32(static_cast<u32>(w.extra));
  return b;
}

Bytes WaterDisturberData(const WaterDisturber& w, Form form) {
  Bytes b;
  Out o{b, form.big};
  o.U32(w.version);
  o.U32(0);
  // Version 0 stops here as well, with the same 8 bytes as version 1.
  if (w.version < 2) return b;
  o.U32(w.random);
  o.F32(w.randomAmplitude);
  o.F32(w.randomPeriod);
  // The link groups are interleaved, not stored one after the other, so these lines cannot be
  // folded into a loop over the three arrays.
  o.F32(w.values[0]);
  o.F32(w.values[1]);
  o.U32(w.keys[0]);
  o.U32(w.words[0]);
  o.F32(w.values[2]);
  o.U32(w.keys[1]);
  o.U32(w.words[1]);
  o.U32(w.last);
  o.U32(w.keys[2]);
  o.U32(w.words[2]);
  return b;
}

Bytes GeneratorLinkData(u32 value, u32 flags, u32 generatorKey, Form form) {
  Bytes b;
  Out o{b, form.big};
  // This leading zero is written in streams too and counts towards the 16 bytes.
  o.U32(0);
  o.U32(value);
  o.U32(flags);
  o.U32(generatorKey);
  return b;
}

bool WaterDefaultData(u32 type, Form form, Bytes* out) {
  switch (type) {
    case 17:
      *out = WaterWavesData(WaterWaves{}, form);
      return true;
    case 24:
      *out = WaterDisturberData(WaterDisturber{}, form);
      return true;
    case 30:
      *out = GeneratorLinkData(0, 0, 0, form);
      return true;
    case 21:
      *out = WaterSurfaceData(WaterSurface{}, form);
      return true;
    default:
      return false;
  }
}

}  // namespace mdftool
