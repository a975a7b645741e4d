// Reading the form: the page list, the field tree with its inherited attributes, widgets
// that only the pages list, and the tab order of every widget.

#include "folium/forms/forms.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "folium/cos/catalog.hpp"
#include "folium/cos/syntax.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/model/pages.hpp"
#include "src/text.hpp"

namespace folium_forms {
namespace {

using namespace folium_cos::object;

// The ancestors a widget's /Parent chain may have before adoption gives up.
constexpr std::size_t MAX_CHAIN = 64;

struct PageMaps {
  std::unordered_map<ObjRef, std::size_t> page;      // widget → first page listing it
  std::unordered_map<ObjRef, std::size_t> position;  // widget → its place in that /Annots
};

// Reads each page's Annots through the page list's own dictionaries: a page the walk read for
// its entries answers without a look-up of its object, a lock or a count taken per page.
PageMaps page_maps(const Document& doc, const folium_model::PageList& pages) {
  PageMaps maps;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto* annots_entry = pages[p].dict.get("Annots");
    if (!annots_entry) continue;
    const auto annots = doc.resolve(*annots_entry);
    const auto* arr = annots->as_array();
    if (!arr) continue;
    for (std::size_t i = 0; i < arr->size(); ++i) {
      const auto r = (*arr)[i].as_ref();
      if (!r) continue;
      // `emplace` leaves an existing entry alone in both maps, so a widget listed twice keeps its
      // first page and the position that belongs to it.
      maps.page.emplace(*r, p);
      maps.position.emplace(*r, i);
    }
  }
  return maps;
}

// The push-button flag is tested before the radio flag, so a button with both set is a push
// button. A missing match, as for an unknown type, gives none and the field is not listed.
std::optional<FieldKind> kind_of(std::string_view ft, std::uint32_t ff) {
  if (ft == "Tx") return FieldKind::Text;
  if (ft == "Sig") return FieldKind::Signature;
  if (ft == "Ch") return (ff & FF_COMBO) ? FieldKind::Combo : FieldKind::List;
  if (ft == "Btn") {
    if (ff & FF_PUSH_BUTTON) return FieldKind::PushButton;
    if (ff & FF_RADIO) return FieldKind::Radio;
    return FieldKind::CheckBox;
  }
  return std::nullopt;
}

// Anything but four numbers gives the zero rectangle. Corners may come in either order: [100 20 10
// 60] becomes {10, 20, 100, 60}, which lets others subtract low from high.
std::array<double, 4> rect_of(const Document& doc, const Dict& d) {
  const auto* entry = d.get("Rect");
  if (!entry) return {0, 0, 0, 0};
  const auto resolved = doc.resolve(*entry);
  const auto* arr = resolved->as_array();
  if (!arr || arr->size() != 4) return {0, 0, 0, 0};
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto item = doc.resolve((*arr)[i]);
    const auto n = item->as_f64();
    if (!n) return {0, 0, 0, 0};
    v[i] = *n;
  }
  const auto low = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
  const auto high = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
  return {low(v[0], v[2]), low(v[1], v[3]), high(v[0], v[2]), high(v[1], v[3])};
}

std::int64_t annotation_flags(const Document& doc, const Dict& d) {
  const auto* f = d.get("F");
  if (!f) return 0;
  return integer_of(*doc.resolve(*f)).value_or(0);
}

// The on state is the first key of /AP /N other than "Off". None is returned when there is no
// normal appearance dictionary or it holds nothing but "Off".
std::optional<std::string> on_state_of(const Document& doc, const Dict& widget) {
  const auto ap = doc.dict(widget.get("AP"));
  if (!ap) return std::nullopt;
  const auto normal = doc.dict(ap->get("N"));
  if (!normal) return std::nullopt;
  for (const auto& [key, value] : *normal) {
    std::string t = name_text(key);
    if (t != "Off") return t;
  }
  return std::nullopt;
}

// Lists the terminal fields below a node. One Reader serves both the form's tree and the adopted
// widgets, and the shared `visited` keeps a node from being walked twice.
class Reader {
 public:
  Reader(const Document& doc, const PageMaps& maps) : doc_(doc), maps_(maps) {}

  std::unordered_set<ObjRef> visited;
  std::vector<Field> out;
  // Must stay the same length as `out`: the object at an index is the one its field was read from.
  std::vector<folium_cos::document::SharedObject> objects;  // beside `out`

