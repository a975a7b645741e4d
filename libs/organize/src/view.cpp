// The initial view: read from and written into the catalog.

#include "folium/organize/view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::view {

using namespace folium_cos::object;

namespace {

// The PageMode names by navigation, PageOnly first (written as no entry).
constexpr std::array<std::string_view, 5> kModes{"", "UseOutlines", "UseThumbs", "UseAttachments",
                                                 "UseOC"};
// The PageLayout names by layout, Default first (written as no entry).
constexpr std::array<std::string_view, 7> kLayouts{
    "", "SinglePage", "OneColumn", "TwoPageLeft", "TwoColumnLeft", "TwoPageRight", "TwoColumnRight"};

// The viewer-preference flags with their keys.
constexpr std::array<std::pair<std::string_view, bool InitialView::*>, 6> kFlags{{
    {"FitWindow", &InitialView::fit_window},
    {"CenterWindow", &InitialView::center_window},
    {"DisplayDocTitle", &InitialView::display_doc_title},
    {"HideMenubar", &InitialView::hide_menubar},
    {"HideToolbar", &InitialView::hide_toolbar},
    {"HideWindowUI", &InitialView::hide_window_ui},
}};

// A missing key, an unresolvable reference and a value that is not a name all come back as an
// empty optional. Callers compare the result straight with a literal, and an empty optional never
// equals one, so they need no separate check.
std::optional<std::string> resolved_name(const Document& doc, const Dict& d, std::string_view key) {
  const Object* v = d.get(key);
  if (!v) return std::nullopt;
  const auto r = doc.resolve(*v);
  if (!r) return std::nullopt;
  if (auto n = r->as_name()) return std::string(*n);
  return std::nullopt;
}

// The destination array an OpenAction stands for, if any.
std::optional<Array> open_destination(const Document& doc, const Dict& cat) {
  // The entry may be a destination array itself or a go-to action whose D holds one. A D given as
  // a name or string yields nothing here, so initial_view then keeps its default page and zoom.
  const Object* action = cat.get("OpenAction");
  if (!action) return std::nullopt;
  const auto r = doc.resolve(*action);
  if (!r) return std::nullopt;
  if (const auto* a = r->as_array()) return *a;
  const Dict* d = r->dict_view();
  if (!d || resolved_name(doc, *d, "S") != "GoTo") return std::nullopt;
  const Object* dest = d->get("D");
  if (!dest) return std::nullopt;
  const auto dr = doc.resolve(*dest);
  if (dr)
    if (const auto* a = dr->as_array()) return *a;
  return std::nullopt;
}

// Element 0 is the page, element 1 the fit name, and the rest are that fit's parameters. A short
// array, an unknown name or an unusable number falls back to the default OpenZoom instead of
// failing.
OpenZoom zoom_of(const Array& dest) {
  using K = OpenZoom::Kind;
  if (dest.size() < 2) return {};
  const auto name = dest[1].as_name();
  if (!name) return {};
  if (*name == "XYZ") {
    // XYZ carries left, top and zoom after its name, so the zoom sits at index 4 and five elements
    // are needed.
    if (dest.size() < 5) return {};
    const auto z = dest[4].as_f64();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // zooms.
    if (!z || !(*z > 0)) return {};
    // The tolerance lets a factor stored as 1.0000005 still read as actual size. Other factors
    // become percentages, so 1.5 gives 150.
    if (std::abs(*z - 1.0) <= 0.000001) return OpenZoom::of(K::ActualSize);
    return OpenZoom::zoom(*z * 100);
  }
  if (*name == "Fit") return OpenZoom::of(K::FitPage);
  if (*name == "FitH") return OpenZoom::of(K::FitWidth);
  if (*name == "FitV") return OpenZoom::of(K::FitHeight);
  // The three bounding-box fits share one kind, and destination() writes that kind back as FitB.
  if (*name == "FitB" || *name == "FitBH" || *name == "FitBV") return OpenZoom::of(K::FitVisible);
  return {};
}

// Gives a zero-based page index. Page 0 doubles as the fallback for an empty array, a reference
// that is not among the pages, or a first element of another type.
std::size_t page_of(const Document& doc, const Array& dest) {
  if (dest.empty()) return 0;
  if (const auto ref = dest[0].as_ref()) {
    const auto pages = walk(doc);
    if (!pages) return 0;
    for (std::size_t i = 0; i < pages->size(); ++i)
      if ((*pages)[i].reference == *ref) return i;
    return 0;
  }
  // A plain integer is already a zero-based index, so 2 means the third page; negative numbers
  // become 0.
  if (dest[0].kind() == Object::Kind::Integer) {
    const auto n = dest[0].as_int().value_or(0);
    return n >= 1 ? static_cast<std::size_t>(n) : 0;
  }
  return 0;
}

// The destination written for a page and zoom; none for page 0 at the default zoom.
std::optional<Array> destination(ObjRef page, std::size_t index, const OpenZoom& zoom) {
  using K = OpenZoom::Kind;
  // The null left and top tell a viewer to keep its current position, so just the zoom varies
  // between the callers below.
  const auto xyz = [&](Object z) {
    return Array{Object(page), Object::name("XYZ"), Object(Null{}), Object(Null{}), std::move(z)};
  };
  switch (zoom.kind) {
    case K::ActualSize:
      return xyz(Object(1.0));
    case K::FitPage:
      return Array{Object(page), Object::name("Fit")};
    case K::FitWidth:
      return Array{Object(page), Object::name("FitH"), Object(Null{})};
    case K::FitHeight:
      return Array{Object(page), Object::name("FitV"), Object(Null{})};
    case K::FitVisible:
      return Array{Object(page), Object::name("FitB")};
    case K::Percent: {
      // A percentage is stored as a factor held between 0.01 and 64: 150 becomes 1.5, 0 becomes
      // 0.01 and 10000 becomes 64. The finite check comes first because std::clamp would pass NaN
      // through.
      const double z = std::isfinite(zoom.percent) ? zoom.percent / 100 : 1.0;
      return xyz(Object(std::clamp(z, 0.01, 64.0)));
    }
    case K::Default:
      break;
  }
  // A later page at the default zoom still needs a destination to be reached. Its null zoom is not
  // a positive number, so zoom_of reads it back as the default.
  if (index == 0) return std::nullopt;
  return xyz(Object(Null{}));
}

}  // namespace

