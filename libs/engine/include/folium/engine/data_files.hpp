#pragma once
// Form data files on the engine's side: merging the values of several data files into one
// table. The session's export of a document's data is `Session::export_data`.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace folium_engine {

// A data file given to the merge: its name (without folder) and its bytes.
struct DataFile {
  std::string name;
  std::string bytes;
};

// The CSV table of every file's field values, one row per file in the given order, or
// "{name}: {message}" for the first file that cannot be read.
std::expected<std::string, std::string> merge_data_files(const std::vector<DataFile>& files);

}  // namespace folium_engine
