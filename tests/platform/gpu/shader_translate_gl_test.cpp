// Shader translator on headless GL (Mesa): the renderer's programs compile
// and link, and short programs drawn on GL match a CPU reference of the
// instruction semantics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/shader_texts.h"
#include "platform/gpu/shader_translate.h"
#include "platform/gpu/translate_gl_harness.h"

namespace shader_translate_gl_test {

namespace {

using Vec4 = std::array<float, 4>;

// ---------------------------------------------------------------- reference
// The instruction rules of the two shader models, on the CPU.
float DevRcp(float x) {
  if (x == 1.0f) return 1.0f;
  // Negative zero compares equal to zero, so both signs return +inf here; the plain division would
  // give -inf for -0.
  if (x == 0.0f) return std::numeric_limits<float>::infinity();
  return 1.0f / x;
}
float DevRsq(float x) {
  // The sign is dropped first, so -4 gives 1 / sqrt(4) = 0.5 instead of NaN.
  float a = std::fabs(x);
  if (a == 1.0f) return 1.0f;
  if (a == 0.0f) return std::numeric_limits<float>::infinity();
  return 1.0f / std::sqrt(a);
}
// ps.1.1 register range.
float PsClamp(float x) { return std::clamp(x, -1.0f, 1.0f); }
// Applied to final pixel results as well as to _sat instructions and colour inputs, since the
// expected colour lies in 0..1.
float Sat(float x) { return std::clamp(x, 0.0f, 1.0f); }
Vec4 Map(const Vec4& a, float (*f)(float)) { return {f(a[0]), f(a[1]), f(a[2]), f(a[3])}; }
float Dot3(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const Vec4& a, const Vec4& b) { return Dot3(a, b) + a[3] * b[3]; }

// Gives each test its own GL context, a small render target and at most one live program. Build or
// BuildPixel has to come first, because the setters write uniforms of program_, the program in
// use; Draw then renders one point and returns the pixel. Uniforms keep their values between draws
// until the next Build.
class TranslateGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context comes first because the target needs a working GL; the assertion stops the test
    // before any GL call is made without one.
    context_ = std::make_unique<xlate_gl::Context>();
    ASSERT_TRUE(context_->ok()) << context_->error();
    target_ = std::make_unique<xlate_gl::PixelTarget>();
  }
  void TearDown() override {
    // GL objects can be deleted only while their context lives, so the program, textures and
    // target go first and the context last.
    if (program_) glDeleteProgram(program_);
    for (GLuint t : textures_) glDeleteTextures(1, &t);
    target_.reset();
    context_.reset();
  }

  // Translates and links; fails the test on any error.
  GLuint Build(const std::string& vsText, const std::string& psGlsl) {
    // Failures are recorded with EXPECT, so the function carries on and returns 0 when linking
    // fails; callers that loop over cases use that to skip to the next one. The generated GLSL is
    // printed along with the link log.
    std::string vs, err, log;
    EXPECT_TRUE(gpu::TranslateVertexShader(vsText.c_str(), &vs, &err)) << err;
    if (program_) glDeleteProgram(program_);
    program_ = xlate_gl::Link(vs, psGlsl, &log);
    EXPECT_NE(program_, 0u) << log << "\n" << vs;
    glUseProgram(program_);
    return program_;
  }
  // Translates the pixel text first, then leaves the vertex half, the linking and the ownership of
  // the program to Build.
  GLuint BuildPixel(const std::string& vsText, const char* psText) {
    std::string ps, err;
    EXPECT_TRUE(gpu::TranslatePixelShader(psText, &ps, &err)) << err;
    return Build(vsText, ps);
  }
  // Sets registers one by one through their array element names. A register the linked program
  // does not use has location -1, which glUniform ignores, so callers may list more than the
  // program reads. Registers left out keep their value, which is 0 in a freshly linked program.
  void SetVertexConstants(const std::vector<std::pair<int, Vec4>>& values) {
    for (const auto& [index, v] : values) {
      std::string name = "dx_vc[" + std::to_string(index) + "]";
      glUniform4fv(glGetUniformLocation(program_, name.c_str()), 1, v.data());
    }
  }
  // Uploads the eight registers in one call, relying on the arrays lying back to back in memory.
  // The location is -1 when the program reads no pixel constant.
  void SetPixelConstants(const std::array<Vec4, 8>& values) {
    GLint loc = glGetUniformLocation(program_, "dx_pc");
    if (loc >= 0) glUniform4fv(loc, 8, values[0].data());
  }
  void SetInt(const char* name, int v) { glUniform1i(glGetUniformLocation(program_, name), v); }
  // The unit is made active before the texture is created, and the sampler uniform then gets the
  // same number. Unit 0 is made active again for later calls. The texture is remembered so that it
  // can be deleted with the context still alive.
  void BindTexture(int stage, const Vec4* texels, int width) {
    glActiveTexture(GL_TEXTURE0 + stage);
    GLuint t = xlate_gl::MakeTexture(texels[0].data(), width);
    textures_.push_back(t);
    std::string name = "dx_s" + std::to_string(stage);
    glUniform1i(glGetUniformLocation(program_, name.c_str()), stage);
    glActiveTexture(GL_TEXTURE0);
  }
  // Clears to a colour that the tests know, so a pixel that was discarded or missed reads back as
  // (0.25, 0.5, 0.75, 1). The position is set as the constant value of attribute 0, and the
  // default lies in the middle of the view.
  Vec4 Draw(const Vec4& position = {0.0f, 0.0f, 0.5f, 1.0f}) {
    target_->Clear(0.25f, 0.5f, 0.75f, 1.0f);
    glVertexAttrib4f(0, position[0], position[1], position[2], position[3]);
    xlate_gl::DrawPoint();
    return target_->Read();
  }

  std::unique_ptr<xlate_gl::Context> context_;
  std::unique_ptr<xlate_gl::PixelTarget> target_;
  GLuint program_ = 0;
  std::vector<GLuint> textures_;
};

// The tolerance grows with the expected value but never shrinks below the absolute one: 42 is
// allowed an error of 0.00042, while 0.1 is allowed 0.00001.
void ExpectNear(const Vec4& got, const Vec4& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance * std::max(1.0f, std::fabs(want[i])))
        << "component " << i << ": got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
        << ")";
  }
}

