#include "frontend/video/video.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/clock/stopwatch.h"
#include "base/system/clock.h"
#include "base/input/input.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_overlays.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "frontend/settings/settings.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/post_fixture.h"
#include "platform/clock.h"
#include "platform/video/movie.h"
#include "sound/sndi/sndi.h"
#include "support/movie_clips.h"
#include "support/scoped_env.h"

namespace video_test {

namespace {

std::atomic<double> g_now{0};
double FakeNow() { return g_now; }
// A clock that moves on by a frame each time it is read: movies played on
// the movie thread run to their end without a real wait.
std::atomic<double> g_running{0};
std::atomic<u32> g_runningReads{0};
double RunningNow() {
  ++g_runningReads;
  return g_running = g_running + 0.02;
}
// The platform clock (the engine stopwatch), in seconds; the game clock is
// set apart.
std::atomic<double> g_clock{0};
u64 g_ticksPerSecond = 0;
u64 ClockTicks() { return static_cast<u64>(g_clock.load() * static_cast<double>(g_ticksPerSecond)); }

class Video : public test::PostPassTest {
 protected:
  void Configure() override {
    settings_->m_Width = static_cast<i32>(width_);
    settings_->m_Height = static_cast<i32>(height_);
  }
  void SetUp() override {
    // OpenAL's null output, as in every test of the process: OpenAL reads
    // its list of outputs once, so a test that asked for none would leave
    // the later ones without sound. Movies without sound follow the
    // platform clock (ours).
    nullSound_.emplace("ALSOFT_DRIVERS", "null");
    test::PostPassTest::SetUp();
    mkdir((dir_ / "Video").c_str(), 0755);
    mkdir((dir_ / "Video/Intersti").c_str(), 0755);
    g_now = 0;
    plat::MovieSetClock(FakeNow);
    g_clock = 1000.0;
    g_ticksPerSecond = zor::Clock::GetInstance()->GetTicksPerSecond();
    Stopwatch::SetTickSource(ClockTicks);
    TIM_gst_Stopwatch.Restart();
    ENG_gf_GameTime = 0;
    INO_gul_Buttons = 0;
    ENG_gb_Paused = 0;
    pauses_ = ENG_gi_PauseCount;
    // The renderer's shared quad indices exist before any movie.
    PCBufferMgr::Get().GetQuadIndexBuffer(1)->Upload();
    textures_ = dev_->liveResources;
  }
  void TearDown() override {
    VIDEO_DestroyPlayer();
    VIDEO_Stop();
    VIDEO_gst_State.playing = 0;
    VIDEO_gst_State.stopRequested = 0;
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.paused = 0;
    ENG_gi_PauseCount = pauses_;
    plat::MovieSetClock(nullptr);
    Stopwatch::SetTickSource(nullptr);
    TIM_gst_Stopwatch.Restart();
    test::PostPassTest::TearDown();
  }
  void Clip(const std::string& name, test::ClipSpec shape) {
    ASSERT_TRUE(test::MakeClip(dir_ / ("Video/" + name), shape));
  }
  // One frame of the main loop while a movie plays; time moves on first.
  void Frame(double seconds = 0.04) {
    g_now = g_now + seconds;
    g_clock = g_clock + seconds;
    ENG_gf_GameTime += static_cast<float>(seconds);
    VIDEO_Update();
  }
  std::vector<u8> TextureRows(u32 w, u32 h) {
    gpu::Texture* t = VIDEO_gst_State.texture;
    std::vector<u8> out;
    if (!t) return out;
    gpu::LockedRect r{};
    if (gpu::Failed(t->LockRect(0, &r, nullptr, 0))) return out;
    for (u32 y = 0; y < h; ++y) {
      const u8* row = static_cast<const u8*>(r.bits) + static_cast<size_t>(y) * static_cast<u32>(r.pitch);
      out.insert(out.end(), row, row + w * 4);
    }
    t->UnlockRect(0);
    return out;
  }
  struct Corner {
    float x, y, z, rhw, u, v;
  };
  std::vector<Corner> Quad() {
    std::vector<Corner> out;
    PCDynVertexBuffer* q = VIDEO_gst_State.quad;
    if (!q) return out;
    for (u32 i = 0; i < 4; ++i) {
      float f[7];
      std::memcpy(f, q->m_pData + (q->m_First + i) * q->m_Stride, sizeof f);
      out.push_back({f[0], f[1], f[2], f[3], f[5], f[6]});
    }
    return out;
  }