  // Walks depth first and hands the inherited attributes down. The node is marked visited before
  // its kids are read, so a /Kids loop ends at the second meeting.
  void walk(ObjRef node, const Inherited& parent, std::size_t depth) {
    if (depth > MAX_TREE_DEPTH) return;
    if (!visited.insert(node).second) return;
    const auto obj = doc_.get(node.num);
    const Dict* d = obj->dict_view();
    if (!d) return;

    Inherited here = parent;
    // "street" under "address" becomes "address.street". A node without /T keeps the parent's
    // name.
    if (const auto* t = d->get("T"))
      if (auto text = text_of(*doc_.resolve(*t)))
        here.name = parent.name.empty() ? *text : parent.name + "." + *text;
    if (auto ft = d->name("FT")) here.ft = std::string(*ft);
    // A value outside 32 bits is ignored and the inherited flags stay.
    if (const auto* ff = d->get("Ff"))
      if (auto v = integer_of(*doc_.resolve(*ff)); v && *v >= 0 && *v <= 0xFFFFFFFFll)
        here.ff = static_cast<std::uint32_t>(*v);
    if (const auto* v = d->get("V")) here.v = *v;
    if (const auto* v = d->get("DV")) here.dv = *v;
    if (const auto* da = d->get("DA"))
      if (auto text = text_of(*doc_.resolve(*da))) here.da = *text;
    if (const auto* q = d->get("Q"))
      if (auto v = integer_of(*doc_.resolve(*q))) here.q = *v;
    if (const auto* m = d->get("MaxLen"))
      if (auto v = integer_of(*doc_.resolve(*m))) {
        // A negative limit lifts the inherited one. It also keeps `max_len` from being negative
        // when `terminal` casts it to unsigned.
        if (*v < 0) here.max_len.reset();
        else here.max_len = *v;
      }

    std::vector<ObjRef> kids;
    if (const auto* k = d->get("Kids")) {
      const auto kids_obj = doc_.resolve(*k);
      if (const auto* arr = kids_obj->as_array())
        for (const auto& item : *arr)
          if (auto r = item.as_ref()) kids.push_back(*r);
    }
    // A kid with /T is a field of its own; one without is a widget of this node. One named kid
    // makes the node a branch, and then the named kids alone are walked.
    std::vector<ObjRef> named;
    for (const auto& kid : kids) {
      const auto kid_obj = doc_.get(kid.num);
      const Dict* kd = kid_obj->dict_view();
      if (kd && kd->contains("T")) named.push_back(kid);
    }
    if (!named.empty()) {
      for (const auto& kid : named) walk(kid, here, depth + 1);
      return;
    }
    // A node with /Rect is field and widget in one and lists itself, otherwise its kids are the
    // widgets. The object is kept only when a field was added, so the two lists stay in step.
    if (terminal(node, *d, here, d->contains("Rect") ? std::vector<ObjRef>{node} : kids))
      objects.push_back(obj);
  }

