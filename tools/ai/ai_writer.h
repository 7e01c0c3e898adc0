// Writers of the AI files: functions (".ofc"), variables (".ova"), models,
// translation tables (".ttt", text and binarized) and instances, in the
// plain (editor) form or the binarized stream form, little- or big-endian;
// and a node assembler that turns script text into function nodes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace aitool {

using bigtool::Bytes;

struct Form {
  bool stream = false;     // binarized: editor-only fields left out
  bool bigEndian = false;  // every 16- and 32-bit field swapped, 64-bit values reversed whole
};

struct Node {
  i32 value = 0;
  i16 param = 0;
  u8 flags = 0;
  u8 category = 0;
  bool operator==(const Node&) const = default;
};

struct Function {
  u32 sizeLocals = 0;
  std::vector<Node> nodes;
  std::vector<Node> editorNodes;  // plain form only
  Bytes strings;                  // string constants (the loader zeroes the last byte)
  u32 editorRecords = 0;          // 40-byte editor records after the strings, plain form only
};
Bytes FunctionFile(const Function& f, Form form = {});

u32 FloatWord(float f);
// The hash the engine keeps of a variable name: CRC-32 of its 30-byte field.
u32 NameHash(const std::string& name);

// One variable: its elements as words (a vector is 3 words, a message 13, a
// text reference 2, an Int64 2: low word first).
struct Var {
  Var() = default;
  Var(std::string n, i32 t, u32 c = 1, std::vector<u32> d = {}, std::vector<u32> w = {}, u16 f = 0, i64 o = -1,
      std::string text = {})
      : name(std::move(n)), type(t), count(c), dims(std::move(d)), words(std::move(w)), flags(f), offset(o),
        comment(std::move(text)) {}
  std::string name;  // up to 30 bytes, zero-padded
  i32 type = 33;
  u32 count = 1;            // element count with the dimension bits (30-31)
  std::vector<u32> dims;    // dimension words (when count is not 1)
  std::vector<u32> words;   // element words; missing ones are 0
  u16 flags = 0;
  i64 offset = -1;          // -1: right after the previous variable
  std::string comment;      // editor text (plain form)
};

// Element words of a value type.
u32 TypeWords(i32 type);
// Bytes a variable takes in the value buffer.
u32 VarSize(const Var& v);

struct Vars {
  u32 header = 0;
  std::vector<Var> vars;
  u32 tracks[5] = {0, 0, 0, 0, 0};
  std::vector<u32> reflexes;  // written with their count when not empty
  bool reflexCount = false;   // writes R = 0 when reflexes is empty
  i64 valueSize = -1;         // -1: the sum of the variables' sizes
  i64 nameCount = -1;         // -1: one name per variable
};
Bytes VarsFile(const Vars& v, Form form = {});

struct ModelEntry {
  u32 key;
  std::string ext;  // four characters: ".ova", ".ofc", ".ttt" (any case)
};
Bytes ModelFile(const std::vector<ModelEntry>& entries, Form form = {});

struct DynFunction {
  i32 index = 0;
  i32 id = 0;
  u32 modelKey = 0;
  u32 fileKey = 0;
  i32 returnType = 0;
  std::vector<i32> params;
};
// Text form: "Version #<version>" then one block per function.
std::string TranslationText(const std::vector<DynFunction>& functions, int version = 1);
Bytes TranslationBinary(const std::vector<DynFunction>& functions, Form form = {});

Bytes InstanceFile(u32 modelKey, u32 varsKey, Form form = {});

// The node assembler. One node per line; "#" starts a comment; "name:"
// labels the next node.
//   const int 5 | const float 2.5 | const string "text" | const <type> <value>
//   kw <id> [label]         keyword (a label gives the jump distance)
//   func <id>               library function
//   field <id>              field
//   local <type> <offset>   local variable  (array1/array2/array3 <type> <offset>: local arrays)
//   var <type> <offset>     instance variable (ivar1/ivar2/ivar3 <type> <offset>: instance arrays)
//   text <bank key> <index> text reference
//   list <offset>           local list
//   event <type>            event-track value
//   call <id> | args-end | body <id> | body-end
//   node <category> <param> <value>
//   end
// Numbers are decimal or 0x-hexadecimal. Returns false with *error set on a
// bad line.
bool Assemble(const std::string& text, Function* out, std::string* error);

// Inputs of the AI loaders' fuzz harness: a flags byte (bit 0 big-endian,
// bits 1-3 the loader of the first file), then files as {u32 length, bytes},
// file i under key 0x100 + i.
Bytes FuzzInput(u8 flags, const std::vector<Bytes>& files);
// Seeds of every kind: an instance with its model, variables, functions and
// translation table in both byte orders, and each file alone.
std::vector<Bytes> FuzzSeeds();

}  // namespace aitool
