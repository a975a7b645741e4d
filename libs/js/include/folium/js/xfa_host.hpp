#pragma once
// The host of one XFA script run: the live form flattened into a table of nodes, and the
// effects the script asks for. A script never changes the document; what it does is kept
// here as data (values, presence, access, instances, messages, requests) and handed back
// to the runner, which applies it afterwards. Every list the host keeps is capped, and each
// cap that was hit comes back as a note.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "folium/js/script_error.hpp"

namespace folium_js::xfa {

enum class NodeKind : std::uint8_t { Form = 0, Subform = 1, Field = 2, ExclGroup = 3, Draw = 4, Area = 5 };

// One node of the form tree as the runner hands it over; a node owns its children. A kind
// of 255 means the form tree left it open; the host reads it as a subform.
struct XfaNode {
  std::optional<std::uint64_t> max;
  std::string name;
  std::string som;
  std::string value;
  std::string presence;
  std::string access;
  std::vector<XfaNode> children;
  std::uint64_t min = 0;
  std::uint64_t index = 0;
  bool numeric = false;
  bool repeatable = false;
  std::uint8_t kind = 255;
};

// One entry of the node table: the flat form of an XfaNode, its parent and children given as
// positions in the table. A removed instance keeps its entry, marked.
struct HNode {
  std::optional<std::uint64_t> max;
  std::optional<std::size_t> parent;
  std::string name;
  std::string som;
  std::string value;
  std::string presence;
  std::string access;
  std::vector<std::size_t> children;
  std::uint64_t min = 0;
  std::uint64_t index = 0;
  bool numeric = false;
  bool repeatable = false;
  bool removed = false;
  NodeKind kind = NodeKind::Subform;
};

namespace effect {
struct SetValue {
  std::string som;
  std::string value;
  friend bool operator==(const SetValue&, const SetValue&) = default;
};
struct SetPresence {
  std::string som;
  std::string value;
  friend bool operator==(const SetPresence&, const SetPresence&) = default;
};
struct SetAccess {
  std::string som;
  std::string value;
  friend bool operator==(const SetAccess&, const SetAccess&) = default;
};
struct AddInstance {
  std::string som;
  friend bool operator==(const AddInstance&, const AddInstance&) = default;
};
struct RemoveInstance {
  std::string som;
  friend bool operator==(const RemoveInstance&, const RemoveInstance&) = default;
};
struct Message {
  std::string text;
  friend bool operator==(const Message&, const Message&) = default;
};
struct ResetData {
  std::vector<std::string> list;
  friend bool operator==(const ResetData&, const ResetData&) = default;
};
struct Print {
  friend bool operator==(const Print&, const Print&) = default;
};
struct Save {
  friend bool operator==(const Save&, const Save&) = default;
};
struct GotoUrl {
  std::string address;
  friend bool operator==(const GotoUrl&, const GotoUrl&) = default;
};
struct SetFocus {
  std::string som;
  friend bool operator==(const SetFocus&, const SetFocus&) = default;
};
struct Beep {
  friend bool operator==(const Beep&, const Beep&) = default;
};
struct Recalculate {
  friend bool operator==(const Recalculate&, const Recalculate&) = default;
};
struct Relayout {
  friend bool operator==(const Relayout&, const Relayout&) = default;
};
}  // namespace effect

// One recorded effect; the order of the alternatives is the effect's tag (0 to 13).
using XfaEffect =
    std::variant<effect::SetValue, effect::SetPresence, effect::SetAccess, effect::AddInstance,
                 effect::RemoveInstance, effect::Message, effect::ResetData, effect::Print,
                 effect::Save, effect::GotoUrl, effect::SetFocus, effect::Beep,
                 effect::Recalculate, effect::Relayout>;

// The tag's name ("SetValue", ...), for reports.
std::string_view effect_name(const XfaEffect& e);

// The event that started a run: its activity, the SOM of the node whose script runs, the
// change text and a second text the runner leaves empty.
struct XfaEvent {
  std::string activity;
  std::string target;
  std::string change;
  std::string second;
};

// What one script gave back.
struct XfaOutcome {
  std::vector<XfaEffect> effects;
  std::vector<std::string> console;
  std::vector<ScriptNote> notes;
  std::optional<ScriptError> error;
  std::optional<std::string> result;
  // The truth of the result, when the script ended with a value that has one.
  std::optional<bool> truth;
  bool abandoned = false;
};

inline constexpr std::size_t kMaxNodes = 200'000;
inline constexpr std::size_t kMaxNodeDepth = 64;
inline constexpr std::size_t kMaxEffects = 10'000;
inline constexpr std::size_t kMaxMessages = 100;
inline constexpr std::size_t kMaxConsoleLines = 1'000;
inline constexpr std::size_t kMaxValueChars = 65'536;
inline constexpr std::size_t kMaxMessageChars = 4'096;
inline constexpr std::uint64_t kMaxAddedInstances = 1'000;

class XHost {
 public:
  // Wraps `form` in a root named "form" (node 0, whose only child is node 1) and flattens it;
  // `current` is the first non-root node whose SOM is `som`, else node 1 (node 0 when alone).
  XHost(XfaNode form, std::string_view som, std::string title, std::uint64_t page,
        std::uint64_t page_count);

