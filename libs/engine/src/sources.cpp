// Reading source files: the stores that page imports and marks take their material from.

#include "folium/engine/sources.hpp"

#include <algorithm>
#include <string_view>

#include "folium/crypt/security_handler.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {

// Opens source files and turns each way of failing into a reason that can be shown with the file's
// name. Opening goes through one guarded reader; on top of it sits a permission check, then
// wrappers that add the name or ask only for a page count or a yes or no. Marks take their own
// path: the leading bytes decide whether a file is placed as a PDF page or as an image.
std::string SourceProblem::message() const { return reason().message(); }

Reason SourceProblem::reason() const {
  switch (kind) {
    case Kind::NeedsPassword:
      return Reason::of(ReasonKind::SourceNeedsPassword);
    case Kind::BadPassword:
      return Reason::of(ReasonKind::SourceBadPassword);
    case Kind::CopyingRefused:
      return Reason::of(ReasonKind::SourceCopyingRefused);
    // A plain read failure leaves the switch, because its reason depends on whether a parser error
    // was kept: with one, that error is passed on; without one, the file is just unreadable.
    case Kind::ReadFailed:
      break;
  }
  if (cos) return Reason::cos(*cos);
  return Reason::of(ReasonKind::FileUnreadable);
}

namespace {

// The result has two layers: the outer one fails when the guarded call itself did not complete,
// the inner one when the parser returned an error. Only the inner one has details to keep, and its
// two password errors become kinds of their own so that a caller can tell a missing password from
// a wrong one.
std::expected<Store, SourceProblem> read_store(const Buffer& bytes,
                                               const std::optional<std::string>& password,
                                               const Faults& faults) {
  auto opened = guard([&] {
    return faults.open_store(bytes, password, folium_cos::document::FULL_DECODE_LIMIT);
  });
  if (!opened)
    return std::unexpected(SourceProblem{SourceProblem::Kind::ReadFailed, std::nullopt});
  if (!*opened) {
    const auto& error = opened->error();
    if (error.kind() == folium_cos::CosError::Kind::PasswordRequired)
      return std::unexpected(SourceProblem{SourceProblem::Kind::NeedsPassword, std::nullopt});
    if (error.kind() == folium_cos::CosError::Kind::WrongPassword)
      return std::unexpected(SourceProblem{SourceProblem::Kind::BadPassword, std::nullopt});
    return std::unexpected(SourceProblem{SourceProblem::Kind::ReadFailed, error});
  }
  return std::move(**opened);
}

}  // namespace

std::expected<Store, SourceProblem> source_document(const Buffer& bytes,
                                                    const std::optional<std::string>& password,
                                                    const Faults& faults) {
  auto store = read_store(bytes, password, faults);
  if (!store) return store;
  // An unencrypted file has no handler and passes, as does one whose handler reports no
  // restriction.
  if (const auto& handler = store->security; handler && handler->restricted()) {
    const auto bits = static_cast<std::uint32_t>(handler->permissions());
    // Either permission is enough: a file that allows assembling but not modifying is accepted,
    // and only one that grants neither is refused.
    if ((bits & (PERMIT_MODIFY | PERMIT_ASSEMBLE)) == 0)
      return std::unexpected(SourceProblem{SourceProblem::Kind::CopyingRefused, std::nullopt});
  }
  return store;
}

std::expected<Store, EditError> open_source_with(const std::string& name, const Buffer& bytes,
                                                 const std::optional<std::string>& password,
                                                 const Faults& faults) {
  auto store = source_document(bytes, password, faults);
  if (!store) return std::unexpected(EditError::source(name, store.error().reason()));
  return std::move(*store);
}

std::expected<Store, EditError> open_source(const std::string& name, const Buffer& bytes,
                                            const Faults& faults) {
  return open_source_with(name, bytes, std::nullopt, faults);
}

std::optional<std::size_t> source_page_count(const Buffer& bytes,
                                             const std::optional<std::string>& password,
                                             const Faults& faults) {
  // Reads without the permission check, so a restricted file still gets a count here though
  // source_document would refuse it. Every failure, in opening or in counting, ends as an empty
  // result.
  auto store = read_store(bytes, password, faults);
  if (!store) return std::nullopt;
  auto count = guard([&] { return folium_organize::page_count(*store); });
  if (!count || !*count) return std::nullopt;
  return **count;
}

// An empty result is the good outcome: the file opened and may be copied from. The store opened
// for the check is dropped.
std::optional<SourceProblem> combine_source_check(const Buffer& bytes,
                                                  const std::optional<std::string>& password,
                                                  const Faults& faults) {
  auto store = source_document(bytes, password, faults);
  if (!store) return store.error();
  return std::nullopt;
}

std::expected<std::size_t, EditError> page_count_of(const std::string& name, const Buffer& bytes,
                                                    const Faults& faults) {
  // No password can be given on this path, so a file that needs one fails with that reason under
  // its name.
  auto store = open_source(name, bytes, faults);
  if (!store) return std::unexpected(store.error());
  auto count = folium_organize::page_count(*store);
  if (!count) return std::unexpected(EditError::Organize{std::move(count.error())});
  return *count;
}

bool looks_like_pdf(const Buffer& bytes) {
  // The size test also protects the subtraction below, which is unsigned and would wrap for fewer
  // than five bytes.
  if (!bytes || bytes->size() < 5) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The last offset tried keeps the five-byte marker inside the first 1024 bytes, since 1019 + 5 =
  // 1024. A 5-byte file gives 0 and one comparison; a 100-byte file stops at offset 95.
  const std::size_t last = std::min<std::size_t>(text.size() - 5, 1019);
  for (std::size_t at = 0; at <= last; ++at)
    if (text.compare(at, 5, "%PDF-") == 0) return true;
  return false;
}

std::expected<PlacedXObject, EditError> mark_source(Store& store, const MarkFile& file,
                                                    const Faults& faults) {
  if (looks_like_pdf(file.bytes)) {
    auto source =
        faults.open_store(file.bytes, std::nullopt, folium_cos::document::FULL_DECODE_LIMIT);
    if (!source)
      return std::unexpected(EditError::source(file.name, Reason::cos(source.error())));
    auto form = folium_organize::import::page_as_form(store, *source, file.page);
    if (!form) return std::unexpected(EditError::Organize{std::move(form.error())});
    return PlacedXObject{form->first, form->second.first, form->second.second, false};
  }
  // Whatever lacks the PDF marker is tried as an image, so a file that is neither fails with the
  // image error.
  auto image = embed_image(store, file.name, file.bytes);
  if (!image) return std::unexpected(EditError::Create{image.error()});
  image->image = true;
  return *image;
}

}  // namespace folium_engine
