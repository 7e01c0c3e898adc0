// Writes AI files for make_bigfile's file: entries.
//
//   make_ai_files function OUT SOURCE [--locals N]       ".ofc" from assembler text (see ai_writer.h)
//   make_ai_files model OUT KEY:EXT...                   model file (EXT: .ova, .ofc, .ttt)
//   make_ai_files instance OUT MODEL_KEY VARS_KEY        instance file (0 or ffffffff: none)
//   make_ai_files vars OUT [--track N:KEY] [--reflex KEY] NAME:TYPE[:WORD,...]...
//                                                        ".ova"; a variable's words are its elements
//   make_ai_files hero-vars OUT [--track N:KEY] [NAME:WORD,...]...
//                                                        the hero model's ".ova", every variable at
//                                                        its byte position; NAME's initial words
//   make_ai_files ttt OUT [--binary] ID:MODEL:FILE:RETURN[:PARAM...]...
//                                                        translation table (text unless --binary)
// Every mode takes --stream (binarized form) and --big (big-endian). Keys
// are hexadecimal; ids, types and words decimal or 0x-hexadecimal.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

// strtoul stops at the first character that is not a hexadecimal digit, and text with no digits
// gives 0. An optional 0x prefix is accepted.
u32 Hex(const std::string& s) { return static_cast<u32>(std::strtoul(s.c_str(), nullptr, 16)); }
// Base 0 lets the prefix choose: "10" is 10, "0x10" is 16 and "010" is octal 8. The signed 64-bit
// result holds both -1 and 0xFFFFFFFF, which callers then narrow to the same 32 bits.
i64 Num(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 0); }

// Empty parts in the middle are kept but a trailing one is not: "a::b" gives "a", "", "b", while
// "a:" gives just "a" and "" gives nothing. The size checks in main rest on this, so "KEY:" counts
// as one part.
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, c)) out.push_back(part);
  return out;
}

// A failed open leaves the stream in a failed state, so the write does nothing and the one test
// after it reports the error.
bool Save(const std::string& path, const aitool::Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) std::fprintf(stderr, "make_ai_files: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_ai_files function OUT SOURCE [--locals N]\n"
               "       make_ai_files model OUT KEY:EXT...\n"
               "       make_ai_files instance OUT MODEL_KEY VARS_KEY\n"
               "       make_ai_files vars OUT [--track N:KEY] [--reflex KEY] NAME:TYPE[:WORD,...]...\n"
               "       make_ai_files hero-vars OUT [--track N:KEY] [NAME:WORD,...]...\n"
               "       make_ai_files ttt OUT [--binary] ID:MODEL:FILE:RETURN[:PARAM...]...\n"
               "       (every mode: --stream, --big)\n");
  return 2;
}

}  // namespace

