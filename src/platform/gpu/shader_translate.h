// Translation of shader assembly text (vs_1_1 vertex programs and ps.1.1
// pixel programs, as the renderer writes them) into GLSL 3.30 core source.
//
// The translation is pure text to text: no GL call is made here. The same
// text always gives the same GLSL, byte for byte.
//
// ------------------------------------------------------------------------
// GLSL interface of the translated programs
// ------------------------------------------------------------------------
// Every name below starts with "dx_"; nothing else is declared at global
// scope except helper functions starting with "dx_".
//
// Vertex programs
//   Inputs      register vN (declared with dcl_<usage><index> vN) is
//               `layout(location = N) in vec4 dx_vN;`, N = 0..15. The
//               declarations are also returned in ShaderInfo::inputs, so the
//               backend binds each vertex element of usage U/index I to the
//               location of the register declared with U/I. Elements a
//               buffer lacks take GL's current attribute, (0, 0, 0, 1).
//   Constants   c[i] is `uniform vec4 dx_vc[256];` (kVertexConstantCount).
//               Upload with glUniform4fv(location of "dx_vc", ...); the
//               compiler may shrink the array, and values past its active
//               size are ignored by GL. An a0-relative read outside 0..255
//               gives (0, 0, 0, 0). Registers given by `def` are literals
//               for direct reads; a0-relative reads always see dx_vc.
//   a0          `mov a0.x, s` stores floor(s) (vs_1_1 rule).
//   oPos        gl_Position = (x * f.x + w * f.z, y * f.y + w * f.w, z, w)
//               with `uniform vec4 dx_pos_fixup` (default (1, 1, 0, 0)).
//               The backend sets it for its pixel-centre and origin
//               conventions, e.g. (1, 1, -1/width, 1/height) to move the
//               image by half a pixel up and left. Clip depth is 0..w as
//               written: use glClipControl(..., GL_ZERO_TO_ONE).
//   oD0, oD1    `out vec4 dx_d0, dx_d1;` clamped to 0..1. Not written:
//               dx_d0 = (1, 1, 1, 1), dx_d1 = (0, 0, 0, 0).
//   oT0..oT7    `out vec4 dx_t0 .. dx_t7;` components not written are
//               (0, 0, 0, 1).
//   oFog        `out float dx_fog;` (its x), 1.0 when not written.
//   oPts        gl_PointSize = clamp(x, dx_point_size_range.x,
//               dx_point_size_range.y) with `uniform vec2
//               dx_point_size_range` (default (0, 64)); when the program
//               does not write oPts, gl_PointSize = clamp(`uniform float
//               dx_point_size` (default 1), range). The backend enables
//               GL_PROGRAM_POINT_SIZE.
//   Every vertex program writes all of dx_d0, dx_d1, dx_t0..dx_t7 and
//   dx_fog, so it links with any pixel program that reads a subset. A vertex
//   program made elsewhere (a fixed-function path) links with a translated
//   pixel program when it writes the same outputs.
//
// Pixel programs
//   Inputs      v0, v1 are `in vec4 dx_d0, dx_d1;` (clamped to 0..1 on
//               read); the texture coordinates of stage N are `in vec4
//               dx_tN;` (N = 0..3); `in float dx_fog;` feeds vertex fog.
//   Constants   c0..c7 are `uniform vec4 dx_pc[8];`, read clamped to
//               -1..1 (the ps.1.1 range; `def` values are clamped too).
//   Samplers    `uniform sampler2D dx_sN;` for each stage N that `tex tN`
//               samples (ShaderInfo::samplers); the backend sets it to
//               texture unit N.
//   tex tN      texture(dx_sN, dx_tN.xy), or, when bit N of `uniform int
//               dx_tex_projected` (default 0) is set, texture(dx_sN,
//               dx_tN.xy / dx_tN.w) (the stage's projected flag).
//   texcoord tN (clamp(dx_tN.xyz, 0, 1), 1).
//   Point sprites: while `uniform int dx_point_sprite` (default 0) is not
//               0, every stage's coordinates are (gl_PointCoord, 0, 1);
//               the backend sets it only for point draws with sprites on.
//   Arithmetic  every register write is clamped to -1..1 after the
//               instruction modifiers (_x2, _x4, _d2, then _sat).
//   Output      r0 goes through dx_output() (FragmentOutputGlsl below):
//               clamp to 0..1, fog, alpha test, then
//               `layout(location = 0) out vec4 dx_color;`.
//
// Fog, alpha test and point sprites can be compiled out: with
// DX_NO_ALPHA_TEST, DX_NO_FOG or DX_NO_POINT_SPRITE defined, the program
// acts as with dx_alpha_func 8, dx_fog_mode 0 or dx_point_sprite 0 (the
// backend defines them for draws whose states leave them off, so that a
// pixel pays for none of the three unless its draw uses it).
// Fog and alpha test (FragmentOutputGlsl, part of every pixel program)
//   uniform int  dx_alpha_func = 8;  comparison, device numbering: 1 never,
//                2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal,
//                7 greater-equal, 8 always. The fragment is discarded when
//                (alpha x 255, rounded) compared with dx_alpha_ref fails.
//   uniform int  dx_alpha_ref = 0;   0..255.
//   uniform int  dx_fog_mode = 0;    0 no fog; 1 exp, 2 exp2, 3 linear from
//                the fragment depth (table fog, device numbering); 4 vertex
//                fog, factor dx_fog.
//   uniform vec4 dx_fog_color;       rgb used.
//   uniform vec4 dx_fog_params;      x start, y end, z density; w 0: depth
//                is gl_FragCoord.z, w 1: depth is 1 / gl_FragCoord.w.
//   It also declares `in float dx_fog;`.
//   With fog factor f clamped to 0..1, rgb = mix(fog colour, rgb, f); alpha
//   is kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

