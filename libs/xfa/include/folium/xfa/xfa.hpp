#pragma once
// Dynamic XFA forms as the session opens and edits them: the layout report, laying the form
// out into pages, redrawing its fields, taking the values of its data and writing them back,
// importing data files and pictures, and the script template its events run from.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/feature/any_error.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/forms/forms.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/model.hpp"
#include "folium/xfa/packets.hpp"
#include "folium/xfa/parse.hpp"

namespace folium_xfa {

// What laying a dynamic form out did: its warnings for the user (adjacent repeats merged),
// the pages and top-level fields written, and the length of the packets text it was made
// from (0 in a report read back from the document).
struct Report {
  std::vector<std::string> warnings;
  std::size_t pages = 0;
  std::size_t fields = 0;
  std::size_t xfa_bytes = 0;
  friend bool operator==(const Report&, const Report&) = default;
};

// The warnings of a layout for its report: the template reader's, the layout's and the
// form writer's in turn, a warning equal to the one just before it dropped.
std::vector<std::string> report_warnings(std::vector<std::string> reader,
                                         const std::vector<std::string>& layout,
                                         const std::vector<std::string>& writer);

// The most warnings a stored report gives back, and the bounds of its counts.
inline constexpr std::size_t kMaxStoredWarnings = 100;
inline constexpr std::int64_t kMaxStoredPages = 100000;
inline constexpr std::int64_t kMaxStoredFields = 1000000;

// The report this program stored when it laid the form out before (FLXfaLayout in the
// AcroForm), or nothing when it did not; a malformed part reads as empty or 0.
std::expected<std::optional<Report>, XfaError> existing_layout(
    const folium_cos::document::Document& store);

// Whether the document is a dynamic XFA form still to be laid out: it holds XFA packets,
// no stored layout, and asks for rendering or has no AcroForm fields of its own.
bool is_dynamic(const folium_cos::document::Document& store);

// Lays the dynamic form out, with its data and the scripts' stored overrides, into the
// store's pages and AcroForm fields. Nothing changes before the layout succeeded; a failure
// while writing can leave objects behind, so callers lay out a copy. `watch` is asked before
// each page (layout::PageWatch): a false stops the layout with "the layout was stopped".
std::expected<Report, XfaError> render_into(
    folium_cos::document::Document& store,
    const std::function<bool(std::size_t pages)>* watch = nullptr);

// Gives each push button that has no action of its own and carries the page writer's mark of
// an XFA click script (FLXfaClick on the field or one of its widgets), or whose form node has
// a click script in the template (a static form's button), an empty script action, so that
// pressing it runs as a script button. The document is not changed.
void mark_script_buttons(const folium_cos::document::Document& store,
                         std::vector<folium_forms::Field>& fields);

// Whether the store's form holds XFA packets with a template in them.
bool has_packets(const folium_cos::document::Document& store);

// Whether the text of a data file is XFA data rather than ordinary form data (XFDF, HTML):
// the local name of its root element, found past byte-order marks, white space and at most
// 100 prolog items within the first 64 KiB, is neither empty nor xfdf, fields, html or body.
// A document type declaration is skipped unread.
bool is_data(std::string_view text);

// Imports an XFA data file (XDP or bare XML, rooted as the form's data when the template
// reads) into the form's datasets; `datasets` names the stream an earlier write added, is
// overwritten, and follows the stream written. Gives the number of data nodes imported.
std::expected<std::size_t, XfaError> import_data(folium_cos::document::Document& store,
                                                 const std::string& text,
                                                 std::optional<folium_cos::object::ObjRef>& datasets);

// Whether the store's field list holds a push button of that full name whose click imports
// an icon (an XFA image field).
bool icon_button(const folium_cos::document::Document& store, const std::string& name);

// Writes a picture of that media type into the XFA data of the field `name`, at the data path
// of its SOM path (the page writer's, else the name itself) over the template `root` when
// given, else read from the path alone; the datasets reference follows the write. Gives
// whether it changed anything and its notes for the user.
std::expected<std::pair<bool, std::vector<XfaReason>>, XfaError> write_picture(
    folium_cos::document::Document& store, const std::string& name,
    const folium_cos::bytes::Buffer& bytes, const std::string& media_type,
    const model::Subform* root, std::optional<folium_cos::object::ObjRef>& datasets);

namespace script {
// The template of the form, the reader's warnings dropped: the packets' error, not an
// XFA form when it has no packets, "the XFA packets hold no template" when their text is
// blank, or the template reader's refusal.
std::expected<model::Template, XfaError> template_of(const folium_cos::document::Document& store);

// One script event of a form node.
struct Event {
  std::uint64_t id = 0;
  std::optional<std::string> message;  // the event's own message text
};

// A script that ran: the boolean it gave (when it gave one) and the error it raised.
struct Outcome {
  std::optional<bool> verdict;
  std::optional<std::string> error;
};
// The runner's limits were reached: the event did not run.
struct Skip {};
// The run itself failed, for the reason a library gave in its own kind.
struct RunError {
  folium_feature::AnyError error;
};
using RunResult = std::variant<Outcome, Skip, RunError>;

// The scripting of one edit over a store.
class Runner {
 public:
  virtual ~Runner() = default;
  // The form node of a field's full name.
  virtual std::optional<std::uint64_t> by_som(const std::string& name) = 0;
  // The node's current values, when the field map has an entry for it.
  virtual std::optional<std::vector<std::string>> fields(std::uint64_t node) = 0;
  // The node's events of one activity ("change", "exit", "validate") in their order.
  virtual std::vector<Event> events_of(std::uint64_t node, const std::string& activity) = 0;
  virtual RunResult run(const Event& event, const std::optional<std::string>& value) = 0;
  // Runs the form's calculations; the error when they failed.
  virtual std::optional<folium_feature::AnyError> calculates() = 0;
  // Flushes the scripts' changes; the error when that failed.
  virtual std::optional<folium_feature::AnyError> finish() = 0;
  // Failed validations beyond the alert limit are only counted.
  virtual void count_skipped() = 0;
};

// The form node path of the field's button when that node has a "click" script in the live
// form (the template over the store's data and overrides): the button then runs as the XFA
// click event instead of its AcroForm script. The first such node in form order among those
// the field shows.
std::optional<std::string> click_script(const folium_cos::document::Document& store,
                                        const model::Template& form, const std::string& field);
}  // namespace script

}  // namespace folium_xfa
