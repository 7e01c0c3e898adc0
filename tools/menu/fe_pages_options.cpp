// The sound, game options, controls and video pages.
#include <string>
#include <vector>

#include "menu/frontend_menus.h"

namespace menutool {

namespace {

constexpr const char* kPackage = "Common";
// The templates these pages draw their check boxes and sliders with (buttons
// use the common one).
constexpr const char* kCheck = "OptionCheck";
constexpr const char* kSliderEnd = "OptionSliderEnd";
constexpr const char* kSliderBar = "OptionSliderBar";
constexpr const char* kSliderHandle = "OptionSliderHandle";
constexpr float kHeight = 18.0f;

// Builds one page: focusable elements are chained up and down in the order
// they are added, so that the arrow keys walk the page.
struct PageBuilder {
  TemplateDesc& page;
  std::vector<size_t> focusables;

  void Label(const std::string& name, i16 x, i16 y, i16 w = 200) {
    page.elements.push_back(Text(name, kFrontEndFont, " ", x, y, static_cast<i16>(x + w), static_cast<i16>(y + 20), kHeight));
  }
  void Focusable(ElementDesc e) {
    focusables.push_back(page.elements.size());
    page.elements.push_back(std::move(e));
  }
  void Button(const std::string& name, i16 x, i16 y) { Focusable(ButtonInstance(name, {kPackage, kCommonButton}, "", x, y)); }
  void Check(const std::string& name, i16 x, i16 y) {
    ElementDesc e = ButtonInstance(name, {kPackage, kCheck}, "", x, y);
    e.type = "CHECKBOXINST";
    Focusable(std::move(e));
  }
  void Slider(const std::string& name, i32 max, i16 x, i16 y) {
    ElementDesc e{"SLIDER", name, {{}}, {}, {}, {}};
    e.keys[0].x = x;
    e.keys[0].y = y;
    e.fields = {{"RANGEMIN", "0", {}},
                {"RANGEMAX", std::to_string(max), {}},
                {"MARGIN", "0", {}},
                {"ORIENTATION", "Horizontal", {}},
                LinkNode("HEADERLINK", {kPackage, kSliderEnd}),
                LinkNode("FOOTERLINK", {kPackage, kSliderEnd}),
                LinkNode("HANDLELINK", {kPackage, kSliderHandle}),
                LinkNode("SURFACELINK", {kPackage, kSliderBar})};
    Focusable(std::move(e));
  }
  void Image(const std::string& name, i16 left, i16 top, i16 right, i16 bottom) {
    page.elements.push_back(menutool::Image(name, kCommonBlack, left, top, right, bottom));
  }
  void Default(const std::string& name) {
    for (ElementDesc& e : page.elements) {
      if (e.name == name) e.isDefault = true;
    }
  }
  ~PageBuilder() {
    for (size_t i = 0; i < focusables.size(); ++i) {
      ElementDesc& e = page.elements[focusables[i]];
      if (i > 0) e.neighbors[0] = page.elements[focusables[i - 1]].name;
      if (i + 1 < focusables.size()) e.neighbors[1] = page.elements[focusables[i + 1]].name;
    }
  }
};

void AddTemplates(FrontEndMenus& menus) {
  PackageDesc& p = menus.packages[0];
  auto area = [](const char* kind, const char* name, i16 w, i16 h) {
    TemplateDesc t{kind, name, 25, 0, {}, {}};
    t.elements.push_back(Text("Label", kFrontEndFont, "", 0, 0, w, h, kHeight));
    return t;
  };
  p.templates.push_back(area("CHECKBOX", kCheck, 100, 24));
  TemplateDesc end{"BUTTON", kSliderEnd, 25, 0, {menutool::Image("Part", kCommonBlack, 0, 0, 12, 16)}, {}};
  TemplateDesc bar{"BUTTON", kSliderBar, 25, 0, {menutool::Image("Part", kCommonBlack, 0, 0, 200, 16)}, {}};
  TemplateDesc handle{"BUTTON", kSliderHandle, 25, 0, {menutool::Image("Part", kCommonBlack, 0, 0, 10, 16)}, {}};
  p.templates.push_back(end);
  p.templates.push_back(bar);
  p.templates.push_back(handle);
}

void SoundPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_SoundsMenu"), {}};
  b.Label("Title", 40, 30);
  const char* const kVolumes[3][2] = {{"MusicSlider", "MusicVal"}, {"VoicesSlider", "VoicesVal"},
                                      {"EffectsSlider", "EffectsVal"}};
  for (i16 i = 0; i < 3; ++i) {
    b.Slider(kVolumes[i][0], 100, 200, static_cast<i16>(80 + 40 * i));
    b.Label(kVolumes[i][1], 440, static_cast<i16>(80 + 40 * i), 80);
  }
  b.Check("3DAudioOn", 200, 210);
  b.Check("3DAudioOff", 320, 210);
  b.Check("EAXOn", 200, 250);
  b.Check("EAXOff", 320, 250);
  b.Check("VirtualizationNone", 200, 290);
  b.Check("VirtualizationLight", 320, 290);
  b.Check("VirtualizationFull", 440, 290);
  b.Button("DefaultSettings", 60, 420);
  b.Button("Back", 460, 420);
  b.Default("Back");
  menus.Section("P_SoundsMenu").values = {{"Title", "Sound"}};
}

void GameOptionsPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_GameOptions"), {}};
  b.Label("Title", 40, 30);
  b.Slider("FrequencySlider", 3, 200, 80);
  b.Label("FrequencyVal", 440, 80, 160);
  b.Check("TutorialsOn", 200, 130);
  b.Check("TutorialsOff", 320, 130);
  // The developer switches the page never offers.
  const char* const kSwitches[4] = {"SetupMenu", "Cheats", "Interface", "WorkInProgress"};
  for (i16 i = 0; i < 4; ++i) {
    const i16 y = static_cast<i16>(180 + 40 * i);
    b.Label(kSwitches[i], 40, y, 150);
    b.Check(std::string(kSwitches[i]) + "On", 200, y);
    b.Check(std::string(kSwitches[i]) + "Off", 320, y);
  }
  b.Button("DefaultSettings", 60, 420);
  b.Button("Back", 460, 420);
  b.Default("Back");
  menus.Section("P_GameOptions").values = {{"Title", "Game options"}, {"SetupMenu", "Setup menu"},
                                           {"Cheats", "Cheats"},       {"Interface", "Interface"},
                                           {"WorkInProgress", "Work in progress"},
                                           {"IF_0", "Never"},          {"IF_1", "Rarely"},
                                           {"IF_2", "Often"},          {"IF_3", "Always"}};
}

void ControlsPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_ControlsMenu"), {}};
  b.Label("Title", 40, 20, 300);
  b.Image("BlackRectangle3", 440, 60, 600, 320);
  b.Button("Keyboard", 60, 50);
  b.Button("Gamepad", 200, 50);
  b.Button("ActionUp", 510, 90);
  for (i16 r = 1; r <= 6; ++r) {
    const i16 y = static_cast<i16>(90 + 36 * (r - 1));
    b.Label("Action_" + std::to_string(r), 40, y, 180);
    b.Check("Key_" + std::to_string(r) + "_1", 240, y);
    b.Check("Key_" + std::to_string(r) + "_2", 400, y);
  }
  b.Button("ActionDown", 510, 270);
  b.Slider("MouseSlider", 100, 200, 320);
  b.Label("MouseVal", 440, 320, 80);
  b.Check("FLNormal", 200, 350);
  b.Check("FLInverted", 320, 350);
  b.Check("NavNormal", 200, 380);
  b.Check("NavInverted", 320, 380);
  b.Button("DefaultSettings", 60, 420);
  b.Button("Back", 460, 420);
  b.Default("Back");
  menus.Section("P_ControlsMenu").values = {{"TitleKeyboard", "Keyboard and mouse"}, {"TitleGamepad", "Game controller"}};
  // Captions of the 18 actions the page lists.
  const std::pair<int, const char*> kActions[] = {
      {39, "Forward"}, {37, "Left"},    {40, "Back"},       {38, "Right"},        {45, "Walk"},       {0, "Jump"},
      {7, "Camera"},   {2, "Attack"},   {3, "Action"},      {1, "Crouch"},        {6, "Roll"},        {5, "Grab"},
      {4, "Block"},    {10, "Map"},     {43, "Look up"},    {44, "Look down"},    {41, "Look left"},  {42, "Look right"}};
  fetool::LocalSection& actions = menus.Section("Actions");
  for (const auto& [id, caption] : kActions) actions.values.push_back({"Action_" + std::to_string(id), caption});
  // Short key names: device 0 keyboard (scan codes), 1 mouse, 2 controllers.
  fetool::LocalSection& keys = menus.Section("Keys");
  auto row = [&keys](int first, const char* letters) {
    for (int i = 0; letters[i] != 0; ++i) keys.values.push_back({"IOD_0_" + std::to_string(first + i), std::string(1, letters[i])});
  };
  row(0x02, "1234567890");
  row(0x10, "QWERTYUIOP");
  row(0x1E, "ASDFGHJKL");
  row(0x2C, "ZXCVBNM");
  const std::pair<int, const char*> kSpecial[] = {
      {0x01, "Esc"},     {0x0E, "Back"},     {0x0F, "Tab"},      {0x1C, "Enter"},    {0x1D, "LCtrl"},
      {0x2A, "LShift"},  {0x36, "RShift"},   {0x39, "Space"},    {0x4F, "Num1"},     {0x52, "Num0"},
      {0x53, "Num."},    {0x9D, "RCtrl"},    {0xC7, "Home"},     {0xC8, "Up"},       {0xCB, "Left"},
      {0xCD, "Right"},   {0xCF, "End"},      {0xD0, "Down"},     {0xD3, "Del"}};
  for (const auto& [code, name] : kSpecial) keys.values.push_back({"IOD_0_" + std::to_string(code), name});
  const char* const kMouse[] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};
  for (int i = 0; i < 5; ++i) keys.values.push_back({"IOD_1_" + std::to_string(i), kMouse[i]});
  keys.values.push_back({"IOD_1_8", "Wheel up"});
  keys.values.push_back({"IOD_1_9", "Wheel down"});
  for (int i = 0; i < 16; ++i) keys.values.push_back({"IOD_2_" + std::to_string(i), "Pad" + std::to_string(i + 1)});
}

