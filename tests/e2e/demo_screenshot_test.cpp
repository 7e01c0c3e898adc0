// The game started headless on the demo tree draws the demo world's
// textured, vertex-lit prop; the screenshot key writes "Screenshot0000.BMP",
// which is compared with a reviewed reference and checked against the
// colours the texel, the light and the stage's modulate 2x give.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/temp_dir.h"

namespace demo_screenshot_test {

namespace {

using namespace std::chrono_literals;

// Runs the built game as a child process in a temporary directory and judges the BMP it leaves
// there. The fixture's set-up has to write the tree and copy the executable before the run,
// because the child starts from that copy. The decoded image is then checked three ways:
// near-black corners, a centre pixel computed from the demo constants, and coarse cell averages
// against a stored text file, which tolerate small pixel differences.
struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A decoded 24- or 32-bit BMP, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads four bytes, lowest first: 78 56 34 12 gives 0x12345678. The cast to u8 stops bytes above
// 0x7F from sign-extending into the higher ones. There is no bounds check, so the caller must have
// checked the size.
u32 Word(const std::string& s, size_t at) {
  u32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<u8>(s[at + i]);
  return v;
}

bool DecodeBmp(const std::string& s, Image* out) {
  // 54 bytes are the file header (14) plus the info header (40), so the fixed-offset reads below
  // stay inside the string.
  if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') return false;
  const u32 offset = Word(s, 10);
  const i32 width = static_cast<i32>(Word(s, 18));
  i32 height = static_cast<i32>(Word(s, 22));
  // The depth is a 16-bit field; the mask drops the two bytes of the next field that Word also
  // picks up.
  const u32 bpp = Word(s, 28) & 0xFFFF;
  if (width <= 0 || height == 0 || (bpp != 24 && bpp != 32)) return false;
  // A positive height means the bottom row is stored first, so the sign must be taken before the
  // height is negated.
  const bool bottomUp = height > 0;
  if (height < 0) height = -height;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
  const size_t row = ((static_cast<size_t>(width) * (bpp / 8)) + 3) & ~size_t{3};
  // A truncated file is refused here, before anything is written to out.
  if (offset + row * height > s.size()) return false;
  out->width = width;
  out->height = height;
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (i32 y = 0; y < height; ++y) {
    const size_t src = offset + row * (bottomUp ? height - 1 - y : y);
    for (i32 x = 0; x < width; ++x) {
      const size_t p = src + static_cast<size_t>(x) * (bpp / 8);
      // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
      out->pixels[static_cast<size_t>(y) * width + x] = {static_cast<u8>(s[p + 2]), static_cast<u8>(s[p + 1]),
                                                         static_cast<u8>(s[p])};
    }
  }
  return true;
}

// The image averaged over a grid of cells.
constexpr int kCellsX = 40, kCellsY = 30;
std::vector<Rgb> Cells(const Image& im) {
  std::vector<Rgb> cells(kCellsX * kCellsY);
  for (int cy = 0; cy < kCellsY; ++cy)
    for (int cx = 0; cx < kCellsX; ++cx) {
      // Each cell ends where the next begins, so no pixel is skipped or counted twice even when
      // the size does not divide evenly: at width 100, cell 0 covers 0-1 and cell 1 covers 2-4.
      const int x0 = cx * im.width / kCellsX, x1 = (cx + 1) * im.width / kCellsX;
      const int y0 = cy * im.height / kCellsY, y1 = (cy + 1) * im.height / kCellsY;
      long r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
          const Rgb c = im.At(x, y);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      // An image smaller than the grid leaves some cells without pixels; they stay black instead
      // of dividing by zero.
      if (n) cells[cy * kCellsX + cx] = {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }
  return cells;
}

// The reference: "P3" text, kCellsX x kCellsY cells.
std::string CellsText(const std::vector<Rgb>& cells) {
  std::ostringstream o;
  o << "P3\n" << kCellsX << " " << kCellsY << "\n255\n";
  for (int y = 0; y < kCellsY; ++y) {
    for (int x = 0; x < kCellsX; ++x) {
      const Rgb c = cells[y * kCellsX + x];
      o << c.r << " " << c.g << " " << c.b << (x + 1 < kCellsX ? "  " : "\n");
    }
  }
  return o.str();
}

// Extraction skips any whitespace, so the spacing CellsText uses is free to change. A false return
// may leave cells partly filled.
bool ReadCells(const std::string& text, std::vector<Rgb>* cells) {
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P3" || w != kCellsX || h != kCellsY) return false;
  cells->resize(kCellsX * kCellsY);
  for (Rgb& c : *cells)
    if (!(in >> c.r >> c.g >> c.b)) return false;
  return true;
}

// Beside the sources: the build folder is the source tree's build/.
std::string ReferencePath() { return test::BinDir() + "/../../tests/e2e/data/demo_screenshot.ppm"; }

class DemoScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set in the test process itself, so the child forked in Run inherits it.
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
  }
  void TearDown() override { unsetenv("TARVEK_RUNTIME_DIR"); }

