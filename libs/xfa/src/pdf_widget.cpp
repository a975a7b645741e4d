// Laid-out widgets as AcroForm fields: one merged field and widget per widget, radio
// buttons as kids of one parent field per group, with flags, options, values, default
// appearances, border and background colours and the buttons' and dates' actions.

#include <algorithm>
#include <set>

#include "folium/cos/ascii.hpp"
#include "folium/cos/names.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/pdf.hpp"
#include "folium/xfa/warning.hpp"

namespace folium_xfa::pdf {

namespace {

using namespace folium_cos::names;
using namespace folium_xfa::layout;

// Bits of a field's Ff entry. They can be combined freely: an editable combo box has 131072 +
// 262144 = 393216.
constexpr std::int64_t kReadOnly = 1;
constexpr std::int64_t kMultiline = 4096;
constexpr std::int64_t kPassword = 8192;
constexpr std::int64_t kPushButton = 65536;
constexpr std::int64_t kCombo = 131072;
constexpr std::int64_t kEdit = 262144;
constexpr std::int64_t kMultiSelect = 2097152;
// Two bits at once, 32768 for a radio field and 16384 so that clicking the chosen button does not
// switch it off.
constexpr std::int64_t kRadioParent = 49152;
// Upper bound for MaxLen, applied before the value is cast to a signed integer.
constexpr std::uint64_t kMaxLen = 100000;
constexpr std::size_t kMaxShownAddress = 200;

Object text(std::string_view s) { return PdfString::text(s); }

// PDF colour components must lie between 0 and 1, so values outside are moved to the nearer end.
Array color_array(const model::Color& c) {
  const auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return Array{Object(clamp(c.r)), Object(clamp(c.g)), Object(clamp(c.b))};
}

// Empty lines are dropped, so "A\n\nB" gives A and B. The results are views into value, which has
// to outlive them.
std::vector<std::string_view> value_lines(std::string_view value) {
  std::vector<std::string_view> out;
  for (std::string_view line : folium_fonts::split_lines(value))
    if (!line.empty()) out.push_back(line);
  return out;
}

// A choice value: one string, or an array of the lines of a multiple selection.
Object choice_value(bool multi_select, std::string_view value) {
  // A single selection keeps its text whole, line breaks included. For a multiple one, exactly one
  // line still gives a plain string; two or more, or none, give an array.
  if (!multi_select) return text(value);
  const auto lines = value_lines(value);
  if (lines.size() == 1) return text(lines.front());
  Array a;
  for (std::string_view line : lines) a.push_back(text(line));
  return a;
}

std::optional<Array> selected_indices(const kinds::Choice& choice, std::string_view value) {
  std::set<std::int64_t> picked;
  for (std::string_view line : value_lines(value)) {
    for (std::size_t i = 0; i < choice.options.size(); ++i) {
      if (choice.options[i].first == line) {
        picked.insert(static_cast<std::int64_t>(i));
        break;
      }
    }
  }
  if (picked.empty()) return std::nullopt;
  Array a;
  for (std::int64_t i : picked) a.emplace_back(i);
  return a;
}

// Left alignment writes nothing, since a missing Q already means left.
void set_quadding(Dict& d, model::HAlign align) {
  if (align == model::HAlign::Center) d.set("Q", 1);
  if (align == model::HAlign::Right) d.set("Q", 2);
}

// Only web and mail addresses become link actions: anything else a form names could start
// a program or open a local file when the button is pressed.
bool safe_address(std::string_view address) {
  const std::string lower = folium_cos::ascii::ascii_lower(address);
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (lower.starts_with(scheme)) return true;
  return false;
}

// A circle of radius r around (cx, cy) as four Bézier arcs.
std::string circle(double cx, double cy, double r) {
  // The factor places the control points so that each curve closely follows a quarter circle; a
  // radius of 10 gives an offset of 5.523. The path is only built here, and the caller adds the
  // operator that fills or strokes it.
  const double k = 0.5523 * r;
  return n(cx + r) + " " + n(cy) + " m " + n(cx + r) + " " + n(cy + k) + " " + n(cx + k) + " " +
         n(cy + r) + " " + n(cx) + " " + n(cy + r) + " c " + n(cx - k) + " " + n(cy + r) + " " +
         n(cx - r) + " " + n(cy + k) + " " + n(cx - r) + " " + n(cy) + " c " + n(cx - r) + " " +
         n(cy - k) + " " + n(cx - k) + " " + n(cy - r) + " " + n(cx) + " " + n(cy - r) + " c " +
         n(cx + k) + " " + n(cy - r) + " " + n(cx + r) + " " + n(cy - k) + " " + n(cx + r) + " " +
         n(cy) + " c ";
}

// The look of a check box or radio button in one state, as the other readers draw it: its
// background, its border and, when on, a check mark (square) or a dot (round) in the text
// colour of the field.
std::string check_look(const Widget& w, bool round, bool on) {
  // Kept to the same range as the W entry in frame, so the drawn border and the declared one
  // agree: a width of 0 becomes 0.1, and 20 becomes 12.
  const double bw = w.border.style == BorderStyle::None
                        ? 0.0
                        : std::clamp(std::max(w.border.width, 0.1), 0.1, 12.0);
  const double cx = w.w / 2, cy = w.h / 2;
  const double side = std::max(std::min(w.w, w.h), 0.0);
  // A stroke spreads to both sides of its path, so the radius gives up half the border width. A
  // box 14 by 14 with a border of 1 gets 7 - 0.5 = 6.5 and stays within its bounds.
  const double r = std::max(side / 2 - bw / 2, 0.0);
  std::string out;
  if (w.border.background) {
    out += rgb(*w.border.background) + " rg ";
    out += round ? circle(cx, cy, side / 2) + "f\n"
                 : "0 0 " + n(w.w) + " " + n(w.h) + " re f\n";
  }
  if (bw > 0) {
    out += n(bw) + " w " + rgb(w.border.border_color.value_or(model::Color{})) + " RG ";
    out += round ? circle(cx, cy, r) + "S\n"
                 : n(bw / 2) + " " + n(bw / 2) + " " + n(std::max(w.w - bw, 0.0)) + " " +
                       n(std::max(w.h - bw, 0.0)) + " re S\n";
  }
  if (on) {
    const std::string colour = rgb(w.style.color);
    if (round) {
      out += colour + " rg " + circle(cx, cy, side / 4) + "f\n";
    } else {
      // The mark is placed in a centred square, so a wide box does not stretch it. A box 20 by 10
      // has side 10 and x0 5, and the mark runs from (7.2, 5.2) down to (9.2, 2.8) and up to
      // (12.8, 7.4).
      const double x0 = cx - side / 2, y0 = cy - side / 2;
      out += n(std::max(side / 10, 0.5)) + " w 1 J 1 j " + colour + " RG " +
             n(x0 + 0.22 * side) + " " + n(y0 + 0.52 * side) + " m " + n(x0 + 0.42 * side) + " " +
             n(y0 + 0.28 * side) + " l " + n(x0 + 0.78 * side) + " " + n(y0 + 0.74 * side) +
             " l S\n";
    }
  }
  return out;
}

// Adds a new form object on each call. Its box starts at 0, 0 with the widget's size, matching the
// coordinates check_look uses.
ObjRef check_form(Emitter& e, const Widget& w, bool round, bool on) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  d.set("BBox", Array{Object(0.0), Object(0.0), Object(w.w), Object(w.h)});
  const std::string content = check_look(w, round, on);
  return e.doc.add(Object(folium_cos::object::Stream::from_raw(
      std::move(d), std::vector<std::uint8_t>(content.begin(), content.end()))));
}

// Writes the entries that depend on the widget's kind. It holds references to the dictionary and
// flags of Emitter::widget, so it must be used before that dictionary is moved into the document.
struct Keys {
  Dict& d;
  std::int64_t& flags;
  const Widget& w;
  Emitter& e;

