// The game in a window of a virtual X display, seen and driven from outside
// as a player would: the display started (Xvfb), keys pressed (xdotool),
// the screen captured (xwd) and read; the front-end pages told apart by
// which parts of the screen they light.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/bmp_image.h"

namespace test {

// The program's path in PATH, "" when none.
std::string FindProgram(const std::string& name);

// A screen dump of xwd: a true-colour picture of 24 or 32 bits a pixel.
bool DecodeXwd(const std::string& bytes, Image* out);

// A virtual X display of the given size: Xvfb picks a free display number.
class XDisplay {
 public:
  ~XDisplay() { Stop(); }
  // False when Xvfb is missing or did not start.
  bool Start(int width, int height);
  void Stop();
  const std::string& Name() const { return name_; }
  // xdotool with the arguments (e.g. "key Return"); true when it succeeded.
  bool Keys(const std::string& args) const;
  // The whole screen through xwd, the dump kept at file.
  bool Capture(const std::string& file, Image* out) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A rectangle in page units (640 x 480); a page fills the screen.
struct PageBox {
  float left, top, right, bottom;
};

// Lit pixels of the screen inside a page rectangle.
long LitIn(const Image& im, PageBox b);
// Rows of a page rectangle that cross lit strokes at least 16 times, as a
// line of text does; the world behind a page hardly ever does.
int TextRowsIn(const Image& im, PageBox b);
// Which cells of a 32 x 24 grid over the page hold lit pixels: what a page
// shows, whatever the screen's size.
std::vector<bool> LitCells(const Image& im);
int Differing(const std::vector<bool>& a, const std::vector<bool>& b);

// Whether a page has settled: its lit cells are those of one of the last
// few captures. Not only the one before: a page whose edit box has the
// focus blinks its caret, and two captures in a row may fall in opposite
// phases of the blink however the polls are timed; of five captures of a
// cycle of at most four looks, two are alike.
class SettleCheck {
 public:
  bool Settled(const std::vector<bool>& cells) {
    bool seen = false;
    for (const std::vector<bool>& c : recent_) seen = seen || c == cells;
    recent_.push_back(cells);
    if (recent_.size() > 4) recent_.erase(recent_.begin());
    return seen;
  }

 private:
  std::vector<std::vector<bool>> recent_;
};
// The front-end page's heading: its "Title" text, or a box's "Text".
PageBox HeadingOf(const std::string& page);

}  // namespace test
