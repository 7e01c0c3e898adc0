/*
 * Shows a virtual X screen to a test and turns what is on it into numbers that can be compared.
 * XDisplay runs Xvfb as a child process and uses outside programs to press keys and dump the
 * screen; DecodeXwd turns a dump into an Image. The page functions scale 640 x 480 page rectangles
 * to that image and count lit pixels, text rows or grid cells. Start has to succeed before Keys or
 * Capture, which reach the server by the name it sets.
 */
#include "support/x_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "menu/frontend_menus.h"
#include "platform/types.h"
#include "support/temp_dir.h"

namespace test {

namespace {

// The caller makes sure that four bytes exist at the offset. The cast to u8 stops bytes above 127
// from sign-extending into the higher bits.
u32 BigEndian(const std::string& s, size_t at) {
  u32 v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<u8>(s[at + i]);
  return v;
}

}  // namespace

bool DecodeXwd(const std::string& s, Image* out) {
  // 100 bytes cover every header field read below, the last of which ends at byte 80.
  if (s.size() < 100) return false;
  const u32 headerSize = BigEndian(s, 0), format = BigEndian(s, 8), width = BigEndian(s, 16),
            height = BigEndian(s, 20), byteOrder = BigEndian(s, 28), bitsPerPixel = BigEndian(s, 44),
            bytesPerLine = BigEndian(s, 48), redMask = BigEndian(s, 56), greenMask = BigEndian(s, 60),
            blueMask = BigEndian(s, 64), colours = BigEndian(s, 76);
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 8192 ||
      height > 8192)
    return false;
  // Pixels follow the header and 12 bytes per colour: a 107-byte header with 256 colours puts them
  // at 107 + 3072 = 3179. The 64-bit sums keep large header values from wrapping past the size
  // check.
  const u64 start = u64{headerSize} + u64{colours} * 12;
  if (start + u64{bytesPerLine} * height > s.size() || bytesPerLine < width * (bitsPerPixel / 8)) return false;
  // Scales a masked field to 0..255: with mask 0xF800 the shift is 11 and top is 31, so a field of
  // 16 becomes 16 * 255 / 31 = 131. A zero mask returns early, as the search for its lowest set
  // bit would not end.
  const auto channel = [](u32 pixel, u32 mask) {
    if (mask == 0) return 0;
    u32 shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const u32 top = mask >> shift;
    return static_cast<int>(((pixel >> shift) & top) * 255 / top);
  };
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.resize(static_cast<size_t>(width) * height);
  const size_t bytes = bitsPerPixel / 8;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than the pixels need.
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * bytes;
      u32 pixel = 0;
      for (size_t i = 0; i < bytes; ++i) {
        const u32 b = static_cast<u8>(s[at + i]);
        // Bytes 11 22 33 (hex) make 0x332211 when byteOrder is 0 and 0x112233 otherwise.
        pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
      }
      out->pixels[static_cast<size_t>(y) * width + x] = {channel(pixel, redMask), channel(pixel, greenMask),
                                                         channel(pixel, blueMask)};
    }
  }
  return true;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string all = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= all.size()) {
    // After the last colon find gives npos, which min turns into the string's end. For
    // "/usr/bin:/bin" the entries start at 0 and 9, then at becomes 14, past the size of 13, and
    // the loop ends.
    const size_t end = std::min(all.find(':', at), all.size());
    const std::string candidate = all.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

bool XDisplay::Start(int width, int height) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The child inherits this descriptor under the same number, and Xvfb writes the display number
  // it picked to it.
  const std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the exit handlers and stream buffers copied from the
    // parent.
    _exit(127);
  }
  // The parent's write end must be closed, or the read below would never see the end of the pipe
  // if the child dies without writing. A failed fork ends the same way, with an empty number.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  name_ = ":" + number;
  return true;
}

