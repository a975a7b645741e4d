#pragma once
// The one error of the measuring library, with its user-facing message.

#include <cstdint>
#include <string>

#include "folium/annot/annot.hpp"

namespace folium_measure {

// `kind` says which failure; only the payload that kind uses is filled.
struct MeasureError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Annot,     // `annot`: the annotation layer's error of a failed add
    Invalid,   // `text`: a refused argument, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;
  folium_annot::AnnotError annot;

  // The error of an operation not written yet, named as its message shows it.
  static MeasureError not_built(std::string operation);
  // The annotation layer refused to add the measurement.
  static MeasureError annot_error(folium_annot::AnnotError error);
  // A refused argument whose sentence is shown as it is.
  static MeasureError invalid(std::string sentence);

  // The sentence shown to users, e.g. "measuring is not built yet".
  std::string message() const;

  friend bool operator==(const MeasureError&, const MeasureError&) = default;
};

}  // namespace folium_measure
