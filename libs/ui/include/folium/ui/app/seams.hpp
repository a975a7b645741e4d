#pragma once
// The operations tests replace to watch them or make them fail.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/forward.hpp"
#include "folium/ui/canvas/render_ports.hpp"
#include "folium/ui/documents/pick_request.hpp"
#include "folium/ui/i18n/text.hpp"

namespace folium_ui {

// Said by the conversion seam; its definition (documents/open_failure.hpp) carries the
// libraries' whole errors, more than the application's header needs.
class OpenFailure;

// What tests put in place of an operation to watch it or make it fail. Each is empty in
// the program, which then runs the application's own operation of that name.
struct Seams {
  std::function<void(const std::string& path)> open_path;
  std::function<std::optional<i18n::Text>(const std::vector<std::string>& paths)>
      begin_image_import_paths;
  std::function<RenderPort*(folium_engine::DocId)> pool_of;
  std::function<void(const std::string& path)> open_xml_path;
  std::function<SourceKind(std::string_view name, const std::vector<std::uint8_t>& bytes)>
      source_kind;
  std::function<std::expected<folium_cos::bytes::Buffer, OpenFailure>(
      const std::string& name, const folium_cos::bytes::Buffer& bytes)>
      convert_to_pdf;
  std::function<InitialView(const folium_engine::Document& doc)> initial_view;
  std::function<void(pickers::PickFor purpose, std::vector<std::string> paths)> use_paths;
  std::function<void(const RemoteDestination&)> apply_remote_destination;
  std::function<void(const recovery::RecoveryMeta&)> finish_recovery;
  // Whether a path names something on disk (recent files are dropped otherwise).
  std::function<bool(const std::string& path)> file_exists;
};

}  // namespace folium_ui