// ---------------------------------------------------------------- linking
TEST_F(TranslateGl, EveryPixelProgramLinksWithTheWaterVertexProgram) {
  // The water program writes the diffuse colour and all four texture outputs that the pixel
  // programs may read. Nothing is drawn; translating and linking are the whole check.
  std::string water = shader_texts::WaterVertexProgram();
  for (const auto& p : shader_texts::PixelPrograms()) {
    SCOPED_TRACE(p.name);
    BuildPixel(water, p.text);
  }
}

TEST_F(TranslateGl, GeneratedVertexProgramsCompileAndLink) {
  // These must stay equal to the bits that GeneratedVertexProgram tests, as the two share no
  // definition.
  constexpr u32 kLit = 1u << 1, kSkin = 1u << 14, kSwap = 1u << 16, kColour = 1u << 17, kXform = 1u << 18,
                kNormal = 1u << 19, kChrome0 = 1u << 24, kChrome1 = 1u << 25, kEyeOffset = 1u << 26,
                kPSize = 1u << 27, kShadow = 1u << 28;
  // Packs four three-bit light kinds from bit 2 upwards. lights(2, 3, 4, 1) is 8 + 96 + 1024 +
  // 2048 = 0xC68.
  auto lights = [](u32 k0, u32 k1, u32 k2, u32 k3) { return (k0 << 2) | (k1 << 5) | (k2 << 8) | (k3 << 11); };
  auto sets = [](u32 n) { return n << 20; };
  const u32 keys[] = {
      0,                                           // pre-transformed, nothing else
      kXform,                                      // plain transform
      kLit | lights(1, 0, 0, 0) | kXform | kNormal,  // one directional light
      kLit | lights(2, 3, 4, 1) | kXform | kNormal | sets(1),
      kLit | lights(4, 4, 4, 4) | kXform | kNormal | kColour | sets(4),
      kLit | lights(3, 0, 0, 0) | kXform | kNormal | kSkin | sets(2),
      kSkin | kXform | kNormal | kEyeOffset,
      kXform | kSwap | sets(2),
      kXform | sets(1) | 1u,  // texture transform
      kXform | kColour | sets(1),
      kXform | kColour | kShadow,
      kXform | kNormal | kChrome0 | kChrome1 | sets(2),
      kXform | kEyeOffset | sets(1),
      kEyeOffset,
      kXform | kPSize | kColour,
      kLit | lights(5, 0, 0, 0) | kXform | kNormal,  // kinds 5-7 add nothing
  };
  std::string ps, err;
  // One pixel program serves every key. If it does not translate the test stops here, since each
  // key would otherwise fail for the same reason.
  ASSERT_TRUE(gpu::TranslatePixelShader(shader_texts::PixelPrograms()[0].text, &ps, &err)) << err;
  for (bool invertFog : {false, true}) {
    for (u32 key : keys) {
      SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << key << (invertFog ? " inverted fog" : ""));
      Build(shader_texts::GeneratedVertexProgram(key, invertFog), ps);
    }
  }
}

// ---------------------------------------------------------------- vertex semantics
// A vertex program body writes oT0 (and maybe oT1); the fragment stage
// shows the chosen output unchanged.
const char kShowOutput[] =
    "#version 330 core\n"
    "in vec4 dx_d0;\nin vec4 dx_d1;\nin vec4 dx_t0;\nin vec4 dx_t1;\nin float dx_fog;\n"
    "uniform int sel;\n"
    "layout(location = 0) out vec4 o;\n"
    "void main() {\n"
    "  o = sel == 0 ? dx_t0 : sel == 1 ? dx_t1 : sel == 2 ? dx_d0 : sel == 3 ? dx_d1 : vec4(dx_fog);\n"
    "}\n";

// One short program body with its inputs and the one output to inspect. A program with two
// interesting outputs therefore appears as two cases.
struct VertexCase {
  const char* name;
  const char* body;
  std::vector<std::pair<int, Vec4>> constants;
  Vec4 input;  // v1
  int output;  // 0 oT0, 1 oT1, 2 oD0, 3 oD1, 4 oFog
  Vec4 want;
};

