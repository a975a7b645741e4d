// The entries of the XFA forms library the session calls: the script buttons, the icon
// buttons and their pictures, the click scripts of buttons (telling data files apart and
// importing them: data_sniff.cpp).

#include "folium/xfa/xfa.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/refresh.hpp"
#include "stored_form.hpp"

namespace folium_xfa {
namespace {

// Whether the object is a dictionary, or a stream, holding the page writer's click mark.
bool carries_click_mark(const folium_cos::document::Document& store,
                        const folium_cos::object::ObjRef& ref) {
  const auto object = store.get(ref.num);
  const auto* dict = object ? object->dict_view() : nullptr;
  return dict != nullptr && dict->contains("FLXfaClick");
}

// The SOM paths the form's fields map to `name`, in order.
std::set<std::string> soms_of(const folium_cos::document::Document& store,
                              const std::string& name) {
  std::set<std::string> out;
  for (const auto& [som, field] : script::fields_by_som(store))
    if (field == name) out.insert(som);
  return out;
}

// The full names of the fields showing a form node that has a click script in the live form.
std::set<std::string> clickable_fields(const folium_cos::document::Document& store) {
  std::set<std::string> out;
  if (!has_packets(store)) return out;
  const auto form = script::template_of(store);
  if (!form) return out;
  const auto data = script::data_of(store);
  const script::LiveForm live =
      script::form_tree(*form, data ? &*data : nullptr, script::overrides(store));
  std::set<std::string> clicks;
  for (const auto& e : live.events)
    if (e.activity == "click") clicks.insert(e.som);
  if (clicks.empty()) return out;
  for (const auto& [som, name] : script::fields_by_som(store))
    if (clicks.contains(som)) out.insert(name);
  return out;
}

}  // namespace

void mark_script_buttons(const folium_cos::document::Document& store,
                         std::vector<folium_forms::Field>& fields) {
  // A static form's buttons carry no mark of the page writer: the fields whose form nodes
  // have a click script are found once, from the template, when such a button is met.
  std::optional<std::set<std::string>> clickable;
  for (auto& field : fields) {
    if (field.kind != folium_forms::FieldKind::PushButton || field.button) continue;
    bool marked = carries_click_mark(store, field.object);
    for (std::size_t i = 0; !marked && i < field.widgets.size(); ++i)
      marked = carries_click_mark(store, field.widgets[i].object);
    if (!marked) {
      if (!clickable) clickable = clickable_fields(store);
      marked = clickable->contains(field.name);
    }
    if (marked) field.button = folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Script{}};
  }
}

bool has_packets(const folium_cos::document::Document& store) {
  const auto read = packets::read_packets(store);
  return read && *read && !(*read)->text.empty();
}

bool icon_button(const folium_cos::document::Document& store, const std::string& name) {
  const auto fields = folium_forms::fields_with_adopted(store).list;
  return std::ranges::any_of(fields, [&](const folium_forms::Field& f) {
    return f.name == name && f.button &&
           std::holds_alternative<folium_forms::af::ButtonAction::ImportIcon>(f.button->kind);
  });
}

std::expected<std::pair<bool, std::vector<XfaReason>>, XfaError> write_picture(
    folium_cos::document::Document& store, const std::string& name,
    const folium_cos::bytes::Buffer& bytes, const std::string& media_type,
    const model::Subform* root, std::optional<folium_cos::object::ObjRef>& datasets) {
  // The field's own SOM path when the page writer left one, else its name read as one.
  const auto soms = soms_of(store, name);
  const std::string som = soms.empty() ? name : *soms.begin();
  const data::DataPath path = root ? data::data_path(*root, som) : data::som_to_path(som);
  const std::span<const std::uint8_t> picture =
      bytes ? std::span<const std::uint8_t>(bytes->data(), bytes->size())
            : std::span<const std::uint8_t>();
  auto written = data::write_data_image(store, path, media_type, picture, datasets);
  if (!written) return std::unexpected(std::move(written.error()));
  if (written->stored) datasets = written->stored;
  return std::pair{written->changed, std::move(written->notes)};
}

std::expected<StoredForm, XfaError> read_stored_form(const folium_cos::document::Document& store) {
  auto read = packets::read_packets(store);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(XfaError::not_xfa());
  std::string text = std::move((*read)->text);
  if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos)
    return std::unexpected(
        XfaError::bad_template(XfaReason::of(XfaReasonKind::PacketsHoldNoTemplate)));
  auto parsed = parse::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return StoredForm{std::move(text), std::move(*parsed)};
}

namespace script {
std::expected<model::Template, XfaError> template_of(const folium_cos::document::Document& store) {
  auto stored = read_stored_form(store);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return std::move(stored->read.form);
}

std::optional<std::string> click_script(const folium_cos::document::Document& store,
                                        const model::Template& form, const std::string& field) {
  const auto soms = soms_of(store, field);
  if (soms.empty()) return std::nullopt;
  const auto data = data_of(store);
  const LiveForm live = form_tree(form, data ? &*data : nullptr, overrides(store));
  for (const auto& e : live.events)
    if (e.activity == "click" && soms.contains(e.som)) return e.som;
  return std::nullopt;
}
}  // namespace script

}  // namespace folium_xfa
