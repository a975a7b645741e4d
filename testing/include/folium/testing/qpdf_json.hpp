#pragma once
// qpdf's JSON view of a PDF, parsed, for the tests that let qpdf judge what was written.
// Kept out of tools.hpp so that only the tests that read JSON compile the JSON library.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace folium_testing {

// Whether a file qpdf reads with warnings (exit code 3: a repaired table, a repeated page)
// still counts as read.
enum class QpdfWarnings { Fail, Accept };

// `qpdf --json=2 <options> file`, parsed; `options` are qpdf's own ("--json-key=pages",
// "--json-stream-data=inline", "--password=u"). A run qpdf does not finish cleanly (or with
// warnings, when they are accepted) fails the test that asked and gives null.
nlohmann::json qpdf_json(const std::filesystem::path& file, const std::vector<std::string>& options,
                         QpdfWarnings warnings = QpdfWarnings::Fail);
// The same for the bytes of a PDF, written to a scratch file first.
nlohmann::json qpdf_json_of(std::string_view pdf, const std::vector<std::string>& options,
                            QpdfWarnings warnings = QpdfWarnings::Fail);

}  // namespace folium_testing
