// Changing a field's properties in one edit: every check that can refuse the edit comes
// before the writes it guards, then the field and widget dictionaries are written, the
// field redrawn and, when its calculation changed, the form recalculated.

#include <algorithm>
#include <cmath>
#include <functional>

#include "author_util.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/values.hpp"
#include "src/text.hpp"

namespace folium_forms::author {
namespace {

using namespace detail;
using K = FormError::Kind;
using appearance::n;

// These two belong to the field's /Ff and ANNOT_LOCKED to the annotation's /F, so they must not be
// mixed. Counting bits from 1 as the PDF standard does, they are positions 21, 20 and 8.
constexpr std::uint32_t FF_FILE_SELECT = 0x100000;
constexpr std::uint32_t FF_SORT = 0x80000;
constexpr std::int64_t ANNOT_LOCKED = 128;

bool good_colour(const Colour& c) {
  // Both ends of the range are allowed, while NaN and infinities are refused.
  return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; });
}

// The results are character codes in the ZapfDingbats font, where '4' draws a check mark and 'l' a
// filled circle. write_check_style_and_rect stores them as the widget's caption.
char style_character(CheckStyle style) {
  switch (style) {
    case CheckStyle::Check: return '4';
    case CheckStyle::Circle: return 'l';
    case CheckStyle::Cross: return '8';
    case CheckStyle::Diamond: return 'u';
    case CheckStyle::Square: return 'n';
    case CheckStyle::Star: return 'H';
  }
  return '4';
}

