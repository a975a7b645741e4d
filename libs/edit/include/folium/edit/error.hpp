#pragma once
// The one error of the page-editing library: an operation not built yet ("removing page marks is
// not built yet"), a refusal shown as it is, an object-layer failure shown by its own message,
// or a page index past the end of the document. A refusal that quotes values (a page number,
// the user's text, a font's name) also keeps its English template and the values, so that the
// screens can say it in the user's language with the same values.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/fill.hpp"

namespace folium_edit {

// `kind` says which failure; only the payload that kind uses is filled.
struct EditError {
  enum class Kind : std::uint8_t {
    NotBuilt,           // `operation`: an operation whose code is not written yet
    Refused,            // `text`: a refusal, shown as it is (and `pattern`, `values` when it quotes values)
    Message = Refused,  // the same: a ready sentence
    Cos,                // `cos`: the object layer's failure
    NoPage,             // `page`: a zero-based page index past the end
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;
  folium_cos::CosError cos;
  std::size_t page = 0;
  // A refusal's English template, each "{name}" of which the value of that name fills;
  // empty for a refusal that is a finished sentence.
  std::string pattern;
  std::vector<std::pair<std::string, std::string>> values;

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
  // A refusal quoting values: `text` is the template filled with them, as `fill` does it.
  static EditError refused(std::string_view english,
                           std::initializer_list<std::pair<std::string_view, std::string_view>> named) {
    EditError e;
    e.kind = Kind::Refused;
    e.pattern = std::string(english);
    for (const auto& [name, value] : named) e.values.emplace_back(name, value);
    e.text = fill(e.pattern, e.values);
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

  // Fills each "{name}" of `pattern` with the first value of that name; a hole with no value
  // stays as written, and a filled-in value is never scanned for holes itself.
  static std::string fill(std::string_view english,
                          const std::vector<std::pair<std::string, std::string>>& named) {
    std::vector<folium_feature::Named> pairs;
    pairs.reserve(named.size());
    for (const auto& [name, value] : named) pairs.emplace_back(name, value);
    return folium_feature::fill(english, pairs);
  }

  friend bool operator==(const EditError&, const EditError&) = default;
};

}  // namespace folium_edit
