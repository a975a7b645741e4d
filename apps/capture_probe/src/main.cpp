// A developer probe over the engine's capture services, driven as the program drives them.
// Pages are numbered from 1; on failure the message goes to standard error and the exit
// status is 1.
//
//   quire_capture_probe signature-photo PHOTO OUT [SENSITIVITY]
//     reads the photo as the signature pad does, frames it as it first does and scans the
//     frame at 2400 pixels with the ink sensitivity (50 when not given); writes the
//     picture's PNG to OUT and prints "frame X Y W H" and "image W H".
//
//   quire_capture_probe signature-image FILE OUT
//     imports a signature picture as the signature pad does (its white paper made
//     transparent), writes its PNG to OUT and prints "image W H".
//
//   quire_capture_probe place PDF PAGE X Y PICTURE OUT [--initials]
//     places the picture, imported as above, as a signature (or initials) with its left
//     edge's middle at the user-space point, saves to OUT and prints "x0 y0 x1 y1".
//
//   quire_capture_probe typed PDF PAGE X Y TEXT OUT [--initials]
//     places TEXT as a typed signature (or initials) at the point, fitted as Fill & Sign
//     fits it, saves to OUT and prints the rectangle.
//
//   quire_capture_probe preview PDF PAGE INDEX OUT
//     the drag preview of the annotation at INDEX of the page's /Annots: writes its
//     document to OUT and prints "rotation R opacity O image W H", or prints "nothing".

#include <iostream>
#include <string>
#include <vector>

#include "signature_commands.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: quire_capture_probe COMMAND ARGS...\n";
    return 1;
  }
  const std::string command = argv[1];
  const capture_probe::Args args(argv + 2, argv + argc);
  if (command == "signature-photo") return capture_probe::signature_photo(args);
  if (command == "signature-image") return capture_probe::signature_image(args);
  if (command == "place") return capture_probe::place(args);
  if (command == "typed") return capture_probe::typed(args);
  if (command == "preview") return capture_probe::preview(args);
  std::cerr << "unknown command " << command << "\n";
  return 1;
}