Rect normalised(const Rect& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

// Expects a rectangle from `normalised`; with swapped corners the width or height would be
// negative and the rectangle refused. The minimum of 4 is the one add_field applies.
bool usable(const Rect& r) {
  return std::all_of(r.begin(), r.end(), [](double v) { return std::isfinite(v); }) && r[2] - r[0] >= 4 &&
         r[3] - r[1] >= 4;
}

Object rect_object(const Rect& r) { return Array{Object(r[0]), Object(r[1]), Object(r[2]), Object(r[3])}; }

// Tokens split at runs of Unicode white space.
std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::string cur;
  bool ok = true;
  while (i < text.size()) {
    const std::size_t start = i;
    // next_utf8 moves `i` past one character, so the bytes from `start` to `i` are that character
    // and are copied as they stand.
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    if (folium_forms::detail::is_space(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has no specified content, so it is cleared before the next token.
      cur.clear();
    } else {
      cur.append(text.substr(start, i - start));
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool is_number(const std::string& t) { return folium_forms::detail::read_decimal(t).has_value(); }

// Four numbers as CMYK, three as RGB, one as grey; `fallback` for any other count.
std::optional<Colour> colour_of_numbers(const std::vector<double>& nums) {
  // The order is cyan, magenta, yellow, black. {0, 0.5, 1, 0.2} gives red 1 * 0.8, green 0.5 * 0.8
  // and blue 0, so {0.8, 0.4, 0}.
  if (nums.size() == 4)
    return Colour{(1 - nums[0]) * (1 - nums[3]), (1 - nums[1]) * (1 - nums[3]), (1 - nums[2]) * (1 - nums[3])};
  if (nums.size() == 3) return Colour{nums[0], nums[1], nums[2]};
  if (nums.size() == 1) return Colour{nums[0], nums[0], nums[0]};
  // The caller decides what no colour means: `look` uses black for text, while a border or fill is
  // taken as absent.
  return std::nullopt;
}

// Takes the standard font names as well as the resource names ensure_form adds; any other font is
// reported as Helvetica.
FieldFont font_of(std::string_view name) {
  if (name == "Times-Roman" || name == "TiRo") return FieldFont::TimesRoman;
  if (name == "Courier" || name == "Cour") return FieldFont::Courier;
  return FieldFont::Helvetica;
}

// The widget's /MK (an indirect one read through) with `change` applied, written back
// directly into the widget; an empty result removes /MK when `drop_empty`.
std::expected<void, FormError> change_mk(Document& doc, ObjRef widget, bool drop_empty,
                                         const std::function<void(Dict&)>& change) {
  // Unlike patch_widget_look, this leaves a shared indirect /MK as it was: the widget gets its own
  // changed copy, and others that refer to the old object keep their look.
  const Dict wd = object_dict(doc, widget.num);
  Dict mk = resolved_dict(doc, wd.get("MK"));
  change(mk);
  auto set = doc.update_dict(widget.num, widget.gen, [&](Dict& d) {
    if (drop_empty && mk.empty()) d.remove("MK");
    else d.set("MK", std::move(mk));
  });
  if (!set) return std::unexpected(FormError(set.error()));
  return {};
}

// The first widget's own /DA, else the field's.
std::string da_of_widget(const Document& doc, const Field& field) {
  if (!field.widgets.empty()) {
    const Dict wd = object_dict(doc, field.widgets[0].object.num);
    if (const auto* da = wd.get("DA")) {
      const auto value = doc.resolve(*da);
      if (const auto* s = value->as_string()) return s->to_text();
    }
  }
  return field.da;
}

// The widget's own /DA string, when the widget is an object of its own.
std::optional<std::string> own_da(const Document& doc, const Field& field, const Widget& w) {
  // A widget that is the field object itself has its /DA written by write_field, so reporting it
  // here would patch the same string twice.
  if (w.object == field.object) return std::nullopt;
  const Dict wd = object_dict(doc, w.object.num);
  const auto* da = wd.get("DA");
  const auto* s = da ? da->as_string() : nullptr;
  if (!s) return std::nullopt;
  return s->bytes;
}

// Turns the error of a dictionary update into a FormError, so that every step can return the same
// type.
std::expected<void, FormError> written(std::expected<void, folium_cos::CosError> r) {
  if (!r) return std::unexpected(FormError(r.error()));
  return {};
}

}  // namespace

// These names must match the keys ensure_form puts into /DR, or the /DA strings built from them
// would name a missing font.
std::string_view resource_name(FieldFont font) {
  switch (font) {
    case FieldFont::TimesRoman: return "TiRo";
    case FieldFont::Courier: return "Cour";
    default: return "Helv";
  }
}

// Indexed by the enum's number, so the order has to be solid, dashed, beveled, inset, underline.
// `look` turns the letters back into styles.
std::string_view style_letter(BorderStyle style) {
  static constexpr std::string_view letters[] = {"S", "D", "B", "I", "U"};
  return letters[static_cast<std::size_t>(style) < 5 ? static_cast<std::size_t>(style) : 0];
}

Object rgb(const Colour& c) { return Array{Object(c[0]), Object(c[1]), Object(c[2])}; }

std::optional<Colour> rgb_of(const Document& doc, const Object* obj) {
  if (!obj) return std::nullopt;
  const auto value = doc.resolve(*obj);
  const auto* arr = value->as_array();
  if (!arr) return std::nullopt;
  std::vector<double> nums;
  // Items that are not numbers are skipped, and the count of those left picks the colour space. An
  // empty array thus gives no colour.
  for (const auto& item : *arr)
    if (item.kind() == Object::Kind::Integer || item.kind() == Object::Kind::Real) nums.push_back(*item.as_f64());
  return colour_of_numbers(nums);
}

// Reads the first widget as the model for the whole field. Where the document has no usable entry,
// border width and style keep the defaults of Look.
Look look(const Document& doc, const Field& field) {
  Look out;
  const Dict wd = field.widgets.empty() ? Dict{} : object_dict(doc, field.widgets[0].object.num);
  const Dict mk = resolved_dict(doc, wd.get("MK"));
  const Dict bs = resolved_dict(doc, wd.get("BS"));
  const appearance::Da da = appearance::parse_da(da_of_widget(doc, field));
  std::vector<double> nums;
  // Tokens that are not numbers, such as an operator, drop out here, so the number of operands
  // alone decides between grey, RGB and CMYK.
  for (const auto& t : tokens_of(da.colour))
    if (auto v = folium_forms::detail::read_decimal(t)) nums.push_back(*v);
  out.text_colour = colour_of_numbers(nums).value_or(Colour{0, 0, 0});
  out.border = rgb_of(doc, mk.get("BC"));
  out.fill = rgb_of(doc, mk.get("BG"));
  if (const auto* w = bs.get("W")) {
    const auto value = doc.resolve(*w);
    if (value->kind() == Object::Kind::Integer || value->kind() == Object::Kind::Real)
      out.border_width = *value->as_f64();
  }
  // The length test comes before the first character is read. Names the switch does not list,
  // including "S" for solid, leave the default.
  if (const auto s = bs.name("S"); s && s->size() == 1) {
    switch ((*s)[0]) {
      case 'B': out.border_style = BorderStyle::Beveled; break;
      case 'D': out.border_style = BorderStyle::Dashed; break;
      case 'I': out.border_style = BorderStyle::Inset; break;
      case 'U': out.border_style = BorderStyle::Underline; break;
      default: break;
    }
  }
  out.font = font_of(da.font);
  return out;
}

// Changes the font, size or colour inside an existing /DA and keeps its other tokens in order.
// "/Helv 12 Tf 0 g" with size 9 becomes "/Helv 9 Tf 0 g", and with red text "/Helv 12 Tf 1 0 0
// rg". With nothing to change, the string comes back byte for byte.
std::string patch_da(std::string_view da, bool size_given, double size, const LookPatch& patch) {
  if (!patch.font && !patch.text_colour && !size_given) return std::string(da);
  auto tokens = tokens_of(da);
  if (patch.font || size_given) {
    const appearance::Da parsed = appearance::parse_da(da);
    // Font and size are operands of one operator, so the half that is not given is taken from the
    // present string.
    const std::string font = patch.font ? std::string(resource_name(*patch.font)) : parsed.font;
    const double raw = size_given ? size : parsed.size;
    const std::string sz = n(std::isnan(raw) ? 0.0 : std::clamp(raw, 0.0, 300.0));
    std::optional<std::size_t> tf;
    // Searched from the end because a later Tf overrides an earlier one. The bound stops at index
    // 2, so the two operands before the operator exist.
    for (std::size_t i = tokens.size(); i-- > 2;)
      if (tokens[i] == "Tf") {
        tf = i;
        break;
      }
    if (tf) {
      tokens[*tf - 2] = "/" + font;
      tokens[*tf - 1] = sz;
    } else {
      tokens.insert(tokens.end(), {"/" + font, sz, "Tf"});
    }
  }
  if (patch.text_colour) {
    const auto& c = *patch.text_colour;
    const std::vector<std::string> rgb_tokens{n(c[0]), n(c[1]), n(c[2]), "rg"};
    std::optional<std::pair<std::size_t, std::size_t>> found;  // first operand, operator
    // Also from the end. An operator counts only if enough tokens stand before it and all of them
    // are numbers. In "/Helv 12 Tf 0 g", `g` at index 4 takes one operand, so the range found is 3
    // to 4.
    for (std::size_t i = tokens.size(); i-- > 0 && !found;) {
      std::size_t operands = 0;
      if (tokens[i] == "rg") operands = 3;
      else if (tokens[i] == "g") operands = 1;
      else if (tokens[i] == "k") operands = 4;
      else continue;
      if (i < operands) continue;
      bool numbers = true;
      for (std::size_t j = i - operands; j < i; ++j) numbers = numbers && is_number(tokens[j]);
      if (numbers) found = std::pair{i - operands, i};
    }
    if (found) {
      // The end of an erase range is exclusive, hence the + 1. The new tokens go in at the same
      // index, so the colour keeps its place relative to the font.
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(found->first),
                   tokens.begin() + static_cast<std::ptrdiff_t>(found->second) + 1);
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(found->first), rgb_tokens.begin(),
                    rgb_tokens.end());
    } else {
      tokens.insert(tokens.end(), rgb_tokens.begin(), rgb_tokens.end());
    }
  }
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) out += (i ? " " : "") + tokens[i];
  return out;
}

