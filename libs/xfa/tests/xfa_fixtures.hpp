#pragma once
// Documents whose AcroForm holds an XFA entry, built in memory for the readers' tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/object.hpp"

namespace xfa_fixtures {

using namespace folium_cos::names;

inline Object raw_stream(std::string_view data) {
  return Stream::from_raw(Dict{}, std::vector<std::uint8_t>(data.begin(), data.end()));
}

inline Object flate_stream(std::string_view data) { return Stream::flate(Dict{}, data); }

inline Object name_string(std::string_view name) { return PdfString{std::string(name), false}; }

// A document whose catalog's AcroForm has `xfa` (stored in the AcroForm as it is given,
// streams added as objects first by the caller) and, when given, the NeedsRendering flags.
struct FormDoc {
  Document store;
  ObjRef catalog{};
  ObjRef form{};

  explicit FormDoc(std::optional<Object> xfa, std::optional<Object> catalog_flag = std::nullopt,
                   std::optional<Object> form_flag = std::nullopt,
                   std::optional<Object> fields = std::nullopt) {
    Dict acro;
    if (xfa) acro.set("XFA", std::move(*xfa));
    if (form_flag) acro.set("NeedsRendering", std::move(*form_flag));
    if (fields) acro.set("Fields", std::move(*fields));
    form = store.add(std::move(acro));
    Dict cat;
    cat.set("Type", Object::name("Catalog"));
    cat.set("AcroForm", form);
    if (catalog_flag) cat.set("NeedsRendering", std::move(*catalog_flag));
    catalog = store.add(std::move(cat));
    store.trailer.set("Root", catalog);
  }

  // An XFA array of (name, stream) pairs, the streams stored as objects.
  static Array pairs(FormDoc& doc,
                     const std::vector<std::pair<std::string, std::string>>& packets) {
    Array a;
    for (const auto& [name, text] : packets) {
      a.push_back(name_string(name));
      a.push_back(doc.store.add(raw_stream(text)));
    }
    return a;
  }
};

// A document with the packets given as (name, text) pairs in one XFA array.
inline Document with_packets(const std::vector<std::pair<std::string, std::string>>& packets) {
  FormDoc doc(std::nullopt);
  Array a = FormDoc::pairs(doc, packets);
  (void)doc.store.update_dict(doc.form.num, doc.form.gen,
                              [&](Dict& d) { d.set("XFA", std::move(a)); });
  return std::move(doc.store);
}

}  // namespace xfa_fixtures
