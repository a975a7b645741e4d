#pragma once
// The records that cross the boundary of the document JavaScript host: what a run is
// given (field states, the event, document facts) and what it hands back (requests and
// the outcome). All texts are UTF-8; every record is a plain value, but for an outcome's
// error that is a note of the program's own.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/feature/any_error.hpp"

namespace folium_js {

// One form field as scripts see it.
struct FieldState {
  std::optional<std::uint64_t> char_limit;  // maximum length of a text field
  std::string name;                         // full dotted name: the key scripts use
  std::vector<std::string> values;          // current value (on-state name for boxes)
  std::vector<std::string> defaults;        // default value, same shape as values
  // (export text, display text) per item; for boxes one pair per widget's on state.
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::vector<std::string>> text_color;  // colour space, then components
  std::optional<std::vector<std::string>> fill_color;
  std::uint32_t display = 0;  // 0 visible, 1 hidden, 2 noPrint, 3 noView
  bool readonly = false;
  bool required = false;
  // 0 text, 1 check box, 2 radio group, 3 combo box, 4 list box, 5 push button, 6 signature
  std::uint8_t kind = 0;

  bool operator==(const FieldState&) const = default;
};

// The event a script runs for.
struct Event {
  std::string name;       // "Keystroke", "Validate", "Calculate", "Format", "Mouse Up", ...
  std::string type_name;  // "Doc" or "Field"
  std::string value;      // initial event.value
  std::string change;     // initial event.change and event.changeEx
  std::optional<std::string> target_name;  // present for field events
  bool will_commit = false;

  // A document event: empty value and change, no target, not committing.
  static Event doc(std::string name);
  // A field event on `target` with `value`: empty change, committing.
  static Event field(std::string name, std::string target, std::string value);
};

// The document facts a run is given.
struct DocInfo {
  std::string file_name;                                  // documentFileName
  std::vector<std::pair<std::string, std::string>> info;  // the info object, in order
  std::uint64_t page_count = 0;                           // numPages
  std::uint64_t page = 0;                                 // pageNum, from 0
};

// Something a script asked the application to do, in this order of variants.
namespace request {
struct Reset {
  std::vector<std::string> names;  // empty when the script named none
  bool operator==(const Reset&) const = default;
};
struct Print {
  bool operator==(const Print&) const = default;
};
struct Page {
  std::uint64_t page = 0;  // already clamped to the document's pages
  bool operator==(const Page&) const = default;
};
struct LaunchUrl {
  std::string url;  // not checked here: the caller decides whether to open it
  bool operator==(const LaunchUrl&) const = default;
};
struct Submit {
  std::string url;
  bool operator==(const Submit&) const = default;
};
struct Focus {
  std::string name;  // not checked against the fields
  bool operator==(const Focus&) const = default;
};
struct Beep {
  bool operator==(const Beep&) const = default;
};
struct Save {  // never made by this host; XFA scripts make it
  bool operator==(const Save&) const = default;
};
}  // namespace request

using Request = std::variant<request::Reset, request::Print, request::Page, request::LaunchUrl,
                             request::Submit, request::Focus, request::Beep, request::Save>;

// What a run returns.
struct Outcome {
  std::string value;                  // final event.value (the event's own if unfinished)
  std::string change;                 // final event.change (the event's own if unfinished)
  std::vector<FieldState> fields;     // changed fields, in the given order, each once
  std::vector<std::string> messages;  // app.alert texts, in call order
  std::vector<std::string> console;   // console.println lines since the last clear
  std::vector<Request> requests;      // in call order
  std::optional<std::string> error;   // why the run stopped early
  // The same error when the program said it (the XFA runner's line on a form script that
  // failed), kept as its kind and values so that the screens say it in the user's language.
  std::optional<folium_feature::AnyError> error_note;
  std::optional<std::string> result;  // completion value of the event script as text
  bool rc = true;                     // event.rc; true when the run did not finish
};

// What a run gives back when its script did not run to the end: the event's value and
// change as they came, and why.
inline Outcome stopped(const Event& event, std::string why) {
  Outcome out;
  out.value = event.value;
  out.change = event.change;
  out.error = std::move(why);
  out.rc = true;
  return out;
}

// The per-run record every host function of one run shares.
struct Host {
  std::vector<FieldState> fields;  // the run's own copies; field objects read and write them
  std::vector<std::string> messages;
  std::vector<std::string> console;
  std::vector<Request> requests;
  DocInfo doc;                    // its page follows assignments to pageNum
  std::set<std::size_t> changed;  // indexes into fields that a script changed
};

}  // namespace folium_js
