// Least form until the menu library lands: no pages.
#include "menu/mnu/menu_system.h"

void MNU_CPageStack::Update(float) {}

MNU_CMenuSystemVexa::MNU_CMenuSystemVexa() {}
MNU_CMenuSystemVexa::~MNU_CMenuSystemVexa() {}
void MNU_CMenuSystemVexa::Shutdown() {}
MNU_CPageStack* MNU_CMenuSystemVexa::GetPageStack() { return &m_PageStack; }

// Used by the input devices: no page is ever shown, so nothing is sent.
void MNU_CPageStack::OnKeyDown(const MNU_tdst_KeyEvent&) {}
void MNU_CPageStack::OnKeyUp(const MNU_tdst_KeyEvent&) {}
void MNU_CPageStack::OnMouseDown(const MNU_tdst_MouseButtonEvent&) {}
void MNU_CPageStack::OnMouseUp(const MNU_tdst_MouseButtonEvent&) {}
void MNU_CPageStack::OnMouseDoubleClick(const MNU_tdst_MouseButtonEvent&) {}
void MNU_CPageStack::OnMouseMove(const MNU_tdst_MouseMoveEvent&) {}
void MNU_CPageStack::SetMousePosition(u32) {}
u32 MNU_CMenuSystemVexa::GetShownPageCount() { return 0; }
u8 MNU_CMenuSystemVexa::IsInputLocked() { return 0; }
