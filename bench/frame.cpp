// The game's own frame, run headless in this process for a fixed number of
// frames of a fixed length (16,667 us), on the demo world and on the stress
// worlds at scales 1, 2 and 4 (see tools/demo/demo_stress.h). Each world runs
// in a child process of its own (the game starts once per process), each
// child as often as --runs says; the figures are the medians of the runs.
//
// Printed per world, per phase of the main thread: the phases are the steps
// the frame step, the game step and the world update announce (their names),
// the display split into draw submission ("Display") and the present
// ("Present"); time in the GL implementation is measured apart (the time the
// main thread spends inside GL and SDL's GL calls) and printed beside each
// phase; "outside" is the phase's wall time less that, "cpu" the main
// thread's processor time in the phase (GL's work on the thread included;
// it leaves out the time the thread waits or is descheduled on a loaded
// machine). Then the growth ratio of
// each phase from scale 1 to scale 4, and the soft-focus post effect against
// a plain copy of the back buffer of the same size and a full-screen
// textured quad (interleaved, each waited for with glFinish; medians).
//
// GL: the OpenGL device on Mesa's software renderer through SDL's offscreen
// driver (EGL, no X display), at the settings' default size.
//
//   bench_frame [--frames N] [--warmup N] [--runs N] [--worlds demo,1,2,4]
//
// Machine-readable lines (from each child, passed through with --raw):
//   phase NAME US GL_US CPU_US     mean time a frame
//   frame US GL_US FRAMES CPU_US
//   softfocus APPLY_US COPY_US QUAD_US
//   live VOICES PARTICLES                     playing sounds and live particles
//                                             at the end of the measure
//   work FALLERS SHARE SOLDIERS SHARE LIMIT   the stress world's fallers and
//                                             soldiers, the share of the
//                                             measured frames each moved in;
//                                             the limit of playing sounds
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "app/app.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "demo/demo_soldier.h"
#include "demo/demo_stress.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/particle.h"
#include "gfx/gro/particle_quads.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "platform/named_objects.h"
#include "platform/path.h"
#include "sound/snd/snd_play.h"

static_assert(tools::kStressVoiceLimit == SND_C_MaxPlayingSounds, "the stress world's voices stay within the limit");

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

i64 NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }
// The main thread's own processor time: unlike the wall time, it leaves out
// the time the thread waits or is descheduled (other processes, the
// renderer's threads). A call costs about 2 us on these machines (a system
// call), so it is read at the phase marks only, never around each GL call.
i64 CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<i64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---------------------------------------------------------------- GL time

// Nanoseconds the main thread has spent inside GL (and SDL's GL calls).
i64 g_glNs = 0;
int g_glDepth = 0;

// Per call (by its number in the list below), for --gl-calls.
constexpr int kMaxCalls = 128;
i64 g_callNs[kMaxCalls] = {};
i64 g_callCount[kMaxCalls] = {};
const char* g_callName[kMaxCalls] = {};

struct GlClock {
  i64 start;
  int id;
  explicit GlClock(int call = kMaxCalls - 1) : start(g_glDepth++ == 0 ? NowNs() : 0), id(call) {}
  ~GlClock() {
    if (--g_glDepth == 0) {
      const i64 ns = NowNs() - start;
      g_glNs += ns;
      g_callNs[id] += ns;
      ++g_callCount[id];
    }
  }
};

// A timing thunk in place of one of libepoxy's dispatch pointers, calling
// the implementation's own entry (looked up through SDL once the context
// exists).
template <typename F>
struct GlWrap;
template <typename R, typename... A>
struct GlWrap<R (*)(A...)> {
  template <R (**Slot)(A...)>
  struct At {
    static inline R (*orig)(A...) = nullptr;
    static inline int id = 0;
    static R Call(A... a) {
      GlClock c(id);
      return orig(a...);
    }
    static bool Install(void* real, int index) {
      if (!real) return false;
      id = index;
      orig = reinterpret_cast<R (*)(A...)>(real);
      *Slot = &Call;
      return true;
    }
  };
};

}  // namespace

