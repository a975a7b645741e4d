// A dynamic form's layout as a job of its own: the form's placeholder pages are on the
// screen while an open of the same bytes lays it out off the frame, reporting each page and
// stopping when the band's Cancel asks; the laid-out document then takes the placeholder's
// place in its tab, or the band says why the form could not be laid out. An edit that left
// the form's layout owed (a row added or removed) is laid out the same way over a copy of the
// document, whose new pages then take the place of those shown.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/xfa_layout_job.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/shared/waker.hpp"
#include "folium/xfa/layout.hpp"

namespace folium_ui {

namespace {

using Laid = std::expected<folium_engine::Document, folium_render::OpenError>;

constexpr std::string_view kLayingOut = i18n::en("Laying out the form: page {n}");

// Asked before each page a layout job makes: the band's progress, and the job's stop.
std::function<bool(std::size_t)> page_watch(const std::shared_ptr<std::atomic<std::size_t>>& pages,
                                            const folium_engine::jobs::Token& stop,
                                            folium_engine::jobs::Reporter& reporter) {
  return [&stop, &reporter, pages](std::size_t made) {
    pages->store(made);
    reporter.fraction(static_cast<float>(made) / static_cast<float>(folium_xfa::layout::kMaxPages));
    return !stop.stop_requested();
  };
}

std::string progress(const std::atomic<std::size_t>& pages) {
  return i18n::fmt(i18n::t(kLayingOut), {{"n", std::to_string(pages.load() + 1)}});
}

}  // namespace

bool waits_for_layout(const folium_engine::Document& doc, std::string_view id) {
  return doc.relayout_owed && (id == "file.save" || id == "file.save_as" || id == "form.clear");
}

struct Opener::Layout {
  folium_engine::DocId id;
  // The placeholder's generation when the job began: an edit since keeps the placeholder.
  std::uint64_t generation = 0;
  // The pages the job has laid out so far, read by the band.
  std::shared_ptr<std::atomic<std::size_t>> pages = std::make_shared<std::atomic<std::size_t>>(0);
  folium_engine::jobs::Result<Laid> job;
};

struct Opener::Relayout {
  folium_engine::DocId id;
  // The document's generation when the copy was taken: an edit since wins over the layout.
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<std::size_t>> pages = std::make_shared<std::atomic<std::size_t>>(0);
  folium_engine::jobs::Result<folium_engine::Relaid> job;
};

void Opener::start_layout(folium_engine::DocId id, const std::string& name,
                          const std::optional<std::string>& path,
                          const folium_cos::bytes::Buffer& bytes) {
  const folium_engine::Document* doc = host_.session().get(id);
  if (doc == nullptr || !doc->layout_owed) return;
  auto layout = std::make_unique<Layout>();
  layout->id = id;
  layout->generation = doc->generation;
  folium_engine::PreparedOpen prepared = host_.session().prepare_open(name, path, doc->password);
  std::shared_ptr<Waker> waker = host_.waker();
  auto submitted = jobs_.jobs().submit(
      "folium-xfa-layout",
      [prepared = std::move(prepared), bytes, pages = layout->pages](
          const folium_engine::jobs::Token& stop, folium_engine::jobs::Reporter& reporter) mutable {
        prepared.layout_watch = page_watch(pages, stop, reporter);
        return prepared.run(bytes);
      },
      [waker] {
        if (waker) waker->wake();
      });
  // Without a job the placeholder stays, as a form that could not be laid out.
  if (!submitted) {
    if (folium_engine::Document* shown = host_.session().get_mut(id)) shown->layout_owed = false;
    return;
  }
  layout->job = std::move(*submitted);
  layouts_.push_back(std::move(layout));
}

void Opener::take_layouts() {
  take_relayouts();
  start_relayouts();
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (!(*it)->job.ended()) {
      ++it;
      continue;
    }
    const std::unique_ptr<Layout> done = std::move(*it);
    it = layouts_.erase(it);
    std::optional<Laid> laid = done->job.try_take();
    folium_engine::Document* doc = host_.session().get_mut(done->id);
    if (doc == nullptr) continue;
    // A job that failed, an open that failed or a placeholder edited meanwhile keep what is
    // shown, no longer waiting for a layout.
    if (!laid || !*laid || !folium_engine::take_layout(*doc, done->generation, std::move(**laid))) {
      doc->layout_owed = false;
      continue;
    }
    for (std::size_t tab = 0; tab < host_.tab_count(); ++tab) {
      canvas::DocView& view = host_.view_at(tab);
      if (view.doc != done->id) continue;
      canvas::DocView::document_replaced(view, doc->info);
      view.selected_pages.clear();
    }
    host_.run_document_scripts(done->id, std::exchange(doc->script_output, {}));
  }
}

