#pragma once
// The session's side of an XFA form's scripts. A runner lives for one batch of work on one
// document (its opening scripts, the reactions to an edit, one event): it sends each script
// with a fresh snapshot of the form to the script worker, relays what the script said, and
// turns the effects it asked for into changes of its own working state (the data as scripts
// see it, the presence and access overrides, pending field values), which `flush` writes
// into the document. Scripts are bounded per runner: 2000 of them, a wall-clock budget, and
// none at all once one ran too long.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/xfa_changes.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/forms/forms.hpp"
#include "folium/js/xfa_host.hpp"
#include "folium/js/xfa_session.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/model.hpp"
#include "folium/xfa/overrides.hpp"

namespace folium_engine::xfa {

// ---- Helpers ----

// The text without its index brackets: "form1[0].page[2].name[0]" gives "form1.page.name".
// A "[" inside a skipped part changes nothing; a "]" outside one is dropped too.
std::string plain_som(std::string_view som);

// A repeating instance's data path split into its container and its last step.
struct InstanceSplit {
  folium_xfa::data::DataPath parent_path;
  std::string parent_som;  // the SOM up to its last "."; empty without one
  std::string name;
  std::size_t index = 0;
  friend bool operator==(const InstanceSplit&, const InstanceSplit&) = default;
};
// None when the SOM names no data node.
std::optional<InstanceSplit> split_instance(const folium_xfa::model::Template& form,
                                            std::string_view som);

// The first node from `node` down, depth first in child order and at most `depth` levels
// deep, whose SOM is `som` and which is not a field.
const folium_xfa::script::FormNode* find_container(const folium_xfa::script::FormNode& node,
                                                   std::string_view som, std::size_t depth);

// ---- The runner ----

inline constexpr std::uint64_t kMaxScriptsPerRunner = 2000;
inline constexpr std::uint64_t kMaxRelayouts = 50;
inline constexpr std::size_t kMaxConsole = 1000;
inline constexpr std::size_t kMaxErrors = 100;
inline constexpr std::size_t kMaxMessages = 100;
inline constexpr std::uint64_t kRunnerBudgetMs = 3000;

// What the caller shares with its runners, one at a time, and keeps after them.
struct RunnerShared {
  js::JsOutput& output;
  std::uint64_t page_count = 0;
  // The datasets stream an earlier write of this caller added; later writes reuse it.
  std::optional<folium_cos::object::ObjRef> datasets_stream;
  // Set once a script ran too long: every later script of every runner sharing it is skipped.
  bool stopped = false;
  // A dynamic form is not laid out again by the runners: the data is written at once, and
  // `layout_owed` says a layout is owed, which the caller makes off the window's thread.
  bool layout_later = false;
  bool layout_owed = false;
};

// Lays the dynamic form in `doc` out again over its data: its pages and widgets written anew
// and drawn, what the layout said and the fields its fonts cannot draw added to `said`, and
// the objects numbered from `first_added` on that nothing reaches any more freed. `watch` is
// asked before each page, as for the first layout.
std::optional<folium_feature::AnyError> lay_out_again(
    folium_cos::document::Document& doc, const folium_xfa::model::Template& form,
    std::uint32_t first_added, const std::function<bool(std::size_t pages)>* watch,
    std::vector<js::Line>& said);

// One AcroForm field as the runner keeps it.
struct FieldInfo {
  std::vector<std::string> values;  // a check box is on when not empty
  std::string on_value = "1";       // the first widget's on state
  bool multi = false;               // a list box that takes several items
  folium_forms::FieldKind kind = folium_forms::FieldKind::Text;
  friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

// A script not sent: a bound of the runner was reached.
struct Skipped {
  friend bool operator==(const Skipped&, const Skipped&) = default;
};
// Applying the script's effects failed, for the reason the lower library gave in its own kind.
struct ApplyFailed {
  folium_feature::AnyError error;
};
using ScriptAnswer = std::variant<Skipped, folium_js::xfa::XfaOutcome, ApplyFailed>;

class Runner {
 public:
  Runner(folium_cos::document::Document& doc,
         std::shared_ptr<const folium_xfa::model::Template> form, RunnerShared& shared,
         std::uint64_t budget_ms = kRunnerBudgetMs);
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  Runner(Runner&&) = default;
  ~Runner();