extern "C" {
struct SDL_Window;
void* SDL_GL_GetProcAddress(const char* proc);
// The swap and the context switches of the device's present are the GL
// implementation's work too: these stand in for SDL's and time the calls.
void SDL_GL_SwapWindow(SDL_Window* window) {
  static auto real = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  GlClock c(kMaxCalls - 2);
  real(window);
}
int SDL_GL_MakeCurrent(SDL_Window* window, void* context) {
  static auto real = reinterpret_cast<int (*)(SDL_Window*, void*)>(dlsym(RTLD_NEXT, "SDL_GL_MakeCurrent"));
  GlClock c(kMaxCalls - 3);
  return real(window, context);
}
}

namespace {

#define TARVEK_GL_CALLS(X)                                                                                         \
  X(glActiveTexture) X(glAttachShader) X(glBeginQuery) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer) \
  X(glBindSampler) X(glBindTexture) X(glBindVertexArray) X(glBlendFunc) X(glBlitFramebuffer) X(glBufferData)       \
  X(glBufferSubData) X(glClear) X(glClearColor) X(glClearDepth) X(glClearStencil) X(glColorMask)                   \
  X(glCompileShader) X(glCompressedTexImage2D) X(glCompressedTexSubImage2D) X(glCreateProgram) X(glCreateShader)   \
  X(glCullFace) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteQueries)                   \
  X(glDeleteRenderbuffers) X(glDeleteSamplers) X(glDeleteShader) X(glDeleteTextures) X(glDeleteVertexArrays)       \
  X(glDepthFunc) X(glDepthMask) X(glDepthRange) X(glDetachShader) X(glDisable) X(glDisableVertexAttribArray)       \
  X(glDrawArrays) X(glDrawElementsBaseVertex) X(glEnable) X(glEnableVertexAttribArray) X(glEndQuery) X(glFinish)   \
  X(glFlush) X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glFrontFace) X(glGenBuffers)                 \
  X(glGenFramebuffers) X(glGenQueries) X(glGenRenderbuffers) X(glGenSamplers) X(glGenTextures)                     \
  X(glGenVertexArrays) X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glGetProgramInfoLog) X(glGetProgramiv)      \
  X(glGetQueryObjectuiv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetUniformLocation) X(glLinkProgram)           \
  X(glPixelStorei) X(glPolygonOffset) X(glReadPixels) X(glRenderbufferStorage) X(glSamplerParameteri) X(glScissor) \
  X(glShaderSource) X(glStencilMask) X(glTexImage2D) X(glTexParameteri) X(glTexSubImage2D) X(glUniform1f)          \
  X(glUniform1i) X(glUniform2f) X(glUniform4f) X(glUniform4fv) X(glUseProgram) X(glVertexAttribPointer)            \
  X(glViewport)

