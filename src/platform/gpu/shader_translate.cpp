// Shader assembly (vs_1_1, ps.1.1) to GLSL 3.30 core. See the header for the
// GLSL interface; this file holds the parser, the checks and the writer.
//
// Semantics follow the two shader models:
// - Source swizzles name one to four components; a short one repeats its
//   last component (".xy" is ".xyyy"). Write masks keep component order.
// - Scalar instructions (rcp, rsq, exp, log, expp, logp) read the last
//   component of the swizzled source, which is .w without a swizzle.
// - rcp: 1 of 1, +infinity of 0 (either sign), else 1/x. rsq works on |x|:
//   1 of 1, +infinity of 0, else 1/sqrt(|x|). log works on |x|, -infinity
//   of 0.
// - Reading a temporary (or in pixel programs a texture register) component
//   that no earlier instruction wrote is an error, as is reading a vertex
//   input that was not declared.
// - ps.1.1: instruction modifiers _x2, _x4, _d2 scale the result, _sat
//   clamps it to 0..1, and every write is clamped to -1..1; sources take
//   -x, 1-x, x_bias (x - 0.5) and x_bx2 (2x - 1); constants read clamped
//   to -1..1; an instruction with a leading '+' is issued with the one
//   before it: both read their sources before either writes.
#include "platform/gpu/shader_translate.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace gpu {
namespace {

// Register files of both shader models in one enum. The five kOut kinds exist only in vertex
// programs and kTexture only in pixel programs; the table in ParseRegister enforces this, so later
// steps can switch on the kind alone.
enum class Reg : u8 { kTemp, kInput, kConst, kAddr, kTexture, kOutPos, kOutColor, kOutTex, kOutFog, kOutPts };

// An operand holds at most one of these. Negation is a separate flag because it may be combined
// with kBias or kBx2, though not with kComplement.
enum class SrcMod : u8 { kNone, kComplement, kBias, kBx2 };

// Serves both destinations and sources. ParseDst fills mask and leaves the swizzle at identity;
// ParseSrc fills swizzle, negate and mod and leaves mask at 0xF.
struct Operand {
  Reg reg = Reg::kTemp;
  int index = 0;  // register number; the offset for an a0-relative constant
  bool relative = false;
  // Entry i names the register component that feeds position i of the source, so .wx is stored as
  // {3, 0, 0, 0}.
  u8 swizzle[4] = {0, 1, 2, 3};
  // Bit 0 is x and bit 3 is w. A destination without a suffix keeps 0xF, a write of the whole
  // register.
  u8 mask = 0xF;
  bool negate = false;
  SrcMod mod = SrcMod::kNone;
};

enum class Op : u8 {
  kAdd, kSub, kMul, kMad, kMov, kLrp, kCnd, kDp3, kDp4, kMin, kMax, kSge, kSlt,
  kRcp, kRsq, kExp, kLog, kExpp, kLogp, kLit, kDst, kFrc,
  kM4x4, kM4x3, kM3x4, kM3x3, kM3x2, kNop, kTex, kTexcoord, kTexkill,
};

// Stage bits rather than plain numbers, so that one table entry can allow both stages and be
// tested with a single &.
constexpr u8 kVs = 1, kPs = 2;

// The operand count drives both the argument check and the parsing: the first operand goes through
// ParseDst and the remaining ones through ParseSrc.
struct OpInfo {
  const char* name;
  Op op;
  int operands;  // destination included
  u8 stages;
};

// ParseStatement searches this table by the name without its modifiers. No entry may have more
// than four operands, because Instr::src has room for three sources. A new entry also needs a case
// in Expr and, if it does not read its sources component by component, one in CheckReads.
constexpr OpInfo kOps[] = {
    {"add", Op::kAdd, 3, kVs | kPs},    {"sub", Op::kSub, 3, kVs | kPs},
    {"mul", Op::kMul, 3, kVs | kPs},    {"mad", Op::kMad, 4, kVs | kPs},
    {"mov", Op::kMov, 2, kVs | kPs},    {"lrp", Op::kLrp, 4, kPs},
    {"cnd", Op::kCnd, 4, kPs},          {"dp3", Op::kDp3, 3, kVs | kPs},
    {"dp4", Op::kDp4, 3, kVs},          {"min", Op::kMin, 3, kVs},
    {"max", Op::kMax, 3, kVs},          {"sge", Op::kSge, 3, kVs},
    {"slt", Op::kSlt, 3, kVs},          {"rcp", Op::kRcp, 2, kVs},
    {"rsq", Op::kRsq, 2, kVs},          {"exp", Op::kExp, 2, kVs},
    {"log", Op::kLog, 2, kVs},          {"expp", Op::kExpp, 2, kVs},
    {"logp", Op::kLogp, 2, kVs},        {"lit", Op::kLit, 2, kVs},
    {"dst", Op::kDst, 3, kVs},          {"frc", Op::kFrc, 2, kVs},
    {"m4x4", Op::kM4x4, 3, kVs},        {"m4x3", Op::kM4x3, 3, kVs},
    {"m3x4", Op::kM3x4, 3, kVs},        {"m3x3", Op::kM3x3, 3, kVs},
    {"m3x2", Op::kM3x2, 3, kVs},        {"nop", Op::kNop, 0, kVs | kPs},
    {"tex", Op::kTex, 1, kPs},          {"texcoord", Op::kTexcoord, 1, kPs},
    {"texkill", Op::kTexkill, 1, kPs},
};

// ps.1.1 texture-addressing instructions this translator does not carry.
constexpr const char* kUnsupportedPs[] = {
    "texbem", "texbeml", "texm3x2pad", "texm3x2tex", "texm3x3pad",
    "texm3x3tex", "texm3x3spec", "texm3x3vspec", "texreg2ar", "texreg2gb",
};

// The position in this list is the usage number stored in ShaderInput::usage, and Emit indexes the
// list with that number again. Reordering the names would change what callers receive.
constexpr const char* kUsageNames[] = {
    "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
    "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample",
};

// One parsed instruction, complete enough for emission without going back to the text.
// Declarations and definitions do not become an Instr; they go straight into the translator's
// tables.
struct Instr {
  const OpInfo* info = nullptr;
  int line = 0;
  std::string text;  // the statement, for a comment in the output
  // Set by a leading '+': this instruction forms a pair with the one just before it in instrs_.
  bool coissue = false;
  // Result factor from _x2, _x4 or _d2, that is 2, 4 or 0.5. Expr leaves out the multiplication
  // when it is 1.
  float scale = 1.0f;
  bool sat = false;
  Operand dst;
  Operand src[3];
  int srcCount = 0;
};

// One non-empty source line after comments are removed and the ends trimmed. The line number is
// kept for error messages.
struct Statement {
  int line;
  std::string text;
};

constexpr int kTempCount[2] = {12, 2};  // vertex, pixel
// Must be the larger of the two counts above, since it sizes the per-temporary arrays that both
// stages share.
constexpr int kMaxTempCount = 12;

// Changes ASCII letters only, so the result does not depend on the locale. Registers, opcodes and
// suffixes are compared in lower case after this, while the original spelling stays in
// Instr::text.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Carriage returns count as blanks, which is what lets text with CRLF line ends through: Split
// keeps the '\r' and it is cut off here.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// A GLSL float literal that reads back as exactly `v`.
std::string FloatLiteral(float v) {
  char buf[64];
  // to_chars gives the shortest text that reads back to the same float, and it writes '.' in every
  // locale, which GLSL requires.
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  std::string s(buf, res.ptr);
  // A whole number comes out as "2", which GLSL would take for an int, so it becomes "2.0". Text
  // with an exponent, such as "1e+10", is already a float literal.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string Vec4Literal(const float v[4]) {
  return "vec4(" + FloatLiteral(v[0]) + ", " + FloatLiteral(v[1]) + ", " + FloatLiteral(v[2]) + ", " +
         FloatLiteral(v[3]) + ")";
}

const char kComponents[] = "xyzw";
const char kColours[] = "rgba";

// Component 0..3 of a mask or swizzle letter, -1 for another character.
int ComponentOf(char c) {
  // Both alphabets map to the same numbers, so 'g' and 'y' each give 1. The letters of one mask or
  // swizzle may come from either set.
  for (int i = 0; i < 4; ++i) {
    if (c == kComponents[i] || c == kColours[i]) return i;
  }
  return -1;
}

// Letters come out in xyzw order whatever the input spelling was: mask 0x5 gives "xz".
std::string MaskText(u8 mask) {
  std::string s;
  for (int c = 0; c < 4; ++c) {
    if (mask & (1 << c)) s += kComponents[c];
  }
  return s;
}

// The statement as a safe one-line GLSL comment.
std::string CommentText(const std::string& s) {
  std::string out;
  for (char c : s) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == ' ' || c == '_' || c == '.' || c == ',' || c == '+' || c == '-' || c == '[' ||
                c == ']';
    // A tab becomes a space so that words stay apart. Characters not on the list above, such as
    // quotes, backslashes and non-ASCII bytes, are dropped, so error texts and the generated GLSL
    // stay plain ASCII.
    if (c == '\t') c = ' ', keep = true;
    if (keep) out += c;
  }
  return out;
}

