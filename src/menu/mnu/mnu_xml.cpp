/*
 * Indexes a document and walks the result. Parse resets the walk and lets ParseElement recurse
 * from the root, turning elements into records of text positions and links, with ScanToken and
 * FindFrom doing the reading. Record 0 stands above the root, so index 0 also means "none" for the
 * current element and child. Names and texts are not stored but cut from m_Doc on request, so the
 * records are valid only for the document they were made from.
 */
#include "menu/mnu/mnu_xml.h"

#include <cstring>

#include "platform/crt.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// strchr also finds the terminating zero, so '\0' has to be ruled out first.
bool IsSpecial(char c) { return c != '\0' && std::strchr("<>=\\/?!", c) != nullptr; }

}  // namespace

// Parsing null creates record 0, which the walking methods read without checking the table's size.
MNU_CXml::MNU_CXml() { Parse(nullptr); }

// Skips blanks, then reads a quoted string, one special character or a word; first and last are
// inclusive and next is where to go on. From position 0, "ab>" gives first 0, last 1, next 2.
bool MNU_CXml::ScanToken(i32 pos, Token* token) const {
  const i32 len = static_cast<i32>(m_Doc.size());
  while (pos < len && IsBlank(m_Doc[pos])) ++pos;
  if (pos >= len) return false;
  const char c = m_Doc[pos];
  if (c == '"') {
    i32 close = FindFrom(pos + 1, "\"");
    if (close < 0) return false;
    *token = {pos + 1, close - 1, true, close + 1};
    return true;
  }
  if (IsSpecial(c)) {
    *token = {pos, pos, false, pos + 1};
    return true;
  }
  i32 end = pos;
  while (end < len && !IsBlank(m_Doc[end]) && !IsSpecial(m_Doc[end])) ++end;
  if (end >= len) return false;  // the word runs into the end of the document
  *token = {pos, end - 1, false, end};
  return true;
}

i32 MNU_CXml::FindFrom(i32 pos, const char* what) const {
  if (pos < 0 || pos > static_cast<i32>(m_Doc.size())) return -1;
  size_t at = m_Doc.find(what, static_cast<size_t>(pos));
  return at == std::string::npos ? -1 : static_cast<i32>(at);
}

void MNU_CXml::SetError(const char* fmt, const std::string& name) {
  char text[kMaxErrorLength + 1];
  plat::Format(text, sizeof(text), fmt, name.c_str());
  m_Error = text;
}

i32 MNU_CXml::NewRecord() {
  if (m_NextFree >= static_cast<i32>(m_Elements.size())) {
    // Grows by half, 8 records to 12, or by one where half rounds to nothing. Resizing may move
    // the records, so ParseElement holds indexes and not references.
    size_t grown = m_Elements.size() + m_Elements.size() / 2;
    m_Elements.resize(grown > m_Elements.size() ? grown : m_Elements.size() + 1);
  }
  return m_NextFree++;
}