// Inputs are chosen so that a wrong rule gives another number. In the a0 case, -1.3 floors to -2
// and reads 1.25 from c1, whereas truncation would read 2 from c2; 2.7 floors to 2 and reads 5
// from c5, whereas rounding would read 6 from c6.
std::vector<VertexCase> VertexCases() {
  const float inf = std::numeric_limits<float>::infinity();
  // In the first case the infinity from rcp of -0 is turned into 1 by an sge against 3.0e38, so
  // the comparison works on a finite number.
  std::vector<VertexCase> cases;
  // rcp and rsq as the device defines them: rsq takes |x|, 0 gives +inf
  // (either sign), and rcp of +inf is 0.
  cases.push_back({"rcp and rsq",
                   "rsq r0.x, c0.x\nrcp r0.y, c0.y\nrsq r1.x, c0.z\nrcp r0.z, r1.x\nrcp r1.y, c0.w\n"
                   "sge r0.w, r1.y, c1.x\nmov oT0, r0\n",
                   {{0, {-4.0f, -0.5f, 0.0f, -0.0f}}, {1, {3.0e38f, 0, 0, 0}}},
                   {},
                   0,
                   {DevRsq(-4.0f), DevRcp(-0.5f), DevRcp(DevRsq(0.0f)), DevRcp(-0.0f) >= 3.0e38f ? 1.0f : 0.0f}});
  // Without a swizzle the scalar source is w: 1 / sqrt(16) = 0.25, copied to every component.
  // Reading x, which is 0, would give infinity instead.
  cases.push_back({"rsq of a negative value, w without a swizzle",
                   "mov r0, c0\nrsq r1, r0\nmov oT0, r1\n",
                   {{0, {0, 0, 0, -16.0f}}},
                   {},
                   0,
                   {0.25f, 0.25f, 0.25f, 0.25f}});
  // a0 takes floor(x); an index outside the constants reads 0.
  cases.push_back({"a0 indexing",
                   "mov a0.x, v1.x\nmov r0.x, c[a0.x + 3].x\nmov a0.x, v1.y\nmov r0.y, c[a0.x + 3].y\n"
                   "mov a0.x, v1.z\nmov r0.zw, c[a0.x + 3]\nmov oT0, r0\n",
                   {{5, {5.0f, 0, 0, 0}}, {1, {0, 1.25f, 0, 0}}, {6, {6.0f, 6.0f, 0, 0}}, {2, {0, 2.0f, 0, 0}}},
                   {2.7f, -1.3f, 300.0f, 0},
                   0,
                   {5.0f, 1.25f, 0.0f, 0.0f}});
  // a0 becomes 2, so the matrix rows are c12 to c15 and all four must be offset. The last row sums
  // the input: 0.5 + 0.25 + 2 + 2 = 4.75.
  cases.push_back({"a0 indexing of matrix rows",
                   "mov a0.x, v1.w\nm4x4 oT0, v1, c[a0.x + 10]\n",
                   {{12, {1, 0, 0, 0}}, {13, {0, 2, 0, 0}}, {14, {0, 0, 3, 0}}, {15, {1, 1, 1, 1}}},
                   {0.5f, 0.25f, 2.0f, 2.0f},
                   0,
                   {0.5f, 0.5f, 6.0f, 4.75f}});
  // The components cover equal, smaller and larger values, and 0 against -0, which count as equal:
  // sge gives 1 there and slt gives 0.
  cases.push_back({"sge and slt",
                   "sge oT0, c0, c1\nslt oT1, c0, c1\n",
                   {{0, {1, 2, -1, 0}}, {1, {1, 3, -2, -0.0f}}},
                   {},
                   0,
                   {1, 0, 1, 1}});
  cases.push_back({"sge and slt, the other side",
                   "sge oT0, c0, c1\nslt oT1, c0, c1\n",
                   {{0, {1, 2, -1, 0}}, {1, {1, 3, -2, -0.0f}}},
                   {},
                   1,
                   {0, 1, 0, 0}});
  // The source .xz reads as x, z, z, z, and the mask .yw takes its second and fourth places, both
  // c1.z = 7. r0 is then (1, 7, 3, 7), which is reversed and negated.
  cases.push_back({"short swizzles repeat their last component",
                   "mov r0, c0\nmov r0.yw, c1.xz\nmov oT0, -r0.wzyx\n",
                   {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}},
                   {},
                   0,
                   {-7, -3, -7, -1}});
  {
    Vec4 v = {0.5f, -1.0f, 2.0f, 3.0f};
    Vec4 r4 = {1, 2, 3, 4}, r5 = {-1, 0.5f, 0, 2}, r6 = {0, 0, 1, -3}, r7 = {2, 2, 2, 2};
    // w is loaded with 42 beforehand to show that the three-row product does not touch it. The x
    // result is 0.5 - 2 + 6 = 4.5.
    cases.push_back({"m3x3 leaves w", "mov r0, c9\nm3x3 r0, v1, c4\nmov oT0, r0\n",
                     {{4, r4}, {5, r5}, {6, r6}, {9, {0, 0, 0, 42.0f}}}, v, 0,
                     {Dot3(v, r4), Dot3(v, r5), Dot3(v, r6), 42.0f}});
    cases.push_back({"m4x4", "m4x4 oT0, v1, c4\n", {{4, r4}, {5, r5}, {6, r6}, {7, r7}}, v, 0,
                     {Dot4(v, r4), Dot4(v, r5), Dot4(v, r6), Dot4(v, r7)}});
    // m3x2 overwrites x and y with the products of c6 and c7, so z still shows the third row of
    // m4x3 and w the value from c9: (2, 3, -7, 9).
    cases.push_back({"m4x3 and m3x2", "mov r0, c9\nm4x3 r0, v1, c4\nm3x2 r0.xy, v1, c6\nmov oT0, r0\n",
                     {{4, r4}, {5, r5}, {6, r6}, {7, r7}, {9, {0, 0, 0, 9.0f}}}, v, 0,
                     {Dot3(v, r6), Dot3(v, r7), Dot4(v, r6), 9.0f}});
  }
  // The frc of -1.25 is measured from the floor: -1.25 - (-2) = 0.75. The max picks 3 over -1, so
  // w is 3.75. The mad gives 1.5 and -1, and min keeps -1.
  cases.push_back({"dp3, dp4, mad, min, max, frc",
                   "dp3 r0.x, c0, c1\ndp4 r0.y, c0, c1\nmad r1, c0, c1, c2\nmin r0.z, r1.x, r1.y\n"
                   "max r2, c0, -c2\nfrc r3, c3\nadd r0.w, r2.z, r3.x\nmov oT0, r0\n",
                   {{0, {1, 2, 3, 4}}, {1, {0.5f, -1, 2, 1}}, {2, {1, 1, 1, 1}}, {3, {-1.25f, 0, 0, 0}}},
                   {},
                   0,
                   {4.5f, 8.5f, -1.0f, 3.0f + 0.75f}});
  // log takes the absolute value, so -8 gives 3. logp splits 12 into exponent 3 and mantissa 1.5,
  // which are added to give 4.5, and the y of expp is the fraction 0.25 of 2.25.
  cases.push_back({"exp, log, expp, logp",
                   "exp r0.x, c0.x\nlog r0.y, c0.y\nexpp r1, c0.z\nlogp r2, c0.w\nmov r0.z, r1.y\n"
                   "add r0.w, r2.x, r2.y\nmov oT0, r0\n",
                   {{0, {3.0f, -8.0f, 2.25f, 12.0f}}},
                   {},
                   0,
                   {8.0f, 3.0f, 0.25f, 3.0f + 1.5f}});
  // x is 2 to the floor of the input, y the fraction, z the full power and w is 1.
  cases.push_back({"expp", "expp oT0, c0.x\n", {{0, {2.5f, 0, 0, 0}}}, {}, 0,
                   {4.0f, 0.5f, std::exp2(2.5f), 1.0f}});
  // y is the diffuse term 0.5 and z is 0.25 squared, the power coming from w. In the next case x
  // is negative, which zeroes both terms.
  cases.push_back({"lit", "lit oT0, c0\n", {{0, {0.5f, 0.25f, 0, 2.0f}}}, {}, 0, {1.0f, 0.5f, 0.0625f, 1.0f}});
  cases.push_back({"lit facing away", "lit oT0, c0\n", {{0, {-0.5f, 0.25f, 0, 2.0f}}}, {}, 0, {1, 0, 0, 1}});
  // y is the product 2 x 5, z comes from the first source and w from the second. The nines mark
  // components that must not be read.
  cases.push_back({"dst", "dst oT0, c0, c1\n", {{0, {9, 2, 3, 9}}, {1, {9, 5, 9, 7}}}, {}, 0, {1, 10, 3, 7}});
  cases.push_back({"def wins over the uniform", "def c3, 1.5, -2, 0.25f, 8\nmov oT0, c3\n",
                   {{3, {9, 9, 9, 9}}}, {}, 0, {1.5f, -2.0f, 0.25f, 8.0f}});
  // The same register as in the previous case is now reached through a0: 1 + 2 = 3 gives the
  // uniform's nines, not the def values.
  cases.push_back({"a0-relative reads see the uniform",
                   "def c3, 1.5, -2, 0.25f, 8\nmov a0.x, v1.x\nmov oT0, c[a0.x + 2]\n",
                   {{3, {9, 9, 9, 9}}}, {1, 0, 0, 0}, 0, {9, 9, 9, 9}});
  cases.push_back({"colour outputs are clamped", "mov oD0, c0\nmov oT0, v1\n",
                   {{0, {1.5f, -0.5f, 0.25f, 2.0f}}}, {}, 2, {1.0f, 0.0f, 0.25f, 1.0f}});
  // This case and the next three write oT0 alone and look at another output, so they pin the
  // defaults: (0, 0, 0, 1) for texture coordinates, white diffuse, zero specular and a fog factor
  // of 1.
  cases.push_back({"unwritten texture output", "mov oT0, v1\n", {}, {}, 1, {0, 0, 0, 1}});
  cases.push_back({"unwritten diffuse", "mov oT0, v1\n", {}, {}, 2, {1, 1, 1, 1}});
  cases.push_back({"unwritten specular", "mov oT0, v1\n", {}, {}, 3, {0, 0, 0, 0}});
  cases.push_back({"unwritten fog", "mov oT0, v1\n", {}, {}, 4, {1, 1, 1, 1}});
  // Only x, y and w in place: the z read is still swizzled.
  cases.push_back({"a swizzle that moves z alone", "mov oT0, c0.xyxw\n", {{0, {1, 2, 3, 4}}}, {}, 0, {1, 2, 1, 4}});
  // The swizzle puts 0.75 first, and the fragment stage spreads the single fog value over all four
  // components.
  cases.push_back({"fog is x", "mov oFog, c0.yxzw\n", {{0, {0.5f, 0.75f, 0, 0}}}, {}, 4,
                   {0.75f, 0.75f, 0.75f, 0.75f}});
  (void)inf;
  return cases;
}