std::optional<std::string> Opener::laying_out(folium_engine::DocId id) const {
  for (const auto& layout : layouts_)
    if (layout->id == id && !layout->job.ended()) return progress(*layout->pages);
  for (const auto& layout : relayouts_)
    if (layout->id == id && !layout->job.ended()) return progress(*layout->pages);
  return std::nullopt;
}

void Opener::cancel_layout(folium_engine::DocId id) {
  for (auto& layout : layouts_)
    if (layout->id == id) layout->job.cancel();
  for (auto& layout : relayouts_)
    if (layout->id == id) layout->job.cancel();
}

void Opener::start_relayouts() {
  folium_engine::Session& session = host_.session();
  // A layout of a document changed since its copy was taken would be refused: it stops, and
  // the document is laid out again as it is once it has.
  for (auto& layout : relayouts_) {
    const folium_engine::Document* doc = session.get(layout->id);
    if (doc == nullptr || doc->generation != layout->generation) layout->job.cancel();
  }
  std::vector<folium_engine::DocId> owed;
  for (const folium_engine::Document& doc : session.documents())
    if (doc.relayout_owed && std::ranges::none_of(relayouts_, [&](const auto& r) { return r->id == doc.id; }))
      owed.push_back(doc.id);
  for (const folium_engine::DocId id : owed) {
    std::optional<folium_engine::OwedLayout> copy = folium_engine::owed_layout(session, id);
    if (!copy) continue;
    auto layout = std::make_unique<Relayout>();
    layout->id = id;
    layout->generation = copy->generation;
    std::shared_ptr<Waker> waker = host_.waker();
    auto submitted = jobs_.jobs().submit(
        "folium-xfa-layout",
        [copy = std::move(*copy), pages = layout->pages](const folium_engine::jobs::Token& stop,
                                                         folium_engine::jobs::Reporter& reporter) mutable {
          return std::move(copy).run(page_watch(pages, stop, reporter));
        },
        [waker] {
          if (waker) waker->wake();
        });
    // Without a job the pages laid out before stay, the new data under them.
    if (!submitted) {
      if (folium_engine::Document* doc = session.get_mut(id)) doc->relayout_owed = false;
      continue;
    }
    layout->job = std::move(*submitted);
    relayouts_.push_back(std::move(layout));
  }
}

void Opener::take_relayouts() {
  folium_engine::Session& session = host_.session();
  for (auto it = relayouts_.begin(); it != relayouts_.end();) {
    if (!(*it)->job.ended()) {
      ++it;
      continue;
    }
    const std::unique_ptr<Relayout> done = std::move(*it);
    it = relayouts_.erase(it);
    std::optional<folium_engine::Relaid> laid = done->job.try_take();
    folium_engine::Document* doc = session.get_mut(done->id);
    if (doc == nullptr) continue;
    if (!laid) {
      doc->relayout_owed = false;
      continue;
    }
    const folium_engine::RelayoutTaken taken =
        folium_engine::take_relayout(session, done->id, done->generation, std::move(*laid));
    // A document changed meanwhile is laid out again from what it is now, when it still owes it.
    if (taken == folium_engine::RelayoutTaken::Stale) continue;
    for (std::size_t tab = 0; tab < host_.tab_count(); ++tab) {
      canvas::DocView& view = host_.view_at(tab);
      if (view.doc == done->id) view.document_changed(doc->info);
    }
    folium_engine::js::JsOutput said = std::exchange(doc->script_output, {});
    if (taken == folium_engine::RelayoutTaken::Failed && !said.errors.empty())
      notices_.notify("This dynamic XFA form could not be laid out: {error}",
                      {{"error", i18n::describe(said.errors.front())}});
    host_.run_document_scripts(done->id, std::move(said));
  }
}

}  // namespace folium_ui
