// Carrying an edit out: each variant goes to its family's source, which calls its library
// and keeps the library's error whole; the session does part of the work for some types
// here (placing stamps and pictures, checking image indices), calling the libraries itself
// and, for the form library still to come, the entries of `Faults::edits`.
// Security changes and batches are done here, through the object layer.

#include "folium/engine/run_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/headings.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/outline.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/organize/pages.hpp"
#include "folium/edit/marks.hpp"
#include "folium/forms/author.hpp"
#include "folium/edit/added.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/edit/images.hpp"
#include "folium/crypt/encryption_setup.hpp"
#include "folium/engine/data_text.hpp"
#include "folium/engine/xfa_data_change.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/sources.hpp"
#include "folium/engine/xfa_event.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/forms/values.hpp"
#include "folium/model/pages.hpp"
#include "folium/xfa/xfa.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "run_families.hpp"

namespace folium_engine {
namespace {

// A refusal of the editing library's own kind, with the values its template names.
EditError refused(folium_edit::EditErrorKind kind,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> named = {}) {
  return EditError::Editing{folium_edit::EditError::refused(kind, named)};
}
// An edit type goes to its family's source, which calls its library directly; the types
// the session does part of the work for have overloads below that take the entries.
template <class T>
std::expected<void, EditError> run(Store& store, const Edit&, const T& e, EditCtx& ctx,
                                   const Faults&) {
  // Three arguments select the family overloads from run_families.hpp. The five-argument overloads
  // further down are not templates, so for their exact edit type they win over this one. A new
  // type the session must help with needs an overload there, otherwise it is forwarded from here.
  return run(store, e, ctx);
}

std::expected<void, EditError> replace_pages(Store& store, const Edit::ReplacePages& e,
                                             const Faults& faults) {
  // The source is opened before the store is touched, and without a password, so a source that
  // does not open ends the edit with nothing replaced.
  auto source = open_source_with(e.source_name, e.source, std::nullopt, faults);
  if (!source) return std::unexpected(source.error());
  auto done = folium_organize::replace_pages(store, e.pages, *source, e.source_pages);
  if (!done) return std::unexpected(EditError::Organize{std::move(done.error())});
  return {};
}

// No page list means the whole source: a source of 3 pages gives 0, 1, 2. A list that is present
// but empty is passed on as it is and does not mean all pages.
std::expected<void, EditError> import_pages(Store& store, const Edit::ImportPages& e, EditCtx& ctx,
                                            const Faults& faults) {
  auto source = open_source_with(e.source_name, e.source, std::nullopt, faults);
  if (!source) return std::unexpected(source.error());
  Pages pages;
  if (e.source_pages) {
    pages = *e.source_pages;
  } else {
    auto count = folium_organize::page_count(*source);
    if (!count) return std::unexpected(EditError::Organize{std::move(count.error())});
    for (std::size_t i = 0; i < *count; ++i) pages.push_back(i);
  }
  auto done = folium_organize::import::import_pages_with(store, *source, pages, e.at, e.keep_names);
  if (!done) return std::unexpected(EditError::Organize{std::move(done.error())});
  // The second half of the result goes to the context for the caller to report, and is set only
  // once the import has succeeded.
  ctx.renamed = std::move(done->second);
  return {};
}

// The picture a watermark or background shows, as the page-editing library takes it.
std::optional<folium_edit::Picture> picture_of(const std::optional<PlacedXObject>& made) {
  // No picture is a normal case, as with a watermark of text alone, and stays empty instead of
  // becoming an error.
  if (!made) return std::nullopt;
  return folium_edit::Picture{made->ref, made->width, made->height, made->image};
}

// Copies the style field by field and checks nothing; text and picture may both be set, and what
// that means is left to the library.
folium_edit::Watermark watermark_of(const Edit::SetWatermark& e,
                                    const std::optional<PlacedXObject>& made) {
  folium_edit::Watermark w;
  w.text = e.text;
  w.picture = picture_of(made);
  w.scale = e.style.scale;
  w.font_size = e.style.font_size;
  w.colour = e.style.color;
  w.opacity = e.style.opacity;
  w.rotation = e.style.rotation;
  w.x = e.style.offset_x;
  w.y = e.style.offset_y;
  w.behind = e.style.behind;
  return w;
}

folium_edit::Background background_of(const Edit::SetBackground& e,
                                      const std::optional<PlacedXObject>& made) {
  folium_edit::Background b;
  b.colour = e.style.color;
  b.opacity = e.style.opacity;
  b.scale = e.style.scale;
  b.picture = picture_of(made);
  return b;
}

// Translates the session's change into the library's. The matrix keeps its six numbers in the
// order a to f, which placement, turn_about_centre and flip also use.
folium_edit::images::ImageChange library_change(const ImageChange& change) {
  namespace images = folium_edit::images;
  if (const auto* place = std::get_if<ImageChange::Place>(&change.value)) {
    const auto& m = place->matrix;
    return {images::ImageChange::Transform{images::Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}}};
  }
  if (const auto* replace = std::get_if<ImageChange::Replace>(&change.value))
    return {images::ImageChange::Replace{replace->picture.ref}};
  // Whatever is neither Place nor Replace ends here as a deletion, so a new kind of change needs
  // its own branch above this line.
  return {images::ImageChange::Delete{}};
}

// Both sides must be zero: {100, 200, 100, 200} is a point, while a box with width but no height
// counts as drawn and keeps its rectangle.
bool is_point(const Rect& r) { return r[2] - r[0] == 0 && r[3] - r[1] == 0; }

// Embeds the picture, adds the annotation that refers to it, then orients it by the index the add
// returned, so the three steps cannot change places. A point as rectangle asks for the picture's
// own size around that point; a drawn rectangle is used unchanged.
std::expected<void, EditError> add_stamp(Store& store, const Edit::AddStamp& e, EditCtx& ctx,
                                         const Faults& faults) {
  auto picture = mark_source(store, e.picture, faults);
  if (!picture) return std::unexpected(picture.error());
  // Sides below 1 count as 1, which keeps the division by the longer side below defined.
  const double w = std::max(picture->width, 1.0);
  const double h = std::max(picture->height, 1.0);
  Rect rect = e.rect;
  int rotation = 0;
  if (is_point(rect)) {
    // The longer side is brought down to 200 and nothing is enlarged: 400 by 100 gives a scale of
    // 0.5 and a box of 200 by 50, while 100 by 50 keeps its size.
    const double scale = std::min(200.0 / std::max(w, h), 1.0);
    double sw = w * scale, sh = h * scale;
    // Only an image follows the page's rotation; other artwork keeps rotation 0. On a page turned
    // by 90 or 270 the sides change places, so a box of 200 by 50 becomes 50 by 200 to fit the
    // turned image.
    if (picture->image) {
      auto turned = folium_organize::page_rotation(store, e.page);
      if (!turned) return std::unexpected(EditError::Organize{std::move(turned.error())});
      rotation = *turned;
      if (rotation == 90 || rotation == 270) std::swap(sw, sh);
    }
    // The point becomes the centre: (300, 400) with a box of 200 by 50 gives {200, 375, 400, 425}.
    const double cx = rect[0], cy = rect[1];
    rect = {cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2};
  }
  const folium_annot::Meta meta = ctx.meta();
  folium_annot::NewAnnotation request;
  request.page = static_cast<std::uint32_t>(e.page);
  // The stamp's name serves twice, as the annotation's contents and as the name inside the picture
  // shape.
  request.contents = e.name;
  request.author = e.author;
  request.shape = folium_annot::shapes::Picture{picture->image, rect, picture->ref,
                                                {picture->width, picture->height}, e.name};
  auto index = folium_annot::add_annotation(store, request, meta);
  if (!index) return std::unexpected(EditError::Annot{std::move(index.error())});
  // Also called for a drawn rectangle, with rotation still 0. A negative rotation is passed as 0,
  // because the cast to unsigned would turn it into a huge number.
  auto oriented = folium_annot::orient_image_stamp(
      store, e.page, *index, rotation < 0 ? 0u : static_cast<unsigned>(rotation));
  if (!oriented) return std::unexpected(EditError::Annot{std::move(oriented.error())});
  return {};
}

std::expected<void, EditError> run_form_script(Store& store, const Edit::RunFormScript& e,
                                               EditCtx& ctx) {
  // Scripts run against the form's laid-out template, so a document without one is refused before
  // any shared state is set up.
  if (!ctx.template_)
    return std::unexpected(
        EditError::failed(Reason::of(ReasonKind::NotLaidOutXfa)));
  // An abandoned script turns the form's scripts off for the document and drops its
  // template, so an edit that still has one starts with the stop flag clear.
  xfa::RunnerShared shared{ctx.output, ctx.page_count, ctx.xfa_state, false, ctx.layout_later};
  auto ran = xfa::on_event(store, ctx.template_, e.path, e.event, shared);
  // Copied back before the result is looked at, so that a script that failed still leaves its
  // dataset stream and flags in the context. The two flags are joined with "or": in a batch, a
  // later script that ran normally must not clear what an earlier one reported.
  ctx.xfa_state = shared.datasets_stream;
  ctx.layout_owed = ctx.layout_owed || shared.layout_owed;
  ctx.ran_too_long = ctx.ran_too_long || shared.stopped;
  if (!ran) return std::unexpected(EditError::failed(std::move(ran.error())));
  return {};
}

using Matrix = std::array<double, 6>;

// The matrix that carries one box onto another by scaling and shifting, without turning. From {10,
// 20, 110, 70} to {0, 0, 200, 100} both scales are 2 and the shift is (-20, -40), so (10, 20)
// lands on (0, 0) and (110, 70) on (200, 100).
Matrix placement(const Rect& from, const Rect& to) {
  // A flat box would divide by zero; the tiny minimum keeps both scales finite.
  const double cw = std::max(from[2] - from[0], 0.000001);
  const double ch = std::max(from[3] - from[1], 0.000001);
  const double sx = (to[2] - to[0]) / cw;
  const double sy = (to[3] - to[1]) / ch;
  return {sx, 0, 0, sy, to[0] - from[0] * sx, to[1] - from[1] * sy};
}

Matrix turn_about_centre(const Rect& box, std::int32_t quarter_turns) {
  // The library computes the turn; its fields are copied in the order library_change reads them
  // back.
  const auto m = folium_edit::images::turn_about_centre({box[0], box[1], box[2], box[3]},
                                                        quarter_turns, false, false);
  return {m.a, m.b, m.c, m.d, m.e, m.f};
}

// Mirrors about the box's own centre, so the box stays where it is. With x from 10 to 30 the
// centre is 20 and x becomes 40 - x: 10 and 30 swap.
Matrix flip(const Rect& box, bool horizontal) {
  const double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
  if (horizontal) return {-1, 0, 0, 1, 2 * cx, 0};
  return {1, 0, 0, -1, 0, 2 * cy};
}

// Moves, turns and mirrors all become one placement matrix, so the library sees just three kinds
// of change: place, replace and delete.
std::expected<void, EditError> edit_image(Store& store, const Edit::EditImage& e) {
  auto images = listed_page_images(store, e.page);
  if (!images) return std::unexpected(EditError::Editing{std::move(images.error())});
  // The list can hold entries without an image, and those are refused like an index past the end.
  // The message counts from 1, so page 0 and image 0 read as page 1 and image 1.
  if (e.image >= images->size() || !(*images)[e.image].image)
    return std::unexpected(refused(folium_edit::EditErrorKind::NoImage,
                                   {{"page", folium_feature::number(e.page + 1)},
                                    {"image", folium_feature::number(e.image + 1)}}));
  // This index is used again in change_image below, so the list and the library have to number the
  // page's images alike.
  const PageImage& image = (*images)[e.image];
  // Moves scale the whole placed box; turns and mirrors go about the visible part's centre.
  const Rect& turned = image.visible ? image.bbox : image.placed_box();
  ImageChange change;
  if (const auto* move = std::get_if<ImageEdit::Move>(&e.change.value)) {
    change.value = ImageChange::Place{placement(image.placed_box(), move->rect)};
  } else if (const auto* rotate = std::get_if<ImageEdit::Rotate>(&e.change.value)) {
    change.value = ImageChange::Place{turn_about_centre(turned, rotate->quarter_turns)};
  } else if (const auto* mirror = std::get_if<ImageEdit::Flip>(&e.change.value)) {
    change.value = ImageChange::Place{flip(turned, mirror->horizontal)};
  } else if (const auto* replace = std::get_if<ImageEdit::Replace>(&e.change.value)) {
    // Refused before the picture is embedded, so that nothing is added for nothing.
    if (image.in_form)
      return std::unexpected(refused(folium_edit::EditErrorKind::FormArtworkReplace));
    auto picture = embed_image(store, replace->name, replace->bytes);
    if (!picture) return std::unexpected(EditError::Create{picture.error()});
    change.value = ImageChange::Replace{*picture};
  } else {
    // The last branch takes everything the tests above did not match, so a new kind of edit would
    // delete the image until it gets its own branch.
    change.value = ImageChange::Remove{};
  }
  auto changed = folium_edit::images::change_image(store, e.page, e.image, library_change(change));
  if (!changed) return std::unexpected(EditError::Editing{std::move(changed.error())});
  return {};
}

// A given rectangle is used as it stands. Without one the page size is read first, then the
// picture is embedded, then the box is worked out from both sizes.
std::expected<void, EditError> add_image(Store& store, const Edit::AddImage& e) {
  Rect rect{};
  if (e.rect) {
    rect = *e.rect;
  }
  // The page must exist before anything is embedded.
  folium_model::Size page_size;
  if (!e.rect) {
    const auto page_list = folium_model::page_list(store);
    const auto& pages = *page_list;
    if (e.page >= pages.size())
      return std::unexpected(EditError::Editing{folium_edit::EditError::no_page(e.page)});
    page_size = pages[e.page].display_size(store);
  }
  auto picture = embed_image(store, e.name, e.picture);
  if (!picture) return std::unexpected(EditError::Create{picture.error()});
  if (!e.rect) {
    const double w = std::max(picture->width, 1.0), h = std::max(picture->height, 1.0);
    // At most 80% of the page in each direction, and never enlarged. A picture of 1200 by 400 on a
    // page of 600 by 800 gives the smallest of 0.4, 1.6 and 1, so it becomes 480 by 160.
    const double scale = std::min({0.8 * page_size.width / w, 0.8 * page_size.height / h, 1.0});
    const double sw = w * scale, sh = h * scale;
    // Equal margins on opposite sides centre the box: 480 by 160 on 600 by 800 starts at (60,
    // 320).
    const double x = (page_size.width - sw) / 2, y = (page_size.height - sh) / 2;
    rect = {x, y, x + sw, y + sh};
  }
  folium_edit::added::PictureContent content;
  content.rect = rect;
  content.image = picture->ref;
  auto added = folium_edit::added::add_content(store, e.page, folium_edit::added::Content{content});
  if (!added) return std::unexpected(EditError::Editing{std::move(added.error())});
  return {};
}

// Shared by watermarks and backgrounds, which is why it takes the whole edit and looks up the type
// itself. The new picture is made ready first, so one that cannot be read ends the edit before the
// earlier mark is removed.
std::expected<void, EditError> add_mark(Store& store, const Edit& edit,
                                        const std::optional<MarkFile>& picture,
                                        const Faults& faults) {
  std::optional<PlacedXObject> made;
  if (picture) {
    auto source = mark_source(store, *picture, faults);
    if (!source) return std::unexpected(source.error());
    made = *source;
  }
  // A document carries one watermark and one background: a new one, or an update to fewer
  // pages, takes the earlier one off every page first. A refusal drops the working copy.
  const auto clear = [&store](folium_edit::MarkKind kind) -> std::expected<void, folium_edit::EditError> {
    Pages every(folium_model::page_list(store)->size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    // The number removed is ignored: a document without an earlier mark is the ordinary first case
    // here, whereas remove_marks below refuses it.
    if (auto removed = folium_edit::remove_marks(store, every, kind); !removed)
      return std::unexpected(std::move(removed.error()));
    return {};
  };
  // Starts as success. Each branch overwrites it with the result of clearing and adds the new mark
  // only if that worked, so one check at the end covers both steps.
  std::expected<void, folium_edit::EditError> done;
  if (const auto* w = edit.get_if<Edit::SetWatermark>()) {
    done = clear(folium_edit::MarkKind::Watermark);
    if (done) done = folium_edit::add_watermark(store, w->pages, watermark_of(*w, made), false);
  } else if (const auto* b = edit.get_if<Edit::SetBackground>()) {
    done = clear(folium_edit::MarkKind::Background);
    if (done) done = folium_edit::add_background(store, b->pages, background_of(*b, made), false);
  }
  if (!done) return std::unexpected(EditError::Editing{std::move(done.error())});
  return {};
}

// Removing works on the whole document, not on chosen pages.
std::expected<void, EditError> remove_marks(Store& store, const Edit::RemoveMarks& e) {
  Pages pages;
  const std::size_t count = folium_model::page_list(store)->size();
  for (std::size_t i = 0; i < count; ++i) pages.push_back(i);
  auto removed = folium_edit::remove_marks(store, pages, e.kind);
  if (!removed) return std::unexpected(EditError::Editing{std::move(removed.error())});
  // Nothing removed is a refusal, so the edit does not pass as a change when the document stayed
  // the same.
  if (*removed == 0) return std::unexpected(refused(folium_edit::EditErrorKind::NothingToRemove));
  return {};
}

// Confirms that the item is an added picture before embedding, so a wrong item leaves no unused
// picture in the store.
std::expected<void, EditError> replace_added_image(Store& store,
                                                   const Edit::ReplaceAddedImage& e) {
  bool found = false;
  // A list that cannot be read holds no such image.
  const auto listed =
      folium_edit::added::list_added(store).value_or(std::vector<folium_edit::added::Added>{});
  // Page, number and the picture flag must all match; a text item with the right number is not
  // enough.
  for (const auto& item : listed)
    found = found || (item.page == e.item.page && item.number == e.item.number && item.picture);
  if (!found) return std::unexpected(refused(folium_edit::EditErrorKind::ItemNotAnImage));
  auto picture = embed_image(store, e.name, e.picture);
  if (!picture) return std::unexpected(EditError::Create{picture.error()});
  // The item keeps its box, crop, turns and flips; only the picture changes.
  namespace added = folium_edit::added;
  // The item is read whole, given the new image reference and written back, which is how its other
  // settings survive.
  auto item = added::find(store, e.item.page, e.item.number);
  if (!item) return std::unexpected(EditError::Editing{std::move(item.error())});
  // The content is checked by its own type as well, because the flag above came from a separate
  // listing and get_if gives null for any other form.
  auto* content = std::get_if<added::PictureContent>(&item->content.form);
  if (!content) return std::unexpected(refused(folium_edit::EditErrorKind::ItemNotAnImage));
  content->image = picture->ref;
  auto done = added::update_content(store, e.item.page, e.item.number, item->content);
  if (!done) return std::unexpected(EditError::Editing{std::move(done.error())});
  return {};
}

// Turns a library's count into an edit result: an error is wrapped, 0 becomes the refusal the
// caller names, and any other count is success. Removing all links and creating links share it.
std::expected<void, EditError> counted(std::expected<std::size_t, folium_annot::AnnotError> count,
                                       folium_edit::EditErrorKind none) {
  if (!count) return std::unexpected(EditError::Annot{std::move(count.error())});
  if (*count == 0) return std::unexpected(refused(none));
  return {};
}

std::expected<void, EditError> duplicate_field(Store& store, const Edit::DuplicateField& e) {
  auto copies = folium_forms::author::duplicate_field(store, e.name, e.pages);
  using folium_forms::FormError;
  if (!copies) return std::unexpected(EditError::Form{copies.error()});
  // No copies and no error means that there was no page left to add the field to, which the user
  // should hear about instead of seeing nothing happen.
  if (*copies == 0)
    return std::unexpected(EditError::Form{FormError::of(FormError::Kind::AlreadyOnPages, e.name)});
  return {};
}

// The picture goes into the field's button icon and, where the XFA form has an icon button of that
// name, into the XFA data too, so that both descriptions of the form show the same picture.
std::expected<void, EditError> set_field_image(Store& store, const Edit::SetFieldImage& e,
                                               EditCtx& ctx) {
  const bool xfa =
      folium_xfa::has_packets(store) && folium_xfa::icon_button(store, e.name);
  // The type is needed for the XFA data alone. An unknown one is refused here before anything is
  // embedded, and this check is what allows media to be dereferenced further down; a plain form
  // leaves the bytes to embed_image.
  const auto media = image_content_type(e.picture);
  if (xfa && !media)
    return std::unexpected(
        EditError::failed(Reason::of(ReasonKind::XfaPictureType, {{"field", e.name}})));
  auto picture = embed_image(store, "", e.picture);
  if (!picture) return std::unexpected(EditError::Create{picture.error()});
  if (auto set = set_button_icon(store, e.name, *picture); !set)
    return std::unexpected(EditError::Form{set.error()});
  if (!xfa) return {};
  // The template is optional: without one a null root is passed and the picture is still written.
  auto written = folium_xfa::write_picture(store, e.name, e.picture, *media,
                                           ctx.template_ ? &ctx.template_->root : nullptr,
                                           ctx.xfa_state);
  if (!written) return std::unexpected(EditError::failed(Reason::xfa(std::move(written.error()))));
  if (!written->first && written->second.empty())
    return std::unexpected(
        EditError::write_failed(Reason::of(ReasonKind::XfaPictureNotWritten, {{"field", e.name}})));
  for (auto& note : written->second) ctx.output.messages.push_back(js::Line::note(std::move(note)));
  // The form follows its new data as after an import: laid out again with the picture,
  // and its fields reading the data back.
  xfa_after_data_change(store, ctx, false);
  return {};
}

// Where a heading stands in its page's text: its words as the text layer joins them and the
// top left corner of its first line (page space).
struct HeadingPlace {
  std::string text;
  float left = 0;
  float top = 0;
};

// The heading found in the page's text, at or after glyph `from` (moved past it): the
// first run of glyphs whose characters, white space left out, are the heading's. A tag
// tree's text can hold spaces between letters that the page does not show ("P D F"): the
// page's own word breaks and lines make the words.
std::optional<HeadingPlace> find_heading(const folium_render::text::PageText& text,
                                         std::string_view heading, std::size_t& from) {
  // Compared without spaces, so a tag text of "P D F" looks for "PDF".
  std::string wanted;
  for (const char c : heading)
    if (c != ' ') wanted += c;
  // A heading of spaces alone would match anywhere, so it is not searched for, and the position
  // stays as it was.
  if (wanted.empty()) return std::nullopt;
  const auto glyphs = text.glyphs();
  const auto lines = text.lines();
  const auto breaks = text.space_before();
  // Every glyph's characters without white space, and where each glyph starts in them.
  std::string joined;
  std::vector<std::size_t> starts;
  starts.reserve(glyphs.size());
  for (const auto& g : glyphs) {
    // Noted before the glyph's characters are added, so the list is in ascending order, which the
    // binary searches below rely on. A glyph of white space alone adds nothing and shares its
    // start with the next glyph.
    starts.push_back(joined.size());
    for (const char c : g.text)
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') joined += c;
  }
  // A position past the last glyph starts at the end of the text, where nothing can match.
  const std::size_t begin = from < starts.size() ? starts[from] : joined.size();
  // One glyph can hold several characters. With the glyphs "fi" and "n" the starts are 0 and 2, so
  // a search for "in" hits 1, inside the first glyph, and goes on from 2.
  std::size_t at = joined.find(wanted, begin);
  // A match must start where a glyph starts.
  while (at != std::string::npos && !std::ranges::binary_search(starts, at))
    at = joined.find(wanted, at + 1);
  if (at == std::string::npos) return std::nullopt;
  // Turns the character offset back into the index of a glyph, which rectangles, lines and breaks
  // are looked up by.
  const auto first = static_cast<std::size_t>(std::ranges::lower_bound(starts, at) - starts.begin());
  HeadingPlace place;
  place.left = glyphs[first].rect.x0;
  place.top = glyphs[first].rect.y0;
  std::size_t i = first;
  // Runs over the glyphs that start before the match ends: for "PDF" found at 0 these are the ones
  // starting at 0, 1 and 2.
  for (; i < glyphs.size() && starts[i] < at + wanted.size(); ++i) {
    // One space for a word break or a new line, and none before the first glyph, so a heading over
    // two lines becomes a single title line.
    if (i > first && (breaks[i] != 0 || lines[i] != lines[i - 1])) place.text += ' ';
    place.text += glyphs[i].text;
    // Glyphs on later lines are left out of the corner, since a second line may begin further left
    // than the first.
    if (lines[i] == lines[first]) {
      place.top = std::min(place.top, glyphs[i].rect.y0);
      place.left = std::min(place.left, glyphs[i].rect.x0);
    }
  }
  // Moved on only after a match. A repeated heading text then finds its next occurrence, and a
  // heading that was not found does not push the search past those after it.
  from = i;
  return place;
}

// Makes one bookmark per heading. Finding the heading in the page's text improves the title and
// adds a position; if any part of that is unavailable, the bookmark is still made from the tag
// tree.
std::expected<void, EditError> bookmarks_from_structure(Store& store, EditCtx& ctx) {
  const auto headings = folium_a11y::headings::headings(store);
  std::vector<folium_organize::outline::OutlineEntry> entries;
  entries.reserve(headings.size());
  // Each page's text read once; a heading is looked for after the one before it on its page.
  std::unordered_map<std::size_t, std::pair<folium_render::text::SharedPageText, std::size_t>> read;
  for (const Heading& h : headings) {
    // Begins with the tag tree's text and no position, which is what remains when the lookup below
    // finds nothing.
    folium_organize::outline::OutlineEntry entry{h.text, h.page, h.id, h.level, std::nullopt};
    if (ctx.page_text && ctx.to_user) {
      // A new entry holds no text and glyph position 0. A page without text is remembered as well,
      // so it is not asked for again at its next heading.
      auto [it, fresh] = read.try_emplace(h.page);
      if (fresh) it->second.first = ctx.page_text(h.page);
      if (const auto& text = it->second.first)
        if (auto place = find_heading(*text, h.text, it->second.second)) {
          entry.title = std::move(place->text);
          // The corner is in page space and the bookmark needs user space. If the conversion gives
          // nothing, the better title is kept without a position.
          if (const auto user = ctx.to_user(h.page, place->left, place->top))
            entry.at = std::array<double, 2>{user->first, user->second};
        }
    }
    entries.push_back(std::move(entry));
  }
  auto added = folium_organize::outline::add_bookmark_tree(store, "Untitled", entries);
  if (!added) return std::unexpected(EditError::Outline{std::move(added.error())});
  return {};
}

// Figures are named by object number; their generation is the store's.
std::expected<void, EditError> tag_edit(Store& store, const Edit& edit) {
  std::expected<void, folium_a11y::AltError> done;
  if (const auto* alt = edit.get_if<Edit::SetAltText>()) {
    const folium_cos::object::ObjRef element{alt->element, store.generation(alt->element)};
    done = folium_a11y::alt::set_alt(store, element, alt->text);
  } else {
    // Dereferenced without a check because the two overloads that call this function pass either
    // SetAltText or MarkDecorative. A third type would need its own branch.
    const auto number = edit.get_if<Edit::MarkDecorative>()->element;
    done = folium_a11y::alt::mark_decorative(
        store, folium_cos::object::ObjRef{number, store.generation(number)});
  }
  if (!done)
    return std::unexpected(EditError::Accessibility{folium_a11y::A11yError(std::move(done.error()))});
  return {};
}

// Chooses between two formats. Missing data, a document without XFA packets, or a file that is not
// XFA data goes through the XFDF import; XFA data goes into the form's datasets.
std::expected<void, EditError> import_data(Store& store, const Edit::ImportData& e,
                                           EditCtx& ctx) {
  const auto xfdf = [&]() -> std::expected<void, EditError> {
    // The import changes the edit's working copy; a failure leaves the session to drop it.
    const std::string_view data =
        e.data ? std::string_view(reinterpret_cast<const char*>(e.data->data()), e.data->size())
               : std::string_view();
    // Receives the file's raw bytes, not the decoded text, on each path that leads here. Missing
    // data arrives as an empty view and is left to the import to judge.
    auto done = folium_xfdf::import(store, data);
    if (!done) return std::unexpected(EditError::Data{std::move(done.error())});
    // The import's own recalculation runs no scripts: the scripted totals follow the
    // imported values here, so that none keeps a value computed from the old ones.
    if (ctx.js)
      if (auto again = folium_forms::recalculate_with(store, *ctx.js); !again)
        return std::unexpected(EditError::Form{std::move(again.error())});
    return {};
  };
  if (!e.data || !folium_xfa::has_packets(store)) return xfdf();
  const std::string_view bytes(reinterpret_cast<const char*>(e.data->data()), e.data->size());
  // A file that cannot be decoded ends the edit instead of being tried as XFDF. One that decodes
  // to something other than a string does go to XFDF.
  auto decoded = decode_data_file(bytes);
  if (!decoded) return std::unexpected(EditError::failed(decoded.error()));
  const auto* text = std::get_if<std::string>(&*decoded);
  if (!text || !is_xfa_data_file(*text)) return xfdf();
  auto nodes = folium_xfa::import_data(store, *text, ctx.xfa_state);
  if (!nodes) return std::unexpected(EditError::failed(Reason::xfa(std::move(nodes.error()))));
  ctx.output.console.push_back(js::Line::note(
      xfa::RunnerNote::counted(xfa::RunnerNoteKind::ImportedNodes, *nodes)));
  xfa_after_data_change(store, ctx, true);
  return {};
}

// ---- Security ----

std::string hex(const std::array<std::uint8_t, 32>& bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    // High half first, so 0xAF gives "af" and the 32 bytes give 64 characters.
    out += DIGITS[b >> 4];
    out += DIGITS[b & 0xF];
  }
  return out;
}

// Everything that can be refused early, the settings and the random source, is checked before
// set_encryption changes the store.
std::expected<void, EditError> protect(Store& store, const Protection& p, EditCtx& ctx) {
  if (auto valid = p.validate(); !valid) return valid;
  // Key material and a generated permissions password come from the random source,
  // never from the edit's seed, which others could reconstruct.
  const auto key = ctx.entropy();
  // Drawn separately from the key, so the generated password tells nothing about the seed. Both
  // are drawn even if the user chose a password, and if either is missing the edit is refused.
  const auto password = ctx.entropy();
  if (!key || !password)
    return std::unexpected(EditError::failed(Reason::of(ReasonKind::NoRandomSource)));
  folium_crypt::EncryptionSetup setup;
  // The loop runs over the seed's length, so the seed must not be longer than what one draw
  // returns.
  for (std::size_t i = 0; i < setup.seed.size(); ++i) setup.seed[i] = (*key)[i];
  setup.user_password = p.open_password.value_or("");
  // Always explicit: an empty permissions password would mean "the open password".
  setup.owner_password = p.permissions_password ? *p.permissions_password : hex(*password);
  setup.permissions = static_cast<std::int32_t>(p.permission_bits());
  setup.algorithm = algorithm(p.compatibility);
  setup.encrypt_metadata = p.encrypt_metadata;
  auto done = store.set_encryption(setup);
  if (!done) return std::unexpected(EditError::Message{Reason::cos(done.error())});
  return {};
}

// Without an output handler there is no protection to take off, and the edit is refused instead of
// counting as a change.
std::expected<void, EditError> remove_security(Store& store) {
  if (!store.output_handler())
    return std::unexpected(EditError::Message{Reason::of(ReasonKind::NotProtected)});
  store.remove_encryption();
  return {};
}

// The edit types the session does part of the work for.
using Result = std::expected<void, EditError>;
// These overloads only adapt the functions above to the one signature run_edit calls. Overload
// resolution picks them by the type of the third argument, and each drops what its function does
// not need.
Result run(Store& s, const Edit&, const Edit::ReplacePages& e, EditCtx&, const Faults& f) {
  return replace_pages(s, e, f);
}
Result run(Store& s, const Edit&, const Edit::ImportPages& e, EditCtx& c, const Faults& f) {
  return import_pages(s, e, c, f);
}
Result run(Store& s, const Edit&, const Edit::AddStamp& e, EditCtx& c, const Faults& f) {
  return add_stamp(s, e, c, f);
}
Result run(Store& s, const Edit&, const Edit::RunFormScript& e, EditCtx& c, const Faults&) {
  return run_form_script(s, e, c);
}
Result run(Store& s, const Edit&, const Edit::EditImage& e, EditCtx&, const Faults&) {
  return edit_image(s, e);
}
Result run(Store& s, const Edit&, const Edit::AddImage& e, EditCtx&, const Faults&) {
  return add_image(s, e);
}
Result run(Store& s, const Edit&, const Edit::ImportData& e, EditCtx& c, const Faults&) {
  return import_data(s, e, c);
}
Result run(Store& s, const Edit&, const Edit::Protect& e, EditCtx& c, const Faults&) {
  return protect(s, e.protection, c);
}
Result run(Store& s, const Edit&, const Edit::RemoveSecurity&, EditCtx&, const Faults&) {
  return remove_security(s);
}
Result run(Store& s, const Edit&, const Edit::BookmarksFromStructure&, EditCtx& c, const Faults&) {
  return bookmarks_from_structure(s, c);
}
// Passes the whole edit on, because tag_edit serves two types and finds out itself which one it
// has.
Result run(Store& s, const Edit& edit, const Edit::SetAltText&, EditCtx&, const Faults&) {
  return tag_edit(s, edit);
}
Result run(Store& s, const Edit& edit, const Edit::MarkDecorative&, EditCtx&, const Faults&) {
  return tag_edit(s, edit);
}
Result run(Store& s, const Edit&, const Edit::SetFieldImage& e, EditCtx& c, const Faults&) {
  return set_field_image(s, e, c);
}
Result run(Store& s, const Edit&, const Edit::DuplicateField& e, EditCtx&, const Faults&) {
  return duplicate_field(s, e);
}
// The picture is passed beside the edit so that add_mark can embed it without knowing yet which of
// the two marks it belongs to.
Result run(Store& s, const Edit& edit, const Edit::SetWatermark& e, EditCtx&, const Faults& f) {
  return add_mark(s, edit, e.picture, f);
}
Result run(Store& s, const Edit& edit, const Edit::SetBackground& e, EditCtx&, const Faults& f) {
  return add_mark(s, edit, e.picture, f);
}
Result run(Store& s, const Edit&, const Edit::RemoveMarks& e, EditCtx&, const Faults&) {
  return remove_marks(s, e);
}
Result run(Store& s, const Edit&, const Edit::ReplaceAddedImage& e, EditCtx&, const Faults&) {
  return replace_added_image(s, e);
}
Result run(Store& s, const Edit&, const Edit::RemoveAllLinks& e, EditCtx&, const Faults&) {
  return counted(folium_annot::links::remove_all(s, e.pages),
                 folium_edit::EditErrorKind::NoLinksToRemove);
}
// Copies each link into the library's own request type and adds them in one call, so the count
// covers all of them together.
Result run(Store& s, const Edit&, const Edit::CreateLinks& e, EditCtx&, const Faults&) {
  std::vector<folium_annot::links::UrlLink> requests;
  requests.reserve(e.links.size());
  for (const auto& link : e.links) requests.push_back({link.page, link.rects, link.uri});
  return counted(folium_annot::links::add_many(s, requests, e.border),
                 folium_edit::EditErrorKind::NoWebAddresses);
}
// Runs the edits in order on the same store and context, so each sees the changes of those before
// it. The first failure stops the batch, with earlier changes still in the store for the caller to
// drop. Going through run_edit lets batches nest and gives each inner edit the page preparation
// done there; an empty batch succeeds.
Result run(Store& s, const Edit&, const Edit::Batch& e, EditCtx& c, const Faults& f) {
  for (const Edit& inner : e.edits)
    if (auto done = run_edit(s, inner, c, f); !done) return done;
  return {};
}

}  // namespace

