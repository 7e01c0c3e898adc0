/*
 * Turns text lists, banks and strings into files, either loose in their editor form or packed into
 * one stream per list and language. The free functions each encode one kind of file, and
 * TextBankSet holds the lists and banks that refer to each other by key. AddTo writes everything
 * it holds, while StreamRecords follows the keys from a list and emits only what a load in one
 * language would read. Lists and banks must be added before either is called, since both work from
 * what is stored at that moment.
 */
#include "text/text_writer.h"

#include <deque>
#include <set>
#include <stdexcept>

namespace texttool {

namespace {

constexpr u32 kNameSize = 64;

// Both 0 and 0xFFFFFFFF mean that there is no key.
bool ValidKey(u32 key) { return key != 0 && key != 0xFFFFFFFFu; }

bool IsBankTag(const std::string& tag) { return tag == ".txg" || tag == ".bra"; }

void PutTag(Bytes& out, const std::string& tag) {
  // The tag always fills four bytes: a shorter one is padded with zeros, a longer one is cut.
  for (size_t i = 0; i < 4; ++i) out.push_back(i < tag.size() ? static_cast<u8>(tag[i]) : 0);
}

// The record the engine picks: the one whose rank among the valid records
// is the language, else the first valid one; -1 when none is valid.
int ChosenRecord(const std::vector<TextBankSet::Language>& languages, i32 language) {
  int first = -1, rank = 0;
  for (size_t i = 0; i < languages.size(); ++i) {
    if (!ValidKey(languages[i].offsetsKey)) continue;
    if (first < 0) first = static_cast<int>(i);
    if (rank == language) return static_cast<int>(i);
    ++rank;
  }
  return first;
}

std::vector<LanguageRecord> RecordsOf(const std::vector<TextBankSet::Language>& languages) {
  std::vector<LanguageRecord> records;
  for (const auto& l : languages) records.push_back({l.offsetsKey, l.stringsKey});
  return records;
}

}  // namespace

Bytes BankListFile(const std::vector<ListEntry>& entries) {
  Bytes out;
  for (const ListEntry& e : entries) {
    bigtool::PutU32(out, e.key);
    PutTag(out, e.tag);
  }
  return out;
}

Bytes BankFile(const std::vector<LanguageRecord>& records, bool binarized, u32 editorOffsetsSize) {
  Bytes out;
  for (const LanguageRecord& r : records) {
    bigtool::PutU32(out, r.offsetsKey);
    bigtool::PutU32(out, r.word1);
    bigtool::PutU32(out, r.stringsKey);
    bigtool::PutU32(out, r.word3);
  }
  if (binarized) bigtool::PutU32(out, editorOffsetsSize);
  return out;
}

Bytes OffsetsFile(const std::vector<u32>& offsets, bool binarized, const std::vector<std::string>& names) {
  Bytes out;
  for (size_t i = 0; i < offsets.size(); ++i) {
    bigtool::PutU32(out, offsets[i]);
    if (binarized) continue;
    std::string name = i < names.size() ? names[i] : "text_" + std::to_string(i);
    // Cuts or zero-fills the name to 63 bytes; the NUL pushed below makes it 64, so each editor
    // entry is 4 + 64 = 68 bytes.
    name.resize(kNameSize - 1);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  return out;
}

Bytes StringsFile(const std::vector<std::string>& strings, std::vector<u32>* offsets) {
  Bytes out;
  if (offsets) offsets->clear();
  for (const std::string& s : strings) {
    // The offset is taken before the string is appended: "ab" and "c" start at 0 and 3. An empty
    // string still takes one byte.
    if (offsets) offsets->push_back(static_cast<u32>(out.size()));
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  return out;
}

u32 TextStreamKey(u32 listKey, i32 language) {
  // Bits 24 to 27 of the list key move to 16 to 19, and its low 16 bits stay. Lists that differ
  // only in the other bits therefore get the same stream key.
  u32 bits = ((listKey >> 8) & 0x000F0000u) | (listKey & 0x0000FFFFu);
  // List 0x12345678 in language 0 gives 0xFD125678. The language part has four bits, so it fits
  // for languages -1 to 14.
  return 0xFD000000u | bits | (static_cast<u32>(language + 1) << 20);
}

void TextBankSet::AddList(u32 key, std::vector<ListEntry> entries) {
  lists_.push_back({key, std::move(entries)});
}

void TextBankSet::AddBank(u32 key, std::vector<Language> languages) {
  banks_.push_back({key, std::move(languages)});
}

// The first list with the key wins, in line with AddTo, which also keeps the first file of a key.
const TextBankSet::List* TextBankSet::FindList(u32 key) const {
  for (const List& l : lists_) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

const TextBankSet::Bank* TextBankSet::FindBank(u32 key) const {
  for (const Bank& b : banks_) {
    if (b.key == key) return &b;
  }
  return nullptr;
}

void TextBankSet::AddTo(bigtool::BigFileBuilder& builder) const {
  // One set covers every kind of file, so a key shared by two banks or languages is added to the
  // builder once, with the data that came first.
  std::set<u32> written;
  auto add = [&](u32 key, Bytes data) {
    if (written.insert(key).second) builder.AddFile(key, std::move(data));
  };
  for (const List& l : lists_) add(l.key, BankListFile(l.entries));
  for (const Bank& b : banks_) {
    add(b.key, BankFile(RecordsOf(b.languages)));
    for (const Language& l : b.languages) {
      // A skipped language still has its record in the bank file written above, so the positions
      // of the records do not change.
      if (!ValidKey(l.offsetsKey)) continue;
      std::vector<u32> offsets;
      Bytes strings = StringsFile(l.strings, &offsets);
      add(l.offsetsKey, OffsetsFile(offsets, false));
      add(l.stringsKey, std::move(strings));
    }
  }
}

std::vector<bigtool::StreamRecord> TextBankSet::StreamRecords(u32 listKey, i32 language,
                                                              u32 universeKey) const {
  // Replays the loader's first-in first-out queue: a list queues its banks,
  // a bank its offsets and strings; a key already loaded is not read again.
  enum Kind { kList, kBank, kOffsets, kStrings };
  struct Request {
    Kind kind;
    u32 key;
    // Points into banks_, which this const method leaves alone, so it stays valid while queued.
    // Null for lists and banks.
    const Language* language;
  };
  std::vector<bigtool::StreamRecord> records;
  // Shared by both runs, so the universe list does not repeat what the first list already loaded.
  std::set<u32> loaded;
  auto run = [&](u32 key) {
    std::deque<Request> queue{{kList, key, nullptr}};
    while (!queue.empty()) {
      Request r = queue.front();
      queue.pop_front();
      // Checked when a request is taken out, not when it is queued, because the same key may be
      // queued twice before its first load.
      if (!ValidKey(r.key) || loaded.count(r.key)) continue;
      switch (r.kind) {
        case kList: {
          const List* list = FindList(r.key);
          if (!list) throw std::runtime_error("text stream: unknown bank list");
          records.push_back({r.key, BankListFile(list->entries)});
          for (const ListEntry& e : list->entries) {
            // Entries with another tag stay in the list record but are not followed.
            if (ValidKey(e.key) && IsBankTag(e.tag)) queue.push_back({kBank, e.key, nullptr});
          }
          break;
        }
        case kBank: {
          const Bank* bank = FindBank(r.key);
          if (!bank) throw std::runtime_error("text stream: unknown bank");
          int chosen = ChosenRecord(bank->languages, language);
          u32 editorSize = 0;
          if (chosen >= 0) {
            const Language& l = bank->languages[static_cast<size_t>(chosen)];
            // The size the offsets file has in its editor form, though the stream holds the short
            // form: 3 strings give 3 * 68 = 204. It stays 0 when no record is valid.
            editorSize = static_cast<u32>(l.strings.size() * (4 + kNameSize));
            queue.push_back({kOffsets, l.offsetsKey, &l});
            queue.push_back({kStrings, l.stringsKey, &l});
          }
          records.push_back({r.key, BankFile(RecordsOf(bank->languages), true, editorSize)});
          break;
        }
        case kOffsets: {
          std::vector<u32> offsets;
          // Run for the offsets only; the returned bytes are dropped.
          StringsFile(r.language->strings, &offsets);
          records.push_back({r.key, OffsetsFile(offsets, true)});
          break;
        }
        case kStrings: {
          Bytes strings = StringsFile(r.language->strings, nullptr);
          // An empty strings file loads as nothing and is not kept.
          if (strings.empty()) {
            records.push_back({r.key, strings});
            // Goes on with the queue and so skips the insert into loaded: a later request for this
            // key writes the empty record again.
            continue;
          }
          records.push_back({r.key, std::move(strings)});
          break;
        }
      }
      loaded.insert(r.key);
    }
  };
  run(listKey);
  // An unknown list or bank throws from here as well, and then no records are returned.
  if (universeKey != 0xFFFFFFFFu) run(universeKey);
  return records;
}

void TextBankSet::AddStream(bigtool::BigFileBuilder& builder, u32 listKey, i32 language, u32 universeKey,
                            bigtool::BlockMode mode) const {
  builder.AddFile(TextStreamKey(listKey, language),
                  bigtool::CompressedStreamFile(bigtool::StreamRecords(StreamRecords(listKey, language, universeKey)),
                                                mode));
}

}  // namespace texttool
