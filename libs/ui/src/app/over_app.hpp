#pragma once
// What the application's side of a family starts from: the application it works over,
// kept and never copied. Nothing is called before the application is built, so the side
// only keeps it.

#include "folium/ui/forward.hpp"

namespace folium_ui {

class OverApp {
 protected:
  explicit OverApp(FoliumApp& app) : app_(app) {}
  OverApp(const OverApp&) = delete;
  OverApp& operator=(const OverApp&) = delete;
  ~OverApp() = default;

  FoliumApp& app_;
};

}  // namespace folium_ui
