#pragma once
// Pages appended to a new document's page tree one after another. The tree's /Kids and
// /Count are written once, when the last page is in: rewriting the whole /Kids for each
// page made a document of n pages cost n² copies of its references (ten thousand blank
// pages took seconds).

#include <optional>
#include <string_view>
#include <vector>

#include "folium/create/create.hpp"

namespace folium_create {

class NewPages {
 public:
  // The document's page tree, or NoPageTree when its catalog has none.
  static Result<NewPages> of(Document& doc);

  // A page of `width` x `height` points; `content`, when given, becomes its
  // Flate-compressed content stream. It joins the tree at `finish`.
  folium_cos::object::ObjRef add(double width, double height, folium_cos::object::Dict resources,
                                 std::optional<std::string_view> content);
  // Appends the added pages to the tree's /Kids and counts them.
  Result<void> finish();

 private:
  NewPages(Document& doc, folium_cos::object::ObjRef tree) : doc_(&doc), tree_(tree) {}
  Document* doc_;
  folium_cos::object::ObjRef tree_;
  std::vector<folium_cos::object::ObjRef> added_;
};

}  // namespace folium_create
