// The session's text queries: a page's lines and paragraphs, the paragraphs cached per page
// and document version, and what the on-page editor shows while a paragraph is typed: its
// layout and the page without its old text.

#include <mutex>
#include <utility>

#include "folium/cos/writer.hpp"
#include "folium/edit/text_clear.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/text_preview.hpp"

namespace folium_engine {

// Answers text queries from the editor's store and keeps the last paragraph result in a one-entry
// cache. The cache goes through a mutex, and an exception inside it switches it off for good;
// queries then compute afresh. Lines, paragraphs and fonts come back empty without an editor or on
// failure, while layout and preview return an error. The preview works on a clone, so the open
// document keeps its text.
template <class F>
void TextBlocksCache::locked(F&& f) const {
  std::lock_guard<std::mutex> lock(*mutex_);
  // Once poisoned, the callback is skipped without an error: a lookup finds nothing and a store
  // keeps nothing.
  if (poisoned_) return;
  try {
    f();
  } catch (...) {
    poisoned_ = true;
    throw;
  }
}

SharedBlocks TextBlocksCache::find(const folium_cos::document::SourceIdentity& version,
                                   std::size_t page) const {
  SharedBlocks found;
  locked([&] {
    // Both page and version must match. After page 3 is stored, asking for page 4 misses, and
    // storing page 4 replaces page 3.
    if (entry_ && entry_->page == page && entry_->version == version) found = entry_->blocks;
  });
  return found;
}

void TextBlocksCache::store(folium_cos::document::SourceIdentity version, std::size_t page,
                            SharedBlocks blocks) const {
  locked([&] { entry_ = Entry{std::move(version), page, std::move(blocks)}; });
}

bool TextBlocksCache::poisoned() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return poisoned_;
}

std::expected<SharedBlocks, EditError> Editor::text_blocks(std::size_t page) const {
  // Pending changes in memory are no version of their own: they bypass the cache.
  std::optional<folium_cos::document::SourceIdentity> version;
  // With pending changes the version stays unset, which skips both the lookup here and the store
  // below; otherwise paragraphs of the edited page could be kept under the identity of the
  // unedited source.
  if (store.slots.empty()) version = store.source_identity();
  if (version) {
    if (auto found = blocks_cache.find(*version, page)) return found;
  }
  auto blocks = folium_edit::text::text_blocks(store, page);
  if (!blocks) return std::unexpected(EditError(EditError::Editing{std::move(blocks.error())}));
  auto shared = std::make_shared<const std::vector<folium_edit::text::TextBlock>>(std::move(*blocks));
  // The version is moved only now, after the lookup has used it. The cache and the caller share
  // one const vector.
  if (version) blocks_cache.store(std::move(*version), page, shared);
  return shared;
}

std::vector<folium_edit::text::TextLine> Document::text_lines(std::size_t page) const {
  if (!editor) return {};
  auto lines = folium_edit::text::text_lines(editor->store, page);
  return lines ? std::move(*lines) : std::vector<folium_edit::text::TextLine>{};
}

std::vector<folium_edit::text::TextBlock> Document::text_blocks(std::size_t page) const {
  if (!editor) return {};
  auto blocks = editor->text_blocks(page);
  // The first dereference reaches the shared pointer, the second the vector, which is copied
  // because the cache may still hold it.
  return blocks ? **blocks : std::vector<folium_edit::text::TextBlock>{};
}

namespace {

EditError unreadable() { return EditError::failed(Reason::of(ReasonKind::DocumentUnreadable)); }

}  // namespace

std::expected<folium_edit::text::TextEditLayout, EditError> Document::text_edit_layout(
    std::size_t page, std::size_t block, std::string_view text,
    const folium_edit::text::BlockStyle& style) const {
  if (!editor) return std::unexpected(unreadable());
  auto layout = folium_edit::text::text_edit_layout(editor->store, page, block, text, style);
  if (!layout) return std::unexpected(EditError(EditError::Editing{std::move(layout.error())}));
  return std::move(*layout);
}

std::expected<text_preview::TextEditPreview, EditError> Document::text_edit_preview(
    std::size_t page, std::size_t block) const {
  if (!editor) return std::unexpected(unreadable());
  // Clearing the block changes the store it is given, so it is done on a clone; on the editor's
  // own store the old text would be lost just by opening the preview.
  auto copy = editor->store.clone();
  if (auto cleared = folium_edit::text::clear_block(copy, page, block); !cleared)
    return std::unexpected(EditError(EditError::Editing{std::move(cleared.error())}));
  // No modification date: the preview is no new state of the file.
  auto written =
      folium_cos::writer::write_incremental_buffer(copy, detail::write_options(std::nullopt));
  if (!written) return std::unexpected(EditError::failed(Reason::cos(written.error())));
  text_preview::TextEditPreview out;
  out.page = page;
  out.document = std::move(*written);
  // The document's render settings travel with the written bytes, because renderer() builds its
  // pool from these two alone.
  out.render = render;
  return out;
}

namespace text_preview {

folium_render::raster::RenderPool TextEditPreview::renderer() const {
  return folium_render::raster::RenderPool::with_mode(document, 1, render, false);
}

}  // namespace text_preview

std::vector<folium_edit::text::TextEditorFont> Document::text_editor_fonts(std::size_t page) const {
  if (!editor) return {};
  auto fonts = folium_edit::text::text_editor_fonts(editor->store, page);
  // A failure looks the same to the caller as a page with no fonts to offer.
  return fonts ? std::move(*fonts) : std::vector<folium_edit::text::TextEditorFont>{};
}

}  // namespace folium_engine
