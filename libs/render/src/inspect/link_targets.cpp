// Link actions with a structure of their own: GoToR (another PDF file) and
// SetOCGState (layer switches). Texts from the document are bounded before use.

#include "folium/render/inspect/inspector.hpp"
#include "src/inspect/text_util.hpp"

namespace folium_render::inspect {

using namespace structure;

namespace {

// These limits are applied to the raw bytes before decoding and again to the decoded text, whose
// length can differ.
constexpr std::size_t MAX_FILE_NAME = 4096;
constexpr std::size_t MAX_DEST_NAME = 1024;
constexpr std::size_t MAX_LAYER_STATES = 1024;

bool is_url_name(const Inspector& in, const Dict& d) {
  const Object* fs = d.get("FS");
  if (!fs) return false;
  const auto* n = in.resolve(*fs).as_name();
  return n && n->bytes == "URL";
}

// A file-name string within the limits, as text; nothing when empty or too long.
std::optional<std::string> file_text(const Object& obj) {
  const auto* s = obj.as_string();
  if (!s || s->bytes.size() > MAX_FILE_NAME) return std::nullopt;
  std::string t = text_string(s->bytes);
  if (t.empty() || t.size() > MAX_FILE_NAME) return std::nullopt;
  return t;
}

}  // namespace

// An empty result means the action as a whole is unusable. That covers a missing or oversized file
// name and also a /D entry that is present but malformed.
std::optional<LinkTarget> Inspector::remote_go_to(const Dict& action) const {
  if (is_url_name(*this, action)) return std::nullopt;

  const Object* f = action.get("F");
  if (!f) return std::nullopt;
  const Object& file = resolve(*f);
  std::optional<std::string> name;
  if (file.as_string()) {
    name = file_text(file);
  } else if (const Dict* spec = file.as_dict()) {
    if (is_url_name(*this, *spec)) return std::nullopt;
    // /UF is preferred. If it is not a string or is too long, the name falls back to /F, but an
    // empty /UF rejects the action outright.
    if (const Object* uf = spec->get("UF")) {
      if (const auto* s = resolve(*uf).as_string(); s && s->bytes.size() <= MAX_FILE_NAME) {
        std::string t = text_string(s->bytes);
        if (t.size() <= MAX_FILE_NAME) {
          if (t.empty()) return std::nullopt;
          name = std::move(t);
        }
      }
    }
    if (!name) {
      const Object* inner = spec->get("F");
      if (!inner) return std::nullopt;
      name = file_text(resolve(*inner));
    }
  }
  if (!name) return std::nullopt;

  // Stays unspecified only when the action has no /D at all.
  RemoteDestination dest{RemoteDestination::Unspecified{}};
  if (const Object* d = action.get("D")) {
    const Object& r = resolve(*d);
    if (const auto* n = r.as_name()) {
      if (n->bytes.size() > MAX_DEST_NAME) return std::nullopt;
      std::string t = detail::utf8_lossy(n->bytes);
      if (t.empty() || t.size() > MAX_DEST_NAME) return std::nullopt;
      dest.value = RemoteDestination::Named{std::move(t)};
    } else if (const auto* s = r.as_string()) {
      if (s->bytes.size() > MAX_DEST_NAME) return std::nullopt;
      std::string t = text_string(s->bytes);
      if (t.empty() || t.size() > MAX_DEST_NAME) return std::nullopt;
      dest.value = RemoteDestination::Named{std::move(t)};
    } else if (const Array* a = r.as_array(); a && !a->empty()) {
      // Must be an integer: a reference would name an object of this document, not a page of the
      // other file. The upper end is not checked, as that file's page count is unknown here. [4
      // /XYZ 0 700 0] gives page 4 with the operands 0, 700 and 0.
      const auto* page = resolve((*a)[0]).as_int();
      if (!page || *page < 0) return std::nullopt;
      std::optional<std::string_view> kind;
      if (a->size() > 1) {
        if (const auto* k = resolve((*a)[1]).as_name()) kind = k->bytes;
      }
      std::vector<std::optional<float>> operands;
      for (std::size_t i = 2; i < a->size() && i < 6; ++i) {
        operands.push_back(resolve((*a)[i]).as_number());
      }
      dest.value = RemoteDestination::Page{DestView::from_operands(kind, operands),
                                           static_cast<std::size_t>(*page)};
    } else {
      return std::nullopt;
    }
  }

  // Has three states: left empty when the entry is absent or not a boolean, so a stated false
  // stays distinct.
  std::optional<bool> new_window;
  if (const Object* nw = action.get("NewWindow")) {
    if (const bool* b = resolve(*nw).as_bool()) new_window = *b;
  }
  return LinkTarget{LinkTarget::Remote{std::move(*name), std::move(dest), new_window}};
}

// A name sets the switch for the references after it: [/ON A B /OFF C] turns A and B on and C off.
// References before the first name are ignored, and an unknown name suspends changes until the
// next known one.
LinkTarget Inspector::layer_state(const Dict& action) const {
  LinkTarget::Layers out;
  if (const Object* state = action.get("State")) {
    if (const Array* list = resolve(*state).as_array()) {
      std::optional<LayerSwitch> current;
      // The limit counts array elements, names included, so fewer changes than that may come out.
      std::size_t n = std::min(list->size(), MAX_LAYER_STATES);
      for (std::size_t i = 0; i < n; ++i) {
        // Not resolved, because the reference itself is the layer's identifier.
        const Object& e = (*list)[i];
        if (const auto* name = e.as_name()) {
          if (name->bytes == "ON") {
            current = LayerSwitch::On;
          } else if (name->bytes == "OFF") {
            current = LayerSwitch::Off;
          } else if (name->bytes == "Toggle") {
            current = LayerSwitch::Toggle;
          } else {
            current.reset();
          }
        } else if (const auto* ref = e.as_ref()) {
          if (current) out.changes.push_back(LayerChange{*current, *ref});
        }
      }
    }
  }
  // True unless the entry holds an actual boolean false.
  out.preserve_rb = true;
  if (const Object* p = action.get("PreserveRB")) {
    if (const bool* b = resolve(*p).as_bool()) out.preserve_rb = *b;
  }
  return LinkTarget{std::move(out)};
}

}  // namespace folium_render::inspect
