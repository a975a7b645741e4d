// Field detection on an open document: the proposals for chosen pages, read from a
// snapshot, and adding them as one undo step.

#include "folium/engine/field_detection.hpp"

#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/page_words.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/author.hpp"
#include "field_proposals.hpp"
#include "page_render_text.hpp"

namespace folium_engine {

namespace detail {

// Runs the detector page by page, carrying the taken names from one page to the next, so a
// proposal on a later page is named with the earlier ones in view.
std::vector<std::pair<std::size_t, folium_forms::detect::Candidate>> propose_fields(
    const Store& store, const std::vector<DetectPage>& pages,
    const std::vector<folium_forms::Field>& fields) {
  namespace detect = folium_forms::detect;
  std::vector<std::pair<std::size_t, detect::Candidate>> out;
  std::vector<std::string> taken;
  taken.reserve(fields.size());
  for (const auto& f : fields) taken.push_back(f.name);
  for (const DetectPage& p : pages) {
    const auto shapes = detect::page_shapes(store, p.page);
    // Only widgets on this page block space, while names are compared across the whole document.
    std::vector<detect::Rect> occupied;
    for (const auto& f : fields)
      for (const auto& w : f.widgets)
        if (w.page == p.page) occupied.push_back(w.rect);
    for (auto& c : detect::detect(p.words, shapes, occupied, taken)) {
      // The name is copied here before the next line moves the candidate away.
      taken.push_back(c.name);
      out.emplace_back(p.page, std::move(c));
    }
  }
  return out;
}

}  // namespace detail

std::vector<std::pair<std::size_t, folium_forms::detect::Candidate>> detect_fields(
    const Snapshot& doc, const std::vector<std::size_t>& pages) {
  // An empty `pages` means the whole document. Indices past the end are dropped.
  if (!doc.store) return {};
  const auto& summary = doc.summary->pages;
  const std::size_t count = summary.size();
  std::vector<std::size_t> chosen;
  if (pages.empty()) {
    for (std::size_t p = 0; p < count; ++p) chosen.push_back(p);
  } else {
    for (const std::size_t p : pages)
      if (p < count) chosen.push_back(p);
  }
  // A list whose indices were all out of range ends here; it does not fall back to every page.
  if (chosen.empty()) return {};

  auto renderer = detail::renderer_for(doc);
  std::vector<DetectPage> read;
  read.reserve(chosen.size());
  for (const std::size_t p : chosen) {
    DetectPage page{p, {}};
    // A page without text is still passed on with no words, so its shapes alone can yield
    // proposals.
    if (const auto text = detail::page_text(renderer, p)) {
      for (auto& w : js::page_words(*text, summary[p]))
        page.words.push_back({std::move(w.text), w.rect});
    }
    read.push_back(std::move(page));
  }
  // The proposals avoid the fields of the snapshot's own store: the document's list may
  // still be being read.
  const auto fields = folium_forms::fields_with_adopted(*doc.store).list;
  return detail::propose_fields(*doc.store, read, fields);
}

// Takes a snapshot, detects on it, and applies all proposals as a single batch. An empty list of
// names means nothing was added, and no edit is made then.
std::expected<std::vector<std::string>, EditError> auto_detect_fields(
    Session& session, DocId id, const std::vector<std::size_t>& pages) {
  using folium_forms::author::NewField;
  std::vector<std::string> names;
  // A document that is not there has nothing to find in it, which is no failure.
  auto snapshot = session.snapshot(id);
  if (!snapshot) return names;
  const auto found = detect_fields(*snapshot, pages);
  if (found.empty()) return names;
  Edit::Batch batch{"Detect form fields", {}};
  for (const auto& [page, c] : found) {
    // The names follow the order of the batch's edits: by page as chosen, then as detected.
    names.push_back(c.name);
    NewField field;
    if (c.kind == folium_forms::FieldKind::CheckBox) {
      field.kind = NewField::CheckBox{};
    } else {
      // The flag is set for boxes taller than 30 units: a rectangle from 100 to 140 sets it, one
      // from 100 to 120 does not.
      field.kind = NewField::Text{c.rect[3] - c.rect[1] > 30.0};
    }
    batch.edits.emplace_back(Edit::AddField{page, c.rect, std::move(field), c.name});
  }
  // The names are returned only once the batch is applied; if it is refused, the caller gets the
  // session's error instead.
  if (auto applied = session.apply(id, Edit(std::move(batch))); !applied)
    return std::unexpected(std::move(applied.error()));
  return names;
}

}  // namespace folium_engine
