// Result names, format sizes, vertex codes and the device-independent
// helpers (mip filter, BMP writer).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/debug_output.h"

namespace gpu {

namespace {
// Atomic, so a sink can be swapped while another thread reports; null sends the lines to the
// debugger output.
std::atomic<MessageSink> g_MessageSink{nullptr};

bool ChecksAtStart() {
#if !defined(NDEBUG)
  return true;
#else
  const char* v = std::getenv("TARVEK_GL_CHECKS");
  return v && *v && std::strcmp(v, "0") != 0;
#endif
}
// The environment is read once, at static initialisation; later changes go through
// SetGlErrorChecks.
std::atomic<bool> g_GlChecks{ChecksAtStart()};
}  // namespace

MessageSink SetMessageSink(MessageSink sink) { return g_MessageSink.exchange(sink); }

void ReportFailure(const char* method, const char* call, const std::string& detail) {
  // One line: the driver's log loses its line breaks and trailing blanks.
  std::string d = detail;
  for (char& c : d)
    if (c == '\n' || c == '\r') c = ' ';
  while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
  const std::string line =
      std::string("[D3DError] ") + method + "() - Call to " + call + "() failed [" + d + "]\n";
  // The pointer is loaded once, so the null test and the call see the same sink even if
  // SetMessageSink runs in between.
  if (MessageSink sink = g_MessageSink.load()) sink(line.c_str());
  else plat::DebugOutput(line.c_str());
}

bool GlErrorChecks() { return g_GlChecks.load(); }
void SetGlErrorChecks(bool on) { g_GlChecks.store(on); }

const char* ResultName(Result r) {
  struct Entry {
    Result code;
    const char* name;
  };
  static const Entry kNames[] = {
      {kOk, "S_OK"},
      {kFalse, "S_FALSE"},
      {kNotImplemented, "E_NOTIMPL"},
      {kFail, "E_FAIL"},
      {kOutOfMemory, "E_OUTOFMEMORY"},
      {kInvalidArg, "E_INVALIDARG"},
      {kOutOfVideoMemory, "D3DERR_OUTOFVIDEOMEMORY"},
      {kWasStillDrawing, "D3DERR_WASSTILLDRAWING"},
      {kDriverInternalError, "D3DERR_DRIVERINTERNALERROR"},
      {kNotFound, "D3DERR_NOTFOUND"},
      {kMoreData, "D3DERR_MOREDATA"},
      {kDeviceLost, "D3DERR_DEVICELOST"},
      {kDeviceNotReset, "D3DERR_DEVICENOTRESET"},
      {kNotAvailable, "D3DERR_NOTAVAILABLE"},
      {kInvalidCall, "D3DERR_INVALIDCALL"},
      {kInvalidData, "D3DXERR_INVALIDDATA"},
  };
  for (const Entry& e : kNames) {
    if (e.code == r) return e.name;
  }
  return "Unknown";
}

bool IsBlockFormat(u32 format) { return format == kFmtDxt1 || format == kFmtDxt3 || format == kFmtDxt5; }

u32 FormatUnitBytes(u32 format) {
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return 4;
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
    case kFmtIndex16:
    case kFmtD16:
      return 2;
    case kFmtD24S8:
      return 4;
    case kFmtDxt1:
      return 8;
    case kFmtDxt3:
    case kFmtDxt5:
      return 16;
    default:
      // Also reached by declared formats such as kFmtP8 and kFmtR8G8B8. The zero makes FormatPitch
      // return 0 and FilterTexture refuse the texture.
      return 0;
  }
}

u32 FormatPitch(u32 format, u32 width) {
  // Partial blocks count as whole ones: a DXT1 row 5 texels wide takes 2 blocks, 16 bytes, and a
  // row 1 texel wide still takes 8.
  if (IsBlockFormat(format)) return ((width + 3) / 4) * FormatUnitBytes(format);
  return width * FormatUnitBytes(format);
}

u32 FormatRows(u32 format, u32 height) { return IsBlockFormat(format) ? (height + 3) / 4 : height; }

