// The combine workspace's order and its own undo history, held apart from the documents'
// edit history: snapshots of the list (bytes shared, and each file record shared with the
// snapshot before while it is unchanged), sorting, moves to a gap and the
// rebuild of the list from parts.

#include <algorithm>
#include <unordered_map>

#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/context.hpp"
#include <set>
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace history_detail {

using combine_ui::CombineFile;
using combine_ui::SortKey;

// 0: cannot be combined, 1: can with warnings, 2: can without.
int status_rank(CombineFile& file) {
  // A problem or a failed range check gives 0 even when there are warnings too, so an ascending
  // sort by warnings puts the files that cannot be combined first.
  if (file.problem || !file.checked_range()) return 0;
  return file.warnings.empty() ? 2 : 1;
}

}  // namespace history_detail
using namespace history_detail;

combine_ui::Snapshot CombineWorkspace::snapshot() const {
  return combine_ui::Snapshot{combine_ui::share_records(files, tab.shared_records),
                              tab.selected, tab.sort};
}

void CombineWorkspace::push_undo(combine_ui::Snapshot snapshot) {
  tab.revision += 1;
  tab.undo.push_back(std::move(snapshot));
  // One entry goes in per call, so dropping the single oldest one is enough to hold the stack at
  // kUndoSteps.
  if (tab.undo.size() > combine_ui::kUndoSteps) tab.undo.erase(tab.undo.begin());
  // A new step empties redo, because its entries lead on from a state the list has now left.
  tab.redo.clear();
}

// Must run before the list changes, since it stores the list as it stands at the call.
void CombineWorkspace::record() {
  push_undo(snapshot());
  tab.pending.reset();
}

void CombineWorkspace::history_step(bool undo_step) {
  if (tab.unlock) return;
  auto& from = undo_step ? tab.undo : tab.redo;
  auto& to = undo_step ? tab.redo : tab.undo;
  if (from.empty()) return;
  // The entry leaves its stack before the current state goes onto the other, so a step keeps the
  // total of both stacks the same.
  combine_ui::Snapshot snapshot = std::move(from.back());
  from.pop_back();
  // Taken while files and tab.shared_records still describe the list being left; this is the state
  // the opposite step returns to.
  to.push_back(this->snapshot());
  files.clear();
  files.reserve(snapshot.files.size());
  // The list gets clones because its entries are edited in place, while the records stay shared
  // with snapshots.
  for (const combine_ui::SharedFile& file : snapshot.files) files.push_back(file->clone());
  // The list now equals these records, so the next snapshot shares them.
  tab.shared_records = std::move(snapshot.files);
  tab.selected = std::move(snapshot.selected);
  tab.sort = snapshot.sort;
  // Snapshots hold no page selection, so the one made on the replaced list is dropped.
  tab.selected_pages.clear();
  tab.page_anchor.reset();
  tab.pending.reset();
  tab.revision += 1;
  if (loom_ui::gui::Context* ctx = workspace_.gui()) ctx->surrender_focus();
}

// Takes no undo step itself, unlike move_to_gap; a caller that wants the sort undoable has to
// record first.
void CombineWorkspace::sort(SortKey key, bool ascending) {
  struct Keyed {
    CombineFile file;
    int rank;
    std::size_t at;
  };
  // The rank is worked out once per file before sorting, because status_rank needs a mutable file
  // and the comparator sees const ones.
  std::vector<Keyed> keyed;
  keyed.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int rank = status_rank(files[i]);
    keyed.push_back({std::move(files[i]), rank, i});
  }
  const auto by_name = [](const Keyed& a, const Keyed& b) {
    return combine_ui::natural(a.file.name, b.file.name);
  };
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    std::weak_ordering order = std::weak_ordering::equivalent;
    switch (key) {
      case SortKey::Name: order = by_name(a, b); break;
      case SortKey::Pages: order = a.file.page_count <=> b.file.page_count; break;
      case SortKey::Size: {
        const std::size_t x = a.file.bytes ? a.file.bytes->size() : 0;
        const std::size_t y = b.file.bytes ? b.file.bytes->size() : 0;
        order = x <=> y;
        break;
      }
      case SortKey::Modified:
        // A file without a time comes last in both directions.
        if (a.file.modified.has_value() != b.file.modified.has_value())
          return a.file.modified.has_value();
        // Here both files have a time or neither has; two without one stay equivalent and fall
        // through to the name.
        if (a.file.modified) order = *a.file.modified <=> *b.file.modified;
        break;
      case SortKey::Warnings: order = a.rank <=> b.rank; break;
    }
    // Comparing 0 with the ordering turns it round: less becomes greater, and equal stays equal.
    if (!ascending) order = 0 <=> order;
    if (order != 0) return order < 0;
    // Ties go by ascending name in both directions, so reversing a sort by pages does not reverse
    // files of equal length.
    return by_name(a, b) < 0;
  });
  files.clear();
  for (Keyed& k : keyed) files.push_back(std::move(k.file));
  tab.sort = std::pair{key, ascending};
}