// Installs the thunks; returns the number of calls left untimed (no entry
// found).
int InstallGlClock() {
  int missing = 0, index = 0;
  g_callName[kMaxCalls - 1] = "(other)";
  g_callName[kMaxCalls - 2] = "SDL_GL_SwapWindow";
  g_callName[kMaxCalls - 3] = "SDL_GL_MakeCurrent";
#define TARVEK_WRAP(name)                                                                                   \
  g_callName[index] = #name;                                                                               \
  if (!GlWrap<decltype(epoxy_##name)>::At<&epoxy_##name>::Install(SDL_GL_GetProcAddress(#name), index++)) \
    ++missing;
  TARVEK_GL_CALLS(TARVEK_WRAP)
#undef TARVEK_WRAP
  return missing;
}

// With BENCH_FRAME_GL_CALLS set: the calls that took the most time since
// the last dump, on stderr.
void DumpCalls(const char* label) {
  if (std::getenv("BENCH_FRAME_GL_CALLS")) {
    std::vector<int> ids;
    for (int i = 0; i < kMaxCalls; ++i)
      if (g_callCount[i]) ids.push_back(i);
    std::sort(ids.begin(), ids.end(), [](int a, int b) { return g_callNs[a] > g_callNs[b]; });
    for (size_t k = 0; k < ids.size() && k < 8; ++k)
      std::fprintf(stderr, "%s: %s %.3f ms in %lld calls\n", label, g_callName[ids[k]], g_callNs[ids[k]] / 1e6,
                   static_cast<long long>(g_callCount[ids[k]]));
  }
  std::fill(std::begin(g_callNs), std::end(g_callNs), 0);
  std::fill(std::begin(g_callCount), std::end(g_callCount), 0);
}

// ---------------------------------------------------------------- phases

struct Phase {
  i64 ns = 0, glNs = 0, cpuNs = 0;
};

struct Recorder {
  bool on = false;
  std::map<std::string, Phase> phases;
  std::vector<std::string> order;  // first-seen order
  std::string current;
  i64 markNs = 0, markGl = 0, markCpu = 0;

  void Start(const char* name) {
    current = name;
    markNs = NowNs();
    markGl = g_glNs;
    markCpu = CpuNs();
  }
  void Close() {
    const i64 now = NowNs(), cpu = CpuNs();
    Phase& p = phases[current];
    p.ns += now - markNs;
    p.glNs += g_glNs - markGl;
    p.cpuNs += cpu - markCpu;
    markNs = now;
    markGl = g_glNs;
    markCpu = cpu;
  }
  void Mark(const char* name) {
    if (!on) return;
    Close();
    current = name;
    if (std::find(order.begin(), order.end(), current) == order.end()) order.push_back(current);
  }
};

Recorder g_rec;

void Observe(const char* step) { g_rec.Mark(step); }

// The driver's flip (the present) as a phase of its own; what follows it
// in the display callback is its tail.
void (*g_flip)() = nullptr;
void TimedFlip() {
  g_rec.Mark("Present");
  g_flip();
  g_rec.Mark("DisplayEnd");
}

// One frame as the main loop runs it.
void Frame() {
  ENG_gpfn_Display = ENG_DisplayCallback;
  ENG_gpfn_PreStep = ENG_PreStepCallback;
  if (WOR_gc_PendingWorld == 254) {
    AI_ResetContext();
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    WOR_gc_PendingWorld = 255;
  }
  ENG_FrameStep();
}

// Objects of the world found by their keys, and the frames in which each
// moved (its position changed by more than a millimetre).
struct Movers {
  std::vector<OBJ_tdst_GameObject*> objects;
  std::vector<MATH_tdst_Vector> last;
  u64 moves = 0;
  void Find(u32 firstKey, u32 count) {
    for (u32 i = 0; i < count; ++i) {
      void* a = LOA_PosToAddress(BIG_KeyToPos(firstKey + i));
      if (!a || a == reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFFFFFFu))) continue;
      auto* o = static_cast<OBJ_tdst_GameObject*>(a);
      if (!o->pst_Matrix) continue;
      objects.push_back(o);
      last.push_back(OBJ_pst_GetAbsoluteMatrix(o)->T);
    }
  }
  void Watch() {
    for (size_t i = 0; i < objects.size(); ++i) {
      const MATH_tdst_Vector& p = OBJ_pst_GetAbsoluteMatrix(objects[i])->T;
      const float dx = p.x - last[i].x, dy = p.y - last[i].y, dz = p.z - last[i].z;
      if (dx * dx + dy * dy + dz * dz > 1e-6f) ++moves;
      last[i] = p;
    }
  }
  double Share(int frames) const {
    return objects.empty() || frames <= 0 ? 0.0 : static_cast<double>(moves) / (objects.size() * static_cast<double>(frames));
  }
};

bool WorldReady() {
  // The demo list's objects join the container world; the hero's script
  // names the main actor once they run.
  return WOR_gpst_DisplayedWorld && OBJ_gpst_MainActor && (!WOR_gpst_Loader || WOR_gpst_Loader->IsIdle());
}

// ---------------------------------------------------------------- child

struct Options {
  int frames = 300, warmup = 120, runs = 3;
  std::vector<std::string> worlds = {"demo", "1", "2", "4"};
  bool raw = false;
};