TEST_F(TranslateGl, VertexInstructionsMatchTheReference) {
  for (const VertexCase& c : VertexCases()) {
    SCOPED_TRACE(c.name);
    // The case bodies rely on this shared start: v0 goes to oPos, so the point is always drawn,
    // and v1 is the free input.
    std::string text = std::string("vs_1_1\ndcl_position v0\ndcl_texcoord0 v1\nmov oPos, v0\n") + c.body;
    if (!Build(text, kShowOutput)) continue;
    SetVertexConstants(c.constants);
    SetInt("sel", c.output);
    glVertexAttrib4f(1, c.input[0], c.input[1], c.input[2], c.input[3]);
    ExpectNear(Draw(), c.want);
  }
}

// ---------------------------------------------------------------- generated programs
// The renderer's own vertex programs compute what their fragments describe:
// eye-space lights with range attenuation, the fog factor, the shadow-map
// projection and the water outputs.
Vec4 Transform(const Vec4 rows[4], const Vec4& p) {
  // Mirrors m4x4, with each register holding one row that is dotted with the point.
  return {Dot4(rows[0], p), Dot4(rows[1], p), Dot4(rows[2], p), Dot4(rows[3], p)};
}

TEST_F(TranslateGl, GeneratedLightsAndFogMatchTheirDescription) {
  const Vec4 clip[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};  // a point in the middle
  // Shifts z by -3, so the position (1, 2, 0.5) becomes (1, 2, -2.5) in eye space. That places it
  // 2 units straight below the omni light.
  const Vec4 eye[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -3}, {0, 0, 0, 1}};
  const Vec4 normalRows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const Vec4 ambient = {0.1f, 0.05f, 0.1f, 0.0f};
  // Light 0: omni at (1, 4, -2.5), range 5, attenuation scale 0.25.
  const Vec4 omniPos = {1, 4, -2.5f, 1}, omniColour = {0.8f, 0.4f, 0.2f, 1.0f}, omniRange = {5, 0.25f, 0, 0};
  // Light 1: directional.
  const Vec4 dirDir = {0, 0.6f, 0.8f, 0}, dirColour = {0.1f, 0.2f, 0.3f, 0.25f};
  const Vec4 fog = {0, 1, 0.8f, 0.1f};
  // The normal has length 5 on purpose, so a program that skipped normalising would be far off. As
  // a unit vector it is (0, 0.6, 0.8), which equals the directional light's vector and makes that
  // N.L exactly 1.
  const Vec4 position = {1, 2, 0.5f, 1}, normal = {0, 3, 4, 1};

  // The reference, in words: ambient + max(N.L, 0) x attenuation x colour
  // for the omni light (N.L and attenuation clamped to 0..1), + max(N.L, 0) x
  // colour for the directional one; fog f = clamp((end - eye z) x scale).
  Vec4 e = Transform(eye, position);
  float len = std::sqrt(Dot3(normal, normal));
  Vec4 n = {normal[0] / len, normal[1] / len, normal[2] / len, 0};
  Vec4 l = {omniPos[0] - e[0], omniPos[1] - e[1], omniPos[2] - e[2], 0};
  float dist = std::sqrt(Dot3(l, l));
  for (int i = 0; i < 3; ++i) l[i] /= dist;
  // The distance is 2, so the attenuation is (5 - 2) x 0.25 = 0.75.
  float att = Sat((omniRange[0] - dist) * omniRange[1]);
  float ndl = Sat(Dot3(n, l));
  float ndd = std::max(Dot3(n, dirDir), 0.0f);
  Vec4 diffuse;
  // N.L of the omni light is 0.6, so red is 0.1 + 0.6 x 0.75 x 0.8 + 1 x 0.1 = 0.56. Alpha is
  // summed in the same way: 0.45 + 0.25 = 0.7.
  for (int i = 0; i < 4; ++i) diffuse[i] = Sat(ambient[i] + ndl * att * omniColour[i] + ndd * dirColour[i]);
  // (1 + 2.5) x 0.1 = 0.35, inside the clamp, so the slope of the range is really tested.
  float f = Sat((fog[1] - e[2]) * fog[3]);

  // Lighting on, light 0 of kind 3, light 1 of kind 1, position transform and normal.
  u32 key = (1u << 1) | (3u << 2) | (1u << 5) | (1u << 18) | (1u << 19);
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "inverted fog range" : "fog");
    Build(shader_texts::GeneratedVertexProgram(key, invert), kShowOutput);
    // Register c16 supplies the 0 and 1 that the fragments clamp with. Light 0 uses c26 to c29 and
    // light 1 starts at c30, so its direction and colour are c31 and c32.
    std::vector<std::pair<int, Vec4>> c = {{16, {0, 1, 0.5f, 2}}, {20, fog},       {25, ambient},
                                           {26, omniPos},         {28, omniColour}, {29, omniRange},
                                           {31, dirDir},          {32, dirColour}};
    for (int r = 0; r < 4; ++r) {
      c.push_back({r, clip[r]});
      c.push_back({4 + r, eye[r]});
      c.push_back({8 + r, normalRows[r]});
    }
    SetVertexConstants(c);
    // The normal is v2 in the generated text, hence attribute 2.
    glVertexAttrib4f(2, normal[0], normal[1], normal[2], normal[3]);
    SetInt("sel", 2);
    ExpectNear(Draw(position), diffuse);
    SetInt("sel", 4);
    float want = invert ? (1.0f - f) * fog[2] : 1.0f - fog[2] + f * fog[2];
    ExpectNear(Draw(position), {want, want, want, want});
  }
}