// Run drives one translation: Split cuts the text into statements, ParseVersion fixes the stage,
// ParseStatement fills the declaration and constant tables or appends an Instr, and Emit writes
// the GLSL. Parsing is finished before emission starts, so a dcl or def holds for the whole
// program wherever it stands. Emission walks the instructions in order and records what has been
// written, which is how reads of unwritten registers are found. The members are not reset, so each
// object serves a single Run.
class Translator {
 public:
  explicit Translator(ShaderStage expected, bool anyStage) : expected_(expected), anyStage_(anyStage) {}

  bool Run(const char* text, size_t length, std::string* glsl, ShaderInfo* info, std::string* error);

 private:
  // Keeps only the first message, so a later failure cannot hide the cause. It returns false so
  // that callers can report and leave in one statement.
  bool Fail(int line, const std::string& what) {
    if (error_.empty()) error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  bool Split(const char* text, size_t length);
  bool ParseVersion(const Statement& st);
  bool ParseStatement(const Statement& st);
  bool ParseDcl(const Statement& st, const std::string& op, const std::vector<std::string>& args);
  bool ParseDef(const Statement& st, const std::vector<std::string>& args);
  bool ParseRegister(int line, const std::string& text, Operand* o);
  bool ParseDst(int line, const std::string& text, Operand* o);
  bool ParseSrc(int line, const std::string& text, Operand* o);
  bool CheckInstr(Instr& in);

  // Emission.
  bool Emit(std::string* out);
  bool EmitGroup(size_t first, size_t count, std::string& body);
  bool CheckReads(const Instr& in);
  void MarkWrites(const Instr& in);
  u8 WrittenMask(const Instr& in) const;
  std::string SrcBase(const Operand& o, int row) const;
  std::string Src(const Operand& o, int row = 0) const;
  std::string Expr(const Instr& in);
  std::string DstName(const Operand& o) const;

  bool pixel() const { return stage_ == ShaderStage::kPixel; }

  ShaderStage expected_;
  bool anyStage_;
  // Set from the version line. It has to be known before any other statement is parsed, because
  // register ranges and allowed opcodes depend on it through pixel().
  ShaderStage stage_ = ShaderStage::kVertex;
  std::string error_;
  std::vector<Statement> statements_;
  std::vector<Instr> instrs_;
  ShaderInput inputs_[kVertexInputCount];
  // Indexed by register number. inputs_[r] is meaningful only where declared_[r] is set, and the
  // same holds for defs_ and defined_.
  bool declared_[kVertexInputCount] = {};
  bool defined_[kVertexConstantCount] = {};
  float defs_[kVertexConstantCount][4] = {};

  // Emission state.
  u8 tempWritten_[kMaxTempCount] = {};
  u8 texWritten_[kPixelStageCount] = {};
  // Decides which temporaries are declared in main(). tempWritten_ instead tracks single
  // components, in program order, for the read check.
  bool tempUsed_[kMaxTempCount] = {};
  bool a0Written_ = false;
  u32 outputs_ = 0;
  u8 outMask_[16] = {};  // written components: 0 pos, 1-2 colours, 3 fog, 4 pts, 8-15 tex
  u32 samplers_ = 0;
  u32 texCoords_ = 0;
  bool pixelConstUsed_[kPixelConstantCount] = {};
  bool relative_ = false;
  // Set by Expr while the body is built, so that only the helper functions a program calls are
  // written out.
  bool useRcp_ = false, useRsq_ = false, useLog_ = false, useExpp_ = false, useLogp_ = false,
       useLit_ = false;
};

// Strips comments and cuts the text at line ends, numbering lines from 1. The text ends at length
// or at the first NUL, whichever comes first. Fails on text that is too long, on stray control
// characters, on an unclosed block comment and when no statement is left.
bool Translator::Split(const char* text, size_t length) {
  size_t n = 0;
  while (n < length && n <= kMaxShaderTextBytes && text[n] != '\0') ++n;
  // The count loop stops one past the limit, so n is greater than the limit exactly when the text
  // is too long.
  if (n > kMaxShaderTextBytes) {
    error_ = "shader text longer than " + std::to_string(kMaxShaderTextBytes) + " bytes";
    return false;
  }
  int line = 1;
  bool inBlock = false;
  int blockLine = 0;
  std::string cur;
  // Must run before line is increased, so that the statement gets the number of the line it stands
  // on. Blank lines leave nothing behind, so a stored statement has at least one character.
  auto flush = [&]() {
    std::string t = Trim(cur);
    if (!t.empty()) statements_.push_back({line, t});
    cur.clear();
  };
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (inBlock) {
      if (c == '*' && i + 1 < n && text[i + 1] == '/') {
        inBlock = false;
        ++i;
      } else if (c == '\n') {
        // A line end inside a block comment still ends the statement, so text before and after a
        // comment that spans lines becomes two statements with their own line numbers.
        flush();
        ++line;
      }
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      inBlock = true;
      blockLine = line;
      ++i;
      continue;
    }
    // Both ';' and '//' start a comment that runs to the end of the line.
    if (c == ';' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
      while (i < n && text[i] != '\n') ++i;
      --i;  // the line end is handled by the next round
      continue;
    }
    if (c == '\n') {
      flush();
      ++line;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') {
      return Fail(line, "unexpected control character");
    }
    cur += c;
  }
  // Reported at the line where the comment was opened, as the end of the text would not help to
  // find it.
  if (inBlock) return Fail(blockLine, "comment not closed");
  flush();
  if (statements_.empty()) {
    error_ = "line 1: no version line (vs_1_1 or ps.1.1)";
    return false;
  }
  return true;
}

// Accepts the underscore and the dot spelling for both stages. With anyStage_ the text itself
// chooses the stage; otherwise a program of the other stage is refused here.
bool Translator::ParseVersion(const Statement& st) {
  std::string v = Lower(st.text);
  ShaderStage found;
  if (v == "vs_1_1" || v == "vs.1.1") {
    found = ShaderStage::kVertex;
  } else if (v == "ps_1_1" || v == "ps.1.1") {
    found = ShaderStage::kPixel;
  } else {
    return Fail(st.line, "expected the version vs_1_1 or ps.1.1, found '" + CommentText(st.text) + "'");
  }
  if (!anyStage_ && found != expected_) {
    return Fail(st.line, expected_ == ShaderStage::kVertex ? "a vertex program must start with vs_1_1"
                                                           : "a pixel program must start with ps.1.1");
  }
  stage_ = found;
  return true;
}

