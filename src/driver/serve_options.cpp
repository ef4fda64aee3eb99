// The options of --serve.
#include "driver/serve_options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace driver {

namespace {

// A whole decimal number from low to high; anything else (a sign, blanks, a suffix) is not one.
bool Number(const char* text, unsigned long low, unsigned long high, unsigned long& value) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text, &end, 10);
  return errno == 0 && *end == 0 && value >= low && value <= high;
}

// HOST:PORT, the host a numeric IPv4 or IPv6 address ("[::1]:8080" or "::1" has no port of its own, so
// the brackets are needed with one).
bool ParseListen(const char* given, ServeOptions& options) {
  const char* colon = std::strrchr(given, ':');
  if (colon == nullptr || colon == given) return false;
  std::string host(given, static_cast<std::size_t>(colon - given));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned long port = 0;
  if (host.empty() || !Number(colon + 1, 0, 65535, port)) return false;
  // Numeric only: a name would be looked up, and might stand for more than loopback.
  unsigned char address[16];
  if (::inet_pton(AF_INET, host.c_str(), address) != 1 &&
      ::inet_pton(AF_INET6, host.c_str(), address) != 1)
    return false;
  options.host = host;
  options.port = static_cast<unsigned short>(port);
  return true;
}

}  // namespace

bool ParseServeOptions(int argc, const char* const* argv, ServeOptions& options,
                       std::string& why) {
  if (argc < 4) {
    why = "--serve needs a display file and an entry frame";
    return false;
  }
  options.file = argv[2];
  options.entry = argv[3];
  for (int i = 4; i < argc; i += 2) {
    const char* option = argv[i];
    if (i + 1 >= argc) {
      why = std::string(option) + " needs a value";
      return false;
    }
    const char* value = argv[i + 1];
    unsigned long n = 0;
    if (std::strcmp(option, "--listen") == 0) {
      if (!ParseListen(value, options)) {
        why = std::string("--listen ") + value +
              ": not HOST:PORT with a numeric IPv4 or IPv6 address and a port from 0 to 65535";
        return false;
      }
    } else if (std::strcmp(option, "--results") == 0) {
      if (*value == 0) {
        why = "--results needs a directory";
        return false;
      }
      options.resultsDir = value;
    } else if (std::strcmp(option, "--max-sessions") == 0) {
      if (!Number(value, 1, 10000, n)) {
        why = std::string("--max-sessions ") + value + ": not a number from 1 to 10000";
        return false;
      }
      options.maxSessions = static_cast<unsigned>(n);
    } else if (std::strcmp(option, "--idle-timeout") == 0) {
      if (!Number(value, 1, 86400 * 7, n)) {
        why = std::string("--idle-timeout ") + value + ": not a number of seconds from 1 on";
        return false;
      }
      options.idleSeconds = static_cast<unsigned>(n);
    } else if (std::strcmp(option, "--set") == 0) {
      options.settings.emplace_back(value);
    } else {
      why = std::string(option) + " is not understood here";
      return false;
    }
  }
  return true;
}

}  // namespace driver