// Adds up the components named by the code. For example 0x142 is a position, a diffuse colour and
// one texture set: 12 + 4 + 8 = 24 bytes.
u32 FvfStride(u32 fvf) {
  u32 bytes = 0;
  switch (fvf & kFvfPositionMask) {
    case kFvfXyz: bytes += 12; break;
    case kFvfXyzRhw: bytes += 16; break;
    default: break;
  }
  if (fvf & kFvfNormal) bytes += 12;
  if (fvf & kFvfPSize) bytes += 4;
  if (fvf & kFvfDiffuse) bytes += 4;
  if (fvf & kFvfSpecular) bytes += 4;
  bytes += ((fvf & kFvfTexCountMask) >> kFvfTexCountShift) * 8;
  return bytes;
}

// Looks at the first two characters after leading blanks, in lower case only. Empty or blank text
// gives false, since compare accepts a start equal to the size.
bool ShaderCode::IsPixelShader() const {
  size_t i = 0;
  while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
  return text_.compare(i, 2, "ps") == 0;
}

namespace {

// Averages four texels of a 32-bit or 16-bit format channel by channel.
u32 Average4(u32 format, u32 a, u32 b, u32 c, u32 d) {
  auto avg = [&](u32 shift, u32 mask) {
    const u32 s = ((a >> shift) & mask) + ((b >> shift) & mask) + ((c >> shift) & mask) + ((d >> shift) & mask);
    // Adding 2 rounds to nearest with halves going up: 0, 0, 1, 1 sums to 2 and gives 1, so two
    // set texels out of four keep a one-bit alpha set. Each channel is summed apart from the
    // others, so no carry reaches its neighbour.
    return ((s + 2) / 4) << shift;
  };
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return avg(0, 0xFF) | avg(8, 0xFF) | avg(16, 0xFF) | avg(24, 0xFF);
    case kFmtR5G6B5:
      return avg(0, 0x1F) | avg(5, 0x3F) | avg(11, 0x1F);
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
      return avg(0, 0x1F) | avg(5, 0x1F) | avg(10, 0x1F) | avg(15, 0x1);
    case kFmtA4R4G4B4:
      return avg(0, 0xF) | avg(4, 0xF) | avg(8, 0xF) | avg(12, 0xF);
    default:
      return a;
  }
}

// A unit other than 4 is read as 2 bytes, so callers must reject other sizes first, as
// FilterTexture does. memcpy avoids any alignment demand on the row.
u32 ReadTexel(const u8* row, u32 x, u32 unit) {
  if (unit == 4) {
    u32 v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
  }
  u16 v;
  std::memcpy(&v, row + x * 2, 2);
  return v;
}

void WriteTexel(u8* row, u32 x, u32 unit, u32 v) {
  if (unit == 4) {
    std::memcpy(row + x * 4, &v, 4);
  } else {
    const u16 h = static_cast<u16>(v);
    std::memcpy(row + x * 2, &h, 2);
  }
}