// Options are collected before the mode is looked at, so they may stand anywhere after OUT, while
// the other words keep their order in args for the mode to read. Returns 2 for a bad command line,
// 1 for input or output that fails and 0 on success.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string out = argv[2];
  aitool::Form form;
  std::vector<std::string> args;
  bool binary = false;
  u32 locals = 0;
  aitool::Vars vars;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--stream") form.stream = true;
    else if (a == "--big") form.bigEndian = true;
    else if (a == "--binary") binary = true;
    else if (a == "--locals" && i + 1 < argc) locals = static_cast<u32>(Num(argv[++i]));
    else if (a == "--track" && i + 1 < argc) {
      auto p = Split(argv[++i], ':');
      // The size is tested first so that p[0] exists. The range test is what keeps the write to
      // vars.tracks inside its five slots: "4:10" sets the last one and "5:10" is refused.
      if (p.size() != 2 || Num(p[0]) < 0 || Num(p[0]) > 4) return Usage();
      vars.tracks[Num(p[0])] = Hex(p[1]);
    } else if (a == "--reflex" && i + 1 < argc) {
      vars.reflexes.push_back(Hex(argv[++i]));
    } else {
      // Words that match no option land here, among them an option whose value is missing at the
      // end of the line. The mode's own checks then decide about them.
      args.push_back(a);
    }
  }
  if (mode == "function") {
    if (args.size() != 1) return Usage();
    std::ifstream in(args[0]);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the input stream and not text: an empty file makes the insertion into text fail, yet
    // it is readable and goes on to Assemble as an empty source.
    if (!in) {
      std::fprintf(stderr, "make_ai_files: cannot read %s\n", args[0].c_str());
      return 1;
    }
    aitool::Function f;
    f.sizeLocals = locals;
    std::string error;
    if (!aitool::Assemble(text.str(), &f, &error)) {
      std::fprintf(stderr, "make_ai_files: %s: %s\n", args[0].c_str(), error.c_str());
      return 1;
    }
    return Save(out, aitool::FunctionFile(f, form)) ? 0 : 1;
  }
  if (mode == "model") {
    std::vector<aitool::ModelEntry> entries;
    for (const auto& a : args) {
      auto p = Split(a, ':');
      // The extension is counted with its dot, so "1234:.ofc" passes and "1234:ofc" is refused.
      if (p.size() != 2 || p[1].size() != 4) return Usage();
      entries.push_back({Hex(p[0]), p[1]});
    }
    return Save(out, aitool::ModelFile(entries, form)) ? 0 : 1;
  }
  if (mode == "instance") {
    if (args.size() != 2) return Usage();
    return Save(out, aitool::InstanceFile(Hex(args[0]), Hex(args[1]), form)) ? 0 : 1;
  }
  if (mode == "vars") {
    for (const auto& a : args) {
      auto p = Split(a, ':');
      if (p.size() < 2 || p.size() > 3) return Usage();
      aitool::Var v;
      v.name = p[0];
      v.type = static_cast<i32>(Num(p[1]));
      if (p.size() == 3)
        for (const auto& w : Split(p[2], ',')) v.words.push_back(static_cast<u32>(Num(w)));
      const u32 per = aitool::TypeWords(v.type);
      // Rounds up to whole elements. With 3 words per element, 7 words give (7 + 2) / 3 = 3
      // elements, while 3 words or fewer, or none, give one.
      const u32 elements = v.words.size() > per ? static_cast<u32>((v.words.size() + per - 1) / per) : 1;
      if (elements > 1) {
        // An array carries bit 30 together with its element count, so three elements give
        // 0x40000003, and dims repeats the number. A single element keeps the defaults of Var.
        v.count = (1u << 30) | elements;
        v.dims = {elements};
      }
      vars.vars.push_back(v);
    }
    return Save(out, aitool::VarsFile(vars, form)) ? 0 : 1;
  }
  if (mode == "hero-vars") {
    std::map<std::string, std::vector<u32>> initial;
    for (const auto& a : args) {
      auto p = Split(a, ':');
      if (p.size() != 2) return Usage();
      // Words of a repeated NAME are appended: "A:1,2" followed by "A:3" leaves 1, 2, 3.
      for (const auto& w : Split(p[1], ',')) initial[p[0]].push_back(static_cast<u32>(Num(w)));
    }
    const std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(TARVEK_gst_Model, initial);
    // Each name given must occur in the layout, so a misspelt one stops the run before anything is
    // written.
    for (const auto& [name, words] : initial) {
      bool known = false;
      for (const auto& v : layout) known = known || v.name == name;
      if (!known) {
        std::fprintf(stderr, "make_ai_files: the hero has no variable %s\n", name.c_str());
        return 1;
      }
    }
    aitool::Vars laid;
    std::string error;
    if (!aitool::LayoutVars(layout, &laid, &error)) {
      std::fprintf(stderr, "make_ai_files: %s\n", error.c_str());
      return 1;
    }
    // laid is a fresh object filled from the layout, so the tracks parsed from --track have to be
    // copied over before the file is built.
    for (int t = 0; t < 5; ++t) laid.tracks[t] = vars.tracks[t];
    return Save(out, aitool::VarsFile(laid, form)) ? 0 : 1;
  }
  if (mode == "ttt") {
    std::vector<aitool::DynFunction> functions;
    for (const auto& a : args) {
      auto p = Split(a, ':');
      // The first four parts are required and the rest become parameter types: "5:10:20:1:2:3" has
      // return type 1 and parameters 2 and 3.
      if (p.size() < 4) return Usage();
      aitool::DynFunction f;
      // The index is the entry's position on the command line, counted from 0, so the order of the
      // arguments matters.
      f.index = static_cast<i32>(functions.size());
      f.id = static_cast<i32>(Num(p[0]));
      f.modelKey = Hex(p[1]);
      f.fileKey = Hex(p[2]);
      f.returnType = static_cast<i32>(Num(p[3]));
      for (size_t i = 4; i < p.size(); ++i) f.params.push_back(static_cast<i32>(Num(p[i])));
      functions.push_back(f);
    }
    // The byte order and stream form are passed on for the binary table; the text table is built
    // without them.
    if (binary) return Save(out, aitool::TranslationBinary(functions, form)) ? 0 : 1;
    const std::string text = aitool::TranslationText(functions);
    return Save(out, aitool::Bytes(text.begin(), text.end())) ? 0 : 1;
  }
  return Usage();
}
