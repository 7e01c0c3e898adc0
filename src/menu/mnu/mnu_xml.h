// The menu library's small XML reader. A whole 8-bit document is indexed in
// one pass into a flat table of element records (positions in the text and
// parent, first-child and next-sibling links); the user then walks the tree
// with a current element and a current child and reads tag names and
// element texts. Attributes are never read; processing instructions,
// comments, CDATA sections and declarations between elements are skipped.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

class MNU_CXml {
 public:
  // Deepest nesting of elements that a document may have.
  static constexpr i32 kMaxDepth = 256;
  // Longest error text kept (characters).
  static constexpr size_t kMaxErrorLength = 299;

  MNU_CXml();

  // Replaces the document (null gives an empty one) and indexes it. True
  // when the document is not empty and its root element parsed.
  bool Parse(const char* szDoc);

  // Among the siblings after the current element (from the root when there
  // is none), the first named szName (any when null or empty) becomes the
  // current element, with no current child.
  bool FindElement(const char* szName);
  // Among the current element's children after the current child, the first
  // named szName (any when null or empty) becomes the current child.
  bool FindChild(const char* szName);
  // The current child (the next one when there is none) becomes the
  // current element.
  bool EnterChild();
  // The parent of the current element becomes the current element, and the
  // element left the current child.
  bool LeaveElement();

  std::string GetTagName() const;
  std::string GetChildTagName() const;
  std::string GetChildText() const;

  const std::string& GetError() const { return m_Error; }
  i32 GetLevel() const { return m_Level; }

 private:
  struct Record {
    i32 startTagStart;
    i32 startTagEnd;
    i32 endTagStart;  // the scan position while the element is parsed
    i32 endTagEnd;
    i32 following;
    i32 parent;
    i32 firstChild;
    i32 nextSibling;
  };

  struct Token {
    i32 first;
    i32 last;
    bool quoted;
    i32 next;
  };

  bool ScanToken(i32 pos, Token* token) const;
  i32 FindFrom(i32 pos, const char* what) const;
  i32 ParseElement(i32 parent, i32 depth);
  void SetError(const char* fmt, const std::string& name);
  bool NameIs(i32 record, const char* szName) const;
  std::string TagName(i32 record) const;
  std::string Text(i32 record) const;
  i32 NewRecord();

  std::string m_Doc;
  std::string m_Error;
  i32 m_Level = 0;
  std::vector<Record> m_Elements;
  i32 m_Current = 0;
  i32 m_Child = 0;
  i32 m_NextFree = 1;
};
