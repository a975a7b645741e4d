#pragma once
// The one error of the page-editing library: an operation not built yet ("removing page marks is
// not built yet"), a refusal shown as it is, an object-layer failure shown by its own message,
// or a page index past the end of the document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"

namespace folium_edit {

// `kind` says which failure; only the payload that kind uses is filled.
struct EditError {
  enum class Kind : std::uint8_t {
    NotBuilt,           // `operation`: an operation whose code is not written yet
    Refused,            // `text`: a refusal, shown as it is
    Message = Refused,  // the same: a ready sentence
    Cos,                // `cos`: the object layer's failure
    NoPage,             // `page`: a zero-based page index past the end
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;
  folium_cos::CosError cos;
  std::size_t page = 0;

  static EditError not_built(std::string operation) {
    EditError e;
    e.operation = std::move(operation);
    return e;
  }
  static EditError refused(std::string sentence) {
    EditError e;
    e.kind = Kind::Refused;
    e.text = std::move(sentence);
    return e;
  }
  static EditError of_cos(folium_cos::CosError error) {
    EditError e;
    e.kind = Kind::Cos;
    e.cos = std::move(error);
    return e;
  }
  static EditError no_page(std::size_t index) {
    EditError e;
    e.kind = Kind::NoPage;
    e.page = index;
    return e;
  }

  // The sentence shown to users. A missing page is named as users count pages, from 1, so
  // that index 3 of a three-page document is not reported as a page the reader can see.
  std::string message() const {
    switch (kind) {
      case Kind::NotBuilt:
        return operation + " is not built yet";
      case Kind::Refused:
        return text;
      case Kind::Cos:
        return cos.message();
      case Kind::NoPage:
        return "page " + std::to_string(page + 1) + " does not exist";
    }
    return text;
  }

  friend bool operator==(const EditError&, const EditError&) = default;
};

}  // namespace folium_edit