// Applies just the parts of the look the patch names. Text colour and font are not handled here,
// as they live in /DA.
std::expected<void, FormError> patch_widget_look(Document& doc, ObjRef widget, const LookPatch& patch) {
  if (!patch.border && !patch.fill && !patch.border_width && !patch.border_style) return {};
  if (!doc.get(widget.num)->dict_view())
    return std::unexpected(FormError::of(FormError::Kind::WidgetNotDictionary));
  // An indirect /MK or /BS is changed where it lives.
  const auto change = [&](std::string_view key,
                          const std::function<void(Dict&)>& edit) -> std::expected<void, FormError> {
    // Read afresh on each call, so the second change starts from the widget as the first one left
    // it.
    const Dict wd = object_dict(doc, widget.num);
    const Object* entry = wd.get(key);
    Dict value = resolved_dict(doc, entry);
    edit(value);
    if (entry && entry->as_ref()) {
      // Everything else that refers to this object sees the change too; the widget's own
      // dictionary is not written.
      const ObjRef named = *entry->as_ref();
      Object target = *doc.get(named.num);
      if (auto* s = target.as_stream_mut()) s->dict = std::move(value);
      else target = Object(std::move(value));
      doc.set(named.num, named.gen, std::move(target));
      return {};
    }
    return written(doc.update_dict(widget.num, widget.gen, [&](Dict& d) { d.set(key, std::move(value)); }));
  };
  if (patch.border || patch.fill) {
    auto done = change("MK", [&](Dict& mk) {
      for (const auto& [key, part] : {std::pair{"BC", &patch.border}, std::pair{"BG", &patch.fill}}) {
        // Each part has three cases: not given leaves the entry alone, given but empty removes it,
        // and a colour replaces it.
        if (!*part) continue;
        if (**part) mk.set(key, rgb(***part));
        else mk.remove(key);
      }
    });
    if (!done) return done;
  }
  if (patch.border_width || patch.border_style) {
    auto done = change("BS", [&](Dict& bs) {
      if (patch.border_width) bs.set("W", Object(*patch.border_width));
      if (patch.border_style) {
        bs.set("S", Object::name(style_letter(*patch.border_style)));
        // A dash pattern already present is kept; 3 on and 3 off is filled in when there is none.
        if (*patch.border_style == BorderStyle::Dashed && !bs.contains("D")) bs.set("D", Array{Object(3)});
      }
    });
    if (!done) return done;
  }
  return {};
}

