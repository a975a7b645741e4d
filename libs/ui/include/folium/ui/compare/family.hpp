#pragma once
// The comparing family: what a comparison of documents leaves on each tab's pages. The
// page surface paints the marks of the tab it draws from the record given to it.

#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/page_view.hpp"

namespace folium_ui {

class Comparing {
 public:
  // What the family keeps for each tab: the regions the last comparison marked on the
  // pages.
  struct CompareView {
    std::vector<canvas::CompareMark> compare_marks;
  };
  // The records, which follow the tabs' lifecycle.
  services::PerTab<CompareView>& tabs() { return tabs_; }
  const services::PerTab<CompareView>& tabs() const { return tabs_; }

 private:
  services::PerTab<CompareView> tabs_;
};

}  // namespace folium_ui
