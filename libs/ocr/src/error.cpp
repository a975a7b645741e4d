/*
 * Keeps an operation's name in an error, from which the message is later worded.
 */
#include "folium/ocr/error.hpp"

#include <utility>

namespace folium_ocr {

OcrError OcrError::not_built(std::string operation) {
  OcrError e;
  e.operation = std::move(operation);
  return e;
}

std::string OcrError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
  }
  // A kind that matches no case still gets a sentence.
  return operation + " is not built yet";
}

}  // namespace folium_ocr