  u32 width_ = 640;
  u32 height_ = 480;
  i32 pauses_ = 0;
  u32 textures_ = 0;
  std::optional<test::ScopedEnv> nullSound_;
};

TEST_F(Video, RequestsRecordWhatToPlayAndNamesStayInTheVideoFolder) {
  struct Case {
    i32 kind;
    i32 number;
    const char* name;  // null: refused
  };
  const Case numbered[] = {
      {0, 7, "Vis_007.int"}, {1, 12, "Cine_012.int"}, {2, 3, "Intersti\\Inter_03.int"}, {3, 1, nullptr}, {-1, 1, nullptr}};
  for (const Case& c : numbered) {
    VIDEO_gst_State.playing = 0;
    std::strcpy(VIDEO_gst_State.fileName, "before");
    EXPECT_EQ(VIDEO_PlayNumbered(c.kind, c.number, 1, 0), c.name ? 1 : 0) << c.kind;
    EXPECT_STREQ(VIDEO_gst_State.fileName, c.name ? c.name : "before");
    EXPECT_EQ(VIDEO_gst_State.playing.load(), c.name ? 1u : 0u);
  }
  const char* refused[] = {"..\\x.int", "Video\\..\\..\\x.int", "\\x.int", "/x.int", "C:x.int", "a/../x.int", ""};
  for (const char* name : refused) {
    VIDEO_gst_State.playing = 0;
    EXPECT_EQ(VIDEO_PlayFile(name, 0, 0), 0) << name;
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u) << name;
  }
  EXPECT_EQ(VIDEO_PlayFile("a..b.int", 0, 0), 1);
  // A looping movie is always skippable; names keep 63 characters.
  EXPECT_EQ(VIDEO_PlayFile(std::string(80, 'n').c_str(), 0, 1), 1);
  EXPECT_EQ(std::strlen(VIDEO_gst_State.fileName), 63u);
  EXPECT_EQ(VIDEO_gst_State.skippable.load(), 1u);
  EXPECT_EQ(VIDEO_gst_State.looping.load(), 1u);
  EXPECT_EQ(VIDEO_gst_State.loadRequested.load(), 1u);
  VIDEO_gst_State.loadRequested = 0;
}

TEST_F(Video, FramesReachTheTextureBitForBitAndTheEndGivesEverythingBack) {
  Clip("Cine_001.int", {.width = 40, .height = 24, .frames = 3});
  ASSERT_EQ(VIDEO_PlayNumbered(1, 1, 0, 0), 1);
  Calls().clear();
  Frame(0);
  ASSERT_NE(VIDEO_gst_State.movie, nullptr);
  EXPECT_EQ(ENG_gi_PauseCount, pauses_ + 1);  // the game clock stands still
  // The quad is drawn with the movie's states: linear filtering, no mip
  // levels, the texture's colour, no blending, no depth test.
  const size_t draw = Find("DrawIndexedPrimitive(");
  ASSERT_NE(draw, std::string::npos);
  for (const char* state : {"SetSamplerState(0, 5, 0x2)", "SetSamplerState(0, 6, 0x2)", "SetSamplerState(0, 7, 0x0)",
                            "SetTextureStageState(0, 1, 0x2)", "SetTextureStageState(0, 2, 0x2)",
                            "SetRenderState(27, 0x0)", "SetRenderState(7, 0x0)", "SetRenderState(168, 0xf)"}) {
    const size_t at = Find(state);
    EXPECT_LT(at, draw) << state;
  }
  EXPECT_EQ(TextureRows(40, 24), test::PatternFrame(40, 24, 0));
  Frame(0.02);  // not time yet: the frame stays
  EXPECT_EQ(TextureRows(40, 24), test::PatternFrame(40, 24, 0));
  Frame(0.02);
  EXPECT_EQ(TextureRows(40, 24), test::PatternFrame(40, 24, 1));
  Frame();
  EXPECT_EQ(TextureRows(40, 24), test::PatternFrame(40, 24, 2));
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
  Frame();  // past the last frame: the movie ends
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
  EXPECT_EQ(VIDEO_gst_State.movie, nullptr);
  EXPECT_EQ(VIDEO_gst_State.texture, nullptr);
  EXPECT_EQ(VIDEO_gst_State.quad, nullptr);
  EXPECT_EQ(PCStream::Get().m_pBuffer, nullptr);  // the next draw binds its own stream
  EXPECT_EQ(PCStream::Get().m_Layout, static_cast<u32>(PCSL_None));
  EXPECT_EQ(ENG_gi_PauseCount, pauses_);
  // Every device object a movie makes is gone again at its end (the
  // renderer's own shader for screen quads, made by the first, stays).
  PCBufferMgr::Get().Purge(true);
  const u32 live = dev_->liveResources;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(VIDEO_PlayNumbered(1, 1, 0, 0), 1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
    PCBufferMgr::Get().Purge(true);
    EXPECT_EQ(dev_->liveResources, live);
  }
}

TEST_F(Video, AMissingMovieEndsTheRequestSilently) {
  ASSERT_EQ(VIDEO_PlayFile("none.int", 1, 0), 1);
  Frame(0);
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
  EXPECT_EQ(ENG_gi_PauseCount, pauses_);  // the clock was never frozen
}

TEST_F(Video, ButtonsSkipOnlyAfterTheFirstSecondAndLoopsEndOnlyBySkipOrStop) {
  Clip("loop.int", {.width = 16, .height = 16, .frames = 100});
  struct Case {
    u32 skippable, looping;
    bool stop;
  };
  for (const Case c : {Case{1, 0, false}, Case{0, 1, false}, Case{0, 1, true}}) {
    ENG_gf_GameTime = 0;
    ASSERT_EQ(VIDEO_PlayFile("loop.int", c.skippable, c.looping), 1);
    Frame(0);
    INO_gul_Buttons = (1u << 0) | (1u << 9);
    Frame(0.04);
    Frame(0.04);  // held within the first second: nothing
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
    INO_gul_Buttons = 0;
    for (int i = 0; i < 150 && c.looping; ++i) Frame(0.04);  // a loop never ends by itself
    if (!c.looping) {
      INO_gul_Buttons = 1u << 0;  // after the first second a button ends it
      Frame(1.0);
      INO_gul_Buttons = 0;
      EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
      continue;
    }
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
    if (c.stop) {
      VIDEO_Stop();
    } else {
      INO_gul_Buttons = 1u << 9;
    }
    Frame(0.04);
    INO_gul_Buttons = 0;
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
    EXPECT_EQ(VIDEO_gst_State.movie, nullptr);
    EXPECT_EQ(ENG_gi_PauseCount, pauses_);
  }
}

TEST_F(Video, LosingTheFocusHoldsTheFrame) {
  Clip("focus.int", {.width = 8, .height = 8, .frames = 5});
  ASSERT_EQ(VIDEO_PlayFile("focus.int", 0, 0), 1);
  Frame(0);
  VIDEO_OnAppDeactivate();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(VIDEO_gst_State.movie->LastFrame, 1u);
  ENG_gb_Paused = 1;  // the game's pause holds it too
  VIDEO_OnAppActivate();
  Frame();
  EXPECT_EQ(VIDEO_gst_State.movie->LastFrame, 1u);
  ENG_gb_Paused = 0;
  Frame();
  EXPECT_EQ(VIDEO_gst_State.movie->LastFrame, 2u);
  EXPECT_EQ(TextureRows(8, 8), test::PatternFrame(8, 8, 1));
}


// A device that was lost and has just been reset shows a black frame, and
// the movie's frame follows in the same call; a device that is fine shows
// the movie's frame only.
TEST_F(Video, AFrameAfterADeviceResetIsBlackThenTheMovie) {
  Clip("reset.int", {.width = 16, .height = 16, .frames = 10});
  struct Case {
    gpu::Result level;
    bool reset;
  };
  const Case cases[] = {{gpu::kDeviceNotReset, true}, {gpu::kOk, false}, {gpu::kDeviceNotReset, true}};
  ASSERT_EQ(VIDEO_PlayFile("reset.int", 0, 0), 1);
  Frame(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset ? "reset" : "fine");
    dev_->cooperativeLevel = c.level;
    Calls().clear();
    Frame();
    const std::vector<std::string> seen = Only({"Reset(", "Clear(", "Present(", "DrawIndexedPrimitive("});
    std::vector<std::string> kinds;
    for (const std::string& call : seen) kinds.push_back(call.substr(0, call.find('(')));
    const std::vector<std::string> want =
        c.reset ? std::vector<std::string>{"Reset", "Clear", "Present", "Clear", "DrawIndexedPrimitive", "Present"}
                : std::vector<std::string>{"DrawIndexedPrimitive", "Present"};
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(Quad().size(), 4u);
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
  }
}

