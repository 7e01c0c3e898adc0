/*
 * Runs the menus inside a temporary folder for a test and lets the test drive and inspect them.
 * SetUp enters the folder, opens the log, swaps the menu host driver for one that draws nothing
 * and creates the script side. Start then writes a data pack and builds the global menu system and
 * manager over it. Input helpers send events to the page stack, the query helpers read its top
 * page, and messages reach the script side through an owner object's message box. Because the
 * engine keeps this state in globals, TearDown undoes it in a fixed order before returning to the
 * old folder.
 */
#include "support/frontend_menus.h"

#include <filesystem>
#include <map>

#include "ai/interp/ai.h"
#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "base/log/log.h"
#include "datapack/datapack_writer.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/profile/profile.h"
#include "menu/igm/igm_manager.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_vexa.h"
#include "platform/path.h"

namespace fetest {

namespace {

// The host driver found by SetUp, kept here until TearDown puts it back.
MNU_tdst_HostDriver g_savedDriver{};

// Takes the place of the driver's draw function, so menus can run without a renderer; it ignores
// its arguments and returns 0.
i32 NoDraw(float, float, float, float, float, float, float, float, u32, u32, u32, u32, float, u32, gpu::Texture*) {
  return 0;
}

}  // namespace

// Converts one UTF-16 unit to one byte: 0xE9 stays the single byte 0xE9 (Latin-1, not UTF-8),
// while 0x100 and above become '?'. A surrogate pair therefore gives two question marks.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

void FrontEndMenus::SetUp() {
  // Read before the folder changes, since TearDown returns to it.
  old_ = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
  APP_gsz_CurrentDirectory[0] = 0;
  APP_gi_ErrorCode = 0;
  LOG_Open();
  // The log is measured after it is opened, so whatever it holds by now is left out of what Log
  // and TakeLog return.
  logStart_ = test::ReadFile(dir_ / "JIX.LOG").size();
  g_savedDriver = MNU_gst_HostDriver;
  // The reported screen size equals the page size that Start sets, 640 x 480.
  MNU_gst_HostDriver = {&NoDraw, [] { return 640u; }, [] { return 480u; }};
  script_ = std::make_unique<ScriptOwner>();
  owner_ = script_->owner;
  if (startInSetUp_) Start(menutool::FrontEndMenuDescs());
}

// Sets up the script globals first, then a manager if there is none, then an owner whose page is
// shown. Only after that can a front-end message find a receiver.
ScriptOwner::ScriptOwner() {
  AI_InitGlobals();
  if (IGM_gp_Manager == nullptr) {
    IGM_gp_Manager = new IGM_Manager();
    // Remembers that the manager was made here, so the destructor leaves one that already existed
    // in place.
    ownIgm_ = true;
  }
  owner = NewOwner();
  ShowOwnerPage(owner);
  // The front end keeps the last owner it met: make it this one.
  PCMenu_SendCredits();
  // Throws away the credits message just sent, so a test's first take holds only what the test
  // caused.
  TakeMessages();
}

// Takes things down in reverse: pages are hidden and the owners' elements removed while both the
// manager and the objects still exist, then the manager goes if it was made here, then the
// objects, and the script globals last.
ScriptOwner::~ScriptOwner() {
  if (IGM_gp_Manager != nullptr) {
    HideOwnerPages();
    for (OBJ_tdst_GameObject* o : owners_) IGM_gp_Manager->RemoveOwnedElements(o);
  }
  if (ownIgm_) IGM_DestroyManager();
  for (OBJ_tdst_GameObject* o : owners_) OBJ_GameObject_Remove(o, 0);
  AI_CloseGlobals();
}

OBJ_tdst_GameObject* ScriptOwner::NewOwner() {
  constexpr u32 kBoxed = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI |
                         OBJ_C_IdentityFlag_Msg;
  constexpr u32 kActiveInWorld = 0x40000u;  // status flag: messages are taken
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kBoxed);
  o->ul_StatusFlags |= kActiveInWorld;
  // The list keeps each owner until the destructor removes it, so callers must not remove the
  // object themselves.
  owners_.push_back(o);
  return o;
}

void ScriptOwner::ShowOwnerPage(OBJ_tdst_GameObject* owner) {
  IGM_gp_Manager->PushPage(IGM_gp_Manager->GetPage(IGM_CreatePage(owner)));
}

void ScriptOwner::HideOwnerPages() { IGM_gp_Manager->ClearShownPages(); }

// Copies the box and then clears it, which is why a second call returns only newer messages. A
// null object means the first owner, and an object without a box gives an empty list.
std::vector<AI_tdst_Message> ScriptOwner::TakeMessages(OBJ_tdst_GameObject* from) {
  if (from == nullptr) from = owner;
  std::vector<AI_tdst_Message> out;
  AI_tdst_MessageBox* box = AI_MessageBoxOf(from);
  if (box == nullptr) return out;
  // The count is also held to AI_C_BoxSlots, so the copy cannot run past the message array.
  for (i32 i = 0; i < box->i_Count && i < AI_C_BoxSlots; ++i) out.push_back(box->ast_Messages[i]);
  AI_EvalFunc_MSGClearAll_C(from);
  return out;
}

