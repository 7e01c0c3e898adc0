// Least form until text banks land.
#include "engine/text/text.h"

void TEXT_InitLanguage() {}
void TEXT_Close() {}