void XDisplay::Stop() {
  // pid_ is -1 before a start and after a stop, so repeated calls do nothing. The test also keeps
  // kill from getting -1, which would signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting collects the child, so no zombie stays behind.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool XDisplay::Keys(const std::string& args) const {
  static const std::string xdotool = FindProgram("xdotool");
  // The line goes through the shell, so args can hold several words and special characters need
  // quoting by the caller.
  const std::string cmd = "DISPLAY=" + name_ + " " + xdotool + " " + args + " >/dev/null 2>&1";
  return !xdotool.empty() && std::system(cmd.c_str()) == 0;
}

bool XDisplay::Capture(const std::string& file, Image* out) const {
  static const std::string xwd = FindProgram("xwd");
  const std::string cmd = "DISPLAY=" + name_ + " " + xwd + " -root -silent -out " + file + " 2>/dev/null";
  return !xwd.empty() && std::system(cmd.c_str()) == 0 && DecodeXwd(ReadFile(file), out);
}

namespace {

bool Lit(Rgb c) { return c.Luma() > 60; }

}  // namespace

// On a 1280 x 960 image a box edge at page x 100 falls at pixel 200. The box is clamped to the
// image, its right and bottom edges are excluded, and an empty box counts 0.
long LitIn(const Image& im, PageBox b) {
  const int x0 = std::max(0, static_cast<int>(b.left * im.width / 640)),
            x1 = std::min(im.width, static_cast<int>(b.right * im.width / 640));
  const int y0 = std::max(0, static_cast<int>(b.top * im.height / 480)),
            y1 = std::min(im.height, static_cast<int>(b.bottom * im.height / 480));
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Lit(im.At(x, y)) ? 1 : 0;
  return n;
}

int TextRowsIn(const Image& im, PageBox b) {
  const int x0 = std::max(0, static_cast<int>(b.left * im.width / 640)),
            x1 = std::min(im.width, static_cast<int>(b.right * im.width / 640));
  const int y0 = std::max(0, static_cast<int>(b.top * im.height / 480)),
            y1 = std::min(im.height, static_cast<int>(b.bottom * im.height / 480));
  int rows = 0;
  for (int y = y0; y < y1; ++y) {
    int crossings = 0;
    // Each change between lit and dark counts, so a stroke crossed whole adds two and 16 crossings
    // mean about eight strokes.
    for (int x = x0 + 1; x < x1; ++x) crossings += Lit(im.At(x, y)) != Lit(im.At(x - 1, y)) ? 1 : 0;
    rows += crossings >= 16 ? 1 : 0;
  }
  return rows;
}

std::vector<bool> LitCells(const Image& im) {
  constexpr int kCols = 32, kRows = 24;
  std::vector<bool> cells(kCols * kRows);
  // Cells are 20 page units wide and inset by one unit, so light on a border doesn't count for
  // both neighbours. Row 1, column 2 covers 41..59 by 21..39 and is stored at index 34. One lit
  // pixel is not enough; two are.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      cells[r * kCols + c] = LitIn(im, {c * 20.0f + 1, r * 20.0f + 1, c * 20.0f + 19, r * 20.0f + 19}) > 1;
  return cells;
}

// Cells past the end of the shorter list count as dark.
int Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
  int n = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    n += (i < a.size() && a[i]) != (i < b.size() && b[i]) ? 1 : 0;
  return n;
}

// Takes the first key of the first matching element that has keys. When none is found the test is
// marked failed but runs on with an empty box.
PageBox HeadingOf(const std::string& page) {
  const menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  for (const auto& package : menus.packages)
    for (const auto& t : package.templates) {
      if (t.name != page) continue;
      for (const auto& e : t.elements) {
        if ((e.name == "Title" || e.name == "Text") && !e.keys.empty()) {
          const auto& k = e.keys[0];
          return {static_cast<float>(k.left), static_cast<float>(k.top), static_cast<float>(k.right),
                  static_cast<float>(k.bottom)};
        }
      }
    }
  ADD_FAILURE() << "no heading on " << page;
  return {0, 0, 0, 0};
}

}  // namespace test
