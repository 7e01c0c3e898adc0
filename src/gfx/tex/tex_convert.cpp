// Pixel conversions and size changes applied before a texture goes to the
// device: palette expansion, red/blue swap, the power-of-two resize and the
// area resample.
#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "gfx/tex/tex_file.h"

namespace {

// Reshapes pixel blocks in memory: palette indices become 32-bit colours, red and blue trade
// places, and images change size. TEX_ResizePow2 works in steps of two, in place when the target
// area is no larger, while TEX_Resample weighs the source area under each target pixel and always
// builds a new block. Both take the target size from the file info, and on success leave the new
// block and size there. When they return 0 the info is unchanged.
u8* Alloc(u32 size) {
  return static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1));
}

// Alpha and green stay in place: 0x11223344 becomes 0x11443322.
inline u32 SwapRB(u32 c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// Zero has to be excluded by hand, since the bit test alone would accept it.
bool IsPow2(u32 n) { return n != 0 && (n & (n - 1)) == 0; }

// Rows are rounded up to whole bytes: 5 pixels of 4 bits take 3 bytes.
u32 RowBytes(u32 width, u32 bpp) { return (width * bpp + 7) / 8; }

u32 Load32(const u8* p) { u32 v; std::memcpy(&v, p, 4); return v; }
void Store32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

// One pixel of a 4-bit row: high nibble first.
u8 Nibble(const u8* row, u32 x) { return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4); }
// The other nibble of the byte is kept, so a row can be filled one pixel at a time.
void PutNibble(u8* row, u32 x, u8 v) {
  u8& b = row[x >> 1];
  if (x & 1)
    b = static_cast<u8>((b & 0xF0) | (v & 0x0F));
  else
    b = static_cast<u8>((b & 0x0F) | (v << 4));
}

// Average of two pixels of a depth into dst (which may alias a or b).
void HalvePair(u8* dst, const u8* a, const u8* b, u32 bpp) {
  if (bpp == 32) {
    u32 va = Load32(a), vb = Load32(b);
    // Each byte is halved and loses its lowest bit before the sum, so a byte reaches at most 0x7E
    // + 0x7E = 0xFC and cannot carry into the next channel. Two white pixels give 252, the same as
    // in the 24-bit branch.
    Store32(dst, ((va >> 1) & 0x7E7E7E7Eu) + ((vb >> 1) & 0x7E7E7E7Eu));
  } else {  // 24
    for (u32 i = 0; i < 3; ++i) dst[i] = static_cast<u8>((a[i] / 4 + b[i] / 4) * 2);
  }
}

// Width halved, rows of w pixels into rows of w / 2.
void HalveWidth(u8* dst, const u8* src, u32 w, u32 h, u32 bpp) {
  u32 nw = w / 2;
  u32 srcRow = RowBytes(w, bpp), dstRow = RowBytes(nw, bpp);
  for (u32 y = 0; y < h; ++y) {
    const u8* s = src + y * srcRow;
    u8* d = dst + y * dstRow;
    if (bpp == 4) {
      // The new row is written behind the reads of its own row.
      u8 tmp[1] = {0};
      for (u32 x = 0; x < nw; ++x) {
        u8 v = Nibble(s, 2 * x);
        // With a single pixel left, the whole byte is written, which leaves its low nibble zero.
        if (nw == 1) {
          tmp[0] = static_cast<u8>(v << 4);
        } else {
          PutNibble(d, x, v);
        }
      }
      if (nw == 1) d[0] = tmp[0];
    } else if (bpp == 8) {
      // Palette indices cannot be averaged, since the mean of two indices names an unrelated
      // colour; every second pixel is dropped instead.
      for (u32 x = 0; x < nw; ++x) d[x] = s[2 * x];
    } else {
      u32 bytes = bpp / 8;
      for (u32 x = 0; x < nw; ++x) HalvePair(d + x * bytes, s + 2 * x * bytes, s + (2 * x + 1) * bytes, bpp);
    }
  }
}

void HalveHeight(u8* dst, const u8* src, u32 w, u32 h, u32 bpp) {
  u32 row = RowBytes(w, bpp);
  for (u32 y = 0; y < h / 2; ++y) {
    const u8* a = src + 2 * y * row;
    const u8* b = a + row;
    u8* d = dst + y * row;
    if (bpp == 8 || bpp == 4) {
      // Indices again: the upper row of each pair is kept and the lower one is dropped.
      std::memmove(d, a, row);
    } else {
      u32 bytes = bpp / 8;
      for (u32 x = 0; x < w; ++x) HalvePair(d + x * bytes, a + x * bytes, b + x * bytes, bpp);
    }
  }
}

