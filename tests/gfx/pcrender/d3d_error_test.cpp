// The device error line and the format names.
#include "gfx/pcrender/d3d_error.h"

#include <gtest/gtest.h>

#include "gfx/pcrender/render_fixture.h"

namespace d3d_error_test {

namespace {

// The table mixes small numbers with four-character codes. Neighbours of listed codes, such as 19
// before 20, 37 after 36 and DXT6 after DXT5, must give <Unknown>, so a lookup that tested ranges
// would fail here.
TEST(D3DFormatName, NamesListedCodesAndUnknownForTheRest) {
  struct Case {
    u32 code;
    const char* name;
  };
  const Case cases[] = {
      {0, "<Unknown>"},
      {84, "<Unknown>"},
      {19, "<Unknown>"},
      {21, "D3DFMT_A8R8G8B8"},
      {20, "D3DFMT_R8G8B8"},
      {36, "D3DFMT_A16B16G16R16"},
      {37, "<Unknown>"},
      {41, "D3DFMT_P8"},
      {75, "D3DFMT_D24S8"},
      {83, "D3DFMT_D24FS8"},
      {101, "D3DFMT_INDEX16"},
      {117, "D3DFMT_CxV8U8"},
      {118, "<Unknown>"},
      {gpu::FourCC('M', 'E', 'T', '1'), "D3DFMT_MULTI2_ARGB8"},
      {gpu::FourCC('D', 'X', 'T', '1'), "D3DFMT_DXT1"},
      {gpu::FourCC('D', 'X', 'T', '2'), "D3DFMT_DXT2"},
      {gpu::FourCC('D', 'X', 'T', '3'), "D3DFMT_DXT3"},
      {gpu::FourCC('D', 'X', 'T', '4'), "D3DFMT_DXT4"},
      {gpu::FourCC('D', 'X', 'T', '5'), "D3DFMT_DXT5"},
      {gpu::FourCC('Y', 'U', 'Y', '2'), "D3DFMT_YUY2"},
      {gpu::FourCC('U', 'Y', 'V', 'Y'), "D3DFMT_UYVY"},
      {gpu::FourCC('G', 'R', 'G', 'B'), "D3DFMT_G8R8_G8B8"},
      {gpu::FourCC('R', 'G', 'B', 'G'), "D3DFMT_R8G8_B8G8"},
      {gpu::FourCC('D', 'X', 'T', '6'), "<Unknown>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(D3DFormatName(c.code), c.name) << c.code;
}

// Each comparison adds 0 or 1 to the count. The four-character codes are all above 255, so none is
// counted twice. A name gained or lost among these codes changes the total even when the table in
// the test before does not list it.
TEST(D3DFormatName, FiftyNineCodesHaveNames) {
  u32 named = 0;
  for (u32 code = 0; code < 256; ++code) named += std::string(D3DFormatName(code)) != "<Unknown>";
  for (const char* cc : {"MET1", "DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "YUY2", "UYVY", "GRGB", "RGBG"})
    named += std::string(D3DFormatName(gpu::FourCC(cc[0], cc[1], cc[2], cc[3]))) != "<Unknown>";
  EXPECT_EQ(named, 59u);
}

using D3DErrorLine = test::RenderTest;

// The second result has no name in the error table, so the brackets hold Unknown while the rest of
// the line keeps its form. Method and call names go in as given, with the parentheses added.
TEST_F(D3DErrorLine, NamesMethodCallAndResult) {
  D3DError("VertexShaderMgr::Set", "D3DXAssembleShader", gpu::kInvalidCall);
  D3DError("A::B", "C", static_cast<gpu::Result>(0x80001234u));
  EXPECT_EQ(NewLog(),
            "[D3DError] VertexShaderMgr::Set() - Call to D3DXAssembleShader() failed [D3DERR_INVALIDCALL]\n"
            "[D3DError] A::B() - Call to C() failed [Unknown]\n");
}

}  // namespace

}  // namespace d3d_error_test
