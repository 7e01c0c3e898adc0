/*
 * Builds AI functions, variables, models, instances and translation tables as file bytes, and
 * assembles function nodes from a line-based text. The binary writers append through Out, which
 * applies the byte order of the Form; its stream flag leaves out or shortens several sections.
 * TypeWords and VarSize hold the size rules behind the offsets and the value block, so a change
 * there moves both. Assemble fills a Function for FunctionFile to write, and FuzzSeeds uses the
 * writers together to make sample inputs.
 */
#include "ai/ai_writer.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "base/crc/crc32.h"

namespace aitool {

namespace {

// Appends to a buffer owned by the caller, which has to outlive it. Numbers follow the chosen byte
// order, while Raw copies bytes as they are.
struct Out {
  Bytes& b;
  bool big;
  void U32(u32 v) {
    if (big) {
      for (int i = 3; i >= 0; --i) b.push_back(static_cast<u8>(v >> (8 * i)));
    } else {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    }
  }
  void U16(u16 v) {
    if (big) {
      b.push_back(static_cast<u8>(v >> 8));
      b.push_back(static_cast<u8>(v));
    } else {
      b.push_back(static_cast<u8>(v));
      b.push_back(static_cast<u8>(v >> 8));
    }
  }
  void U8(u8 v) { b.push_back(v); }
  void Raw(const void* p, size_t n) {
    const u8* s = static_cast<const u8*>(p);
    b.insert(b.end(), s, s + n);
  }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  // Eight bytes in all, which the size words in FunctionFile count on. Each field is swapped by
  // itself, so the two single bytes keep their places in both orders.
  void Node(const aitool::Node& n) {
    U32(static_cast<u32>(n.value));
    U16(static_cast<u16>(n.param));
    U8(n.flags);
    U8(n.category);
  }
};

}  // namespace

u32 FloatWord(float f) { return std::bit_cast<u32>(f); }

// The zero padding is part of the hash, so it covers 30 bytes however short the name is. Names
// that share their first 30 characters get the same hash.
u32 NameHash(const std::string& name) {
  char field[30] = {};
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 30));
  return CRC32::Compute(field, 30);
}

Bytes FunctionFile(const Function& f, Form form) {
  Bytes b;
  Out o{b, form.bigEndian};
  o.U32(f.sizeLocals);
  // Sizes are in bytes, not nodes: three nodes give 24.
  o.U32(static_cast<u32>(f.nodes.size() * 8));
  for (const auto& n : f.nodes) o.Node(n);
  if (!form.stream) {
    o.U32(static_cast<u32>(f.editorNodes.size() * 8));
    for (const auto& n : f.editorNodes) o.Node(n);
  }
  o.U32(static_cast<u32>(f.strings.size()));
  o.Raw(f.strings.data(), f.strings.size());
  // With no editor records even their size word is left out, so the file ends after the strings.
  if (!form.stream && f.editorRecords) {
    o.U32(f.editorRecords * 40);
    o.Zeros(f.editorRecords * 40);
  }
  return b;
}

// Gives the 32-bit words in one element of a type; types not listed take one.
u32 TypeWords(i32 type) {
  switch (type) {
    case 37: return 3;
    case 41: return 13;
    case 44: return 2;
    case 50: return 2;
    default: return 1;
  }
}

// Counts a word per dimension and then the elements: a count of (1 << 30) | 2 with type 37 gives 4
// + 2 * 3 * 4 = 28 bytes.
u32 VarSize(const Var& v) {
  const u32 dims = v.count == 1 ? 0 : v.count >> 30;
  return dims * 4 + (v.count & 0x3FFFFFFFu) * TypeWords(v.type) * 4;
}

