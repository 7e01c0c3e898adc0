// GLSL of the fixed-function path: the vertex stage of draws without a
// vertex program, and the pixel stage that the texture-stage states program.
#include <cstdio>

#include "platform/gpu/gl_internal.h"

namespace gpu {

namespace {

// Builds GLSL 330 source as text and turns shader text into GL objects. FixedVertexGlsl maps
// vertex format bits to a shader whose outputs dx_d0, dx_d1 and dx_t0 to dx_t7 are the inputs
// FixedPixelGlsl declares, so the two must change together. The pixel text runs one block per
// stage over a running colour and ends in the shared output function. WithOutputDefines switches
// off parts of such text through the DX_NO_ names tested there, which has to happen before
// CompileGlsl; LinkGlsl then joins two compiled shaders.
std::string Str(const char* fmt, u32 a) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

// Fog and alpha test, with the uniforms of the translated pixel programs.
const char kFixedOutput[] = R"(uniform int dx_alpha_func = 8;
uniform int dx_alpha_ref = 0;
uniform int dx_fog_mode = 0;
uniform vec4 dx_fog_color;
uniform vec4 dx_fog_params;
in float dx_fog;
layout(location = 0) out vec4 dx_color;
void dx_fixed_output(vec4 c) {
  c = clamp(c, 0.0, 1.0);
#ifndef DX_NO_FOG
  if (dx_fog_mode != 0) {
    float f = 1.0;
    float d = dx_fog_params.w == 0.0 ? gl_FragCoord.z : 1.0 / gl_FragCoord.w;
    if (dx_fog_mode == 1) f = exp(-dx_fog_params.z * d);
    else if (dx_fog_mode == 2) f = exp(-(dx_fog_params.z * d) * (dx_fog_params.z * d));
    else if (dx_fog_mode == 3) f = (dx_fog_params.y - d) / (dx_fog_params.y - dx_fog_params.x);
    else f = dx_fog;
    c.rgb = mix(dx_fog_color.rgb, c.rgb, clamp(f, 0.0, 1.0));
  }
#endif
#ifndef DX_NO_ALPHA_TEST
  int a = int(floor(c.a * 255.0 + 0.5));
  bool pass = true;
  if (dx_alpha_func == 1) pass = false;
  else if (dx_alpha_func == 2) pass = a < dx_alpha_ref;
  else if (dx_alpha_func == 3) pass = a == dx_alpha_ref;
  else if (dx_alpha_func == 4) pass = a <= dx_alpha_ref;
  else if (dx_alpha_func == 5) pass = a > dx_alpha_ref;
  else if (dx_alpha_func == 6) pass = a != dx_alpha_ref;
  else if (dx_alpha_func == 7) pass = a >= dx_alpha_ref;
  if (!pass) discard;
#endif
  dx_color = c;
}
)";

// Complement is applied before alpha replicate, so both flags on the current colour give one minus
// its alpha in all four channels. Alpha operations skip the replicate because their caller reads
// only .a.
std::string Arg(u32 arg, u32 stage, bool alpha) {
  std::string v;
  switch (arg & kTaSelectMask) {
    case kTaDiffuse: v = "clamp(dx_d0, 0.0, 1.0)"; break;
    case kTaCurrent: v = "cur"; break;
    case kTaTexture: v = Str("tex%u", stage); break;
    case kTaTFactor: v = "dx_tfactor"; break;
    case 4: v = "clamp(dx_d1, 0.0, 1.0)"; break;  // specular
    case 5: v = "tmp"; break;
    // An unknown source reads as white, which leaves the other factor of a modulate unchanged.
    default: v = "vec4(1.0)"; break;
  }
  if (arg & kTaComplement) v = "(vec4(1.0) - " + v + ")";
  if ((arg & kTaAlphaReplicate) && !alpha) v = "vec4((" + v + ").a)";
  return v;
}

// Results carry no outer brackets, so the caller must wrap them before taking .rgb or .a. Operands
// can be pasted in bare because Arg returns only names, calls or bracketed text. An unknown
// operation acts as select argument 1.
std::string Op(u32 op, const std::string& a0, const std::string& a1, const std::string& a2) {
  switch (op) {
    case kTopSelectArg1: return a1;
    case kTopSelectArg2: return a2;
    case kTopModulate: return a1 + " * " + a2;
    case kTopModulate2x: return "2.0 * " + a1 + " * " + a2;
    case kTopModulate4x: return "4.0 * " + a1 + " * " + a2;
    case kTopAdd: return a1 + " + " + a2;
    // Here 0.5 is neutral: 0.75 and 0.5 give 0.75.
    case 8: return a1 + " + " + a2 + " - vec4(0.5)";               // add signed
    case 9: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";  // add signed 2x
    case 10: return a1 + " - " + a2;                               // subtract
    case 11: return a1 + " + " + a2 + " - " + a1 + " * " + a2;     // add smooth
    case kTopMultiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case kTopLerp: return a0 + " * " + a1 + " + (vec4(1.0) - " + a0 + ") * " + a2;
    default: return a1;
  }
}

}  // namespace