void VideoPages(FrontEndMenus& menus) {
  {
    PageBuilder b{menus.AddPage(0, "P_VideoMenu"), {}};
    b.Label("Title", 40, 20);
    b.Button("Basic", 60, 50);
    b.Button("Effects", 200, 50);
    b.Button("ShmueButton", 340, 50);
    b.Button("ShmueButton2", 480, 50);
    for (i16 item = 1; item <= 4; ++item) {
      const i16 y = static_cast<i16>(100 + 40 * (item - 1));
      b.Label("Item" + std::to_string(item) + "_Label", 40, y, 150);
      for (i16 c = 1; c <= 3; ++c) {
        b.Check("Item" + std::to_string(item) + "_Choice" + std::to_string(c), static_cast<i16>(200 + 120 * (c - 1)), y);
      }
    }
    b.Slider("ResolutionSlider", 1, 200, 280);
    b.Label("ResolutionVal", 440, 280, 160);
    b.Slider("GammaSlider", 100, 200, 320);
    b.Label("GammaVal", 440, 320, 80);
    b.Button("Advanced", 260, 420);
    b.Button("DefaultSettings", 60, 420);
    b.Button("Back", 460, 420);
    b.Default("Back");
  }
  {
    PageBuilder b{menus.AddPage(0, "P_VideoAdvanced"), {}};
    b.Label("Title", 40, 20);
    const char* const kSwitches[] = {"Pinch", "SmartBlur", "ColorDiffusion", "MotionSmooth",
                                     "MotionBlur", "Lightmaps", "HaloOcclusion"};
    i16 y = 60;
    for (const char* s : kSwitches) {
      b.Label(std::string(s), 40, y, 150);
      b.Check(std::string(s) + "On", 200, y);
      b.Check(std::string(s) + "Off", 320, y);
      y = static_cast<i16>(y + 40);
    }
    b.Check("BitDepth16", 200, y);
    b.Check("BitDepth32", 320, y);
    b.Button("Back", 460, 420);
    b.Default("Back");
  }
  menus.Section("P_VideoMenu").values = {
      {"Title", "Video"},         {"NotSet", "Not set"},
      {"Filtering", "Filtering"}, {"Filtering1", "Trilinear"},   {"Filtering2", "Bilinear"},  {"Filtering3", "Point"},
      {"VSync", "Vertical sync"}, {"VSync1", "On"},              {"VSync2", "Off"},
      {"TextureQuality", "Textures"}, {"TextureQuality1", "High"}, {"TextureQuality2", "Low"},
      {"SpecialFX", "Special effects"}, {"SpecialFX1", "High"},  {"SpecialFX2", "Medium"},    {"SpecialFX3", "Low"},
      {"Shadow", "Shadows"},      {"Shadow1", "High"},           {"Shadow2", "Low"},          {"Shadow3", "Off"},
      {"Water", "Water"},         {"Water1", "On"},              {"Water2", "Off"},
      {"Fog", "Fog"},             {"Fog1", "On"},                {"Fog2", "Off"}};
}

}  // namespace

void AddOptionsPages(FrontEndMenus& menus) {
  AddTemplates(menus);
  SoundPage(menus);
  VideoPages(menus);
  ControlsPage(menus);
  GameOptionsPage(menus);
}

}  // namespace menutool
