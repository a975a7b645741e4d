// The form-field listing: a walk down the field tree that lists terminal fields with
// their full names, kinds, values and the page of their first widget.

#include "folium/render/inspect/inspector.hpp"
#include "src/inspect/text_util.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

constexpr std::int64_t FLAG_RADIO = 0x8000;
constexpr std::int64_t FLAG_PUSH_BUTTON = 0x10000;
constexpr std::int64_t FLAG_COMBO = 0x20000;

FieldKind kind_of(const std::optional<std::string>& type, std::int64_t flags) {
  if (!type) return FieldKind::Unknown;
  if (*type == "Btn") {
    if (flags & FLAG_PUSH_BUTTON) return FieldKind::PushButton;
    if (flags & FLAG_RADIO) return FieldKind::Radio;
    return FieldKind::CheckBox;
  }
  if (*type == "Tx") return FieldKind::Text;
  if (*type == "Ch") return (flags & FLAG_COMBO) ? FieldKind::Combo : FieldKind::List;
  if (*type == "Sig") return FieldKind::Signature;
  return FieldKind::Unknown;
}

}  // namespace

void Inspector::field(const Object& node, const Inherited* inherited, std::vector<Field>& out,
                      std::unordered_set<ObjId>& visited, std::uint32_t depth) const {
  if (depth > MAX_FIELD_DEPTH) return;
  if (const ObjId* ref = node.as_ref()) {
    if (!visited.insert(*ref).second) return;
  }
  const Dict* d = dict(node);
  if (!d) return;

  auto partial = text(*d, "T");
  std::string full;
  if (inherited && !inherited->name.empty()) {
    full = partial ? std::string(inherited->name) + "." + *partial : std::string(inherited->name);
  } else {
    full = partial.value_or(std::string());
  }

  std::optional<std::string> type = inherited ? inherited->field_type : std::nullopt;
  if (auto own = name(*d, "FT")) type = std::move(own);
  std::optional<std::int64_t> flags = inherited ? inherited->flags : std::nullopt;
  if (const Object* ff = d->get("Ff"); ff && ff->as_int()) flags = *ff->as_int();

  const Array* kids = nullptr;
  if (const Object* k = d->get("Kids")) kids = resolve(*k).as_array();
  // A node that lists itself among its kids is no parent of itself: counting it as a
  // named kid would drop the field from the list altogether.
  const ObjId* self = node.as_ref();
  auto named_kid = [&](const Object& kid) {
    const ObjId* r = kid.as_ref();
    if (self && r && *r == *self) return false;
    const Dict* kd = dict(kid);
    return kd && kd->contains("T");
  };
  if (kids) {
    bool any_named = false;
    for (const Object& kid : *kids) {
      if (named_kid(kid)) {
        any_named = true;
        break;
      }
    }
    if (any_named) {
      Inherited down{full, type, flags};
      for (const Object& kid : *kids) {
        if (named_kid(kid)) field(kid, &down, out, visited, depth + 1);
      }
      return;
    }
  }

  Field f;
  f.name = std::move(full);
  f.kind = kind_of(type, flags.value_or(0));

  if (const Object* v = d->get("V")) {
    const Object& value = resolve(*v);
    if (const auto* s = value.as_string()) {
      f.value = text_string(s->bytes);
    } else if (const auto* n = value.as_name()) {
      f.value = detail::utf8_lossy(n->bytes);
    } else if (const Array* list = value.as_array()) {
      std::string joined;
      bool first = true;
      for (const Object& element : *list) {
        const auto* s = resolve(element).as_string();
        if (!s) continue;
        if (!first) joined += ", ";
        joined += text_string(s->bytes);
        first = false;
      }
      f.value = std::move(joined);
    } else if (value.as_dict() && f.kind == FieldKind::Signature) {
      f.value = "signed";
    }
  }

  // The widget whose page and rectangle stand for the field: the node itself when it is
  // merged with its widget, else its first kid.
  const Dict* widget = nullptr;
  if (d->contains("Rect")) {
    widget = d;
  } else if (kids && !kids->empty()) {
    widget = dict(kids->front());
  }

  if (widget) {
    if (const Object* p = widget->get("P")) {
      // A /P that names no page of this document (a stale reference, an integer past
      // the end) is no answer; the /Annots search below may still find the page.
      f.page = page_in_range(*p);
    }
  }
  if (!f.page) {
    std::unordered_set<ObjId> refs;
    if (const ObjId* own = node.as_ref()) refs.insert(*own);
    if (kids) {
      for (const Object& kid : *kids) {
        if (const ObjId* r = kid.as_ref()) refs.insert(*r);
      }
    }
    if (!refs.empty()) {
      // Pages in page order, so that the answer never depends on hashing.
      for (std::size_t i = 0; i < page_ids_.size() && !f.page; ++i) {
        if (last_index_of(page_ids_[i]) != i) continue;  // a later copy of this page
        auto annots_entry = source_->get_entry(page_ids_[i], "Annots");
        if (!annots_entry) continue;
        const Object* annots = *annots_entry;
        if (!annots) continue;
        const Array* list = resolve(*annots).as_array();
        if (!list) continue;
        for (const Object& a : *list) {
          const ObjId* r = a.as_ref();
          if (r && refs.count(*r)) {
            f.page = i;
            break;
          }
        }
      }
    }
  }

  f.has_actions =
      d->contains("AA") || (widget && (widget->contains("AA") || widget->contains("A")));
  if (widget) {
    if (const Object* r = widget->get("Rect")) f.rect = rect4(resolve(*r));
  }
  f.tooltip = text(*d, "TU");
  out.push_back(std::move(f));
}

}  // namespace folium_render::inspect
