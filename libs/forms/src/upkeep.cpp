// Keeping widgets looking like their field's value: redrawing every widget, merging the
// new stream into /AP, the mark of characters the fonts could not draw, and asking
// viewers to redraw (never on a document that declares PDF/A).

#include <algorithm>

#include "folium/cos/catalog.hpp"
#include "folium/cos/slot_diff.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/values.hpp"

namespace folium_forms {
namespace {

// The XMP of a catalog is decoded within this many bytes.
constexpr std::size_t METADATA_LIMIT = 0x40000000;

}  // namespace

Dict merged_appearance(const Document& doc, ObjRef widget, const Dict& entries) {
  Dict base;
  const auto w = doc.get(widget.num);
  if (const Dict* wd = w->dict_view())
    if (const auto* ap = wd->get("AP")) {
      const auto ap_obj = doc.resolve(*ap);
      if (const Dict* apd = ap_obj->dict_view()) base = *apd;
    }
  std::optional<std::vector<std::string>> states;
  if (const auto* nn = entries.get("N")) {
    const auto n_obj = doc.resolve(*nn);
    if (const auto* nd = n_obj->as_dict()) {
      states.emplace();
      for (const auto& [key, value] : *nd) states->push_back(key);
    }
  }
  for (std::string_view key : {std::string_view("D"), std::string_view("R")}) {
    if (entries.contains(key)) continue;
    const auto* old = base.get(key);
    if (states && old) {
      const auto old_obj = doc.resolve(*old);
      if (const auto* od = old_obj->as_dict()) {
        Dict kept;
        for (const auto& [k, v] : *od)
          if (std::find(states->begin(), states->end(), k) != states->end()) kept.set(k, v);
        if (!kept.empty()) base.set(key, std::move(kept));
        else base.remove(key);
        continue;
      }
    }
    base.remove(key);
  }
  for (const auto& [k, v] : entries) base.set(k, v);
  return base;
}

bool need_appearances(const Document& doc) {
  const auto held = acroform_in_place(doc);
  const Dict* form = held.dict;
  if (!form) return false;
  const auto* na = form->get("NeedAppearances");
  if (!na) return false;
  return doc.resolve(*na)->as_bool().value_or(false);
}

bool declares_pdfa(const Document& doc) {
  const auto catalog = folium_cos::document::catalog_view(doc);
  const auto* m = catalog ? catalog->get("Metadata") : nullptr;
  if (!m) return false;
  const auto meta = doc.resolve(*m);
  const auto* s = meta->as_stream();
  if (!s) return false;
  const auto bytes = s->decoded_within(METADATA_LIMIT);
  if (!bytes) return false;
  static constexpr std::string_view NEEDLE = "pdfaid:part";
  return std::search(bytes->begin(), bytes->end(), NEEDLE.begin(), NEEDLE.end()) != bytes->end();
}

std::expected<void, FormError> ask_viewers_to_redraw(Document& doc) {
  if (declares_pdfa(doc) || need_appearances(doc)) return {};
  const auto catalog = folium_cos::document::catalog_view(doc);
  const auto* af = catalog ? catalog->get("AcroForm") : nullptr;
  if (!af) return {};
  if (af->as_dict()) {
    auto r = doc.update_dict(catalog->ref.num, catalog->ref.gen, [](Dict& c) {
      if (auto* form = c.get_mut("AcroForm"); form && form->as_dict_mut())
        form->as_dict_mut()->set("NeedAppearances", true);
    });
    if (!r) return std::unexpected(FormError(r.error()));
    return {};
  }
  if (auto ref = af->as_ref()) {
    auto r = doc.update_dict(ref->num, ref->gen, [](Dict& f) { f.set("NeedAppearances", true); });
    if (!r) return std::unexpected(FormError(r.error()));
  }
  return {};
}

std::expected<void, FormError> redraw(Document& doc, const Field& field,
                                      const std::vector<std::string>& values, Scripts& scripts) {
  std::vector<std::string> texts = values;
  bool formatted = true;
  if (values.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) &&
      field.actions.format_script) {
    const auto all = fields(doc);
    auto result = scripts.run(scripting::FieldEvent::Format, *field.actions.format_script, field,
                              values[0], all);
    texts = {result.value};
    formatted = false;
  }
  bool undrawn = false;
  appearance::FontMetricsCache fonts;
  for (const auto& widget : field.widgets) {
    auto [stream, missing] =
        appearance::field_appearance_drawn(doc, field, widget, texts, formatted, &fonts);
    const ObjRef added = doc.add(Object(std::move(stream)));
    Dict entries;
    entries.set("N", added);
    Dict ap = merged_appearance(doc, widget.object, entries);
    auto r = doc.update_dict(widget.object.num, widget.object.gen, [&](Dict& d) {
      d.set("AP", ap);
      d.remove("AS");
      folium_fonts::set_undrawn_mark(d, missing);
    });
    if (!r) return std::unexpected(FormError(r.error()));
    undrawn = undrawn || missing.has_value();
  }
  if (undrawn) return ask_viewers_to_redraw(doc);
  return {};
}

