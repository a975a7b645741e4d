#pragma once
// The error values of the platform layer: a kind, and the system's error number where
// the system reported one.

#include <string>

namespace folium_platform {

enum class ErrorKind {
  System,        // the system call failed; `code` holds errno
  PathTooLong,   // a socket path does not fit the socket address
  WouldBlock,    // a lock is held by another process
  NotOurSocket,  // a file at a socket path is not a socket owned by this user
  UnsafeFolder,  // a private folder is not a folder owned by this user
  OtherUser,     // the process at the other end of a socket runs as another user
  NotFound,      // a folder or file the system should know about is unknown
  NamesTaken,    // every temporary file name tried is taken; `code` holds EEXIST
};

struct Error {
  ErrorKind kind = ErrorKind::System;
  int code = 0;
};

// The one text for every platform error (the system's text for System errors).
std::string error_message(const Error& error);

// The error for the current errno.
Error last_system_error();

}  // namespace folium_platform