  std::vector<HNode> nodes;
  std::size_t current = 0;
  std::string title;
  std::uint64_t page = 0;
  std::uint64_t page_count = 0;

  // Records an effect: a value, presence or access change of a SOM that already has one of
  // the same kind since the last instance change or data reset replaces it in place; past
  // the caps effects and messages are dropped and counted.
  void push(XfaEffect e);
  // A console line, cut like a message, kept while fewer than 1000 are kept.
  void console_line(std::string_view line);
  // Sets a live field's or exclusion group's value and records it; false for anything else.
  bool set_value(std::size_t node, std::string_view text);
  // Adds an instance of `name` under `parent` as a copy of the first; its index, or nothing
  // when the first is not repeatable, the maximum or the run's 1000 additions are reached.
  std::optional<std::size_t> add_instance(std::size_t parent, std::string_view name);
  // Adds or removes instances at the end until there are min(count, 1000) or a step refuses.
  void set_instances(std::size_t parent, std::string_view name, std::uint64_t count);
  // Removes instance `position` unless that would go below the minimum (at least one).
  void remove_instance(std::size_t parent, std::string_view name, std::uint64_t position);

  const std::vector<XfaEffect>& effects() const { return effects_; }
  const std::vector<std::string>& console() const { return console_; }
  // One note for each cap hit in this run, in a fixed order.
  std::vector<ScriptNote> notes() const;
  // Hands the effects and console lines over, leaving the host empty of them.
  XfaOutcome take_outcome();

 private:
  std::optional<std::size_t> clone_subtree(std::size_t source, std::size_t parent,
                                           std::size_t depth);
  void renumber(std::size_t node, std::size_t depth);
  bool append(XfaEffect e);

  std::vector<XfaEffect> effects_;
  std::vector<std::string> console_;
  std::unordered_map<std::string, std::size_t> keyed_;
  std::uint64_t instances_added_ = 0;
  std::size_t barrier_ = 0;
  std::uint64_t messages_shown_ = 0;
  std::uint64_t changes_dropped_ = 0;
  std::uint64_t values_cut_ = 0;
  std::uint64_t messages_dropped_ = 0;
  std::uint64_t console_dropped_ = 0;
};

// Adds `node` and its subtree to `table` under `parent`, in document order; the node's index,
// or nothing past 64 levels or 200,000 nodes (a subtree past a cap is left out whole).
std::optional<std::size_t> flatten(XfaNode&& node, std::optional<std::size_t> parent,
                                   std::vector<HNode>& table, std::size_t depth);

// The pieces of a text between commas, trimmed, the empty ones left out.
std::vector<std::string> comma_list(std::string_view text);
// Records a reset of the data named by the comma list `names`.
void reset_data(XHost& host, std::string_view names);

// The class name scripts read for a node of `kind` ("field", "exclGroup", ...).
std::string_view class_name(NodeKind kind);
// Whether `name` is a node property that scripts may name but the host does not model
// ("font", "border", "h", ...).
bool unmodelled_property(std::string_view name);

// Whether `node` is in the table and not removed.
bool live(const std::vector<HNode>& nodes, std::size_t node);

// The live children of `parent` named `name` (byte for byte), in order.
std::vector<std::size_t> instances(const std::vector<HNode>& nodes, std::size_t parent,
                                   std::string_view name);

// The nearest live descendants of `node` named `name`, in document order: a matching child is
// taken and not searched below. At most 64 levels below `level`.
std::vector<std::size_t> descendants_named(const std::vector<HNode>& nodes, std::size_t node,
                                           std::string_view name, std::size_t level);

// The nodes a SOM expression names from `from`, in the order found, without repeats; empty
// when it names nothing. Never fails.
std::vector<std::size_t> resolve_som(const XHost& host, std::size_t from, std::string_view text);

// A message or console line: at most 4096 characters, a longer one cut and ended with "…".
std::string clip(std::string_view text);
// A value: at most 65,536 characters; the flag says whether it was cut.
std::pair<std::string, bool> clip_value(std::string_view text);

}  // namespace folium_js::xfa
