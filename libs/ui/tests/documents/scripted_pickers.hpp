#pragma once
// File dialogs answered from a list, on the asking thread, each question noted.

#include <utility>
#include <vector>

#include "folium/ui/documents/pickers.hpp"

namespace scripted_pickers {

namespace pk = folium_ui::pickers;
using Asked = std::vector<std::pair<pk::AskKind, pk::DialogRequest>>;

// Every dialog takes the next answer of `answers` (cancelled when there is none), and
// workers run at once on the asking thread.
inline void install(pk::Pickers& pickers, Asked& asked, std::vector<pk::DialogAnswer>& answers) {
  pickers.show = [&asked, &answers](pk::AskKind kind, const pk::DialogRequest& request) {
    asked.emplace_back(kind, request);
    if (answers.empty()) return pk::DialogAnswer{};
    auto next = answers.front();
    answers.erase(answers.begin());
    return next;
  };
  pickers.start = [](std::function<void()> body) -> std::expected<void, std::string> {
    body();
    return {};
  };
}

inline pk::DialogAnswer paths(std::vector<std::string> p) {
  return {pk::DialogAnswer::State::Paths, std::move(p)};
}

}  // namespace scripted_pickers