  // Shared by text, password and date widgets. date may be true only for a widget of kind Date,
  // because std::get throws on another kind.
  void text_like(bool date) {
    d.set("FT", Object::name("Tx"));
    if (w.max_chars) d.set("MaxLen", static_cast<std::int64_t>(std::min(*w.max_chars, kMaxLen)));
    set_quadding(d, w.align);
    if (w.value) d.set("V", text(*w.value));
    if (w.default_value) d.set("DV", text(*w.default_value));
    if (date) {
      const std::string& format = std::get<kinds::Date>(w.kind).format;
      Dict aa;
      // F formats the value for display and K checks it while it is typed; both get the same
      // format.
      aa.set("F", js_action("AFDate_FormatEx(\"" + format + "\");"));
      aa.set("K", js_action("AFDate_KeystrokeEx(\"" + format + "\");"));
      d.set("AA", std::move(aa));
    }
    if (w.multi_line) flags |= kMultiline;
  }

  void choice(const kinds::Choice& c) {
    d.set("FT", Object::name("Ch"));
    Array opt;
    for (const auto& [saved, shown] : c.options) {
      // An option whose saved and shown texts are equal needs one string; otherwise it is a pair
      // with the saved value first, such as "1" and "Yes".
      if (saved == shown)
        opt.push_back(text(shown));
      else
        opt.push_back(Array{text(saved), text(shown)});
    }
    d.set("Opt", std::move(opt));
    set_quadding(d, w.align);
    if (w.value) d.set("V", choice_value(c.multi_select, *w.value));
    if (c.multi_select && w.value)
      if (auto indices = selected_indices(c, *w.value)) d.set("I", std::move(*indices));
    if (w.default_value) d.set("DV", choice_value(c.multi_select, *w.default_value));
    if (!c.list_box) flags |= kCombo;
    // Free text entry exists only for combo boxes, so the wish is ignored for a list box.
    if (!c.list_box && c.text_entry) flags |= kEdit;
    if (c.multi_select) flags |= kMultiSelect;
  }