// The looping loading movie plays on the movie thread while the main thread
// loads (the game clock stands still): a button skips it once a second of
// the platform clock has passed, not before. The sound calls stay on the
// main thread: the resume the skip asks for waits until the main thread
// stops the player.
TEST_F(Video, TheLoadingMovieIsSkippedOnThePlatformClockWhileTheGameClockStandsStill) {
  plat::MovieSetClock(RunningNow);
  Clip("loading.int", {.width = 8, .height = 8, .frames = 12});
  const u8 soundOn = SNDI_gb_SoundOn, disabled = SNDI_gb_SoundDisabled;
  SNDI_gb_SoundOn = 1;
  SNDI_gb_SoundDisabled = 0;
  CVoiceManager* voices = CVoiceManager::GetInstance();
  struct Case {
    double held;   // platform seconds after the start when the button is held
    bool skipped;  // the movie thread ends the movie
  };
  const Case cases[] = {{0.5, false}, {1.5, true}, {0.99, false}, {1.01, true}};
  PCVideoPlayer* p = VIDEO_GetPlayer();
  p->firstTime = 0;  // the logos have played
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    voices->SetPaused(0);
    const float gameTime = ENG_gf_GameTime;
    p->StartLoadingMovie();
    ASSERT_EQ(VIDEO_gst_State.playing.load(), 1u);
    EXPECT_EQ(voices->IsPaused(), 1);  // paused on the main thread as the movie opened
    EXPECT_EQ(ENG_gi_PauseCount, pauses_ + 1);
    g_clock = g_clock + c.held;
    INO_gul_Buttons = 1u << 0;
    // The main thread is busy loading: it only waits, here for the movie
    // thread to end the movie or to have shown 40 more frames.
    const u32 reads = g_runningReads;
    for (int i = 0; i < 20000 && VIDEO_gst_State.playing && g_runningReads - reads < 40; ++i) plat::SleepMs(1);
    EXPECT_EQ(VIDEO_gst_State.playing.load(), c.skipped ? 0u : 1u);
    EXPECT_EQ(voices->IsPaused(), 1);  // nothing resumed off the main thread
    INO_gul_Buttons = 0;
    p->StopLoadingMovie();
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
    EXPECT_EQ(VIDEO_gst_State.movie, nullptr);
    EXPECT_EQ(voices->IsPaused(), 0);  // resumed by the main thread
    EXPECT_EQ(ENG_gi_PauseCount, pauses_);
    EXPECT_EQ(ENG_gf_GameTime, gameTime);
  }
  SNDI_gb_SoundOn = soundOn;
  SNDI_gb_SoundDisabled = disabled;
}

