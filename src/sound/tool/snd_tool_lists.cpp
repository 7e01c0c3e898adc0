/*
 * Resets channel value lists while holding the tool lock; both functions accept a null list and
 * leave a null array with count 0, but only the freeing one releases the memory first.
 */
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_tool.h"

namespace {
constexpr const char* kSourceFile = "Extern\\Koru\\engine\\common\\src\\ToolArch\\sndxdtool";
}

extern "C" {

void SND_fn_vClearChannelListTool(SND_tdst_ChannelValueList* list) {
  EnterCriticalSectionTool_();
  MouchardThreadTool(kSourceFile, __LINE__);
  if (list) {
    list->a_rValues = nullptr;
    list->ul_Count = 0;
  }
  QuitCriticalSectionTool();
}

void SND_fn_vFreeChannelListTool(SND_tdst_ChannelValueList* list) {
  EnterCriticalSectionTool_();
  MouchardThreadTool(kSourceFile, __LINE__);
  if (list) {
    SND_fn_vFreeSnd(list->a_rValues);
    list->a_rValues = nullptr;
    list->ul_Count = 0;
  }
  QuitCriticalSectionTool();
}

}  // extern "C"
