// Lights as game objects see them: the per-key shared lighting records.
#pragma once
#include "platform/types.h"

// A shared lighting record: {u32 key, data loaded for the key, u16 count}.
struct LIGHT_tdst_SharedRecord;

// The shared record of a key from the global list; a found record gains a
// reference when bAddRef is set.
LIGHT_tdst_SharedRecord* LIGHT_GetSharedRecord(u32 key, bool bCreate, bool bAddRef, bool bNoLoad);
