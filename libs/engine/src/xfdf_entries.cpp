#include "xfdf_entries.hpp"

#include "folium/xfdf/xfdf.hpp"

namespace folium_engine {

void install_xfdf(EditFeatures& f) {
  // The import changes the edit's working copy; a failure leaves the session to drop it.
  f.xfdf_import = [](Store& store, const Buffer& data) -> std::expected<void, folium_xfdf::DataError> {
    const std::string_view bytes =
        data ? std::string_view(reinterpret_cast<const char*>(data->data()), data->size())
             : std::string_view();
    auto report = folium_xfdf::import(store, bytes);
    if (!report) return std::unexpected(report.error());
    return {};
  };
}

}  // namespace folium_engine