// Takes unsigned decimal digits only. The limit of four digits keeps the value at 9999 or less, so
// it cannot overflow; an empty string fails, which makes a bare "r" an unknown register.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// Splits "name.suffix" style components: register text up to the first '.'
// that is outside brackets.
bool Translator::ParseRegister(int line, const std::string& text, Operand* o) {
  std::string t = text;
  if (t.empty()) return Fail(line, "missing register");
  size_t bracket = t.find('[');
  std::string name;
  if (bracket != std::string::npos) {
    name = Trim(t.substr(0, bracket));
    size_t close = t.find(']', bracket);
    if (close == std::string::npos || close != t.size() - 1) {
      return Fail(line, "bad register '" + CommentText(text) + "'");
    }
    // Text is already in lower case here, so C[4] arrives as c[4]. The bracket form must end the
    // text, since callers have cut off any mask or swizzle.
    if (name != "c") return Fail(line, "only constants take an index in brackets: '" + CommentText(text) + "'");
    std::string expr = t.substr(bracket + 1, close - bracket - 1);
    // Terms separated by + or -; one of them may be a0.x.
    int sum = 0;
    bool rel = false;
    size_t i = 0;
    int sign = 1;
    bool expectTerm = true;
    // A small left-to-right sum: the numbers are added into one fixed offset and a0 is only noted.
    // For "a0.x + 5 - 2" the result is sum 3 with rel true, which SrcBase later writes as
    // dx_crel(a0 + 3).
    while (i < expr.size()) {
      char c = expr[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (c == '+' || c == '-') {
        if (expectTerm) return Fail(line, "bad constant index '" + CommentText(text) + "'");
        sign = c == '-' ? -1 : 1;
        expectTerm = true;
        ++i;
        continue;
      }
      if (!expectTerm) return Fail(line, "bad constant index '" + CommentText(text) + "'");
      size_t j = i;
      while (j < expr.size() && expr[j] != ' ' && expr[j] != '\t' && expr[j] != '+' && expr[j] != '-') ++j;
      std::string term = expr.substr(i, j - i);
      int v;
      if (term == "a0.x" || term == "a0") {
        if (pixel()) return Fail(line, "pixel programs have no address register");
        // The address register may appear once and only with a plus sign, because the output form
        // can express just a0 plus an offset.
        if (rel || sign < 0) return Fail(line, "bad constant index '" + CommentText(text) + "'");
        rel = true;
      } else if (ParseInt(term, &v)) {
        sum += sign * v;
      } else {
        return Fail(line, "bad constant index '" + CommentText(text) + "'");
      }
      expectTerm = false;
      i = j;
    }
    // Catches empty brackets and a sign with nothing after it, such as c[4+].
    if (expectTerm) return Fail(line, "bad constant index '" + CommentText(text) + "'");
    int limit = pixel() ? static_cast<int>(kPixelConstantCount) : static_cast<int>(kVertexConstantCount);
    // Covers the fixed part only. The value of a0 is known at run time, so the full index is
    // tested in the generated dx_crel.
    if (sum < 0 || sum >= limit) {
      return Fail(line, "constant index " + std::to_string(sum) + " out of range 0.." + std::to_string(limit - 1));
    }
    o->reg = Reg::kConst;
    o->index = sum;
    o->relative = rel;
    return true;
  }
  name = t;
  struct Named {
    const char* prefix;
    Reg reg;
    int count;  // registers of this kind; 0: no number
    u8 stages;
  };
  // Built per call because some counts depend on the stage. No prefix here is the beginning of
  // another, so at most one entry can match, and a break from the loop goes straight to the
  // unknown register error.
  const Named named[] = {
      {"opos", Reg::kOutPos, 0, kVs},  {"ofog", Reg::kOutFog, 0, kVs},
      {"opts", Reg::kOutPts, 0, kVs},  {"od", Reg::kOutColor, 2, kVs},
      {"ot", Reg::kOutTex, 8, kVs},    {"a", Reg::kAddr, 1, kVs},
      {"r", Reg::kTemp, kTempCount[pixel() ? 1 : 0], kVs | kPs},
      {"v", Reg::kInput, pixel() ? 2 : static_cast<int>(kVertexInputCount), kVs | kPs},
      {"c", Reg::kConst, pixel() ? static_cast<int>(kPixelConstantCount) : static_cast<int>(kVertexConstantCount),
       kVs | kPs},
      {"t", Reg::kTexture, static_cast<int>(kPixelStageCount), kPs},
  };
  u8 stageBit = pixel() ? kPs : kVs;
  for (const Named& n : named) {
    size_t len = std::strlen(n.prefix);
    if (name.compare(0, len, n.prefix) != 0) continue;
    std::string rest = name.substr(len);
    // A register of the other stage is treated as unknown: oPos in a pixel program or t0 in a
    // vertex program ends here.
    if (!(n.stages & stageBit)) break;
    if (n.count == 0) {
      if (!rest.empty()) break;
      o->reg = n.reg;
      o->index = 0;
      return true;
    }
    int v;
    if (!ParseInt(rest, &v)) break;
    if (v >= n.count) {
      return Fail(line, "register '" + CommentText(text) + "' out of range");
    }
    o->reg = n.reg;
    o->index = v;
    return true;
  }
  return Fail(line, "unknown register '" + CommentText(text) + "'");
}

// Also used by ParseDcl and ParseDef for their register argument. Whether the register may be
// written by an instruction is left to CheckInstr.
bool Translator::ParseDst(int line, const std::string& text, Operand* o) {
  std::string t = Trim(text);
  size_t dot = t.rfind('.');
  size_t close = t.rfind(']');
  std::string mask;
  // A dot before the closing bracket belongs to the index, as in c[a0.x], and must not be taken
  // for the start of a mask.
  if (dot != std::string::npos && (close == std::string::npos || dot > close)) {
    mask = t.substr(dot + 1);
    t = Trim(t.substr(0, dot));
  }
  if (!ParseRegister(line, t, o)) return false;
  if (o->relative) return Fail(line, "a constant cannot be written");
  if (!mask.empty()) {
    u8 m = 0;
    int last = -1;
    for (char c : mask) {
      int comp = ComponentOf(c);
      // Each letter must stand further right than the one before it, which refuses both repeats
      // and wrong order: .xz passes, .zx and .xx do not.
      if (comp < 0 || comp <= last) return Fail(line, "bad write mask '." + CommentText(mask) + "'");
      last = comp;
      m |= static_cast<u8>(1 << comp);
    }
    if (m == 0 || mask.size() > 4) return Fail(line, "bad write mask '." + CommentText(mask) + "'");
    o->mask = m;
  }
  return true;
}

// Peels the operand from the outside in: sign, complement, modifier suffix, swizzle, and last the
// bare register. Each step leaves a shorter text for the next.
bool Translator::ParseSrc(int line, const std::string& text, Operand* o) {
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '-') {
    o->negate = true;
    t = Trim(t.substr(1));
  }
  // Looks for '1', optional blanks and '-'. No register name starts with a digit, so this cannot
  // be confused with a plain operand.
  if (t.size() >= 2 && t[0] == '1' && Trim(t.substr(1)).compare(0, 1, "-") == 0) {
    if (!pixel()) return Fail(line, "vertex programs have no complement modifier");
    if (o->negate) return Fail(line, "complement cannot be negated");
    o->mod = SrcMod::kComplement;
    t = Trim(Trim(t.substr(1)).substr(1));
  }
  // Modifier suffixes (_bias, _bx2) may stand before or after the swizzle.
  auto takeSuffix = [&](std::string& s) -> bool {
    for (auto [suffix, mod] : {std::pair<const char*, SrcMod>{"_bias", SrcMod::kBias}, {"_bx2", SrcMod::kBx2}}) {
      size_t len = std::strlen(suffix);
      if (s.size() > len && s.compare(s.size() - len, len, suffix) == 0) {
        if (!pixel()) return Fail(line, std::string("vertex programs have no ") + suffix + " modifier");
        // mod holds one value, so a second suffix, or a suffix on a complement such as 1-r0_bx2,
        // is an error rather than a silent replacement.
        if (o->mod != SrcMod::kNone) return Fail(line, "too many source modifiers on '" + CommentText(text) + "'");
        o->mod = mod;
        s = s.substr(0, s.size() - len);
        return true;
      }
    }
    return true;
  };
  if (!takeSuffix(t)) return false;
  size_t dot = t.rfind('.');
  size_t close = t.rfind(']');
  if (dot != std::string::npos && (close == std::string::npos || dot > close)) {
    std::string sw = t.substr(dot + 1);
    t = Trim(t.substr(0, dot));
    if (!takeSuffix(sw)) return false;
    // Reached for the order r0_bx2.xyz, where the suffix shows up at the end of the register part
    // only after the swizzle is cut off.
    if (!takeSuffix(t)) return false;
    if (sw.empty() || sw.size() > 4) return Fail(line, "bad swizzle '." + CommentText(sw) + "'");
    for (size_t i = 0; i < 4; ++i) {
      // Past the end of a short swizzle the last letter is used again, so .x fills all four
      // places. Scalar instructions depend on this, since they read place 3.
      char c = sw[i < sw.size() ? i : sw.size() - 1];
      int comp = ComponentOf(c);
      if (comp < 0) return Fail(line, "bad swizzle '." + CommentText(sw) + "'");
      o->swizzle[i] = static_cast<u8>(comp);
    }
  }
  if (!ParseRegister(line, t, o)) return false;
  if (o->reg == Reg::kAddr) return Fail(line, "a0 is read only as a constant index");
  if (o->reg == Reg::kOutPos || o->reg == Reg::kOutColor || o->reg == Reg::kOutTex || o->reg == Reg::kOutFog ||
      o->reg == Reg::kOutPts) {
    return Fail(line, "output register '" + CommentText(t) + "' cannot be read");
  }
  return true;
}

// Operands come back trimmed. A blank string gives an empty list, as nop needs, while a trailing
// or doubled comma gives an empty entry that ParseStatement reports.
std::vector<std::string> SplitOperands(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
  return out;
}