namespace {

// The copy of `with_missing_widget_appearances`; `changed`, when given, gets every widget
// the copy changed, in the order it changed them, and the objects it adds are numbered from
// `first` on when that is above the numbers the document would give them.
std::optional<Document> drawn_copy(const Document& doc, std::vector<ObjRef>* changed,
                                   std::uint32_t first = 0) {
  const auto make_copy = [&] {
    Document made = doc.clone();
    made.next_number = std::max(made.next_number, first);
    return made;
  };
  const auto lacks_appearance = [&](const Widget& widget) {
    const auto obj = doc.try_get(widget.object.num);
    if (!obj) return false;
    const Dict* d = (*obj)->dict_view();
    if (!d) return false;
    const auto* ap = d->get("AP");
    if (!ap) return true;
    const auto resolved = doc.resolve(*ap);
    const Dict* apd = resolved->dict_view();
    return !apd || !apd->contains("N");
  };
  std::optional<Document> copy;
  appearance::FontMetricsCache fonts;
  for (const auto& field : fields(doc)) {
    if (field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio) {
      // A renderer draws a checked box that has no stream but leaves an unchecked one
      // invisible: both get their border and background, the checked one its mark.
      for (const auto& widget : field.widgets) {
        if (!lacks_appearance(widget)) continue;
        if (!copy) copy = make_copy();
        const std::string value = field.value.empty() ? std::string() : field.value.front();
        const std::string on = widget.on_state ? *widget.on_state
                               : !value.empty() && value != "Off" ? value
                                                                  : std::string("Yes");
        Dict ap = merged_appearance(*copy, widget.object,
                                    appearance::check_box_states(*copy, widget, field.kind, on));
        const std::string shown = widget.state ? *widget.state : value == on ? on : "Off";
        (void)copy->update_dict(widget.object.num, widget.object.gen, [&](Dict& d) {
          d.set("AP", std::move(ap));
          d.set("AS", Object::name(shown));
        });
        if (changed) changed->push_back(widget.object);
      }
      continue;
    }
    if (field.kind != FieldKind::Text && field.kind != FieldKind::Combo &&
        field.kind != FieldKind::List)
      continue;
    for (const auto& widget : field.widgets) {
      if (!lacks_appearance(widget)) continue;
      if (!copy) copy = make_copy();
      auto [stream, missing] =
          appearance::field_appearance_drawn(*copy, field, widget, field.value, true, &fonts);
      const ObjRef added = copy->add(Object(std::move(stream)));
      Dict entries;
      entries.set("N", added);
      Dict ap = merged_appearance(*copy, widget.object, entries);
      // One entry more for each of a form's widgets: the copy holds tens of thousands.
      (void)copy->update_dict(widget.object.num, widget.object.gen, [&](Dict& d) {
        if (!d.contains("AP")) d.reserve(d.size() + 1);
        d.set("AP", std::move(ap));
      });
      if (changed) changed->push_back(widget.object);
    }
  }
  return copy;
}

// More edits than this between two documents are not looked through one by one: the
// fields are read and drawn again.
constexpr std::size_t MAX_COMMENT_EDITS = 4096;
// The numbers left free between a document's objects and those its display copy adds: the
// objects that many comments add, before the copy is drawn again.
constexpr std::uint32_t NUMBER_MARGIN = 4096;
// The highest object number a reader takes.
constexpr std::uint32_t MAX_NUMBER = 8388607;

// Whether `d` may be, or belong to, a field: a widget, a dictionary with a field type, or
// a node of the field tree (which has no subtype).
bool field_like(const Dict& d) {
  const auto subtype = d.name("Subtype");
  if (subtype) return *subtype == "Widget" || d.contains("FT");
  return d.contains("FT") || d.contains("T") || d.contains("Kids") || d.contains("Parent") ||
         d.contains("Fields") || d.contains("AcroForm");
}

// A comment: an annotation that is not a widget.
bool comment(const Object& o) {
  const Dict* d = o.as_dict();
  return d && d->name("Subtype") && !field_like(*d);
}

// Whether every entry one /Annots holds and the other does not is a comment.
bool only_comments_differ(const Document& a, const Object* in_a, const Document& b,
                          const Object* in_b) {
  const auto entries = [](const Document& doc, const Object* annots) {
    std::vector<Object> out;
    if (!annots) return out;
    const auto resolved = doc.resolve(*annots);
    if (const auto* list = resolved->as_array())
      for (const Object& e : *list) out.push_back(e);
    return out;
  };
  const std::vector<Object> x = entries(a, in_a), y = entries(b, in_b);
  const auto others_are_comments = [](const Document& doc, const std::vector<Object>& mine,
                                      const std::vector<Object>& theirs) {
    for (const Object& e : mine)
      if (std::find(theirs.begin(), theirs.end(), e) == theirs.end() && !comment(*doc.resolve(e)))
        return false;
    return true;
  };
  return others_are_comments(a, x, y) && others_are_comments(b, y, x);
}

bool is_page(const Dict& d) { return d.name("Type") == std::optional<std::string_view>("Page"); }

// Whether object `num` reads otherwise in `now` than in `before` only as a comment edit
// reads: a comment added, changed or removed, an object new to `now` that no field can
// reach (only changed objects reach it), or a page whose /Annots alone changed, by comments.
bool comment_edit(const Document& before, const Document& now, std::uint32_t num) {
  const auto old_obj = before.try_get(num);
  const auto new_obj = now.try_get(num);
  const bool had = old_obj && *old_obj && !(*old_obj)->is_null();
  const bool has = new_obj && *new_obj && !(*new_obj)->is_null();
  if (!had && !has) return true;
  if (!had) {
    const Dict* d = (*new_obj)->as_dict();
    if (!d || comment(**new_obj)) return true;
    const auto type = d->name("Type");
    return !field_like(*d) && type != std::optional<std::string_view>("Page") &&
           type != std::optional<std::string_view>("Pages") &&
           type != std::optional<std::string_view>("Catalog");
  }
  if (!has) return comment(**old_obj);
  if (comment(**old_obj) && comment(**new_obj)) return true;
  const Dict* a = (*old_obj)->as_dict();
  const Dict* b = (*new_obj)->as_dict();
  if (!a || !b || !is_page(*a) || !is_page(*b)) return false;
  Dict rest_a = *a, rest_b = *b;
  rest_a.remove("Annots");
  rest_b.remove("Annots");
  return rest_a == rest_b && only_comments_differ(before, a->get("Annots"), now, b->get("Annots"));
}

// Whether `now` differs from `before` only by comment edits, so that its fields and
// widgets read as `before`'s.
bool only_comments_edited(const Document& before, const Document& now) {
  if (now.source() != before.source() || &now.xref() != &before.xref() ||
      !(now.trailer == before.trailer))
    return false;
  std::vector<std::uint32_t> differing;
  if (!folium_cos::document::each_differing_slot(now.slots, before.slots, [&](std::uint32_t num) {
        differing.push_back(num);
        return differing.size() <= MAX_COMMENT_EDITS;
      }))
    return false;
  return std::ranges::all_of(differing,
                             [&](std::uint32_t num) { return comment_edit(before, now, num); });
}

// The number the document's next added object gets.
std::uint32_t next_added(const Document& doc) {
  Document probe = doc.clone();
  return probe.add(Object()).num;
}

}  // namespace