// Returns the new record's index, 0 when the next tag is an end tag, or -1 after an error. The
// search starts at the parent's endTagStart, which moves to each "<" found, so the parent then
// finds its own end tag there.
i32 MNU_CXml::ParseElement(i32 parent, i32 depth) {
  i32 self = NewRecord();
  // Records given back are used again, so old links must be cleared.
  m_Elements[self] = {};
  m_Elements[self].parent = parent;
  i32 scan = m_Elements[parent].endTagStart;
  i32 nameFirst = 0;
  i32 nameLast = -1;
  for (;;) {
    i32 open = FindFrom(scan, "<");
    if (open < 0) {
      --m_NextFree;
      SetError("Element tag not found", {});
      return -1;
    }
    m_Elements[self].startTagStart = open;
    m_Elements[parent].endTagStart = open;
    Token t;
    if (!ScanToken(open + 1, &t)) {
      --m_NextFree;
      SetError("Abrupt end within tag", {});
      return -1;
    }
    if (t.quoted) {
      --m_NextFree;
      SetError("Tag starts with quote", {});
      return -1;
    }
    const char c = m_Doc[t.first];
    const char* terminator = nullptr;
    if (c == '?') {
      terminator = "?>";
    } else if (c == '!') {
      char after = t.first + 1 < static_cast<i32>(m_Doc.size()) ? m_Doc[t.first + 1] : '\0';
      terminator = after == '[' ? "]]>" : after == '-' ? "-->" : ">";
    } else if (c == '/') {
      // This end tag belongs to the parent, which reads it itself; the unused record is given
      // back.
      --m_NextFree;
      return 0;
    }
    if (terminator != nullptr) {
      i32 end = FindFrom(t.first + 1, terminator);
      if (end < 0) {
        --m_NextFree;
        SetError("End of tag not found", {});
        return -1;
      }
      scan = end;
      continue;
    }
    nameFirst = t.first;
    nameLast = t.last;
    i32 close = FindFrom(t.next, ">");
    if (close < 0) {
      --m_NextFree;
      SetError("End of tag not found", {});
      return -1;
    }
    m_Elements[self].startTagEnd = close;
    break;
  }
  const std::string name = m_Doc.substr(nameFirst, nameLast - nameFirst + 1);
  if (depth >= kMaxDepth) {
    // Deeper documents would exhaust the stack of this recursive parse.
    --m_NextFree;
    SetError("Element %s nested too deep", name);
    return -1;
  }
  const i32 startTagEnd = m_Elements[self].startTagEnd;
  // An empty-element tag ends where it starts: for "<a/>" both startTagEnd and endTagEnd are 3,
  // the equality Text tests for.
  if (m_Doc[startTagEnd - 1] == '/') {
    m_Elements[self].endTagStart = startTagEnd - 1;
    m_Elements[self].endTagEnd = startTagEnd;
  } else {
    m_Elements[self].endTagStart = startTagEnd + 1;
    i32 previous = 0;
    for (;;) {
      i32 child = ParseElement(self, depth + 1);
      if (child < 0) {
        // Going back to self frees the whole subtree.
        m_NextFree = self;
        return -1;
      }
      if (child == 0) break;
      if (previous == 0) {
        m_Elements[self].firstChild = child;
      } else {
        m_Elements[previous].nextSibling = child;
      }
      previous = child;
      m_Elements[self].endTagStart = m_Elements[child].endTagEnd + 1;
    }
    i32 open = FindFrom(m_Elements[self].endTagStart, "<");
    if (open < 0) {
      m_NextFree = self;
      SetError("End tag of %s element not found", name);
      return -1;
    }
    Token t;
    if (!ScanToken(open + 1, &t) || t.quoted || m_Doc[t.first] != '/') {
      m_NextFree = self;
      SetError("Expecting end tag of element %s", name);
      return -1;
    }
    Token n;
    if (!ScanToken(t.next, &n) || n.last - n.first + 1 != static_cast<i32>(name.size()) ||
        m_Doc.compare(n.first, name.size(), name) != 0) {
      m_NextFree = self;
      SetError("End tag does not correspond to %s", name);
      return -1;
    }
    i32 pos = n.next;
    for (;;) {
      Token g;
      if (!ScanToken(pos, &g)) {
        m_NextFree = self;
        SetError("End tag not completed for element %s", name);
        return -1;
      }
      if (!g.quoted && m_Doc[g.first] == '>') {
        m_Elements[self].endTagStart = open;
        m_Elements[self].endTagEnd = g.first;
        break;
      }
      pos = g.next;
    }
  }
  i32 following = FindFrom(m_Elements[self].endTagEnd, "<");
  m_Elements[self].following = following < 0 ? static_cast<i32>(m_Doc.size()) : following;
  return self;
}

bool MNU_CXml::Parse(const char* szDoc) {
  m_Doc = szDoc != nullptr ? szDoc : "";
  m_Current = 0;
  m_Child = 0;
  m_Level = 0;
  m_NextFree = 1;
  // Starts from one record per 64 characters plus 8, so 640 characters get 18; the table never
  // shrinks, and NewRecord adds more when needed.
  size_t wanted = m_Doc.size() / 64 + 8;
  if (m_Elements.size() < wanted) m_Elements.resize(wanted);
  m_Elements[0] = {};
  if (m_Doc.empty()) return false;
  i32 root = ParseElement(0, 0);
  if (root <= 0) {
    m_Elements[0] = {};
    m_NextFree = 1;
    return false;
  }
  // Parsing used the endTagStart of record 0 as its scan position; from here on only the link to
  // the root counts.
  m_Elements[0] = {};
  m_Elements[0].firstChild = root;
  return true;
}

