// The page clipboard: copying or cutting the page set of the active view into the clip, and
// pasting the clip's pages after the page set of whichever document is in front.

#include <algorithm>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/pages/page_operations.hpp"

namespace folium_ui {

namespace {

using folium_engine::Edit;

// "1 page" or "{n} pages", in the interface language.
std::string page_count_words(std::size_t n) {
  return n == 1 ? std::string(i18n::t("1 page"))
                : i18n::fmt(i18n::t("{n} pages"), {{"n", std::to_string(n)}});
}

}  // namespace

void PageCommands::copy_pages(bool cut) {
  if (!documents_.commit_typing()) return;
  const canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::DocId id = view->doc;
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr) return;
  std::vector<std::size_t> pages = listed_pages(*view);
  if (cut && pages.size() >= doc->info.pages.size()) {
    notices_.notify("A document needs at least one page: copy instead");
    return;
  }
  // The bytes with every edit so far, so that a paste gives the pages as they look now.
  auto bytes = documents_.session().save_bytes(id);
  if (!bytes) {
    notices_.notify_error(bytes.error());
    return;
  }
  const std::size_t count = pages.size();
  clip_ = PageClip{doc->name, pages, std::move(*bytes), id};
  // A refused deletion is told by the edit itself; the clip keeps the copied pages.
  if (cut && !documents_.apply(Edit{Edit::DeletePages{std::move(pages)}})) return;
  const std::string what = page_count_words(count);
  if (cut)
    notices_.notify("Cut {what}", {{"what", what}});
  else
    notices_.notify("Copied {what}", {{"what", what}});
}

void PageCommands::paste_pages() {
  if (!clip_) {
    notices_.notify("Copy or cut pages first");
    return;
  }
  const canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::DocId id = view->doc;
  const std::size_t at = listed_pages(*view).back() + 1;
  Edit::ImportPages import;
  import.source_name = clip_->source_name;
  // The clip's bytes are shared with the edit, never copied per paste.
  import.source = clip_->bytes;
  import.source_pages = clip_->pages;
  import.at = at;
  // Pages going back into their own document keep their fields' names, as a duplicate does.
  import.keep_names = clip_->source == id;
  const std::size_t count = clip_->pages.size();
  if (!documents_.apply(Edit{std::move(import)})) return;
  // The view is looked up again: the edit may have replaced what the tabs hold.
  if (canvas::DocView* after = documents_.view(id)) {
    std::vector<std::uint64_t> pasted;
    for (std::size_t i = 0; i < count; ++i) pasted.push_back(at + i);
    after->select_pages(pasted);
  }
}

}  // namespace folium_ui