// Writes a 12-byte record per variable, then the names, the comments outside stream form, the
// values, the tracks and the reflexes. The sections after the records follow the same variable
// order, as their entries carry no index.
Bytes VarsFile(const Vars& v, Form form) {
  Bytes b;
  Out o{b, form.bigEndian};
  o.U32(v.header);
  o.U32(static_cast<u32>(v.vars.size() * 12));
  u32 at = 0;
  for (const auto& var : v.vars) {
    // A negative offset means right after the variable before. An int placed at 8 puts the next
    // such variable at 12. Offsets change the records alone; the values are still written back to
    // back.
    const u32 offset = var.offset >= 0 ? static_cast<u32>(var.offset) : at;
    o.U32(offset);
    o.U32(var.count);
    o.U16(static_cast<u16>(var.type));
    o.U16(var.flags);
    at = offset + VarSize(var);
  }
  // A nameCount of zero or more replaces the real count but not the number of names written;
  // valueSize does the same for the size of the values.
  o.U32(v.nameCount >= 0 ? static_cast<u32>(v.nameCount) : static_cast<u32>(v.vars.size()));
  for (const auto& var : v.vars) {
    if (form.stream) {
      o.U32(NameHash(var.name));
    } else {
      char name[30] = {};
      // Longer names are cut, and one of exactly 30 characters has no terminator. The padding
      // makes each entry 34 bytes.
      std::memcpy(name, var.name.data(), std::min<size_t>(var.name.size(), 30));
      o.Raw(name, 30);
      o.Zeros(4);
    }
  }
  if (!form.stream) {
    o.U32(static_cast<u32>(v.vars.size()));
    o.Zeros(4);
    for (const auto& var : v.vars) {
      o.Zeros(4);
      // Tells whether this variable has a comment in the run of texts after the records. Each
      // record is 24 bytes whether it has one or not.
      o.U32(var.comment.empty() ? 0 : 1);
      o.U32(0);
      o.Zeros(12);
    }
    // The texts are zero-terminated and come after all records, in variable order and without
    // lengths.
    for (const auto& var : v.vars)
      if (!var.comment.empty()) o.Raw(var.comment.c_str(), var.comment.size() + 1);
  }
  u32 total = 0;
  for (const auto& var : v.vars) total += VarSize(var);
  o.U32(v.valueSize >= 0 ? static_cast<u32>(v.valueSize) : total);
  for (const auto& var : v.vars) {
    const u32 dims = var.count == 1 ? 0 : var.count >> 30;
    // Dimension words precede the elements. Any that dims does not supply are written as 0, so the
    // block keeps the size VarSize gives.
    for (u32 d = 0; d < dims; ++d) o.U32(d < var.dims.size() ? var.dims[d] : 0);
    const u32 words = (var.count & 0x3FFFFFFFu) * TypeWords(var.type);
    for (u32 w = 0; w < words; ++w) {
      // Missing initial words become 0, and words beyond the element count are ignored.
      const u32 word = w < var.words.size() ? var.words[w] : 0;
      if (var.type == 50 && form.bigEndian && w % 2 == 0) {
        // The 64-bit value reversed whole: high word first.
        const u32 high = w + 1 < var.words.size() ? var.words[w + 1] : 0;
        o.U32(high);
        o.U32(word);
        // Both halves are already out: the pair {1, 2} went out as 2, 1. Without this step the
        // second word would be taken as the start of another element.
        ++w;
      } else {
        o.U32(word);
      }
    }
  }
  // The tracks have no count word before them.
  for (u32 t : v.tracks) o.U32(t);
  // reflexCount asks for the count word even when the list is empty; without it an empty list adds
  // nothing to the file.
  if (!v.reflexes.empty() || v.reflexCount) {
    o.U32(static_cast<u32>(v.reflexes.size()));
    for (u32 r : v.reflexes) o.U32(r);
  }
  return b;
}

Bytes ModelFile(const std::vector<ModelEntry>& entries, Form form) {
  Bytes b;
  Out o{b, form.bigEndian};
  for (const auto& e : entries) {
    o.U32(e.key);
    // Shorter extensions are padded with zeros, longer ones are cut to four characters, and the
    // bytes are not swapped.
    char ext[4] = {};
    std::memcpy(ext, e.ext.data(), std::min<size_t>(e.ext.size(), 4));
    o.Raw(ext, 4);
  }
  return b;
}

// Ids, types and counts are decimal, while the two keys are hexadecimal without a prefix: a model
// key of 0x101 becomes MODEL=101. The function's index does not appear in this form.
std::string TranslationText(const std::vector<DynFunction>& functions, int version) {
  std::ostringstream s;
  s << "Version #" << version << "\n";
  for (const auto& f : functions) {
    char line[64];
    s << "ID=" << f.id << "\n";
    s << "Name=function_" << f.id << "\n";
    std::snprintf(line, sizeof line, "MODEL=%x\n", f.modelKey);
    s << line;
    std::snprintf(line, sizeof line, "File=%x\n", f.fileKey);
    s << line;
    s << "NBParam=" << f.params.size() << "\n";
    s << "ReturnType=" << f.returnType << "\n";
    for (i32 p : f.params) s << "ParamType=" << p << "\n";
  }
  return s.str();
}

