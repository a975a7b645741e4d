// The stack is never the limit of a FormCalc run: the parser's nesting and the evaluator's
// depth are counted, so the worst a document can hand over (a source of the largest size
// nested as deeply as allowed, expressions of the most operators, recursion to the deepest
// level) runs on a thread with a small fixed stack, here under the sanitizers' larger frames.

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "formcalc_form.hpp"

namespace {

using namespace folium_js::formcalc;

constexpr std::size_t kStackBytes = 1u << 20;

// Runs `body` on a thread with a stack of kStackBytes and waits for it.
void on_small_stack(const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStackBytes), 0);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string fill_to_limit(const std::string& line) {
  std::string out;
  while (out.size() + line.size() <= folium_js::kMaxSourceBytes) out += line;
  return out;
}

TEST(FormCalcStack, TheDeepestSourcesRunOnASmallStack) {
  // Each parenthesis costs two levels (an expression and a prefix level); 30 of them with
  // the block, the statement's expression and a minus sign make 64.
  const std::string nested = "var x = " + std::string(30, '(') + "-1" + std::string(30, ')') + "\n";
  const std::string chain = [] {
    std::string s = "var y = 1";
    for (int i = 0; i < 1000; ++i) s += i % 2 ? " + 2" : " * 3";
    return s + "\n";
  }();
  const std::string deepest = fill_to_limit(nested);
  const std::string longest = fill_to_limit(chain);
  std::string nested_error = "unset";
  std::string chain_error = "unset";
  std::string recursion_error = "unset";
  std::string over_error = "unset";
  std::string postfix_error = "unset";
  std::string eval_error = "unset";
  on_small_stack([&] {
    Limits roomy{std::chrono::seconds(60), 1'000'000, 128};
    nested_error = formcalc_test::run(deepest, "", roomy).error();
    chain_error = formcalc_test::run(longest, "", roomy).error();
    recursion_error =
        formcalc_test::run("func f(n) do -(-(-f(n + 1))) endfunc\nf(1)", "", roomy).error();
    over_error = formcalc_test::run("var x = " + std::string(31, '(') + "-1" + std::string(31, ')'),
                                    "", roomy)
                     .error();
    // A chain of a thousand members parses (one expression's operators) and is stopped by
    // the evaluator's count; Eval inside recursion parses inside the deepest evaluation.
    std::string members = "var z = Field1";
    for (int i = 0; i < 999; ++i) members += ".b";
    postfix_error = formcalc_test::run(members, "", roomy).error();
    eval_error = formcalc_test::run("func f() do Eval(\"f()\") endfunc\nf()", "", roomy).error();
  });
  EXPECT_EQ(nested_error, "");
  EXPECT_EQ(chain_error, "");
  EXPECT_EQ(recursion_error, "the script is nested too deeply");
  EXPECT_EQ(over_error, "the script is nested too deeply");
  EXPECT_EQ(postfix_error, "the script is nested too deeply");
  EXPECT_EQ(eval_error, "the script is nested too deeply");
}

}  // namespace
