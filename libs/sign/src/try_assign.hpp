#pragma once
// The readers' one step of early return: `name` takes the expected value of `expr`, or the
// function returns its error. The DER and key readers chain dozens of such steps, and the
// macro keeps each to one line without hiding where the function may return.

#include <expected>
#include <utility>

#define TRY_ASSIGN(name, expr) \
  auto name = (expr);          \
  if (!name) return std::unexpected(std::move(name).error())
