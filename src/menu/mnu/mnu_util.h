// The tag-type tables that name every enumeration of the library, and the
// lookups and page helpers built on them.
#pragma once
#include <vector>

#include "platform/types.h"

class MNU_CArea;
class MNU_CElement;
class MNU_CFocusable;
class MNU_CMaterial;
class MNU_CPackage;
class MNU_CPage;

using MNU_CPackageList = std::vector<MNU_CPackage*>;

// Tag tables.
enum : i32 {
  MNU_TAG_TEMPLATE = 0,
  MNU_TAG_INTERPOLATION = 1,
  MNU_TAG_INSTANCE = 2,
  MNU_TAG_ALIGNMENT = 3,
  MNU_TAG_DIRECTION = 4,
  MNU_TAG_FOCUSABLE_STATE = 5,
  MNU_TAG_CHECKABLE_STATE = 6,
  MNU_TAG_ACTION = 7,
  MNU_TAG_FONT = 8,
  MNU_TAG_HEADERFOOTER = 9,
  MNU_TAG_ORIENTATION = 10,
};

class MNU_CUtil {
 public:
  static constexpr i32 NB_TAG_TYPES = 11;
  static constexpr i32 MAX_TYPES = 15;
  static const i32 m_nbTypes[NB_TAG_TYPES];

  // Null after a report when the table or the index is out of range.
  static const char* GetTypeName(i32 eTagType, i32 eType);
  // Case-insensitive; -1 after a report when no name matches.
  static i32 GetTypeFromName(i32 eTagType, const char* szName);

  static bool IsFocusable(const MNU_CElement* pElement);
  static bool IsRadioButton(const MNU_CElement* pElement);
  static bool IsRectState(i32 eType);

  // Lookups: templates, elements and materials without regard to case,
  // packages exactly.
  static MNU_CElement* FindElement(const MNU_CArea* pPage, const char* szName);
  static MNU_CArea* FindPage(const MNU_CPackage* pPackage, const char* szName);
  static MNU_CMaterial* FindMaterial(const MNU_CPackage* pPackage, const char* szName);
  static MNU_CPackage* FindPackage(const MNU_CPackageList& packages, const char* szName);

  // Turns every focusable element's neighbour names into elements.
  static void SolveNeighbors(MNU_CArea* pPage);
  // Gives the focus to the page's default (else first) enabled element.
  static MNU_CFocusable* InitPageFocus(MNU_CPage* pPage);
};
