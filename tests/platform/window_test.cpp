#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "support/needs.h"

namespace window_test {

namespace {

using plat::WindowMessage;

std::vector<WindowMessage> g_seen;
bool g_acceptClose = false;

i64 Proc(plat::Window* w, WindowMessage m, u64 wparam, i64 lparam) {
  g_seen.push_back(m);
  if (m == WindowMessage::kClose) return g_acceptClose ? 1 : 0;
  if (m == WindowMessage::kGetMinMaxInfo) {
    auto* info = reinterpret_cast<plat::MinMaxInfo*>(lparam);
    info->minTrackWidth = 100;
    info->minTrackHeight = 100;
    return 0;
  }
  return plat::DefaultWindowProc(w, m, wparam, lparam);
}

u32 g_ticks = 0;
void Tick(plat::Window*, u32 id, u32) {
  if (id == 77) ++g_ticks;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_ticks = 0;
    plat::WindowDesc d;
    d.className = "JixLamo";
    d.title = "Tarvek of Vosmir";
    d.clientWidth = 800;
    d.clientHeight = 600;
    d.proc = Proc;
    window_ = plat::CreateMainWindow(d);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_) plat::DestroyMainWindow(window_);
  }
  bool Saw(WindowMessage m) const {
    for (WindowMessage s : g_seen) {
      if (s == m) return true;
    }
    return false;
  }

  plat::Window* window_ = nullptr;
};

TEST_F(WindowTest, CreationAsksForTheSizeLimitsAndKeepsTheClientSize) {
  ASSERT_GE(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0], WindowMessage::kCreate);
  EXPECT_EQ(g_seen[1], WindowMessage::kGetMinMaxInfo);
  i32 w = 0, h = 0;
  plat::GetClientSize(window_, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  plat::GetMinimumSize(window_, &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  // SDL's own window, when SDL's video could start, has the same client size.
  if (void* native = plat::NativeWindowHandle(window_)) {
    int sw = 0, sh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(native), &sw, &sh);
    EXPECT_EQ(sw, 800);
    EXPECT_EQ(sh, 600);
  }
}

// Full screen covers the whole display, windowed takes the asked client
// size, from any mode to any other; a window made full screen covers its
// display from the start.
TEST_F(WindowTest, FullScreenCoversTheDisplayAndWindowedTakesTheClientSize) {
  auto* native = static_cast<SDL_Window*>(plat::NativeWindowHandle(window_));
  TEST_NEEDS(native != nullptr, "SDL video");
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  struct Case {
    bool fullScreen;
    i32 width, height;
  };
  const Case cases[] = {{true, 800, 600}, {false, 640, 480}, {true, 1024, 768},
                        {true, 640, 480}, {false, 320, 200}, {false, 800, 600}};
  for (const Case& c : cases) {
    plat::SetWindowMode(window_, c.fullScreen, c.width, c.height);
    i32 w = 0, h = 0;
    plat::GetClientSize(window_, &w, &h);
    EXPECT_EQ(w, c.fullScreen ? display.w : c.width) << c.fullScreen << " " << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fullScreen ? display.h : c.height);
  }
  plat::WindowDesc d;
  d.clientWidth = 640;
  d.clientHeight = 480;
  d.borderless = true;
  d.proc = Proc;
  plat::Window* full = plat::CreateMainWindow(d);
  ASSERT_NE(full, nullptr);
  i32 w = 0, h = 0;
  plat::GetClientSize(full, &w, &h);
  EXPECT_EQ(w, display.w);
  EXPECT_EQ(h, display.h);
  plat::DestroyMainWindow(full);
}

TEST_F(WindowTest, ShowPaintsOnceAndDestroyIsDelivered) {
  g_seen.clear();
  plat::ShowMainWindow(window_);
  EXPECT_TRUE(Saw(WindowMessage::kPaint));
  plat::DestroyMainWindow(window_);
  window_ = nullptr;
  EXPECT_EQ(g_seen.back(), WindowMessage::kDestroy);
}

// A close request ends every box at once with its give-up button, whether
// it comes before the box is asked or while a person is being waited for;
// the request stays for the windows.
TEST_F(WindowTest, ACloseRequestAnswersEveryBox) {
  bool hookAsked = false;
  auto old = plat::SetMessageBoxHook([&](const char*, const char*, u32) {
    hookAsked = true;
    return plat::kIdRetry;
  });
  plat::PostCloseRequest();
  EXPECT_EQ(plat::ShowMessageBox("t", "Cannot initialize Sound Driver", plat::kMbRetryCancel), plat::kIdCancel);
  EXPECT_EQ(plat::ShowMessageBox("t", "c", plat::kMbYesNo), plat::kIdNo);
  EXPECT_EQ(plat::ShowMessageBox("t", "c", plat::kMbOk), plat::kIdOk);
  EXPECT_FALSE(hookAsked);
  EXPECT_TRUE(plat::CloseRequestPending());
  plat::SetMessageBoxHook(old);

  // A person who never answers.
  struct Person {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
  };
  auto person = std::make_shared<Person>();
  std::thread closer;
  g_acceptClose = true;
  plat::PumpMessages();  // the request above is taken
  g_acceptClose = false;
  EXPECT_FALSE(plat::CloseRequestPending());
  closer = std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plat::PostCloseRequest();
  });
  const i32 answer = plat::AnswerUnlessClosed(
      [person] {
        std::unique_lock<std::mutex> l(person->m);
        person->cv.wait(l, [&] { return person->released; });
        return plat::kIdRetry;
      },
      -1);
  closer.join();
  EXPECT_EQ(answer, -1);
  {
    std::lock_guard<std::mutex> l(person->m);
    person->released = true;
  }
  person->cv.notify_all();
  // Without a close request the person's answer is taken.
  g_acceptClose = true;
  plat::PumpMessages();
  g_acceptClose = false;
  EXPECT_EQ(plat::AnswerUnlessClosed([] { return plat::kIdCancel; }, -1), plat::kIdCancel);
}

TEST_F(WindowTest, CloseRequestIsACloseKeptUntilAccepted) {
  g_seen.clear();
  g_acceptClose = false;
  plat::PostCloseRequest();
  plat::PumpMessages();
  EXPECT_TRUE(Saw(WindowMessage::kClose));
  // Not the user's system close, which a text-entry menu may ignore.
  EXPECT_FALSE(Saw(WindowMessage::kSysCommand));
  g_seen.clear();
  plat::PumpMessages();  // refused: asked again
  EXPECT_TRUE(Saw(WindowMessage::kClose));
  g_acceptClose = true;
  g_seen.clear();
  plat::PumpMessages();  // accepted
  EXPECT_TRUE(Saw(WindowMessage::kClose));
  g_seen.clear();
  plat::PumpMessages();  // delivered once accepted
  EXPECT_FALSE(Saw(WindowMessage::kClose));
  g_acceptClose = false;
}

TEST_F(WindowTest, TimersRunOnlyInsideThePumpAndStopWhenKilled) {
  ASSERT_TRUE(plat::SetWindowTimer(window_, 77, 10, Tick));
  plat::SleepMs(30);
  EXPECT_EQ(g_ticks, 0u);  // nothing runs outside the pump
  plat::PumpMessages();
  EXPECT_EQ(g_ticks, 1u);  // one run per pump, however late
  plat::PumpMessages();
  EXPECT_EQ(g_ticks, 1u);  // the period has not passed again
  plat::KillWindowTimer(window_, 77);
  plat::SleepMs(15);
  plat::PumpMessages();
  EXPECT_EQ(g_ticks, 1u);
}

}  // namespace

}  // namespace window_test