// The soft-focus effect against a plain copy of the back buffer into a
// target of its size, and against a full-screen textured quad (the copy as
// a drawing pass, as the effect's passes are). The three are interleaved,
// one of each a round, so that a change in the machine's load weighs on all
// of them alike; each starts from an idle pipeline and is waited for
// (glFinish before and after, so that none pays for work queued before it).
// Microseconds a time of each, the median over the rounds.
bool SoftFocusFigures(int times, double* applyUs, double* copyUs, double* quadUs) {
  PCEffectMgr& m = PCEffectMgr::Get();
  PCEffect* soft = m.Effect(22);
  PCRender* r = PCRender_GetRenderer();
  if (!soft || !m.m_pDevice || !r || !r->m_pBackBuffer || times < 1) return false;
  gpu::Surface* back = r->m_pBackBuffer;
  gpu::Surface* copy = nullptr;
  if (m.m_pDevice->CreateRenderTarget(back->Width(), back->Height(), back->Format(), 0, 0, false, &copy) != gpu::kOk)
    return false;
  gpu::Device* d = m.m_pDevice;
  auto timed = [](auto&& work) {
    glFinish();
    const i64 t0 = NowNs();
    work();
    glFinish();
    return static_cast<double>(NowNs() - t0) / 1e3;
  };
  auto apply = [&] {
    m.m_bNeedCopy = 1;
    soft->Apply();
  };
  auto plainCopy = [&] { d->StretchRect(back, nullptr, copy, nullptr, gpu::kFilterNone); };
  auto quad = [&] {
    m.SetTarget(back);
    d->SetTexture(0, m.m_pScreenTexture);
    for (u32 st = 1; st < 4; ++st) d->SetTexture(st, nullptr);
    d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg1);
    d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg1);
    d->SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
    d->SetTextureStageState(1, gpu::kTssColorOp, gpu::kTopDisable);
    d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    PixelShaderMgr::Get().Set(0);
    const float w = static_cast<float>(back->Width()), h = static_cast<float>(back->Height());
    m.DrawQuad(0, 0, w, h, 0xFFFFFFFFu, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
  };
  glFinish();
  DumpCalls("frames");
  // One untimed round: programs and the driver's variants are made.
  apply();
  r->RestoreRenderTarget();
  quad();
  r->RestoreRenderTarget();
  plainCopy();
  glFinish();
  DumpCalls("first round");
  std::vector<double> a, c, q;
  for (int i = 0; i < times; ++i) {
    a.push_back(timed(apply));
    r->RestoreRenderTarget();
    q.push_back(timed(quad));
    r->RestoreRenderTarget();
    c.push_back(timed(plainCopy));
  }
  DumpCalls("soft focus, quad and copy");
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  *applyUs = median(a);
  *copyUs = median(c);
  *quadUs = median(q);
  copy->Release();
  return true;
}

