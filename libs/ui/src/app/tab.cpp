// A tab's record as the composition root makes it: the render port to its document's
// pool and the render view the frame finish drives, and the tab's lifecycle told to the
// families' records as it opens and closes.

#include "folium/ui/app/tab.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/render_ports.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

using folium_render::raster::RenderedPage;
using folium_render::raster::RenderRequest;

// ---- Ports and views of the frame finish ----

namespace {

// Looks the document up in the session on each call instead of holding its pool, so a document
// that has left the session gives no pool: setting the queue and resting then do nothing, and
// receiving gives nothing.
class PoolPort final : public RenderPort {
 public:
  PoolPort(FoliumApp& app, const DocView& view) : app_(app), view_(view) {}
  folium_render::raster::RenderPool* pool() {
    folium_engine::Document* doc = app_.session.get_mut(view_.doc);
    return doc == nullptr ? nullptr : &doc->pool;
  }
  void set_queue(const std::vector<RenderRequest>& requests) override {
    if (auto* p = pool()) p->set_queue(requests);
  }
  // Takes one finished page and drops it; true tells the caller that there was one, so it can be
  // called again until the pool has no more ready.
  bool try_recv_discard() override { return try_recv().has_value(); }
  bool is_inline() const override {
    const folium_engine::Document* doc = app_.session.get(view_.doc);
    return doc != nullptr && doc->pool.is_inline();
  }
  std::optional<RenderedPage> try_recv() override {
    auto* p = pool();
    if (p == nullptr) return std::nullopt;
    return p->try_recv();
  }
  void rest() override {
    if (auto* p = pool()) p->rest();
  }

 private:
  FoliumApp& app_;
  // The view of the tab record that owns this port: its document's pool is reached.
  const DocView& view_;
};

// Binds the tab's view to the application for the frame finish. It holds references only, so the
// tab's view must stay at one address for as long as this lives.
class TabRender final : public RenderView {
 public:
  TabRender(FoliumApp& app, DocView& view) : app_(app), view_(view) {}
  folium_engine::DocId doc() const override { return view_.doc; }
  std::vector<RenderRequest>& handed() override { return view_.render.queue; }
  void release_caches() override { release_images(view_); }
  std::vector<RenderRequest> prepare_render_queue(float pixels_per_point) override {
    const folium_engine::Document* doc = app_.session.get(view_.doc);
    // A named empty list lets both arms of the choice below be the same kind of reference, so the
    // document's page list is not copied every frame.
    static const std::vector<folium_render::inspect::PageInfo> kNone;
    return view_.prepare_render_queue(
        doc ? doc->info.pages : kNone, pixels_per_point,
        raster_budget(app_.ctx != nullptr && app_.ctx->textures().in_process_memory()));
  }
  void receive(loom_ui::gui::Context& ctx, RenderPort& pool, bool drawn_now) override {
    canvas::receive(view_, ctx, pool, app_.shell.max_texture_side, kUploadSecondsPerFrame,
                    drawn_now);
    keep_textures(view_, ctx);
  }
  // True as soon as one request in the tab's queue is for something that would show once received;
  // an empty queue gives false.
  bool awaits_what_shows() override {
    return std::ranges::any_of(view_.render.queue, [this](const RenderRequest& r) {
      return canvas::shows_when_received(view_, folium_render::raster::work_queue::Key::of(r));
    });
  }
  std::uint64_t current_page() const override { return view_.page; }

 private:
  FoliumApp& app_;
  // The view of the tab record that owns this render view.
  DocView& view_;
};

}  // namespace

}  // namespace folium_ui::canvas

namespace folium_ui {

RenderPort* pool_port(FoliumApp& app, Tab& tab) {
  // The port exists as long as the tab does, so the document is checked here: once it has left the
  // session, callers get null and not a port without a pool.
  if (tab.render == nullptr || app.session.get(tab.render->doc()) == nullptr) return nullptr;
  return tab.port.get();
}

// Empties the lists that are gathered anew each frame, for every tab and not just the active one.
// The render queue is left alone, since it holds what was already handed over.
void begin_render_frame(FoliumApp& app) {
  for (auto& tab : app.tabs) {
    canvas::DocView& v = tab->view;
    v.render.requests.clear();
    v.render.visible.clear();
    v.render.thumbs_wanted.clear();
  }
}

Tab::Tab(canvas::DocView v, std::unique_ptr<RenderView> r, std::unique_ptr<RenderPort> p)
    : view(std::move(v)), render(std::move(r)), port(std::move(p)) {}

Tab::~Tab() {
  // Runs before the members are destroyed, so the view's document id can still be read. A tab that
  // never got a lifecycle reports nothing.
  if (lifecycle) lifecycle->tab_event(view.doc, services::TabEvent::Closed);
}

std::unique_ptr<Tab> make_tab(FoliumApp& app, canvas::DocView view) {
  // The view is moved into the tab first and the two render objects are made afterwards, because
  // they keep references to tab->view. Bound to the parameter they would dangle on return; the tab
  // lives on the heap, so handing over the unique_ptr does not move the view.
  auto tab = std::make_unique<Tab>(std::move(view), nullptr, nullptr);
  tab->render = std::make_unique<canvas::TabRender>(app, tab->view);
  tab->port = std::make_unique<canvas::PoolPort>(app, tab->view);
  tab->lifecycle = &tab_lifecycle_of(app);
  // Sent last, so that whoever hears of the opening finds the tab's render view and port in place.
  tab->lifecycle->tab_event(tab->view.doc, services::TabEvent::Opened);
  return tab;
}

}  // namespace folium_ui