std::string_view navigation_name(Navigation navigation) {
  constexpr std::array<std::string_view, 5> kNames{"PageOnly", "Bookmarks", "Pages", "Attachments",
                                                   "Layers"};
  // The enum value is the index, so this table must keep the order of Navigation, as kModes must.
  return kNames[static_cast<std::size_t>(navigation)];
}

std::expected<std::pair<ObjRef, Dict>, OrganizeError> catalog(const Document& doc) {
  auto found = detail::catalog_entry(doc);
  if (!found) return std::unexpected(OrganizeError::no_page_tree());
  return std::move(*found);
}

// Reading never fails: an absent or malformed entry leaves its member at the default, and a
// document without a catalog gives a wholly default view.
InitialView initial_view(const Document& doc) {
  InitialView view;
  const auto cat = catalog(doc);
  if (!cat) return view;
  const Dict& d = cat->second;
  if (const auto mode = resolved_name(doc, d, "PageMode")) {
    // Index 0 is the placeholder for no entry, so the search starts at 1. An unknown name matches
    // nothing and leaves the default navigation.
    for (std::size_t i = 1; i < kModes.size(); ++i)
      if (*mode == kModes[i]) view.navigation = static_cast<Navigation>(i);
    // FullScreen is not in kModes, so such a document reads with full_screen set and the default
    // navigation.
    view.full_screen = *mode == "FullScreen";
  }
  if (const auto layout = resolved_name(doc, d, "PageLayout"))
    for (std::size_t i = 1; i < kLayouts.size(); ++i)
      if (*layout == kLayouts[i]) view.layout = static_cast<Layout>(i);
  if (const Object* lang = d.get("Lang")) {
    const auto r = doc.resolve(*lang);
    if (r)
      if (const auto* s = r->as_string()) {
        std::string text = s->to_text();
        // An empty language string counts as no language, which matches the writer removing Lang
        // when nothing is left after trimming.
        if (!text.empty()) view.lang = std::move(text);
      }
  }
  if (const Object* prefs = d.get("ViewerPreferences")) {
    const auto r = doc.resolve(*prefs);
    if (const Dict* p = r ? r->dict_view() : nullptr) {
      for (const auto& [key, member] : kFlags) {
        const Object* flag = p->get(key);
        view.*member = flag && flag->kind() == Object::Kind::Boolean && flag->as_bool() == true;
      }
      view.right_to_left = resolved_name(doc, *p, "Direction") == "R2L";
    }
  }
  // Page and zoom come from the same array, so without a usable destination both stay at their
  // defaults.
  if (const auto dest = open_destination(doc, d)) {
    view.page = page_of(doc, *dest);
    view.zoom = zoom_of(*dest);
  }
  return view;
}

