#pragma once
// The edits whose family source calls its library directly: each takes the store, the
// edit's own value and the context, and keeps the library's error whole as the session
// error of its kind. `run_edit` prefers these over the feature entries.

#include <expected>
#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/run_edit_ctx.hpp"
#include "lift_error.hpp"

namespace folium_engine {

using EditDone = std::expected<void, EditError>;

// The library's result with its value dropped and its error kept whole as the session
// error of the kind of edit T.
template <class T, class V, class E>
EditDone lifted(std::expected<V, E> done) {
  if (!done) return std::unexpected(lift<T::traits.errors>(std::move(done.error())));
  return {};
}

// The name and date of the annotations an edit of type T touches: fresh ones for the types
// that stamp them, none for the others (which leave the annotation's own).
template <class T>
folium_annot::Meta meta_for(EditCtx& ctx) {
  if constexpr (T::traits.stamps)
    return ctx.meta();
  else
    return folium_annot::Meta{};
}

// ---- Pages and bookmarks (page organisation) ----
EditDone run(Store& store, const Edit::RotatePages& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeletePages& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MovePages& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::InsertBlankPage& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetPageBox& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetInfo& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetInitialView& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::AddBookmark& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DuplicatePages& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::RenameBookmark& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeleteBookmark& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MoveBookmark& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetBookmarkPage& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::NumberPages& e, EditCtx& ctx);

// ---- Comments and links (the annotation library), measurements (the measuring library) ----
EditDone run(Store& store, const Edit::AddAnnotation& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeleteAnnotation& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetContents& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MoveAnnotation& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::ResizeAnnotation& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::Reply& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetReviewState& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::EraseInk& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::AddTextReplacement& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetMarked& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetLocked& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetAnnotationStyle& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetAnnotationFill& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetAnnotationInfo& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::AddLink& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetLink& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeleteLink& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::AddMeasurement& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetMeasurementScale& e, EditCtx& ctx);

// ---- Forms (the forms library) ----
EditDone run(Store& store, const Edit::SetFieldValue& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::ResetForm& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetTabOrder& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetDocumentScript& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::RunScript& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::AddField& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetFieldProps& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeleteField& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MoveInTabOrder& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetFieldScript& e, EditCtx& ctx);

// ---- Content (the page-editing library) ----
EditDone run(Store& store, const Edit::AddText& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::RewriteBlock& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MoveObjects& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetHeaderFooter& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::RecognizeText& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::ReplaceLine& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::LoadDocumentFont& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::UpdateContent& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::DeleteContent& e, EditCtx& ctx);

// ---- Document tools (the page-editing, redaction and accessibility libraries) ----
EditDone run(Store& store, const Edit::Flatten& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::FlattenFillSign& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::ApplyRedactions& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::RemoveHidden& e, EditCtx& ctx);
// Refused as not built yet, named by their label.
EditDone run(Store& store, const Edit::ClearRedactionMarks& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::Sanitize& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::SetTagProperty& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::MoveTag& e, EditCtx& ctx);
EditDone run(Store& store, const Edit::ConvertPdfA& e, EditCtx& ctx);

}  // namespace folium_engine