namespace gpu {

constexpr u32 kVertexConstantCount = 256;
constexpr u32 kPixelConstantCount = 8;
constexpr u32 kVertexInputCount = 16;
constexpr u32 kPixelStageCount = 4;
// Longest shader text accepted, in bytes.
constexpr size_t kMaxShaderTextBytes = 64 * 1024;

enum class ShaderStage : u8 { kVertex, kPixel };

// One `dcl_<usage><index> vN` of a vertex program. `usage` uses the vertex
// declaration numbering: 0 position, 1 blend weight, 2 blend indices,
// 3 normal, 4 point size, 5 texture coordinate, 6 tangent, 7 binormal,
// 8 tessellation factor, 9 transformed position, 10 colour, 11 fog, 12 depth,
// 13 sample.
struct ShaderInput {
  u8 reg = 0;
  u8 usage = 0;
  u8 usageIndex = 0;
};

// Bits of ShaderInfo::outputs.
enum ShaderOutput : u32 {
  kOutPosition = 1u << 0,
  kOutDiffuse = 1u << 1,   // oD0
  kOutSpecular = 1u << 2,  // oD1
  kOutFog = 1u << 3,
  kOutPointSize = 1u << 4,
  kOutTexCoord0 = 1u << 8,  // oTn is kOutTexCoord0 << n
};

// What a translated program uses, for binding.
struct ShaderInfo {
  ShaderStage stage = ShaderStage::kVertex;
  std::vector<ShaderInput> inputs;  // vertex: declarations, by register
  u32 outputs = 0;                  // vertex: ShaderOutput bits written
  u32 samplers = 0;                 // pixel: bit N when `tex tN` samples stage N
  u32 texCoords = 0;                // pixel: bit N when dx_tN is read
  bool relativeAddressing = false;  // vertex: reads c[a0.x + n]
};

// Translates a vs_1_1 / vs.1.1 program. On failure returns false, leaves
// `glsl` empty and puts one line "line N: what" into `error`.
bool TranslateVertexShader(const char* asmText, std::string* glsl, std::string* error);
// Translates a ps.1.1 / ps_1_1 program, same contract.
bool TranslatePixelShader(const char* asmText, std::string* glsl, std::string* error);

// Either kind, told by the version line. The text is `length` bytes long
// and ends early at a zero byte (a length that counts the terminating zero
// is fine). `info` may be null.
bool TranslateShader(const char* text, size_t length, std::string* glsl, ShaderInfo* info,
                     std::string* error);

// The GLSL of the fragment output stage that every translated pixel program
// contains (uniforms of fog and alpha test, `dx_color`, and
// `void dx_output(vec4 color)`), for a fixed-function pixel path that
// wants the same fog and alpha test.
const std::string& FragmentOutputGlsl();

}  // namespace gpu