// The single way in for all edits, including those inside a batch. It prepares the pages an edit
// names and then lets the variant's static type choose the overload.
std::expected<void, EditError> run_edit(Store& store, const Edit& edit, EditCtx& ctx,
                                        const Faults& faults) {
  return edit.visit([&](const auto& e) {
    // A page whose object the tree lists at more than one place gets an object of its own
    // first, so that the change stays on the page the user chose; a page that is not
    // there is left to the edit to refuse.
    for (const std::size_t page : named_pages_of_type(e)) (void)folium_model::own_page(store, page);
    // Both the edit and its unpacked value are passed: the value selects the overload, while the
    // edit serves the functions shared by two types.
    return run(store, edit, e, ctx, faults);
  });
}

// A batch needs scripts or removes something as soon as one inner edit does. Its scope is the one
// the inner edits share, or Full once two differ; after that it stays Full, since any narrower
// scope differs from it again.
EditTraits traits_of(const Edit& edit) {
  if (const auto* batch = edit.get_if<Edit::Batch>()) {
    // An empty batch keeps these values unchanged.
    EditTraits traits = Edit::Batch::traits;
    for (const Edit& inner : batch->edits) {
      const EditTraits each = traits_of(inner);
      traits.scripts = traits.scripts || each.scripts;
      traits.removes = traits.removes || each.removes;
      // The first edit is recognised by its address and sets the scope outright; comparing it with
      // the batch's own default could widen the scope for no reason.
      if (&inner == &batch->edits.front())
        traits.scope = each.scope;
      else if (each.scope != traits.scope)
        traits.scope = Scope::Full;
    }
    return traits;
  }
  return edit.visit([](const auto& e) { return traits_of(e); });
}