// Records which vertex attribute feeds an input register. Both the register and the pair of usage
// and index must be unique in the program.
bool Translator::ParseDcl(const Statement& st, const std::string& op, const std::vector<std::string>& args) {
  if (pixel()) return Fail(st.line, "pixel programs take no declarations ('" + op + "')");
  std::string usage = op.substr(4);
  size_t digits = usage.size();
  while (digits > 0 && usage[digits - 1] >= '0' && usage[digits - 1] <= '9') --digits;
  std::string name = usage.substr(0, digits);
  int index = 0;
  // A usage without digits means index 0, so dcl_color and dcl_color0 are the same declaration and
  // clash if both are present.
  if (digits < usage.size() && !ParseInt(usage.substr(digits), &index)) {
    return Fail(st.line, "bad declaration '" + op + "'");
  }
  int u = -1;
  for (int i = 0; i < static_cast<int>(sizeof(kUsageNames) / sizeof(kUsageNames[0])); ++i) {
    if (name == kUsageNames[i]) u = i;
  }
  if (u < 0 || index > 15) return Fail(st.line, "unknown declaration '" + op + "'");
  if (args.size() != 1) return Fail(st.line, "'" + op + "' takes one register");
  Operand o;
  if (!ParseDst(st.line, args[0], &o)) return false;
  if (o.reg != Reg::kInput) return Fail(st.line, "'" + op + "' declares an input register v0..v15");
  if (declared_[o.index]) return Fail(st.line, "v" + std::to_string(o.index) + " is declared twice");
  for (u32 r = 0; r < kVertexInputCount; ++r) {
    if (declared_[r] && inputs_[r].usage == u && inputs_[r].usageIndex == index) {
      return Fail(st.line, "usage '" + usage + "' is declared twice");
    }
  }
  declared_[o.index] = true;
  inputs_[o.index] = {static_cast<u8>(o.index), static_cast<u8>(u), static_cast<u8>(index)};
  return true;
}

// Stores a constant that is part of the program. Nothing is recorded until all four values have
// been read, and a register can be defined once.
bool Translator::ParseDef(const Statement& st, const std::vector<std::string>& args) {
  if (args.size() != 5) return Fail(st.line, "'def' takes a constant register and four values");
  Operand o;
  if (!ParseDst(st.line, args[0], &o)) return false;
  if (o.reg != Reg::kConst || o.mask != 0xF) return Fail(st.line, "'def' defines a constant register");
  if (defined_[o.index]) return Fail(st.line, "c" + std::to_string(o.index) + " is defined twice");
  float v[4];
  for (int i = 0; i < 4; ++i) {
    std::string s = args[i + 1];
    // Allows the C spelling 1.0f; from_chars would stop at the 'f' and the number would be refused
    // as having trailing text.
    if (!s.empty() && (s.back() == 'f')) s.pop_back();
    const char* b = s.c_str();
    const char* e = b + s.size();
    // from_chars does not accept a leading plus sign, so it is stepped over by hand.
    if (b != e && *b == '+') ++b;
    auto res = std::from_chars(b, e, v[i], std::chars_format::general);
    // The whole text must be used up. The finite test is needed because from_chars also reads
    // words such as "nan", which have no GLSL literal.
    if (b == e || res.ec != std::errc() || res.ptr != e || !std::isfinite(v[i])) {
      return Fail(st.line, "bad value '" + CommentText(args[i + 1]) + "' in 'def'");
    }
  }
  defined_[o.index] = true;
  for (int i = 0; i < 4; ++i) defs_[o.index][i] = v[i];
  return true;
}

// Handles everything after the version line. Declarations and definitions return early; an
// instruction is looked up, its modifiers and operand count are checked, its operands parsed, and
// only a fully checked Instr is appended.
bool Translator::ParseStatement(const Statement& st) {
  std::string s = Lower(st.text);
  Instr in;
  in.line = st.line;
  in.text = st.text;
  // Split stores no empty statements, so the first character exists.
  if (s[0] == '+') {
    if (!pixel()) return Fail(st.line, "vertex programs have no co-issue");
    in.coissue = true;
    s = Trim(s.substr(1));
  }
  size_t sp = 0;
  while (sp < s.size() && s[sp] != ' ' && s[sp] != '\t') ++sp;
  std::string op = s.substr(0, sp);
  std::vector<std::string> args = SplitOperands(Trim(s.substr(sp)));
  for (const std::string& a : args) {
    if (a.empty()) return Fail(st.line, "empty operand");
  }
  // Has to come before the split at underscores below, which would take "dcl_normal" apart as an
  // opcode with a modifier.
  if (op.compare(0, 4, "dcl_") == 0) {
    if (in.coissue) return Fail(st.line, "a declaration cannot be co-issued");
    return ParseDcl(st, op, args);
  }
  if (op == "def") {
    if (in.coissue) return Fail(st.line, "a definition cannot be co-issued");
    return ParseDef(st, args);
  }
  // Instruction modifiers.
  std::string base = op;
  std::vector<std::string> mods;
  size_t us = op.find('_');
  if (us != std::string::npos) {
    base = op.substr(0, us);
    size_t i = us;
    // Each turn takes the piece between two underscores: "mad_x2_sat" gives base "mad" and the
    // modifiers "x2" and "sat".
    while (i < op.size()) {
      size_t j = op.find('_', i + 1);
      if (j == std::string::npos) j = op.size();
      mods.push_back(op.substr(i + 1, j - i - 1));
      i = j;
    }
  }
  // Without this list these names would still be refused, but as unknown instructions; here the
  // message says they exist and are not supported.
  for (const char* u : kUnsupportedPs) {
    if (base == u && pixel()) return Fail(st.line, "'" + base + "' is not supported");
  }
  const OpInfo* info = nullptr;
  for (const OpInfo& o : kOps) {
    if (base == o.name) info = &o;
  }
  u8 stageBit = pixel() ? kPs : kVs;
  if (!info || !(info->stages & stageBit)) {
    return Fail(st.line, "unknown instruction '" + CommentText(op) + "' for " + (pixel() ? "ps.1.1" : "vs_1_1"));
  }
  in.info = info;
  bool scaled = false;
  for (const std::string& m : mods) {
    if (!pixel()) return Fail(st.line, "vertex programs take no instruction modifiers ('" + op + "')");
    if (m == "sat" && !in.sat) {
      in.sat = true;
    } else if ((m == "x2" || m == "x4" || m == "d2") && !scaled && !in.sat) {
      scaled = true;
      in.scale = m == "x2" ? 2.0f : m == "x4" ? 4.0f : 0.5f;
    } else {
      return Fail(st.line, "bad instruction modifier '_" + CommentText(m) + "'");
    }
  }
  if ((in.sat || scaled) && (info->op == Op::kTex || info->op == Op::kTexcoord || info->op == Op::kTexkill ||
                             info->op == Op::kNop)) {
    return Fail(st.line, "'" + base + "' takes no instruction modifiers");
  }
  // The count must match before args is indexed below, and it is what keeps the sources within
  // in.src.
  if (static_cast<int>(args.size()) != info->operands) {
    return Fail(st.line, "'" + base + "' takes " + std::to_string(info->operands) + " operands, found " +
                             std::to_string(args.size()));
  }
  if (info->operands > 0) {
    if (!ParseDst(st.line, args[0], &in.dst)) return false;
    in.srcCount = info->operands - 1;
    for (int i = 0; i < in.srcCount; ++i) {
      if (!ParseSrc(st.line, args[i + 1], &in.src[i])) return false;
    }
  }
  if (!CheckInstr(in)) return false;
  if (in.coissue) {
    // Groups hold two instructions at most, so a '+' after another '+' is refused. EmitGroup
    // relies on this when it reads only one following entry.
    if (instrs_.empty() || instrs_.back().coissue) return Fail(st.line, "'+' needs one instruction before it");
    const Instr& prev = instrs_.back();
    Op po = prev.info->op;
    if (po == Op::kTex || po == Op::kTexcoord || po == Op::kTexkill || po == Op::kNop || info->op == Op::kTex ||
        info->op == Op::kTexcoord || info->op == Op::kTexkill || info->op == Op::kNop) {
      return Fail(st.line, "only arithmetic instructions are co-issued");
    }
    // A pair may share a register if the components differ, as in "mul r0.rgb" with "+mov r0.a"
    // (masks 0x7 and 0x8). With an overlap the result would depend on which write came last.
    if (WrittenMask(prev) & WrittenMask(in) &&
        prev.dst.reg == in.dst.reg && prev.dst.index == in.dst.index) {
      return Fail(st.line, "co-issued instructions write the same components");
    }
  }
  instrs_.push_back(std::move(in));
  return true;
}

