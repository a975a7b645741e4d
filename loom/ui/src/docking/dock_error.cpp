/*
 * Maps docking error codes to fixed English messages. The returned views refer to string literals,
 * so they stay valid for the whole run.
 */
#include "loom/ui/docking/model.hpp"

namespace loom_ui::docking::model {

std::string_view message(DockError e) {
  switch (e) {
    case DockError::LimitExceeded:
      return "docking layout exceeds its size or depth limit";
    case DockError::DuplicatePanel:
      return "panel occurs in more than one docking location";
    case DockError::MissingSource:
      return "source panel is not present in the docking layout";
    case DockError::MissingDestination:
      return "docking destination is no longer present";
    case DockError::TabOutOfBounds:
      return "active docking tab is out of bounds";
    case DockError::InvalidGeometry:
      return "docking geometry is not finite and bounded";
    case DockError::UnsupportedPlacement:
      return "docking destination does not support this placement";
    case DockError::NotAllowed:
      return "this panel does not allow the requested docking operation";
  }
  // Catches a value with no case above. Leaving out a default lets a compiler warn when a new
  // enumerator has no message.
  return "docking layout exceeds its size or depth limit";
}

}  // namespace loom_ui::docking::model