Bytes TranslationBinary(const std::vector<DynFunction>& functions, Form form) {
  Bytes b;
  Out o{b, form.bigEndian};
  o.U32(static_cast<u32>(functions.size()));
  for (const auto& f : functions) {
    o.U32(static_cast<u32>(f.index));
    o.U32(static_cast<u32>(f.id));
    o.U32(f.modelKey);
    o.U32(f.fileKey);
    if (!form.stream) o.Zeros(4);
    o.U32(static_cast<u32>(f.params.size()));
    o.U32(static_cast<u32>(f.returnType));
    // The table has 16 parameter slots whatever the count before it says, which gives records of
    // fixed size: 88 bytes in stream form and 132 otherwise.
    for (size_t i = 0; i < 16; ++i) o.U32(i < f.params.size() ? static_cast<u32>(f.params[i]) : 0);
    if (!form.stream) o.Zeros(40);
  }
  return b;
}

Bytes InstanceFile(u32 modelKey, u32 varsKey, Form form) {
  Bytes b;
  Out o{b, form.bigEndian};
  o.U32(modelKey);
  o.U32(varsKey);
  return b;
}

// ---------------------------------------------------------------------------
// The node assembler.

namespace {

// Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so 010 is 8. The whole
// string has to be a number; on failure the output is left unchanged.
bool Number(const std::string& s, i64* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (*end) {
    unsigned long long u = std::strtoull(s.c_str(), &end, 0);
    if (*end) return false;
    v = static_cast<long long>(u);
  }
  *out = v;
  return true;
}

// Takes a known name or a plain number, so int and 33 mean the same. Callers treat any negative
// result as an unknown type.
i32 TypeId(const std::string& s) {
  static const std::map<std::string, i32> names = {
      {"bool", 32},     {"int", 33},    {"float", 34},   {"vector", 37}, {"string", 38},
      {"function", 39}, {"object", 40}, {"message", 41}, {"model", 42},  {"network", 43},
      {"text", 44},     {"sound", 47},  {"int64", 50},
  };
  auto it = names.find(s);
  if (it != names.end()) return it->second;
  i64 v;
  return Number(s, &v) ? static_cast<i32>(v) : -1;
}

}  // namespace

