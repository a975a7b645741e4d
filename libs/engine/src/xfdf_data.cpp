// Exporting an open document's form data, and merging data files into one table.

#include "folium/engine/data_files.hpp"

#include "folium/engine/session.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace folium_engine {

namespace {
constexpr std::uint64_t REOPEN_LIMIT = 1073741824;
}  // namespace

std::expected<std::string, std::string> merge_data_files(const std::vector<DataFile>& files) {
  std::vector<folium_xfdf::Pairs> all;
  all.reserve(files.size());
  for (const auto& file : files) {
    auto values = folium_xfdf::data_values(file.bytes);
    if (!values) return std::unexpected(file.name + ": " + values.error().message());
    all.push_back(std::move(*values));
  }
  return folium_xfdf::merge_csv(all);
}

std::expected<Buffer, EditError> Session::export_data(DocId id, folium_xfdf::Format format,
                                                      bool with_comments, bool with_fields) const {
  const Document* doc = get(id);
  if (!doc) return std::unexpected(EditError::no_such_document());
  const bool xfa = doc->info.xfa.has_value();
  if (format == folium_xfdf::Format::Xdp && !xfa)
    return std::unexpected(EditError::Message{
        "XDP holds XFA form data; this document is not an XFA form (use .xml, .csv or .txt)"});
  if (xfa && (format == folium_xfdf::Format::Xml || format == folium_xfdf::Format::Xdp))
    return std::unexpected(EditError::Message{"Exporting XFA data is not built yet"});
  // A copy to read from: the open document is never changed by an export.
  std::optional<folium_cos::document::Document> reopened;
  const folium_cos::document::Document* store = nullptr;
  if (doc->editor) {
    store = &doc->editor->store;
  } else {
    auto opened = folium_cos::document::Document::open_with_stream_limit(doc->bytes, doc->password,
                                                                         REOPEN_LIMIT);
    if (!opened) return std::unexpected(EditError::write_failed(opened.error().message()));
    reopened = std::move(*opened);
    store = &*reopened;
  }
  const folium_cos::document::Document work = *store;
  std::string text;
  switch (format) {
    case folium_xfdf::Format::Xfdf:
      text = folium_xfdf::export_xfdf(work, with_comments, with_fields, doc->name);
      break;
    case folium_xfdf::Format::Fdf:
      text = folium_xfdf::export_fdf(work, with_comments, with_fields, doc->name);
      break;
    default: text = folium_xfdf::export_data(work, format); break;
  }
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace folium_engine
