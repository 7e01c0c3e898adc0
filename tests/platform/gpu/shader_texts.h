// The renderer's fixed shader texts and its generated vertex programs, for
// the translator tests.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace shader_texts {

struct Named {
  const char* name;
  const char* text;
};

// Pixel programs A-H and W, exactly as the pixel-shader slots assemble them.
const std::vector<Named>& PixelPrograms();

// The water vertex program, with the version line and the closing line end.
std::string WaterVertexProgram();

// The text the vertex-shader manager writes for a shader key (bit 23, the
// water shader, excluded), with or without the inverted fog range.
std::string GeneratedVertexProgram(u32 key, bool invertFog);

}  // namespace shader_texts
