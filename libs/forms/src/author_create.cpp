// Creating fields: the widget dictionary of each kind, the name a new field gets, the
// interactive form's defaults, and registering a field in /Fields and on its page.

#include <cmath>
#include <limits>

#include "author_util.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/author.hpp"
#include "src/text.hpp"

namespace folium_forms::author {
namespace {

using namespace detail;

Array reals(std::initializer_list<double> values) {
  Array a;
  for (double v : values) a.emplace_back(v);
  return a;
}

// The widget dictionary every kind starts from, then the kind's own entries.
Dict widget_dict_for(const NewField& request, const Rect& r, ObjRef page) {
  // Radio widgets get no /FT, /Ff, /V or /DA here, because add_field keeps those on the group they
  // inherit from.
  Dict d;
  d.set("Type", Object::name("Annot"));
  d.set("Subtype", Object::name("Widget"));
  d.set("Rect", reals({r[0], r[1], r[2], r[3]}));
  d.set("P", page);
  // In the PDF standard the value 4 is the Print bit, without which the widget would show on
  // screen but not on paper.
  d.set("F", 4);
  Dict mk;
  mk.set("BC", reals({0.55, 0.55, 0.55}));
  mk.set("BG", reals({1.0, 1.0, 1.0}));
  // This stores a copy, so edits for a kind have to go through own_mk; changing `mk` after this
  // line would have no effect.
  d.set("MK", mk);
  Dict bs;
  bs.set("W", 1);
  bs.set("S", Object::name("S"));
  d.set("BS", std::move(bs));
  // Looked up at each use: adding keys may move the entries.
  const auto own_mk = [&d]() -> Dict& { return *d.get_mut("MK")->as_dict_mut(); };
  const auto options = [](const std::vector<std::string>& items) {
    Array a;
    for (const auto& item : items) a.push_back(Object(PdfString::text(item)));
    return a;
  };
  // The last branch takes whatever the earlier ones did not, so a kind added to the variant
  // without a branch of its own would become a signature field.
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, NewField::Text>) {
          d.set("FT", Object::name("Tx"));
          // The font name has to exist in the form's /DR fonts; ensure_form adds Helv there when
          // it is missing. The size is 12 and `0 g` is black.
          d.set("DA", bytes_string("/Helv 12 Tf 0 g"));
          if (k.multiline) d.set("Ff", FF_MULTILINE);
        } else if constexpr (std::is_same_v<K, NewField::Date>) {
          d.set("FT", Object::name("Tx"));
          d.set("DA", bytes_string("/Helv 12 Tf 0 g"));
          Dict aa;
          // /F runs when the value is formatted for display and /K on keystrokes. Both scripts
          // carry the same date pattern and must be changed together.
          aa.set("F", js_action("AFDate_FormatEx(\"mm/dd/yyyy\");"));
          aa.set("K", js_action("AFDate_KeystrokeEx(\"mm/dd/yyyy\");"));
          d.set("AA", std::move(aa));
        } else if constexpr (std::is_same_v<K, NewField::CheckBox>) {
          d.set("FT", Object::name("Btn"));
          // /V and /AS both say Off, so the stored value and the shown state agree that the box
          // starts unchecked.
          d.set("V", Object::name("Off"));
          d.set("AS", Object::name("Off"));
          d.set("DA", bytes_string("/ZaDb 0 Tf 0 g"));
        } else if constexpr (std::is_same_v<K, NewField::Radio>) {
          d.set("AS", Object::name("Off"));
        } else if constexpr (std::is_same_v<K, NewField::Combo>) {
          d.set("FT", Object::name("Ch"));
          d.set("DA", bytes_string("/Helv 12 Tf 0 g"));
          // A choice field is a list box unless the combo flag is set, so this flag is what
          // separates the two kinds that share /Ch.
          d.set("Ff", FF_COMBO | (k.editable ? FF_EDIT : 0));
          d.set("Opt", options(k.options));
        } else if constexpr (std::is_same_v<K, NewField::List>) {
          d.set("FT", Object::name("Ch"));
          d.set("DA", bytes_string("/Helv 12 Tf 0 g"));
          d.set("Ff", k.multi_select ? FF_MULTI_SELECT : 0);
          d.set("Opt", options(k.options));
        } else if constexpr (std::is_same_v<K, NewField::Button>) {
          d.set("FT", Object::name("Btn"));
          d.set("Ff", FF_PUSH_BUTTON);
          // Size 0 asks the viewer to fit the text to the widget.
          d.set("DA", bytes_string("/Helv 0 Tf 0 g"));
          own_mk().set("BG", reals({0.86, 0.86, 0.86}));
          own_mk().set("CA", Object(PdfString::text(k.caption)));
        } else if constexpr (std::is_same_v<K, NewField::Image>) {
          d.set("FT", Object::name("Btn"));
          d.set("Ff", FF_PUSH_BUTTON);
          d.set("DA", bytes_string("/Helv 0 Tf 0 g"));
          own_mk().remove("BC");
          own_mk().remove("BG");
          // /TP 1 shows the icon alone, without a caption.
          own_mk().set("TP", 1);
          d.set("A", js_action("event.target.buttonImportIcon();"));
        } else {
          d.set("FT", Object::name("Sig"));
        }
      },
      request.kind);
  return d;
}