TEST_F(TranslateGl, GeneratedShadowProjectionMatchesItsDescription) {
  const Vec4 clip[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};
  // The rows give (0.75, -0.5, -0.625, -0.5) for the position below. The negative z exercises the
  // absolute value and the negative w the clamp to 0.
  const Vec4 shadow[4] = {{0.5f, 0, 0, 0.25f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0.25f, -0.75f}, {0, 0, -1, 0}};
  const Vec4 position = {1, 2, 0.5f, 1};
  Vec4 s = Transform(shadow, position);
  Build(shader_texts::GeneratedVertexProgram((1u << 18) | (1u << 28), false), kShowOutput);
  // c16 and c20 are needed because the fog fragment is part of every generated program, and the
  // shadow fragment also takes its 0 and 1 from c16.
  std::vector<std::pair<int, Vec4>> c = {{16, {0, 1, 0.5f, 2}}, {20, {0, 1, 1, 1}}};
  for (int r = 0; r < 4; ++r) {
    c.push_back({r, clip[r]});
    c.push_back({12 + r, shadow[r]});
  }
  SetVertexConstants(c);
  SetInt("sel", 0);
  ExpectNear(Draw(position), {s[0], s[1], s[2], std::max(s[3], 0.0f)});
  SetInt("sel", 2);
  // The diffuse output fades with the distance of z from 0: 1 - 0.625 = 0.375.
  float fade = Sat(1.0f - std::fabs(s[2]));
  ExpectNear(Draw(position), {fade, fade, fade, fade});
}

TEST_F(TranslateGl, WaterVertexProgramMatchesItsDescription) {
  // Clip space: x 0.1, y 0.4, w 2 for the position below.
  const Vec4 clip[4] = {{0.1f, 0, 0, 0}, {0, 0.2f, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 2}};
  const Vec4 eye[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -3}, {0, 0, 0, 1}};
  const Vec4 identity[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const Vec4 position = {1, 2, 0.5f, 1}, normal = {0.5f, 1.0f, 2.0f, 1};
  const Vec4 diffuse = {0.3f, 0.5f, 0.7f, 0.9f};
  Build(shader_texts::WaterVertexProgram(), kShowOutput);
  // The z and w of c12 are 0, which makes the refraction offset vanish; the outputs that add it,
  // oT2 and oT3, are not examined. 0.5625 is 0.75 squared, so the two refraction constants agree.
  std::vector<std::pair<int, Vec4>> c = {
      {12, {0.75f, 0.5625f, 0, 0}}, {13, {0.5f, 0, 1, 4}}, {14, diffuse}, {16, {0, 1, 0.5f, 2}}};
  for (int r = 0; r < 4; ++r) {
    c.push_back({r, clip[r]});
    c.push_back({4 + r, eye[r]});
    c.push_back({8 + r, identity[r]});
  }
  SetVertexConstants(c);
  glVertexAttrib4f(2, normal[0], normal[1], normal[2], normal[3]);
  // Texture output 0: 1 - nz^8 of the unit object-space normal.
  float nz = normal[2] / std::sqrt(Dot3(normal, normal));
  // nz squared is 4 / 5.25, so the eighth power is about 0.337 and the result about 0.663.
  float slope = 1.0f - std::pow(nz, 8.0f);
  SetInt("sel", 0);
  ExpectNear(Draw(position), {slope, slope, slope, slope});
  // Texture output 1: the projective screen position.
  Vec4 p = Transform(clip, position);
  float w = p[3];
  // The y axis is flipped and the result is multiplied by w again, so that a projective lookup can
  // divide it out. Here it is (1.05, 0.8, 2, 2).
  Vec4 screen = {(p[0] / w * 0.5f + 0.5f) * w, (p[1] / w * -0.5f + 0.5f) * w, w, w};
  SetInt("sel", 1);
  ExpectNear(Draw(position), screen);
  SetInt("sel", 2);
  ExpectNear(Draw(position), diffuse);
}

// ---------------------------------------------------------------- pixel semantics
// The vertex program hands c0..c6 to the pixel stage as v0, v1, t0..t3 and
// the fog factor.
const char kFeedPixels[] =
    "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\nmov oD1, c1\nmov oT0, c2\nmov oT1, c3\nmov oT2, c4\n"
    "mov oT3, c5\nmov oFog, c6\n";

// Everything starts at zero, so a case names just what its program reads. With one texel per stage
// the texture coordinates cannot change what is sampled.
struct PixelInputs {
  Vec4 v0{}, v1{};
  Vec4 tc[4]{};
  Vec4 tex[4]{};  // texel of stage N (1 x 1 textures)
  std::array<Vec4, 8> c{};
};

