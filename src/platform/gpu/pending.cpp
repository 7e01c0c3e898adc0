// Least form of the shader translator until it lands: every program is
// refused, so shaders cannot be made on the OpenGL device yet.
#include "platform/gpu/shader_translate.h"

namespace gpu {

namespace {
const char kNotYet[] = "line 1: shader translation is not available";
}

bool TranslateVertexShader(const char*, std::string* glsl, std::string* error) {
  if (glsl) glsl->clear();
  if (error) *error = kNotYet;
  return false;
}

bool TranslatePixelShader(const char*, std::string* glsl, std::string* error) {
  if (glsl) glsl->clear();
  if (error) *error = kNotYet;
  return false;
}

bool TranslateShader(const char*, size_t, std::string* glsl, ShaderInfo*, std::string* error) {
  if (glsl) glsl->clear();
  if (error) *error = kNotYet;
  return false;
}

const std::string& FragmentOutputGlsl() {
  static const std::string kEmpty;
  return kEmpty;
}

}  // namespace gpu