// Checks that need the opcode and the operands together. It looks at one instruction by itself;
// whether its sources hold values yet is decided later by CheckReads.
bool Translator::CheckInstr(Instr& in) {
  Op op = in.info->op;
  const Operand& d = in.dst;
  if (op == Op::kNop) return true;
  if (op == Op::kTex || op == Op::kTexcoord || op == Op::kTexkill) {
    if (d.reg != Reg::kTexture || d.mask != 0xF) {
      return Fail(in.line, "'" + std::string(in.info->name) + "' names a whole texture register t0..t3");
    }
    return true;
  }
  switch (d.reg) {
    case Reg::kInput:
    case Reg::kConst:
      return Fail(in.line, "inputs and constants cannot be written");
    case Reg::kAddr:
      // The address register has one integer component, and EmitGroup writes it with a special
      // statement that evaluates a single source.
      if (op != Op::kMov || d.mask != 0x1) return Fail(in.line, "a0.x is written only by 'mov a0.x, source'");
      break;
    default:
      break;
  }
  if (pixel() && d.reg != Reg::kTemp && d.reg != Reg::kTexture) {
    return Fail(in.line, "bad destination register");
  }
  int rows = 0;
  switch (op) {
    case Op::kM4x4: case Op::kM3x4: rows = 4; break;
    case Op::kM4x3: case Op::kM3x3: rows = 3; break;
    case Op::kM3x2: rows = 2; break;
    default: break;
  }
  if (rows > 0) {
    const Operand& m = in.src[1];
    // A matrix source names its first row and the others follow in the next registers. Four rows
    // from r8 end at 8 + 4 - 1 = 11 and fit; from r9 they would end at 12 and are refused.
    int last = m.index + rows - 1;
    // Relative rows are left out because their final index is not known yet; dx_crel tests each
    // one at run time.
    if (m.reg == Reg::kConst && !m.relative && last >= static_cast<int>(kVertexConstantCount)) {
      return Fail(in.line, "matrix rows run past the last constant");
    }
    if (m.reg == Reg::kTemp && last >= kTempCount[0]) return Fail(in.line, "matrix rows run past r11");
    if (m.reg == Reg::kInput && last >= static_cast<int>(kVertexInputCount)) {
      return Fail(in.line, "matrix rows run past v15");
    }
    // With four rows starting at r0, a destination of r2 is refused because it lies within r0..r3.
    if (d.reg == in.src[1].reg && d.index >= m.index && d.index <= last && m.reg == Reg::kTemp) {
      return Fail(in.line, "the destination of a matrix instruction cannot be one of its rows");
    }
  }
  return true;
}

// Components an instruction writes.
u8 Translator::WrittenMask(const Instr& in) const {
  switch (in.info->op) {
    case Op::kM4x3: case Op::kM3x3: return in.dst.mask & 0x7;
    case Op::kM3x2: return in.dst.mask & 0x3;
    case Op::kNop: case Op::kTexkill: return 0;
    default: return in.dst.mask;
  }
}

// row is added to the register number to reach the later rows of a matrix; other uses pass 0.
std::string Translator::SrcBase(const Operand& o, int row) const {
  int idx = o.index + row;
  switch (o.reg) {
    case Reg::kTemp: return "r" + std::to_string(idx);
    case Reg::kInput: return pixel() ? "v" + std::to_string(idx) : "dx_v" + std::to_string(idx);
    case Reg::kTexture: return "t" + std::to_string(idx);
    case Reg::kConst:
      if (pixel()) return "c" + std::to_string(idx);
      if (o.relative) return "dx_crel(a0 + " + std::to_string(idx) + ")";
      // Values from def are put into the text as literals, so an absolute read of such a constant
      // does not touch the uniform array.
      if (defined_[idx]) return Vec4Literal(defs_[idx]);
      return "dx_vc[" + std::to_string(idx) + "]";
    default: return "vec4(0.0)";
  }
}

// The order is swizzle, then modifier, then sign, so -r0_bx2 becomes -(r0 * 2 - 1). The
// parentheses let callers append a component or an operator without changing the meaning.
std::string Translator::Src(const Operand& o, int row) const {
  std::string s = SrcBase(o, row);
  if (!(o.swizzle[0] == 0 && o.swizzle[1] == 1 && o.swizzle[2] == 2 && o.swizzle[3] == 3)) {
    s += '.';
    for (int i = 0; i < 4; ++i) s += kComponents[o.swizzle[i]];
  }
  switch (o.mod) {
    case SrcMod::kComplement: s = "(1.0 - " + s + ")"; break;
    case SrcMod::kBias: s = "(" + s + " - 0.5)"; break;
    case SrcMod::kBx2: s = "(" + s + " * 2.0 - 1.0)"; break;
    default: break;
  }
  if (o.negate) s = "(-" + s + ")";
  return s;
}

std::string Translator::DstName(const Operand& o) const {
  switch (o.reg) {
    case Reg::kTemp: return "r" + std::to_string(o.index);
    case Reg::kTexture: return "t" + std::to_string(o.index);
    case Reg::kOutPos: return "o_pos";
    case Reg::kOutColor: return "o_d" + std::to_string(o.index);
    case Reg::kOutTex: return "o_t" + std::to_string(o.index);
    case Reg::kOutFog: return "o_fog";
    case Reg::kOutPts: return "o_pts";
    default: return "";
  }
}

// Checks that every component the instruction reads was written before.
bool Translator::CheckReads(const Instr& in) {
  Op op = in.info->op;
  if (op == Op::kNop) return true;
  // These take their input from the interpolated coordinates, not from a register an earlier
  // instruction could have written.
  if (op == Op::kTex || op == Op::kTexcoord || op == Op::kTexkill) return true;
  u8 destMask = WrittenMask(in);
  for (int s = 0; s < in.srcCount; ++s) {
    const Operand& o = in.src[s];
    int rows = 1;
    // These bits are positions after the swizzle. Component-wise instructions use only the
    // positions they write, so the default is the destination mask.
    u8 comps = 0;  // components of the swizzled source used
    switch (op) {
      case Op::kDp3: comps = 0x7; break;
      case Op::kDp4: comps = 0xF; break;
      case Op::kRcp: case Op::kRsq: case Op::kExp: case Op::kLog: case Op::kExpp: case Op::kLogp:
        comps = 0x8; break;
      case Op::kLit: comps = 0xB; break;
      case Op::kDst: comps = s == 0 ? 0x6 : 0xA; break;
      case Op::kM4x4: case Op::kM4x3: comps = 0xF; rows = s == 1 ? (op == Op::kM4x4 ? 4 : 3) : 1; break;
      case Op::kM3x4: case Op::kM3x3: case Op::kM3x2:
        comps = 0x7;
        rows = s == 1 ? (op == Op::kM3x4 ? 4 : op == Op::kM3x3 ? 3 : 2) : 1;
        break;
      default: comps = destMask; break;
    }
    u8 regComps = 0;
    for (int c = 0; c < 4; ++c) {
      // Maps positions back to register components. For "add r1.xy, r0.yz, c0" positions 0 and 1
      // of r0.yz select y and z, so r0 needs 0x6. For "rcp r1, r0.x" position 3 selects x, so only
      // x is needed.
      if (comps & (1 << c)) regComps |= static_cast<u8>(1 << o.swizzle[c]);
    }
    for (int r = 0; r < rows; ++r) {
      int idx = o.index + r;
      // Constants and the pixel colour inputs keep this value, as they hold data from the start.
      u8 have = 0xF;
      std::string name;
      if (o.reg == Reg::kTemp) {
        have = tempWritten_[idx];
        name = "r" + std::to_string(idx);
      } else if (o.reg == Reg::kTexture) {
        have = texWritten_[idx];
        name = "t" + std::to_string(idx);
      } else if (o.reg == Reg::kInput && !pixel()) {
        if (!declared_[idx]) return Fail(in.line, "v" + std::to_string(idx) + " is read but not declared");
      } else if (o.reg == Reg::kConst && o.relative) {
        if (!a0Written_) return Fail(in.line, "a0.x is used before it is written");
      }
      u8 missing = regComps & static_cast<u8>(~have);
      if (missing) {
        return Fail(in.line, "read of components ." + MaskText(missing) + " of " + name + " before they are written");
      }
    }
  }
  return true;
}

