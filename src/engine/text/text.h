// Text banks.
#pragma once

void TEXT_InitLanguage();
void TEXT_Close();