// Width doubled: each pixel repeated. Works backwards so that dst may be src.
void DoubleWidth(u8* dst, const u8* src, u32 w, u32 h, u32 bpp) {
  u32 srcRow = RowBytes(w, bpp), dstRow = RowBytes(2 * w, bpp);
  for (u32 y = h; y-- > 0;) {
    const u8* s = src + y * srcRow;
    u8* d = dst + y * dstRow;
    if (bpp == 4) {
      // Multiplying by 17 repeats the nibble in both halves of the byte, 0xA to 0xAA, so one
      // source pixel fills one target byte.
      for (u32 x = w; x-- > 0;) d[x] = static_cast<u8>(Nibble(s, x) * 17);
    } else {
      u32 bytes = bpp / 8;
      for (u32 x = w; x-- > 0;) {
        u8 px[4];
        // The pixel is copied out first because, in place, the target pixels can overlap the one
        // being read.
        std::memcpy(px, s + x * bytes, bytes);
        std::memcpy(d + (2 * x + 1) * bytes, px, bytes);
        std::memcpy(d + 2 * x * bytes, px, bytes);
      }
    }
  }
}

void DoubleHeight(u8* dst, const u8* src, u32 w, u32 h, u32 bpp) {
  u32 row = RowBytes(w, bpp);
  // Rows run from the last to the first, so in place a source row is read before a doubled row
  // lands on it.
  for (u32 y = h; y-- > 0;) {
    std::memmove(dst + (2 * y + 1) * row, src + y * row, row);
    std::memmove(dst + 2 * y * row, src + y * row, row);
  }
}

u32 ReadPixel(const u8* p, u32 bytes) {
  u32 v = 0;
  std::memcpy(&v, p, bytes);
  return v;
}

// The source range of one target column or row in 8.8 fixed point.
struct Span {
  u32 first, last;
  u32 firstWeight, lastWeight;
};
// With 5 source pixels and 3 targets the step is 426. Target 1 covers 426 to 852: pixels 1 to 3
// with weights 86, 256 and 84. The last target runs to the true end, 1280, and so covers 428,
// taking up what the step division rounded off.
Span CoveredSpan(u32 index, u32 target, u32 stored, u32 step) {
  u32 start = index * step;
  u32 end = index + 1 == target ? stored * 256 : (index + 1) * step;
  if (end > stored * 256) end = stored * 256;
  if (end <= start) end = start + 1;
  Span s;
  s.first = start >> 8;
  s.last = (end - 1) >> 8;
  if (s.last >= stored) s.last = stored - 1;
  if (s.first == s.last) {
    // When enlarging, a target may lie inside one source pixel, and the weight is then just the
    // length of the range.
    s.firstWeight = s.lastWeight = end - start;
  } else {
    s.firstWeight = 256 - (start & 255);
    s.lastWeight = end - s.last * 256;
  }
  return s;
}
u32 SpanWeight(const Span& s, u32 i) {
  if (i == s.first) return s.firstWeight;
  if (i == s.last) return s.lastWeight;
  return 256;
}

}  // namespace

u64 TEX_PixelBytes(u32 width, u32 height, u32 bpp) {
  return (static_cast<u64>(width) * bpp + 7) / 8 * height;
}

void TEX_ExpandIndexed8(u32* out, const u8* indices, u32 count, const u32* palette, u8 swap) {
  for (u32 i = 0; i < count; ++i) {
    u32 c = palette[indices[i]];
    out[i] = swap ? SwapRB(c) : c;
  }
}

// The indices are read as one continuous run, so pixel i lies in byte i / 2 and no padding between
// rows is skipped.
void TEX_ExpandIndexed4(u32* out, const u8* indices, u32 count, const u32* palette, u8 swap) {
  for (u32 i = 0; i < count; ++i) {
    u32 c = palette[Nibble(indices, i)];
    out[i] = swap ? SwapRB(c) : c;
  }
}

void TEX_SwapRedBlue(u32* pixels, u32 count) {
  for (u32 i = 0; i < count; ++i) pixels[i] = SwapRB(pixels[i]);
}

// Zero and one give 1, 100 gives 128, and the result stops at 2 to the power 30.
u32 TEX_NextPowerOfTwo(u32 n) {
  u32 p = 1;
  while (p < n && p < (1u << 30)) p <<= 1;
  return p;
}

