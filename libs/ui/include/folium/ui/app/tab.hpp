#pragma once
// One open document's tab: its view, the render view the frame finish drives and the port
// to the document's render pool, made together when the tab opens and dropped together
// when it closes; the families' per-tab records are told of both through the tab's
// lifecycle. The application holds each record through a pointer of its own, so a
// screen's reference to a tab's view stays good while other tabs open and close.

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {
class RenderPort;
class RenderView;
namespace services {
class TabRecords;
}  // namespace services

struct Tab {
  Tab(canvas::DocView view, std::unique_ptr<RenderView> render,
      std::unique_ptr<RenderPort> port);
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;
  ~Tab();

  canvas::DocView view;
  std::unique_ptr<RenderView> render;
  std::unique_ptr<RenderPort> port;
  // Told when the tab closes (the tab's destruction), so the families drop its records;
  // none for a tab made by hand.
  services::TabRecords* lifecycle = nullptr;
};

// The record of a new tab showing `view`: its render view reads the record's own view
// and its port reaches the document's render pool (canvas/render.cpp). The families'
// records learn of the tab's opening now and of its closing when the record goes.
std::unique_ptr<Tab> make_tab(FoliumApp& app, canvas::DocView view);

// The tab's render port; none when its document is not open (app/tab.cpp).
RenderPort* pool_port(FoliumApp& app, Tab& tab);
// Before drawing: every tab's per-frame request lists start empty.
void begin_render_frame(FoliumApp& app);

// The one lifecycle the application's tabs tell the families' per-tab records through
// (app/app.cpp).
services::TabRecords& tab_lifecycle_of(FoliumApp& app);

// The views of the tabs in tab order, for loops and searches over every tab.
template <class Tabs>
class TabViews {
  using Base = decltype(std::declval<Tabs&>().begin());
  using View = std::conditional_t<std::is_const_v<Tabs>, const canvas::DocView, canvas::DocView>;

 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = canvas::DocView;
    using difference_type = std::ptrdiff_t;
    using pointer = View*;
    using reference = View&;

    iterator() = default;
    explicit iterator(Base at) : at_(at) {}
    reference operator*() const { return (*at_)->view; }
    pointer operator->() const { return &(*at_)->view; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    // How many tabs lie between two places: a found view's tab index from `begin()`.
    difference_type operator-(const iterator& other) const { return at_ - other.at_; }
    bool operator==(const iterator&) const = default;

   private:
    Base at_{};
  };

  explicit TabViews(Tabs& tabs) : tabs_(&tabs) {}
  iterator begin() const { return iterator(tabs_->begin()); }
  iterator end() const { return iterator(tabs_->end()); }

 private:
  Tabs* tabs_;
};

inline TabViews<std::vector<std::unique_ptr<Tab>>> views_of(
    std::vector<std::unique_ptr<Tab>>& tabs) {
  return TabViews<std::vector<std::unique_ptr<Tab>>>(tabs);
}
inline TabViews<const std::vector<std::unique_ptr<Tab>>> views_of(
    const std::vector<std::unique_ptr<Tab>>& tabs) {
  return TabViews<const std::vector<std::unique_ptr<Tab>>>(tabs);
}

}  // namespace folium_ui