// Records the effect of an instruction once its reads have been checked. The component masks drive
// later checks and the defaults in Emit; outputs_ is the summary handed to the caller.
void Translator::MarkWrites(const Instr& in) {
  u8 m = WrittenMask(in);
  const Operand& d = in.dst;
  switch (d.reg) {
    case Reg::kTemp: tempWritten_[d.index] |= m; tempUsed_[d.index] = true; break;
    case Reg::kTexture: texWritten_[d.index] |= m; break;
    case Reg::kAddr: a0Written_ = true; break;
    case Reg::kOutPos: outMask_[0] |= m; outputs_ |= kOutPosition; break;
    case Reg::kOutColor:
      // Slots follow the layout noted at outMask_: oD1 goes to slot 2, and oT3 below goes to slot
      // 8 + 3 = 11.
      outMask_[1 + d.index] |= m;
      outputs_ |= d.index == 0 ? kOutDiffuse : kOutSpecular;
      break;
    case Reg::kOutFog: outMask_[3] |= m; outputs_ |= kOutFog; break;
    case Reg::kOutPts: outMask_[4] |= m; outputs_ |= kOutPointSize; break;
    case Reg::kOutTex: outMask_[8 + d.index] |= m; outputs_ |= kOutTexCoord0 << d.index; break;
    default: break;
  }
}

// The vec4 result of an arithmetic instruction, before masking.
std::string Translator::Expr(const Instr& in) {
  const Op op = in.info->op;
  auto S = [&](int i) { return Src(in.src[i]); };
  std::string e;
  switch (op) {
    case Op::kAdd: e = "(" + S(0) + " + " + S(1) + ")"; break;
    case Op::kSub: e = "(" + S(0) + " - " + S(1) + ")"; break;
    case Op::kMul: e = "(" + S(0) + " * " + S(1) + ")"; break;
    case Op::kMad: e = "(" + S(0) + " * " + S(1) + " + " + S(2) + ")"; break;
    case Op::kMov: e = S(0); break;
    case Op::kLrp: {
      std::string a = S(0);
      e = "(" + a + " * " + S(1) + " + (1.0 - " + a + ") * " + S(2) + ")";
      break;
    }
    // mix with a boolean selector picks per component: the second source where the first is above
    // 0.5, else the third. Exactly 0.5 takes the third. Nothing is blended, so the value not
    // chosen has no influence.
    case Op::kCnd: e = "mix(" + S(2) + ", " + S(1) + ", greaterThan(" + S(0) + ", vec4(0.5)))"; break;
    case Op::kDp3: e = "vec4(dot((" + S(0) + ").xyz, (" + S(1) + ").xyz))"; break;
    case Op::kDp4: e = "vec4(dot(" + S(0) + ", " + S(1) + "))"; break;
    case Op::kMin: e = "min(" + S(0) + ", " + S(1) + ")"; break;
    case Op::kMax: e = "max(" + S(0) + ", " + S(1) + ")"; break;
    case Op::kSge: e = "vec4(greaterThanEqual(" + S(0) + ", " + S(1) + "))"; break;
    case Op::kSlt: e = "vec4(lessThan(" + S(0) + ", " + S(1) + "))"; break;
    // Scalar results are spread over all four components so that any write mask can pick from
    // them. The .w applies to the swizzled source, and so reads its last named component.
    case Op::kRcp: useRcp_ = true; e = "vec4(dx_rcp((" + S(0) + ").w))"; break;
    case Op::kRsq: useRsq_ = true; e = "vec4(dx_rsq((" + S(0) + ").w))"; break;
    case Op::kExp: e = "vec4(exp2((" + S(0) + ").w))"; break;
    case Op::kLog: useLog_ = true; e = "vec4(dx_log((" + S(0) + ").w))"; break;
    case Op::kExpp: useExpp_ = true; e = "dx_expp((" + S(0) + ").w)"; break;
    case Op::kLogp: useLogp_ = true; e = "dx_logp((" + S(0) + ").w)"; break;
    case Op::kLit: useLit_ = true; e = "dx_lit(" + S(0) + ")"; break;
    case Op::kDst: e = "vec4(1.0, (" + S(0) + ").y * (" + S(1) + ").y, (" + S(0) + ").z, (" + S(1) + ").w)"; break;
    case Op::kFrc: {
      std::string a = S(0);
      e = "(" + a + " - floor(" + a + "))";
      break;
    }
    case Op::kM4x4: case Op::kM4x3: case Op::kM3x4: case Op::kM3x3: case Op::kM3x2: {
      bool four = op == Op::kM4x4 || op == Op::kM4x3;
      int rows = op == Op::kM4x4 || op == Op::kM3x4 ? 4 : op == Op::kM3x2 ? 2 : 3;
      std::string a = S(0);
      // One dot product per row, with 0.0 filling the places past the last row to make a vec4.
      // WrittenMask keeps those fillers from being stored.
      e = "vec4(";
      for (int r = 0; r < 4; ++r) {
        if (r > 0) e += ", ";
        if (r >= rows) {
          e += "0.0";
        } else if (four) {
          e += "dot(" + a + ", " + Src(in.src[1], r) + ")";
        } else {
          e += "dot((" + a + ").xyz, (" + Src(in.src[1], r) + ").xyz)";
        }
      }
      e += ")";
      break;
    }
    default: e = "vec4(0.0)"; break;
  }
  if (pixel()) {
    // The factor is applied before the clamp: 0.75 with _x2 becomes 1.5 and is then held to 1.0.
    // Clamping first would give different results for _d2.
    if (in.scale != 1.0f) e = "(" + e + " * " + FloatLiteral(in.scale) + ")";
    e = in.sat ? "clamp(" + e + ", 0.0, 1.0)" : "clamp(" + e + ", -1.0, 1.0)";
  }
  return e;
}

// The same letters go on both sides, so each component keeps its place: mask 0x5 gives "r0.xz =
// value.xz;". This needs value to be a vec4 that can take a suffix.
std::string Assign(const std::string& dst, u8 mask, const std::string& value) {
  if (mask == 0xF) return dst + " = " + value + ";";
  std::string m = MaskText(mask);
  return dst + "." + m + " = " + value + "." + m + ";";
}

// Emits one instruction, or a co-issued pair (count 2).
bool Translator::EmitGroup(size_t first, size_t count, std::string& body) {
  // Reads of both halves are checked before either is marked as written, so the second half cannot
  // rely on a result of the first.
  for (size_t i = 0; i < count; ++i) {
    const Instr& in = instrs_[first + i];
    body += "  // " + CommentText(in.text) + "\n";
    if (!CheckReads(in)) return false;
  }
  const Instr& in = instrs_[first];
  Op op = in.info->op;
  if (count == 1) {
    if (op == Op::kNop) return true;
    if (op == Op::kTex || op == Op::kTexcoord || op == Op::kTexkill) {
      int n = in.dst.index;
      std::string tc = "dx_tc" + std::to_string(n);
      // Noted for texkill too, since all three instructions need the coordinate input declared
      // even if no texture is sampled.
      texCoords_ |= 1u << n;
      if (op == Op::kTex) {
        samplers_ |= 1u << n;
        // The bit for the stage decides at run time whether xy is divided by w. For stage 2 the
        // tested bit is 1 << 2 = 4.
        body += "  t" + std::to_string(n) + " = texture(dx_s" + std::to_string(n) + ", (dx_tex_projected & " +
                std::to_string(1 << n) + ") != 0 ? " + tc + ".xy / " + tc + ".w : " + tc + ".xy);\n";
      } else if (op == Op::kTexcoord) {
        body += "  t" + std::to_string(n) + " = vec4(clamp(" + tc + ".xyz, 0.0, 1.0), 1.0);\n";
      } else {
        body += "  if (any(lessThan(" + tc + ".xyz, vec3(0.0)))) discard;\n";
        // Its written mask is 0, so the texture register still counts as unwritten afterwards.
        MarkWrites(in);
        return true;
      }
      texWritten_[n] = 0xF;
      return true;
    }
    if (in.dst.reg == Reg::kAddr) {
      // Rounds toward minus infinity before the conversion, because int() alone cuts toward zero:
      // -0.5 must give -1, not 0.
      body += "  a0 = int(floor(" + Src(in.src[0]) + ".x));\n";
      MarkWrites(in);
      return true;
    }
    u8 m = WrittenMask(in);
    body += "  " + Assign(DstName(in.dst), m, Expr(in)) + "\n";
    MarkWrites(in);
    return true;
  }
  const Instr& in2 = instrs_[first + 1];
  // Both results are computed into locals before either is stored, which gives the pair its
  // read-before-write order. The braces let the same local names be used again by the next pair.
  body += "  {\n";
  body += "    vec4 dx_a = " + Expr(in) + ";\n";
  body += "    vec4 dx_b = " + Expr(in2) + ";\n";
  body += "    " + Assign(DstName(in.dst), WrittenMask(in), "dx_a") + "\n";
  body += "    " + Assign(DstName(in2.dst), WrittenMask(in2), "dx_b") + "\n";
  body += "  }\n";
  MarkWrites(in);
  MarkWrites(in2);
  return true;
}

