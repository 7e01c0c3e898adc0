// libFuzzer target: a menu package document read by the engine's load
// visitor into a package; every page read is then pushed, updated for a
// bounded number of frames, drawn (into a counting driver) and popped. Then
// the same document stands for each of the front end's three packages: the
// front-end manager loads them with its handlers attached, and every page and
// message box of the front end is shown and driven by keys, typed letters
// and pointer clicks for a bounded number of frames.
#include <string>
#include <vector>

#include "menu/frontend_menus.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_vexa.h"
#include "support/frontend_fuzz.h"
#include "support/fuzz_stop.h"

namespace {

// The package read on its own, pages pushed straight onto the stack.
void LoadAndDraw(const std::string& doc) {
  auto* system = new MNU_CMenuSystemVexa;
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
  system->Shutdown();
  delete system;
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const std::vector<tools::PackEntry> base = [] {
    fefuzz::Prepare();
    return menutool::FrontEndMenuEntries();
  }();
  static fuzzstop::StopCatcher stops;
  const std::string doc(reinterpret_cast<const char*>(data), size);
  try {
    LoadAndDraw(doc);
    std::vector<tools::PackEntry> entries = base;
    for (tools::PackEntry& e : entries) {
      if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".tvp") == 0) e.data = doc;
    }
    fefuzz::Start(entries);
    fefuzz::DriveAll(static_cast<u32>(size));
  } catch (const fuzzstop::Stopped&) {
  }
  fefuzz::Stop();
  return 0;
}