namespace {


// One field's properties on their way into its dictionaries: every check first, reading what
// the writes after them need, so that a refused edit writes nothing.
struct SettingProps {
  using Step = std::expected<void, FormError>;
  using Failed = std::unexpected<FormError>;

  // These three are references, so the caller's arguments have to outlive this object, as they do
  // within set_props.
  Document& doc;
  const std::string& name;
  const FieldProps& props;

  std::vector<Field> list;
  // A copy taken by `find` before anything is written. Later steps rely on its object references
  // and on its old values, not on what has since been stored.
  Field field;
  // The widget's rectangle after a quarter turn about its centre.
  std::optional<Rect> turned;
  bool lock_only = false;
  // Worked out in check_later_steps and stored by write_field, so the checks see the flags as they
  // will be after the edit.
  std::uint32_t flags = 0;
  // The new last part of the name, set only when it really changes; `full` is the whole dotted
  // name the field has after the edit.
  std::optional<std::string> renamed;
  std::string full;
  double size = 0;
  LookPatch patch;
  // `size`, `patch` and `da` are filled by default_appearance, so the steps that use them must run
  // after it.
  std::string da;

  FormError no_widget(std::size_t i) const { return FormError::numbered(K::NoWidgetNumber, i, name); }

  // Takes `steps` in order, up to the first that fails.
  template <class... Steps>
  Step run(Steps... steps) {
    Step done;
    // The fold over && stops at the first step whose result holds an error, and `done` keeps that
    // error. A default `done` means success.
    static_cast<void>(((done = (this->*steps)()) && ...));
    return done;
  }

  // 1, 2. Checks of the record itself.
  Step check_record() const {
    // Zero is allowed, since it stands for automatic size.
    if (props.font_size && (!std::isfinite(*props.font_size) || *props.font_size < 0))
      return Failed(FormError::of(K::FontSize));
    if (props.look_patch) {
      const auto& p = *props.look_patch;
      if (props.look) return Failed(FormError::of(K::PatchAndLook));
      // A colour passes when it is not given or is to be removed; the order of the tests keeps an
      // empty optional from being read.
      const bool colours = (!p.border || !*p.border || good_colour(**p.border)) &&
                           (!p.fill || !*p.fill || good_colour(**p.fill)) &&
                           (!p.text_colour || good_colour(*p.text_colour));
      if (!colours) return Failed(FormError::of(K::Colours));
      if (p.border_width && !(std::isfinite(*p.border_width) && *p.border_width >= 0 && *p.border_width <= 12))
        return Failed(FormError::of(K::BorderWidth));
    }
    return {};
  }