  // Sends one script with the given change text, then applies what it asked for.
  ScriptAnswer run(const folium_xfa::script::ScriptEvent& event, const std::string& change);
  // The form's calculate scripts, once each in form order; the first failure to apply.
  std::optional<folium_feature::AnyError> calculates();
  // Copies of the events of the node at `som` for `activity`, in form order.
  std::vector<folium_xfa::script::ScriptEvent> events_of(std::string_view som,
                                                         std::string_view activity);
  const folium_xfa::script::LiveForm& live();
  const std::unordered_map<std::string, std::string>& by_som();
  const std::map<std::string, FieldInfo>& fields();

  // Whether the entry (som, field) is reached by the reset target (a name or a path of names,
  // "$form." or "xfa.form." before it left out).
  static bool reset_matches(std::string_view som, std::string_view target);

  void set_value(const std::string& som, const std::string& value);
  void data_op(folium_xfa::data::DataOp op);
  void value_op(const std::string& som, folium_xfa::data::DataPath path, std::string text);
  std::optional<folium_feature::AnyError> flush();
  std::optional<folium_feature::AnyError> relayout();
  void console(std::vector<js::Line> texts);
  // Ends the runner: the owed relayout, the last flush, the report of what was skipped and
  // left out; what changed, or the first failure.
  static std::variant<Changes, folium_feature::AnyError> finish(Runner runner);

  // The budget starts anew (a caller that gives one event more time, then its calculations
  // the usual).
  void set_budget(std::uint64_t budget_ms);

  // State a caller and its tests look at.
  const std::optional<folium_xfa::data::DataNode>& data() const { return data_; }
  const folium_xfa::script::Overrides& overrides() const { return overrides_; }
  const std::map<std::string, std::vector<std::string>>& pending_values() const {
    return pending_values_;
  }
  const Changes& changes() const { return changes_; }
  std::uint64_t scripts_run() const { return scripts_run_; }
  std::uint64_t skipped() const { return skipped_; }
  std::uint64_t relayouts() const { return relayouts_; }
  std::uint64_t dropped() const { return dropped_; }
  // An output entry left out by the caller's own cap, reported with the runner's.
  void count_dropped() { ++dropped_; }
  // For tests of the bounds: pretend this many scripts already ran.
  void set_scripts_run(std::uint64_t n) { scripts_run_ = n; }

 private:
  friend struct EffectApplier;
  bool gate();
  void push_console(js::Line text);
  void push_error(js::Line text);
  void push_message(std::string text);
  std::optional<folium_feature::AnyError> reset_data(const std::vector<std::string>& targets);
  void drop_live() { live_.reset(); }

  folium_cos::document::Document& doc_;
  std::shared_ptr<const folium_xfa::model::Template> template_;
  RunnerShared* shared_;
  std::optional<folium_xfa::data::DataNode> data_;
  folium_xfa::script::Overrides overrides_;
  std::vector<folium_xfa::data::DataOp> data_ops_;
  std::map<std::string, std::vector<std::string>> pending_values_;
  std::optional<std::unordered_map<std::string, std::string>> by_som_;
  std::optional<std::map<std::string, FieldInfo>> fields_;
  std::optional<folium_xfa::script::LiveForm> live_;
  std::unique_ptr<folium_js::xfa_session::native::XfaSession> session_;
  std::uint64_t budget_ms_ = kRunnerBudgetMs;
  std::chrono::steady_clock::time_point started_;
  std::uint64_t scripts_run_ = 0;
  std::uint64_t skipped_ = 0;
  std::uint64_t relayouts_ = 0;
  std::uint64_t dropped_ = 0;
  Changes changes_;
  bool relayout_deferred_ = false;
  bool cut_noted_ = false;
  bool overrides_dirty_ = false;
  // Objects numbered from here on were added while this runner worked.
  std::uint32_t first_added_ = 0;
};

}  // namespace folium_engine::xfa
