// The entries of the XFA forms library the session calls; importing data and pictures and
// running scripts are not written yet.

#include "folium/xfa/xfa.hpp"

namespace folium_xfa {

std::expected<void, XfaError> mark_script_buttons(folium_cos::document::Document&,
                                                  const std::vector<folium_forms::Field>&) {
  return std::unexpected(XfaError::not_built("marking XFA script buttons"));
}

bool has_packets(const folium_cos::document::Document& store) {
  const auto read = packets::read_packets(store);
  return read && *read && !(*read)->text.empty();
}

bool is_data(const std::string&) { return false; }

std::expected<std::size_t, XfaError> import_data(folium_cos::document::Document&,
                                                 const std::string&,
                                                 std::optional<folium_cos::object::ObjRef>&) {
  return std::unexpected(XfaError::not_built("Importing XFA data"));
}

bool icon_button(const folium_cos::document::Document&, const std::string&) { return false; }

std::expected<std::pair<bool, std::vector<std::string>>, XfaError> write_picture(
    folium_cos::document::Document&, const std::string&, const folium_cos::bytes::Buffer&,
    const std::string&, std::optional<folium_cos::object::ObjRef>&) {
  return std::unexpected(XfaError::not_built("Writing XFA pictures"));
}

namespace script {
std::expected<model::Template, XfaError> template_of(const folium_cos::document::Document& store) {
  auto read = packets::read_packets(store);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(XfaError::not_xfa());
  const std::string& text = (*read)->text;
  if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos)
    return std::unexpected(
        XfaError::bad_template(XfaReason::of(XfaReasonKind::PacketsHoldNoTemplate)));
  auto parsed = parse::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return std::move(parsed->form);
}

std::unique_ptr<Runner> runner(folium_cos::document::Document&, const model::Template&, Host&,
                               std::chrono::steady_clock::time_point) {
  return nullptr;
}

std::expected<void, XfaError> run_event(folium_cos::document::Document&, const model::Template&,
                                        const std::string&, const std::string&, Host&) {
  return std::unexpected(XfaError::not_built("Running form scripts"));
}

std::expected<std::vector<std::string>, XfaError> run_opening(folium_cos::document::Document&,
                                                              const model::Template&,
                                                              std::chrono::milliseconds,
                                                              std::size_t, Host&) {
  return std::unexpected(XfaError::not_built("running XFA scripts"));
}

std::optional<std::string> click_script(const folium_cos::document::Document&,
                                        const model::Template&, const std::string&) {
  return std::nullopt;
}
}  // namespace script

}  // namespace folium_xfa
