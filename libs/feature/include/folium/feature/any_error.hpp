#pragma once
// An error of the shared shape whose type its holder does not know: a lower library that
// keeps what a higher one reported (a document's warnings, kept by the reader of its
// structure, made by the session) says it through that error's own table, in English or
// through a catalogue, without naming its type.

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "folium/feature/kinds.hpp"

namespace folium_feature {

class AnyError {
 public:
  template <Shaped E>
  requires(!std::is_same_v<std::remove_cvref_t<E>, AnyError> && std::equality_comparable<E>)
  explicit AnyError(E error) : held_(std::make_shared<const Held<E>>(std::move(error))) {}

  // The held error's template through `translate`, filled with its arguments.
  std::string said(Translate translate) const { return held_->said(translate); }
  std::string message() const { return said(english); }

  // The held error when it is an `E`, for a screen that says one kind in its own way (a
  // count said with its language's plural forms); else null.
  template <class E>
  const E* get_if() const {
    const auto* held = dynamic_cast<const Held<E>*>(held_.get());
    return held ? &held->error : nullptr;
  }

  // Equal when both hold errors of one type that are equal.
  friend bool operator==(const AnyError& a, const AnyError& b) {
    return a.held_ == b.held_ || a.held_->equals(*b.held_);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual std::string said(Translate translate) const = 0;
    virtual bool equals(const Base& other) const = 0;
  };
  template <class E>
  struct Held final : Base {
    explicit Held(E e) : error(std::move(e)) {}
    std::string said(Translate translate) const override { return say(error, translate); }
    bool equals(const Base& other) const override {
      const auto* same = dynamic_cast<const Held*>(&other);
      return same != nullptr && same->error == error;
    }
    E error;
  };
  std::shared_ptr<const Base> held_;
};

}  // namespace folium_feature
