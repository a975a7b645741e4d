#pragma once
// The mouse and focus actions of a field's widgets: read into one record per trigger,
// written onto every widget, and described in a line for lists. Only recognised; nothing
// here opens, sends or runs anything.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/forms/action_kinds.hpp"
#include "folium/forms/forms.hpp"

namespace folium_forms::actions {

enum class Trigger : std::uint8_t { MouseUp, MouseDown, MouseEnter, MouseExit, OnFocus, OnBlur };

struct FieldAction {
  struct JavaScript {
    std::string script;
    friend bool operator==(const JavaScript&, const JavaScript&) = default;
  };
  struct Uri {
    std::string uri;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  struct ResetForm {
    std::vector<std::string> fields;
    friend bool operator==(const ResetForm&, const ResetForm&) = default;
  };
  using Named = action_kinds::Named;
  using GoTo = action_kinds::GoTo;
  using Hide = action_kinds::Hide;
  struct SubmitForm {
    std::string url;
    friend bool operator==(const SubmitForm&, const SubmitForm&) = default;
  };
  struct Other {
    std::string kind;
    friend bool operator==(const Other&, const Other&) = default;
  };
  std::variant<JavaScript, Uri, ResetForm, Named, GoTo, Hide, SubmitForm, Other> value;

  std::string describe() const;
  friend bool operator==(const FieldAction&, const FieldAction&) = default;
};

using ActionList = std::vector<std::pair<Trigger, FieldAction>>;

std::expected<ActionList, FormError> field_actions(const Document& doc, const std::string& name);
std::expected<void, FormError> set_field_actions(Document& doc, const std::string& name,
                                                 const ActionList& list);
std::vector<std::string> texts(const Document& doc, const Object& obj);

}  // namespace folium_forms::actions