i32 TEX_ResizePow2(TEX_tdst_FileInfo* info) {
  u32 w = info->uw_Width, h = info->uw_Height;
  u32 tw = info->uw_TargetWidth, th = info->uw_TargetHeight;
  u32 bpp = info->uc_BPP;
  if (!IsPow2(w) || !IsPow2(h) || !IsPow2(tw) || !IsPow2(th)) return 0;
  if (bpp != 32 && bpp != 24 && bpp != 8 && bpp != 4) return 0;
  if (!info->p_Pixels) return 0;

  u8* buffer = info->p_Pixels;
  u8* old = nullptr;
  // Only a larger target area gets a new block; otherwise the steps overwrite the source block.
  if (tw * th > w * h) {
    const u64 bytes = TEX_PixelBytes(tw, th, bpp);
    if (bytes > 0xFFFFFFFFu) return 0;
    buffer = Alloc(static_cast<u32>(bytes));
    old = info->p_Pixels;
  }
  const u8* src = info->p_Pixels;
  // After the first step the source is the work buffer itself, and the original block, if a
  // separate one, can go.
  auto stepDone = [&]() {
    if (old) {
      MEM_Free(old);
      old = nullptr;
    }
    src = buffer;
  };
  // Both halvings come before the doublings: 256 x 4 to 4 x 1024 passes through 4 x 4, not through
  // 256 x 1024.
  while (w > tw) {
    HalveWidth(buffer, src, w, h, bpp);
    w /= 2;
    stepDone();
  }
  while (h > th) {
    HalveHeight(buffer, src, w, h, bpp);
    h /= 2;
    stepDone();
  }
  while (w < tw) {
    DoubleWidth(buffer, src, w, h, bpp);
    w *= 2;
    stepDone();
  }
  while (h < th) {
    DoubleHeight(buffer, src, w, h, bpp);
    h *= 2;
    stepDone();
  }
  stepDone();
  info->p_Pixels = buffer;
  info->uw_Width = static_cast<u16>(tw);
  info->uw_Height = static_cast<u16>(th);
  return 1;
}

i32 TEX_Resample(TEX_tdst_FileInfo* info) {
  u32 w = info->uw_Width, h = info->uw_Height;
  u32 tw = info->uw_TargetWidth, th = info->uw_TargetHeight;
  u32 bpp = info->uc_BPP;
  if (bpp != 32 && bpp != 24 && bpp != 16) return 0;
  if (!w || !h || !tw || !th || !info->p_Pixels) return 0;
  u32 bytes = bpp / 8;
  u32 stepX = w * 256 / tw, stepY = h * 256 / th;
  // A step is zero when the target is more than 256 times the source, such as 1 to 257.
  if (!stepX || !stepY) return 0;
  const u32 masks[4] = {info->ul_RMask, info->ul_GMask, info->ul_BMask, info->ul_AMask};
  const u64 outBytes = static_cast<u64>(tw) * th * bytes;
  if (outBytes > 0xFFFFFFFFu) return 0;
  u8* out = Alloc(static_cast<u32>(outBytes));
  std::memset(out, 0, outBytes);
  const u8* src = info->p_Pixels;
  u64 divisor = static_cast<u64>(stepX) * stepY;
  for (u32 ty = 0; ty < th; ++ty) {
    Span sy = CoveredSpan(ty, th, h, stepY);
    for (u32 tx = 0; tx < tw; ++tx) {
      Span sx = CoveredSpan(tx, tw, w, stepX);
      u64 sums[4] = {0, 0, 0, 0};
      for (u32 y = sy.first; y <= sy.last; ++y) {
        u32 wy = SpanWeight(sy, y);
        for (u32 x = sx.first; x <= sx.last; ++x) {
          u64 weight = static_cast<u64>(SpanWeight(sx, x)) * wy;
          u32 p = ReadPixel(src + (y * w + x) * bytes, bytes);
          // Channels are summed at their own bit positions. After the division, the mask cuts off
          // the fraction bits that fall below the channel.
          for (u32 c = 0; c < 4; ++c) sums[c] += static_cast<u64>(p & masks[c]) * weight;
        }
      }
      u32 packed = 0;
      for (u32 c = 0; c < 4; ++c) {
        if (!masks[c]) continue;
        // The last column and row may cover a little more than one step;
        // a channel never spills into its neighbour.
        u64 v = std::min<u64>(sums[c] / divisor, masks[c]);
        packed |= static_cast<u32>(v) & masks[c];
      }
      std::memcpy(out + (ty * tw + tx) * bytes, &packed, bytes);
    }
  }
  MEM_Free(info->p_Pixels);
  info->p_Pixels = out;
  info->uw_Width = static_cast<u16>(tw);
  info->uw_Height = static_cast<u16>(th);
  return 1;
}
