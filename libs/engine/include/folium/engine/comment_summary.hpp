#pragma once
// The comment summary: the comments of a document written out as plain text, each with
// its replies nested under it, and the names people know comment kinds by.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/engine/text_layout.hpp"
#include "folium/render/inspect/doc_info.hpp"

namespace folium_engine {

// The order of a summary. Any other value is taken as page order.
enum class CommentOrder : std::uint8_t { Page = 0, Author = 1, Date = 2, Type = 3 };

// The display name of an annotation subtype ("Text" is "Sticky Note"); a subtype without
// one of its own is its own name.
std::string_view comment_type_name(std::string_view subtype);

// The name of a comment's kind: callouts, typewriters and clouds by their intent, every
// other comment by its subtype.
std::string_view comment_kind(const folium_render::inspect::Annotation& comment);

// The summary text of the comments `list` of the document called `name`.
std::string comment_summary(std::string_view name,
                            const std::vector<folium_render::inspect::Annotation>& list,
                            CommentOrder order);

// The bytes of a new PDF listing the snapshot's comments with their replies, laid out by
// `layout` and dated when the snapshot was taken. Comments the document was still reading when
// the snapshot was taken are read from the snapshot's own store instead, so that the summary
// never waits for the document's reading.
std::expected<folium_cos::bytes::Buffer, EditError> summarize_comments(
    const Snapshot& doc, CommentOrder order, const TextLayout& layout = lay_out_text);

// Appends to `text` the replies in `list` to the comment named `parent`, and theirs, each
// level four spaces deeper than the one above; `depth` is 0 for replies to a top-level
// comment, and nothing deeper than 64 is written.
void write_replies(std::string& text, const std::vector<folium_render::inspect::Annotation>& list,
                   std::string_view parent, std::size_t depth);

}  // namespace folium_engine