  // The normal appearance gets one form per state. The key on has to be the very name the caller
  // puts in AS, since a reader picks the form by that name.
  Dict states(const std::string& on, bool round) {
    Dict normal;
    normal.set(on, check_form(e, w, round, true));
    normal.set("Off", check_form(e, w, round, false));
    Dict ap;
    ap.set("N", std::move(normal));
    return ap;
  }

  void check_box(const kinds::CheckBox& c) {
    const std::string on = state_name(c.on_value);
    // The presence of a value decides whether the box is on; its text is not examined. V and AS
    // get the same name so that value and look agree.
    const std::string state = w.value ? on : "Off";
    d.set("FT", Object::name("Btn"));
    d.set("V", Object::name(state));
    d.set("AS", Object::name(state));
    if (w.default_value && data::is_on(*w.default_value, on)) d.set("DV", Object::name(on));
    d.set("AP", states(on, c.round));
    Array items;
    for (const auto& item : w.items) items.push_back(text(item));
    d.set("FLItems", std::move(items));
  }

  void button() {
    d.set("FT", Object::name("Btn"));
    flags |= kPushButton;
    if (!w.action) return;
    Dict a;
    if (std::holds_alternative<actions::ResetForm>(*w.action)) {
      a.set("S", Object::name("ResetForm"));
    } else if (std::holds_alternative<actions::Print>(*w.action)) {
      a.set("S", Object::name("Named"));
      a.set("N", Object::name("Print"));
    } else if (std::holds_alternative<actions::SaveAs>(*w.action)) {
      a.set("S", Object::name("Named"));
      a.set("N", Object::name("SaveAs"));
    } else if (const auto* uri = std::get_if<actions::Uri>(&*w.action)) {
      // A refused address leaves the button in place without an action and adds a warning with at
      // most kMaxShownAddress bytes of the address.
      if (!safe_address(uri->address)) {
        e.warnings.push_back(warning_text(LayoutWarningKind::UnsafeButtonAddress,
                                          {{"address", uri->address.substr(0, kMaxShownAddress)}}));
        return;
      }
      a.set("S", Object::name("URI"));
      a.set("URI", PdfString{uri->address, false});
    } else {
      // Every other kind of action is only marked with this key, and no A entry is written.
      d.set("FLXfaClick", true);
      return;
    }
    d.set("A", std::move(a));
  }