// Every check that can refuse runs on copies before the single doc.set at the end, so an error
// leaves the document as it was.
std::expected<void, OrganizeError> set_initial_view(Document& doc, const InitialView& view) {
  auto cat = catalog(doc);
  if (!cat) return std::unexpected(cat.error());
  const auto pages = walk(doc);
  if (!pages) return std::unexpected(pages.error());
  // This also refuses every page of an empty document, and it keeps the later index into pages
  // within range.
  if (view.page >= pages->size()) return std::unexpected(OrganizeError::no_such_page(view.page));
  const auto [ref, found] = *cat;

  // Starting from the stored preferences keeps keys this code does not manage. The merged
  // dictionary goes directly into the catalog, even if the old one was behind a reference.
  Dict prefs;
  if (const Object* p = found.get("ViewerPreferences")) {
    const auto r = doc.resolve(*p);
    if (const Dict* d = r ? r->dict_view() : nullptr) prefs = *d;
  }
  // A false flag is removed, not written as false, since both read the same. That lets the
  // dictionary become empty and be dropped below.
  for (const auto& [key, member] : kFlags) {
    if (view.*member)
      prefs.set(key, Object(true));
    else
      prefs.remove(key);
  }
  if (view.right_to_left)
    prefs.set("Direction", Object::name("R2L"));
  else
    prefs.remove("Direction");

  // Only a destination or a go-to action may be replaced by none; another action stays.
  bool replaceable = true;
  if (const Object* action = found.get("OpenAction")) {
    const auto r = doc.resolve(*action);
    if (r && !r->as_array()) {
      const Dict* d = r->dict_view();
      replaceable = d && resolved_name(doc, *d, "S") == "GoTo";
    }
  }
  const auto dest = destination((*pages)[view.page].reference, view.page, view.zoom);

  // The whole catalog object is copied and edited, then stored under its old number and
  // generation, so references to it keep working.
  Object copy = *doc.get(ref.num);
  Dict* d = copy.dict_view_mut();
  if (!d) return std::unexpected(OrganizeError::not_dictionary(ref));
  // Full screen shares the PageMode entry with navigation and wins, so the chosen navigation is
  // not stored while full_screen is set.
  if (view.full_screen)
    d->set("PageMode", Object::name("FullScreen"));
  else if (view.navigation != Navigation::PageOnly)
    d->set("PageMode", Object::name(kModes[static_cast<std::size_t>(view.navigation)]));
  else
    d->remove("PageMode");
  if (view.layout != Layout::Default)
    d->set("PageLayout", Object::name(kLayouts[static_cast<std::size_t>(view.layout)]));
  else
    d->remove("PageLayout");
  if (prefs.size() > 0)
    d->set("ViewerPreferences", Object(std::move(prefs)));
  else
    d->remove("ViewerPreferences");
  // The view points into view.lang, which outlives it. A language made up only of white space
  // trims to nothing and removes the entry.
  const std::string_view lang =
      view.lang ? folium_cos::utf8::trim_white_space(*view.lang) : std::string_view();
  if (!lang.empty())
    d->set("Lang", Object(PdfString::text(lang)));
  else
    d->remove("Lang");
  // A new destination overwrites whatever action was there. The replaceable flag matters only
  // without one: a JavaScript action survives page 0 at the default zoom, but not a change to page
  // 3.
  if (dest)
    d->set("OpenAction", Object(*dest));
  else if (replaceable)
    d->remove("OpenAction");
  doc.set(ref.num, ref.gen, std::move(copy));
  return {};
}

// Answers for this one preference without building a whole InitialView. A missing catalog,
// dictionary or flag, or a flag that is not a boolean, counts as false.
bool displays_doc_title(const Document& doc) {
  const auto cat = catalog(doc);
  if (!cat) return false;
  const Object* prefs = cat->second.get("ViewerPreferences");
  if (!prefs) return false;
  const auto r = doc.resolve(*prefs);
  const Dict* p = r ? r->dict_view() : nullptr;
  if (!p) return false;
  const Object* flag = p->get("DisplayDocTitle");
  if (!flag) return false;
  const auto v = doc.resolve(*flag);
  return v && v->as_bool().value_or(false);
}

}  // namespace folium_organize::view
