// A page's content taken apart into streams, and one page redacted in place.

#include <utility>

#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"
#include "folium/redact/tags.hpp"

namespace folium_redact {

using namespace folium_cos::names;

namespace {


std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>>& pieces) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out.push_back('\n');
    out.insert(out.end(), pieces[i].begin(), pieces[i].end());
  }
  return out;
}

// Structure elements of the page's own content, then those of each rewritten form.
std::expected<void, RedactError> clean_tags(Document& store, std::size_t index, ObjRef page,
                                            const Dict& resources, const PageStreams& old,
                                            const interp::Output& out, Tally& tally) {
  const auto add = [&](std::expected<std::size_t, folium_cos::CosError> n) -> std::expected<void, RedactError> {
    if (!n) return std::unexpected(RedactError::cos(std::move(n.error())));
    tally.tags_changed += *n;
    return {};
  };
  const bool rewritten = std::any_of(out.streams.begin(), out.streams.end(),
                                     [](const auto& s) { return s.has_value(); }) ||
                         !out.new_xobjects.empty() || !out.dropped_xobjects.empty();
  if (rewritten) {
    const auto pages = folium_model::pages(store);
    if (index >= pages.size()) return {};
    auto now = page_streams(store, pages[index].dict, index);
    if (!now) return std::unexpected(now.error());
    const auto [changed, emptied] =
        tags::touched(store, resources, joined(old.decoded), joined(now->decoded));
    if (auto r = add(tags::clean(store, page, std::nullopt, changed, emptied)); !r) return r;
  }
  for (const auto& form : out.forms) {
    const tags::FormPair pair{form.old_form, form.new_form};
    if (auto r = add(tags::clean(store, page, pair, form.changed, form.emptied)); !r) return r;
  }
  return {};
}

}  // namespace

std::expected<PageStreams, RedactError> page_streams(const Document& store, const Dict& page,
                                                     std::size_t index) {
  PageStreams out;
  const Object* contents = page.get("Contents");
  if (!contents) return out;
  const auto held = store.resolve(*contents);
  if (const Array* a = held->as_array()) out.elements = *a;
  else out.elements.push_back(*contents);
  for (const Object& element : out.elements) {
    const auto value = store.resolve(element);
    if (value->is_null()) {
      out.decoded.emplace_back();
      continue;
    }
    const Stream* s = value->as_stream();
    auto decoded = s ? s->decoded_within(interp::kDecodeLimit)
                     : std::expected<std::vector<std::uint8_t>, folium_cos::CosError>(
                           std::unexpected(folium_cos::CosError::decode("not a stream")));
    if (!decoded) return std::unexpected(RedactError::unreadable(index + 1));
    out.decoded.push_back(std::move(*decoded));
  }
  return out;
}

std::expected<void, RedactError> redact_page(Document& store, std::size_t index,
                                             std::span<const Rect> rects, Tally& tally) {
  const auto pages = folium_model::pages(store);
  if (index >= pages.size()) return {};
  const auto& page = pages[index];
  auto streams = page_streams(store, page.dict, index);
  if (!streams) return std::unexpected(streams.error());
  const Dict resources = interp::res_dict(store, page.dict, "Resources");
  interp::Scope scope(rects, tally);
  const interp::Output out = interp::process(store, scope, streams->decoded, resources, {});
  if (out.vertical) return std::unexpected(RedactError::vertical_text(index + 1));

  Array contents = streams->elements;
  std::vector<std::vector<std::uint8_t>> now = streams->decoded;
  bool changed = false;
  for (std::size_t i = 0; i < out.streams.size() && i < contents.size(); ++i) {
    if (!out.streams[i]) continue;
    const auto old = store.resolve(contents[i]);
    Dict dict = old->as_stream() ? old->as_stream()->dict : Dict{};
    dict.remove("Length");
    dict.remove("FLAdded");
    contents[i] = Object(store.add(Object(Stream::flate(std::move(dict), *out.streams[i]))));
    now[i] = *out.streams[i];
    changed = true;
  }
  if (changed || !out.new_xobjects.empty() || !out.dropped_xobjects.empty()) {
    Dict new_resources = resources;
    if (!out.new_xobjects.empty() || !out.dropped_xobjects.empty()) {
      Dict xobjects = interp::res_dict(store, resources, "XObject");
      interp::prune(xobjects, out.dropped_xobjects, now);
      for (const auto& [name, ref] : out.new_xobjects) xobjects.set(name, Object(ref));
      new_resources.set("XObject", Object(std::move(xobjects)));
    }
    Object object = *store.get(page.reference.num);
    Dict* d = object.dict_view_mut();
    if (!d) return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(page.reference)));
    d->set("Contents", Object(std::move(contents)));
    d->set("Resources", Object(std::move(new_resources)));
    store.set(page.reference.num, page.reference.gen, std::move(object));
  }
  return clean_tags(store, index, page.reference, resources, *streams, out, tally);
}

}  // namespace folium_redact
