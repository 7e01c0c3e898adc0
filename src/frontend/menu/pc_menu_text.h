// Texts between the local settings and the menu pages: the settings give
// UTF-16 strings, the widget access functions take wide strings.
#pragma once
#include <string>

std::wstring PCMenu_Wide(const char16_t* wszText);
