// The field reader and the readers of the property elements every node kind shares. None
// of them fails: what is missing or unreadable takes its default, and the only other
// output is a warning for the user.

#include <algorithm>
#include <cctype>

#include "folium/platform/base64.hpp"
#include "folium/xfa/warning.hpp"
#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::parse {

using namespace folium_xfa::model;

namespace {

// An absent attribute and one that cannot be read both come back as nullopt, so a caller picks the
// default in one place, as parse_margin does with value_or(0).
std::optional<double> measured(xml::Node element, std::string_view attribute) {
  const auto v = element.attribute(attribute);
  return v ? measure(*v) : std::nullopt;
}

// Turns zero and negative measures into "not given", for sizes where such a number has no use. A
// NaN fails the comparison too and is dropped with them.
std::optional<double> positive(std::optional<double> v) { return v && *v > 0 ? v : std::nullopt; }

// Gives nullopt for an absent node and for text that is empty or only white space, so a tool tip,
// picture or message that is set always has something in it.
std::optional<std::string> trimmed_text(xml::Node element) {
  if (!element) return std::nullopt;
  const std::string t = text_of(element);
  // The trimmed result is a view into t, which must stay a named local until the copy is made at
  // the end.
  const std::string_view s = text::trim(t);
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

// Reads the value of the color child. A missing child, a missing value and an unreadable one all
// give nullopt, and the callers differ in what follows: an edge takes Color{}, a visible fill
// takes Color{1, 1, 1}, and a font stays without a colour.
std::optional<Color> color_of(xml::Node element) {
  const xml::Node c = child(element, "color");
  if (!c) return std::nullopt;
  const auto v = c.attribute("value");
  return v ? Color::parse(*v) : std::nullopt;
}

// The match is exact: "TRUE" or " 1" counts as false, as does an absent attribute.
bool is_true(std::optional<std::string_view> v) { return v && (*v == "true" || *v == "1"); }

// Element names are matched exactly, case included. A name outside the table becomes Other rather
// than an error, so the field is still read.
UiKind ui_kind(std::string_view name) {
  static constexpr std::pair<std::string_view, UiKind> kKinds[] = {
      {"textEdit", UiKind::TextEdit},         {"numericEdit", UiKind::NumericEdit},
      {"dateTimeEdit", UiKind::DateTimeEdit}, {"checkButton", UiKind::CheckButton},
      {"choiceList", UiKind::ChoiceList},     {"button", UiKind::Button},
      {"signature", UiKind::Signature},       {"imageEdit", UiKind::ImageEdit},
      {"barcode", UiKind::Barcode},           {"passwordEdit", UiKind::PasswordEdit},
  };
  for (const auto& [n, k] : kKinds)
    if (n == name) return k;
  return UiKind::Other;
}

// Collects the picture's text, decodes it if it is base64, and holds it to two limits: one on the
// gathered text and one on the resulting bytes. Each refusal adds one warning and gives NoValue,
// so the field itself survives without its picture.
Value image_value(xml::Node image, Warnings& warnings) {
  std::string gathered;
  const xml::Document* doc = image.document();
  // Descendants fill one unbroken index range after the element, so a plain loop visits all the
  // text below it in document order, however deeply nested and without recursion.
  for (std::uint32_t i = image.index() + 1; i < image.descendants_end(); ++i) {
    const xml::NodeData& d = doc->data(i);
    if (d.kind != xml::NodeKind::Text) continue;
    // Base64 is often wrapped over many lines, so white space is left out before decoding and does
    // not count towards the text limit.
    for (char c : d.text)
      if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ') gathered.push_back(c);
    // Tested after each text node, so gathering stops early on a huge picture; the string can pass
    // the limit by no more than the node just added.
    if (gathered.size() > kMaxImageText) {
      warnings.push_back(warning_text(LayoutWarningKind::ImageTooLarge));
      return NoValue{};
    }
  }
  ImageValue out;
  const auto encoding = image.attribute("transferEncoding");
  // A picture without transferEncoding is taken as base64. With any other encoding named, the
  // gathered characters become the bytes as they are.
  if (!encoding || *encoding == "base64") {
    auto bytes = folium_platform::base64::decode(gathered);
    if (!bytes) {
      warnings.push_back(warning_text(LayoutWarningKind::ImageNotBase64));
      return NoValue{};
    }
    out.data = std::move(*bytes);
  } else {
    out.data.assign(gathered.begin(), gathered.end());
  }
  // The text limit bounds only the input. This one bounds what is kept in the form, for both the
  // decoded and the undecoded path.
  if (out.data.size() > kMaxImageBytes) {
    warnings.push_back(warning_text(LayoutWarningKind::ImageTooLarge));
    return NoValue{};
  }
  out.content_type = std::string(image.attribute("contentType").value_or(""));
  return out;
}

}  // namespace

// Each inset falls back to 0 on its own, so one unreadable side does not disturb the other three.
// Negative insets are kept.
Margin parse_margin(xml::Node element) {
  Margin m;
  if (!element) return m;
  m.top = measured(element, "topInset").value_or(0);
  m.right = measured(element, "rightInset").value_or(0);
  m.bottom = measured(element, "bottomInset").value_or(0);
  m.left = measured(element, "leftInset").value_or(0);
  return m;
}

Edge parse_edge(xml::Node element) {
  Edge e;
  if (!element) return e;
  e.presence = parse_presence(element.attribute("presence"));
  // A negative thickness becomes 0, while an absent or unreadable one leaves the default of Edge.
  // The two cases differ, so value_or(0) would not do here.
  if (const auto t = measured(element, "thickness")) e.thickness = std::max(*t, 0.0);
  e.color = color_of(element).value_or(Color{});
  const auto stroke = element.attribute("stroke");
  if (stroke) {
    // The dash patterns share one stroke and the four three-dimensional styles share another. A
    // word not listed here, "solid" among them, keeps the default stroke.
    if (*stroke == "dashed" || *stroke == "dashDot" || *stroke == "dashDotDot")
      e.stroke = Stroke::Dashed;
    else if (*stroke == "dotted")
      e.stroke = Stroke::Dotted;
    else if (*stroke == "raised" || *stroke == "lowered" || *stroke == "etched" ||
             *stroke == "embossed")
      e.stroke = Stroke::Relief;
  }
  return e;
}

// Nullopt means that nothing is painted, which covers a missing fill and one whose presence is
// anything but visible. A visible fill without a readable colour is still a fill and gets Color{1,
// 1, 1}.
std::optional<Color> parse_fill(xml::Node element) {
  if (!element) return std::nullopt;
  const Presence p = parse_presence(element.attribute("presence"));
  if (p != Presence::Visible) return std::nullopt;
  return color_of(element).value_or(Color{1, 1, 1});
}

// Nullopt stands only for a missing element. An element without edges still gives a Border, since
// its fill and presence may matter by themselves.
std::optional<Border> parse_border(xml::Node element) {
  if (!element) return std::nullopt;
  std::vector<Edge> edges;
  for (xml::Node e : children(element, "edge")) edges.push_back(parse_edge(e));
  Border b;
  // Fewer than four edges are shared out over the sides by their number. With two, A and B, top
  // and bottom take A while right and left take B; with three, the last goes to the bottom alone.
  switch (edges.size()) {
    case 0:
      break;
    case 1:
      b.top = b.right = b.bottom = b.left = edges[0];
      break;
    case 2:
      b.top = b.bottom = edges[0];
      b.right = b.left = edges[1];
      break;
    case 3:
      b.top = edges[0];
      b.right = b.left = edges[1];
      b.bottom = edges[2];
      break;
    default:
      // Four edges run clockwise from the top. A fifth and later ones are read but not used.
      b.top = edges[0];
      b.right = edges[1];
      b.bottom = edges[2];
      b.left = edges[3];
  }
  b.presence = parse_presence(element.attribute("presence"));
  b.fill = parse_fill(child(element, "fill"));
  return b;
}

// Attributes that are absent leave the defaults of Font untouched, so weight, posture and
// underline are assigned only when they are written in the element.
Font parse_font(xml::Node element) {
  Font f;
  if (!element) return f;
  if (const auto t = element.attribute("typeface")) {
    const std::string_view s = text::trim(*t);
    if (!s.empty()) f.typeface = std::string(s);
  }
  // A size of 0 or less is treated as not given.
  f.size = positive(measured(element, "size"));
  if (const auto w = element.attribute("weight")) f.bold = *w == "bold";
  if (const auto p = element.attribute("posture")) f.italic = *p == "italic";
  // Any value but "0" underlines, so "1" and "2" come out the same.
  if (const auto u = element.attribute("underline")) f.underline = *u != "0";
  // The text colour sits in the font's fill element. It is read with color_of and not parse_fill,
  // so the fill's presence is ignored and a missing colour stays unset instead of turning into
  // Color{1, 1, 1}.
  f.color = color_of(child(element, "fill"));
  return f;
}

Para parse_para(xml::Node element) {
  Para p;
  if (!element) return p;
  p.h_align = parse_h_align(element.attribute("hAlign"));
  if (const auto v = element.attribute("vAlign")) {
    static constexpr std::pair<std::string_view, VAlign> kVAligns[] = {
        {"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}};
    // An unknown word keeps the default alignment of Para.
    if (const auto a = text::keyword(text::trim(*v), kVAligns)) p.v_align = *a;
  }
  // Only the line height has to be above zero. The margins, spaces and indent below may be zero or
  // negative, and unset stays distinct from 0.
  p.line_height = positive(measured(element, "lineHeight"));
  p.margin_left = measured(element, "marginLeft");
  p.margin_right = measured(element, "marginRight");
  p.space_above = measured(element, "spaceAbove");
  p.space_below = measured(element, "spaceBelow");
  p.text_indent = measured(element, "textIndent");
  return p;
}

// The activity comes from the caller because the script element does not hold it: parse_events
// takes it from the event, and parse_field passes "calculate" or "validate".
Script parse_script(xml::Node element, std::string activity) {
  Script s;
  s.activity = std::move(activity);
  s.source = std::string(text::trim(text_of(element)));
  std::string type(element.attribute("contentType").value_or(""));
  // The type is lowered so that case does not matter. The cast to unsigned char is needed because
  // std::tolower is undefined for negative values, which bytes above 127 can be where char is
  // signed.
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A search inside the string accepts the usual variants: "application/x-javascript" and
  // "text/javascript" both give JavaScript. Everything else, including a missing type, is
  // FormCalc.
  s.language =
      type.find("javascript") != std::string::npos ? Language::JavaScript : Language::FormCalc;
  return s;
}

std::vector<Script> parse_events(xml::Node element) {
  std::vector<Script> out;
  std::size_t seen = 0;
  for (xml::Node e = element.first_child_element(); e && seen < kMaxEvents;
       e = e.next_sibling_element()) {
    if (e.local_name() != "event") continue;
    // Events are counted before their script is looked for, so kMaxEvents limits the event
    // elements looked at and not the scripts returned.
    ++seen;
    const xml::Node script = child(e, "script");
    if (!script) continue;
    // An event that names no activity is taken as a click.
    out.push_back(parse_script(script, std::string(e.attribute("activity").value_or("click"))));
  }
  return out;
}

// Takes the text of each child element whatever its name, and keeps empty entries so that later
// items do not shift position. The flag cut is only ever raised, so read_items can pass the same
// one for two lists.
std::vector<std::string> parse_items(xml::Node element, bool& cut) {
  std::vector<std::string> out;
  for (xml::Node e = element.first_child_element(); e; e = e.next_sibling_element()) {
    // Tested with another element at hand, so a list of exactly kMaxItems entries is complete and
    // does not raise the flag.
    if (out.size() == kMaxItems) {
      cut = true;
      break;
    }
    out.push_back(text_of(e));
  }
  return out;
}

// The first child of a known kind decides the value; unknown children before it are skipped.
// Without one the result is NoValue.
Value parse_value(xml::Node element, Warnings& warnings) {
  if (!element) return NoValue{};
  static constexpr std::string_view kTexts[] = {"text",  "date",    "time",    "dateTime",
                                                "float", "integer", "decimal", "boolean"};
  for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element()) {
    const std::string_view name = c.local_name();
    if (std::find(std::begin(kTexts), std::end(kTexts), name) != std::end(kTexts))
      return text_of(c);
    if (name == "line") {
      LineValue line;
      // Comparing optionals makes an absent slope unequal to "/", so such a line is not rising.
      line.rising = c.attribute("slope") == std::optional<std::string_view>("/");
      line.edge = parse_edge(child(c, "edge"));
      return line;
    }
    // A rectangle has edges and a fill like a border and is read as one. The dereference holds
    // because parse_border gives nullopt only for a missing element, and c exists here.
    if (name == "rectangle") return *parse_border(c);
    if (name == "exData") {
      const auto type = c.attribute("contentType");
      const xml::Node body = child(c, "body");
      // Either an HTML content type or a body child makes the content rich text. When there is no
      // body, the exData element itself is handed over as the root.
      if ((type && type->find("html") != std::string_view::npos) || body)
        return parse_rich(body ? body : c);
      return text_of(c);
    }
    if (name == "image") return image_value(c, warnings);
  }
  return NoValue{};
}

Common parse_common(xml::Node element) {
  Common c;
  if (const auto n = element.attribute("name"); n && !n->empty()) c.name = std::string(*n);
  if (const auto id = element.attribute("id")) c.id = std::string(*id);
  c.x = measured(element, "x");
  c.y = measured(element, "y");
  c.w = measured(element, "w");
  c.h = measured(element, "h");
  c.min_w = measured(element, "minW");
  c.max_w = measured(element, "maxW");
  c.min_h = measured(element, "minH");
  c.max_h = measured(element, "maxH");
  c.presence = parse_presence(element.attribute("presence"));
  if (const auto span = element.attribute("colSpan")) {
    const auto v = text::parse_u64(text::trim(*span));
    // Zero and unreadable spans become 1 and large ones stop at 64, so "0" gives 1 and "200" gives
    // 64. The cap is applied in 64 bits, before the cast that could otherwise wrap.
    c.col_span = !v || *v == 0 ? 1 : static_cast<std::uint32_t>(std::min<std::uint64_t>(*v, 64));
  }
  const FirstChildren first(element, {"margin", "border", "font", "para"});
  c.margin = parse_margin(first["margin"]);
  c.border = parse_border(first["border"]);
  c.font = parse_font(first["font"]);
  c.para = parse_para(first["para"]);
  return c;
}

namespace {

// A choice list may hold two item lists, one shown and one saved. This decides which is which,
// reads both under the same limit, and warns once if either was cut.
void read_items(xml::Node element, Field& f, Warnings& warnings) {
  const std::vector<xml::Node> lists = children(element, "items");
  if (lists.empty()) return;
  // A list marked save="1" or hidden holds saved values rather than texts to show.
  auto saves = [](xml::Node e) {
    return e.attribute("save") == std::optional<std::string_view>("1") ||
           e.attribute("presence") == std::optional<std::string_view>("hidden");
  };
  xml::Node display;
  for (xml::Node e : lists)
    if (!display && !saves(e)) display = e;
  // When every list is marked as saved, the first is shown anyway, so that the field is not left
  // without choices.
  if (!display) display = lists.front();
  xml::Node save;
  // Leaving out the shown list means a single list with save="1" fills items only, and save_items
  // stays empty.
  for (xml::Node e : lists)
    if (!save && saves(e) && e != display) save = e;
  bool cut = false;
  f.items = parse_items(display, cut);
  if (save) f.save_items = parse_items(save, cut);
  // The warning is dropped once kMaxWarnings is reached, but the list has been cut all the same.
  if (cut && warnings.size() < kMaxWarnings) {
    const auto name = element.attribute("name");
    const std::string limit = std::to_string(kMaxItems);
    warnings.push_back(name && !name->empty()
                           ? warning_text(LayoutWarningKind::ChoiceListCut,
                                          {{"name", std::string(*name)}, {"limit", limit}})
                           : warning_text(LayoutWarningKind::UnnamedChoiceListCut, {{"limit", limit}}));
  }
}

// The message may hold several texts. The one named scriptTest is preferred, as it belongs to the
// validate script; otherwise the first text is used.
std::optional<std::string> validate_message(xml::Node element) {
  const xml::Node message = child(child(element, "validate"), "message");
  if (!message) return std::nullopt;
  xml::Node chosen;
  for (xml::Node t : children(message, "text"))
    if (!chosen && t.attribute("name") == std::optional<std::string_view>("scriptTest")) chosen = t;
  if (!chosen) chosen = child(message, "text");
  return trimmed_text(chosen);
}

void read_caption(xml::Node c, Field& f, Warnings& warnings) {
  Caption cap;
  if (const auto p = c.attribute("placement")) {
    if (*p == "right")
      cap.placement = Placement::Right;
    else if (*p == "top")
      cap.placement = Placement::Top;
    else if (*p == "bottom")
      cap.placement = Placement::Bottom;
    else if (*p == "inline")
      cap.placement = Placement::Inline;
  }
  cap.presence = parse_presence(c.attribute("presence"));
  // A reserve of 0 is kept as a real setting, while a negative one is dropped as if it had not
  // been given.
  if (const auto r = measured(c, "reserve"); r && *r >= 0) cap.reserve = r;
  cap.value = parse_value(child(c, "value"), warnings);
  cap.font = parse_font(child(c, "font"));
  cap.para = parse_para(child(c, "para"));
  f.caption = std::move(cap);
}

}  // namespace

Field parse_field(xml::Node element, Warnings& warnings) {
  Field f;
  const FirstChildren first(element, {"ui", "value", "caption", "assist", "calculate", "validate"});
  const xml::Node ui = first["ui"];
  xml::Node widget;
  // The widget is the first child of ui that is neither extras nor picture, as those two may stand
  // beside it in any order. It stays null when ui is missing or holds nothing else.
  for (xml::Node c = ui.first_child_element(); c && !widget; c = c.next_sibling_element())
    if (c.local_name() != "extras" && c.local_name() != "picture") widget = c;
  if (widget) f.ui = ui_kind(widget.local_name());
  const xml::Node value = first["value"];
  if (const xml::Node text = child(value, "text")) {
    if (const auto m = text.attribute("maxChars")) {
      const auto v = text::parse_u64(text::trim(*m));
      // A limit of 0 is not stored, so max_chars is either unset or at least 1.
      if (v && *v > 0) f.max_chars = v;
    }
  }
  f.events = parse_events(element);
  // A field is numeric by its widget or by the type of its value: a textEdit holding an integer
  // value counts as well.
  f.numeric = f.ui == UiKind::NumericEdit;
  for (xml::Node c = value.first_child_element(); c && !f.numeric; c = c.next_sibling_element())
    f.numeric =
        c.local_name() == "float" || c.local_name() == "decimal" || c.local_name() == "integer";
  read_items(element, f, warnings);
  if (f.ui == UiKind::ChoiceList) {
    const std::string_view open = widget.attribute("open").value_or("onEntry");
    // "always" gives a list box with one choice, "multiSelect" a list box with several, and any
    // other word, or none, leaves both flags false.
    f.list_box = open == "multiSelect" || open == "always";
    f.multi_select = open == "multiSelect";
    f.text_entry = is_true(widget.attribute("textEntry"));
  }
  f.validate_message = validate_message(element);
  f.common = parse_common(element);
  if (widget) {
    // These belong to the widget inside the field; the border and margin of the field as a whole
    // are in f.common.
    f.widget_border = parse_border(child(widget, "border"));
    f.widget_margin = parse_margin(child(widget, "margin"));
    f.check_size = positive(measured(widget, "size"));
    f.round = widget.attribute("shape") == std::optional<std::string_view>("round");
    f.multi_line = is_true(widget.attribute("multiLine"));
  }
  if (const xml::Node c = first["caption"]) read_caption(c, f, warnings);
  f.value = parse_value(value, warnings);
  f.tool_tip = trimmed_text(child(first["assist"], "toolTip"));
  if (const auto a = element.attribute("access")) {
    const auto access = parse_access(*a);
    // An unknown word, like "open" itself, leaves the default access of the field in place.
    if (access && *a != "open") f.access = *access;
  }
  f.picture = trimmed_text(child(ui, "picture"));
  if (const xml::Node s = child(first["calculate"], "script"))
    f.calculate = parse_script(s, "calculate");
  if (const xml::Node s = child(first["validate"], "script"))
    f.validate = parse_script(s, "validate");
  return f;
}

}  // namespace folium_xfa::parse
