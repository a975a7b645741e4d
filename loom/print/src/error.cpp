/*
 * Builds an error that carries an operation's name and words it as a sentence: "printing is not
 * built yet".
 */
#include "loom/print/error.hpp"

#include <utility>

namespace loom_print {

Error Error::not_built(std::string operation) {
  Error e;
  e.operation = std::move(operation);
  return e;
}

std::string Error::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
  }
  return operation + " is not built yet";
}

}  // namespace loom_print
