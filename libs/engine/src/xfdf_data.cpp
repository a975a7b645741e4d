// Exporting an open document's form data (an XFA form's as its datasets), and merging data
// files into one table.

#include "folium/engine/data_files.hpp"

#include "folium/xfa/data.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace folium_engine {

std::expected<std::string, EditError> merge_data_files(const std::vector<DataFile>& files) {
  std::vector<folium_xfdf::Pairs> all;
  all.reserve(files.size());
  for (const auto& file : files) {
    auto values = folium_xfdf::data_values(file.bytes);
    if (!values) return std::unexpected(EditError::Data{std::move(values.error()), file.name});
    all.push_back(std::move(*values));
  }
  return folium_xfdf::merge_csv(all);
}

std::expected<folium_cos::bytes::Buffer, EditError> export_data(const Snapshot& doc,
                                                               folium_xfdf::Format format,
                                                               bool with_comments,
                                                               bool with_fields) {
  const bool xfa = doc.summary && doc.summary->xfa.has_value();
  if (format == folium_xfdf::Format::Xdp && !xfa)
    return std::unexpected(EditError::Message{Reason::of(ReasonKind::XdpNeedsXfa)});
  // A copy of its own to read from: an export never changes the document.
  auto work = doc.read();
  if (!work) return std::unexpected(EditError::write_failed(Reason::cos(work.error())));
  std::string text;
  if (xfa && (format == folium_xfdf::Format::Xml || format == folium_xfdf::Format::Xdp)) {
    // An XFA form's data is its datasets packet, bare or wrapped as XDP naming the document.
    auto data = folium_xfa::data::export_data(*work, format == folium_xfdf::Format::Xdp, doc.name);
    if (!data) return std::unexpected(EditError::write_failed(Reason::xfa(std::move(data.error()))));
    text = std::move(*data);
  } else switch (format) {
    case folium_xfdf::Format::Xfdf:
      text = folium_xfdf::export_xfdf(*work, with_comments, with_fields, doc.name);
      break;
    case folium_xfdf::Format::Fdf:
      text = folium_xfdf::export_fdf(*work, with_comments, with_fields, doc.name);
      break;
    default: text = folium_xfdf::export_data(*work, format); break;
  }
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace folium_engine