std::vector<std::string> ScriptOwner::TakeCalls(OBJ_tdst_GameObject* from) {
  // Maps a message type to the name of its sender and whether the value is printed. With id 50,
  // type 1001 and value 12 become "PCMenu_SendStartMap 12", and type 999 becomes just
  // "PCMenu_SendNewGame". The same type 1001 with another id is reported as "message 1001 12".
  static const std::map<i32, std::pair<const char*, bool>> kNames = {
      {999, {"PCMenu_SendNewGame", false}},          {1001, {"PCMenu_SendStartMap", true}},
      {2007, {"PCMenu_SendCredits", false}},         {0, {"PCMenu_SendQuitToMainMenu", false}},
      {6, {"PCMenu_SendRetry", false}},              {2000, {"PCMenu_SendFirstOption", true}},
      {2001, {"PCMenu_SendSecondOption", true}},     {2002, {"PCMenu_SendOptionLevel", true}},
      {2006, {"PCMenu_SendLastOption", true}},       {21, {"PCMenu_SendLoadGame", true}},
      {20, {"PCMenu_SendSaveGame", true}},           {7, {"PCMenu_SendSaveBack", true}}};
  std::vector<std::string> calls;
  for (const AI_tdst_Message& m : TakeMessages(from)) {
    auto found = kNames.find(m.i_Type);
    if (m.i_Id != 50 || found == kNames.end()) {
      calls.push_back("message " + std::to_string(m.i_Type) + " " + std::to_string(m.i_Value));
    } else {
      calls.push_back(std::string(found->second.first) +
                      (found->second.second ? " " + std::to_string(m.i_Value) : std::string()));
    }
  }
  return calls;
}

// Begins with Stop, so a test may call it again with other menus; the pack and the settings are
// replaced too.
void FrontEndMenus::Start(const menutool::FrontEndMenus& menus, const std::vector<fetool::LocalSection>& extraTexts) {
  Stop();
  // The old pack object goes before its file is written again. Clearing the pointer matters
  // because a failed write returns from here, and TearDown deletes the pointer once more.
  delete APP_gp_DataPack;
  APP_gp_DataPack = nullptr;
  ASSERT_TRUE(tools::WriteDataPack(dir_ / "JIXData", menutool::FrontEndMenuEntries(menus), true));
  APP_gp_DataPack = new PCPackFile((dir_ / "JIXData").c_str(), 1);
  delete APP_gp_LocalSettings;
  APP_gp_LocalSettings = new PCLocalSettings;
  std::vector<fetool::LocalSection> texts = menus.texts;
  texts.insert(texts.end(), extraTexts.begin(), extraTexts.end());
  const std::string text = fetool::LocalSettingsText(texts);
  APP_gp_LocalSettings->ProcessText(text.c_str(), static_cast<u32>(text.size()));
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
  MNU_gp_MenuSystem = new MNU_CMenuSystemVexa;
  PCMenu_gp_Manager = new PCMenuManager;
  if (beforeInit_) beforeInit_(*PCMenu_gp_Manager);
  PCMenu_gp_Manager->Init();
}

// The manager is deleted before the menu system it was started on. Both pointers are cleared, so a
// second call does nothing.
void FrontEndMenus::Stop() {
  delete PCMenu_gp_Manager;
  PCMenu_gp_Manager = nullptr;
  if (MNU_gp_MenuSystem != nullptr) {
    MNU_gp_MenuSystem->Shutdown();
    delete MNU_gp_MenuSystem;
    MNU_gp_MenuSystem = nullptr;
  }
}

// Stops the menus before the script side, whose manager and owners they send messages to, and only
// then frees the pack and the settings.
void FrontEndMenus::TearDown() {
  Stop();
  script_.reset();
  MNU_gst_HostDriver = g_savedDriver;
  delete APP_gp_DataPack;
  APP_gp_DataPack = nullptr;
  delete APP_gp_LocalSettings;
  APP_gp_LocalSettings = nullptr;
  std::filesystem::remove_all(dir_ / "Profiles");
  // Must run while the test folder is still the current one, after its profiles are deleted, so
  // that no profile of this test stays listed for the next.
  PCHD_BuildProfileList();  // now empty
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
  LOG_Close();
  plat::SetCurrentDir(old_);
  APP_gsz_CurrentDirectory[0] = 0;
  APP_gi_ErrorCode = 0;
}

// Dereferences the global menu system unchecked, so this and the helpers built on it are valid
// only between Start and Stop.
MNU_CPageStack& FrontEndMenus::Stack() { return *MNU_gp_MenuSystem->GetPageStack(); }
MNU_CPage* FrontEndMenus::Top() { return Stack().GetTopPage(); }

