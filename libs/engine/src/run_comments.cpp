// The comment family's edits that call their libraries directly: comments and links go to
// the annotation library, measurements to the measuring library, each error kept whole as
// the session error of the edit's kind.

#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/measure/measure.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace annot = folium_annot;

// T is given both to lifted and to meta_for, so the error kind and the metadata belong to the same
// edit type. An overload copied from this one needs its alias changed, because a stale T would
// still compile.
EditDone run(Store& store, const Edit::AddAnnotation& e, EditCtx& ctx) {
  using T = Edit::AddAnnotation;
  return lifted<T>(annot::add_annotation(store, e.annotation, meta_for<T>(ctx)));
}

// Deleting passes no metadata to the library, so the context stays unnamed. It remains a parameter
// because run_edit.cpp forwards every family edit with the same three arguments.
EditDone run(Store& store, const Edit::DeleteAnnotation& e, EditCtx&) {
  return lifted<Edit::DeleteAnnotation>(annot::delete_annotation(store, e.page, e.index));
}

EditDone run(Store& store, const Edit::SetContents& e, EditCtx& ctx) {
  using T = Edit::SetContents;
  return lifted<T>(annot::set_contents(store, e.page, e.index, e.text, meta_for<T>(ctx)));
}

// Takes an offset from where the annotation stands, while the resize below takes the whole new
// rectangle.
EditDone run(Store& store, const Edit::MoveAnnotation& e, EditCtx& ctx) {
  using T = Edit::MoveAnnotation;
  return lifted<T>(annot::move_annotation(store, e.page, e.index, e.offset, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::ResizeAnnotation& e, EditCtx& ctx) {
  using T = Edit::ResizeAnnotation;
  return lifted<T>(annot::set_rect(store, e.page, e.index, e.rect, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::Reply& e, EditCtx& ctx) {
  using T = Edit::Reply;
  return lifted<T>(annot::reply(store, e.page, e.index, e.text, e.author, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::SetReviewState& e, EditCtx& ctx) {
  using T = Edit::SetReviewState;
  return lifted<T>(
      annot::set_review_state(store, e.page, e.index, e.status, e.author, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::EraseInk& e, EditCtx& ctx) {
  using T = Edit::EraseInk;
  return lifted<T>(annot::erase_ink(store, e.page, e.index, e.path, e.size, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::AddTextReplacement& e, EditCtx& ctx) {
  using T = Edit::AddTextReplacement;
  return lifted<T>(annot::add_text_replacement(store, e.page, e.quads, e.text, e.author,
                                               e.strike_style, e.insert_style, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::SetMarked& e, EditCtx& ctx) {
  using T = Edit::SetMarked;
  return lifted<T>(annot::set_marked(store, e.page, e.index, e.marked, e.author, meta_for<T>(ctx)));
}

// Unlike SetMarked above, locking records neither an author nor metadata: the library gets the
// flag alone.
EditDone run(Store& store, const Edit::SetLocked& e, EditCtx&) {
  return lifted<Edit::SetLocked>(annot::set_locked(store, e.page, e.index, e.locked));
}

// Stroke, opacity, width and endings go down in one call, so a refusal covers the four together.
// The fill has an edit of its own below.
EditDone run(Store& store, const Edit::SetAnnotationStyle& e, EditCtx& ctx) {
  using T = Edit::SetAnnotationStyle;
  return lifted<T>(annot::set_style(store, e.page, e.index, e.stroke, e.opacity, e.width, e.endings,
                                    meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::SetAnnotationFill& e, EditCtx& ctx) {
  using T = Edit::SetAnnotationFill;
  return lifted<T>(annot::set_fill(store, e.page, e.index, e.fill, meta_for<T>(ctx)));
}

EditDone run(Store& store, const Edit::SetAnnotationInfo& e, EditCtx& ctx) {
  using T = Edit::SetAnnotationInfo;
  return lifted<T>(
      annot::set_info(store, e.page, e.index, e.author, e.subject, e.icon, meta_for<T>(ctx)));
}

// The three link edits go to the links part of the annotation library, and none of them passes
// metadata.
EditDone run(Store& store, const Edit::AddLink& e, EditCtx&) {
  return lifted<Edit::AddLink>(annot::links::add(store, e.page, e.rect, e.action, e.border));
}

// Rectangle, action and border are handed over together, as when a link is added, along with the
// index of the link to change.
EditDone run(Store& store, const Edit::SetLink& e, EditCtx&) {
  return lifted<Edit::SetLink>(
      annot::links::set(store, e.page, e.index, e.rect, e.action, e.border));
}

EditDone run(Store& store, const Edit::DeleteLink& e, EditCtx&) {
  return lifted<Edit::DeleteLink>(annot::links::remove(store, e.page, e.index));
}

// The measuring library has its own error type, so both measurement edits wrap it by hand as
// EditError::Measure where the edits above use lifted.
EditDone run(Store& store, const Edit::AddMeasurement& e, EditCtx& ctx) {
  auto added = folium_measure::add(store, e.measurement, meta_for<Edit::AddMeasurement>(ctx));
  // The error is moved out whole. Whatever a successful add returns is dropped, because EditDone
  // carries no value.
  if (!added) return std::unexpected(EditError::Measure{std::move(added.error())});
  return {};
}

// Page and viewport are passed on unchecked, so refusing a bad one is left to the library. No
// metadata goes with a scale.
EditDone run(Store& store, const Edit::SetMeasurementScale& e, EditCtx&) {
  auto set = folium_measure::set_scale(store, e.page, e.viewport, e.viewport_name, e.scale);
  if (!set) return std::unexpected(EditError::Measure{std::move(set.error())});
  return {};
}

}  // namespace folium_engine