// The gap counts positions in the list before the move. With A B C D E, ids of B and D and gap 4,
// two moved files lie before the gap, so they go in at 4 - 2 = 2 among the kept A C E, giving A C
// B D E. ids is a copy, so clearing tab.selected below cannot empty it.
void CombineWorkspace::move_to_gap(std::set<std::uint64_t> ids, std::size_t gap) {
  const std::size_t n = this->files.size();
  const std::size_t g = std::min(gap, n);
  std::size_t before = 0;
  for (std::size_t i = 0; i < g; ++i)
    if (ids.contains(this->files[i].id)) ++before;
  std::vector<std::size_t> moved, kept;
  for (std::size_t i = 0; i < n; ++i)
    (ids.contains(this->files[i].id) ? moved : kept).push_back(i);
  if (moved.empty()) return;
  const std::size_t at = std::min(g - before, kept.size());
  std::vector<std::size_t> order(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(at));
  order.insert(order.end(), moved.begin(), moved.end());
  order.insert(order.end(), kept.begin() + static_cast<std::ptrdiff_t>(at), kept.end());
  bool same = true;
  for (std::size_t i = 0; i < n && same; ++i) same = order[i] == i;
  // Files dropped where they already stand leave no undo step and keep the sort mark.
  if (same) return;
  // Has to come before the files are moved out below, or the snapshot would hold emptied entries.
  record();
  std::vector<CombineFile> files;
  files.reserve(n);
  for (const std::size_t i : order) files.push_back(std::move(this->files[i]));
  this->files = std::move(files);
  tab.selected.clear();
  for (const CombineFile& file : this->files)
    if (ids.contains(file.id)) tab.selected.insert(file.id);
  // An order made by hand no longer follows a sort key.
  tab.sort.reset();
}

void CombineWorkspace::put_parts(std::vector<combine_ui::Part> parts) {
  std::vector<CombineFile> old = std::exchange(files, {});
  std::set<std::uint64_t> expanded_sources;
  for (const CombineFile& file : old)
    if (tab.expanded.contains(file.id)) expanded_sources.insert(file.source);
  std::unordered_map<std::uint64_t, std::size_t> by_id, by_source;
  for (std::size_t i = 0; i < old.size(); ++i) {
    // try_emplace keeps the first entry on a duplicate, which is what makes the source lookup find
    // the first of its source.
    by_id.try_emplace(old[i].id, i);
    by_source.try_emplace(old[i].source, i);
  }
  for (combine_ui::Part& part : parts) {
    // The template: the entry with the part's id, else the first of its source.
    std::optional<std::size_t> at;
    if (auto id = by_id.find(part.id); id != by_id.end())
      at = id->second;
    else if (auto source = by_source.find(part.source); source != by_source.end())
      at = source->second;
    // A part with neither a known id nor a known source is left out of the new list.
    if (!at) continue;
    // A clone and not a move, since several parts can use the same old entry as template.
    CombineFile copy = old[*at].clone();
    copy.id = part.id;
    if (part.pages) {
      const auto taken = copy.pages_taken();
      // When the range already takes exactly these pages, its text stays as the user typed it.
      if (!(taken && *taken == *part.pages)) {
        // Page indices start at 0. For 3 pages, {0, 1, 2} becomes the empty range, meaning all
        // pages; {2, 1, 0} has the same size but fails at the first index and is written out as
        // text.
        bool every = part.pages->size() == copy.page_count;
        for (std::size_t i = 0; every && i < part.pages->size(); ++i) every = (*part.pages)[i] == i;
        copy.range = every ? std::string() : combine_ui::range_text(*part.pages);
        copy.range_cache.reset();
      }
    }
    if (expanded_sources.contains(copy.source)) tab.expanded.insert(copy.id);
    files.push_back(std::move(copy));
  }
  std::set<std::uint64_t> listed;
  for (const CombineFile& file : files) listed.insert(file.id);
  // Ids that vanished with their entries must not stay selected.
  std::erase_if(tab.selected, [&](std::uint64_t id) { return !listed.contains(id); });
}

}  // namespace folium_ui
