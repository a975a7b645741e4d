/*
 * Turns error values into text for messages and captures errno as such a value; only the System
 * kind takes its text from the code.
 */
#include "folium/platform/error.hpp"

#include <cerrno>
#include <cstring>

namespace folium_platform {

std::string error_message(const Error& error) {
  switch (error.kind) {
    case ErrorKind::System:
      return std::strerror(error.code);
    case ErrorKind::PathTooLong:
      return "the socket path is too long for a local socket address";
    case ErrorKind::WouldBlock:
      return "the lock is held by another process";
    case ErrorKind::NotOurSocket:
      return "the file there is not a socket of this user";
    case ErrorKind::UnsafeFolder:
      return "the folder is not a private folder of this user";
    case ErrorKind::OtherUser:
      return "the other end of the socket belongs to another user";
    case ErrorKind::NotFound:
      return "the system does not say where it is";
    case ErrorKind::NamesTaken:
      return "every temporary file name tried is taken";
  }
  // Reached only by a kind value that has no case above.
  return "unknown error";
}

// Call it straight after the failing call, since another library call in between may change errno.
Error last_system_error() { return Error{ErrorKind::System, errno}; }

}  // namespace folium_platform