// The reference is a plain function of the inputs, so cases that differ only in their inputs can
// share it, as the two cnd cases do.
struct PixelCase {
  const char* name;
  const char* text;
  PixelInputs in;
  Vec4 (*reference)(const PixelInputs&);
};

// The colour half is doubled but the co-issued alpha half is not: red is 2 x 0.3 x 0.5 = 0.3 and
// alpha is 0.5 x 0.4 = 0.2. Blue reaches 1.8 and is clamped.
Vec4 RefA(const PixelInputs& p) {
  Vec4 r;
  for (int i = 0; i < 3; ++i) r[i] = PsClamp(2.0f * p.v0[i] * p.tex[0][i]);
  r[3] = PsClamp(p.v0[3] * p.tex[0][3]);
  return Map(r, Sat);
}

// Follows the program instruction by instruction, clamping after each arithmetic step. The weight
// is the texture alpha 0.375, so red is 0.375 x 0.125 + 0.625 x 0.75 = 0.515625.
Vec4 RefF(const PixelInputs& p) {
  Vec4 r0, r1;
  for (int i = 0; i < 3; ++i) r0[i] = p.tex[0][i];
  r0[3] = Sat(p.tex[0][3]);
  r1 = p.tex[1];
  for (int i = 0; i < 3; ++i) r0[i] = PsClamp(2.0f * r0[i] * p.v0[i]);
  for (int i = 0; i < 3; ++i) r1[i] = PsClamp(2.0f * r1[i] * PsClamp(p.c[0][i]));
  Vec4 out;
  float a = r0[3];
  for (int i = 0; i < 4; ++i) out[i] = PsClamp(a * r1[i] + (1.0f - a) * r0[i]);
  return Map(out, Sat);
}

// Each doubled product is clamped before the sum. In blue the constant 2 is read as 1, the first
// product 1.5 becomes 1, and adding 0.25 is clamped to 1 again.
Vec4 RefH(const PixelInputs& p) {
  Vec4 out;
  for (int i = 0; i < 4; ++i) {
    float c = PsClamp(p.c[0][i]);
    out[i] = PsClamp(PsClamp(2.0f * c * p.tex[0][i]) + PsClamp(2.0f * c * p.tex[1][i]));
  }
  return Map(out, Sat);
}

Vec4 RefW(const PixelInputs& p) {
  Vec4 t0 = {Sat(p.tc[0][0]), Sat(p.tc[0][1]), Sat(p.tc[0][2]), 1.0f};
  const Vec4 &t1 = p.tex[1], &t2 = p.tex[2], &t3 = p.tex[3];
  // The weight is a single alpha value applied to all four components, and the flag selects the
  // _sat range 0..1 in place of -1..1.
  auto lrp = [](float a, const Vec4& x, const Vec4& y, bool sat) {
    Vec4 r;
    for (int i = 0; i < 4; ++i) {
      float v = a * x[i] + (1.0f - a) * y[i];
      r[i] = sat ? Sat(v) : PsClamp(v);
    }
    return r;
  };
  // The alpha of this first blend, 0.6 x 0.6 + 0.4 x 0.2 = 0.44, becomes the weight of the next
  // one, so the order of the blends matters. The later weights 0.085 and 0.1 are the program's def
  // constants.
  Vec4 r1 = lrp(t2[3], t2, t3, true);
  r1 = lrp(r1[3], r1, t1, false);
  r1 = lrp(0.085f, p.v0, r1, false);
  Vec4 r0 = lrp(0.1f, t0, r1, false);
  r0[3] = 1.0f;
  return Map(r0, Sat);
}

// Co-issued: the alpha instruction reads r0 as it was before the pair.
Vec4 RefCoissue(const PixelInputs& p) {
  // r0 holds c0 when the pair starts, so alpha becomes 0.25. Reading r0 after the colour write
  // would give 0.125 from c1.
  Vec4 c0 = Map(p.c[0], PsClamp), c1 = Map(p.c[1], PsClamp);
  return Map(Vec4{c1[0], c1[1], c1[2], c0[0]}, Sat);
}

// Both constants are clamped before they are added. Red is 1 - 0.5 = 0.5, where unclamped
// constants would give 1.5.
Vec4 RefConstClamp(const PixelInputs& p) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r[i] = PsClamp(PsClamp(p.c[0][i]) + PsClamp(p.c[1][i]));
  return Map(r, Sat);
}

// mad r0, t0_bx2, -c0, 1-v0 then add r0.a with biased inputs.
Vec4 RefSourceModifiers(const PixelInputs& p) {
  Vec4 r;
  for (int i = 0; i < 3; ++i) {
    // _bx2 maps 0..1 to -1..1. For red this is 0.5 x -0.5 + (1 - 0.25) = 0.5.
    r[i] = PsClamp((2.0f * p.tex[0][i] - 1.0f) * -PsClamp(p.c[0][i]) + (1.0f - p.v0[i]));
  }
  // The biased difference is 0.4 + 0.3 = 0.7, and subtracting the expanded -0.4 brings it to 1.1,
  // which the clamp cuts to 1.
  r[3] = PsClamp(PsClamp((p.v0[3] - 0.5f) - (p.tex[0][3] - 0.5f)) + -(2.0f * p.v1[3] - 1.0f));
  return Map(r, Sat);
}

// mul_x4 r1 is clamped to 1 before sub_d2 uses it; mov_sat.
Vec4 RefScales(const PixelInputs& p) {
  Vec4 r;
  for (int i = 0; i < 3; ++i) {
    // Red is 4 x 0.75 x 0.75 = 2.25, held at 1, so the next step gives 0.5 x (1 + 0.5) = 0.75.
    // Without the clamp in between it would be 1.375.
    float r1 = PsClamp(4.0f * p.v0[i] * p.v0[i]);
    r[i] = PsClamp(0.5f * (r1 - PsClamp(p.c[0][i])));
  }
  // The program's last mov replaces the co-issued alpha, so c1 alone decides it: 0.2 x 4 = 0.8.
  r[3] = Sat(PsClamp(p.c[1][3]) * 4.0f);
  return Map(r, Sat);
}