Scope scope_of(const Edit& edit) { return traits_of(edit).scope; }

bool uses_scripts(const Edit& edit) { return traits_of(edit).scripts; }

// Adds to what the caller passes in: names are appended in edit order with duplicates kept, and
// the flag is set but never cleared, so it should start false. Edits of other types add nothing.
void collect(const Edit& edit, std::vector<std::string>& names, bool& all) {
  if (const auto* set = edit.get_if<Edit::SetFieldValue>()) {
    names.push_back(set->name);
  } else if (edit.get_if<Edit::ResetForm>()) {
    all = true;
  } else if (const auto* batch = edit.get_if<Edit::Batch>()) {
    for (const Edit& inner : batch->edits) collect(inner, names, all);
  }
}

std::string renamed_fields_note(const std::vector<std::pair<std::string, std::string>>& renamed) {
  const std::size_t n = renamed.size();
  std::string pairs;
  // Lists five pairs at most and counts the rest: 7 renamed fields give five pairs followed by ",
  // and 2 more".
  for (std::size_t i = 0; i < n && i < 5; ++i) {
    if (i) pairs += ", ";
    pairs += renamed[i].first + " \u2192 " + renamed[i].second;
  }
  const std::string more = n > 5 ? ", and " + std::to_string(n - 5) + " more" : "";
  return "inserted pages renamed " + std::to_string(n) + " form field" + (n == 1 ? "" : "s") +
         " to keep their names separate (" + pairs + more +
         "); scripts that refer to the old names were not rewritten";
}

}  // namespace folium_engine