std::string FixedVertexGlsl(u32 fvf) {
  const bool rhw = (fvf & kFvfPositionMask) == kFvfXyzRhw;
  const u32 sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  std::string s = "#version 330 core\nlayout(location = 0) in vec4 a_pos;\n";
  if (fvf & kFvfPSize) s += "layout(location = 2) in float a_psize;\n";
  if (fvf & kFvfDiffuse) s += "layout(location = 3) in vec4 a_diffuse;\n";
  if (fvf & kFvfSpecular) s += "layout(location = 4) in vec4 a_specular;\n";
  // Str formats one number per call, hence the two joined pieces. Set 0 sits at location 5 and set
  // 7 at location 12.
  for (u32 i = 0; i < sets && i < 8; ++i) s += Str("layout(location = %u) in vec4 a_t", 5 + i) + Str("%u;\n", i);
  s += "uniform vec4 dx_pos_fixup = vec4(1.0, 1.0, 0.0, 0.0);\n"
       "uniform vec4 dx_screen = vec4(0.0, 0.0, 1.0, 1.0);\n"
       "uniform vec2 dx_point_size_range = vec2(0.0, 64.0);\n"
       "uniform float dx_point_size = 1.0;\n"
       "out vec4 dx_d0;\nout vec4 dx_d1;\n";
  // All eight are declared and written whatever the format holds, since a pixel input without a
  // matching vertex output can fail to link when it is read.
  for (u32 i = 0; i < 8; ++i) s += Str("out vec4 dx_t%u;\n", i);
  s += "out float dx_fog;\nvoid main() {\n";
  // a_pos.w holds the reciprocal of w, and multiplying by w cancels GL's later divide. On a target
  // 640 wide with origin 0, x = 319.5 becomes 320 / 640 * 2 - 1 = 0.
  if (rhw) {
    // Screen position to clip space: the device's pixel centre is the
    // integer coordinate, GL's the half.
    s += "  float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;\n"
         "  vec2 ndc = (a_pos.xy + vec2(0.5) - dx_screen.xy) / dx_screen.zw * 2.0 - vec2(1.0);\n"
         "  gl_Position = vec4(ndc * w, a_pos.z * w, w);\n";
  } else {
    // No matrix is applied, so x, y and z must already be in clip space. As p.w is 1, the fixup is
    // a plain scale and offset: with (1, -1, 1/w, 1/h) and height 480, y = 1 becomes -1 + 1/480.
    s += "  vec4 p = vec4(a_pos.xyz, 1.0);\n"
         "  gl_Position = vec4(p.x * dx_pos_fixup.x + p.w * dx_pos_fixup.z, p.y * dx_pos_fixup.y + p.w * "
         "dx_pos_fixup.w, p.z, p.w);\n";
  }
  // Missing colours get neutral values: white for a modulate, zero for an add.
  s += (fvf & kFvfDiffuse) ? "  dx_d0 = a_diffuse;\n" : "  dx_d0 = vec4(1.0);\n";
  s += (fvf & kFvfSpecular) ? "  dx_d1 = a_specular;\n" : "  dx_d1 = vec4(0.0);\n";
  for (u32 i = 0; i < 8; ++i) {
    if (i < sets) s += Str("  dx_t%u = vec4(", i) + Str("a_t%u.xy, 0.0, 1.0);\n", i);
    else s += Str("  dx_t%u = vec4(0.0, 0.0, 0.0, 1.0);\n", i);
  }
  // Factor 1 keeps the pixel's own colour when the output function falls back to dx_fog.
  s += "  dx_fog = 1.0;\n";
  s += (fvf & kFvfPSize) ? "  gl_PointSize = clamp(a_psize, dx_point_size_range.x, dx_point_size_range.y);\n"
                         : "  gl_PointSize = clamp(dx_point_size, dx_point_size_range.x, dx_point_size_range.y);\n";
  s += "}\n";
  return s;
}

