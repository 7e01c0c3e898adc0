// libFuzzer target: a message-box text and a countdown format of any bytes
// (as the local settings give them) expanded with arguments and formatted
// with integers, into buffers of every small size; checks the bounds.
#include <algorithm>
#include <cstring>
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // The first line is the text, the rest the three arguments and the values.
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\n');
  const std::string text = all.substr(0, cut).c_str();  // up to a NUL, as the settings keep it
  const std::string rest = cut == std::string::npos ? std::string() : all.substr(cut + 1);

  PCMenuManager manager;
  for (size_t i = 0; i < 3; ++i) {
    const size_t from = std::min(rest.size(), i * 200);
    manager.SetMessageArg(static_cast<i32>(i), rest.substr(from, 300).c_str());
  }
  std::string out;
  manager.ExpandMessageArgs(text.c_str(), out);
  if (out.size() > PCMenuManager::MAX_MESSAGE - 1) __builtin_trap();

  i32 values[3] = {};
  std::memcpy(values, rest.data(), rest.size() < sizeof(values) ? rest.size() : sizeof(values));
  for (u32 bytes : {1u, 2u, 7u, 64u, 256u}) {
    char buffer[257];
    std::memset(buffer, 0x5A, sizeof(buffer));
    PCMenu_FormatInts(buffer, bytes, text.c_str(), values, static_cast<i32>(rest.size() % 4));
    if (std::strlen(buffer) >= bytes || buffer[bytes] != 0x5A) __builtin_trap();
  }
  return 0;
}