// Writes the low byte first whatever the host's byte order, as BMP fields require.
void PutU16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void PutU32(std::vector<u8>& out, u32 v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

// Builds each level from the one filled just before it, so the levels must run in ascending order.
// A failed lock ends the work with no lock of this function still held, but levels already filled
// keep their new contents.
Result FilterTexture(Texture* texture) {
  if (!texture) return kInvalidCall;
  const u32 format = texture->Format();
  const u32 unit = FormatUnitBytes(format);
  if (IsBlockFormat(format) || (unit != 2 && unit != 4)) return kInvalidCall;
  for (u32 level = 1; level < texture->Levels(); ++level) {
    LockedRect src{}, dst{};
    Result r = texture->LockRect(level - 1, &src, nullptr, kLockReadOnly);
    if (Failed(r)) return r;
    r = texture->LockRect(level, &dst, nullptr, 0);
    if (Failed(r)) {
      texture->UnlockRect(level - 1);
      return r;
    }
    const u32 sw = texture->Width(level - 1), sh = texture->Height(level - 1);
    const u32 dw = texture->Width(level), dh = texture->Height(level);
    for (u32 y = 0; y < dh; ++y) {
      // The modulo keeps a side of one texel in range: with sh = 1 both rows are row 0, which is
      // then averaged with itself. Where a side of 5 shrinks to 2, texels 0 to 3 are read and the
      // last one is left out.
      const u32 y0 = (2 * y) % sh, y1 = (2 * y + 1) % sh;
      const u8* r0 = static_cast<const u8*>(src.bits) + static_cast<size_t>(y0) * src.pitch;
      const u8* r1 = static_cast<const u8*>(src.bits) + static_cast<size_t>(y1) * src.pitch;
      u8* out = static_cast<u8*>(dst.bits) + static_cast<size_t>(y) * dst.pitch;
      for (u32 x = 0; x < dw; ++x) {
        const u32 x0 = (2 * x) % sw, x1 = (2 * x + 1) % sw;
        WriteTexel(out, x, unit,
                   Average4(format, ReadTexel(r0, x0, unit), ReadTexel(r0, x1, unit), ReadTexel(r1, x0, unit),
                            ReadTexel(r1, x1, unit)));
      }
    }
    texture->UnlockRect(level);
    texture->UnlockRect(level - 1);
  }
  return kOk;
}

// Clips the rectangle, copies the pixels into a complete file image in memory, and unlocks the
// surface before touching the disk, so a file error cannot leave it locked.
Result SaveSurfaceToBmp(const char* path, Surface* surface, const Rect* rect) {
  if (!surface || !path) return kInvalidCall;
  if (surface->Format() != kFmtA8R8G8B8 && surface->Format() != kFmtX8R8G8B8) return kInvalidCall;
  Rect r = {0, 0, static_cast<i32>(surface->Width()), static_cast<i32>(surface->Height())};
  if (rect) {
    r.left = std::max(rect->left, 0);
    r.top = std::max(rect->top, 0);
    r.right = std::min(rect->right, static_cast<i32>(surface->Width()));
    r.bottom = std::min(rect->bottom, static_cast<i32>(surface->Height()));
  }
  // Catches rectangles that were empty, reversed or wholly outside the surface, before the
  // unsigned sizes are formed. On a surface 16 wide, -10..20 becomes 0..16, while 20..30 becomes
  // 20..16 and is refused.
  if (r.right <= r.left || r.bottom <= r.top) return kInvalidCall;
  const u32 w = static_cast<u32>(r.right - r.left), h = static_cast<u32>(r.bottom - r.top);
  // The whole surface is locked, so the row and texel addresses below add r.top and r.left
  // themselves.
  LockedRect locked{};
  Result res = surface->LockRect(&locked, nullptr, kLockReadOnly);
  if (Failed(res)) return res;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const u32 rowBytes = (w * 3 + 3) & ~3u;
  std::vector<u8> file;
  file.reserve(54 + static_cast<size_t>(rowBytes) * h);
  file.push_back('B');
  file.push_back('M');
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header; the
  // fields must be written in exactly this order.
  PutU32(file, 54 + rowBytes * h);
  PutU32(file, 0);
  PutU32(file, 54);
  PutU32(file, 40);
  PutU32(file, w);
  PutU32(file, h);  // bottom-up rows
  PutU16(file, 1);
  PutU16(file, 24);
  PutU32(file, 0);
  PutU32(file, rowBytes * h);
  PutU32(file, 2835);
  PutU32(file, 2835);
  PutU32(file, 0);
  PutU32(file, 0);
  // The test comes before the decrement, so the unsigned y runs from h - 1 down to 0 and stops
  // without wrapping. The last row goes first because a positive BMP height means bottom-up
  // storage.
  for (u32 y = h; y-- > 0;) {
    const u8* row = static_cast<const u8*>(locked.bits) + static_cast<size_t>(r.top + y) * locked.pitch;
    for (u32 x = 0; x < w; ++x) {
      u32 v;
      std::memcpy(&v, row + (r.left + x) * 4, 4);
      file.push_back(static_cast<u8>(v));        // blue
      file.push_back(static_cast<u8>(v >> 8));   // green
      file.push_back(static_cast<u8>(v >> 16));  // red
    }
    for (u32 p = w * 3; p < rowBytes; ++p) file.push_back(0);
  }
  surface->UnlockRect();
  FILE* f = std::fopen(path, "wb");
  if (!f) return kFail;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands first so that it runs even after a short write. Buffered data may fail only at
  // closing, so both results must be good.
  return (std::fclose(f) == 0 && ok) ? kOk : kFail;
}

}  // namespace gpu
