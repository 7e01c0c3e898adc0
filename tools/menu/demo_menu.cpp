/*
 * Builds the demo menu in memory: a package description, the pack entries made from it and the
 * page's texts. DemoMenuEntries serialises the result of DemoMenuPackage and adds the font and a
 * generated texture. DemoMenuTexts stands apart but must use the page name and element names of
 * the package.
 */
#include "menu/demo_menu.h"

#include "menu/tvf_writer.h"
#include "tex/tex_writer.h"

namespace menutool {

PackageDesc DemoMenuPackage() {
  PackageDesc d;
  d.name = "Demo";
  d.materials = {{"Picture", true, 0, "\\Textures\\Demo.tga", {}}};
  d.fonts = {{{"Pixmap", "Demo", 0, 0, {}}}};
  const i16* p = kDemoPicture;
  const i16* t = kDemoTitleRect;
  TemplateDesc button{"BUTTON", "Button", 25, 0, {Text("Label", "Demo", "", 0, 0, 200, 30, kDemoTextHeight)}, {}};
  TemplateDesc page{"PAGE", kDemoMenuPage, 25, 0, {}, {}};
  page.elements = {Image("Picture", "Picture", p[0], p[1], p[2], p[3]),
                   Text("Title", "Demo", "", t[0], t[1], t[2], t[3], kDemoTextHeight),
                   ButtonInstance("Start", {"Demo", "Button"}, "", kDemoButtonPosition[0], kDemoButtonPosition[1])};
  // Index 2 is the Start button; putting an element before it moves the default elsewhere.
  page.elements[2].isDefault = true;
  d.templates = {button, page};
  return d;
}

std::vector<tools::PackEntry> DemoMenuEntries() {
  textool::Bytes pixels;
  for (i32 i = 0; i < 8 * 8; ++i) {
    // Lowest byte first: 0xFFC86432 becomes 32 64 C8 FF, the blue, green, red, alpha order of TGA
    // pixels.
    for (i32 b = 0; b < 4; ++b) pixels.push_back(static_cast<u8>(kDemoMenuTexel >> (8 * b)));
  }
  const textool::Bytes tga = textool::TgaData(2, 8, 8, 32, pixels);
  return {{"menu/jix4demo.tvp", WritePackage(DemoMenuPackage())},
          {"menu/fonts/demo.tvf", WriteTvf(DemoFont("Demo"))},
          {"menu/textures/demo.tga", std::string(tga.begin(), tga.end())}};
}

fetool::LocalSection DemoMenuTexts() {
  return {kDemoMenuPage, {{"Title", kDemoTitle}, {"Start", kDemoButtonLabel}}};
}

}  // namespace menutool
