// A dynamic form's layout as a job of its own: the form's placeholder pages are on the
// screen while an open of the same bytes lays it out off the frame, reporting each page and
// stopping when the band's Cancel asks; the laid-out document then takes the placeholder's
// place in its tab, or the band says why the form could not be laid out.

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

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

}  // namespace

struct Opener::Layout {
  folium_engine::DocId id;
  // The placeholder's generation when the job began: an edit since keeps the placeholder.
  std::uint64_t generation = 0;
  // The pages the job has laid out so far, read by the band.
  std::shared_ptr<std::atomic<std::size_t>> pages = std::make_shared<std::atomic<std::size_t>>(0);
  folium_engine::jobs::Result<Laid> job;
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
        prepared.layout_watch = [&](std::size_t made) {
          pages->store(made);
          reporter.fraction(static_cast<float>(made) / static_cast<float>(folium_xfa::layout::kMaxPages));
          return !stop.stop_requested();
        };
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
    if (layout->id == id && !layout->job.ended())
      return i18n::fmt(i18n::t(kLayingOut), {{"n", std::to_string(layout->pages->load() + 1)}});
  return std::nullopt;
}

void Opener::cancel_layout(folium_engine::DocId id) {
  for (auto& layout : layouts_)
    if (layout->id == id) layout->job.cancel();
}

}  // namespace folium_ui