TEST_F(Video, TheQuadKeepsTheMarginsOfA640By480FrameAndTexturesFitTheMovie) {
  struct Case {
    u32 w, h;
    bool npot;
    float left, top, right, bottom, uMax, vMax;
  };
  // The screen is 640 x 480 here; 1024 x 768 below.
  const Case cases[] = {
      {640, 480, true, 0, 0, 640, 480, 1.0f, 1.0f},
      {640, 272, true, 0, 104, 640, 376, 1.0f, 1.0f},
      {600, 8, false, 20, 236, 620, 244, 0.5859375f, 0.5f},
      {512, 512, false, 64, -16, 576, 496, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    settings_->SetCaps(c.npot ? settings_->GetCaps() | (1u << 11) : settings_->GetCaps() & ~(1u << 11));
    Clip("layout.int", {.width = c.w, .height = c.h, .frames = 1});
    ASSERT_EQ(VIDEO_PlayFile("layout.int", 0, 0), 1);
    Frame(0);
    ASSERT_NE(VIDEO_gst_State.movie, nullptr);
    EXPECT_FLOAT_EQ(VIDEO_gst_State.uMax, c.uMax) << c.w;
    EXPECT_FLOAT_EQ(VIDEO_gst_State.vMax, c.vMax) << c.w;
    const u32 tw = c.npot ? c.w : c.w == 600 ? 1024u : 1024u;
    EXPECT_EQ(VIDEO_gst_State.texture->Width(0), tw) << c.w;
    const std::vector<Corner> q = Quad();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].x, c.left);
    EXPECT_FLOAT_EQ(q[0].y, c.top);
    EXPECT_FLOAT_EQ(q[2].x, c.right);
    EXPECT_FLOAT_EQ(q[2].y, c.bottom);
    EXPECT_FLOAT_EQ(q[2].u, c.uMax);
    EXPECT_FLOAT_EQ(q[2].v, c.vMax);
    EXPECT_FLOAT_EQ(q[0].u, 0.0f);
    for (const Corner& k : q) {
      EXPECT_EQ(k.z, 0.0f);
      EXPECT_EQ(k.rhw, 1.0f);
    }
    VIDEO_Stop();
    Frame(0);
  }
}