  // 3. The field.
  Step find() {
    list = fields_with_adopted(doc).list;
    const Field* found = find_field(list, name);
    if (!found) return Failed(FormError::no_field(name));
    field = *found;
    return {};
  }

  // 4. Rotation: a quarter turn turns the rectangle about its centre.
  Step check_rotation() {
    if (!props.rotation) return {};
    const auto [i, d] = *props.rotation;
    if (d != 0 && d != 90 && d != 180 && d != 270)
      return Failed(FormError::of(K::Rotation));
    if (i >= field.widgets.size()) return Failed(no_widget(i));
    const Widget& w = field.widgets[i];
    // Only a switch between upright and sideways swaps the sides, so 0 to 180 or 90 to 270 keeps
    // the rectangle. One given in the same edit takes precedence.
    if ((w.rotation % 180 == 0) != (d % 180 == 0) && !props.rect) {
      const Rect r = normalised(w.rect);
      const double cx = (r[0] + r[2]) / 2;
      const double cy = (r[1] + r[3]) / 2;
      const double wd = r[2] - r[0];
      const double ht = r[3] - r[1];
      // Half the height is now used across and half the width up. {0, 0, 100, 20} has its centre
      // at (50, 10) and becomes {40, -40, 60, 60}.
      const Rect next{cx - ht / 2, cy - wd / 2, cx + ht / 2, cy + wd / 2};
      const bool finite = std::all_of(r.begin(), r.end(), [](double v) { return std::isfinite(v); });
      if (!finite || !usable(next)) return Failed(FormError::of(K::TooSmall));
      turned = next;
    }
    return {};
  }

  // 5. A locked field takes only an unlock, or a record that only locks.
  Step check_lock() {
    FieldProps only_lock;
    only_lock.locked = props.locked;
    // Comparing whole records means a property added later is covered too. An empty record also
    // compares equal, which is why set_props tests `locked` as well before it returns early.
    lock_only = props == only_lock;
    const bool locked =
        std::any_of(field.widgets.begin(), field.widgets.end(), [](const Widget& w) { return w.locked; });
    // An unlock may come together with other changes, and they are then applied in the same edit.
    if (locked && props.locked != std::optional<bool>(false) && !lock_only)
      return Failed(FormError::locked(name));
    return {};
  }

  // The checks of later steps that need nothing written first, made now so that a refused
  // edit writes nothing.
  Step check_later_steps() {
    flags = field.flags;
    const auto flag = [&](std::uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); };
    if (props.read_only) flag(FF_READ_ONLY, *props.read_only);
    if (props.required) flag(FF_REQUIRED, *props.required);
    if (props.multiline && field.kind == FieldKind::Text) flag(FF_MULTILINE, *props.multiline);
    // Applied after the named switches, so where both touch the same bit this list decides.
    for (const auto& [mask, on] : props.flag_changes) flag(mask, on);
    full = name;
    if (auto named = check_name(); !named) return named;
    if (lock_only) return {};
    if (field.kind == FieldKind::Text && (flags & FF_COMB)) {
      // Three cases: a new limit, a limit being removed, or no change, where the field's present
      // limit counts. A comb divides the width into that many cells and so needs at least 1.
      const std::optional<std::uint64_t> limit =
          props.max_len ? (*props.max_len ? std::optional<std::uint64_t>(**props.max_len) : std::nullopt)
                        : field.max_len;
      if (!limit || *limit < 1) return Failed(FormError::of(K::CombLimit));
      // The comb flag has meaning only while these three are clear, so comb wins over them.
      flags &= ~(FF_MULTILINE | FF_PASSWORD | FF_FILE_SELECT);
    }
    const bool choice = field.kind == FieldKind::Combo || field.kind == FieldKind::List;
    // 0, 1 and 2 are left, centred and right.
    if (props.align && *props.align > 2) return Failed(FormError::of(K::Alignment));
    if (props.options && props.options->empty() && choice)
      return Failed(FormError::of(K::NoOptions));
    if (props.check_style && field.kind != FieldKind::CheckBox && field.kind != FieldKind::Radio)
      return Failed(FormError::of(K::CheckStyle));
    if ((props.format || props.validate || props.calculate) && field.kind != FieldKind::Text &&
        field.kind != FieldKind::Combo)
      return Failed(FormError::of(K::ScriptedKinds));
    if (props.rect) {
      if (props.rect->first >= field.widgets.size()) return Failed(no_widget(props.rect->first));
      if (!usable(normalised(props.rect->second))) return Failed(FormError::of(K::TooSmall));
    }
    return {};
  }

