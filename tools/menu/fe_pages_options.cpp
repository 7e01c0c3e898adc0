// The sound, game options, controls and video pages.
#include <string>
#include <vector>

#include "menu/frontend_menus.h"

namespace menutool {

namespace {

// Builds the option pages of package 0 and the texts that belong to them. AddOptionsPages first
// adds the check box, key cell and slider templates, then calls one function per subject. Each of
// these opens a PageBuilder on a new page, appends elements from top to bottom and fills a section
// with captions. The builder notes which elements can take the focus and links them only when it
// is destroyed, so it has to go out of scope while its page reference is still good. Elements
// refer to templates and neighbours by name, which makes the names part of the contract between
// pages, templates and texts.
constexpr const char* kPackage = "Common";
// The templates these pages draw their check boxes and sliders with (buttons
// use the common one).
constexpr const char* kCheck = "OptionCheck";
constexpr const char* kKeyCell = "OptionKeyCell";
constexpr const char* kSliderEnd = "OptionSliderEnd";
constexpr const char* kSliderBar = "OptionSliderBar";
constexpr const char* kSliderHandle = "OptionSliderHandle";
// Page titles; every other text of these pages is smaller, two screen
// pixels a font pixel at 640 x 480, so that labels and choices keep apart.
constexpr float kTitleHeight = 18.0f;
constexpr float kHeight = 12.0f;
// A check box: its mark (dark when clear, green when checked) left of its label.
constexpr i16 kMarkSize = 10, kCheckWidth = 110, kCellWidth = 150, kRowHeight = 16;
constexpr Rgba kMarkClear = {60, 60, 70, 255}, kMarkChecked = {80, 220, 90, 255};
constexpr Rgba kBarColour = {70, 70, 90, 255}, kEndColour = {110, 110, 130, 255};

// Builds one page: focusable elements are chained up and down in the order
// they are added, so that the arrow keys walk the page.
struct PageBuilder {
  // A reference to a page owned by the menus. The destructor still writes through it, so the page
  // must not move or go away before the builder does.
  TemplateDesc& page;
  // Positions in page.elements, in focus order. They are indices and not pointers because the
  // vector may move its elements as it grows.
  std::vector<size_t> focusables;