class VideoLargeScreen : public Video {
 protected:
  void Configure() override {
    width_ = 1024;
    height_ = 768;
    Video::Configure();
  }
};

TEST_F(VideoLargeScreen, A640By480MovieFillsTheScreenAndAResetRebuildsTheQuad) {
  settings_->SetCaps(settings_->GetCaps() | (1u << 11));
  Clip("full.int", {.width = 640, .height = 480, .frames = 2});
  ASSERT_EQ(VIDEO_PlayFile("full.int", 0, 1), 1);
  Frame(0);
  std::vector<Corner> q = Quad();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_FLOAT_EQ(q[0].x, 0);
  EXPECT_FLOAT_EQ(q[0].y, 0);
  EXPECT_FLOAT_EQ(q[2].x, 1024);
  EXPECT_FLOAT_EQ(q[2].y, 768);
  // Device resets while it plays: the quad is made again each time and
  // nothing piles up.
  const u32 live = dev_->liveResources;
  for (int i = 0; i < 5; ++i) {
    PCRender_GetRenderer()->ResetDevice();
    Frame();
    EXPECT_EQ(Quad().size(), 4u);
  }
  PCBufferMgr::Get().Purge(true);
  EXPECT_LE(dev_->liveResources, live);
}

TEST_F(Video, TheSoundTrackFollowsTheLanguageAndTheVolumeTheMusicSetting) {
  Clip("tracks.int", {.width = 8, .height = 8, .frames = 2, .toneHz = {200, 300, 400, 500, 600}});
  Clip("one.int", {.width = 8, .height = 8, .frames = 2, .toneHz = {200}});
  settings_->SetVolume(0, 0.5f);
  struct Case {
    const char* file;
    i32 language;
    i32 track;
  };
  const Case cases[] = {{"tracks.int", 2, 4}, {"tracks.int", 3, 2}, {"tracks.int", 0, 0},
                        {"tracks.int", 9, 0}, {"one.int", 2, 0}};
  PCLocalSettings local;
  APP_gp_LocalSettings = &local;
  for (const Case& c : cases) {
    local.Set("General", "Language",
              c.language == 2 ? "German" : c.language == 3 ? "Spanish" : c.language == 0 ? "English" : "Klingon");
    ASSERT_EQ(VIDEO_PlayFile(c.file, 0, 0), 1);
    Frame(0);
    ASSERT_NE(VIDEO_gst_State.movie, nullptr);
    EXPECT_EQ(VIDEO_gst_State.movie->SoundTrack, c.track) << c.file << " " << c.language;
    for (u32 t = 0; t < VIDEO_gst_State.movie->NumTracks; ++t)
      EXPECT_EQ(plat::MovieGetVolume(VIDEO_gst_State.movie, t), 16384);
    VIDEO_Stop();
    Frame(0);
  }
  APP_gp_LocalSettings = nullptr;
  EXPECT_EQ(VIDEO_TrackOfLanguage(1), 1u);
  EXPECT_EQ(VIDEO_TrackOfLanguage(4), 3u);
}

