// The list widget: a scrolling column of rows, each an instance of one item
// template, with optional scroll buttons before and after the rows.
#pragma once
#include <string>
#include <vector>

#include "menu/mnu/mnu_area.h"

class MNU_CMaterial;

class MNU_CList : public MNU_CWidget {
 public:
  // Parts under a point: none, the header, the footer, or an item index.
  enum : i32 { PART_NONE = -1, PART_HEADER = -2, PART_FOOTER = -3 };
  // Flags.
  static constexpr u8 F_INPUT = 0x01;
  // Lets the current row take its selected look; without it, F_SHOWALWAYS has no effect.
  static constexpr u8 F_SHOWSELECTION = 0x02;
  // Shows the selection even while the list lacks the focus.
  static constexpr u8 F_SHOWALWAYS = 0x04;
  // Keeps the current row in the middle of the window where the ends of the list allow it.
  static constexpr u8 F_CENTERED = 0x08;
  // Run-time state rather than an option: OnStateChanged sets and clears it.
  static constexpr u8 F_FOCUS = 0x10;

  struct Cell {
    MNU_CString text;
    // Null means that this cell overrides no material.
    MNU_CMaterial* material = nullptr;
  };
  struct Item {
    MNU_CString label;
    i32 value = 0;
    // Indexed by the result of GetColumnIndex; empty until SetCellText first writes to the item.
    std::vector<Cell> m_Columns;
  };
  // Result of ComputeMetrics. The first item is also its input on the next call, which is how the
  // window keeps its place.
  struct Metrics {
    i32 m_iDrawCount = 0;
    i32 m_iFirstItem = 0;
  };

  MNU_CList(bool bCentered, bool bShowSelection, bool bShowAlways);
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_LIST; }
  void GetRect(MNU_CRect* pRect) override;
  bool OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& event) override;
  bool OnMouseLeave(MNU_CElement* pElement) override;
  void OnStateChanged(MNU_CElement* pElement) override;
  void GetHotSpot(MNU_CPoint* pPoint) override;

  i32 AddItem(const MNU_CString& label, i32 value);
  void Clear();
  i32 GetColumnIndex(const char* szElementName);
  void SetCellText(i32 iItemIndex, i32 iColumnIndex, const MNU_CString& text);
  void SetItemLabel(i32 iItemIndex, i32 iColumnIndex, const char16_t* szLabel);

  bool Previous();
  bool Next();
  bool First();
  bool Last();
  bool AtLast() const;

  i32 GetItemAt(MNU_CPoint point);
  i32 GetPartAt(MNU_CPoint point);
  void ComputeMetrics();

  // A null target means that the part is absent: it is neither drawn nor hit.
  MNU_CLink m_ItemLink, m_HeaderLink, m_FooterLink;
  // Rows the list has room for, which may exceed the number of items. At 0 no row is drawn.
  i32 m_iButtonCount = 0;
  // -1 while the list is empty, otherwise an index into m_Items.
  i32 m_iCurrentItem = -1;
  // Holds an item index or a negative PART value, so the two ranges cannot collide.
  i32 m_iPressedPart = PART_NONE;
  i32 m_iOverPart = PART_NONE;
  i32 m_iPlacement = 0;  // 0 Top and Bottom, 1 Left and Right
  std::vector<Item> m_Items;
  std::vector<std::string> m_ColumnNames;
  u8 m_Flags;
  // Valid only after ComputeMetrics, and as old as its latest call.
  MNU_CRect m_HeaderRect, m_ItemsRect, m_FooterRect;
  Metrics m_metrics;
  i32 m_iDrawnItem = 0;

 private:
  void Center(MNU_CRect* pPart);
  void Advance(MNU_CPoint* pPos, const MNU_CRect& r);
  void SetPartState(MNU_CArea* pTemplate, i32 state);
  void DrawPart(MNU_CArea* pTemplate, const MNU_CRect& r, i32 state);
  void DrawItem(i32 n, i32 row, MNU_CPoint at);
  bool ChangedBy(MNU_CElement* pElement, bool changed);
};
