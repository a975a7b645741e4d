#pragma once
// The comments of a test page: each added with its subtype, its rectangle in user space
// and its index on the page.

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "folium/render/inspect/doc_info.hpp"

namespace comment_fixture {

inline folium_render::inspect::Annotation& add_comment(
    std::vector<folium_render::inspect::Annotation>& list, std::string subtype,
    std::array<float, 4> rect, std::size_t index) {
  folium_render::inspect::Annotation a;
  a.subtype = std::move(subtype);
  a.rect = rect;
  a.index = index;
  list.push_back(a);
  return list.back();
}

}  // namespace comment_fixture
