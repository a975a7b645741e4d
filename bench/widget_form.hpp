#pragma once
// The form the field benchmarks read: letter pages that each hold the same number of
// widget fields, every field listed in the catalog's form and in its page's annotations.

#include <functional>
#include <string>
#include <vector>

namespace folium_bench {

// The objects of a `pages`-page form with `per_page` fields a page, numbered from 1 as
// folium_testing::write_pdf numbers them: the catalog, the page tree, the pages, then field
// i's body as `field(i, its page's object number)` gives it.
inline std::vector<std::string> widget_form(int pages, int per_page,
                                            const std::function<std::string(int, int)>& field) {
  const int count = pages * per_page;
  std::vector<std::string> objects;
  std::string fields;
  for (int i = 0; i < count; ++i) fields += std::to_string(3 + pages + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                    "] /DA (/Helv 0 Tf 0 g) >> >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(3 + p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int p = 0; p < pages; ++p) {
    std::string annots;
    for (int k = 0; k < per_page; ++k) annots += std::to_string(3 + pages + p * per_page + k) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  }
  for (int i = 0; i < count; ++i) objects.push_back(field(i, 3 + i / per_page));
  return objects;
}

}  // namespace folium_bench
