#pragma once
// File dialogs answered from a list, on the asking thread, each question noted.

#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "folium/ui/documents/pickers.hpp"

namespace scripted_pickers {

namespace pk = folium_ui::pickers;
using Asked = std::vector<std::pair<pk::AskKind, pk::DialogRequest>>;

// A starter that runs each worker at once on the asking thread.
inline auto in_place() {
  return [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
    body();
    return {};
  };
}

// Every dialog is first shown to `seen` (when given), then takes the next answer of
// `answers` (cancelled when there is none); workers run at once on the asking thread.
// `answers` is any list with `front`, `empty` and `erase`, kept by the caller.
template <class Answers>
void answer_from(pk::Pickers& pickers, Answers& answers,
                 std::function<void(pk::AskKind, const pk::DialogRequest&)> seen = {}) {
  pickers.show = [&answers, seen = std::move(seen)](pk::AskKind kind,
                                                    const pk::DialogRequest& request) {
    if (seen) seen(kind, request);
    if (answers.empty()) return pk::DialogAnswer{};
    auto next = answers.front();
    answers.erase(answers.begin());
    return next;
  };
  pickers.start = in_place();
}

// As `answer_from`, each question noted in `asked`.
template <class Answers>
void install(pk::Pickers& pickers, Asked& asked, Answers& answers) {
  answer_from(pickers, answers, [&asked](pk::AskKind kind, const pk::DialogRequest& request) {
    asked.emplace_back(kind, request);
  });
}

inline pk::DialogAnswer paths(std::vector<std::string> p) {
  return {pk::DialogAnswer::State::Paths, std::move(p)};
}

}  // namespace scripted_pickers
