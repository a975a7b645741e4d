// Keeping widgets looking like their field's value: redrawing every widget, merging the
// new stream into /AP, the mark of characters the fonts could not draw, and asking
// viewers to redraw (never on a document that declares PDF/A).

#include <algorithm>

#include "folium/cos/catalog.hpp"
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

std::optional<Document> with_missing_widget_appearances(const Document& doc) {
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
        if (!copy) copy = doc.clone();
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
      }
      continue;
    }
    if (field.kind != FieldKind::Text && field.kind != FieldKind::Combo &&
        field.kind != FieldKind::List)
      continue;
    for (const auto& widget : field.widgets) {
      if (!lacks_appearance(widget)) continue;
      if (!copy) copy = doc.clone();
      auto [stream, missing] =
          appearance::field_appearance_drawn(*copy, field, widget, field.value, true, &fonts);
      const ObjRef added = copy->add(Object(std::move(stream)));
      Dict entries;
      entries.set("N", added);
      Dict ap = merged_appearance(*copy, widget.object, entries);
      (void)copy->update_dict(widget.object.num, widget.object.gen,
                              [&](Dict& d) { d.set("AP", std::move(ap)); });
    }
  }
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
