#pragma once
// A dynamic form's layout as a job of its own: the document opened as its placeholder pages
// (`PreparedOpen::layout_later`) is shown at once, an open of the same bytes lays the form
// out off the window's thread, and its document then takes the placeholder's place. An edit
// that changes what the form lays out (`Session::relayout_later`) leaves its layout owed the
// same way: a copy of the store is laid out off the window's thread and put in its place.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/js_output.hpp"

namespace folium_engine {

class Session;

// Puts `laid` in the place of `shown` (the same identifier, a generation past the
// placeholder's, so that what reads the document by its generation reads it anew). False,
// with nothing changed, when `shown` changed since the job began at generation `at`: an edit
// of the user's is never dropped for a layout.
bool take_layout(Document& shown, std::uint64_t at, Document laid);

// What laying a form out again gave: the store with the new pages and widgets, or why the
// form could not be laid out; and what the layout said.
struct Relaid {
  std::expected<folium_cos::document::Document, folium_feature::AnyError> store;
  std::vector<js::Line> said;
};

// The layout an edit left owed, taken on the session's thread: a copy of the document's
// store as it stands and the form's template, which `run` lays out on any thread.
class OwedLayout {
 public:
  DocId id;
  // The document's generation when the copy was taken.
  std::uint64_t generation = 0;
  // `watch` is asked before each page with the pages made so far; a false stops the layout
  // with "the layout was stopped". It gives up past the layout's page limit.
  Relaid run(const std::function<bool(std::size_t pages)>& watch) &&;

 private:
  friend std::optional<OwedLayout> owed_layout(Session& session, DocId id);
  OwedLayout(folium_cos::document::Document store,
             std::shared_ptr<const folium_xfa::model::Template> form)
      : store_(std::move(store)), form_(std::move(form)) {}
  folium_cos::document::Document store_;
  std::shared_ptr<const folium_xfa::model::Template> form_;
};

// The layout the document owes (`Document::relayout_owed`); none when it owes none or
// cannot be laid out (no editor, its scripts off): it then owes nothing any more.
std::optional<OwedLayout> owed_layout(Session& session, DocId id);

enum class RelayoutTaken : std::uint8_t {
  // The laid-out store is the document's, in place of the one the edit left; no undo step of
  // its own: undoing goes back to before the edit that owed it.
  Taken,
  // The document changed since the copy was taken: the change wins; a layout still owed is
  // to be made again from the document as it is now.
  Stale,
  // The form could not be laid out: the edit that owed the layout is undone when it is still
  // the document's newest, so that its pages and data agree, and why is in the document's
  // script output.
  Failed,
};
RelayoutTaken take_relayout(Session& session, DocId id, std::uint64_t at, Relaid laid);

}  // namespace folium_engine