// The comparison is strict: an alpha of exactly 0.5 selects c1.
Vec4 RefCnd(const PixelInputs& p) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r[i] = p.v0[3] > 0.5f ? PsClamp(p.c[0][i]) : PsClamp(p.c[1][i]);
  return Map(r, Sat);
}

// The expanded colour is (1, -0.5, 0.5), so the product is 0.5 - 0.25 + 0.125 = 0.375, written to
// all four components. The fourth component of the sources takes no part.
Vec4 RefDp3(const PixelInputs& p) {
  Vec4 bx2 = {2 * p.v0[0] - 1, 2 * p.v0[1] - 1, 2 * p.v0[2] - 1, 0};
  float d = PsClamp(Dot3(bx2, Map(p.c[0], PsClamp)));
  return Map(Vec4{d, d, d, d}, Sat);
}

// The coordinate is used as a colour: x, y and z are clamped to 0..1 and alpha is 1 whatever w
// holds.
Vec4 RefTexcoord(const PixelInputs& p) {
  return {Sat(p.tc[0][0]), Sat(p.tc[0][1]), Sat(p.tc[0][2]), 1.0f};
}

std::vector<PixelCase> PixelCases() {
  const auto& programs = shader_texts::PixelPrograms();
  // Looks the text up by name, so these cases do not depend on the order of the list.
  auto text = [&](const char* name) {
    for (const auto& p : programs) {
      if (std::string(p.name) == name) return p.text;
    }
    return "";
  };
  std::vector<PixelCase> cases;
  PixelInputs a;
  a.v0 = {0.3f, 0.6f, 0.9f, 0.5f};
  a.tex[0] = {0.5f, 0.8f, 1.0f, 0.4f};
  cases.push_back({"A: mul_x2 with a co-issued alpha", text("A"), a, RefA});

  PixelInputs f;
  f.v0 = {0.75f, 0.5f, 0.25f, 1.0f};
  f.tex[0] = {0.5f, 0.25f, 1.0f, 0.375f};
  f.tex[1] = {0.125f, 0.75f, 0.5f, 0.625f};
  f.c[0] = {0.5f, 1.5f, -0.5f, 1.0f};
  cases.push_back({"F: lrp by the texture alpha", text("F"), f, RefF});

  PixelInputs h;
  h.tex[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  h.tex[1] = {0.5f, 0.5f, 0.125f, 0.0f};
  h.c[0] = {0.5f, 0.75f, 2.0f, 0.25f};
  cases.push_back({"H: doubled taps added", text("H"), h, RefH});

  PixelInputs w;
  w.v0 = {0.2f, 0.4f, 0.6f, 0.8f};
  w.tc[0] = {0.7f, 1.5f, -0.25f, 3.0f};
  w.tex[1] = {0.1f, 0.2f, 0.3f, 0.4f};
  w.tex[2] = {0.9f, 0.5f, 0.25f, 0.6f};
  w.tex[3] = {0.3f, 0.6f, 0.9f, 0.2f};
  cases.push_back({"W: water", text("W"), w, RefW});

  PixelInputs co;
  co.c[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  co.c[1] = {0.125f, 0.375f, 0.625f, 0.875f};
  cases.push_back({"co-issue reads before writing", "ps.1.1\nmov r0, c0\nmov r0.rgb, c1\n+mov r0.a, r0.r\n", co,
                   RefCoissue});

  PixelInputs cc;
  cc.c[0] = {2.0f, -3.0f, 0.5f, 1.5f};
  cc.c[1] = {-0.5f, 1.5f, 0.25f, -0.75f};
  cases.push_back({"constants read clamped", "ps.1.1\nadd r0, c0, c1\n", cc, RefConstClamp});

  PixelInputs sm;
  sm.v0 = {0.25f, 0.5f, 0.875f, 0.9f};
  sm.v1 = {0, 0, 0, 0.3f};
  sm.tex[0] = {0.75f, 0.125f, 0.5f, 0.2f};
  sm.c[0] = {0.5f, -0.25f, 1.0f, 0.0f};
  cases.push_back({"source modifiers",
                   "ps.1.1\ntex t0\nmad r0.rgb, t0_bx2, -c0, 1-v0\n+add r0.a, v0_bias, -t0_bias\n"
                   "add r0.a, r0, -v1_bx2.a\n",
                   sm, RefSourceModifiers});

  PixelInputs sc;
  sc.v0 = {0.75f, 0.25f, 0.5f, 0};
  sc.c[0] = {-0.5f, 0.125f, 0.5f, 0};
  sc.c[1] = {0, 0, 0, 0.2f};
  cases.push_back({"instruction modifiers", "ps.1.1\nmul_x4 r1, v0, v0\nsub_d2 r0.rgb, r1, c0\n"
                                           "+mul_x4_sat r0.a, c1, c2.b\nmov_x4_sat r0.a, c1\n",
                   sc, [](const PixelInputs& p) {
                     Vec4 r = RefScales(p);
                     return r;
                   }});

  PixelInputs cn;
  cn.v0 = {0, 0, 0, 0.625f};
  cn.c[0] = {0.1f, 0.2f, 0.3f, 0.4f};
  cn.c[1] = {0.9f, 0.8f, 0.7f, 0.6f};
  cases.push_back({"cnd takes the second source above 0.5", "ps.1.1\nmov r0, v0\ncnd r0, r0.a, c0, c1\n", cn, RefCnd});
  // Reuses the inputs of the case above with alpha exactly on the threshold.
  cn.v0[3] = 0.5f;
  cases.push_back({"cnd takes the third source at 0.5", "ps.1.1\nmov r0, v0\ncnd r0, r0.a, c0, c1\n", cn, RefCnd});

  PixelInputs d3;
  d3.v0 = {1.0f, 0.25f, 0.75f, 0};
  d3.c[0] = {0.5f, 0.5f, 0.25f, 1.0f};
  cases.push_back({"dp3 of a signed colour", "ps.1.1\ndp3 r0, v0_bx2, c0\n", d3, RefDp3});

  PixelInputs tc;
  tc.tc[0] = {1.5f, 0.25f, -0.5f, 7.0f};
  cases.push_back({"texcoord clamps", "ps.1.1\ntexcoord t0\nmov r0, t0\n", tc, RefTexcoord});
  return cases;
}

TEST_F(TranslateGl, PixelInstructionsMatchTheReference) {
  for (const PixelCase& c : PixelCases()) {
    SCOPED_TRACE(c.name);
    if (!BuildPixel(kFeedPixels, c.text)) continue;
    const PixelInputs& p = c.in;
    // The order matches kFeedPixels: two colours, four texture coordinates, then a fog factor of
    // 1.
    SetVertexConstants({{0, p.v0}, {1, p.v1}, {2, p.tc[0]}, {3, p.tc[1]}, {4, p.tc[2]}, {5, p.tc[3]},
                        {6, {1, 1, 1, 1}}});
    SetPixelConstants(p.c);
    // All four stages are bound for every case; a sampler the program lacks has location -1 and
    // its uniform call is ignored.
    for (int s = 0; s < 4; ++s) BindTexture(s, &p.tex[s], 1);
    ExpectNear(Draw(), c.reference(p));
    // Textures are released after each case, and the list is emptied so that TearDown does not
    // delete the same names again.
    for (GLuint t : textures_) glDeleteTextures(1, &t);
    textures_.clear();
  }
}

TEST_F(TranslateGl, ProjectedStagesDivideByW) {
  BuildPixel(kFeedPixels, "ps.1.1\ntex t1\nmov r0, t1\n");
  const Vec4 texels[2] = {{0.25f, 0, 0, 1}, {0.75f, 0, 0, 1}};
  BindTexture(1, texels, 2);
  SetVertexConstants({{3, {1.0f, 2.0f, 0.0f, 4.0f}}});  // (0.25, 0.5) once divided
  ExpectNear(Draw(), texels[1]);                          // clamped to the last texel
  // The value is a mask with one bit per stage, so 2 selects stage 1. Dividing by w moves u from 1
  // to 0.25, inside the first of the two texels.
  SetInt("dx_tex_projected", 2);
  ExpectNear(Draw(), texels[0]);
  SetInt("dx_tex_projected", 1);  // another stage
  ExpectNear(Draw(), texels[1]);
}

TEST_F(TranslateGl, TexkillDropsPixelsBehindTheCoordinatePlane) {
  BuildPixel(kFeedPixels, "ps.1.1\ntexkill t2\nmov r0, v0\n");
  // c4 feeds t2. The y of exactly 0 also shows that zero survives and that only a negative
  // coordinate drops the pixel.
  SetVertexConstants({{0, {0.5f, 0.5f, 0.5f, 0.5f}}, {4, {0.5f, 0.0f, 0.25f, -1.0f}}});
  ExpectNear(Draw(), {0.5f, 0.5f, 0.5f, 0.5f});  // w does not count
  // c0 keeps its value from the draw above, so the change of y alone causes the drop.
  SetVertexConstants({{4, {0.5f, -0.01f, 0.25f, 1.0f}}});
  ExpectNear(Draw(), {0.25f, 0.5f, 0.75f, 1.0f});  // the clear colour stays
}

TEST_F(TranslateGl, AlphaTestComparesEightBitAlpha) {
  BuildPixel(kFeedPixels, shader_texts::PixelPrograms()[6].text);  // G: c7
  std::array<Vec4, 8> c{};
  // 128 / 255 is exactly representable as an eight-bit alpha, so the references 127, 128 and 129
  // fall below, on and above it.
  c[7] = {0.5f, 0.5f, 0.5f, 128.0f / 255.0f};
  SetPixelConstants(c);
  const Vec4 kept = c[7], cleared = {0.25f, 0.5f, 0.75f, 1.0f};
  // The alpha is the left operand: function 2 (less) passes for 128 against 129 and fails against
  // 128. Both outcomes are covered for functions 2, 3, 5 and 7.
  struct {
    int func, ref;
    bool pass;
  } cases[] = {{8, 0, true},   {1, 0, false},   {2, 128, false}, {2, 129, true},  {3, 128, true},
               {3, 127, false}, {4, 128, true}, {5, 128, false}, {5, 127, true},  {6, 128, false},
               {7, 128, true},  {7, 129, false}};
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << "func " << t.func << " ref " << t.ref);
    SetInt("dx_alpha_func", t.func);
    SetInt("dx_alpha_ref", t.ref);
    ExpectNear(Draw(), t.pass ? kept : cleared);
  }
}