// Appends `ref` to the array of `entry` (an /Annots or /Kids value): an array object that
// `entry` names is changed in place (nothing is given); otherwise the new direct array,
// which holds only `ref` when `entry` is missing or no array (a named object that is not
// an array is left alone).
std::optional<Array> appended(Document& doc, const Object* entry, ObjRef ref) {
  if (entry) {
    if (const auto named = entry->as_ref()) {
      const auto target = doc.get(named->num);
      if (const auto* arr = target->as_array()) {
        // The stored array is read-only here, so an extended copy goes back under the same number
        // and generation, and references to the array still hold.
        Array copy = *arr;
        copy.push_back(ref);
        doc.set(named->num, named->gen, Object(std::move(copy)));
        return std::nullopt;
      }
    } else if (const auto* arr = entry->as_array()) {
      Array copy = *arr;
      copy.push_back(ref);
      return copy;
    }
  }
  return Array{Object(ref)};
}

}  // namespace

// Indexed by the position of the alternative held in `kind`, so the table needs one entry per
// alternative, in the variant's order. A radio button gets "Group" because the name goes to its
// group and not to the button.
std::string_view NewField::base_name() const {
  static constexpr std::string_view names[] = {"Text",     "Date",   "Check Box",
                                               "Group",    "Dropdown", "List Box",
                                               "Button",   "Image",  "Signature"};
  return names[kind.index()];
}

// default_appearance passes a FieldFont as a number, so the order here has to match that enum. An
// index of 3 or more falls back to Helv.
std::string da_string(std::size_t font, double size, const Colour& colour) {
  static constexpr std::string_view fonts[] = {"Helv", "TiRo", "Cour"};
  const std::string_view name = fonts[font < 3 ? font : 0];
  // NaN is tested first because std::clamp would hand it back unchanged. Otherwise -5 becomes 0
  // and 150 becomes 100.
  const double held = std::isnan(size) ? 0.0 : std::clamp(size, 0.0, 100.0);
  using appearance::n;
  return "/" + std::string(name) + " " + n(held) + " Tf " + n(colour[0]) + " " + n(colour[1]) +
         " " + n(colour[2]) + " rg";
}

// Counts up from 1 to the first number that is free. With fields "Text1" and "Text2.a", the base
// "Text" gives "Text3": the first is an exact match, and "Text2" is already the parent level of a
// dotted name.
std::string free_name(const std::vector<Field>& fields, std::string_view base) {
  for (std::uint64_t i = 1; i < std::numeric_limits<std::uint64_t>::max(); ++i) {
    const std::string candidate = std::string(base) + std::to_string(i);
    // The period keeps "Text10" from blocking "Text1", as a bare prefix test would.
    const std::string prefix = candidate + ".";
    bool taken = false;
    for (const auto& f : fields)
      if (f.name == candidate || f.name.starts_with(prefix)) {
        taken = true;
        break;
      }
    if (!taken) return candidate;
  }
  return std::string(base);
}

