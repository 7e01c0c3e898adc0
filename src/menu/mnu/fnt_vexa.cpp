#include "menu/mnu/fnt_vexa.h"

#include "menu/mnu/mnu_visitor.h"

void FNT_CExternalFont::Accept(MNU_CVisitor* v) { v->VisitExternalFont(this); }