// Reads one operation per line and adds at most one node for it. Labels are noted by node index as
// they appear, and jumps to them are filled in after the last line, so a jump may go forward.
// Nodes and strings are added to what out already holds, and a failure leaves those added so far.
bool Assemble(const std::string& text, Function* out, std::string* error) {
  struct Pending {
    size_t node;
    std::string label;
    int line;
  };
  std::map<std::string, size_t> labels;
  std::vector<Pending> jumps;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Uses the current line number and always returns false, so a caller can report and leave in one
  // statement. The error pointer may be null.
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Strings may hold '#': cut comments outside quotes only.
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"') quoted = !quoted;
      if (raw[i] == '#' && !quoted) {
        raw.resize(i);
        break;
      }
    }
    std::istringstream ls(raw);
    std::string op;
    if (!(ls >> op)) continue;
    // A label stands for the index of the next node, whether its operation is on the same line or
    // a later one. A label on the last line points one past the end, and a repeated name keeps its
    // last place.
    if (op.back() == ':') {
      labels[op.substr(0, op.size() - 1)] = out->nodes.size();
      if (!(ls >> op)) continue;
    }
    std::vector<std::string> args;
    std::string a;
    // Constants are read before the line is split into words, since a quoted string may contain
    // spaces.
    if (op == "const") {
      std::string type;
      ls >> type;
      std::string rest;
      std::getline(ls, rest);
      size_t s = rest.find_first_not_of(" \t");
      rest = s == std::string::npos ? "" : rest.substr(s);
      if (type == "string") {
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return fail("string constant needs quotes");
        const std::string value = rest.substr(1, rest.size() - 2);
        // The node holds the string's byte offset in the shared string block: "hi" at 0 takes
        // three bytes with its terminator, so the next string starts at 3. Equal strings are
        // stored again.
        Node n{static_cast<i32>(out->strings.size()), 38, 0, 1};
        out->strings.insert(out->strings.end(), value.begin(), value.end());
        out->strings.push_back(0);
        out->nodes.push_back(n);
        continue;
      }
      const i32 id = TypeId(type);
      if (id < 0) return fail("unknown type " + type);
      i32 value = 0;
      if (id == 34) {
        char* end = nullptr;
        float f = std::strtof(rest.c_str(), &end);
        if (rest.empty() || *end) return fail("bad float " + rest);
        // The node holds the float's bits, not a rounded integer: 1.0 is stored as 0x3F800000.
        value = static_cast<i32>(FloatWord(f));
      } else {
        i64 v;
        if (!Number(rest, &v)) return fail("bad value " + rest);
        // Parsing in 64 bits first lets 0xFFFFFFFF through, which becomes -1 here.
        value = static_cast<i32>(v);
      }
      out->nodes.push_back(Node{value, static_cast<i16>(id), 0, 1});
      continue;
    }
    while (ls >> a) args.push_back(a);
    auto num = [&](size_t i, i64* v) { return i < args.size() && Number(args[i], v); };
    i64 x = 0, y = 0, z = 0;
    // Shared by the operations that name a variable: exactly two arguments, a type for param and
    // an offset for value. It adds the node itself and returns false without adding one when
    // either is wrong.
    auto typed = [&](u8 category) {
      if (args.size() != 2) return false;
      const i32 id = TypeId(args[0]);
      if (id < 0 || !num(1, &x)) return false;
      out->nodes.push_back(Node{static_cast<i32>(x), static_cast<i16>(id), 0, category});
      return true;
    };
    if (op == "kw") {
      if (!num(0, &x)) return fail("kw needs an id");
      if (args.size() > 1) {
        i64 d;
        // A second argument that reads as a number is stored as it is; anything else is taken as a
        // label, so a label made of digits can't be a target.
        if (Number(args[1], &d)) {
          out->nodes.push_back(Node{static_cast<i32>(d), static_cast<i16>(x), 0, 2});
        } else {
          // The index is noted before the node is added, so it is that node's own place. Its value
          // stays 0 until the labels are known.
          jumps.push_back({out->nodes.size(), args[1], lineNo});
          out->nodes.push_back(Node{0, static_cast<i16>(x), 0, 2});
        }
      } else {
        out->nodes.push_back(Node{0, static_cast<i16>(x), 0, 2});
      }
    } else if (op == "func" || op == "field" || op == "call" || op == "body") {
      if (!num(0, &x)) return fail(op + " needs an id");
      const u8 category = op == "func" ? 3 : op == "field" ? 4 : op == "call" ? 27 : 28;
      out->nodes.push_back(Node{0, static_cast<i16>(x), 0, category});
    } else if (op == "local" || op == "array1" || op == "array2" || op == "array3" || op == "var" ||
               op == "ivar1" || op == "ivar2" || op == "ivar3") {
      static const std::map<std::string, u8> cats = {{"local", 5}, {"array1", 6}, {"array2", 7}, {"array3", 8},
                                                     {"var", 20},  {"ivar1", 21}, {"ivar2", 22}, {"ivar3", 23}};
      if (!typed(cats.at(op))) return fail(op + " needs a type and an offset");
    } else if (op == "text") {
      if (!num(0, &x) || !num(1, &y)) return fail("text needs a bank key and an index");
      // The bank key goes into value and the index into the 16-bit param.
      out->nodes.push_back(Node{static_cast<i32>(x), static_cast<i16>(y), 0, 24});
    } else if (op == "list") {
      if (!num(0, &x)) return fail("list needs an offset");
      out->nodes.push_back(Node{static_cast<i32>(x), 0, 0, 25});
    } else if (op == "event") {
      const i32 id = args.empty() ? -1 : TypeId(args[0]);
      if (id < 0) return fail("event needs a type");
      out->nodes.push_back(Node{0, static_cast<i16>(id), 0, 26});
    } else if (op == "args-end") {
      out->nodes.push_back(Node{0, 0, 0, 16});
    } else if (op == "body-end") {
      out->nodes.push_back(Node{0, 0, 0, 29});
    } else if (op == "node") {
      if (!num(0, &x) || !num(1, &y) || !num(2, &z)) return fail("node needs category, param and value");
      i64 flags = 0;  // optional: the node's flags byte
      if (args.size() > 3 && !num(3, &flags)) return fail("node flags must be a number");
      // The text gives category, param and value, while Node takes value first: "node 2 5 7" makes
      // value 7, param 5 and category 2.
      out->nodes.push_back(Node{static_cast<i32>(z), static_cast<i16>(y), static_cast<u8>(flags), static_cast<u8>(x)});
    } else if (op == "end") {
      out->nodes.push_back(Node{0, 0, 0, 31});
    } else {
      return fail("unknown operation " + op);
    }
  }
  for (const auto& j : jumps) {
    auto it = labels.find(j.label);
    if (it == labels.end()) {
      // The reading is over, so the line number goes back to the jump for the message.
      lineNo = j.line;
      return fail("unknown label " + j.label);
    }
    // Jumps are relative to their own node: from node 5 to a label at node 2 the value is -3.
    out->nodes[j.node].value = static_cast<i32>(static_cast<i64>(it->second) - static_cast<i64>(j.node));
  }
  return true;
}

