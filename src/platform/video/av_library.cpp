/*
 * Opens four shared libraries with dlopen and fills one table of function pointers from the
 * header's list. One failed library or lookup fails the whole load, so callers get a complete
 * table or null.
 */
#include "platform/video/av_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace plat::av {

namespace {

// The libraries by the major versions the headers were built against, so
// the entry points loaded have the signatures compiled here.
std::string SoName(const char* stem, int major) {
  return std::string("lib") + stem + ".so." + std::to_string(major);
}

struct Libraries {
  void* avutil = nullptr;
  void* swscale = nullptr;
  void* avcodec = nullptr;
  void* avformat = nullptr;
};

bool Open(void** handle, const char* stem, int major) {
  const std::string name = SoName(stem, major);
  *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (*handle) return true;
  // Reading dlerror also clears it, so the message is fetched once and kept for both the test and
  // the print.
  const char* why = dlerror();
  std::fprintf(stderr, "[Error] Movies cannot play: %s\n", why ? why : name.c_str());
  return false;
}

bool LoadAll(Api* api) {
  Libraries libs;
  if (!Open(&libs.avutil, "avutil", LIBAVUTIL_VERSION_MAJOR) ||
      !Open(&libs.swscale, "swscale", LIBSWSCALE_VERSION_MAJOR) ||
      !Open(&libs.avcodec, "avcodec", LIBAVCODEC_VERSION_MAJOR) ||
      !Open(&libs.avformat, "avformat", LIBAVFORMAT_VERSION_MAJOR))
    return false;
// The list's first column must name a member of Libraries, as it picks the handle; a failed lookup
// returns from LoadAll itself.
#define PLAT_AV_LOOKUP(lib, name)                                                       \
  api->name = reinterpret_cast<decltype(&::name)>(dlsym(libs.lib, #name));              \
  if (!api->name) {                                                                     \
    std::fprintf(stderr, "[Error] Movies cannot play: lib%s has no %s\n", #lib, #name); \
    return false;                                                                       \
  }
  PLAT_AV_FUNCTIONS(PLAT_AV_LOOKUP)
#undef PLAT_AV_LOOKUP
  return true;
}

}  // namespace

const Api* Load() {
  static Api api;
  // The first call's result is kept, failure included: later calls return null without trying the
  // libraries again.
  static const bool loaded = LoadAll(&api);
  return loaded ? &api : nullptr;
}

}  // namespace plat::av