bool MNU_CXml::NameIs(i32 record, const char* szName) const {
  if (szName == nullptr || szName[0] == '\0') return true;
  if (record <= 0) return false;
  Token t;
  if (!ScanToken(m_Elements[record].startTagStart + 1, &t)) return false;
  size_t n = std::strlen(szName);
  return static_cast<size_t>(t.last - t.first + 1) == n && m_Doc.compare(t.first, n, szName) == 0;
}

std::string MNU_CXml::TagName(i32 record) const {
  if (record <= 0) return {};
  Token t;
  if (!ScanToken(m_Elements[record].startTagStart + 1, &t)) return {};
  return m_Doc.substr(t.first, t.last - t.first + 1);
}

// A failed search leaves the current element in place; a hit drops the child, which belonged to
// the former element.
bool MNU_CXml::FindElement(const char* szName) {
  i32 r = m_Current == 0 ? m_Elements[0].firstChild : m_Elements[m_Current].nextSibling;
  for (; r != 0; r = m_Elements[r].nextSibling) {
    if (NameIs(r, szName)) {
      m_Current = r;
      m_Child = 0;
      return true;
    }
  }
  return false;
}

// Picks the root first when no element is current. The search goes on after the current child, so
// repeated calls with one name visit each match in turn; a failed call keeps the last match.
bool MNU_CXml::FindChild(const char* szName) {
  if (m_Current == 0 && !FindElement(nullptr)) return false;
  i32 r = m_Child == 0 ? m_Elements[m_Current].firstChild : m_Elements[m_Child].nextSibling;
  for (; r != 0; r = m_Elements[r].nextSibling) {
    if (NameIs(r, szName)) {
      m_Child = r;
      return true;
    }
  }
  return false;
}

bool MNU_CXml::EnterChild() {
  if (m_Child == 0 && !FindChild(nullptr)) return false;
  m_Current = m_Child;
  m_Child = 0;
  ++m_Level;
  return true;
}

// The root's parent is record 0, so the root cannot be left. The element left becomes the current
// child, so the next FindChild goes on with its following siblings.
bool MNU_CXml::LeaveElement() {
  if (m_Current == 0 || m_Elements[m_Current].parent == 0) return false;
  m_Child = m_Current;
  m_Current = m_Elements[m_Current].parent;
  --m_Level;
  return true;
}

std::string MNU_CXml::GetTagName() const { return TagName(m_Current); }
std::string MNU_CXml::GetChildTagName() const { return TagName(m_Child); }
std::string MNU_CXml::GetChildText() const { return m_Child == 0 ? std::string() : Text(m_Child); }

std::string MNU_CXml::Text(i32 record) const {
  const Record& r = m_Elements[record];
  if (r.firstChild != 0 || r.endTagEnd == r.startTagEnd) return {};
  const i32 begin = r.startTagEnd + 1;
  const i32 end = r.endTagStart;  // the "<" of the end tag
  Token t;
  // A CDATA section with only blanks before it is returned without replacing entities. Its opening
  // takes 9 characters and "]]>" takes 3, hence the offset 9 and the least length 12.
  if (ScanToken(begin, &t) && !t.quoted && t.first < end && m_Doc[t.first] == '<' &&
      m_Doc.compare(t.first + 1, 8, "![CDATA[") == 0 && end - t.first >= 12) {
    i32 close = FindFrom(t.first + 9, "]]>");
    if (close >= 0 && close + 3 <= end) return m_Doc.substr(t.first + 9, close - (t.first + 9));
  }
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string text;
  text.reserve(end > begin ? end - begin : 0);
  // One pass that does not reread its output: "&amp;lt;" gives "&lt;", not "<". Entities other
  // than the five are copied as they are.
  for (i32 i = begin; i < end;) {
    if (m_Doc[i] == '&') {
      bool replaced = false;
      for (const auto& e : kEntities) {
        i32 n = static_cast<i32>(std::strlen(e.entity));
        if (i + n <= end && m_Doc.compare(i, n, e.entity) == 0) {
          text += e.c;
          i += n;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    text += m_Doc[i++];
  }
  return text;
}