std::string FrontEndMenus::TopName() {
  MNU_CPage* top = Top();
  return top != nullptr ? top->GetName() : "";
}

std::vector<std::string> FrontEndMenus::PageNames() {
  std::vector<std::string> names;
  for (const auto& e : Stack().GetEntries()) names.push_back(e.page->GetName());
  return names;
}

void FrontEndMenus::KeyDown(i32 code) {
  MNU_CKeyEvent e;
  e.code = code;
  Stack().OnKeyDown(e);
}

void FrontEndMenus::KeyUp(i32 code) {
  MNU_CKeyEvent e;
  e.code = code;
  Stack().OnKeyUp(e);
}

// Sends a key down and a key up for each UTF-16 unit, so a character outside the basic plane
// arrives as two.
void FrontEndMenus::TypeText(const std::u16string& text) {
  for (char16_t c : text) {
    MNU_CKeyEvent e;
    e.code = MNU_KEY_CHAR;
    e.character = c;
    Stack().OnKeyDown(e);
    Stack().OnKeyUp(e);
  }
}

void FrontEndMenus::MouseMove(i16 x, i16 y, i32 buttons) {
  MNU_CMouseMoveEvent e;
  e.buttons = buttons;
  e.position = {x, y};
  Stack().OnMouseMove(e);
}

void FrontEndMenus::MouseDown(i16 x, i16 y) {
  MNU_CMouseButtonEvent e;
  e.button = 1;
  e.position = {x, y};
  Stack().OnMouseDown(e);
}

void FrontEndMenus::MouseUp(i16 x, i16 y) {
  MNU_CMouseButtonEvent e;
  e.button = 1;
  e.position = {x, y};
  Stack().OnMouseUp(e);
}

// A missing element is recorded as a test failure without ending the test.
MNU_CPoint FrontEndMenus::HotSpot(const char* name) {
  MNU_CPoint p;
  MNU_CElement* e = Find(name);
  EXPECT_NE(e, nullptr) << name;
  if (e != nullptr) e->GetWidget()->GetHotSpot(&p);
  return p;
}

void FrontEndMenus::Click(const char* name) {
  // The point is read once, so the press and release stay there even if the move changes the page.
  const MNU_CPoint p = HotSpot(name);
  MouseMove(p.x, p.y);
  MouseDown(p.x, p.y);
  MouseUp(p.x, p.y);
}

void FrontEndMenus::Frame(float dt) {
  Stack().Update(dt);
  // Packages are released only after the stack's update has returned, not from within it.
  if (PCMenu_gp_Manager != nullptr && (PCMenu_gp_Manager->m_bReleaseMainMenu || PCMenu_gp_Manager->m_bReleaseInGame)) {
    PCMenu_gp_Manager->ReleasePackages();
  }
}

MNU_CElement* FrontEndMenus::Find(const char* name) { return MNU_CUtil::FindElement(Top(), name); }

MNU_CFocusable* FrontEndMenus::FindFocusable(const char* name) { return dynamic_cast<MNU_CFocusable*>(Find(name)); }

// Returns "" for a missing element and for a widget of another kind as well as for an empty text,
// so check Find first when the difference matters.
std::string FrontEndMenus::TextOf(const char* name) {
  MNU_CElement* e = Find(name);
  auto* text = e != nullptr ? dynamic_cast<MNU_CText*>(e->GetWidget()) : nullptr;
  return text != nullptr ? Narrow(text->m_String) : "";
}

std::string FrontEndMenus::LabelOf(const char* name) {
  MNU_CElement* e = Find(name);
  auto* button = e != nullptr ? dynamic_cast<MNU_CButtonInstance*>(e->GetWidget()) : nullptr;
  return button != nullptr ? Narrow(button->m_Label) : "";
}

bool FrontEndMenus::Enabled(const char* name) {
  MNU_CFocusable* f = FindFocusable(name);
  return f != nullptr && f->IsEnabled();
}

bool FrontEndMenus::Visible(const char* name) {
  MNU_CElement* e = Find(name);
  return e != nullptr && e->IsVisible();
}

std::string FrontEndMenus::Focused() {
  MNU_CPage* top = Top();
  return top != nullptr && top->m_pFocused != nullptr ? top->m_pFocused->GetName() : "";
}

std::string FrontEndMenus::Log() const { return test::ReadFile(dir_ / "JIX.LOG").substr(logStart_); }

std::string FrontEndMenus::TakeLog() {
  // The file is read once, so the new start matches exactly what is returned. With a start of 100
  // and a size of 160, the last 60 bytes are returned and the next call starts at 160.
  const std::string all = test::ReadFile(dir_ / "JIX.LOG");
  std::string log = all.substr(logStart_);
  logStart_ = all.size();
  return log;
}

}  // namespace fetest