// Gives the form as an object of its own that has /Fields, /DA and the three standard fonts.
// Entries already present are kept, so calling it again on a complete form changes nothing in it.
std::expected<ObjRef, FormError> ensure_form(Document& doc) {
  const auto catalog = folium_cos::document::catalog_view(doc);
  if (!catalog) return std::unexpected(FormError::no_form());
  const Object* entry = catalog->get("AcroForm");
  std::optional<ObjRef> form;
  if (entry)
    if (const auto ref = entry->as_ref(); ref && doc.get(ref->num)->dict_view()) form = *ref;
  if (!form) {
    // A form dictionary written directly in the catalog is moved into a new object. When the entry
    // is missing, or refers to something that is no dictionary, `moved` stays empty and a new form
    // begins.
    Dict moved;
    if (entry && !entry->as_ref())
      if (const Dict* direct = entry->dict_view()) moved = *direct;
    const ObjRef made = doc.add(Object(std::move(moved)));
    auto set = doc.update_dict(catalog->ref.num, catalog->ref.gen,
                               [&](Dict& c) { c.set("AcroForm", made); });
    if (!set) return std::unexpected(FormError(set.error()));
    form = made;
  }
  // `fd` points into this local copy, so it has to be fetched again whenever `obj` is replaced,
  // and nothing reaches the document before doc.set at the end.
  Object obj = *doc.get(form->num);
  Dict* fd = obj.as_dict_mut();
  if (!fd)
    if (auto* s = obj.as_stream_mut()) fd = &s->dict;
  if (!fd) {
    obj = Object(Dict{});
    fd = obj.as_dict_mut();
  }
  if (!fd->contains("Fields")) fd->set("Fields", Array{});
  if (!fd->contains("DA")) fd->set("DA", bytes_string("/Helv 0 Tf 0 g"));
  // /DR and its /Font are read through references but written back as direct dictionaries, and
  // only if a font was added. A font already stored under one of the three names is not replaced.
  Dict dr = resolved_dict(doc, fd->get("DR"));
  Dict fonts = resolved_dict(doc, dr.get("Font"));
  bool added = false;
  for (const auto& [res, base] : {std::pair{"Helv", "Helvetica"}, std::pair{"TiRo", "Times-Roman"},
                                  std::pair{"Cour", "Courier"}}) {
    if (fonts.contains(res)) continue;
    fonts.set(res, folium_fonts::standard_font(base));
    added = true;
  }
  if (added) {
    dr.set("Font", std::move(fonts));
    fd->set("DR", std::move(dr));
  }
  doc.set(form->num, form->gen, std::move(obj));
  return *form;
}

// An indirect /Fields array is read through and then replaced by a direct one in the form. The
// reference gets generation 0, which suits a newly added object.
std::expected<void, FormError> add_to_fields(Document& doc, ObjRef form, std::uint32_t field) {
  Object obj = *doc.get(form.num);
  Dict d;
  if (const Dict* fd = obj.dict_view()) d = *fd;
  Array list = resolved_array(doc, d.get("Fields")).value_or(Array{});
  list.push_back(ObjRef{field, 0});
  d.set("Fields", std::move(list));
  // For a stream only the dictionary is exchanged, so its data stays.
  if (auto* s = obj.as_stream_mut()) s->dict = std::move(d);
  else obj = Object(std::move(d));
  doc.set(form.num, form.gen, std::move(obj));
  return {};
}

std::expected<void, FormError> add_to_page(Document& doc, ObjRef page, std::uint32_t widget) {
  const Dict pd = object_dict(doc, page.num);
  auto direct = appended(doc, pd.get("Annots"), ObjRef{widget, 0});
  // Nothing given means that /Annots was an array object already extended in place, so the page
  // itself needs no write.
  if (!direct) return {};
  auto set = doc.update_dict(page.num, page.gen, [&](Dict& d) { d.set("Annots", std::move(*direct)); });
  if (!set) return std::unexpected(FormError(set.error()));
  return {};
}