// Puts the flags byte first, then each file as its length and bytes. The lengths are little-endian
// even when the files inside are big-endian.
Bytes FuzzInput(u8 flags, const std::vector<Bytes>& files) {
  Bytes b = {flags};
  Out o{b, false};
  for (const auto& f : files) {
    o.U32(static_cast<u32>(f.size()));
    o.Raw(f.data(), f.size());
  }
  return b;
}

std::vector<Bytes> FuzzSeeds() {
  std::vector<Bytes> seeds;
  // Each byte order adds six seeds, twelve in all. Form's first field, stream, stays false here.
  for (int big = 0; big < 2; ++big) {
    Form form{false, big != 0};
    Function f;
    std::string error;
    // Makes eight nodes, 64 bytes, and a three-byte string block.
    Assemble("const string \"hi\"\nconst 39 0x103\ncall 7\nargs-end\nbody 7\nconst int 1\nbody-end\nend\n", &f,
             &error);
    Vars v;
    v.vars.push_back(Var{"a", 33, 1, {}, {5}});
    // Two elements of three words use all six values; the dimension word 2 is written before them.
    v.vars.push_back(Var{"v", 37, (1u << 30) | 2, {2}, {1, 2, 3, 4, 5, 6}});
    v.vars.push_back(Var{"o", 40, 1, {}, {0x100}});
    v.vars.push_back(Var{"l", 50, 1, {}, {1, 2}});
    // The same keys are used across the files: 0x103 is the .ofc entry of the model file below as
    // well as the file key in the translation tables.
    v.tracks[0] = 0x103;
    v.reflexes = {0, 0x103};
    const std::string ttt = TranslationText({{0, 7, 0x101, 0x103, 33, {33}}});
    std::vector<Bytes> files = {InstanceFile(0x101, 0x102, form),
                                ModelFile({{0x102, ".ova"}, {0x103, ".ofc"}, {0x104, ".ttt"}}, form),
                                VarsFile(v, form), FunctionFile(f, form), Bytes(ttt.begin(), ttt.end())};
    const u8 b = static_cast<u8>(big);
    // Bit 0 of the flags holds the byte order and the bits above it a number from 0 to 4 that goes
    // with the list of files: number 3 with big-endian files gives 7.
    seeds.push_back(FuzzInput(b | 0 << 1, files));
    seeds.push_back(FuzzInput(b | 1 << 1, {files[1], files[2], files[2], files[3], files[4]}));
    seeds.push_back(FuzzInput(b | 2 << 1, {files[2], files[2], files[2], files[3]}));
    seeds.push_back(FuzzInput(b | 3 << 1, {files[3]}));
    seeds.push_back(FuzzInput(b | 4 << 1, {Bytes(ttt.begin(), ttt.end())}));
    // Number 4 appears twice, with the translation table as text above and in binary here.
    seeds.push_back(FuzzInput(b | 4 << 1, {TranslationBinary({{0, 7, 0x101, 0x103, 33, {33}}}, form)}));
  }
  return seeds;
}

}  // namespace aitool
