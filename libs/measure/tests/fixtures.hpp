#pragma once
// Documents for the measuring tests: one page built from its dictionary and content.

#include <string>

#include "folium/cos/document.hpp"
#include "folium/testing/cos_documents.hpp"

namespace folium_measure::test {

// One page (200 x 200 points unless `media_box` says otherwise) with `extra` in its dictionary and `content` as its stream.
inline folium_cos::document::Document one_page(const std::string& extra = "",
                                               const std::string& content = "",
                                               const std::string& media_box = "[0 0 200 200]") {
  return folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box + " /Contents 4 0 R " + extra + " >>",
       folium_testing::stream_object(content)});
}

}  // namespace folium_measure::test
