// Writer of text-bank files: bank lists, banks, offsets and strings files,
// and the per-language speed-mode streams that a text load reads.
//
// Bank list: 8-byte entries {u32 bank key, four-character tag ".txg" or
// ".bra"}. Bank: 16-byte language records {u32 offsets key, u32, u32 strings
// key, u32}; in the binarized stream one more u32, the editor size of the
// offsets file. Offsets: per string a u32 offset and, in the editor form, a
// 64-byte name. Strings: the NUL-terminated strings one after the other.
#pragma once
#include <string>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace texttool {

using bigtool::Bytes;

struct ListEntry {
  u32 key;
  std::string tag = ".txg";  // four characters
};

struct LanguageRecord {
  u32 offsetsKey;  // 0 or 0xFFFFFFFF: a record that names no language
  u32 stringsKey;
  u32 word1 = 0;
  u32 word3 = 0;
};

Bytes BankListFile(const std::vector<ListEntry>& entries);
// With binarized, the file ends with editorOffsetsSize.
Bytes BankFile(const std::vector<LanguageRecord>& records, bool binarized = false,
               u32 editorOffsetsSize = 0);
// Editor form: each offset followed by its 64-byte name (names[i], or
// "text_<i>" when names has no entry i); binarized: offsets alone.
Bytes OffsetsFile(const std::vector<u32>& offsets, bool binarized,
                  const std::vector<std::string>& names = {});
// The strings one after the other, each NUL-terminated; *offsets receives
// where each starts.
Bytes StringsFile(const std::vector<std::string>& strings, std::vector<u32>* offsets);

// The stream key of the text load of a list in a language.
u32 TextStreamKey(u32 listKey, i32 language);

// A set of bank lists and banks with their texts per language.
class TextBankSet {
 public:
  struct Language {
    u32 offsetsKey;  // 0 or 0xFFFFFFFF: a record the engine skips
    u32 stringsKey;
    std::vector<std::string> strings;
  };

  void AddList(u32 key, std::vector<ListEntry> entries);
  void AddBank(u32 key, std::vector<Language> languages);

  // Every list, bank, offsets and strings file in its plain (editor) form.
  void AddTo(bigtool::BigFileBuilder& builder) const;
  // The records, in the order the engine reads them, of the stream of a
  // text load of listKey in a language, starting with nothing loaded: the
  // list and what it names, then the universe list (unless -1) and what it
  // names that is not loaded yet.
  std::vector<bigtool::StreamRecord> StreamRecords(u32 listKey, i32 language, u32 universeKey) const;
  // Adds that stream as the stream file of its key.
  void AddStream(bigtool::BigFileBuilder& builder, u32 listKey, i32 language, u32 universeKey,
                 bigtool::BlockMode mode = bigtool::BlockMode::kBest) const;

 private:
  struct List {
    u32 key;
    std::vector<ListEntry> entries;
  };
  struct Bank {
    u32 key;
    std::vector<Language> languages;
  };
  const List* FindList(u32 key) const;
  const Bank* FindBank(u32 key) const;

  std::vector<List> lists_;
  std::vector<Bank> banks_;
};

}  // namespace texttool
