/*
 * Turns a package description into XML text in two steps: PackageNode builds a tree of XmlNode
 * values, and WriteXml prints it with indentation and escaping. Child order in the text is simply
 * the order of the Add calls, so moving a call changes the file the reader sees. Nodes own their
 * children by value in vectors; a reference from Add therefore holds only until its parent gains
 * or loses a child. The helpers at the end build common elements with their fields already in
 * order.
 */
#include "menu/package_writer.h"

#include <cstdio>
#include <cstdlib>

namespace menutool {

namespace {

std::string Int(i64 v) { return std::to_string(v); }

// Nine significant digits are enough to read the same float back: 18.0f prints as "18", 0.1f as
// "0.100000001".
std::string Real(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Appends to out. Quotes pass unchanged, since the tree has no attributes and they need no escape
// in element text.
void Escape(const std::string& s, std::string* out) {
  for (char c : s) {
    switch (c) {
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '&': *out += "&amp;"; break;
      default: *out += c;
    }
  }
}

// Children win over text: a node holding both prints only its children. A leaf stays on one line,
// so its text gains no line breaks or indentation.
void Write(const XmlNode& n, i32 depth, std::string* out) {
  out->append(static_cast<size_t>(depth) * 2, ' ');
  *out += "<" + n.tag + ">";
  if (n.children.empty()) {
    Escape(n.text, out);
  } else {
    *out += "\n";
    for (const XmlNode& c : n.children) Write(c, depth + 1, out);
    out->append(static_cast<size_t>(depth) * 2, ' ');
  }
  *out += "</" + n.tag + ">\n";
}

bool IsFocusable(const std::string& type) {
  return type == "BUTTONINST" || type == "CHECKBOXINST" || type == "RADIOBUTTONINST" || type == "EDITBOX" ||
         type == "LIST" || type == "SLIDER";
}

XmlNode FontNode(const FontDesc& f, bool substitute) {
  XmlNode n{f.kind, {}, {}};
  n.Add("NAME", f.name);
  if (f.kind == "External") {
    n.Add("SIZE", Int(f.size));
    n.Add("OFFSETY", Int(f.offsetY));
  }
  if (substitute) n.Add("REPLACES", f.replaces);
  return n;
}

// The index is the key's place in the list and names the tag, while IDX holds its frame: a second
// key at frame 10 becomes KEY1 with IDX 10.
XmlNode KeyframeNode(const std::string& type, const KeyframeDesc& k, i32 index) {
  XmlNode n{"KEY" + Int(index), {}, {}};
  n.Add("IDX", Int(k.idx));
  n.Add("INTERPOLATION", k.interpolation);
  const bool image = type == "IMAGE", text = type == "TEXT";
  if (image) {
    if (k.tiling) n.Add("TILING", Real((*k.tiling)[0]) + " " + Real((*k.tiling)[1]));
    if (k.offset) n.Add("OFFSET", Real((*k.offset)[0]) + " " + Real((*k.offset)[1]));
    if (k.colors) {
      // The cast makes the colour word signed, so 0xFFFFFFFF is written as -1.
      for (i32 i = 0; i < 4; ++i) n.Add("COLOR" + Int(i + 1), Int(static_cast<i32>((*k.colors)[i])));
    }
  }
  if (text) {
    // Comparing addresses picks the tag, so two equal colours still get their own names, COLOR
    // first.
    for (const auto* c : {&k.color, &k.shadowColor}) {
      n.Add(c == &k.color ? "COLOR" : "SHADOWCOLOR",
            Int((*c)[0]) + " " + Int((*c)[1]) + " " + Int((*c)[2]) + " " + Int((*c)[3]));
    }
    if (k.height) n.Add("HEIGHT", Real(*k.height));
  }
  // These types carry a rectangle; the others carry just a point, and their left, right, top and
  // bottom are ignored.
  if (image || text || type == "PLACEHOLDER") {
    n.Add("LEFT", Int(k.left));
    n.Add("RIGHT", Int(k.right));
    n.Add("TOP", Int(k.top));
    n.Add("BOTTOM", Int(k.bottom));
  } else {
    n.Add("POSITION", Int(k.x) + " " + Int(k.y));
  }
  if (k.rotation) n.Add("ROTATION", Real(*k.rotation));
  if (!k.actions.empty()) {
    XmlNode& actions = n.Add("ACTIONS");
    for (const ActionDesc& a : k.actions) {
      XmlNode& an = actions.Add(a.kind);
      // The link goes before the frame index. An action with neither becomes an empty node.
      if (a.link) an.Add(LinkNode("AREALINK", *a.link));
      if (a.kind == "GotoFrame") an.Add("FRAMEIDX", Int(a.frame));
    }
  }
  return n;
}

XmlNode ElementNode(const ElementDesc& e) {
  XmlNode n{e.type, {}, {}};
  n.Add("NAME", e.name);
  XmlNode& keys = n.Add("KEYFRAMES");
  // Fill keys before the next n.Add, which may move the node it refers to.
  for (size_t i = 0; i < e.keys.size(); ++i) keys.Add(KeyframeNode(e.type, e.keys[i], static_cast<i32>(i)));
  for (const XmlNode& f : e.fields) n.Add(f);
  if (IsFocusable(e.type)) {
    XmlNode& nb = n.Add("NEIGHBORS");
    static const char* const kDirections[4] = {"UP", "DOWN", "LEFT", "RIGHT"};
    for (i32 d = 0; d < 4; ++d) nb.Add(kDirections[d], e.neighbors[d]);
    // Three cases: unset writes no DEFAULT node, true writes 1 and false writes 0.
    if (e.isDefault) n.Add("DEFAULT", *e.isDefault ? "1" : "0");
  }
  return n;
}

}  // namespace

XmlNode& XmlNode::Add(const std::string& childTag, const std::string& childText) {
  children.push_back({childTag, childText, {}});
  return children.back();
}

XmlNode& XmlNode::Add(const XmlNode& child) {
  children.push_back(child);
  return children.back();
}

// Looks at direct children only. The pointer lasts until this node's children change.
XmlNode* XmlNode::Find(const std::string& childTag) {
  for (XmlNode& c : children) {
    if (c.tag == childTag) return &c;
  }
  return nullptr;
}

XmlNode XmlNode::Take(const std::string& childTag) {
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->tag != childTag) continue;
    // Copied out before the erase, which destroys the node and ends the iterator's use.
    XmlNode n = *it;
    children.erase(it);
    return n;
  }
  return {};
}

