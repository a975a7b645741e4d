// The default entries of the session's steps of some edits: those of the feature libraries
// that have landed, neutral answers for queries, refusals naming the operation for the rest.

#include "folium/engine/run_edit_features.hpp"

#include "folium/create/extract.hpp"
#include "folium/create/images.hpp"

#include "added_entries.hpp"
#include "annot_entries.hpp"
#include "edit_entries.hpp"
#include "forms_entries.hpp"
#include "organize_entries.hpp"

namespace folium_engine {
namespace {

std::string not_built(std::string_view operation) {
  return std::string(operation) + " is not built yet";
}

template <class T>
std::expected<T, std::string> refuse(std::string_view operation) {
  return std::unexpected(not_built(operation));
}

}  // namespace

EditFeatures EditFeatures::defaults() {
  EditFeatures f;
  f.image_file = [](const Store& store, folium_cos::object::ObjRef ref) {
    return folium_create::extract::image_file(store, ref);
  };
  f.image_xobject = [](Store& store, const std::string& name,
                       const Buffer& bytes) -> std::expected<PlacedXObject, std::string> {
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto made = folium_create::image_xobject(store, name, view);
    if (!made) return std::unexpected(made.error().message());
    return PlacedXObject{made->ref, made->width, made->height, true};
  };
  f.xfa_icon_button = [](const Store&, const std::string&) { return false; };
  f.write_xfa_picture = [](Store&, const std::string&, const Buffer&, const std::string&,
                           EditCtx&) {
    return refuse<std::pair<bool, std::vector<std::string>>>("Writing XFA pictures");
  };
  f.headings = [](const Store&) { return refuse<std::vector<Heading>>("Reading headings"); };
  f.set_alt = [](Store&, folium_cos::object::ObjRef, const std::optional<std::string>&) {
    return refuse<void>("Setting alternate text");
  };
  f.mark_decorative = [](Store&, folium_cos::object::ObjRef) {
    return refuse<void>("Marking decorative content");
  };
  f.has_xfa_packets = [](const Store&) { return false; };
  f.is_xfa_data = [](const std::string&) { return false; };
  f.import_xfa_data = [](Store&, const std::string&, EditCtx&) {
    return refuse<std::size_t>("Importing XFA data");
  };
  f.on_event = [](Store&, const folium_xfa::model::Template&, const std::string&,
                  const std::string&, xfa::Host&) { return refuse<void>("Running form scripts"); };
  f.xfa_sync_datasets = [](Store&, const folium_xfa::model::Template*,
                           std::optional<folium_cos::object::ObjRef>&) {
    return refuse<std::vector<std::string>>("Writing XFA data");
  };
  f.xfa_runner = [](Store&, const folium_xfa::model::Template&, xfa::Host&,
                    std::chrono::steady_clock::time_point) {
    return std::unique_ptr<xfa::Runner>{};
  };
  install_organize(f);
  install_forms(f);
  install_annot(f);
  install_edit(f);
  install_added(f);
  return f;
}

}  // namespace folium_engine
