// libFuzzer target: a menu package document read by the engine's load
// visitor into a package; every page read is then pushed, updated for a
// bounded number of frames, drawn (into a counting driver) and popped.
#include <string>

#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_vexa.h"

namespace {

u32 g_quads = 0;
i32 Count(float, float, float, float, float, float, float, float, u32, u32, u32, u32, float, u32, gpu::Texture*) {
  ++g_quads;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static MNU_CMenuSystemVexa* system = [] {
    MNU_SetAssertHook([](const char*, const char*, i32) {});
    MNU_gst_HostDriver = {&Count, [] { return 640u; }, [] { return 480u; }};
    return new MNU_CMenuSystemVexa;
  }();
  const std::string doc(reinterpret_cast<const char*>(data), size);
  auto* package = new MNU_CPackageVexa("Fuzz");
  MNU_CLoadVisitor* visitor = MNU_CFactory::GetSingleton()->CreateLoadVisitor(package, "Menu", system->GetPackages());
  if (visitor->GetXml().Parse(doc.c_str())) {
    package->Accept(visitor);
    if (!visitor->HasFailed()) {
      MNU_gwPageWidth = package->m_wPageWidth;
      MNU_gwPageHeight = package->m_wPageHeight;
      MNU_CPageStack* stack = system->GetPageStack();
      for (const auto& t : package->GetTemplates()) {
        if (t->GetType() != MNU_PAGE) continue;
        stack->PushPage(static_cast<MNU_CPage*>(t.get()), true);
        for (i32 frame = 0; frame < 8; ++frame) {
          stack->Update(0.05f);
          stack->Draw();
        }
        stack->PopPage(false);
      }
    }
  }
  delete visitor;
  delete package;
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
  return 0;
}
