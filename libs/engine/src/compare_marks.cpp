// Marking the differences of two versions on the newer one, as one undo step.

#include "folium/engine/compare_marks.hpp"

#include "folium/engine/comparing.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {

// Turns each text change that has a place on the new side into an annotation, then adds one box
// per visual region. The result can be shorter than the two inputs together, because changes
// without a place are left out.
std::vector<Edit> difference_marks(const folium_compare::Comparison& comparison,
                                   std::span<const VisualDifference> visual) {
  using folium_annot::NewAnnotation;
  using folium_compare::ChangeKind;
  std::vector<Edit> marks;
  for (const auto& change : comparison.changes) {
    const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    NewAnnotation note;
    switch (change.kind) {
      case ChangeKind::Inserted:
        note.contents = "Inserted: " + quoted(change.new_side.text);
        note.color = {0.2, 0.75, 0.3};
        break;
      case ChangeKind::Deleted:
        note.contents = "Deleted: " + quoted(change.old_side.text);
        note.color = {0.9, 0.25, 0.25};
        break;
      case ChangeKind::Replaced:
        note.contents =
            "Replaced: " + quoted(change.old_side.text) + " with " + quoted(change.new_side.text);
        note.color = {0.2, 0.45, 0.95};
        break;
    }
    // The place comes from the new side even for a deletion, since the marks go on the newer
    // document; the old side supplies only quoted text.
    const auto& side = change.new_side;
    if (!side.rects.empty()) {
      folium_annot::Shape::TextMarkup markup;
      markup.kind = folium_annot::MarkupKind::Highlight;
      // Corners run along the y1 edge and then the y0 edge, both from x0 to x1, not around the
      // outline: x 10 to 50 and y 20 to 30 give 10,30, 50,30, 10,20, 50,20.
      for (const auto& r : side.rects)
        markup.quads.push_back({r.x0, r.y1, r.x1, r.y1, r.x0, r.y0, r.x1, r.y0});
      note.shape = std::move(markup);
    } else if (side.anchor) {
      // A text annotation without an icon name shows the "Note" icon.
      note.shape = folium_annot::Shape::Note{folium_annot::NoteIcon::Note,
                                             {side.anchor->x0, side.anchor->y1}};
    } else {
      // With neither rectangles nor an anchor there is nowhere to put the note, so the change is
      // not marked.
      continue;
    }
    note.page = side.page;
    note.author = "Compare";
    note.opacity = 1.0;
    note.width = 1.0;
    marks.emplace_back(Edit::AddAnnotation{std::move(note)});
  }
  for (const auto& region : visual) {
    NewAnnotation box;
    box.contents = "Visual: what the page shows differs here";
    box.color = {240 / 255.0, 140 / 255.0, 26 / 255.0};
    box.shape = folium_annot::shapes::Rectangle{region.rect};
    box.page = static_cast<std::uint32_t>(region.page);
    box.author = "Compare";
    box.opacity = 1.0;
    box.width = 1.0;
    marks.emplace_back(Edit::AddAnnotation{std::move(box)});
  }
  return marks;
}

// Compares snapshots of both documents, adds the marks to the new one only and returns how many
// were added.
std::expected<std::size_t, EditError> mark_differences(Session& session, DocId old_id,
                                                       DocId new_id) {
  auto old_doc = session.snapshot(old_id);
  if (!old_doc) return std::unexpected(std::move(old_doc.error()));
  auto new_doc = session.snapshot(new_id);
  if (!new_doc) return std::unexpected(std::move(new_doc.error()));
  std::vector<Edit> marks = difference_marks(compare(*old_doc, *new_doc));
  // Without differences nothing is applied, so no empty step is handed to the session.
  if (marks.empty()) return 0;
  // Counted before the list is moved into the batch, after which its size can no longer be relied
  // on.
  const std::size_t count = marks.size();
  auto applied = session.apply(new_id, batch_of("Mark differences", std::move(marks)));
  if (!applied) return std::unexpected(applied.error());
  return count;
}

}  // namespace folium_engine
