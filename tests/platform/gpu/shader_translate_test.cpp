// Shader translator: text-level behaviour (no GL needed).
#include "platform/gpu/shader_translate.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/gpu/shader_texts.h"

namespace shader_translate_test {

namespace {

using gpu::ShaderInfo;
using gpu::ShaderStage;

// Each text is translated twice in a row and the results are compared as whole strings, so state
// left over from one call that changes the next call's output shows up as a difference. ASSERT
// stops at the first refusal, because comparing the strings after a failed call would prove
// nothing.
TEST(ShaderTranslate, SameTextGivesTheSameGlsl) {
  std::string first, second, err;
  std::string water = shader_texts::WaterVertexProgram();
  ASSERT_TRUE(gpu::TranslateVertexShader(water.c_str(), &first, &err)) << err;
  ASSERT_TRUE(gpu::TranslateVertexShader(water.c_str(), &second, &err)) << err;
  EXPECT_EQ(first, second);
  for (const auto& p : shader_texts::PixelPrograms()) {
    ASSERT_TRUE(gpu::TranslatePixelShader(p.text, &first, &err)) << p.name << ": " << err;
    ASSERT_TRUE(gpu::TranslatePixelShader(p.text, &second, &err)) << p.name << ": " << err;
    EXPECT_EQ(first, second) << p.name;
  }
}

TEST(ShaderTranslate, EveryFixedTextTranslates) {
  std::string glsl, err;
  for (const auto& p : shader_texts::PixelPrograms()) {
    EXPECT_TRUE(gpu::TranslatePixelShader(p.text, &glsl, &err)) << p.name << ": " << err;
    // One err serves the whole loop, so this also requires a successful call to leave no message
    // in it.
    EXPECT_EQ(err, "");
    // Searching backwards from position 0 can match only at index 0, which makes this a
    // starts-with test. GLSL wants the version directive ahead of everything but comments and
    // white space.
    EXPECT_EQ(glsl.rfind("#version 330 core\n", 0), 0u) << p.name;
  }
  std::string water = shader_texts::WaterVertexProgram();
  EXPECT_TRUE(gpu::TranslateVertexShader(water.c_str(), &glsl, &err)) << err;
}

TEST(ShaderTranslate, WaterProgramsReportTheirBindings) {
  std::string water = shader_texts::WaterVertexProgram();
  std::string glsl, err;
  ShaderInfo info;
  // The length counts the terminating zero that c_str() guarantees, so the translator has to treat
  // that byte as the end of the text and not as a stray character.
  ASSERT_TRUE(gpu::TranslateShader(water.c_str(), water.size() + 1, &glsl, &info, &err)) << err;
  EXPECT_EQ(info.stage, ShaderStage::kVertex);
  ASSERT_EQ(info.inputs.size(), 4u);
  // Rows follow the order in which the inputs are reported: {2, 3, 0} expects register v2 with
  // usage 3 and usage index 0.
  struct {
    u8 reg, usage, index;
  } want[] = {{0, 0, 0}, {2, 3, 0}, {3, 10, 0}, {9, 5, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(info.inputs[i].reg, want[i].reg);
    EXPECT_EQ(info.inputs[i].usage, want[i].usage);
    EXPECT_EQ(info.inputs[i].usageIndex, want[i].index);
  }
  // 15 is 1 + 2 + 4 + 8, so with a single-bit kOutTexCoord0 the product sets that bit and the next
  // three: four texture coordinate outputs. Comparing for equality also rules out extra outputs
  // such as fog.
  EXPECT_EQ(info.outputs, gpu::kOutPosition | gpu::kOutDiffuse | (gpu::kOutTexCoord0 * 15));
  EXPECT_FALSE(info.relativeAddressing);

  // The pixel half is found by position, as the last entry of the list. Appending another program
  // there would change what the expectations below are checked against.
  const char* w = shader_texts::PixelPrograms().back().text;
  ASSERT_TRUE(gpu::TranslateShader(w, std::string(w).size() + 1, &glsl, &info, &err)) << err;
  EXPECT_EQ(info.stage, ShaderStage::kPixel);
  // Bit n stands for register tn: 0xE is binary 1110, so t0 is not sampled, while 0xF below has
  // all four bits set.
  EXPECT_EQ(info.samplers, 0xEu);   // tex t1..t3
  EXPECT_EQ(info.texCoords, 0xFu);  // texcoord t0 too
  // info still held the four vertex inputs from the call above, so an empty list shows that a
  // translation resets the record instead of adding to it.
  EXPECT_TRUE(info.inputs.empty());
}

TEST(ShaderTranslate, SkinnedProgramsUseRelativeAddressing) {
  // With bits 14, 18 and 19 set, the generated text picks constants through a0.x, which is what
  // the relativeAddressing flag reports.
  std::string text = shader_texts::GeneratedVertexProgram((1u << 14) | (1u << 18) | (1u << 19), false);
  std::string glsl, err;
  ShaderInfo info;
  ASSERT_TRUE(gpu::TranslateShader(text.c_str(), text.size(), &glsl, &info, &err)) << err;
  EXPECT_TRUE(info.relativeAddressing);
  EXPECT_EQ(info.outputs, gpu::kOutPosition | gpu::kOutFog);
  // This must stay an ASSERT: the lines below index up to inputs[3], which would run off a shorter
  // vector.
  ASSERT_EQ(info.inputs.size(), 4u);
  EXPECT_EQ(info.inputs[1].reg, 1);
  EXPECT_EQ(info.inputs[1].usage, 1);  // blend weight
  EXPECT_EQ(info.inputs[3].reg, 7);
  EXPECT_EQ(info.inputs[3].usage, 2);  // blend indices
}

TEST(ShaderTranslate, SwappedTextureSetsDeclareTheirUsageIndices) {
  // 3u << 20 sets bits 20 and 21 together. The registers stay in ascending order, but their sets
  // are crossed: v9 is declared with usage index 1 and v10 with usage index 0.
  std::string text = shader_texts::GeneratedVertexProgram((1u << 16) | (1u << 18) | (3u << 20), false);
  std::string glsl, err;
  ShaderInfo info;
  ASSERT_TRUE(gpu::TranslateShader(text.c_str(), text.size(), &glsl, &info, &err)) << err;
  ASSERT_EQ(info.inputs.size(), 3u);
  EXPECT_EQ(info.inputs[1].reg, 9);
  EXPECT_EQ(info.inputs[1].usageIndex, 1);
  EXPECT_EQ(info.inputs[2].reg, 10);
  EXPECT_EQ(info.inputs[2].usageIndex, 0);
}

TEST(ShaderTranslate, TheTextEndsAtTheLengthOrAtAZeroByte) {
  // The first line is 7 bytes and the second 11, newlines included, so a length of 18 stops just
  // before the invalid third line.
  const char text[] = "ps.1.1\nmov r0, c0\nthis is not an instruction\n";
  std::string glsl, err;
  // Up to the end of the second line only.
  EXPECT_TRUE(gpu::TranslateShader(text, 18, &glsl, nullptr, &err)) << err;
  // The full length brings the third line into view, and its first word is taken as the
  // instruction name in the message.
  EXPECT_FALSE(gpu::TranslateShader(text, sizeof(text), &glsl, nullptr, &err));
  EXPECT_EQ(err, "line 3: unknown instruction 'this' for ps.1.1");
  // The escape ends at the g, which is no octal digit, so a single zero byte sits at offset 18.
  // The length passed covers the garbage after it, yet the zero ends the text first.
  const char zero[] = "ps.1.1\nmov r0, c0\n\0garbage";
  EXPECT_TRUE(gpu::TranslateShader(zero, sizeof(zero), &glsl, nullptr, &err)) << err;
}

TEST(ShaderTranslate, OverlongTextIsRefused) {
  // Each pass adds 4 bytes to the initial 7, so with a limit of 65536 the loop stops at 65539.
  std::string text = "ps.1.1\n";
  while (text.size() <= gpu::kMaxShaderTextBytes) text += "nop\n";
  // Writing r0 gives the program its result, so that length is the only reason left to refuse it.
  text += "mov r0, c0\n";
  // The old content must be gone after a failure, so a caller cannot mistake an earlier
  // translation for this one.
  std::string glsl = "old", err;
  EXPECT_FALSE(gpu::TranslatePixelShader(text.c_str(), &glsl, &err));
  EXPECT_EQ(err, "shader text longer than 65536 bytes");
  EXPECT_EQ(glsl, "");
}

// A text that ends right before unreadable memory (more of it than the
// longest text): nothing past its end is read.
TEST(ShaderTranslate, NothingPastTheTextsEndIsRead) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Whole pages, as mprotect needs, and more than the longest text: with 4096-byte pages this is
  // (16 + 2) * 4096 = 73728 bytes. A scan that runs on to the length limit therefore stays inside
  // the guard.
  const size_t guard = (gpu::kMaxShaderTextBytes / page + 2) * page;
  void* map = mmap(nullptr, page + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* base = static_cast<char*>(map);
  // From here a read beyond the first page faults and ends the test program, rather than failing
  // an expectation.
  ASSERT_EQ(mprotect(base + page, guard, PROT_NONE), 0);
  const char pixel[] = "ps.1.1\nmov r0, c0\n";
  const char vertex[] = "vs_1_1\ndcl_position v0\nmov oPos, v0\n";
  std::string glsl, err;
  // sizeof counts the terminating zero, which lands on the last readable byte. The vertex text
  // below is placed the same way, so its end also touches the guard.
  char* text = base + page - sizeof pixel;
  std::memcpy(text, pixel, sizeof pixel);
  EXPECT_TRUE(gpu::TranslatePixelShader(text, &glsl, &err)) << err;
  text = base + page - sizeof vertex;
  std::memcpy(text, vertex, sizeof vertex);
  EXPECT_TRUE(gpu::TranslateVertexShader(text, &glsl, &err)) << err;
  munmap(map, page + guard);
}

TEST(ShaderTranslate, CommentsAndCaseAreIgnored) {
  const char* text =
      "PS.1.1 // version\n"
      "/* a block\n"
      "   comment */ TEX T0 ; sample\n"
      "NOP\n"
      "MUL_X2 R0, V0, T0\n";
  std::string glsl, err;
  EXPECT_TRUE(gpu::TranslatePixelShader(text, &glsl, &err)) << err;
  // A block comment may close with the text's last two characters.
  const char closed[] = "vs_1_1\ndcl_position v0\nnop\nmov oPos, v0 /* closed */";
  // Subtracting 1 leaves the terminating zero out of the length, so the closing mark really is the
  // last thing in range.
  EXPECT_TRUE(gpu::TranslateShader(closed, sizeof closed - 1, &glsl, nullptr, &err)) << err;
}

// pixel selects the function to call, not the kind of text: the mismatch cases pass a vertex text
// with pixel set, and the reverse. error is the whole expected message, line number included.
struct BadCase {
  const char* name;
  bool pixel;
  const char* text;
  const char* error;
};

// Lines count from 1, the version line included, and newlines inside block comments count too. A
// fault of the whole program, such as oPos never written, is reported at the last line. Names
// appear in lower case in messages, so oD2 becomes 'od2'. Limits are checked on computed values:
// c[255 + 1] gives 256, and m4x4 from c253 would need c253 to c256 when the last constant is c255.
// Writes are tracked by component: after mov r1.xy, reading all of r1 lacks .zw.
const BadCase kBad[] = {
    {"empty", true, "", "line 1: no version line (vs_1_1 or ps.1.1)"},
    {"only a comment", true, "; nothing\n", "line 1: no version line (vs_1_1 or ps.1.1)"},
    {"other version", true, "ps.1.4\nmov r0, c0\n", "line 1: expected the version vs_1_1 or ps.1.1, found 'ps.1.4'"},
    {"version with more after it", true, "ps.1.1, 2\nmov r0, c0\n",
     "line 1: expected the version vs_1_1 or ps.1.1, found 'ps.1.1, 2'"},
    {"vertex text as pixel", true, "vs_1_1\ndcl_position v0\nmov oPos, v0\n",
     "line 1: a pixel program must start with ps.1.1"},
    {"pixel text as vertex", false, "ps.1.1\nmov r0, c0\n", "line 1: a vertex program must start with vs_1_1"},
    {"unknown instruction", true, "ps.1.1\nfoo r0, c0\n", "line 2: unknown instruction 'foo' for ps.1.1"},
    {"vertex-only instruction in a pixel program", true, "ps.1.1\nrcp r0, c0\n",
     "line 2: unknown instruction 'rcp' for ps.1.1"},
    {"texture addressing", true, "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n", "line 3: 'texbem' is not supported"},
    {"operand count", true, "ps.1.1\nmad r0, c0, c1\n", "line 2: 'mad' takes 4 operands, found 3"},
    {"empty operand", true, "ps.1.1\nmov r0, \n", "line 2: empty operand"},
    {"unknown register", true, "ps.1.1\nmov r0, q0\n", "line 2: unknown register 'q0'"},
    {"temporary out of range", true, "ps.1.1\nmov r2, c0\nmov r0, c0\n", "line 2: register 'r2' out of range"},
    {"pixel constant out of range", true, "ps.1.1\nmov r0, c8\n", "line 2: register 'c8' out of range"},
    {"vertex constant out of range", false, "vs_1_1\ndcl_position v0\nmov oPos, c[255 + 1]\n",
     "line 3: constant index 256 out of range 0..255"},
    {"bad constant index", false, "vs_1_1\ndcl_position v0\nmov oPos, c[a0.y]\n",
     "line 3: bad constant index 'c[a0.y]'"},
    {"negative address", false, "vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[4 - a0.x]\n",
     "line 4: bad constant index 'c[4 - a0.x]'"},
    {"address added twice", false, "vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + a0.x]\n",
     "line 4: bad constant index 'c[a0.x + a0.x]'"},
    {"address register in a pixel program", true, "ps.1.1\nmov r0, c[a0.x]\n",
     "line 2: pixel programs have no address register"},
    {"address before it is written", false, "vs_1_1\ndcl_position v0\nmov oPos, c[a0.x + 4]\n",
     "line 3: a0.x is used before it is written"},
    {"address register written by another instruction", false,
     "vs_1_1\ndcl_position v0\nadd a0.x, v0, v0\nmov oPos, v0\n",
     "line 3: a0.x is written only by 'mov a0.x, source'"},
    {"undeclared input", false, "vs_1_1\ndcl_position v0\nmov oPos, v1\n", "line 3: v1 is read but not declared"},
    {"input declared twice", false, "vs_1_1\ndcl_position v0\ndcl_normal v0\nmov oPos, v0\n",
     "line 3: v0 is declared twice"},
    {"usage declared twice", false, "vs_1_1\ndcl_position v0\ndcl_position v1\nmov oPos, v0\n",
     "line 3: usage 'position' is declared twice"},
    {"unknown usage", false, "vs_1_1\ndcl_colour v0\nmov oPos, v0\n", "line 2: unknown declaration 'dcl_colour'"},
    {"declaration in a pixel program", true, "ps.1.1\ndcl_texcoord0 t0\nmov r0, c0\n",
     "line 2: pixel programs take no declarations ('dcl_texcoord0')"},
    {"temporary read before written", false, "vs_1_1\ndcl_position v0\nmov r1.xy, v0\nmov oPos, r1\n",
     "line 4: read of components .zw of r1 before they are written"},
    {"texture register without tex", true, "ps.1.1\nmov r0, t1\n",
     "line 2: read of components .xyzw of t1 before they are written"},
    {"result partly written", true, "ps.1.1\nmov r0.rgb, c0\n",
     "line 2: r0 is the result and its components .w are never written"},
    {"position never written", false, "vs_1_1\ndcl_position v0\nmov oD0, v0\n", "line 3: oPos is never written"},
    {"position partly written", false, "vs_1_1\ndcl_position v0\nmov oPos.xyz, v0\n",
     "line 3: oPos component .w is never written"},
    {"third colour output", false, "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD2, v0\n",
     "line 4: register 'od2' out of range"},
    {"output read", false, "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, oPos\n",
     "line 4: output register 'opos' cannot be read"},
    {"input written", false, "vs_1_1\ndcl_position v0\nmov v0, c0\nmov oPos, v0\n",
     "line 3: inputs and constants cannot be written"},
    {"bad write mask", true, "ps.1.1\nmov r0.ar, c0\n", "line 2: bad write mask '.ar'"},
    {"write mask with a component twice", true, "ps.1.1\nmov r0.rr, c0\n", "line 2: bad write mask '.rr'"},
    {"bad swizzle", true, "ps.1.1\nmov r0, c0.xq\n", "line 2: bad swizzle '.xq'"},
    {"co-issue first", true, "ps.1.1\n+mov r0.a, c0\nmov r0, c0\n", "line 2: '+' needs one instruction before it"},
    {"co-issue same components", true, "ps.1.1\nmov r0.rgb, c0\n+mov r0.b, c1\n",
     "line 3: co-issued instructions write the same components"},
    {"co-issue in a vertex program", false, "vs_1_1\ndcl_position v0\nmov oPos, v0\n+mov r0, v0\n",
     "line 4: vertex programs have no co-issue"},
    {"instruction modifier in a vertex program", false, "vs_1_1\ndcl_position v0\nmov_sat oPos, v0\n",
     "line 3: vertex programs take no instruction modifiers ('mov_sat')"},
    {"two scales", true, "ps.1.1\nmul_x2_x4 r0, c0, c1\n", "line 2: bad instruction modifier '_x4'"},
    {"source modifier in a vertex program", false, "vs_1_1\ndcl_position v0\nmov oPos, v0_bx2\n",
     "line 3: vertex programs have no _bx2 modifier"},
    {"bad def value", true, "ps.1.1\ndef c0, 1.0, zero, 0, 0\nmov r0, c0\n", "line 2: bad value 'zero' in 'def'"},
    {"def twice", true, "ps.1.1\ndef c0, 1, 1, 1, 1\ndef c0, 0, 0, 0, 0\nmov r0, c0\n",
     "line 3: c0 is defined twice"},
    {"unclosed comment", true, "ps.1.1\n/* mov r0, c0\n", "line 2: comment not closed"},
    {"line after a block comment over two lines", true, "ps.1.1\n/* one\n two */\nfoo r0, c0\n",
     "line 4: unknown instruction 'foo' for ps.1.1"},
    {"control character", true, "ps.1.1\nmov r0,\x01 c0\n", "line 2: unexpected control character"},
    {"matrix row past the end", false, "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c253\n",
     "line 3: matrix rows run past the last constant"},
};

TEST(ShaderTranslate, BadTextsFailWithAClearError) {
  for (const BadCase& c : kBad) {
    // The expectations below don't print the case, so the trace adds its name to their failures.
    SCOPED_TRACE(c.name);
    std::string glsl = "old", err;
    bool ok = c.pixel ? gpu::TranslatePixelShader(c.text, &glsl, &err)
                      : gpu::TranslateVertexShader(c.text, &glsl, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(glsl, "");
  }
  // A null text is tested apart from the table because its message has no line number.
  std::string glsl, err;
  EXPECT_FALSE(gpu::TranslatePixelShader(nullptr, &glsl, &err));
  EXPECT_EQ(err, "no shader text");
}

// A key that names light 1 while light 0 has none reads the eye-space
// normal before anything writes it: the assembler refuses it.
TEST(ShaderTranslate, LightWithoutLightZeroIsRefused) {
  u32 key = (1u << 1) | (1u << 5) | (1u << 18) | (1u << 19);
  std::string text = shader_texts::GeneratedVertexProgram(key, false);
  std::string glsl, err;
  EXPECT_FALSE(gpu::TranslateVertexShader(text.c_str(), &glsl, &err));
  // Only part of the message is matched, since the line number and component list depend on the
  // generated text.
  EXPECT_NE(err.find("of r1 before they are written"), std::string::npos) << err;
}

TEST(ShaderTranslate, LightingWithoutNormalsIsRefused) {
  // Bit 19, set in the key of the previous test, is clear here. The generated program then reads
  // v2 with no declaration for it, and the translator reports that.
  u32 key = (1u << 1) | (1u << 2) | (1u << 18);
  std::string text = shader_texts::GeneratedVertexProgram(key, false);
  std::string glsl, err;
  EXPECT_FALSE(gpu::TranslateVertexShader(text.c_str(), &glsl, &err));
  EXPECT_NE(err.find("v2 is read but not declared"), std::string::npos) << err;
}

}  // namespace

}  // namespace shader_translate_test
