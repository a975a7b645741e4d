/*
 * Runs a function on a thread with a chosen stack size, using pthreads directly because
 * std::thread offers no such setting. start passes the body to run_body through the heap, and the
 * SizedThread it returns joins on destruction.
 */
#include "folium/platform/sized_thread.hpp"

#include <pthread.h>

#include <type_traits>
#include <utility>

namespace folium_platform {
namespace {

// handle_ stores the pthread_t as an unsigned long; this checks that the casts lose nothing.
static_assert(sizeof(pthread_t) <= sizeof(unsigned long) && std::is_integral_v<pthread_t>);

void* run_body(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  // An exception that left a thread's start function would end the process, so it is dropped here.
  try {
    (*body)();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

SizedThread::SizedThread(SizedThread&& other) noexcept
    : handle_(other.handle_), started_(std::exchange(other.started_, false)) {}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
  if (this != &other) {
    // The thread held so far must end first, so assignment can block.
    join();
    handle_ = other.handle_;
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

SizedThread::~SizedThread() { join(); }

std::expected<SizedThread, int> SizedThread::start(std::size_t stack, std::function<void()> body) {
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr)) return std::unexpected(err);
  int err = pthread_attr_setstacksize(&attr, stack);
  auto handed = std::make_unique<std::function<void()>>(std::move(body));
  pthread_t thread{};
  // handed keeps ownership until the thread exists, so a failed start frees the body; after
  // success run_body frees it.
  if (!err) err = pthread_create(&thread, &attr, run_body, handed.get());
  pthread_attr_destroy(&attr);
  if (err) return std::unexpected(err);
  (void)handed.release();
  SizedThread out;
  out.handle_ = static_cast<unsigned long>(thread);
  out.started_ = true;
  return out;
}

void SizedThread::join() {
  if (!std::exchange(started_, false)) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
}

}  // namespace folium_platform
