// The demo data pack's menu package: one page with a picture, a title and a
// button, its pixmap font and its texture, and the local texts of the page.
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"
#include "frontend/frontend_writer.h"
#include "menu/package_writer.h"

namespace menutool {

constexpr const char* kDemoMenuFile = "JIX4Demo.TVP";  // below the root folder "Menu"
constexpr const char* kDemoMenuPage = "P_Demo";
constexpr u32 kDemoMenuTexel = 0xFFC86432u;  // 0xAARRGGBB, the whole texture
// The picture's rectangle in page units (640 x 480): left, top, right, bottom.
constexpr i16 kDemoPicture[4] = {64, 48, 192, 144};
// The title's and the button's texts, and where they stand.
constexpr const char* kDemoTitle = "TARVEK";
constexpr const char* kDemoButtonLabel = "START";
constexpr i16 kDemoTitleRect[4] = {64, 200, 400, 230};
constexpr i16 kDemoButtonPosition[2] = {64, 300};
constexpr float kDemoTextHeight = 18.0f;  // three screen pixels a font pixel at 640 x 480

PackageDesc DemoMenuPackage();
// The package, font and texture under their data pack names.
std::vector<tools::PackEntry> DemoMenuEntries();
// The page's section of the local texts.
fetool::LocalSection DemoMenuTexts();

}  // namespace menutool
