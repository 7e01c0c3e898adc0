/*
 * Draws single points into a 1x1 float framebuffer on a hidden GL 3.3 core context, so a shader's
 * result can be read back as four floats. A Context has to be set up first, because the rest calls
 * GL on whatever context is current. Link builds a program from two GLSL sources; PixelTarget,
 * DrawPoint and MakeTexture then work together through GL's current bindings, not through
 * arguments. Callers own the programs and textures returned.
 */
#include "platform/gpu/translate_gl_harness.h"

#include <SDL.h>

#include <cstdlib>

#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace xlate_gl {

Context::Context() {
  // Mesa keeps a few driver allocations for the life of the process (its
  // compiled shader code among them). Under the leak checker they are not
  // ours to report: rasterise on this thread, keep no shader cache on disk,
  // and leave the context's allocations out of the leak check.
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
#if defined(TARVEK_ASAN)
  // Applies to this thread until the matching enable in the destructor, so create and destroy the
  // Context on one thread.
  __lsan_disable();
#endif
  // Hints and GL attributes take effect only if set before the step that reads them: video start
  // and window creation.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* w = SDL_CreateWindow("shader test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    error_ = std::string("SDL window: ") + SDL_GetError();
    return;
  }
  window_ = w;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    error_ = std::string("GL context: ") + SDL_GetError();
    return;
  }
  context_ = c;
  // epoxy reports major * 10 + minor, so 33 means 3.3.
  if (epoxy_gl_version() < 33) {
    error_ = "GL 3.3 is not available";
    return;
  }
  GLuint vao = 0;
  // A core profile refuses to draw without a bound vertex array, even when no arrays are used.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glEnable(GL_PROGRAM_POINT_SIZE);
  ok_ = true;
}

// The constructor may have stopped halfway, hence the null tests.
Context::~Context() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(TARVEK_ASAN)
  __lsan_enable();
#endif
}

// Returns 0 on failure, with the reason in log if given; a success leaves log untouched.
GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096] = {};
    glGetShaderInfoLog(s, sizeof(buf) - 1, nullptr, buf);
    if (log) *log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const std::string& vertex, const std::string& fragment, std::string* log) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go with the program, so both outcomes below
  // are covered.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[4096] = {};
    glGetProgramInfoLog(p, sizeof(buf) - 1, nullptr, buf);
    if (log) *log = buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Float storage keeps values outside 0..1 unclamped. The framebuffer stays bound, so the newest
// target receives the draws.
PixelTarget::PixelTarget() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glViewport(0, 0, 1, 1);
}

PixelTarget::~PixelTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &texture_);
}

void PixelTarget::Clear(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Reads the bound framebuffer, which need not be this object's.
std::array<float, 4> PixelTarget::Read() const {
  std::array<float, 4> px{};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, px.data());
  return px;
}

void DrawPoint() { glDrawArrays(GL_POINTS, 0, 1); }

// Expects width * 4 floats. Nearest filtering returns texels unblended and, unlike the default
// minifying filter, needs no mipmaps.
GLuint MakeTexture(const float* texels, int width) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, 1, 0, GL_RGBA, GL_FLOAT, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace xlate_gl