  // Text takes edges and not a size, so the width and row height are added to the corner: x 440
  // with w 80 gives a right edge of 520. Labels are not recorded as focusable, so the arrow keys
  // pass them by.
  void Label(const std::string& name, i16 x, i16 y, i16 w = 150) {
    page.elements.push_back(Text(name, kFrontEndFont, " ", x, y, static_cast<i16>(x + w), static_cast<i16>(y + kRowHeight), kHeight));
  }
  void Title(i16 y) {
    page.elements.push_back(Text("Title", kFrontEndFont, " ", 40, y, 600, static_cast<i16>(y + 24), kTitleHeight));
  }
  void Focusable(ElementDesc e) {
    // The size before the push is the index the new element will get, so this line has to come
    // first.
    focusables.push_back(page.elements.size());
    page.elements.push_back(std::move(e));
  }
  void Button(const std::string& name, i16 x, i16 y) { Focusable(ButtonInstance(name, {kPackage, kCommonButton}, "", x, y)); }
  // A check box instance is a button instance with its type changed. The kind names the template,
  // which lets the controls page use the same method for its key cells.
  void Check(const std::string& name, i16 x, i16 y, const char* kind = kCheck) {
    ElementDesc e = ButtonInstance(name, {kPackage, kind}, "", x, y);
    e.type = "CHECKBOXINST";
    Focusable(std::move(e));
  }
  // The single empty keyframe in the initialiser is what makes keys[0] valid below. Both ends
  // share one template, and the range runs from 0 to max.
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
    // The namespace is spelled out because this method hides the free function of the same name;
    // an unqualified call would find the method itself.
    page.elements.push_back(menutool::Image(name, kCommonBlack, left, top, right, bottom));
  }
  // Looks at the elements added so far, so it has to come after the one it names. An unknown name
  // changes nothing, and an earlier default is not cleared.
  void Default(const std::string& name) {
    for (ElementDesc& e : page.elements) {
      if (e.name == name) e.isDefault = true;
    }
  }
  // The links wait until the page is complete because an element needs the name of the one added
  // after it. The chain is open: nothing is set above the first focusable or below the last. Order
  // of adding decides, not place on the screen, so on the sound page 3DAudioOff comes below
  // 3DAudioOn although they stand side by side. Since neighbours are stored as names, focusable
  // names should differ within a page.
  ~PageBuilder() {
    for (size_t i = 0; i < focusables.size(); ++i) {
      ElementDesc& e = page.elements[focusables[i]];
      if (i > 0) e.neighbors[0] = page.elements[focusables[i - 1]].name;
      if (i + 1 < focusables.size()) e.neighbors[1] = page.elements[focusables[i + 1]].name;
    }
  }
};

std::vector<Rgba> States() { return {std::begin(kStateColours), std::end(kStateColours)}; }

void AddTemplates(FrontEndMenus& menus) {
  PackageDesc& p = menus.packages[0];
  // Check boxes: the label's colour follows the state, checked or not; the
  // mark shows whether it is checked.
  std::vector<Rgba> labels = States(), marks(5, kMarkClear);
  // A check box has ten states: entries 0 to 4 are for the clear box and 5 to 9 repeat the same
  // states for the checked one. The label uses the same five colours twice.
  labels.insert(labels.end(), std::begin(kStateColours), std::end(kStateColours));
  marks.insert(marks.end(), 5, kMarkChecked);
  // State 2 has index 2 when clear and 5 + 2 = 7 when checked. Both get the state's own colour, so
  // in that state the mark does not tell checked from clear.
  marks[2] = marks[7] = kStateColours[2];
  TemplateDesc check{"CHECKBOX", kCheck, 25, 0, {}, {StateTimings(10)}};
  // The mark runs from 3 to 13 in a row 16 high, which centres it. The label then starts 6 to the
  // right of it.
  check.elements.push_back(StateImage("Mark", kCommonWhite, 0, 3, kMarkSize, static_cast<i16>(3 + kMarkSize), marks));
  check.elements.push_back(StateText("Label", kMarkSize + 6, 0, kCheckWidth, kRowHeight, kHeight, labels));
  p.templates.push_back(check);
  // A control's key cell: the key's name, its colour by state; the checked
  // cell (the one a key is asked for) shows in the pressed colour until it
  // takes the focus or the pointer.
  std::vector<Rgba> cells = States();
  // Of the checked half, just the first two entries differ from the clear half: index 5 takes
  // colour 1 instead of 0, and index 6 takes colour 4 instead of 1.
  cells.insert(cells.end(), {kStateColours[1], kStateColours[4], kStateColours[2], kStateColours[3], kStateColours[4]});
  TemplateDesc cell{"CHECKBOX", kKeyCell, 25, 0, {StateText("Label", 0, 0, kCellWidth, kRowHeight, kHeight, cells)}, {StateTimings(10)}};
  p.templates.push_back(cell);
  // Slider parts: ends and bar in quiet colours, the handle in the state's.
  auto part = [](const char* name, i16 w, const std::vector<Rgba>& colours) {
    TemplateDesc t{"BUTTON", name, 25, 0, {StateImage("Part", kCommonWhite, 0, 0, w, 16, colours)}, {StateTimings(5)}};
    return t;
  };
  std::vector<Rgba> end = {kEndColour, kStateColours[1], kStateColours[2], kEndColour, kStateColours[4]};
  // The bar changes colour in state 2 alone, while the ends above also react in states 1 and 4.
  std::vector<Rgba> bar = {kBarColour, kBarColour, kStateColours[2], kBarColour, kBarColour};
  p.templates.push_back(part(kSliderEnd, 12, end));
  p.templates.push_back(part(kSliderBar, 200, bar));
  p.templates.push_back(part(kSliderHandle, 10, States()));
}

// The foot of every options page: the defaults and back buttons.
void Foot(PageBuilder& b, fetool::LocalSection& texts) {
  // These two are added last, so they close the focus chain of the page. The texts are appended,
  // so a page has to assign its own values before it calls this.
  b.Button("DefaultSettings", 60, 430);
  b.Button("Back", 480, 430);
  b.Default("Back");
  texts.values.push_back({"DefaultSettings", "DEFAULTS"});
  texts.values.push_back({"Back", "BACK"});
}

void SoundPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_SoundsMenu"), {}};
  fetool::LocalSection& texts = menus.Section("P_SoundsMenu");
  // This assignment replaces the whole list; everything after it appends, the captions from Foot
  // included.
  texts.values = {{"Title", "SOUND"}};
  b.Title(30);
  const char* const kVolumes[3][4] = {{"MusicLabel", "Music", "MusicSlider", "MusicVal"},
                                      {"VoicesLabel", "Voices", "VoicesSlider", "VoicesVal"},
                                      {"EffectsLabel", "Effects", "EffectsSlider", "EffectsVal"}};
  // The three volume rows lie at y 90, 130 and 170. The value label at the right gets no text in
  // the section and keeps its blank.
  for (i16 i = 0; i < 3; ++i) {
    const i16 y = static_cast<i16>(90 + 40 * i);
    b.Label(kVolumes[i][0], 40, y);
    texts.values.push_back({kVolumes[i][0], kVolumes[i][1]});
    b.Slider(kVolumes[i][2], 100, 200, y);
    b.Label(kVolumes[i][3], 440, y, 80);
  }
  const struct {
    const char* label;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> choices;
  } kSwitches[] = {{"3DAudioLabel", "3D sound", {{"3DAudioOn", "On"}, {"3DAudioOff", "Off"}}},
                   {"EAXLabel", "Reverb", {{"EAXOn", "On"}, {"EAXOff", "Off"}}},
                   {"VirtualizationLabel",
                    "Headphones",
                    {{"VirtualizationNone", "None"}, {"VirtualizationLight", "Light"}, {"VirtualizationFull", "Full"}}}};
  i16 y = 220;
  for (const auto& sw : kSwitches) {
    b.Label(sw.label, 40, y);
    texts.values.push_back({sw.label, sw.caption});
    i16 x = 200;
    // Choices run to the right from x 200 in steps of 120, so the third one of the last switch
    // starts at 440.
    for (const auto& [name, caption] : sw.choices) {
      b.Check(name, x, y);
      texts.values.push_back({name, caption});
      x = static_cast<i16>(x + 120);
    }
    y = static_cast<i16>(y + 40);
  }
  Foot(b, texts);
}

