// The full-screen movie module: requests, the load into a texture and a
// screen quad, frame decoding and presenting, skips and the end of a movie.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/library/ai_gfx.h"
#include "ai/library/ai_time.h"
#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "frontend/settings/settings.h"
#include "frontend/video/video.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "platform/gpu/device.h"
#include "platform/path.h"
#include "platform/sound_device.h"
#include "platform/video/movie.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

VIDEO_tdst_State VIDEO_gst_State;

namespace {

VIDEO_tdst_State& S() { return VIDEO_gst_State; }

// Movie flags: learn the sound tracks, then play the chosen one.
constexpr u32 kOpenProbe = 0x4000;
constexpr u32 kOpenPlay = 0x08204000;
constexpr u32 kCopyFlags = 0x80000005;
// Sound event played when a looping movie is ended.
constexpr u32 kLoopEndEvent = 0xE0005;

constexpr u32 kQuadFvf = 0x144;  // position with rhw, diffuse, one pair
struct QuadVertex {
  float x, y, z, rhw;
  u32 diffuse;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

gpu::Device* Device() {
  PCRender* r = PCRender_GetRenderer();
  return r ? r->GetDevice() : nullptr;
}

// A name inside the video folder: not absolute, no drive, no "..".
bool NameStaysInFolder(const char* name) {
  if (!name || !*name) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (std::strchr(name, ':')) return false;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') break;
      part = p + 1;
    }
  }
  return true;
}

bool SoundEngineOff() { return SNDI_gb_SoundDisabled == 1 || !SND_fn_pGetDirectSoundTool(); }

void ReleaseTexture() {
  if (S().texture) S().texture->Release();
  S().texture = nullptr;
}

void ReleaseQuad() {
  if (S().quad) PCBufferMgr::Get().ReleaseDynVertexBuffer(S().quad);
  S().quad = nullptr;
}

void BlackFrame(gpu::Device* d) {
  d->EndScene();
  d->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
  d->Present();
  d->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
  d->BeginScene();
}

// The texture side for a movie side without non-power-of-two textures:
// the smallest power of two strictly greater (4096 and more kept).
u32 TextureSide(u32 side) {
  if (side >= 4096) return side;
  u32 p = 1;
  while (p <= side) p <<= 1;
  return p;
}

// The sound calls of the movie module. The sound interface belongs to the
// main thread: what the movie thread asks for waits here, in order, until
// the main thread serves it; the main thread's own requests are served at
// once, after the waiting ones.
enum SoundRequest : u8 { kSoundPause = 1, kSoundResume = 2, kSoundLoopEnd = 3 };
constexpr u32 kSoundRing = 64;
std::atomic<u8> g_soundRing[kSoundRing];
std::atomic<u32> g_soundWrite{0};
std::atomic<u32> g_soundRead{0};
thread_local bool t_movieThread = false;

void RunSound(u8 request) {
  switch (request) {
    case kSoundPause: SNDI_PauseAll(); break;
    case kSoundResume: SNDI_ResumeAllFaded(1.0f, 0); break;
    case kSoundLoopEnd: SNDI_PlayEditorEvent(nullptr, 2, kLoopEndEvent, 0); break;
    default: break;
  }
}

void AskSound(SoundRequest request) {
  const u32 w = g_soundWrite.load();
  if (w - g_soundRead.load() >= kSoundRing) {
    LOG_Printf("[Error] VIDEO_Update() - too many sound requests wait for the main thread: one is dropped\n");
  } else {
    g_soundRing[w % kSoundRing].store(request);
    g_soundWrite.store(w + 1);
  }
  if (!t_movieThread) VIDEO_ServeSoundRequests();
}

void EndedMovie(bool wasStopRequest) {
  S().playing = 0;
  if (!wasStopRequest) VIDEO_Stop();
  S().stopRequested = 0;
  AskSound(kSoundResume);
  S().startTime = TIM_GetSeconds();
  AI_EvalFunc_TIMEResume_C();
}

}  // namespace

