// The digital signatures' settings: the signature's graphic, the digital ID files and
// the trusted certificates.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "folium/engine/session.hpp"
#include "folium/ui/sign/records.hpp"
#include "folium/ui/shared/settings_registry.hpp"
#include "folium/ui/sign/family.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

std::optional<sign_ui::DigitalIdEntry> digital_id(const json& v) {
  auto m = read::record(v, {"path", "name", "issuer", "email", "expires", "unusable"});
  if (m.empty()) return std::nullopt;
  sign_ui::DigitalIdEntry e;
  std::string* fields[] = {&e.path, &e.name, &e.issuer, &e.email, &e.expires};
  for (int i = 0; i < 5; ++i) {
    auto s = read::string(m[i]);
    if (!s) return std::nullopt;
    *fields[i] = std::move(*s);
  }
  if (m[5] != nullptr && !m[5]->is_null()) {
    auto s = read::string(m[5]);
    if (!s) return std::nullopt;
    e.unusable = std::move(*s);
  }
  return e;
}

// IDs of the system's certificate stores are listed again at run time; only the file
// path and display texts of an ID file are kept, never a password or key.
json write_digital_ids(const std::vector<sign_ui::DigitalIdEntry>& digital_ids) {
  json ids = json::array();
  for (const auto& id : digital_ids) {
    if (id.in_system_store()) continue;
    json e{{"path", id.path},
           {"name", id.name},
           {"issuer", id.issuer},
           {"email", id.email},
           {"expires", id.expires}};
    if (id.unusable) e["unusable"] = *id.unusable;
    ids.push_back(std::move(e));
  }
  return ids;
}

// All or nothing.
void read_digital_ids(std::vector<sign_ui::DigitalIdEntry>& digital_ids, const Saved& saved) {
  const json* ids = saved.member("digital_ids");
  if (ids == nullptr || !ids->is_array()) return;
  std::vector<sign_ui::DigitalIdEntry> list;
  for (const auto& e : *ids) {
    auto entry = digital_id(e);
    if (!entry) return;
    list.push_back(std::move(*entry));
  }
  digital_ids = std::move(list);
}

// Certificates as PEM texts.
json write_trusted(const std::vector<folium_sign::x509::Certificate>& certificates) {
  json trusted = json::array();
  for (const auto& c : certificates) trusted.push_back(folium_sign::x509::to_pem(c));
  return trusted;
}

// An array of texts only; a text that holds no certificate is skipped. None when the
// value is not an array of texts.
std::optional<std::vector<folium_sign::x509::Certificate>> trusted_of(const Saved& saved) {
  const json* t = saved.member("trusted");
  if (t == nullptr || !t->is_array() ||
      !std::ranges::all_of(*t, [](const json& e) { return e.is_string(); }))
    return std::nullopt;
  std::vector<folium_sign::x509::Certificate> certs;
  for (const auto& e : *t) {
    const std::string& pem = e.get_ref<const std::string&>();
    auto loaded =
        folium_sign::x509::load_certificates(std::vector<std::uint8_t>(pem.begin(), pem.end()));
    if (!loaded) continue;
    for (auto& c : *loaded) certs.push_back(std::move(c));
  }
  return certs;
}

void read_trusted_into(folium_engine::Session& session, const Saved& saved) {
  if (auto certs = trusted_of(saved)) session.set_trusted_certificates(std::move(*certs));
}

constexpr Key kSigningKeys[] = {
    {.key = "sign_graphic", .fresh = R"("Name")"},
    {.key = "digital_ids", .fresh = "[]"},
    {.key = "trusted", .fresh = "[]", .read_session = read_trusted_into},
};

}  // namespace

std::span<const Key> signing_keys() { return kSigningKeys; }

}  // namespace folium_ui::settings

namespace folium_ui::sign_ui {

void SignFamily::register_settings(settings::Registry& r) {
  using settings::Saved;
  // Always assigned: the name when unreadable.
  r.bind(
      "sign_graphic", [this] { return to_json(state().graphic); },
      [this](const Saved& s) {
        auto& graphic = state().graphic;
        graphic = GraphicName{};
        if (const nlohmann::json* g = s.member("sign_graphic"))
          if (auto read = sign_graphic_from_json(*g)) graphic = std::move(*read);
      });
  r.bind(
      "digital_ids", [this] { return settings::write_digital_ids(state().digital_ids); },
      [this](const Saved& s) { settings::read_digital_ids(state().digital_ids, s); });
  r.bind(
      "trusted", [this] { return settings::write_trusted(trusted()); },
      [this](const Saved& s) {
        if (auto certs = settings::trusted_of(s)) set_trusted(std::move(*certs));
      });
}

}  // namespace folium_ui::sign_ui
