// Marking the differences of two versions on the newer one, as one undo step.

#include "folium/engine/compare_marks.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {

std::expected<std::size_t, EditError> Session::mark_differences(DocId old_id, DocId new_id) {
  auto comparison = compare(old_id, new_id);
  if (!comparison) return std::unexpected(comparison.error());
  std::vector<Edit> marks = difference_marks(*comparison);
  if (marks.empty()) return 0;
  const std::size_t count = marks.size();
  auto applied = apply(new_id, Edit(Edit::Batch{"Mark differences", std::move(marks)}));
  if (!applied) return std::unexpected(applied.error());
  return count;
}

}  // namespace folium_engine