  void signature() {
    d.set("FT", Object::name("Sig"));
    // The layout's som is matched against the full field name that signed_index built. Without a
    // match the field stays an unsigned signature field.
    const auto it = e.signed_fields.find(w.som);
    if (it == e.signed_fields.end()) return;
    d.set("V", it->second.value);
    if (!it->second.appearance.is_null()) d.set("AP", it->second.appearance);
    // Replaces the flags instead of adding to them: a field that takes over a signature is
    // read-only whatever the widget says.
    flags = kReadOnly;
  }
};

// The radio group's parent field, made by its first button.
ObjRef radio_parent(Emitter& e, const Widget& w, const kinds::Radio& r) {
  // Later buttons of the group get the existing parent, so the default appearance and FLSom come
  // from the first button alone.
  const auto found = e.radio_groups.find(r.group);
  if (found != e.radio_groups.end()) return found->second.first;
  Dict parent;
  parent.set("FT", Object::name("Btn"));
  parent.set("Ff", kRadioParent);
  parent.set("T", text(r.group));
  parent.set("V", Object::name("Off"));
  parent.set("DA", PdfString{Emitter::da(w.style), false});
  parent.set("Kids", Array{});
  // The parent takes the path above the button: "form.sub.rb1" gives "form.sub". A path without a
  // dot is used whole.
  const auto dot = w.som.rfind('.');
  parent.set("FLSom", text(dot == std::string::npos ? w.som : w.som.substr(0, dot)));
  const ObjRef ref = e.doc.add(std::move(parent));
  // Emitter::widget appends each button to this list, and finish_radios later turns it into Kids.
  // The group counts as one field, however many buttons it has.
  e.radio_groups.emplace(r.group, std::make_pair(ref, std::vector<ObjRef>{}));
  e.top_fields.push_back(ref);
  ++e.field_count;
  return ref;
}

// The entries common to all kinds. Colours go into mk, which the caller attaches only after a
// button caption may have been added.
Dict frame(const Widget& w, double page_height, std::uint32_t page_num, Dict& mk) {
  Dict d;
  d.set("Type", Object::name("Annot"));
  d.set("Subtype", Object::name("Widget"));
  // The value 4 is the print flag; without it the widget would be left out when the page is
  // printed.
  d.set("F", 4);
  d.set("P", ObjRef{page_num, 0});
  // Turned over like the page items: with a page height of 792, y 100 and height 20, the rectangle
  // runs from 672 up to 692.
  d.set("Rect", Array{Object(w.x), Object(page_height - (w.y + w.h)), Object(w.x + w.w),
                      Object(page_height - w.y)});
  d.set("DA", PdfString{Emitter::da(w.style), false});
  if (w.tool_tip) d.set("TU", text(*w.tool_tip));
  d.set("FLSom", text(w.som));
  const bool drawn = w.border.style != BorderStyle::None;
  Dict bs;
  bs.set("W", drawn ? std::clamp(std::max(w.border.width, 0.1), 0.1, 12.0) : 0.0);
  bs.set("S", Object::name(w.border.style == BorderStyle::Underline ? "U" : "S"));
  d.set("BS", std::move(bs));
  // The border colour needs a drawn border, while the background applies without one.
  if (w.border.border_color && drawn) mk.set("BC", color_array(*w.border.border_color));
  if (w.border.background) mk.set("BG", color_array(*w.border.background));
  return d;
}

}  // namespace

// The font resource named here must be present in the form's DR, which default_resources sees to.
std::string Emitter::da(const text::TextStyle& style) {
  return "/" + std::string(font_name(style.family, style.bold, style.italic).resource) + " " +
         n(style.size) + " Tf " + rgb(style.color) + " rg";
}

// Starts from the common frame, lets the widget's kind add its entries and flags, and stores the
// result as one object. A radio button becomes a kid of its group's parent; any other widget is a
// top-level field of its own.
ObjRef Emitter::widget(const Widget& w, double page_height, std::uint32_t page_num) {
  Dict mk;
  Dict d = frame(w, page_height, page_num, mk);
  std::int64_t flags = w.read_only ? kReadOnly : 0;
  Keys keys{d, flags, w, *this};
  const auto* radio = std::get_if<kinds::Radio>(&w.kind);
  if (std::holds_alternative<kinds::Text>(w.kind)) {
    keys.text_like(false);
  } else if (std::holds_alternative<kinds::Password>(w.kind)) {
    keys.text_like(false);
    flags |= kPassword;
  } else if (std::holds_alternative<kinds::Date>(w.kind)) {
    keys.text_like(true);
  } else if (const auto* c = std::get_if<kinds::Choice>(&w.kind)) {
    keys.choice(*c);
  } else if (std::holds_alternative<kinds::Signature>(w.kind)) {
    keys.signature();
  } else if (std::holds_alternative<kinds::Image>(w.kind)) {
    d.set("FT", Object::name("Btn"));
    d.set("FLXfaImage", true);
    flags |= kPushButton;
  } else if (const auto* c = std::get_if<kinds::CheckBox>(&w.kind)) {
    keys.check_box(*c);
  } else if (const auto* b = std::get_if<kinds::Button>(&w.kind)) {
    keys.button();
    mk.set("CA", text(b->caption));
  } else if (radio) {
    const ObjRef parent = radio_parent(*this, w, *radio);
    const std::string on = state_name(radio->on_value);
    d.set("Parent", parent);
    d.set("AS", Object::name(w.value ? on : "Off"));
    d.set("AP", keys.states(on, radio->round));
    // If several buttons of a group are on, the last one laid out sets the group's value.
    if (w.value) radio_values[radio->group] = on;
    // The parent field has a default appearance, which the button inherits.
    d.remove("DA");
  }
  if (!mk.empty()) d.set("MK", std::move(mk));
  if (flags != 0) d.set("Ff", flags);
  // A radio button gets no T: without a name of its own it is a widget of the parent field and not
  // a separate field.
  if (!radio) d.set("T", text(w.name));
  const ObjRef ref = doc.add(std::move(d));
  if (radio) {
    radio_groups[radio->group].second.push_back(ref);
  } else {
    top_fields.push_back(ref);
    ++field_count;
  }
  return ref;
}

}  // namespace folium_xfa::pdf