// A row of on and off check boxes under a label.
void OnOff(PageBuilder& b, fetool::LocalSection& texts, const std::string& name, const char* caption, i16 y) {
  b.Label(name, 40, y);
  texts.values.push_back({name, caption});
  // The box names are built from the row's name, so Tutorials gives TutorialsOn and TutorialsOff,
  // and the captions below have to use the same suffixes. The label itself carries the bare name.
  b.Check(name + "On", 200, y);
  b.Check(name + "Off", 320, y);
  texts.values.push_back({name + "On", "On"});
  texts.values.push_back({name + "Off", "Off"});
}

void GameOptionsPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_GameOptions"), {}};
  fetool::LocalSection& texts = menus.Section("P_GameOptions");
  texts.values = {{"Title", "GAME OPTIONS"}, {"FrequencyLabel", "Hints"},
                  {"IF_0", "Never"},         {"IF_1", "Rarely"},
                  {"IF_2", "Often"},         {"IF_3", "Always"}};
  b.Title(30);
  b.Label("FrequencyLabel", 40, 90);
  // The range 0 to 3 gives four positions, as many as there are IF_ texts, IF_0 to IF_3.
  b.Slider("FrequencySlider", 3, 200, 90);
  b.Label("FrequencyVal", 440, 90, 160);
  OnOff(b, texts, "Tutorials", "Tutorials", 140);
  // The developer switches the page never offers.
  const char* const kSwitches[4][2] = {
      {"SetupMenu", "Setup menu"}, {"Cheats", "Cheats"}, {"Interface", "Interface"}, {"WorkInProgress", "Unfinished"}};
  for (i16 i = 0; i < 4; ++i) OnOff(b, texts, kSwitches[i][0], kSwitches[i][1], static_cast<i16>(190 + 40 * i));
  Foot(b, texts);
}