std::optional<Document> with_missing_widget_appearances(const Document& doc) {
  return drawn_copy(doc, nullptr);
}

std::optional<Document> with_missing_widget_appearances(const Document& doc,
                                                        WidgetAppearanceCache& cache) {
  // The copy's objects are numbered above a margin over the document's own, so that a later
  // document's added comments leave their numbers free and the copy's objects, shared, are
  // the later copy's as they are.
  const std::uint32_t next = next_added(doc);
  if (cache.last && only_comments_edited(cache.last->from, doc) &&
      (cache.last->added.empty() || next <= cache.last->added.front().first)) {
    WidgetAppearanceCache::Last& last = *cache.last;
    last.from = doc.clone();
    if (last.widgets.empty()) return std::nullopt;
    // The objects are the last copy's own, shared rather than copied.
    Document copy = doc.clone();
    using folium_cos::document::Slot;
    for (const auto& [num, obj] : last.added) copy.slots[num] = Slot{Slot::Kind::Live, 0, obj};
    for (const auto& [ref, obj] : last.widgets)
      copy.slots[ref.num] = Slot{Slot::Kind::Live, ref.gen, obj};
    copy.next_number = std::max(copy.next_number, last.added.empty() ? 0 : last.added.back().first + 1);
    cache.reused += last.widgets.size();
    return copy;
  }
  cache.last.reset();
  const std::uint32_t first = next <= MAX_NUMBER - NUMBER_MARGIN ? next + NUMBER_MARGIN : 0;
  std::vector<ObjRef> changed;
  std::optional<Document> copy = drawn_copy(doc, &changed, first);
  cache.drawn += changed.size();
  WidgetAppearanceCache::Last last{doc.clone(), {}, {}};
  if (copy) {
    std::sort(changed.begin(), changed.end(),
              [](const ObjRef& a, const ObjRef& b) { return a.num < b.num; });
    folium_cos::document::each_differing_slot(copy->slots, doc.slots, [&](std::uint32_t num) {
      const auto it = std::lower_bound(changed.begin(), changed.end(), num,
                                       [](const ObjRef& r, std::uint32_t n) { return r.num < n; });
      const auto obj = copy->get(num);
      if (it != changed.end() && it->num == num) last.widgets.emplace_back(*it, obj);
      else last.added.emplace_back(num, obj);
      return true;
    });
  }
  cache.last = std::move(last);
  return copy;
}

std::vector<UndrawnField> undrawn_fields(const Document& doc) {
  std::vector<UndrawnField> out;
  for (const auto& field : fields(doc))
    for (const auto& widget : field.widgets) {
      const auto obj = doc.try_get(widget.object.num);
      if (!obj) continue;
      const Dict* d = (*obj)->dict_view();
      if (!d) continue;
      const auto* mark = d->get(folium_fonts::UNDRAWN_KEY);
      const auto* s = mark ? mark->as_string() : nullptr;
      if (!s) continue;
      const std::string text = s->to_text();
      if (text.empty()) continue;
      std::size_t i = 0;
      bool ok = true;
      out.emplace_back(field.name, folium_cos::utf8::next_utf8(text, i, ok));
      break;
    }
  return out;
}

}  // namespace folium_forms
