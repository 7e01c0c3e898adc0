/*
 * Gathers the engine's reports into one list and sets up the locks and sound packages that tests
 * need. The list is shared by all ReportLog objects: creating one empties it and installs the
 * observer, and destroying one removes the observer, so two should not live at once.
 */
#include "sound/sound_fixture.h"

#include <mutex>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "packfiles/package_writer.h"
#include "platform/path.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"

namespace sndtest {
namespace {

std::mutex g_mutex;
std::vector<Report> g_reports;

void Observe(i32 code, const char* text, i32) {
  // The text is copied into a std::string, so an entry does not depend on the caller's buffer
  // afterwards.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_reports.push_back({code, text});
}

}  // namespace

ReportLog::ReportLog() {
  Clear();
  SND_fn_vSetErrorObserver(Observe);
}
ReportLog::~ReportLog() { SND_fn_vSetErrorObserver(nullptr); }
const std::vector<Report>& ReportLog::reports() const { return g_reports; }
bool ReportLog::Has(i32 code, const std::string& text) const {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Report& r : g_reports)
    if (r.code == code && r.text == text) return true;
  return false;
}
void ReportLog::Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_reports.clear();
}

void EnsureLocks() {
  // The initialiser of a static local runs on the first call only, so later calls skip the set-up.
  static bool done = [] {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    return true;
  }();
  (void)done;
}

PackageDir::PackageDir(const std::vector<tools::PackEntry>& mainFiles,
                       const std::vector<tools::PackEntry>* localFiles)
    : old_(plat::GetCurrentDir()) {
  // Must precede the writes, whose package paths are relative to the current folder.
  plat::SetCurrentDir(dir_.path());
  EXPECT_TRUE(tools::WritePackage("Sound/Sound", mainFiles));
  if (localFiles) {
    EXPECT_TRUE(tools::WritePackage("Sound/SoundLocal", *localFiles));
  }
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  SND_fn_vClosePackagesSnd();
}

PackageDir::~PackageDir() {
  // Runs before dir_ is destroyed, since members go after this body.
  SND_fn_vClosePackagesSnd();
  plat::SetCurrentDir(old_);
}

}  // namespace sndtest
