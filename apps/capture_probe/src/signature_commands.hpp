#pragma once
// The probe's signature commands; each takes the arguments after its name.

#include <string>
#include <vector>

namespace capture_probe {

using Args = std::vector<std::string>;

int signature_photo(const Args& args);
int signature_image(const Args& args);
int place(const Args& args);
int typed(const Args& args);
int preview(const Args& args);

}  // namespace capture_probe
