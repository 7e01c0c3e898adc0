// The value copies of the type table.
#include <cstring>

#include "ai/interp/ai_handlers.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"

void AI_CopyWord(const void* source, void* destination) { std::memmove(destination, source, 4); }

void AI_CopyPair(const void* source, void* destination) { std::memmove(destination, source, 8); }

void AI_CopyTriple(const void* source, void* destination) { std::memmove(destination, source, 12); }

// Codes 1 and 2 stand for the objects in actor slots 0 and 1.
void AI_CopyGameObject(const void* source, void* destination) {
  u32 word;
  std::memcpy(&word, source, 4);
  if (word == 1) word = plat::PtrToWord(OBJ_gpst_MainActor);
  else if (word == 2) word = plat::PtrToWord(OBJ_gpst_SpecialActor);
  std::memcpy(destination, &word, 4);
}

void AI_CopyMessage(const void* source, void* destination) { std::memmove(destination, source, 52); }