int Child(const std::string& world, const Options& o) {
  char tmpl[] = "/tmp/bench-frame-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string dir = tmpl;
  std::string error;
  bool written;
  if (world == "demo") {
    written = tools::WriteDemoTree(dir, &error);
    if (written) {
      const std::vector<u8> big = tools::DemoBigfile(true, false);
      std::ofstream(dir + "/Tarvek.BF", std::ios::binary).write(reinterpret_cast<const char*>(big.data()),
                                                                static_cast<std::streamsize>(big.size()));
    }
  } else {
    written = tools::WriteStressTree(dir, static_cast<u32>(std::atoi(world.c_str())), &error);
  }
  if (!written) {
    std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
    return 2;
  }
  setenv("TARVEK_RUNTIME_DIR", (dir + "/run").c_str(), 1);
  setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
  setenv("TARVEK_TEST_FRAME_MICRO", "16667", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");

  APP_StaticInit();
  plat::SetCurrentDir(dir);
  APP_gsz_CurrentDirectory[0] = 0;
  plat::NamedMutex launcher;  // the game starts only beside its launcher
  if (!launcher.Create("JIX_Launcher")) return 2;
  APP_StartUp();
  if (APP_GetErrorCode() != 0 || !GDI_gpst_MainDisplayData) {
    std::fprintf(stderr, "bench_frame: the game did not start (code %d)\n", APP_GetErrorCode());
    return 3;
  }
  const int untimed = InstallGlClock();
  ENG_gb_LoopRunning = 1;
  ENG_gpfn_StepObserver = Observe;
  GDI_tdst_DisplayData* dd = GDI_gpst_MainDisplayData;
  g_flip = dd->st_Driver.Flip;
  dd->st_Driver.Flip = TimedFlip;

  // Until the world is up (a bound in frames, not in time), then warm-up.
  int f = 0;
  for (; f < 3000 && !WorldReady() && APP_GetErrorCode() == 0; ++f) {
    Frame();
    if (std::getenv("BENCH_FRAME_TRACE") && f % 50 == 0)
      std::fprintf(stderr, "frame %d world %s loader %d\n", f,
                   WOR_gpst_DisplayedWorld ? WOR_gpst_DisplayedWorld->sz_Name : "-",
                   WOR_gpst_Loader ? int(WOR_gpst_Loader->IsIdle()) : -1);
  }
  if (!WorldReady()) {
    std::fprintf(stderr, "bench_frame: the world did not load in %d frames\n", f);
    return 4;
  }
  for (int i = 0; i < o.warmup; ++i) {
    Frame();
    // A world the game has paused (its menu open) stands still: the
    // recorder's state and the pause say so.
    if (std::getenv("BENCH_FRAME_TRACE") && i % 50 == 0)
      std::fprintf(stderr, "warm-up %d recorder %d pause %d/%d\n", i, VCR_gpst_Recorder ? VCR_gpst_Recorder->l_State : -1,
                   ENG_gb_Pause, ENG_gb_Paused);
  }

  // The stress world's fallers and soldiers, watched frame by frame (outside
  // the measured time): the share of frames in which each moved.
  Movers fallers, soldiers;
  soldiers.Find(tools::kDemoSoldier, 1);
  if (world != "demo") {
    const u32 scale = static_cast<u32>(std::atoi(world.c_str()));
    fallers.Find(tools::kStressFallerKey, tools::kStressScripted * scale);
    soldiers.Find(tools::kStressSoldierKey, tools::kStressSoldiers * scale);
  }
  i64 frameNs = 0, frameGl = 0, frameCpu = 0;
  g_rec.on = true;
  for (int i = 0; i < o.frames; ++i) {
    g_rec.Start("FrameEntry");
    const i64 start = g_rec.markNs, gl = g_rec.markGl, cpu = g_rec.markCpu;
    Frame();
    g_rec.Close();
    frameNs += g_rec.markNs - start;
    frameGl += g_rec.markGl - gl;
    frameCpu += g_rec.markCpu - cpu;
    fallers.Watch();
    soldiers.Watch();
  }
  g_rec.on = false;

  std::printf("world %s objects %u untimed-gl-calls %d\n", world.c_str(),
              WOR_gpst_DisplayedWorld ? WOR_World_ObjectCount(WOR_gpst_DisplayedWorld) : 0u, untimed);
  // What the world holds at the end of the measure: every voice still
  // playing, every particle alive, so the figures are those of a full load.
  u32 particles = 0;
  if (WOR_tdst_World* w = WOR_gpst_DisplayedWorld) {
    TAB_tdst_Table* all = &w->st_AllObjects;
    for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(all); all->pul_Base && e < TAB_pst_KeyNext(all); ++e)
      if (!TAB_IsEmptyEntry(e->ul_Key) && (e->ul_Key & 1) == 0)
        particles += GRO_ParticleCountLive(GRO_ObjectGetParticleSources(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key)));
  }
  std::printf("live %u %u\n", SND_fn_ulPlayingSoundCount(), particles);
  std::printf("work %zu %.3f %zu %.3f %u\n", fallers.objects.size(), fallers.Share(o.frames), soldiers.objects.size(),
              soldiers.Share(o.frames), SND_C_MaxPlayingSounds);
  std::vector<std::string> names = g_rec.order;
  if (g_rec.phases.count("FrameEntry")) names.insert(names.begin(), "FrameEntry");
  for (const std::string& n : names) {
    const Phase& p = g_rec.phases[n];
    std::printf("phase %s %.3f %.3f %.3f\n", n.c_str(), p.ns / 1e3 / o.frames, p.glNs / 1e3 / o.frames,
                p.cpuNs / 1e3 / o.frames);
  }
  std::printf("frame %.3f %.3f %d %.3f\n", frameNs / 1e3 / o.frames, frameGl / 1e3 / o.frames, o.frames,
              frameCpu / 1e3 / o.frames);
  double applyUs = 0, copyUs = 0, quadUs = 0;
  if (SoftFocusFigures(100, &applyUs, &copyUs, &quadUs))
    std::printf("softfocus %.3f %.3f %.3f\n", applyUs, copyUs, quadUs);
  std::fflush(stdout);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // The run ends here: the figures are out, and the game's shutdown is not
  // part of the measure.
  _exit(0);
}

// ---------------------------------------------------------------- parent

