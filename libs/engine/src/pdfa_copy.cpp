// Save as PDF/A's copy: converted from a snapshot's store and written whole, dated by the
// snapshot's clock.

#include "folium/engine/pdfa_copy.hpp"

#include "errors.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "lift_error.hpp"

namespace folium_engine {

std::expected<PdfaCopy, EditError> pdfa_copy(const Snapshot& snapshot,
                                             folium_preflight::Level level) {
  // Without a store there is nothing to convert, and the error says why the snapshot could not be
  // edited.
  if (!snapshot.store) return std::unexpected(errors::cannot_edit(snapshot.edit_error));
  const Store& store = *snapshot.store;
  // Removing the protection in the copy takes the same permission as changing the document.
  if (const auto& handler = store.security) {
    // An unrestricted handler gives full access, which passes the check whatever the permission
    // bits say.
    const Access access{static_cast<std::uint32_t>(handler->permissions()), !handler->restricted()};
    const Edit edit = Edit::ConvertPdfA{level == folium_preflight::Level::A3b};
    if (auto allowed = check_permission(edit, access); !allowed) return std::unexpected(allowed.error());
  }
  // The conversion changes the store it is given, so it works on a clone and the snapshot stays as
  // it was.
  Store copy = store.clone();
  auto converted = guard([&] { return folium_preflight::convert(copy, level); });
  // The result is nested: the outer error is a fault reported by `guard`, the inner one the
  // conversion's own refusal.
  if (!converted) return std::unexpected(errors::write_failed(Reason::fault(converted.error())));
  if (!*converted)
    return std::unexpected(lift<ErrorFamily::Preflight>(std::move(converted->error())));
  PdfaCopy out{std::move(**converted), std::nullopt};
  // A conversion that did not succeed is still an answer, not an error: the report goes back with
  // `bytes` empty, and nothing is written.
  if (!out.report.converted()) return out;
  const auto& t = snapshot.taken_at;
  // The date comes from the snapshot rather than the current time; a snapshot without one passes
  // no date on.
  const auto options =
      detail::write_options(t ? std::optional(folium_cos::writer::pdf_date(*t)) : std::nullopt);
  auto written = guard([&] { return folium_cos::writer::write_full(copy, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  out.bytes = folium_cos::bytes::make_buffer(std::move(**written));
  return out;
}

}  // namespace folium_engine
