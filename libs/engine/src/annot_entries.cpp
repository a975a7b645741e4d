// The comment, stamp and link edits carried out by the annotation library. Each entry
// gives the library's error as its message, which the session keeps in its own error.

#include "annot_entries.hpp"

#include <string>
#include <type_traits>

#include "lift_error.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"

namespace folium_engine {
namespace {

namespace annot = folium_annot;

// The meta of the edits that stamp what they touch; the dispatcher makes it for them.
const annot::Meta& meta_of(const std::optional<annot::Meta>& meta) {
  static const annot::Meta none;
  return meta ? *meta : none;
}

// Installs `run` as the entry of edit T: it gets the store, the edit's own value and the
// edit's meta, and gives the library's result, whose error is kept whole as the session error of its kind.
template <class T, class Run>
void entry(EditFeatures& features, Run run) {
  features.op<T>() =
      [run](Store& store, const Edit& edit, EditCtx&,
            const std::optional<annot::Meta>& meta) -> EditResult {
    auto done = run(store, *edit.get_if<T>(), meta_of(meta));
    if (!done) return std::unexpected(lift(std::move(done.error()), T::traits.errors));
    return {};
  };
}

template <class T>
std::expected<void, annot::AnnotError> ignoring_value(std::expected<T, annot::AnnotError> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

template <class T>
std::expected<T, std::string> as_text(std::expected<T, annot::AnnotError> result) {
  if (!result) return std::unexpected(result.error().message());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace

void install_annot(EditFeatures& f) {
  using M = annot::Meta;
  entry<Edit::AddAnnotation>(f, [](Store& s, const Edit::AddAnnotation& e, const M& m) {
    return ignoring_value(annot::add_annotation(s, e.annotation, m));
  });
  entry<Edit::DeleteAnnotation>(f, [](Store& s, const Edit::DeleteAnnotation& e, const M&) {
    return annot::delete_annotation(s, e.page, e.index);
  });
  entry<Edit::SetContents>(f, [](Store& s, const Edit::SetContents& e, const M& m) {
    return annot::set_contents(s, e.page, e.index, e.text, m);
  });
  entry<Edit::MoveAnnotation>(f, [](Store& s, const Edit::MoveAnnotation& e, const M& m) {
    return annot::move_annotation(s, e.page, e.index, e.offset, m);
  });
  entry<Edit::ResizeAnnotation>(f, [](Store& s, const Edit::ResizeAnnotation& e, const M& m) {
    return annot::set_rect(s, e.page, e.index, e.rect, m);
  });

  f.remove_all_links = [](Store& s, const std::optional<Pages>& pages) {
    return as_text(annot::links::remove_all(s, pages));
  };
  f.add_many_links = [](Store& s, const std::vector<Edit::FoundLink>& found,
                        const annot::links::LinkStyle& style) {
    std::vector<annot::links::UrlLink> requests;
    requests.reserve(found.size());
    for (const auto& link : found) requests.push_back({link.page, link.rects, link.uri});
    return as_text(annot::links::add_many(s, requests, style));
  };
  f.add_image_stamp = [](Store& s, std::size_t page, const Rect& rect, const PlacedXObject& picture,
                         const Edit::AddStamp& e, const M& m) {
    annot::NewAnnotation request;
    request.page = static_cast<std::uint32_t>(page);
    request.contents = e.name;
    request.author = e.author;
    request.shape = annot::shapes::Picture{picture.image, rect, picture.ref,
                                           {picture.width, picture.height}, e.name};
    return as_text(annot::add_annotation(s, request, m));
  };
  f.orient_image_stamp = [](Store& s, std::size_t page, std::size_t index, int rotation) {
    return as_text(annot::orient_image_stamp(s, page, index,
                                             rotation < 0 ? 0u : static_cast<unsigned>(rotation)));
  };
  f.has_visible_fill_sign = [](const Store& s) { return annot::has_visible_fill_sign(s); };
}

}  // namespace folium_engine