// key: per stage {colour op, arg1, arg2, arg0, alpha op, arg1, arg2, arg0,
// texture bound}, up to the first disabled stage.
std::string FixedPixelGlsl(const std::vector<u32>& key) {
  // An empty key gives no stages, and the clamped diffuse colour goes straight to the output
  // function.
  const u32 stages = static_cast<u32>(key.size() / 9);
  std::string s = "#version 330 core\nin vec4 dx_d0;\nin vec4 dx_d1;\n";
  for (u32 i = 0; i < 8; ++i) s += Str("in vec4 dx_t%u;\n", i);
  s += "uniform vec4 dx_tfactor;\nuniform int dx_point_sprite = 0;\n";
  for (u32 i = 0; i < stages; ++i) s += Str("uniform sampler2D dx_s%u;\n", i);
  // Must come before main, because GLSL needs a function declared before its call.
  s += kFixedOutput;
  s += "void main() {\n  vec4 cur = clamp(dx_d0, 0.0, 1.0);\n  vec4 tmp = vec4(0.0);\n";
  for (u32 i = 0; i < stages; ++i) {
    const u32* k = &key[i * 9];
    // With the define absent, the uniform picks the coordinates at draw time; with it, the test is
    // compiled out.
    if (k[8]) {
      s += "#ifndef DX_NO_POINT_SPRITE\n";
      s += Str("  vec2 uv%u = ", i) + Str("dx_point_sprite != 0 ? gl_PointCoord : dx_t%u.xy;\n", i);
      s += Str("#else\n  vec2 uv%u = ", i) + Str("dx_t%u.xy;\n#endif\n", i);
      s += Str("  vec4 tex%u = ", i) + Str("texture(dx_s%u, ", i) + Str("uv%u);\n", i);
    } else {
      s += Str("  vec4 tex%u = vec4(1.0);\n", i);
    }
    // The key stores argument 0 last, but Op takes it first.
    const std::string c = Op(k[0], Arg(k[3], i, false), Arg(k[1], i, false), Arg(k[2], i, false));
    std::string a;
    // A disabled alpha operation carries the previous alpha through.
    if (k[4] == kTopDisable) a = "cur";
    else a = Op(k[4], Arg(k[7], i, true), Arg(k[5], i, true), Arg(k[6], i, true));
    // Both parts are computed before cur is assigned, so the alpha expression still sees the
    // previous stage's colour. The braces let each stage reuse these two names.
    s += "  {\n    vec3 rgb = (" + c + ").rgb;\n    float alpha = (" + a + ").a;\n";
    // Clamping per stage matters: modulate 2x of 0.8 and 0.8 gives 1.28, and the next stage starts
    // from 1.0.
    s += "    cur = clamp(vec4(rgb, alpha), 0.0, 1.0);\n  }\n";
  }
  s += "  dx_fixed_output(cur);\n}\n";
  return s;
}

// With only kOutputFog set, the alpha test and point sprite defines are added.
std::string WithOutputDefines(const std::string& source, u32 live) {
  std::string defines;
  if (!(live & kOutputAlphaTest)) defines += "#define DX_NO_ALPHA_TEST\n";
  if (!(live & kOutputFog)) defines += "#define DX_NO_FOG\n";
  if (!(live & kOutputPointSprite)) defines += "#define DX_NO_POINT_SPRITE\n";
  // After the version line, which must come first.
  const size_t line = source.find('\n');
  // Text without a line break is returned unchanged, as there is no place to insert after.
  if (defines.empty() || line == std::string::npos) return source;
  std::string out = source;
  out.insert(line + 1, defines);
  return out;
}

GLuint CompileGlsl(GLenum kind, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
    // At least one byte is kept, even when GL reports an empty log.
    std::string text2(static_cast<size_t>(n > 0 ? n : 1), '\0');
    glGetShaderInfoLog(shader, n, nullptr, text2.data());
    ReportFailure("GlDevice::CompileGlsl", "glCompileShader", text2);
    if (log) *log = text2;
    // The log has to be read before the shader is deleted.
    glDeleteShader(shader);
    return 0;
  }
  // The caller owns the shader and must delete it.
  return shader;
}

GLuint LinkGlsl(GLuint vertexShader, GLuint fragmentShader, std::string* log) {
  GLuint program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glLinkProgram(program);
  // Detaching after the link leaves the program's executable intact and lets the shaders be freed
  // once their owner deletes them.
  glDetachShader(program, vertexShader);
  glDetachShader(program, fragmentShader);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A longer link log is cut to 2047 characters and a terminator.
    char text[2048] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    ReportFailure("GlDevice::ProgramFor", "glLinkProgram", text);
    if (log) *log = text;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace gpu
