// The bigfile reader ("Tarvek.BF").
#pragma once
#include "platform/types.h"

void BIG_SetLinkVariant(i32 index);
void BIG_Open(const char* path);
void BIG_Close();
void BIG_InitStreaming();
void BIG_FreeTmpBuffers();
// The key of the first world, held in the header of the open bigfile.
u32 BIG_FirstWorldKey();