// Built from the bit pattern of positive infinity, as GLSL does not define the result of dividing
// by zero. It stands ahead of the other helpers because GLSL needs a function declared before it
// is called.
const char kVertexHelpers[] = "float dx_inf() { return uintBitsToFloat(0x7F800000u); }\n";

// The body is generated first, although it comes last in the text, because only then is it known
// which helpers, inputs, samplers and locals the header must declare. On failure *out is left
// untouched.
bool Translator::Emit(std::string* out) {
  std::string body;
  for (size_t i = 0; i < instrs_.size();) {
    size_t count = (i + 1 < instrs_.size() && instrs_[i + 1].coissue) ? 2 : 1;
    if (!EmitGroup(i, count, body)) return false;
    i += count;
  }
  // A second pass over the sources collects uses that writes do not show: relative addressing, and
  // the pixel constants that need a local copy.
  for (const Instr& in : instrs_) {
    for (int s = 0; s < in.srcCount; ++s) {
      const Operand& o = in.src[s];
      if (o.reg == Reg::kConst && o.relative) relative_ = true;
      if (o.reg == Reg::kConst && pixel()) pixelConstUsed_[o.index] = true;
      if (o.reg == Reg::kTemp) tempUsed_[o.index] = true;
    }
  }
  // A missing result belongs to no single instruction, so it is reported at the last statement.
  int lastLine = statements_.empty() ? 1 : statements_.back().line;
  std::string g = "#version 330 core\n";
  if (!pixel()) {
    if (!(outMask_[0])) return Fail(lastLine, "oPos is never written");
    // All four components are required. An m4x3 into oPos writes only xyz, so w must be set by
    // another instruction.
    if (outMask_[0] != 0xF) return Fail(lastLine, "oPos component ." + MaskText(~outMask_[0] & 0xF) + " is never written");
    g += "// vs_1_1\n";
    // The attribute location equals the register number, so v3 is read from location 3.
    for (u32 r = 0; r < kVertexInputCount; ++r) {
      if (declared_[r]) {
        g += "layout(location = " + std::to_string(r) + ") in vec4 dx_v" + std::to_string(r) + ";  // " +
             kUsageNames[inputs_[r].usage] + std::to_string(inputs_[r].usageIndex) + "\n";
      }
    }
    g += "uniform vec4 dx_vc[" + std::to_string(kVertexConstantCount) + "];\n";
    // Scales x and y and moves them by a multiple of w. Because w is divided out later, the move
    // is constant on screen: z = 0.01 shifts x by 0.01 in normalized device coordinates at any
    // depth. The default changes nothing.
    g += "uniform vec4 dx_pos_fixup = vec4(1.0, 1.0, 0.0, 0.0);\n";
    g += "uniform float dx_point_size = 1.0;\n";
    g += "uniform vec2 dx_point_size_range = vec2(0.0, 64.0);\n";
    // These are declared and written whether or not the program uses them, since a pixel program
    // may read any of its inputs and linking fails if a used input has no matching output.
    g += "out vec4 dx_d0;\nout vec4 dx_d1;\n";
    for (int t = 0; t < 8; ++t) g += "out vec4 dx_t" + std::to_string(t) + ";\n";
    g += "out float dx_fog;\n";
    if (useRcp_ || useRsq_ || useLog_ || useLogp_) g += kVertexHelpers;
    if (useRcp_) {
      g += "float dx_rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? dx_inf() : 1.0 / x); }\n";
    }
    if (useRsq_) {
      g += "float dx_rsq(float x) { float a = abs(x); return a == 1.0 ? 1.0 : (a == 0.0 ? dx_inf() : "
           "inversesqrt(a)); }\n";
    }
    if (useLog_) g += "float dx_log(float x) { float a = abs(x); return a == 0.0 ? -dx_inf() : log2(a); }\n";
    if (useExpp_) {
      // For x = 2.5 this gives (4, 0.5, about 5.66, 1): the power of the whole part, the fraction,
      // the full power and 1.
      g += "vec4 dx_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n";
    }
    if (useLogp_) {
      // Takes exponent and mantissa straight from the float bits; abs has cleared the sign, so the
      // shift leaves only the exponent. For x = -10, a is 10 = 1.25 * 8 and the result is (3,
      // 1.25, about 3.32, 1). Zero is handled first, as it has no such form.
      g += "vec4 dx_logp(float x) {\n"
           "  float a = abs(x);\n"
           "  if (a == 0.0) return vec4(-dx_inf(), 1.0, -dx_inf(), 1.0);\n"
           "  uint b = floatBitsToUint(a);\n"
           "  return vec4(float(int(b >> 23) - 127), uintBitsToFloat((b & 0x7FFFFFu) | 0x3F800000u), log2(a), 1.0);\n"
           "}\n";
    }
    if (useLit_) {
      // The tests keep pow away from a base of zero or less, where GLSL leaves results undefined.
      // An input of x = 0.5, y = 0.5, w = 2 gives (1, 0.5, 0.25, 1).
      g += "vec4 dx_lit(vec4 s) {\n"
           "  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);\n"
           "  if (s.x > 0.0) {\n"
           "    d.y = s.x;\n"
           "    if (s.y > 0.0) d.z = pow(s.y, clamp(s.w, -127.9961, 127.9961));\n"
           "  }\n"
           "  return d;\n"
           "}\n";
    }
    if (relative_) {
      // Returns zero for an index outside the array, which GLSL would otherwise leave undefined.
      // The range cannot be checked during translation because a0 is computed by the program.
      g += "vec4 dx_crel(int i) { return (i >= 0 && i < " + std::to_string(kVertexConstantCount) +
           ") ? dx_vc[i] : vec4(0.0); }\n";
    }
    g += "void main() {\n";
    for (int r = 0; r < kTempCount[0]; ++r) {
      if (tempUsed_[r]) g += "  vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
    }
    if (relative_ || a0Written_) g += "  int a0 = 0;\n";
    g += "  vec4 o_pos = vec4(0.0, 0.0, 0.0, 1.0);\n";
    // Output locals exist only where the body writes to them. Their start values fill the
    // components it leaves out: writing only oD0.xyz keeps alpha at 1, and writing only oT0.xy
    // keeps z = 0 and w = 1.
    if (outMask_[1]) g += "  vec4 o_d0 = vec4(1.0);\n";
    if (outMask_[2]) g += "  vec4 o_d1 = vec4(0.0);\n";
    if (outMask_[3]) g += "  vec4 o_fog = vec4(1.0);\n";
    if (outMask_[4]) g += "  vec4 o_pts = vec4(1.0);\n";
    for (int t = 0; t < 8; ++t) {
      if (outMask_[8 + t]) g += "  vec4 o_t" + std::to_string(t) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    }
    g += body;
    g += "  gl_Position = vec4(o_pos.x * dx_pos_fixup.x + o_pos.w * dx_pos_fixup.z,\n"
         "                     o_pos.y * dx_pos_fixup.y + o_pos.w * dx_pos_fixup.w, o_pos.z, o_pos.w);\n";
    // Colours are limited to 0..1 before interpolation. A program that writes no diffuse colour
    // gives white, and one that writes no specular colour gives zero.
    g += outMask_[1] ? "  dx_d0 = clamp(o_d0, 0.0, 1.0);\n" : "  dx_d0 = vec4(1.0);\n";
    g += outMask_[2] ? "  dx_d1 = clamp(o_d1, 0.0, 1.0);\n" : "  dx_d1 = vec4(0.0);\n";
    for (int t = 0; t < 8; ++t) {
      std::string n = std::to_string(t);
      g += outMask_[8 + t] ? "  dx_t" + n + " = o_t" + n + ";\n" : "  dx_t" + n + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    }
    g += outMask_[3] ? "  dx_fog = o_fog.x;\n" : "  dx_fog = 1.0;\n";
    // oPts wins over the uniform size if the program writes it; both are held to the same range.
    g += outMask_[4] ? "  gl_PointSize = clamp(o_pts.x, dx_point_size_range.x, dx_point_size_range.y);\n"
                     : "  gl_PointSize = clamp(dx_point_size, dx_point_size_range.x, dx_point_size_range.y);\n";
    g += "}\n";
  } else {
    // r0 is the colour of the pixel, so each of its components must have been written by the end
    // of the program.
    if (tempWritten_[0] != 0xF) {
      return Fail(lastLine, "r0 is the result and its components ." + MaskText(~tempWritten_[0] & 0xF) +
                                " are never written");
    }
    tempUsed_[0] = true;
    g += "// ps.1.1\n";
    g += "in vec4 dx_d0;\nin vec4 dx_d1;\n";
    // Only coordinates the body uses are declared, matched by name with the vertex outputs.
    for (u32 t = 0; t < kPixelStageCount; ++t) {
      if (texCoords_ & (1u << t)) g += "in vec4 dx_t" + std::to_string(t) + ";\n";
    }
    g += "uniform vec4 dx_pc[" + std::to_string(kPixelConstantCount) + "];\n";
    for (u32 t = 0; t < kPixelStageCount; ++t) {
      if (samplers_ & (1u << t)) g += "uniform sampler2D dx_s" + std::to_string(t) + ";\n";
    }
    g += "uniform int dx_tex_projected = 0;\n";
    g += "uniform int dx_point_sprite = 0;\n";
    // Declares dx_output, the fog input and the colour output, so it has to stand before main(),
    // which ends with a call to dx_output.
    g += FragmentOutputGlsl();
    g += "void main() {\n";
    g += "  vec4 v0 = clamp(dx_d0, 0.0, 1.0);\n";
    g += "  vec4 v1 = clamp(dx_d1, 0.0, 1.0);\n";
    for (u32 c = 0; c < kPixelConstantCount; ++c) {
      if (!pixelConstUsed_[c]) continue;
      std::string n = std::to_string(c);
      if (defined_[c]) {
        float v[4];
        // The -1..1 limit on pixel constants is applied during translation for values from def, so
        // 2.5 is written as 1.0. Constants from the uniform array are clamped in the shader
        // instead.
        for (int i = 0; i < 4; ++i) v[i] = std::fmin(1.0f, std::fmax(-1.0f, defs_[c][i]));
        g += "  vec4 c" + n + " = " + Vec4Literal(v) + ";\n";
      } else {
        g += "  vec4 c" + n + " = clamp(dx_pc[" + n + "], -1.0, 1.0);\n";
      }
    }
    for (u32 t = 0; t < kPixelStageCount; ++t) {
      std::string n = std::to_string(t);
      // The body reads dx_tcN, never dx_tN directly, so point sprites can replace the coordinate
      // in one place. The sprite form has w = 1, so a projected lookup leaves it unchanged.
      if (texCoords_ & (1u << t)) {
        g += "#ifndef DX_NO_POINT_SPRITE\n";
        g += "  vec4 dx_tc" + n + " = dx_point_sprite != 0 ? vec4(gl_PointCoord, 0.0, 1.0) : dx_t" + n + ";\n";
        g += "#else\n  vec4 dx_tc" + n + " = dx_t" + n + ";\n#endif\n";
      }
      if (texWritten_[t]) g += "  vec4 t" + n + " = vec4(0.0);\n";
    }
    for (int r = 0; r < kTempCount[1]; ++r) {
      if (tempUsed_[r]) g += "  vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
    }
    g += body;
    g += "  dx_output(r0);\n";
    g += "}\n";
  }
  *out = std::move(g);
  return true;
}

