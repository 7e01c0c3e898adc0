#include "menu/mnu/mnu_page.h"

#include "menu/mnu/mnu_visitor.h"

void MNU_CPage::Accept(MNU_CVisitor* v) { v->VisitPage(this); }
