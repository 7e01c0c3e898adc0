// A headless OpenGL 3.3 core context for the translator tests: SDL's
// offscreen video driver (EGL on Mesa), a hidden window, functions through
// libepoxy.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace xlate_gl {

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
  void* window_ = nullptr;
  void* context_ = nullptr;
};

// Compiles one stage; 0 and the log in `log` on failure.
GLuint Compile(GLenum stage, const std::string& source, std::string* log);
// Compiles and links two stages; 0 and the log on failure.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string* log);

// A 1 x 1 RGBA32F target bound for drawing; restores nothing.
class PixelTarget {
 public:
  PixelTarget();
  ~PixelTarget();
  void Clear(float r, float g, float b, float a);
  std::array<float, 4> Read() const;

 private:
  GLuint fbo_ = 0;
  GLuint texture_ = 0;
};

// Draws one point at the vertex attributes currently set.
void DrawPoint();

// A width x 1 RGBA32F texture with nearest filtering and clamped addressing.
GLuint MakeTexture(const float* texels, int width);

}  // namespace xlate_gl