void VIDEO_MarkMovieThread() { t_movieThread = true; }

void VIDEO_ServeSoundRequests() {
  if (t_movieThread) return;
  for (u32 r = g_soundRead.load(); r != g_soundWrite.load(); r = g_soundRead.load()) {
    const u8 request = g_soundRing[r % kSoundRing].load();
    g_soundRead.store(r + 1);
    RunSound(request);
  }
}

u32 VIDEO_TrackOfLanguage(i32 language) {
  switch (language) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

i32 VIDEO_PlayFile(const char* name, u32 skippable, u32 looping) {
  if (!NameStaysInFolder(name)) {
    LOG_Printf("[Error] VIDEO_PlayFile() - the movie name \"%s\" leaves the video folder: not played\n",
               name ? name : "");
    return 0;
  }
  std::snprintf(S().fileName, sizeof S().fileName, "%s", name);
  S().skippable = (skippable || looping) ? 1 : 0;
  S().looping = looping ? 1 : 0;
  S().stopRequested = 0;
  S().loadRequested = 1;
  S().playing = 1;
  return 1;
}

i32 VIDEO_PlayNumbered(i32 kind, i32 number, u32 skippable, u32 looping) {
  const char* format = kind == 0 ? VIDEO_kVisionName
                       : kind == 1 ? VIDEO_kCinematicName
                       : kind == 2 ? VIDEO_kInterstitialName
                                   : nullptr;
  if (!format) return 0;
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return VIDEO_PlayFile(name, skippable, looping);
}

void VIDEO_SetPreparedMovie(plat::Movie* movie) { S().movie = movie; }
void VIDEO_SetLooping(u32 looping) { S().looping = looping; }
void VIDEO_SuppressClear() { S().noClear = 1; }
void VIDEO_OnAppDeactivate() { S().paused = 1; }
void VIDEO_OnAppActivate() { S().paused = 0; }

void VIDEO_OnDeviceReset() {
  if (S().playing && S().movie) {
    // The managed texture survives; the quad's dynamic buffer was made again.
    S().quad = nullptr;
    VIDEO_BuildQuad();
  } else {
    S().quadStale = 1;
  }
}

void VIDEO_MoviePath(const char* name, char* out, u32 size) {
  std::snprintf(out, size, "%s%s", VIDEO_GetPlayer()->Folder(), name);
}

bool VIDEO_Load() {
  // 1. The sound device: the renderer's, or a private one while the sound
  // engine is off.
  plat::SndDevice* device = nullptr;
  if (SoundEngineOff()) {
    if (!S().privateDevice) {
      i32 r = 0;
      S().privateDevice = plat::OpenAlSoundDevice(&r).release();
    }
    device = S().privateDevice;
  } else {
    device = SND_fn_pGetDirectSoundTool();
  }
  plat::MovieSetSoundDevice(device);

  // 2-3.
  char name[128];
  VIDEO_MoviePath(S().fileName, name, sizeof name);
  const std::string resolved = plat::ResolvePath(name);
  const char* path = resolved.c_str();
  const i32 volume = static_cast<i32>(GSM_Get().GetVolume(0) * 32768.0f);
  if (!S().movie) {
    plat::Movie* probe = plat::MovieOpen(path, kOpenProbe);
    if (!probe) return false;
    const i32 language = APP_gp_LocalSettings ? APP_gp_LocalSettings->GetLanguage() : 0;
    const u32 track = probe->NumTracks > 1 ? VIDEO_TrackOfLanguage(language) : 0;
    plat::MovieSetSoundTrack(1, &track);
    plat::MovieClose(probe);
    S().movie = plat::MovieOpen(path, kOpenPlay);
    if (!S().movie) return false;
  }
  for (u32 t = 0; t < S().movie->NumTracks; ++t) plat::MovieSetVolume(S().movie, t, volume);

  // 4-5. The texture.
  ReleaseTexture();
  gpu::Device* d = Device();
  const u32 w = S().movie->Width, h = S().movie->Height;
  u32 tw = w, th = h;
  if (GSM_Get().GetCaps() & (1u << 11)) {
    S().uMax = S().vMax = 1.0f;
  } else {
    tw = TextureSide(w);
    th = TextureSide(h);
    S().uMax = static_cast<float>(w) / static_cast<float>(tw);
    S().vMax = static_cast<float>(h) / static_cast<float>(th);
  }
  if (!d || gpu::Failed(d->CreateTexture(tw, th, 1, 0, gpu::kFmtA8R8G8B8, gpu::kPoolManaged, &S().texture)) ||
      !S().texture) {
    S().texture = nullptr;
    plat::MovieClose(S().movie);
    S().movie = nullptr;
    LOG_DebugPrintf("VIDEO_Load(): Unable to create textures\n");
    return false;
  }

  // 6. The screen turns black at once.
  if (!S().noClear) BlackFrame(d);
  S().noClear = 0;

  // 7.
  VIDEO_BuildQuad();
  return true;
}

void VIDEO_BuildQuad() {
  if (!S().movie) return;
  PCRender* r = PCRender_GetRenderer();
  if (!r) return;
  if (!S().quad) S().quad = PCBufferMgr::Get().GetDynVertexBuffer(4, sizeof(QuadVertex), kQuadFvf);
  const i32 w = static_cast<i32>(S().movie->Width), h = static_cast<i32>(S().movie->Height);
  const i32 W = static_cast<i32>(r->m_PresentParams.backBufferWidth);
  const i32 H = static_cast<i32>(r->m_PresentParams.backBufferHeight);
  const i32 left = (640 - w) / 2, top = (480 - h) / 2;
  const float l = static_cast<float>(left), t = static_cast<float>(top);
  const float rr = static_cast<float>(W - left), b = static_cast<float>(H - top);
  auto* v = reinterpret_cast<QuadVertex*>(S().quad->Lock(4));
  v[0] = {l, t, 0.0f, 1.0f, 0, 0.0f, 0.0f};
  v[1] = {rr, t, 0.0f, 1.0f, 0, S().uMax, 0.0f};
  v[2] = {rr, b, 0.0f, 1.0f, 0, S().uMax, S().vMax};
  v[3] = {l, b, 0.0f, 1.0f, 0, 0.0f, S().vMax};
  S().quad->Upload();
  S().quadStale = 0;
}

bool VIDEO_DecodeFrame() {
  plat::Movie* m = S().movie;
  if (!m || (!S().looping && m->LastFrame == m->Frames)) return false;
  if (plat::MovieWait(m) || S().paused || ENG_gb_Paused) return true;
  plat::MovieDoFrame(m);
  if (S().texture) {
    gpu::LockedRect rect{};
    if (!gpu::Failed(S().texture->LockRect(0, &rect, nullptr, 0))) {
      plat::MovieCopyToBuffer(m, rect.bits, static_cast<u32>(rect.pitch), m->Height, 0, 0, kCopyFlags);
      S().texture->UnlockRect(0);
    }
  }
  plat::MovieNextFrame(m);
  return true;
}

void VIDEO_PresentFrame() {
  PCRender* r = PCRender_GetRenderer();
  gpu::Device* d = Device();
  if (!r || !d) return;
  // A device that was lost and has just been reset shows black first; the
  // movie's frame follows in the same call.
  if (r->CheckDeviceLost()) {
    d = Device();
    if (!d) return;
    BlackFrame(d);
  } else if (S().quadStale) {
    S().quad = nullptr;
    VIDEO_BuildQuad();
  }
  // The quad lives in a dynamic buffer, whose contents last one frame.
  VIDEO_BuildQuad();
  if (!S().quad || !S().texture) return;
  PCRenderState::Get().ResetMode();
  PCStream::Get().Select(PCSL_ScreenRect, S().quad, nullptr);
  PCRenderState::Get().Commit();
  // The drawing mode of a plain textured screen rectangle, then the
  // movie's own states over it.
  PCDrawModeState& mode = PCDrawModeState::Get();
  mode.SetDrawMode(0x204, 0, -1);
  mode.SetOverrideTexture(S().texture);
  mode.Apply(0x800);
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
  d->SetRenderState(gpu::kRsZEnable, 0);
  d->SetRenderState(gpu::kRsColorWriteEnable, 0xF);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetRenderState(gpu::kRsFogEnable, 0);
  d->SetSamplerState(0, gpu::kSampMinFilter, gpu::kFilterLinear);
  d->SetSamplerState(0, gpu::kSampMagFilter, gpu::kFilterLinear);
  d->SetSamplerState(0, gpu::kSampMipFilter, gpu::kFilterNone);
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg1);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg2);
  d->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse);
  d->SetTextureStageState(1, gpu::kTssColorOp, gpu::kTopDisable);
  d->SetPixelShader(nullptr);
  PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(1);
  ib->Upload();
  d->SetIndices(ib->m_pIB);
  d->SetTexture(0, S().texture);
  d->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(S().quad->m_First), 0, 4, 0, 2);
  d->SetTexture(0, nullptr);
  PCDrawModeState::Get().Invalidate();
  d->EndScene();
  d->Present();
  d->BeginScene();
}