std::string WriteXml(const XmlNode& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  Write(root, 0, &out);
  return out;
}

XmlNode LinkNode(const std::string& tag, const LinkDesc& link) {
  XmlNode n{tag, {}, {}};
  n.Add("PACKAGE", link.package);
  n.Add("AREA", link.area);
  return n;
}

XmlNode PackageNode(const PackageDesc& p) {
  XmlNode root{"PACKAGE", {}, {}};
  root.Add("NAME", p.name);
  root.Add("VERSION", p.version);
  if (p.pageSize) root.Add("PAGESIZE", Int((*p.pageSize)[0]) + " " + Int((*p.pageSize)[1]));
  XmlNode& materials = root.Add("MATERIALS");
  for (const MaterialDesc& m : p.materials) {
    XmlNode& mn = materials.Add("MATERIAL");
    mn.Add("NAME", m.name);
    // Without a stage the MATERIAL node holds its NAME alone; blend operation, file and region are
    // dropped.
    if (!m.stage) continue;
    XmlNode& stage = mn.Add("STAGE");
    stage.Add("BLENDOP", Int(m.blendOp));
    stage.Add("FILE", m.file);
    if (m.region) {
      const auto& r = *m.region;
      stage.Add("REGION", Int(r[0]) + " " + Int(r[1]) + " " + Int(r[2]) + " " + Int(r[3]));
    }
  }
  if (!p.substitutes.empty()) {
    XmlNode& subst = root.Add("FONTSUBST");
    for (const FontDesc& f : p.substitutes) subst.Add(FontNode(f, true));
  }
  // Unset fonts write no FONTS node, whereas a set but empty list writes an empty one.
  if (p.fonts) {
    XmlNode& fonts = root.Add("FONTS");
    // The version text is compared as a number: "4.01" gives nodes tagged by font kind, "4.0"
    // plain FONT names. Text that is no number reads as 0 and gives plain names too.
    const bool typed = std::strtod(p.version.c_str(), nullptr) > 4.0;
    for (const FontDesc& f : *p.fonts) {
      if (typed) {
        fonts.Add(FontNode(f, false));
      } else {
        fonts.Add("FONT", f.name);
      }
    }
  }
  XmlNode& children = root.Add("CHILDREN");
  for (const TemplateDesc& t : p.templates) {
    XmlNode& tn = children.Add(t.kind);
    tn.Add("NAME", t.name);
    tn.Add("FRAMERATE", Int(t.frameRate));
    tn.Add("CURRENTFRAME", Int(t.currentFrame));
    XmlNode& elements = tn.Add("CHILDREN");
    for (const ElementDesc& e : t.elements) elements.Add(ElementNode(e));
    for (const XmlNode& x : t.extra) tn.Add(x);
  }
  if (!p.lastActiveArea.empty()) root.Add("LASTACTIVEAREA", p.lastActiveArea);
  if (!p.defaultMaterial.empty()) root.Add("DEFAULTMATERIAL", p.defaultMaterial);
  return root;
}

namespace {

// One key frame at index 0 holding a rectangle.
KeyframeDesc RectKey(i16 left, i16 top, i16 right, i16 bottom) {
  // Arguments run left, top, right, bottom, unlike the field order in KeyframeDesc, so the fields
  // are set by name.
  KeyframeDesc k;
  k.left = left;
  k.top = top;
  k.right = right;
  k.bottom = bottom;
  return k;
}

}  // namespace

ElementDesc Image(const std::string& name, const std::string& material, i16 left, i16 top, i16 right, i16 bottom) {
  ElementDesc e{"IMAGE", name, {RectKey(left, top, right, bottom)}, {}, {}, {}};
  e.fields.push_back({"MATERIAL", material, {}});
  return e;
}

ElementDesc Text(const std::string& name, const std::string& font, const std::string& string, i16 left, i16 top,
                 i16 right, i16 bottom, float height) {
  ElementDesc e{"TEXT", name, {RectKey(left, top, right, bottom)}, {}, {}, {}};
  e.keys[0].height = height;
  e.fields.push_back({"FONT", font, {}});
  e.fields.push_back({"STRING", string, {}});
  return e;
}

// The single key holds a position and no size. An empty label leaves out the LABEL node; otherwise
// it precedes LINK.
ElementDesc ButtonInstance(const std::string& name, const LinkDesc& link, const std::string& label, i16 x, i16 y) {
  ElementDesc e{"BUTTONINST", name, {}, {}, {}, {}};
  KeyframeDesc k;
  k.x = x;
  k.y = y;
  e.keys.push_back(k);
  if (!label.empty()) e.fields.push_back({"LABEL", label, {}});
  e.fields.push_back(LinkNode("LINK", link));
  return e;
}

}  // namespace menutool