 private:
  // Whether a field was listed.
  bool terminal(ObjRef node, const Dict& d, const Inherited& here, std::vector<ObjRef> widgets) {
    const std::uint32_t ff = here.ff.value_or(0);
    const auto kind = here.ft ? kind_of(*here.ft, ff) : std::nullopt;

    // Additional actions: the field's own, else those of its only widget.
    std::optional<Dict> aa;
    if (const auto* a = d.get("AA")) aa = doc_.dict(*a);
    if (!aa && widgets.size() == 1) {
      const auto w = doc_.get(widgets[0].num);
      if (const Dict* wd = w->dict_view())
        if (const auto* a = wd->get("AA")) aa = doc_.dict(*a);
    }
    // From here on `here.ft` is known to hold a value, which the push-button test near the end
    // relies on.
    if (!kind) return false;

    Field field;
    field.name = here.name;
    field.object = node;
    field.kind = *kind;
    if (aa) field.actions = actions_of(*aa);
    for (const auto& ref : widgets) {
      const auto w = doc_.get(ref.num);
      const Dict* wd = w->dict_view();
      if (!wd) continue;
      Widget widget;
      widget.rect = rect_of(doc_, *wd);
      const auto flags = annotation_flags(doc_, *wd);
      if (*kind == FieldKind::CheckBox || *kind == FieldKind::Radio)
        widget.on_state = on_state_of(doc_, *wd);
      if (auto it = maps_.page.find(ref); it != maps_.page.end()) widget.page = it->second;
      if (auto as = wd->name("AS")) widget.state = name_text(*as);
      widget.rotation = appearance::mk_rotation(doc_, *wd);
      // In the PDF annotation flags 128 is Locked, 2 is Hidden and 32 is NoView, and the last two
      // both count as hidden here.
      widget.locked = (flags & 128) != 0;
      widget.hidden = (flags & 2) != 0 || (flags & 32) != 0;
      widget.object = ref;
      field.widgets.push_back(std::move(widget));
    }
    // An option is a pair of export value and shown text, or one text that serves as both. An
    // unreadable item or an array shorter than two is skipped.
    if (const auto* opt = d.get("Opt")) {
      const auto opt_obj = doc_.resolve(*opt);
      if (const auto* arr = opt_obj->as_array())
        for (const auto& item : *arr) {
          const auto it = doc_.resolve(item);
          if (const auto* pair = it->as_array()) {
            if (pair->size() < 2) continue;
            auto a = text_of(*doc_.resolve((*pair)[0]));
            auto b = text_of(*doc_.resolve((*pair)[1]));
            if (a && b) field.options.emplace_back(std::move(*a), std::move(*b));
          } else if (auto t = text_of(*it)) {
            field.options.emplace_back(*t, *t);
          }
        }
    }
    field.value = values_of(doc_, here.v ? &*here.v : nullptr);
    field.default_value = values_of(doc_, here.dv ? &*here.dv : nullptr);
    if (here.da) field.da = *here.da;
    field.quadding = here.q.value_or(0);
    if (here.max_len) field.max_len = static_cast<std::uint64_t>(*here.max_len);
    field.flags = ff;
    if (const auto* tu = d.get("TU")) field.tooltip = text_of(*doc_.resolve(*tu));
    if (*here.ft == "Btn" && here.ff && (*here.ff & FF_PUSH_BUTTON))
      field.button = button_action(doc_, d, widgets);
    out.push_back(std::move(field));
    return true;
  }

  af::Actions actions_of(const Dict& aa) {
    af::Actions a;
    const auto read = [&](std::string_view key) -> std::optional<std::string> {
      const auto* entry = aa.get(key);
      if (!entry) return std::nullopt;
      return script(doc_, *entry);
    };
    const auto blank = [](const std::optional<std::string>& s) {
      return !s || detail::trim(*s).empty();
    };
    // The script under `key` as `parse` reads it; one it does not read (and not blank) is
    // kept as the custom script named `what`.
    const auto built_in = [&](std::string_view key, const char* what,
                              std::optional<std::string>& custom, auto parse) {
      const auto text = read(key);
      auto parsed = text ? parse(*text) : std::nullopt;
      if (!parsed && !blank(text)) {
        a.custom.emplace_back(what);
        custom = text;
      }
      return parsed;
    };
    if (auto fmt = built_in("F", "format", a.format_script, af::parse_format)) a.format = *fmt;
    // The keystroke script is consulted only when /F gave no format, and of its results only a
    // Mask is taken. With a format already set, a keystroke script is not looked at and so not
    // noted as custom.
    if (a.format.is_none()) {
      const auto fmt = built_in("K", "keystroke", a.keystroke_script, af::parse_format);
      if (fmt && std::holds_alternative<af::Format::Mask>(fmt->kind)) a.format = *fmt;
    }
    if (auto val = built_in("V", "validate", a.validate_script, af::parse_validate))
      a.validate = *val;
    if (auto calc = built_in("C", "calculate", a.calculate_script, af::parse_calculate))
      a.calculate = *calc;
    return a;
  }

  const Document& doc_;
  const PageMaps& maps_;
};

// The IEEE 754 total order: -0 before +0, NaN after every number.
bool total_less(double a, double b) {
  // A negative double has its sign bit set and its bits grow with magnitude, so flipping the other
  // 63 bits reverses that order: -0 maps to -1, just below +0 at 0. Sorting needs such a
  // consistent order, which `<` does not give once a NaN is present.
  const auto key = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  return key(a) < key(b);
}

struct Candidate {
  std::size_t field;
  std::size_t widget;
  std::array<double, 4> rect;
  std::size_t position;
};

