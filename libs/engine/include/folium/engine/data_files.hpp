#pragma once
// Form data files on the engine's side: a document's form data exported as a file, and the
// values of several data files merged into one table.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/xfdf/format.hpp"

namespace folium_engine {

// A data file given to the merge: its name (without folder) and its bytes.
struct DataFile {
  std::string name;
  std::string bytes;
};

// The form data of a document as a file of `format`: XFDF and FDF carry its comments and its
// field values as asked. XDP is refused for a document that is not an XFA form, and XFA
// data (XML or XDP of an XFA form) is not built yet.
std::expected<folium_cos::bytes::Buffer, EditError> export_data(const Snapshot& doc,
                                                               folium_xfdf::Format format,
                                                               bool with_comments,
                                                               bool with_fields);

// The CSV table of every file's field values, one row per file in the given order, or the
// form-data library's refusal of the first file that cannot be read, with that file's name.
std::expected<std::string, EditError> merge_data_files(const std::vector<DataFile>& files);

}  // namespace folium_engine
