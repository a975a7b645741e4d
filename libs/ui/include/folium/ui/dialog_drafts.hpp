#pragma once
// The dialogs' drafts, one slot per dialog. The family that owns a dialog declares its
// draft's type and registers how a fresh one is made (folium/ui/shared/dialog_registry.hpp); the host
// keeps them here, so that its own state holds none of the families' types.
//
// A draft is reached only through the type its kind registered: asking with another type,
// or for a kind that holds no draft, gives nothing.

#include <any>
#include <map>
#include <typeinfo>

#include "folium/ui/dialog.hpp"

namespace folium_ui::dialogs {

// How a kind's draft is made. A draft made with the application lives as long as it and
// is only started over where its dialog's opening asks for it; any other is present only
// from the action that makes it until it is dropped.
struct DraftKind {
  const std::type_info* type = nullptr;
  // Makes `slot` hold a fresh draft. One already there is started over in place, so that
  // whoever holds it keeps a valid reference, and through its own `reset()` where it has
  // one (that is how a draft wipes what it must not leave behind).
  void (*renew)(std::any& slot) = nullptr;
  bool with_app = true;
};

template <class T>
DraftKind draft_of(bool with_app = true) {
  return {&typeid(T),
          [](std::any& slot) {
            if (T* held = std::any_cast<T>(&slot)) {
              if constexpr (requires(T& d) { d.reset(); })
                held->reset();
              else
                *held = T{};
            } else {
              slot.emplace<T>();
            }
          },
          with_app};
}

class DraftStore {
 public:
  // The drafts made with the application.
  DraftStore();

  // The kind's draft when it holds one of type T.
  template <class T>
  T* get(DialogId kind) {
    const auto it = slots_.find(kind);
    return it != slots_.end() ? std::any_cast<T>(&it->second) : nullptr;
  }
  template <class T>
  const T* get(DialogId kind) const {
    const auto it = slots_.find(kind);
    return it != slots_.end() ? std::any_cast<T>(&it->second) : nullptr;
  }
  // A fresh draft for the kind, as its registration makes it; nothing (and no change)
  // when the kind registers no draft of type T.
  template <class T>
  T* fresh(DialogId kind) {
    return renew(kind, typeid(T)) ? get<T>(kind) : nullptr;
  }
  // The same for a type known only at run time; false when it is not the registered one.
  bool renew(DialogId kind, const std::type_info& type);
  // The kind holds no draft any more.
  void drop(DialogId kind);
  // The type of the draft the kind holds; none while it holds none.
  const std::type_info* held(DialogId kind) const;

 private:
  // A slot stays where it is while others come and go, so a draft's address holds.
  std::map<DialogId, std::any> slots_;
};

}  // namespace folium_ui::dialogs
