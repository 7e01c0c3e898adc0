// libFuzzer target: the menu XML reader parses a document, then every
// element is walked and its tag name and text read.
#include <string>

#include "menu/mnu/mnu_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  std::string doc(reinterpret_cast<const char*>(data), size);
  MNU_CXml xml;
  if (!xml.Parse(doc.c_str())) return 0;
  if (!xml.FindElement(nullptr)) return 0;
  size_t seen = 0;
  // Depth-first: read the next child of the current element, enter it; when
  // an element has no more children, leave it.
  for (;;) {
    if (xml.FindChild(nullptr)) {
      seen += xml.GetChildTagName().size() + xml.GetChildText().size();
      xml.EnterChild();
      seen += xml.GetTagName().size();
    } else if (!xml.LeaveElement()) {
      break;
    }
  }
  return seen == static_cast<size_t>(-1) ? 1 : 0;
}
