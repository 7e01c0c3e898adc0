// The menu XML reader: parsing, navigation, element texts and errors.
#include <gtest/gtest.h>

#include <string>

#include "menu/mnu/mnu_xml.h"

namespace xml_test {

namespace {

TEST(MnuXml, ParseFailuresGiveTheirTexts) {
  struct Case {
    const char* doc;
    const char* error;  // null: no text required
  } cases[] = {
      {"", nullptr},
      {"no element here", "Element tag not found"},
      {"<A><![CDATA[</A>", "End of tag not found"},
      {"<A></B>", "End tag does not correspond to A"},
      {"<A>", "Element tag not found"},
      {"<\"A\"></A>", "Tag starts with quote"},
      {"<A></A  ", "End tag not completed for element A"},
      {"<A></A", "End tag does not correspond to A"},
      {"<A><!-- never closed </A>", "End of tag not found"},
  };
  for (const Case& c : cases) {
    MNU_CXml xml;
    EXPECT_FALSE(xml.Parse(c.doc)) << c.doc;
    if (c.error != nullptr) {
      EXPECT_EQ(xml.GetError(), c.error) << c.doc;
    }
    EXPECT_FALSE(xml.FindElement(nullptr)) << c.doc;
  }
}

TEST(MnuXml, ErrorTextsAreCutAndKeptUntilTheNextError) {
  std::string name(400, 'N');
  MNU_CXml xml;
  EXPECT_FALSE(xml.Parse(("<" + name + "></B>").c_str()));
  EXPECT_EQ(xml.GetError().size(), MNU_CXml::kMaxErrorLength);
  EXPECT_EQ(xml.GetError().rfind("End tag does not correspond to NNN", 0), 0u);
  EXPECT_TRUE(xml.Parse("<A/>"));
  EXPECT_EQ(xml.GetError().size(), MNU_CXml::kMaxErrorLength);
}

TEST(MnuXml, ChildrenAndTexts) {
  struct Case {
    const char* doc;
    const char* text;  // the text of the root, read as a child of nothing
  } cases[] = {
      {"<R><A>x &amp; y</A></R>", "x & y"},
      {"<R><A>&copy;</A></R>", "&copy;"},
      {"<R><A>&lt;&gt;&apos;&quot;&amp</A></R>", "<>'\"&amp"},
      {"<R><A>  <![CDATA[a<b]]>  </A></R>", "a<b"},
      {"<R><A> text </A></R>", " text "},
      {"<R><A><B/></A></R>", ""},
      {"<R><A/></R>", ""},
      {"<R><A></A></R>", ""},
  };
  for (const Case& c : cases) {
    MNU_CXml xml;
    ASSERT_TRUE(xml.Parse(c.doc)) << c.doc << ": " << xml.GetError();
    ASSERT_TRUE(xml.FindChild("A")) << c.doc;
    EXPECT_EQ(xml.GetChildText(), c.text) << c.doc;
  }
}

TEST(MnuXml, EmptyChildHasEmptyText) {
  MNU_CXml xml;
  ASSERT_TRUE(xml.Parse("<A><B/></A>"));
  ASSERT_TRUE(xml.FindElement("A"));
  EXPECT_EQ(xml.GetTagName(), "A");
  ASSERT_TRUE(xml.FindChild(nullptr));
  EXPECT_EQ(xml.GetChildTagName(), "B");
  EXPECT_EQ(xml.GetChildText(), "");
  EXPECT_FALSE(xml.FindChild(nullptr));  // only one child
}

TEST(MnuXml, SkipsCommentsDeclarationsAndInstructions) {
  MNU_CXml xml;
  ASSERT_TRUE(xml.Parse(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE package>\n<!-- head -->\n"
      "<R>\n  <!-- one -->\n  <A>1</A>\n  <?pi x?>\n  <B>2</B>\n  <![CDATA[<C>]]>\n</R>\n"))
      << xml.GetError();
  ASSERT_TRUE(xml.FindElement("R"));
  ASSERT_TRUE(xml.FindChild("A"));
  EXPECT_EQ(xml.GetChildText(), "1");
  ASSERT_TRUE(xml.FindChild("B"));
  EXPECT_EQ(xml.GetChildText(), "2");
  EXPECT_FALSE(xml.FindChild("C"));
}

TEST(MnuXml, ChildSearchGoesForwardAndMatchesExactly) {
  MNU_CXml xml;
  ASSERT_TRUE(xml.Parse("<R><A>1</A><B>2</B><NAMES>3</NAMES><name>4</name><NAME>5</NAME></R>"));
  ASSERT_TRUE(xml.FindChild("B"));
  EXPECT_FALSE(xml.FindChild("A"));       // stands before B
  EXPECT_EQ(xml.GetChildText(), "2");     // a failed search leaves the position
  ASSERT_TRUE(xml.FindChild("NAME"));
  EXPECT_EQ(xml.GetChildText(), "5");
}

TEST(MnuXml, EnterAndLeaveWalkTheTree) {
  MNU_CXml xml;
  ASSERT_TRUE(xml.Parse("<R><A><X>x</X><Y>y</Y></A><B>b</B></R>"));
  EXPECT_TRUE(xml.FindChild("A"));
  ASSERT_TRUE(xml.EnterChild());
  EXPECT_EQ(xml.GetTagName(), "A");
  EXPECT_EQ(xml.GetLevel(), 1);
  ASSERT_TRUE(xml.FindChild("Y"));
  EXPECT_EQ(xml.GetChildText(), "y");
  ASSERT_TRUE(xml.LeaveElement());
  EXPECT_EQ(xml.GetTagName(), "R");
  EXPECT_EQ(xml.GetChildTagName(), "A");  // the element left is the current child
  EXPECT_EQ(xml.GetLevel(), 0);
  ASSERT_TRUE(xml.FindChild("B"));
  EXPECT_EQ(xml.GetChildText(), "b");
  EXPECT_FALSE(xml.LeaveElement());  // the root has no parent but the document
  // Entering without a current child takes the next one.
  MNU_CXml fresh;
  ASSERT_TRUE(fresh.Parse("<R><A/></R>"));
  ASSERT_TRUE(fresh.EnterChild());
  EXPECT_EQ(fresh.GetTagName(), "A");
  EXPECT_FALSE(fresh.EnterChild());
}

TEST(MnuXml, NestingIsBounded) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<E>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</E>";
    return s;
  };
  MNU_CXml xml;
  EXPECT_TRUE(xml.Parse(nested(MNU_CXml::kMaxDepth).c_str())) << xml.GetError();
  EXPECT_FALSE(xml.Parse(nested(300).c_str()));
  EXPECT_EQ(xml.GetError(), "Element E nested too deep");
}

TEST(MnuXml, OnlyTheFirstElementIsRead) {
  MNU_CXml xml;
  ASSERT_TRUE(xml.Parse("<A>1</A><B>2</B>"));
  ASSERT_TRUE(xml.FindElement("A"));
  EXPECT_FALSE(xml.FindElement("B"));
}

}  // namespace

}  // namespace xml_test