void ControlsPage(FrontEndMenus& menus) {
  PageBuilder b{menus.AddPage(0, "P_ControlsMenu"), {}};
  fetool::LocalSection& texts = menus.Section("P_ControlsMenu");
  // There is no entry for Title itself; the section holds one title for each of the two device
  // views instead.
  texts.values = {{"TitleKeyboard", "Keyboard and mouse"}, {"TitleGamepad", "Game controller"},
                  {"Keyboard", "KEYBOARD"},                {"Gamepad", "GAMEPAD"},
                  {"ActionUp", "UP"},                      {"ActionDown", "DOWN"}};
  b.Title(20);
  // An image goes straight into the page and not through Focusable, so it stays out of the arrow
  // key chain.
  b.Image("BlackRectangle3", 440, 60, 600, 320);
  b.Button("Keyboard", 60, 56);
  b.Button("Gamepad", 200, 56);
  b.Button("ActionUp", 520, 96);
  // Six rows lie 30 apart from y 96 to 96 + 30 * 5 = 246, level with ActionUp at the first and
  // ActionDown at the last. Rows and cells count from 1, so the second cell of row 3 is Key_3_2.
  // The focus visits both cells of a row before going to the next row.
  for (i16 r = 1; r <= 6; ++r) {
    const i16 y = static_cast<i16>(96 + 30 * (r - 1));
    b.Label("Action_" + std::to_string(r), 40, y, 140);
    b.Check("Key_" + std::to_string(r) + "_1", 190, y, kKeyCell);
    b.Check("Key_" + std::to_string(r) + "_2", 350, y, kKeyCell);
  }
  b.Button("ActionDown", 520, 246);
  b.Label("MouseLabel", 40, 300);
  texts.values.push_back({"MouseLabel", "Mouse speed"});
  b.Slider("MouseSlider", 100, 200, 300);
  b.Label("MouseVal", 440, 300, 80);
  const char* const kInversions[2][2] = {{"FL", "Look"}, {"Nav", "Steering"}};
  for (i16 i = 0; i < 2; ++i) {
    const i16 y = static_cast<i16>(340 + 36 * i);
    const std::string name = kInversions[i][0];
    b.Label(name + "Label", 40, y);
    texts.values.push_back({name + "Label", kInversions[i][1]});
    b.Check(name + "Normal", 200, y);
    b.Check(name + "Inverted", 320, y);
    texts.values.push_back({name + "Normal", "Normal"});
    texts.values.push_back({name + "Inverted", "Inverted"});
  }
  Foot(b, texts);
  // Captions of the 18 actions the page lists.
  const std::pair<int, const char*> kActions[] = {
      {39, "Forward"}, {37, "Left"},    {40, "Back"},       {38, "Right"},        {45, "Walk"},       {0, "Jump"},
      {7, "Camera"},   {2, "Attack"},   {3, "Action"},      {1, "Crouch"},        {6, "Roll"},        {5, "Grab"},
      {4, "Block"},    {10, "Map"},     {43, "Look up"},    {44, "Look down"},    {41, "Look left"},  {42, "Look right"}};
  // The number in these keys is an action's id, while the labels Action_1 to Action_6 on the page
  // are numbered by row. The two share a prefix but not a meaning: Action_1 is the caption Crouch
  // here and the first row there.
  fetool::LocalSection& actions = menus.Section("Actions");
  for (const auto& [id, caption] : kActions) actions.values.push_back({"Action_" + std::to_string(id), caption});
  // Short key names: device 0 keyboard (scan codes), 1 mouse, 2 controllers.
  fetool::LocalSection& keys = menus.Section("Keys");
  // Each letter takes the code after the one before it, so a row must be a run of consecutive scan
  // codes. The code is written in decimal: row(0x10, ...) gives Q the key IOD_0_16 and W the key
  // IOD_0_17.
  auto row = [&keys](int first, const char* letters) {
    for (int i = 0; letters[i] != 0; ++i) keys.values.push_back({"IOD_0_" + std::to_string(first + i), std::string(1, letters[i])});
  };
  row(0x02, "1234567890");
  row(0x10, "QWERTYUIOP");
  row(0x1E, "ASDFGHJKL");
  row(0x2C, "ZXCVBNM");
  // Keys outside the four runs above. None of these codes falls inside a run, so no key gets two
  // names. Enter, 0x1C, becomes IOD_0_28.
  const std::pair<int, const char*> kSpecial[] = {
      {0x01, "Esc"},     {0x0E, "Back"},     {0x0F, "Tab"},      {0x1C, "Enter"},    {0x1D, "LCtrl"},
      {0x2A, "LShift"},  {0x36, "RShift"},   {0x39, "Space"},    {0x4F, "Num1"},     {0x52, "Num0"},
      {0x53, "Num."},    {0x9D, "RCtrl"},    {0xC7, "Home"},     {0xC8, "Up"},       {0xCB, "Left"},
      {0xCD, "Right"},   {0xCF, "End"},      {0xD0, "Down"},     {0xD3, "Del"}};
  for (const auto& [code, name] : kSpecial) keys.values.push_back({"IOD_0_" + std::to_string(code), name});
  const char* const kMouse[] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};
  for (int i = 0; i < 5; ++i) keys.values.push_back({"IOD_1_" + std::to_string(i), kMouse[i]});
  // The wheel directions are numbered 8 and 9, apart from the buttons 0 to 4; the numbers between
  // them get no name.
  keys.values.push_back({"IOD_1_8", "Wheel up"});
  keys.values.push_back({"IOD_1_9", "Wheel down"});
  // Names count from 1 and keys from 0, so IOD_2_0 is Pad1 and IOD_2_15 is Pad16.
  for (int i = 0; i < 16; ++i) keys.values.push_back({"IOD_2_" + std::to_string(i), "Pad" + std::to_string(i + 1)});
}

