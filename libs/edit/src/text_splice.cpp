// Splicing rewritten operators into joined page content, and storing the result in the page.

#include "folium/edit/text_splice.hpp"

#include <utility>

namespace folium_edit::text {

namespace {

using folium_content::ByteRange;
using folium_content::Edit;
using folium_content::Op;

// NUL is deliberately not white here: a token ending in NUL must still be kept apart.
bool white(std::uint8_t b) { return b == 9 || b == 10 || b == 12 || b == 13 || b == 32; }

// Operators that replace or precede the bytes at `start`, serialised in order. An empty list gives
// no bytes at all, not even the separator.
std::vector<std::uint8_t> written(const std::vector<std::uint8_t>& joined, std::size_t start,
                                  const std::vector<Op>& ops) {
  std::vector<std::uint8_t> out;
  if (ops.empty()) return out;
  // A line feed keeps the first new token from fusing with the one before it: with `Q` at byte 4
  // and `start` 5, a new `q` is written as a line feed and `q`, not read as `Qq`.
  if (start > 0 && start <= joined.size() && !white(joined[start - 1])) out.push_back('\n');
  for (const Op& op : ops) folium_content::write_op(op, out);
  return out;
}

// What happens to operation k.
enum class Fate : std::uint8_t { Keep, Delete, Replace, InsertBefore };

}  // namespace

// Each operation yields at most one edit, in the order of `ops`. `choice` is taken by value
// because its operator lists are moved out on the way.
std::vector<std::vector<std::uint8_t>> splice(const folium_content::Pieces& content,
                                              std::span<const Op> ops, SpliceChoice choice) {
  std::vector<Edit> edits;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    Fate fate = Fate::Keep;
    std::vector<Op> fresh;
    if (auto* line = std::get_if<LineSplice>(&choice)) {
      // The anchor is tested before `remove`, so an anchor that is also listed there is replaced,
      // not deleted.
      if (k == line->anchor) {
        fate = Fate::Replace;
        fresh = std::move(line->ops);
      } else if (line->remove.contains(k)) {
        fate = Fate::Delete;
      }
    } else if (auto* para = std::get_if<ParagraphSplice>(&choice)) {
      const bool removed = para->remove.contains(k);
      if (k == para->anchor) {
        // An anchor that stays in the page gets the new operators in front of it; one being
        // removed gives them its place.
        fate = removed ? Fate::Replace : Fate::InsertBefore;
        fresh = std::move(para->ops);
      } else if (removed) {
        fate = Fate::Delete;
      }
    } else if (auto* move = std::get_if<MoveSplice>(&choice)) {
      if (auto it = move->replace.find(k); it != move->replace.end()) {
        fate = Fate::Replace;
        fresh = std::move(it->second);
      }
    }
    const ByteRange r = ops[k].range;
    switch (fate) {
      case Fate::Keep:
        break;
      case Fate::Delete:
        edits.push_back({r, {}});
        break;
      case Fate::Replace:
        edits.push_back({r, written(content.joined, r.start, fresh)});
        break;
      case Fate::InsertBefore:
        // The empty range replaces nothing: for an operation at bytes 40 to 52 the edit covers 40
        // to 40.
        edits.push_back({{r.start, r.start}, written(content.joined, r.start, fresh)});
        break;
    }
  }
  return content.splice(edits);
}

std::expected<void, EditError> update_dict(folium_cos::document::Document& doc,
                                           folium_cos::object::ObjRef page, PageUpdate update) {
  auto done = doc.update_dict(page.num, page.gen, [&](folium_cos::object::Dict& d) {
    d.set("Contents", std::move(update.contents));
    // Without new resources the page's entry is left untouched.
    if (update.resources) d.set("Resources", std::move(*update.resources));
  });
  if (!done) return std::unexpected(EditError::of_cos(std::move(done.error())));
  return {};
}

}  // namespace folium_edit::text