TEST_F(TranslateGl, VertexFogBlendsTowardsTheFogColour) {
  BuildPixel(kFeedPixels, shader_texts::PixelPrograms()[6].text);
  std::array<Vec4, 8> c{};
  c[7] = {1.0f, 0.5f, 0.0f, 0.75f};
  SetPixelConstants(c);
  SetVertexConstants({{6, {0.25f, 0, 0, 0}}});  // oFog
  SetInt("dx_fog_mode", 4);
  glUniform4f(glGetUniformLocation(program_, "dx_fog_color"), 0.0f, 0.0f, 1.0f, 0.0f);
  // rgb = fog colour + f x (colour - fog colour); alpha kept.
  ExpectNear(Draw(), {0.25f, 0.125f, 0.75f, 0.75f});
  // Linear table fog from the depth (0.75 here: z 0.5 of w 1 maps to 0.75).
  SetInt("dx_fog_mode", 3);
  // The range starts at 0.5 and ends at 1, so f is (1 - 0.75) / (1 - 0.5) = 0.5. The vertex factor
  // 0.25 is still set, and the different result shows that this mode does not use it.
  glUniform4f(glGetUniformLocation(program_, "dx_fog_params"), 0.5f, 1.0f, 0.0f, 0.0f);
  ExpectNear(Draw(), {0.5f, 0.25f, 0.5f, 0.75f});
}

TEST_F(TranslateGl, PositionFixupMovesTheImage) {
  // A 1 x 1 target: moving the point by a whole pixel leaves it empty.
  BuildPixel(kFeedPixels, "ps.1.1\nmov r0, v0\n");
  // White differs from the clear colour, so the two draws cannot be confused.
  SetVertexConstants({{0, {1, 1, 1, 1}}});
  ExpectNear(Draw(), {1, 1, 1, 1});
  // Clip space runs from -1 to 1 across the target, so a shift of 2 is one full pixel here.
  glUniform4f(glGetUniformLocation(program_, "dx_pos_fixup"), 1.0f, 1.0f, 2.0f, 0.0f);
  ExpectNear(Draw(), {0.25f, 0.5f, 0.75f, 1.0f});
}

}  // namespace

}  // namespace shader_translate_gl_test
