#pragma once
// The toolkit the structure summary is gathered with: one Inspector wraps one Structure
// (the lazy view over our object layer or the qpdf side) and offers the lookups every
// section needs: references, names and texts, the page a reference points to, name
// trees, destinations, form fields, attachments and link actions. Nothing here fails
// loudly: whatever is missing, of another kind or unreadable counts as absent.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/render/inspect/dest_view.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/link_target.hpp"
#include "folium/render/structure/structure.hpp"

namespace folium_render::inspect {

// Name trees deeper than this are not read further (the root is at depth 0).
inline constexpr std::uint32_t MAX_NAME_TREE_DEPTH = 32;
// Destinations naming other destinations are followed this deep.
inline constexpr std::uint32_t MAX_DEST_DEPTH = 8;
// Form-field trees deeper than this are not read further.
inline constexpr std::uint32_t MAX_FIELD_DEPTH = 32;
// Decoded attachments larger than this are refused.
inline constexpr std::uint64_t ATTACHMENT_DECODE_LIMIT = 0x40000000;

// A PDF text string's bytes as UTF-8 (byte-order marks, else PDFDocEncoding).
std::string text_string(std::string_view bytes);
// An array of four numbers as a normalised rectangle (left, bottom, right, top); any
// other object gives (0, 0, 0, 0). Elements that are not numbers count as 0.
Rect rect4(const structure::Object& obj);

class Inspector {
 public:
  using Object = structure::Object;
  using Dict = structure::Dict;
  using ObjId = structure::ObjId;
  // Dictionaries already walked, by identity.
  using VisitedDicts = std::unordered_set<const Dict*>;
  // What a non-terminal field hands down to its kids.
  struct Inherited {
    std::string_view name;
    std::optional<std::string> field_type;
    std::optional<std::int64_t> flags;
  };

  // Reads the page list and the /Names /Dests tree of `source`, which must outlive the
  // Inspector.
  explicit Inspector(const structure::Structure& source);
  // The same with the page list already read (`source.page_ids()` gives it).
  Inspector(const structure::Structure& source, std::vector<ObjId> page_ids);

  const structure::Structure& source() const { return *source_; }
  // The page objects in page order; a page's index is its position here.
  const std::vector<ObjId>& page_ids() const { return page_ids_; }
  std::size_t page_count() const { return page_ids_.size(); }

  // The object a reference leads to, or `obj` itself when it cannot be followed.
  const Object& resolve(const Object& obj) const;
  // A resolved dictionary, or a resolved stream's dictionary.
  const Dict* dict(const Object& obj) const;
  // The name under `key` (resolved) as UTF-8; other kinds give nothing.
  std::optional<std::string> name(const Dict& d, std::string_view key) const;
  // The name or text string under `key` (resolved), trimmed of white space and U+0000;
  // an empty result is nothing.
  std::optional<std::string> text(const Dict& d, std::string_view key) const;
  // The page index of a page reference, or a non-negative integer taken as an index
  // (not checked against the page count: see `page_in_range`).
  std::optional<std::size_t> page_of(const Object& obj) const;
  // `page_of`, kept only when it names a page of this document.
  std::optional<std::size_t> page_in_range(const Object& obj) const;

  // Fills `out` from a name tree: raw key bytes to the value as stored; the first entry
  // for a key wins. /Names before /Kids; bounded by depth and `visited`.
  void name_tree_raw(const Dict& node, VisitedDicts& visited, std::uint32_t depth,
                     std::unordered_map<std::string, const Object*>& out) const;
  // Every pair of a name tree in tree order, duplicates included, keys as text.
  std::vector<std::pair<std::string, const Object*>> name_tree(const Dict& node,
                                                               VisitedDicts& visited,
                                                               std::uint32_t depth) const;
  // A destination (explicit array, name, string or dictionary with /D) as a page index
  // and view. The page index of an array may lie beyond the page count.
  std::optional<std::pair<std::size_t, DestView>> dest(const Object& obj,
                                                       std::uint32_t depth) const;

  // Appends the terminal fields below `node` to `out`. `visited` holds the references
  // already walked, for the whole document; start with depth 0 and no `inherited`.
  void field(const Object& node, const Inherited* inherited, std::vector<Field>& out,
             std::unordered_set<ObjId>& visited, std::uint32_t depth) const;

  // The attachment entry for a file specification; `proposed` names it when the
  // specification does not.
  Attachment attachment(std::string proposed, const Object& filespec,
                        AttachmentSource source) const;

  // A GoToR action as a Remote target; nothing when it cannot be read.
  std::optional<LinkTarget> remote_go_to(const Dict& action) const;
  // A SetOCGState action as a Layers target (empty when /State is unusable).
  LinkTarget layer_state(const Dict& action) const;

  // Gathers the summary into `info`, whose `pages` already hold one entry per page:
  // information, flags, labels, outline, comments and links, fields, layers, fonts and
  // embedded files. Never fails; whatever cannot be read stays empty.
  void fill(DocInfo& info) const;
  // All of `fill` but the fonts, which `fonts` adds (in any order: no section reads another).
  void fill_but_fonts(DocInfo& info) const;
  // All of `fill_but_fonts` but the parts `parts` reads: the comments, links and attachments.
  void fill_first(DocInfo& info) const;
  // The comments, links and attachments of `fill`, page by page until `stop` is requested
  // (then nothing).
  std::optional<SummaryParts> parts(const std::stop_token& stop) const;
  // The comments (sorted by page, then top edge downwards), the links and the files of
  // file-attachment annotations of every page.
  void annotations(DocInfo& info) const;
  // The same, page by page until `stop` is requested; false when it was.
  bool annotations(DocInfo& info, const std::stop_token& stop) const;
  // The fonts the pages use, one entry per name, type and embedding, sorted by name.
  void fonts(DocInfo& info) const;
  // The same, page by page until `stop` is requested; false when it was.
  bool fonts(DocInfo& info, const std::stop_token& stop) const;

 private:
  // The index of the last place `page_ids_` lists `id` at, or nothing.
  std::optional<std::size_t> last_index_of(ObjId id) const;

  const structure::Structure* source_;
  std::vector<ObjId> page_ids_;
  // Each page listed and the last place it is listed at, by identifier, when `page_ids_`
  // does not ascend; empty when it does, as most files number their pages in page order:
  // `page_ids_` is then searched itself. A hash map of a long document's pages cost an
  // allocation per page at every open.
  std::vector<std::pair<ObjId, std::size_t>> page_index_;
  std::unordered_map<std::string, const Object*> named_dests_;
};

// The bytes of one listed attachment, read anew from the document bytes through qpdf
// (password optional). The attachment at the entry's source must still carry the
// entry's name and size. A file larger than `limit`, stored or decoded, is refused with
// the decode-limit kind of `StructError`; every failure's message is a text for the user.
std::expected<std::vector<std::uint8_t>, structure::StructError> attachment_data(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const Attachment& attachment, std::uint64_t limit = ATTACHMENT_DECODE_LIMIT);

}  // namespace folium_render::inspect
