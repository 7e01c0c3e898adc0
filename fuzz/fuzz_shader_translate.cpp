// libFuzzer target: shader assembly text translated to GLSL. Any text gives
// either GLSL or one error line, the same each time, and never a crash.
#include <cstdlib>
#include <string>

#include "platform/gpu/shader_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::string glsl, error, again, againError;
  gpu::ShaderInfo info;
  bool ok = gpu::TranslateShader(text, size, &glsl, &info, &error);
  bool ok2 = gpu::TranslateShader(text, size, &again, nullptr, &againError);
  if (ok != ok2 || glsl != again || error != againError) std::abort();
  if (ok && (glsl.rfind("#version 330 core\n", 0) != 0 || !error.empty())) std::abort();
  if (!ok && (error.empty() || !glsl.empty() || error.find('\n') != std::string::npos)) std::abort();
  return 0;
}
