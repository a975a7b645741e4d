// Laying a dynamic form out into the document, and reading back the report of a layout
// made before, whose presence marks a form whose pages are already in the document.

#include <algorithm>

#include "folium/xfa/data.hpp"
#include "folium/xfa/layout.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/packets.hpp"
#include "folium/xfa/parse.hpp"
#include "folium/xfa/pdf.hpp"
#include "folium/xfa/xfa.hpp"
#include "stored_form.hpp"

namespace folium_xfa {

namespace {

using folium_cos::object::Dict;
using folium_cos::object::Object;

// A stored count: an integer, or a whole finite real, bounded; anything else 0.
std::size_t stored_count(const Object* value, std::int64_t most) {
  if (!value) return 0;
  // The clamp comes before the cast because a negative number cast to an unsigned type would
  // become huge; a stored -3 gives 0.
  return static_cast<std::size_t>(std::clamp<std::int64_t>(value->as_int().value_or(0), 0, most));
}

}  // namespace

// The order is reader, layout, writer, which follows the stages of render_into. The reader's list
// is taken by value so that a caller can move it in and have it extended in place.
std::vector<std::string> report_warnings(std::vector<std::string> reader,
                                         const std::vector<std::string>& layout,
                                         const std::vector<std::string>& writer) {
  reader.insert(reader.end(), layout.begin(), layout.end());
  reader.insert(reader.end(), writer.begin(), writer.end());
  reader.erase(std::unique(reader.begin(), reader.end()), reader.end());
  return reader;
}

std::expected<std::optional<Report>, XfaError> existing_layout(
    const folium_cos::document::Document& store) {
  const auto form = script::acroform(store);
  // Returning nullopt here is a success that holds no report, not an error. Callers therefore test
  // two levels, as is_dynamic does with "stored && *stored".
  if (!form) return std::nullopt;
  const Object* entry = form->dict.get("FLXfaLayout");
  if (!entry) return std::nullopt;
  const auto resolved = store.resolve(*entry);
  const Dict* d = resolved ? resolved->dict_view() : nullptr;
  if (!d) return std::nullopt;
  Report r;
  if (const Object* w = d->get("Warnings")) {
    const auto list = store.resolve(*w);
    if (const auto* a = list ? list->as_array() : nullptr) {
      for (const Object& item : *a) {
        // The limit counts the warnings kept, not the items seen, so items that are not direct
        // strings are skipped without using it up.
        if (r.warnings.size() == kMaxStoredWarnings) break;
        if (const auto* s = item.as_string()) r.warnings.push_back(s->to_text());
      }
    }
  }
  r.pages = stored_count(d->get("Pages"), kMaxStoredPages);
  r.fields = stored_count(d->get("Fields"), kMaxStoredFields);
  return r;
}

bool is_dynamic(const folium_cos::document::Document& store) {
  const auto stored = existing_layout(store);
  // A report from an earlier layout settles the question before any packet is read: the pages are
  // already there, and render_into refuses to lay the form out again.
  if (stored && *stored) return false;
  const auto read = packets::read_packets(store);
  if (!read || !*read) return false;
  // Either sign is enough: the document asks for rendering, or it has no fields of its own to
  // show.
  return (*read)->needs_rendering || !(*read)->has_fields;
}

std::expected<Report, XfaError> render_into(folium_cos::document::Document& store,
                                            const std::function<bool(std::size_t pages)>* watch) {
  if (!is_dynamic(store)) return std::unexpected(XfaError::not_xfa());
  auto stored = read_stored_form(store);
  // The text and the parsed template below are references into this result, so it has to stay
  // alive until the report is built.
  if (!stored) return std::unexpected(std::move(stored.error()));
  const std::string& text = stored->text;
  parse::Read& parsed = stored->read;
  bool too_many = false;
  const auto data = data::parse_datasets(text, too_many);
  // Data too large to read is not dropped in silence: the form opens empty and says so.
  if (too_many) parsed.warnings.emplace_back(data::kDataTooLargeWarning);
  // The overrides go in before the layout, so the pages show the changed template and not the one
  // just parsed.
  const model::Template form = script::apply_overrides(parsed.form, script::overrides(store));
  auto laid = layout::layout(form, data ? &*data : nullptr, watch);
  if (!laid) return std::unexpected(std::move(laid.error()));
  if (laid->pages.empty())
    return std::unexpected(XfaError::bad_template(XfaReason::of(XfaReasonKind::NoPagesLaidOut)));
  auto written = pdf::write_form(store, *laid);
  if (!written) return std::unexpected(std::move(written.error()));
  // The reader's warnings are moved out only here, after the note about oversized data has had its
  // chance to join them. The last member is the size in bytes of the packet text.
  return Report{report_warnings(std::move(parsed.warnings), laid->warnings, written->warnings),
                written->pages, written->fields, text.size()};
}

}  // namespace folium_xfa