void VideoPages(FrontEndMenus& menus) {
  fetool::LocalSection& texts = menus.Section("P_VideoMenu");
  // The settings are keyed by their own names and not by the page's elements, which are plain Item
  // slots. A number after the name is the choice, counted from 1 as in the slots: VSync2 is the
  // second choice of VSync. Settings with two choices have no text for a third.
  texts.values = {
      {"Title", "VIDEO"},         {"NotSet", "Not set"},
      {"Basic", "BASIC"},         {"Effects", "EFFECTS"},
      {"Filtering", "Filtering"}, {"Filtering1", "Trilinear"},   {"Filtering2", "Bilinear"},  {"Filtering3", "Point"},
      {"VSync", "Vertical sync"}, {"VSync1", "On"},              {"VSync2", "Off"},
      {"TextureQuality", "Textures"}, {"TextureQuality1", "High"}, {"TextureQuality2", "Low"},
      {"SpecialFX", "Special effects"}, {"SpecialFX1", "High"},  {"SpecialFX2", "Medium"},    {"SpecialFX3", "Low"},
      {"Shadow", "Shadows"},      {"Shadow1", "High"},           {"Shadow2", "Low"},          {"Shadow3", "Off"},
      {"Water", "Water"},         {"Water1", "On"},              {"Water2", "Off"},
      {"Fog", "Fog"},             {"Fog1", "On"},                {"Fog2", "Off"},
      {"ResolutionLabel", "Resolution"}, {"GammaLabel", "Brightness"}, {"Advanced", "ADVANCED"}};
  {
    // The braces end this builder's life, and so link its page, before the next AddPage call.
    PageBuilder b{menus.AddPage(0, "P_VideoMenu"), {}};
    b.Title(20);
    b.Button("Basic", 60, 56);
    b.Button("Effects", 200, 56);
    b.Button("ShmueButton", 340, 56);
    b.Button("ShmueButton2", 480, 56);
    for (i16 item = 1; item <= 4; ++item) {
      const i16 y = static_cast<i16>(110 + 40 * (item - 1));
      b.Label("Item" + std::to_string(item) + "_Label", 40, y);
      // Three boxes for each of the four items, at x 200, 320 and 440. The focus chain runs across
      // a row and then drops to the next.
      for (i16 c = 1; c <= 3; ++c) {
        b.Check("Item" + std::to_string(item) + "_Choice" + std::to_string(c), static_cast<i16>(200 + 120 * (c - 1)), y);
      }
    }
    b.Label("ResolutionLabel", 40, 280);
    b.Slider("ResolutionSlider", 1, 200, 280);
    b.Label("ResolutionVal", 440, 280, 160);
    b.Label("GammaLabel", 40, 320);
    b.Slider("GammaSlider", 100, 200, 320);
    b.Label("GammaVal", 440, 320, 80);
    b.Button("Advanced", 270, 430);
    Foot(b, texts);
  }
  {
    PageBuilder b{menus.AddPage(0, "P_VideoAdvanced"), {}};
    fetool::LocalSection& advanced = menus.Section("P_VideoAdvanced");
    // This page does not use Foot, as it has no defaults button, so the Back caption is given
    // here.
    advanced.values = {{"Title", "ADVANCED VIDEO"}, {"Back", "BACK"}};
    b.Title(20);
    const char* const kSwitches[7][2] = {{"Pinch", "Pinch"},
                                         {"SmartBlur", "Smart blur"},
                                         {"ColorDiffusion", "Glow"},
                                         {"MotionSmooth", "Motion smoothing"},
                                         {"MotionBlur", "Motion blur"},
                                         {"Lightmaps", "Light maps"},
                                         {"HaloOcclusion", "Halo occlusion"}};
    i16 y = 60;
    for (const auto& sw : kSwitches) {
      OnOff(b, advanced, sw[0], sw[1], y);
      y = static_cast<i16>(y + 40);
    }
    // After seven switches y has gone from 60 to 60 + 7 * 40 = 340, which places this last row.
    b.Label("BitDepthLabel", 40, y);
    b.Check("BitDepth16", 200, y);
    b.Check("BitDepth32", 320, y);
    advanced.values.push_back({"BitDepthLabel", "Colours"});
    advanced.values.push_back({"BitDepth16", "16 bits"});
    advanced.values.push_back({"BitDepth32", "32 bits"});
    b.Button("Back", 480, 430);
    b.Default("Back");
  }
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