TEST_F(Video, TheLoadingPlayerPlaysTheLogosOnceThenLoopsTheLoadingMovie) {
  plat::MovieSetClock(RunningNow);
  Clip("doraroz.int", {.width = 8, .height = 8, .frames = 3});
  Clip("jix_out.int", {.width = 8, .height = 8, .frames = 2});
  Clip("loading.int", {.width = 8, .height = 8, .frames = 2});
  Clip("Cine_005.int", {.width = 8, .height = 8, .frames = 2});
  PCVideoPlayer* p = VIDEO_GetPlayer();
  p->OpenLogoMovies();
  ASSERT_NE(p->logoMovie, nullptr);
  ASSERT_NE(p->outroMovie, nullptr);
  // First start, stopped at once: the logo and the outro still play to their
  // ends. The sounds are paused on the main thread as the logo opens, and
  // resumed there once the sequence is over.
  const u8 soundOn = SNDI_gb_SoundOn, disabled = SNDI_gb_SoundDisabled;
  SNDI_gb_SoundOn = 1;
  SNDI_gb_SoundDisabled = 0;
  CVoiceManager::GetInstance()->SetPaused(0);
  p->StartLoadingMovie();
  EXPECT_EQ(p->logoSequence.load() | p->running.load(), 1u);
  EXPECT_EQ(CVoiceManager::GetInstance()->IsPaused(), 1);
  p->StopLoadingMovie();
  EXPECT_EQ(CVoiceManager::GetInstance()->IsPaused(), 0);
  SNDI_gb_SoundOn = soundOn;
  SNDI_gb_SoundDisabled = disabled;
  EXPECT_STREQ(VIDEO_gst_State.fileName, "jix_out.int");
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
  EXPECT_EQ(p->running.load(), 0u);
  EXPECT_EQ(p->loadingMovie.load(), 1u);
  // The scripts name a cinematic; the next start loops the loading movie
  // and opens the cinematic meanwhile.
  p->SetMovie(1, 5);
  EXPECT_STREQ(p->pendingName, "Cine_005.int");
  p->StartLoadingMovie();
  plat::SleepMs(50);
  EXPECT_STREQ(VIDEO_gst_State.fileName, "loading.int");
  EXPECT_EQ(VIDEO_gst_State.looping.load(), 1u);
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
  ASSERT_NE(p->preparedMovie, nullptr);
  // The hand-off after a load.
  plat::Movie* prepared = p->TakePreparedMovie();
  p->StopLoadingMovie();
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
  EXPECT_EQ(VIDEO_gst_State.movie, nullptr);
  VIDEO_SetPreparedMovie(prepared);
  EXPECT_EQ(VIDEO_gst_State.movie, prepared);
  // A second stop does nothing.
  p->StopLoadingMovie();
  EXPECT_EQ(VIDEO_gst_State.movie, prepared);
  // The cinematic plays from the handle it was given.
  ASSERT_EQ(VIDEO_PlayNumbered(1, 5, 0, 0), 1);
  Frame(0);
  EXPECT_EQ(VIDEO_gst_State.movie, prepared);
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
}

}  // namespace

}  // namespace video_test

namespace video_fade_test {

// After a movie the world fades in through the script library's screen
// fade (an alpha fade in the fixed-key list), except after a vision.
class VideoFade : public video_test::Video {
 protected:
  void SetUp() override {
    video_test::Video::SetUp();
    // The manager's shared drawing object is a geometry.
    GRO_InitTypeTable();
    GRO_GeometryRegister();
  }
  void TearDown() override {
    GFX_FreeSharedGeometry();
    GRO_InitTypeTable();
    video_test::Video::TearDown();
  }
};

TEST_F(VideoFade, TheEndOfACinematicFadesTheWorldInButAVisionDoesNot) {
  struct Case {
    i32 kind, number;
    const char* file;
    bool fade;
    bool skip;  // ended by a button after the first second
  };
  const Case cases[] = {{1, 2, "Cine_002.int", true, false},
                        {0, 7, "Vis_007.int", false, false},
                        {1, 3, "Cine_003.int", true, true},
                        {0, 8, "Vis_008.int", false, true}};
  WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WOR_tdst_World world{};
    WOR_gpst_CurrentWorld = &world;
    Clip(c.file, {.width = 8, .height = 8, .frames = c.skip ? 100u : 2u});
    ASSERT_EQ(VIDEO_PlayNumbered(c.kind, c.number, c.skip ? 1 : 0, 0), 1);
    if (c.skip) {
      Frame(0);
      INO_gul_Buttons = 1u << 0;
      Frame(1.1);
      INO_gul_Buttons = 0;
    } else {
      for (int i = 0; i < 6; ++i) Frame();
    }
    EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
    GFX_tdst_Effect* fade = GFX_GetEffect(&world.pst_GFXFixedList, 1023);
    if (c.fade) {
      ASSERT_NE(fade, nullptr);
      EXPECT_EQ(fade->c_Type, 25);
      const auto* f = static_cast<const GFX_tdst_AlphaFade*>(fade->p_Data);
      EXPECT_EQ(f->ul_Color, 0u);
      EXPECT_EQ(f->f_FadeIn, 0.0f);
      EXPECT_EQ(f->f_Hold, 0.5f);
      EXPECT_EQ(f->f_FadeOut, 0.5f);
    } else {
      EXPECT_EQ(fade, nullptr);
    }
    GFX_DestroyList(&world.pst_GFXFixedList);
  }
  WOR_gpst_CurrentWorld = saved;
}

}  // namespace video_fade_test
