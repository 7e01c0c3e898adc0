// Writer of menu packages: a package described in code becomes the XML text
// the menu library reads, each element's children in the order the reader
// asks for them. The description turns into a node tree first, so that a
// test can move, drop or add nodes before the text is written.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace menutool {

struct XmlNode {
  std::string tag;
  std::string text;
  std::vector<XmlNode> children;

  // Appends a child and returns it.
  XmlNode& Add(const std::string& childTag, const std::string& childText = {});
  XmlNode& Add(const XmlNode& child);
  // The first child of that tag, or null.
  XmlNode* Find(const std::string& childTag);
  // Removes the first child of that tag and returns it (empty when none).
  XmlNode Take(const std::string& childTag);
};

// The document: an XML declaration, then the tree with texts escaped.
std::string WriteXml(const XmlNode& root);

struct LinkDesc {
  std::string package;
  std::string area;
};
XmlNode LinkNode(const std::string& tag, const LinkDesc& link);

struct MaterialDesc {
  std::string name;
  bool stage = true;  // without one the material has no texture
  i32 blendOp = 1;
  std::string file;
  std::optional<std::array<i16, 4>> region;  // x1 y1 x2 y2
};

struct FontDesc {
  std::string kind = "Pixmap";
  std::string name;
  i32 size = 0;     // External fonts
  i32 offsetY = 0;  // External fonts
  std::string replaces;  // substitutes
};

struct ActionDesc {
  std::string kind;  // "GotoFrame", "Stop", "Continue"
  std::optional<LinkDesc> link;
  i32 frame = 0;  // GotoFrame
};

struct KeyframeDesc {
  i32 idx = 0;
  std::string interpolation = "None";
  i16 x = 0, y = 0;                                     // position kinds
  i16 left = 0, right = 20, top = 0, bottom = 20;       // rectangle kinds
  std::optional<float> rotation;
  std::array<u8, 4> color = {255, 255, 255, 255};       // TEXT, bits 0-7 first
  std::array<u8, 4> shadowColor = {0, 0, 0, 255};       // TEXT
  std::optional<float> height;                          // TEXT
  std::optional<std::array<u32, 4>> colors;             // IMAGE corners
  std::optional<std::array<float, 2>> tiling, offset;   // IMAGE
  std::vector<ActionDesc> actions;
};

struct ElementDesc {
  std::string type;  // element type word
  std::string name;
  std::vector<KeyframeDesc> keys;
  // The widget's own children in the reader's order (see the helpers).
  std::vector<XmlNode> fields;
  std::array<std::string, 4> neighbors;  // focusable types: up, down, left, right
  std::optional<bool> isDefault;
};

struct TemplateDesc {
  std::string kind = "PAGE";
  std::string name;
  i32 frameRate = 25;
  i32 currentFrame = 0;
  std::vector<ElementDesc> elements;
  std::vector<XmlNode> extra;  // TIMINGS, HOTSPOT
};

struct PackageDesc {
  std::string name;
  std::string version = "4.01";
  std::optional<std::array<i32, 2>> pageSize;
  std::vector<MaterialDesc> materials;
  std::vector<FontDesc> substitutes;
  std::optional<std::vector<FontDesc>> fonts;  // typed above version 4.0, else names
  std::vector<TemplateDesc> templates;
  std::string lastActiveArea;
  std::string defaultMaterial;
};

XmlNode PackageNode(const PackageDesc& package);
inline std::string WritePackage(const PackageDesc& package) { return WriteXml(PackageNode(package)); }

// Elements built in code.
ElementDesc Image(const std::string& name, const std::string& material, i16 left, i16 top, i16 right, i16 bottom);
ElementDesc Text(const std::string& name, const std::string& font, const std::string& string, i16 left, i16 top,
                 i16 right, i16 bottom, float height);
ElementDesc ButtonInstance(const std::string& name, const LinkDesc& link, const std::string& label, i16 x, i16 y);

}  // namespace menutool