// Numbers the widgets through the whole document: pages in order, and within a page by its /Tabs.
// A widget on no listed page keeps the largest size_t, which places it after the ranked ones.
void rank_tabs(const Document& doc, const std::vector<ObjRef>& pages, const PageMaps& maps,
               std::vector<Field>& list) {
  std::vector<std::vector<Candidate>> by_page(pages.size());
  for (std::size_t f = 0; f < list.size(); ++f)
    for (std::size_t w = 0; w < list[f].widgets.size(); ++w) {
      auto& widget = list[f].widgets[w];
      widget.tab = std::numeric_limits<std::size_t>::max();
      if (!widget.page || *widget.page >= pages.size()) continue;
      const auto pos = maps.position.find(widget.object);
      by_page[*widget.page].push_back(
          {f, w, widget.rect,
           pos == maps.position.end() ? std::numeric_limits<std::size_t>::max() : pos->second});
    }
  std::size_t rank = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    auto& c = by_page[p];
    if (c.empty()) continue;
    // Anything but R or C, a missing /Tabs included, falls back to the order of /Annots.
    char order = 'S';
    const auto page = folium_model::tree_object(doc, pages[p].num);
    if (const Dict* d = page->dict_view())
      if (auto tabs = d->name("Tabs"); tabs && tabs->size() == 1) order = (*tabs)[0];
    std::vector<Candidate> seq;
    // Sorts by one edge, cuts the result into rows or columns, then sorts inside each. `along` is
    // the edge index that separates groups, `across` picks the order inside, and the two sizes are
    // the edges measured for the tolerance.
    const auto group = [&](int along, int across, bool descending_along, int size_lo, int size_hi) {
      std::stable_sort(c.begin(), c.end(), [&](const Candidate& a, const Candidate& b) {
        return descending_along ? total_less(b.rect[along], a.rect[along])
                                : total_less(a.rect[along], b.rect[along]);
      });
      std::size_t start = 0;
      while (start < c.size()) {
        const Candidate& first = c[start];
        double half = (first.rect[size_hi] - first.rect[size_lo]) / 2;
        // The tolerance is half the first widget's size but at least 2. With a height of 20 and
        // tops at 700, 695 and 685, the first two share a row and the third, 15 away, begins
        // another.
        const double limit = std::isnan(half) ? 2 : std::max(2.0, half);
        // A group holds at least its first member, so the loop moves on even if a NaN makes the
        // comparison fail.
        std::size_t end = start + 1;
        while (end < c.size() && std::fabs(first.rect[along] - c[end].rect[along]) < limit) ++end;
        // Within a row the order is left to right by the left edge; within a column, top to bottom
        // by the top edge.
        std::stable_sort(c.begin() + start, c.begin() + end, [&](const Candidate& a, const Candidate& b) {
          return across == 0 ? total_less(a.rect[0], b.rect[0]) : total_less(b.rect[3], a.rect[3]);
        });
        start = end;
      }
    };
    if (order == 'R') {
      group(3, 0, true, 1, 3);
    } else if (order == 'C') {
      group(0, 3, false, 0, 2);
    } else {
      std::stable_sort(c.begin(), c.end(),
                       [](const Candidate& a, const Candidate& b) { return a.position < b.position; });
    }
    for (const auto& cand : c) list[cand.field].widgets[cand.widget].tab = rank++;
  }
}