  // Runs the game with the screenshot seam until it ends (or the limit).
  int Run(std::chrono::seconds limit) {
    // Lives until Run returns, and so spans the child's whole life.
    plat::NamedMutex launcher;
    EXPECT_TRUE(launcher.Create("JIX_Launcher"));
    const std::string exe = dir_ / "tarvek";
    const std::string dir = dir_.path();
    pid_t pid = fork();
    if (pid == 0) {
      // The child leaves through _exit, which skips the exit handlers and buffered output it
      // copied from the test process. 126 marks failed preparation, 127 a failed execv.
      if (chdir(dir.c_str()) != 0) _exit(126);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
      setenv("ALSOFT_DRIVERS", "null", 1);  // no sound card: OpenAL's null output
      setenv("TARVEK_TEST_SCREENSHOT", "30", 1);
      if (!freopen((dir + "/tarvek.out").c_str(), "a", stdout) || !freopen((dir + "/tarvek.err").c_str(), "a", stderr))
        _exit(126);
      char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
      execv(exe.c_str(), argv);
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polling without blocking lets the limit apply. The result is the exit code, -1 if a signal
    // ended the child, or -2 on timeout.
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie remains.
    waitpid(pid, nullptr, 0);
    return -2;
  }

  test::TempDir dir_;
};

TEST_F(DemoScreenshot, TheLitTexturedPropIsDrawn) {
  const int code = Run(120s);
  const std::string shot = dir_ / "Screenshot0000.BMP";
  ASSERT_TRUE(test::PathExists(shot)) << "exit " << code << "\n" << test::ReadFile(dir_ / "JIX.LOG");
  EXPECT_EQ(code, 0) << test::ReadFile(dir_ / "JIX.LOG");
  Image im;
  ASSERT_TRUE(DecodeBmp(test::ReadFile(shot), &im));

  // The clear colour at the four corners.
  for (auto [x, y] : {std::pair{0, 0}, {im.width - 1, 0}, {0, im.height - 1}, {im.width - 1, im.height - 1}}) {
    const Rgb c = im.At(x, y);
    EXPECT_LE(c.r + c.g + c.b, 3) << x << "," << y;
  }
  // The prop's centre: texel x (light x facing + ambient 0) x 2.
  const float light = static_cast<float>(tools::kDemoLightColor & 0xFF) / 255.0f;
  const Rgb texel{static_cast<int>((tools::kDemoTexel >> 16) & 0xFF), static_cast<int>((tools::kDemoTexel >> 8) & 0xFF),
                  static_cast<int>(tools::kDemoTexel & 0xFF)};
  const Rgb centre = im.At(im.width / 2, im.height / 2);
  EXPECT_NEAR(centre.r, texel.r * light * 2.0f, 6) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_NEAR(centre.g, texel.g * light * 2.0f, 6);
  EXPECT_NEAR(centre.b, texel.b * light * 2.0f, 6);

  // The whole picture against the reviewed run, cell by cell.
  const std::vector<Rgb> cells = Cells(im);
  // Only the variable's presence counts, not its value. The write comes before the read, so such a
  // run compares the picture with its own cells, and failed EXPECTs above do not prevent it.
  if (std::getenv("TARVEK_WRITE_REFERENCE")) test::WriteFile(ReferencePath(), CellsText(cells));
  std::vector<Rgb> reference;
  // Success also guarantees a full grid, which keeps reference[i] in range below.
  ASSERT_TRUE(ReadCells(test::ReadFile(ReferencePath()), &reference)) << ReferencePath();
  int off = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    // One channel more than 8 away is enough to count the cell as off.
    const bool near = std::abs(cells[i].r - reference[i].r) <= 8 && std::abs(cells[i].g - reference[i].g) <= 8 &&
                      std::abs(cells[i].b - reference[i].b) <= 8;
    if (!near) ++off;
  }
  EXPECT_EQ(off, 0) << "cells away from the reference";
}

}  // namespace

}  // namespace demo_screenshot_test