// On failure glsl is left empty, error holds the first message and info is untouched. Each of the
// three output pointers may be null; without glsl the text is still fully checked.
bool Translator::Run(const char* text, size_t length, std::string* glsl, ShaderInfo* info, std::string* error) {
  if (glsl) glsl->clear();
  bool ok = false;
  if (!text) {
    error_ = "no shader text";
  } else if (Split(text, length) && ParseVersion(statements_[0])) {
    ok = true;
    for (size_t i = 1; i < statements_.size() && ok; ++i) ok = ParseStatement(statements_[i]);
    std::string out;
    if (ok) ok = Emit(&out);
    if (ok && glsl) *glsl = std::move(out);
  }
  if (!ok) {
    if (error) *error = error_;
    return false;
  }
  if (error) error->clear();
  if (info) {
    *info = ShaderInfo();
    info->stage = stage_;
    // Inputs are listed by rising register number, not in the order of their declarations.
    for (u32 r = 0; r < kVertexInputCount; ++r) {
      if (declared_[r]) info->inputs.push_back(inputs_[r]);
    }
    info->outputs = outputs_;
    info->samplers = samplers_;
    info->texCoords = texCoords_;
    info->relativeAddressing = relative_;
  }
  return true;
}

// Gives the length for callers that pass only a pointer, reading no further than one character
// past the limit. Null gives 0, and Run then reports the missing text.
size_t BoundedLength(const char* text) {
  if (!text) return 0;
  // One past the limit is enough to see that a text is too long.
  size_t n = 0;
  while (n <= kMaxShaderTextBytes && text[n] != '\0') ++n;
  return n;
}

}  // namespace

bool TranslateVertexShader(const char* asmText, std::string* glsl, std::string* error) {
  Translator t(ShaderStage::kVertex, false);
  return t.Run(asmText, BoundedLength(asmText), glsl, nullptr, error);
}

bool TranslatePixelShader(const char* asmText, std::string* glsl, std::string* error) {
  Translator t(ShaderStage::kPixel, false);
  return t.Run(asmText, BoundedLength(asmText), glsl, nullptr, error);
}

bool TranslateShader(const char* text, size_t length, std::string* glsl, ShaderInfo* info, std::string* error) {
  // With the second argument true the expected stage is not looked at; the version line decides
  // and the caller learns the result from info->stage.
  Translator t(ShaderStage::kVertex, true);
  return t.Run(text, length, glsl, info, error);
}

// The end of a fragment shader: clamp, alpha test, fog, colour output. The text is a static local,
// so the returned reference stays valid for the rest of the program. It has no #version line or
// main(); the shader that includes it supplies both.
const std::string& FragmentOutputGlsl() {
  // Alpha is rounded to 0..255 before the test so that equality with the integer reference works:
  // 0.5 becomes 128. Fog comes after the test and changes only rgb. Mode 4 takes the factor from
  // the vertex program, 1 and 2 are exponential, and other nonzero modes are linear from params.x
  // to params.y. With 10, 30 and a distance of 15 the factor is 15 / 20 = 0.75, so a quarter of
  // the fog colour is mixed in. Equal ends give a hard step instead of a division by zero.
  static const std::string kText =
      "uniform int dx_alpha_func = 8;\n"
      "uniform int dx_alpha_ref = 0;\n"
      "uniform int dx_fog_mode = 0;\n"
      "uniform vec4 dx_fog_color = vec4(0.0);\n"
      "uniform vec4 dx_fog_params = vec4(0.0, 1.0, 1.0, 0.0);\n"
      "in float dx_fog;\n"
      "layout(location = 0) out vec4 dx_color;\n"
      "void dx_output(vec4 c) {\n"
      "  c = clamp(c, 0.0, 1.0);\n"
      "#ifndef DX_NO_ALPHA_TEST\n"
      "  if (dx_alpha_func != 8) {\n"
      "    int a = int(floor(c.a * 255.0 + 0.5));\n"
      "    bool pass;\n"
      "    if (dx_alpha_func == 1) pass = false;\n"
      "    else if (dx_alpha_func == 2) pass = a < dx_alpha_ref;\n"
      "    else if (dx_alpha_func == 3) pass = a == dx_alpha_ref;\n"
      "    else if (dx_alpha_func == 4) pass = a <= dx_alpha_ref;\n"
      "    else if (dx_alpha_func == 5) pass = a > dx_alpha_ref;\n"
      "    else if (dx_alpha_func == 6) pass = a != dx_alpha_ref;\n"
      "    else if (dx_alpha_func == 7) pass = a >= dx_alpha_ref;\n"
      "    else pass = true;\n"
      "    if (!pass) discard;\n"
      "  }\n"
      "#endif\n"
      "#ifndef DX_NO_FOG\n"
      "  if (dx_fog_mode != 0) {\n"
      "    float f;\n"
      "    if (dx_fog_mode == 4) {\n"
      "      f = dx_fog;\n"
      "    } else {\n"
      "      float d = dx_fog_params.w != 0.0 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n"
      "      if (dx_fog_mode == 1) {\n"
      "        f = exp(-d * dx_fog_params.z);\n"
      "      } else if (dx_fog_mode == 2) {\n"
      "        float e = d * dx_fog_params.z;\n"
      "        f = exp(-e * e);\n"
      "      } else {\n"
      "        float range = dx_fog_params.y - dx_fog_params.x;\n"
      "        f = range != 0.0 ? (dx_fog_params.y - d) / range : (d < dx_fog_params.y ? 1.0 : 0.0);\n"
      "      }\n"
      "    }\n"
      "    c.rgb = mix(dx_fog_color.rgb, c.rgb, clamp(f, 0.0, 1.0));\n"
      "  }\n"
      "#endif\n"
      "  dx_color = c;\n"
      "}\n";
  return kText;
}

}  // namespace gpu