std::string decode_lossy(const std::vector<std::uint8_t>& bytes) {
  return folium_cos::utf8::lossy_utf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// Takes the object as it stands; following a reference is the caller's part. Names pass through
// name_text, so bytes that are not valid UTF-8 still come out as readable text.
std::optional<std::string> text_of(const Object& obj) {
  if (const auto* s = obj.as_string()) return s->to_text();
  if (auto n = obj.as_name()) return name_text(*n);
  return std::nullopt;
}

// A real counts when it is whole: 3.0 gives 3, 3.5 gives none.
std::optional<std::int64_t> integer_of(const Object& obj) {
  if (auto i = std::get_if<std::int64_t>(&obj.value)) return *i;
  if (auto d = std::get_if<double>(&obj.value)) {
    if (!std::isfinite(*d) || *d != std::trunc(*d)) return std::nullopt;
    // The bound is 2 to the 63rd, from which a cast to 64 bits is undefined, so such values are
    // held at the limits: 1e19 gives the largest integer.
    if (*d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

// Valid UTF-8 is kept apart from '#', which becomes "#23" so that name_bytes can undo the escape.
// If a single byte breaks the encoding, the whole name is written with bytes outside 0x21 to 0x7E
// escaped: a lone E9 becomes "#E9".
std::string name_text(std::string_view bytes) {
  bool valid = true;
  std::size_t i = 0;
  while (i < bytes.size() && valid) folium_cos::utf8::next_utf8(bytes, i, valid);
  std::string out;
  static constexpr char HEX[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (ch == '#' || (!valid && (b < 0x21 || b > 0x7E))) {
      out.push_back('#');
      out.push_back(HEX[b >> 4]);
      out.push_back(HEX[b & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// Reverses name_text: "A#23" gives back "A#". A '#' not followed by two hex digits stays as it is.
std::string name_bytes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && i + 2 < text.size()) {
      const int h = folium_cos::syntax::hex_value(static_cast<std::uint8_t>(text[i + 1]));
      const int l = folium_cos::syntax::hex_value(static_cast<std::uint8_t>(text[i + 2]));
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::optional<Dict> acroform(const Document& doc) {
  const auto form = acroform_in_place(doc);
  if (!form.dict) return std::nullopt;
  return *form.dict;
}

// Returns the form dictionary without copying it, together with the object that owns it, so the
// pointer lasts as long as the FormDict holds that owner.
FormDict acroform_in_place(const Document& doc) {
  auto catalog = folium_cos::document::catalog_view(doc);
  const auto* af = catalog ? catalog->get("AcroForm") : nullptr;
  if (!af) return {};
  // A form written directly in the catalog lives inside the catalog object, so that object is the
  // owner handed back.
  if (!af->as_ref()) {
    const Dict* inline_form = af->dict_view();
    return inline_form ? FormDict{std::move(catalog->object), inline_form} : FormDict{};
  }
  auto resolved = doc.resolve(*af);
  const Dict* form = resolved->dict_view();
  return form ? FormDict{std::move(resolved), form} : FormDict{};
}

// Handles an explicit destination, an array whose first item is a page reference, and returns the
// zero-based index in `pages`. Null, a named destination, a page number or an unlisted page gives
// none.
std::optional<std::size_t> destination_page(const Object* dest, const std::vector<ObjRef>& pages) {
  const auto* arr = dest ? dest->as_array() : nullptr;
  if (!arr || arr->empty()) return std::nullopt;
  const auto page = (*arr)[0].as_ref();
  if (!page) return std::nullopt;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == *page) return i;
  return std::nullopt;
}

std::vector<ObjRef> page_refs(const Document& doc) { return folium_model::page_refs(doc); }

std::vector<std::string> values_of(const Document& doc, const Object* value) {
  if (!value) return {};
  const auto v = doc.resolve(*value);
  if (const auto* arr = v->as_array()) {
    std::vector<std::string> out;
    for (const auto& item : *arr)
      if (auto t = text_of(*doc.resolve(item))) out.push_back(std::move(*t));
    return out;
  }
  if (auto t = text_of(*v)) {
    // A lone "Off" reads as no value, so an unselected button looks the same as one without /V.
    if (*t == "Off") return {};
    return {std::move(*t)};
  }
  if (const auto* s = v->as_stream()) {
    auto bytes = s->decoded_within(folium_cos::object::MAX_DECODED);
    if (!bytes) return {};
    PdfString str{std::string(bytes->begin(), bytes->end()), false};
    return {str.to_text()};
  }
  return {};
}

// /S is not checked here; button_action has done so before it calls. A dictionary without /JS, or
// a stream that cannot be decoded within the limit, gives none.
std::optional<std::string> script(const Document& doc, const Object& action) {
  const auto a = doc.resolve(action);
  const Dict* d = a->dict_view();
  if (!d) return std::nullopt;
  const auto* js = d->get("JS");
  if (!js) return std::nullopt;
  const auto j = doc.resolve(*js);
  if (const auto* s = j->as_string()) return s->to_text();
  if (const auto* st = j->as_stream()) {
    auto bytes = st->decoded_within(folium_cos::object::MAX_DECODED);
    if (!bytes) return std::nullopt;
    return decode_lossy(*bytes);
  }
  return std::nullopt;
}

// Reads in a fixed order: the page maps, which the reader needs for each widget's page, then the
// form's tree, then widgets found on pages alone, and last the tab ranks, which need the full
// list.
Fields fields_with_adopted(const Document& doc) {
  Fields result;
  const auto listed = folium_model::page_list(doc);
  std::vector<ObjRef> pages;
  pages.reserve(listed->size());
  for (const folium_model::Page& page : *listed) pages.push_back(page.reference);
  const PageMaps maps = page_maps(doc, *listed);
  Reader reader(doc, maps);
  // The form's own /DA and /Q act as the outermost inherited attributes, for adopted fields too.
  Inherited root;
  const auto held = acroform_in_place(doc);
  const Dict* form = held.dict;
  if (form) {
    if (const auto* da = form->get("DA")) root.da = text_of(*doc.resolve(*da));
    if (const auto* q = form->get("Q")) root.q = integer_of(*doc.resolve(*q));
    if (const auto* f = form->get("Fields")) {
      const auto list = doc.resolve(*f);
      if (const auto* arr = list->as_array())
        for (const auto& item : *arr)
          if (auto r = item.as_ref()) reader.walk(*r, root, 0);
    }
  }
  const std::size_t from_tree = reader.out.size();

  for (const folium_model::Page& page : *listed) {
    const auto* annots_entry = page.dict.get("Annots");
    if (!annots_entry) continue;
    const auto annots = doc.resolve(*annots_entry);
    const auto* arr = annots->as_array();
    if (!arr) continue;
    for (const auto& item : *arr) {
      const auto r = item.as_ref();
      // The unnamed kids of a walked field are not in `visited` themselves; the climb below drops
      // them because their parent is.
      if (!r || reader.visited.contains(*r)) continue;
      const auto w = doc.get(r->num);
      const Dict* wd = w->dict_view();
      if (!wd || wd->name("Subtype") != std::optional<std::string_view>("Widget")) continue;
      if (!wd->contains("FT") && !wd->contains("T") && !wd->contains("Parent")) continue;
      std::unordered_set<ObjRef> chain{*r};
      ObjRef current = *r;
      bool skip = false;
      // Climbs to the topmost ancestor so that the walk starts there and inherited attributes
      // reach the widget. A loop, a chain over the limit or an ancestor already walked drops the
      // widget.
      while (true) {
        const auto cur = doc.get(current.num);
        const Dict* cd = cur->dict_view();
        if (!cd) break;
        const auto parent = cd->reference("Parent");
        if (!parent) break;
        if (!chain.insert(*parent).second || chain.size() > MAX_CHAIN + 1 ||
            reader.visited.contains(*parent)) {
          skip = true;
          break;
        }
        current = *parent;
      }
      if (skip || reader.visited.contains(current)) continue;
      reader.walk(current, root, 0);
    }
  }
  // Adopted fields follow the tree's, so they are the last `adopted` entries of the list.
  result.adopted = reader.out.size() - from_tree;
  result.list = std::move(reader.out);
  result.objects = std::move(reader.objects);
  rank_tabs(doc, pages, maps, result.list);
  return result;
}

std::vector<Field> fields(const Document& doc) { return fields_with_adopted(doc).list; }

// First matches a widget's own on state. Failing that, options pair with widgets by index, which
// is tried only if the counts agree: with options "Red" and "Blue", "Blue" selects the second
// widget's state. The pointer leads into this field and ends with it.
const std::string* Field::state_for(std::string_view v) const {
  for (const auto& w : widgets)
    if (w.on_state && *w.on_state == v) return &*w.on_state;
  if ((kind == FieldKind::CheckBox || kind == FieldKind::Radio) && options.size() == widgets.size())
    for (std::size_t i = 0; i < widgets.size(); ++i)
      if (widgets[i].on_state && options[i].first == v) return &*widgets[i].on_state;
  return nullptr;
}

bool Field::locked() const {
  return std::any_of(widgets.begin(), widgets.end(), [](const Widget& w) { return w.locked; });
}

std::string_view debug(FieldKind kind) {
  // Indexed by the enum's value, so the order and number of names must follow FieldKind.
  static constexpr std::array<std::string_view, 7> NAMES = {
      "Text", "CheckBox", "Radio", "PushButton", "Combo", "List", "Signature"};
  return NAMES[static_cast<std::size_t>(kind)];
}

std::string quoted_name(std::string_view text) {
  // Like the object layer's quoting, with the other non-printable characters escaped too.
  std::string out = "\"";
  std::size_t i = 0;
  bool ok = true;
  static constexpr char HEX[] = "0123456789abcdef";
  while (i < text.size()) {
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
            (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF) {
          out += "\\u{";
          std::string hex;
          for (char32_t v = c; v; v >>= 4) hex.insert(hex.begin(), HEX[v & 0xF]);
          out += hex.empty() ? "0" : hex;
          out.push_back('}');
        } else {
          folium_cos::utf8::append_utf8(out, c);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string debug(const FieldValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return "Text(" + quoted_name(v) + ")";
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "Check(true)" : "Check(false)";
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
          return v ? "Radio(Some(" + quoted_name(*v) + "))" : "Radio(None)";
        } else {
          std::string out = "Choice([";
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            out += quoted_name(v[i]);
          }
          return out + "])";
        }
      },
      value.value);
}

// The meaning of `name_`, `value_`, `more_` and `n_` depends on the kind, and the keys must match
// the names in that kind's template.
folium_feature::Args FormError::args(folium_feature::Translate translate) const {
  using K = Kind;
  using folium_feature::number;
  // Named in full: a bare `data` of a string would be the standard library's.
  const auto data = [](const std::string& text) { return folium_feature::data(text); };
  const auto quoted = [&](const std::string& text) { return quoted_name(data(text)); };
  switch (kind()) {
    case K::NoField:
    case K::ReadOnly:
    case K::CheckBoxValue:
    case K::RadioValue:
    case K::KeepOneOption:
    case K::SingleValue:
    case K::ButtonValue:
    case K::SignatureValue:
    case K::NameTaken:
      return {{"name", quoted(name_)}};
    case K::Locked:
    case K::NotAButton:
    case K::NotOnAPage:
    case K::NoWidget:
    case K::AlreadyOnPages:
      return {{"name", data(name_)}};
    case K::Sentence:
      return {{"sentence", std::string(translate(name_))}};
    case K::Cos:
      return {folium_feature::carried_arg(cos_, translate)};
    case K::ScriptMessage:
      return {{"message", data(name_)}};
    case K::WrongValue:
      // The kind is the field kind's name as the debug texts write it, the same in every
      // language; the value is the one offered, written as those texts write it.
      return {{"name", quoted(name_)}, {"kind", value_}, {"value", data(more_)}};
    case K::TooLong:
      return {{"name", quoted(name_)}, {"count", number(n_)}};
    case K::NoOption:
      return {{"name", quoted(name_)}, {"option", quoted(value_)}, {"options", data(more_)}};
    case K::FormatMismatch:
    case K::NotValid:
      return {{"field", data(name_)}};
    case K::DateMismatch:
      return {{"field", data(name_)}, {"format", data(value_)}};
    case K::AtMost:
      return {{"max", value_}};
    case K::AtLeast:
      return {{"min", value_}};
    case K::Between:
      return {{"min", value_}, {"max", more_}};
    case K::NoWidgetNumber:
      // The stored number counts from 0 and the message from 1, so 0 is shown as 1.
      return {{"name", data(name_)}, {"number", number(n_ + 1)}};
    case K::NoPage:
    case K::PageMissing:
      return {{"page", number(n_ + 1)}};
    case K::UnknownEvent:
      return {{"event", quoted(name_)}};
    default:
      // A kind whose template names nothing; the error table test checks that every
      // template's names are filled.
      break;
  }
  return {};
}

namespace appearance {

// Only a quarter turn is returned; the rest fall to 0. -90 becomes 270, 450 becomes 90 and 45
// becomes 0.
std::int32_t mk_rotation(const Document& doc, const Dict& widget) {
  const auto mk = doc.dict(widget.get("MK"));
  if (!mk) return 0;
  const auto* r = mk->get("R");
  if (!r) return 0;
  const auto v = doc.resolve(*r);
  std::int64_t angle = 0;
  if (auto i = std::get_if<std::int64_t>(&v->value)) {
    angle = *i;
  } else if (auto f = std::get_if<double>(&v->value)) {
    // A whole real is taken exactly and a fractional one rounded, 89.6 to 90. The bound of 1e6
    // keeps the cast within range.
    if (auto whole = integer_of(*v)) angle = *whole;
    else if (std::isfinite(*f) && std::fabs(*f) <= 1e6) angle = static_cast<std::int64_t>(std::round(*f));
    else return 0;
  } else {
    return 0;
  }
  std::int64_t m = angle % 360;
  if (m < 0) m += 360;
  return (m == 0 || m == 90 || m == 180 || m == 270) ? static_cast<std::int32_t>(m) : 0;
}

}  // namespace appearance

}  // namespace folium_forms
