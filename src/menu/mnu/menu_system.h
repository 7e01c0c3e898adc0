// The engine's menu system: starts and stops the library's singletons, owns
// the loaded packages and the page stack, and loads package files.
#pragma once
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_util.h"
#include "platform/types.h"

class MNU_CPackage;

class MNU_CMenuSystemVexa {
 public:
  MNU_CMenuSystemVexa();
  virtual ~MNU_CMenuSystemVexa();
  MNU_CMenuSystemVexa(const MNU_CMenuSystemVexa&) = delete;
  MNU_CMenuSystemVexa& operator=(const MNU_CMenuSystemVexa&) = delete;

  // Reads root folder + "\" + file name from the PC data pack or disk;
  // null when it cannot be read or its document breaks the format's rules.
  // A loaded package's page size becomes the library's page size.
  MNU_CPackage* LoadPackage(const char* szRootPath, const char* szFileName);
  // Deletes the package (null only clears the pointer) and clears it.
  void ReleasePackage(MNU_CPackage** ppPackage);
  // Deletes the packages and the library's singletons; run once, by the
  // destructor at the latest.
  void Shutdown();

  MNU_CPageStack* GetPageStack();
  const MNU_CPackageList& GetPackages() const { return m_Packages; }
  // Number of menu pages shown.
  u32 GetShownPageCount();
  // The input-lock byte: set while a page opens or closes (the frame of the
  // page stack's change), when the game's input is held.
  u8 IsInputLocked();

 private:
  MNU_CPackageList m_Packages;
  MNU_CPageStack m_PageStack{true, true};
  bool m_bShutDown = false;
};