// Microseconds a frame: wall time, of it inside GL, the thread's processor
// time (GL's work on the thread included).
struct Figures {
  double wall = 0, gl = 0, cpu = 0;
  double Outside() const { return wall - gl; }
};

struct RunFigures {
  std::map<std::string, Figures> phases;
  std::vector<std::string> order;
  Figures frame;
  double softApply = 0, softCopy = 0, softQuad = 0;
  double voices = 0, particles = 0;  // at the end of the measure
  // Fallers and soldiers, and the share of the measured frames in which
  // each moved; the sound engine's limit of playing sounds.
  double fallers = 0, fallersMoving = 0, soldiers = 0, soldiersMoving = 0, voiceLimit = 0;
  std::string header;
};

bool RunChild(const std::string& world, const Options& o, RunFigures* out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string frames = std::to_string(o.frames), warmup = std::to_string(o.warmup);
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                             const_cast<char*>(world.c_str()), const_cast<char*>("--frames"),
                             const_cast<char*>(frames.c_str()), const_cast<char*>("--warmup"),
                             const_cast<char*>(warmup.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (o.raw) std::fputs(text.c_str(), stdout);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::istringstream in(text);
  std::string line;
  bool frame = false;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "world") {
      out->header = line;
    } else if (kind == "phase") {
      std::string name;
      Figures f;
      l >> name >> f.wall >> f.gl >> f.cpu;
      out->phases[name] = f;
      out->order.push_back(name);
    } else if (kind == "frame") {
      int count = 0;
      l >> out->frame.wall >> out->frame.gl >> count >> out->frame.cpu;
      frame = true;
    } else if (kind == "softfocus") {
      l >> out->softApply >> out->softCopy >> out->softQuad;
    } else if (kind == "live") {
      l >> out->voices >> out->particles;
    } else if (kind == "work") {
      l >> out->fallers >> out->fallersMoving >> out->soldiers >> out->soldiersMoving >> out->voiceLimit;
    }
  }
  return frame;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// The median over runs of every figure of a world.
RunFigures MedianOf(const std::vector<RunFigures>& runs) {
  RunFigures m;
  if (runs.empty()) return m;
  m.header = runs[0].header;
  for (const RunFigures& r : runs)
    for (const std::string& n : r.order)
      if (std::find(m.order.begin(), m.order.end(), n) == m.order.end()) m.order.push_back(n);
  auto med = [&](auto get) {
    std::vector<double> v;
    for (const RunFigures& r : runs) v.push_back(get(r));
    return Median(v);
  };
  m.voices = med([](const RunFigures& r) { return r.voices; });
  m.particles = med([](const RunFigures& r) { return r.particles; });
  m.fallers = med([](const RunFigures& r) { return r.fallers; });
  m.fallersMoving = med([](const RunFigures& r) { return r.fallersMoving; });
  m.soldiers = med([](const RunFigures& r) { return r.soldiers; });
  m.soldiersMoving = med([](const RunFigures& r) { return r.soldiersMoving; });
  m.voiceLimit = med([](const RunFigures& r) { return r.voiceLimit; });
  auto medFigures = [&](auto at) {
    Figures f;
    f.wall = med([&](const RunFigures& r) { return at(r).wall; });
    f.gl = med([&](const RunFigures& r) { return at(r).gl; });
    f.cpu = med([&](const RunFigures& r) { return at(r).cpu; });
    return f;
  };
  for (const std::string& n : m.order)
    m.phases[n] = medFigures([&](const RunFigures& r) {
      auto it = r.phases.find(n);
      return it == r.phases.end() ? Figures{} : it->second;
    });
  m.frame = medFigures([](const RunFigures& r) { return r.frame; });
  m.softApply = med([](const RunFigures& r) { return r.softApply; });
  m.softCopy = med([](const RunFigures& r) { return r.softCopy; });
  m.softQuad = med([](const RunFigures& r) { return r.softQuad; });
  return m;
}

void PrintRow(const std::string& name, const Figures& f) {
  std::printf("%-30s %9.4f %9.4f %9.4f %9.4f\n", name.c_str(), f.wall / 1e3, f.gl / 1e3, f.Outside() / 1e3,
              f.cpu / 1e3);
}

