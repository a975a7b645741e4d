#pragma once
// What one application of an edit shares between its steps: the script output, the
// fields a page import renamed, the script runners, the edit's date and the seed from
// which annotation names and random bytes are drawn. Also the record handed to the XFA
// scripts and the runner they go through.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/js_runner.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine::xfa {

// What the scripts of an XFA form see of the session during one edit.
struct Host {
  js::JsOutput& output;
  std::size_t page_count = 0;
  std::optional<folium_cos::object::ObjRef> datasets;  // the runner's data writes update it
  bool stop = false;                                   // set when a script ran too long
};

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
// The run itself failed.
struct RunError {
  std::string text;
};
using RunResult = std::variant<Outcome, Skip, RunError>;

// The XFA scripting of one edit over the working store.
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
  // Runs the form's calculations; an error text when they failed.
  virtual std::optional<std::string> calculates() = 0;
  // Flushes the scripts' changes; an optional report for the user.
  virtual std::optional<std::string> finish() = 0;
  // Failed validations beyond the alert limit are only counted.
  virtual void count_skipped() = 0;
};

}  // namespace folium_engine::xfa

namespace folium_engine {

using Store = folium_cos::document::Document;
using Buffer = folium_cos::bytes::Buffer;

// The context of one applied edit.
struct EditCtx {
  js::JsOutput output;
  std::vector<std::pair<std::string, std::string>> renamed;  // (old name, new name)
  std::optional<js::JsRunner> js;
  std::optional<std::string> date;  // PDF date of the edit's time, UTC
  std::shared_ptr<const folium_xfa::model::Template> template_;
  std::size_t page_count = 0;
  dates::Day today;
  std::uint64_t seed = 0;
  std::uint64_t counter = 0;
  std::optional<folium_cos::object::ObjRef> xfa_state;
  bool ran_too_long = false;
  // The random source `entropy` draws from; empty: the operating system's.
  std::function<std::optional<std::array<std::uint8_t, 32>>()> random;

  // A fresh unique name in the form of a version-4 UUID, and the edit's date.
  folium_annot::Meta meta();
  // 32 bytes from the operating system's random source; nothing when it has none.
  std::optional<std::array<std::uint8_t, 32>> entropy();
};

// The seed of an edit: document id, change generation, the time in seconds (when known)
// and the sub-second part of the system clock in nanoseconds (when it reads 1970 or later).
std::uint64_t edit_seed(std::uint64_t doc_id, std::uint64_t generation,
                        std::optional<std::int64_t> seconds, std::optional<std::uint64_t> nanos);

}  // namespace folium_engine
