// The default entries of the session's steps of some edits over the libraries still to come:
// neutral answers for queries, refusals naming the operation for the rest.

#include "folium/engine/run_edit_features.hpp"

#include "folium/a11y/error.hpp"
#include "folium/xfa/error.hpp"

namespace folium_engine {
namespace {

// The libraries' typed refusals of an operation not written yet: each phrase is given to
// `not_built` as a literal, so that the list of interface texts finds it.
template <class T>
std::expected<T, folium_xfa::XfaError> xfa_refusal(folium_xfa::XfaError error) {
  return std::unexpected(std::move(error));
}
template <class T>
std::expected<T, folium_a11y::A11yError> a11y_refusal(folium_a11y::A11yError error) {
  return std::unexpected(std::move(error));
}

}  // namespace

EditFeatures EditFeatures::defaults() {
  EditFeatures f;
  f.xfa_icon_button = [](const Store&, const std::string&) { return false; };
  f.write_xfa_picture = [](Store&, const std::string&, const Buffer&, const std::string&,
                           EditCtx&) {
    return xfa_refusal<std::pair<bool, std::vector<std::string>>>(
        folium_xfa::XfaError::not_built("Writing XFA pictures"));
  };
  f.headings = [](const Store&) {
    return a11y_refusal<std::vector<Heading>>(folium_a11y::A11yError::not_built("Reading headings"));
  };
  f.set_alt = [](Store&, folium_cos::object::ObjRef, const std::optional<std::string>&) {
    return a11y_refusal<void>(folium_a11y::A11yError::not_built("Setting alternate text"));
  };
  f.mark_decorative = [](Store&, folium_cos::object::ObjRef) {
    return a11y_refusal<void>(folium_a11y::A11yError::not_built("Marking decorative content"));
  };
  f.has_xfa_packets = [](const Store&) { return false; };
  f.is_xfa_data = [](const std::string&) { return false; };
  f.import_xfa_data = [](Store&, const std::string&, EditCtx&) {
    return xfa_refusal<std::size_t>(folium_xfa::XfaError::not_built("Importing XFA data"));
  };
  f.on_event = [](Store&, const folium_xfa::model::Template&, const std::string&,
                  const std::string&, xfa::Host&) {
    return xfa_refusal<void>(folium_xfa::XfaError::not_built("Running form scripts"));
  };
  f.xfa_sync_datasets = [](Store&, const folium_xfa::model::Template*,
                           std::optional<folium_cos::object::ObjRef>&) {
    return xfa_refusal<std::vector<std::string>>(
        folium_xfa::XfaError::not_built("Writing XFA data"));
  };
  f.xfa_runner = [](Store&, const folium_xfa::model::Template&, xfa::Host&,
                    std::chrono::steady_clock::time_point) {
    return std::unique_ptr<xfa::Runner>{};
  };
  return f;
}

}  // namespace folium_engine