int Parent(const Options& o) {
  std::printf("bench_frame: %d frames of 16.667 ms after %d of warm-up, median of %d runs; load average %s\n",
              o.frames, o.warmup, o.runs, LoadAverage().c_str());
  std::printf("GL: OpenGL device on Mesa's software renderer (SDL offscreen, EGL). Times in ms a frame on the\n"
              "main thread: wall time, of it inside GL, wall time outside GL, processor time (GL's included).\n");
  std::map<std::string, RunFigures> figures;
  int failed = 0;
  for (const std::string& w : o.worlds) {
    std::vector<RunFigures> runs;
    for (int r = 0; r < o.runs; ++r) {
      RunFigures f;
      if (RunChild(w, o, &f)) runs.push_back(f);
      else ++failed;
    }
    if (runs.empty()) {
      std::printf("\nworld %s: no run finished\n", w.c_str());
      continue;
    }
    const RunFigures m = MedianOf(runs);
    figures[w] = m;
    std::printf("\n== %s\n%-30s %9s %9s %9s %9s\n", m.header.c_str(), "step", "main", "GL", "outside", "cpu");
    for (const std::string& n : m.order) PrintRow(n, m.phases.at(n));
    PrintRow("FRAME", m.frame);
    std::printf("live at the end: %.0f playing sounds (the sound engine plays at most %.0f), %.0f particles\n", m.voices,
                m.voiceLimit, m.particles);
    if (m.fallers > 0 || m.soldiers > 0)
      std::printf("at work: %.0f fallers moving in %.0f%% of the frames, %.0f soldiers moving in %.0f%%\n", m.fallers,
                  100 * m.fallersMoving, m.soldiers, 100 * m.soldiersMoving);
    if (m.softCopy > 0 && m.softQuad > 0)
      std::printf("soft focus %.3f ms; plain full-screen copy %.3f ms (ratio %.2f); full-screen textured quad %.3f ms "
                  "(ratio %.2f); interleaved, each from an idle pipeline, waited for\n",
                  m.softApply / 1e3, m.softCopy / 1e3, m.softApply / m.softCopy, m.softQuad / 1e3,
                  m.softApply / m.softQuad);
  }
  if (figures.count("1") && figures.count("4")) {
    const RunFigures& a = figures["1"];
    const RunFigures& b = figures["4"];
    std::printf("\ngrowth 1x -> 4x (steps over 0.01 ms at 4x): wall outside GL, GL, processor time\n");
    auto ratio = [](double x4, double x1) { return x1 > 0 ? x4 / x1 : 0.0; };
    for (const std::string& n : b.order) {
      const Figures& f4 = b.phases.at(n);
      if (f4.wall < 10) continue;
      auto it = a.phases.find(n);
      const Figures f1 = it == a.phases.end() ? Figures{} : it->second;
      std::printf("%-30s %9.2f %9.2f %9.2f\n", n.c_str(), ratio(f4.Outside(), f1.Outside()), ratio(f4.gl, f1.gl),
                  ratio(f4.cpu, f1.cpu));
    }
    std::printf("%-30s %9.2f %9.2f %9.2f\n", "FRAME", ratio(b.frame.Outside(), a.frame.Outside()),
                ratio(b.frame.gl, a.frame.gl), ratio(b.frame.cpu, a.frame.cpu));
  }
  std::printf("\nload average at the end %s\n", LoadAverage().c_str());
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string child;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--frames") o.frames = std::max(1, std::atoi(next().c_str()));
    else if (a == "--warmup") o.warmup = std::max(0, std::atoi(next().c_str()));
    else if (a == "--runs") o.runs = std::max(1, std::atoi(next().c_str()));
    else if (a == "--raw") o.raw = true;
    else if (a == "--child") child = next();
    else if (a == "--worlds") {
      o.worlds.clear();
      std::istringstream in(next());
      for (std::string w; std::getline(in, w, ',');)
        if (!w.empty()) o.worlds.push_back(w);
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--warmup N] [--runs N] [--worlds demo,1,2,4] [--raw]\n", argv[0]);
      return 2;
    }
  }
  for (const std::string& w : o.worlds) {
    const int s = std::atoi(w.c_str());
    if (w != "demo" && (s < 1 || s > static_cast<int>(tools::kStressMaxScale))) {
      std::fprintf(stderr, "bench_frame: unknown world %s\n", w.c_str());
      return 2;
    }
  }
  if (!child.empty()) return Child(child, o);
  return Parent(o);
}