void VIDEO_Update() {
  bool ended = false;
  // 1. Opening.
  if (S().loadRequested) {
    AskSound(kSoundPause);
    S().loadRequested = 0;
    if (!VIDEO_Load()) {
      S().playing = 0;
      AskSound(kSoundResume);
    } else {
      // The platform clock: the game clock stands still while the main
      // thread loads.
      S().startTime = TIM_GetSeconds();
      AI_EvalFunc_TIMEPause_C();
    }
  }
  // 2.
  if (S().playing) {
    const bool stopRequest = S().stopRequested != 0;
    const bool skip = S().skippable && TIM_GetSeconds() - S().startTime >= 1.0f &&
                      (INO_IsButtonDown(0, 0) || INO_IsButtonDown(0, 9));
    if (stopRequest || skip) {
      const bool wasLooping = S().looping != 0;
      EndedMovie(stopRequest);
      if (wasLooping) AskSound(kSoundLoopEnd);
      ended = true;
    } else if (VIDEO_DecodeFrame()) {
      VIDEO_PresentFrame();
    } else if (S().looping) {
      // The next call goes on.
    } else {
      EndedMovie(false);
      ended = true;
    }
  }
  // 3. The world fades in after a movie, unless it was a vision or the
  // game's own first movie.
  if (!S().playing && ended && std::strcmp(S().fileName, "jix_in") != 0 &&
      std::strncmp(S().fileName, "Vis_", 4) != 0)
    AI_EvalFunc_GFXScreenFade_C(0, 0.0f, 0.5f, 0.5f);
}

void VIDEO_Stop() {
  S().stopRequested = 1;
  PCVideoPlayer* player = VIDEO_GetPlayer();
  const bool pending = player->moviePending != 0;
  if (WOR_gpst_Loader && !pending) WOR_gpst_Loader->b_Background = 1;
  if (S().movie) {
    PCRender* r = PCRender_GetRenderer();
    if (r) r->RestoreRenderTarget();
    // The quad's stream goes with the movie: the next draw binds its own.
    if (gpu::Device* d = Device()) d->SetStreamSource(0, nullptr, 0, 0);
    PCStream::Get().m_pBuffer = nullptr;
    PCStream::Get().m_Layout = PCSL_None;
    plat::MovieClose(S().movie);
    S().movie = nullptr;
    ReleaseTexture();
    if (S().privateDevice) {
      plat::MovieSetSoundDevice(nullptr);
      delete S().privateDevice;
      S().privateDevice = nullptr;
    }
    ReleaseQuad();
    PCDrawModeState::Get().Invalidate();
    if (pending) player->moviePending = 0;
  }
}