// Checks the page, rectangle and name, then adds the widget, links it to the form or to a radio
// group, places it on the page and draws it. The result is the name actually used, which may be a
// generated one.
std::expected<std::string, FormError> add_field(Document& doc, std::size_t page, const Rect& rect,
                                                const NewField& request,
                                                const std::optional<std::string>& given) {
  const auto pages = page_refs(doc);
  if (page >= pages.size())
    return std::unexpected(FormError::numbered(FormError::Kind::PageMissing, page));
  // The corners may come in any order: {100, 50, 20, 90} becomes {20, 50, 100, 90}.
  const Rect r{std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
               std::max(rect[1], rect[3])};
  // Tested on `rect` and not on `r`, because std::min and std::max can lose a NaN: std::min(5.0,
  // NaN) gives 5.
  for (double v : rect)
    if (!std::isfinite(v)) return std::unexpected(FormError::of(FormError::Kind::TooSmall));
  if (r[2] - r[0] < 4 || r[3] - r[1] < 4) return std::unexpected(FormError::of(FormError::Kind::TooSmall));
  const auto current = fields_with_adopted(doc).list;
  const auto* radio = std::get_if<NewField::Radio>(&request.kind);
  std::string name;
  // A given name that is blank after trimming counts as none, and the radio group's name or a
  // generated one takes its place.
  if (given) name = std::string(folium_forms::detail::trim(*given));
  if (name.empty() && radio && radio->group)
    name = std::string(folium_forms::detail::trim(*radio->group));
  if (!name.empty()) {
    // A period separates the levels of a full field name, so a single level cannot contain one.
    if (name.find('.') != std::string::npos)
      return std::unexpected(FormError::of(FormError::Kind::PeriodInName));
  } else {
    name = free_name(current, request.base_name());
  }
  std::optional<ObjRef> group;
  // A radio button whose group exists joins it and takes over the group's name, even if another
  // name was given. The test for taken names is then skipped, since that name has to exist.
  if (radio && radio->group)
    for (const auto& f : current)
      if (f.kind == FieldKind::Radio && f.name == *radio->group) {
        group = f.object;
        name = *radio->group;
        break;
      }
  if (!group)
    for (const auto& f : current)
      if (f.name == name)
        return std::unexpected(FormError::of(FormError::Kind::NameTaken, name));
  auto form = ensure_form(doc);
  if (!form) return std::unexpected(form.error());
  // "Off" is the state name of an unselected button, so a button exporting it could not be told
  // from one that is not chosen.
  if (radio && (folium_forms::detail::trim(radio->export_value).empty() ||
                radio->export_value == "Off"))
    return std::unexpected(FormError::of(FormError::Kind::RadioExport));
  const ObjRef widget = doc.add(Object(widget_dict_for(request, r, pages[page])));
  // For the other kinds, field and widget are one dictionary: the widget carries /T and is itself
  // listed in /Fields.
  if (!radio) {
    auto named = doc.update_dict(widget.num, widget.gen,
                                 [&](Dict& d) { d.set("T", Object(PdfString::text(name))); });
    if (!named) return std::unexpected(FormError(named.error()));
    if (auto listed = add_to_fields(doc, *form, widget.num); !listed)
      return std::unexpected(listed.error());
  } else {
    // The group is a field without a rectangle. It alone is listed in /Fields, and its buttons are
    // reached through /Kids.
    if (!group) {
      Dict g;
      g.set("FT", Object::name("Btn"));
      g.set("Ff", FF_RADIO | FF_NO_TOGGLE_TO_OFF);
      g.set("T", Object(PdfString::text(name)));
      g.set("V", Object::name("Off"));
      g.set("DA", bytes_string("/ZaDb 0 Tf 0 g"));
      g.set("Kids", Array{});
      group = doc.add(Object(std::move(g)));
      if (auto listed = add_to_fields(doc, *form, group->num); !listed)
        return std::unexpected(listed.error());
    }
    auto parented = doc.update_dict(widget.num, widget.gen, [&](Dict& d) { d.set("Parent", *group); });
    if (!parented) return std::unexpected(FormError(parented.error()));
    const Dict gd = object_dict(doc, group->num);
    // Nothing is given when /Kids is an array object already extended in place; a new group's
    // direct empty array comes back holding this widget.
    if (auto kids = appended(doc, gd.get("Kids"), widget)) {
      auto set = doc.update_dict(group->num, group->gen, [&](Dict& d) { d.set("Kids", std::move(*kids)); });
      if (!set) return std::unexpected(FormError(set.error()));
    }
    Widget w;
    w.page = page;
    w.on_state = radio->export_value;
    w.state = "Off";
    w.object = widget;
    w.rect = r;
    // Built before update_dict is called because drawing the states works on the document as well.
    const Dict ap = appearance::check_box_states(doc, w, FieldKind::Radio, radio->export_value);
    auto drawn = doc.update_dict(widget.num, widget.gen, [&](Dict& d) { d.set("AP", ap); });
    if (!drawn) return std::unexpected(FormError(drawn.error()));
  }
  if (auto placed = add_to_page(doc, pages[page], widget.num); !placed)
    return std::unexpected(placed.error());
  // The field is looked up by name, so this has to follow its naming and registration.
  if (auto redrawn = redraw_field(doc, name); !redrawn) return std::unexpected(redrawn.error());
  return name;
}

}  // namespace folium_forms::author