  Step check_name() {
    if (!props.name) return {};
    const std::string trimmed(folium_forms::detail::trim(*props.name));
    // Giving the field's full name back unchanged is no rename, even though that name may contain
    // periods.
    if (trimmed == field.name) return {};
    if (trimmed.empty() || trimmed.find('.') != std::string::npos)
      return Failed(FormError::of(K::EmptyOrPeriod));
    const auto dot = field.name.rfind('.');
    // Only the last part is replaced: "form.a.city" renamed to "town" gives "form.a.town". /T
    // holds just "town", as the parents supply the rest.
    full = (dot == std::string::npos ? std::string() : field.name.substr(0, dot + 1)) + trimmed;
    // Compared with the full names, so that a kid cannot take a sibling's name either.
    for (const auto& f : list)
      if (f.name == trimmed || (f.name == full && f.object != field.object))
        return Failed(FormError::of(K::NameTaken, f.name == trimmed ? trimmed : full));
    renamed = trimmed;
    return {};
  }

  // 6. Lock.
  Step write_lock() {
    if (!props.locked) return {};
    for (const auto& w : field.widgets) {
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) {
        // The other annotation bits survive and a missing /F counts as 0. From 4, locking gives
        // 132 and unlocking gives 4 again.
        std::int64_t f = 0;
        if (const auto* v = d.get("F")) f = integer_of(*v).value_or(0);
        f &= ~ANNOT_LOCKED;
        if (*props.locked) f |= ANNOT_LOCKED;
        d.set("F", f);
      }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 7, 8. Field actions, and the new name.
  Step write_actions_and_name() {
    // Must come before the rename, because the field is looked up by its old name here.
    if (props.field_actions)
      if (auto set = actions::set_field_actions(doc, name, *props.field_actions); !set) return Failed(set.error());
    if (renamed) {
      auto set = written(doc.update_dict(field.object.num, field.object.gen,
                                         [&](Dict& d) { d.set("T", Object(PdfString::text(*renamed))); }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 9. The default appearance.
  Step default_appearance() {
    size = props.font_size ? *props.font_size : appearance::parse_da(field.da).size;
    patch = props.look_patch.value_or(LookPatch{});
    // A complete look builds the string from nothing, whereas a patch keeps whatever else the
    // present string contains.
    da = props.look ? da_string(static_cast<std::size_t>(props.look->font), size, props.look->text_colour)
                    : patch_da(field.da, props.font_size.has_value(), size, patch);
    // A font newly named in /DA has to be in the form's resources, which ensure_form sees to.
    if (props.look || patch.font)
      if (auto form = ensure_form(doc); !form) return Failed(form.error());
    return {};
  }

  // 13. The field dictionary.
  Step write_field() {
    const bool choice = field.kind == FieldKind::Combo || field.kind == FieldKind::List;
    auto field_written = written(doc.update_dict(field.object.num, field.object.gen, [&](Dict& d) {
      d.set("Ff", static_cast<std::int64_t>(flags));
      if (props.tooltip) {
        if (props.tooltip->empty()) d.remove("TU");
        else d.set("TU", Object(PdfString::text(*props.tooltip)));
      }
      if (props.max_len) {
        if (*props.max_len) d.set("MaxLen", **props.max_len);
        else d.remove("MaxLen");
      }
      if (props.options) {
        Array opt;
        for (const auto& o : *props.options) opt.push_back(Object(PdfString::text(o)));
        d.set("Opt", std::move(opt));
      }
      // Comes after the new options so that the sorted array replaces them. Setting the sort flag
      // alone is enough to put the existing options in order.
      if ((flags & FF_SORT) && choice) d.set("Opt", sorted_options());
      if (props.align) d.set("Q", *props.align);
      // Check boxes and radio buttons name a state here, so theirs is a name object; the other
      // kinds hold a text string.
      if (props.default_value) {
        if (!*props.default_value) d.remove("DV");
        else if (field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio)
          d.set("DV", Object::name(name_bytes(**props.default_value)));
        else
          d.set("DV", Object(PdfString::text(**props.default_value)));
      }
      if (props.font_size || props.look || patch.font || patch.text_colour) d.set("DA", bytes_string(da));
    }));
    if (!field_written) return Failed(field_written.error());
    return {};
  }

  // A sorted list's options in the order of their shown text, ignoring case.
  Array sorted_options() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each pair is an export value and its shown text. New options come as one text and use it for
    // both.
    if (props.options)
      for (const auto& o : *props.options) pairs.emplace_back(o, o);
    else
      pairs = field.options;
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> keyed;
    // The key is a lowered copy made before the pair is moved from.
    for (auto& p : pairs) keyed.emplace_back(folium_forms::detail::lower(p.second), std::move(p));
    // Stable, so texts that differ only in case keep their order: "apple", "Banana", "Apple"
    // becomes "apple", "Apple", "Banana".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Array opt;
    for (const auto& [key, p] : keyed) {
      const auto a = PdfString::text(p.first);
      const auto b = PdfString::text(p.second);
      // An option whose export value equals its text is stored as one string, the others as a pair
      // with the export value first.
      if (a == b) opt.push_back(Object(a));
      else opt.push_back(Array{Object(a), Object(b)});
    }
    return opt;
  }

  // 14. Widget looks from the patch (or a new size alone).
  Step patch_widgets() {
    if (!(props.look_patch || (!props.look && props.font_size))) return {};
    for (const auto& w : field.widgets) {
      if (auto done = patch_widget_look(doc, w.object, patch); !done) return Failed(done.error());
      if (!(patch.font || patch.text_colour || props.font_size)) continue;
      // A widget's own /DA takes precedence over the field's, so without this the new font, size
      // or colour would not show on it. Each string is patched by itself, so widgets keep their
      // other differences.
      const auto own = own_da(doc, field, w);
      if (!own) continue;
      const std::string next = patch_da(*own, props.font_size.has_value(), size, patch);
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) { d.set("DA", bytes_string(next)); }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 15. A complete look.
  Step write_look() {
    if (!props.look) return {};
    const Look& l = *props.look;
    for (const auto& w : field.widgets) {
      // A complete look states everything, so an absent border or fill means removal here and not
      // "leave alone" as in a patch.
      auto done = change_mk(doc, w.object, false, [&](Dict& mk) {
        if (l.border) mk.set("BC", rgb(*l.border));
        else mk.remove("BC");
        if (l.fill) mk.set("BG", rgb(*l.fill));
        else mk.remove("BG");
      });
      if (!done) return Failed(done.error());
      // Starts empty, so old entries such as a dash pattern do not carry over.
      Dict bs;
      bs.set("W", Object(std::isnan(l.border_width) ? 0.0 : std::clamp(l.border_width, 0.0, 12.0)));
      bs.set("S", Object::name(style_letter(l.border_style)));
      if (l.border_style == BorderStyle::Dashed) bs.set("D", Array{Object(3)});
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) { d.set("BS", std::move(bs)); }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 16, 17. Check style and rectangle.
  Step write_check_style_and_rect() {
    if (props.check_style)
      for (const auto& w : field.widgets) {
        auto done = change_mk(doc, w.object, false, [&](Dict& mk) {
          mk.set("CA", Object(PdfString::text(std::string(1, style_character(*props.check_style)))));
        });
        if (!done) return Failed(done.error());
      }
    if (props.rect) {
      // The index was tested in check_later_steps and `field` has not changed since.
      const Widget& w = field.widgets[props.rect->first];
      const Rect r = normalised(props.rect->second);
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) { d.set("Rect", rect_object(r)); }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 18. Scripts.
  Step write_scripts() {
    if (!(props.format || props.validate || props.calculate)) return {};
    const Dict fd = object_dict(doc, field.object.num);
    Dict aa = resolved_dict(doc, fd.get("AA"));
    if (props.format) {
      // The old scripts go first, so a format that needs no script clears them. The pair holds the
      // format script and the keystroke script, and an empty format script is not stored.
      aa.remove("F");
      aa.remove("K");
      if (const auto js = af::format_js(*props.format)) {
        if (!js->first.empty()) aa.set("F", js_action(js->first));
        aa.set("K", js_action(js->second));
      }
    }
    if (props.validate) {
      aa.remove("V");
      if (const auto js = af::validate_js(*props.validate)) aa.set("V", js_action(*js));
    }
    if (props.calculate) {
      aa.remove("C");
      if (const auto js = af::calculate_js(*props.calculate)) aa.set("C", js_action(*js));
      if (auto ordered = write_calculation_order(); !ordered) return ordered;
    }
    auto set = written(doc.update_dict(field.object.num, field.object.gen, [&](Dict& d) {
      if (aa.empty()) d.remove("AA");
      else d.set("AA", std::move(aa));
    }));
    if (!set) return Failed(set.error());
    return {};
  }

  // The form's calculation order: the field last, or out of it when it calculates nothing.
  Step write_calculation_order() {
    auto form = ensure_form(doc);
    if (!form) return Failed(form.error());
    const Dict form_dict = object_dict(doc, form->num);
    Array order = resolved_array(doc, form_dict.get("CO")).value_or(Array{});
    // Taken out before it is added again, so a field that is changed repeatedly is listed once and
    // moves to the end.
    std::erase_if(order, [&](const Object& item) { return is_ref_to(item, field.object); });
    if (!props.calculate->is_none()) order.push_back(field.object);
    auto set = written(doc.update_dict(form->num, form->gen, [&](Dict& d) {
      if (order.empty()) d.remove("CO");
      else d.set("CO", std::move(order));
    }));
    if (!set) return Failed(set.error());
    return {};
  }

  // 19. A complete look, second pass: the widgets' own /DA.
  Step write_widgets_da() {
    if (!props.look) return {};
    for (const auto& w : field.widgets) {
      // Widgets without a /DA of their own inherit the field's, which write_field has already set.
      if (w.object == field.object || !object_dict(doc, w.object.num).contains("DA")) continue;
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) { d.set("DA", bytes_string(da)); }));
      if (!set) return Failed(set.error());
    }
    return {};
  }

  // 20. Rotation.
  Step write_rotation() {
    if (!props.rotation) return {};
    const auto [i, d] = *props.rotation;
    const Widget& w = field.widgets[i];
    if (turned) {
      auto set = written(doc.update_dict(w.object.num, w.object.gen, [&](Dict& dd) { dd.set("Rect", rect_object(*turned)); }));
      if (!set) return Failed(set.error());
    }
    // Passing true lets /MK disappear when the rotation was its last entry; 0 degrees is stored as
    // no /R at all.
    auto done = change_mk(doc, w.object, true, [&](Dict& mk) {
      if (d == 0) mk.remove("R");
      else mk.set("R", d);
    });
    if (!done) return Failed(done.error());
    return {};
  }

  // 21, 22. The field redrawn and, when its calculation changed, the form recalculated.
  Step redraw() {
    // Uses the new full name, as the rename has been written by now.
    if (auto redrawn = redraw_field(doc, full); !redrawn) return Failed(redrawn.error());
    // Last of all, so that the recalculation finds the new script and the order left by
    // write_calculation_order.
    if (props.calculate) {
      scripting::NoScripts none;
      if (auto again = recalculate_with(doc, none); !again) return Failed(again.error());
    }
    return {};
  }
};

}  // namespace

std::expected<std::string, FormError> set_props(Document& doc, const std::string& name,
                                                const FieldProps& props) {
  using S = SettingProps;
  // Sets the three references; the other members start at their defaults and are filled by the
  // steps, whose order therefore matters.
  S s{doc, name, props};
  // The checks, then the lock, which may be all there is to write.
  if (auto done = s.run(&S::check_record, &S::find, &S::check_rotation, &S::check_lock,
                        &S::check_later_steps, &S::write_lock);
      !done)
    return std::unexpected(done.error());
  // Pure locking changes nothing visible, so the field is neither rewritten nor redrawn.
  if (props.locked && s.lock_only) return name;
  // The other writes.
  if (auto done = s.run(&S::write_actions_and_name, &S::default_appearance, &S::write_field,
                        &S::patch_widgets, &S::write_look, &S::write_check_style_and_rect,
                        &S::write_scripts, &S::write_widgets_da, &S::write_rotation, &S::redraw);
      !done)
    return std::unexpected(done.error());
  // The name to use from now on, which differs from `name` after a rename.
  return s.full;
}

}  // namespace folium_forms::author
