#pragma once
// Makes the bidirectional algorithm's library report a failure, for the tests of what the
// ordering functions do then: while a guard lives, the `call`-th call into the library on
// this thread (counting from 0) and every one after it starts with a failing status; with a
// negative `call` none fails and the guard only counts the calls.

#include <cstdint>

namespace folium_edit::bidi::faults {

struct FailFrom {
  explicit FailFrom(int call);
  ~FailFrom();
  FailFrom(const FailFrom&) = delete;
  FailFrom& operator=(const FailFrom&) = delete;
};

// The calls into the library made on this thread since the last guard was made.
int calls();

}  // namespace folium_edit::bidi::faults
