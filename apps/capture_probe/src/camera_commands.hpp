#pragma once
// The probe's camera commands; each takes the arguments after its name.

#include "signature_commands.hpp"

namespace capture_probe {

int corners(const Args& args);
int enhance(const Args& args);

}  // namespace capture_probe
