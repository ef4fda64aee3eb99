// A key's way to the screen through --serve's WebSocket, next to the same key through a
// pseudo-terminal for --run: the time from the key sent to its screen change received, and the
// bytes received per key (the WebSocket's with its frame headers). The keys type "x" and
// Backspace in turn into the example's customer field; each changes one cell and the cursor.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Asio of Boost 1.74 uses std::exchange without including <utility> itself.
#include <utility>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_child.h"

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// An even count, so 200 of each key pair off and the field ends as it began.
constexpr int kKeys = 400;
constexpr int kQuietMs = 40;

// Even i types, odd i deletes the same character, so the field never holds more than one added
// "x". The byte 0x7f is what terminals commonly send for Backspace.
std::string KeyAt(int i) { return i % 2 == 0 ? "x" : "\x7f"; }

// The defaults are what an early return hands back. The zero median and byte count would be
// divisors in main, so ok must be looked at first.
struct Figures {
  double medianUs = 0;
  double bytesPerKey = 0;
  bool ok = false;
};

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 400 times
// give v[200], the 201st smallest. No times at all give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

Figures Terminal(const fs::path& velbrick, const fs::path& dir) {
  Figures f;
  int fd = -1;
  const pid_t pid =
      benchpty::Spawn({velbrick.string(), "--run", "ORDERS.DSP", "MAIN"}, fd, dir.string());
  if (pid < 0) return f;
  std::string first;
  // The first screen and the answer to "n" are gathered in first, outside the timing, so that the
  // text check below can tell whether the order form was reached.
  benchpty::Drain(fd, 5000, 200, &first);
  if (::write(fd, "n", 1) == 1) benchpty::Drain(fd, 2000, 200, &first);
  std::vector<double> times;
  std::size_t bytes = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::string k = KeyAt(i);
    const auto t0 = Clock::now();
    // A short write, or two seconds without output, leaves the loop early. times then holds fewer
    // than kKeys entries and ok comes out false.
    if (::write(fd, k.data(), k.size()) != static_cast<ssize_t>(k.size())) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    // The clock stops as soon as output can be read. The draining comes after it, so the quiet
    // wait does not count, and it clears this key's output before the next poll.
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    bytes += benchpty::Drain(fd, 0, kQuietMs);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fd);
  f.ok = times.size() == kKeys && first.find("Who places the order") != std::string::npos;
  f.medianUs = Median(times);
  f.bytesPerKey = static_cast<double>(bytes) / kKeys;
  return f;
}

// Starts the server as a child, takes its address from the first line it prints, then plays the
// browser: connect, handshake, open the form, and time each key. The child is stopped and reaped
// whether or not the connection worked.
Figures Served(const fs::path& velbrick, const fs::path& dir) {
  Figures f;
  int out[2];
  if (::pipe(out) != 0) return f;
  const pid_t pid = ::fork();
  if (pid < 0) return f;
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    // The file name given to the server is relative, so the child must change directory first. It
    // leaves by _exit, which does not flush the stdio buffers copied from the parent.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execl(velbrick.c_str(), "velbrick", "--serve", "ORDERS.DSP", "MAIN", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  // Read byte by byte up to the line end. If the child dies first, the read returns 0, because the
  // parent has closed its own writing end, and the searches below find no address.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  // For "//h:80/?k", hostAt is 0 and pathAt is 6, so host is the 4 characters "h:80", port is "80"
  // and target is "/ws?k". The query goes on to the WebSocket path unchanged.
  const std::size_t hostAt = line.find("//"), pathAt = line.find("/?");
  if (hostAt != std::string::npos && pathAt != std::string::npos) {
    const std::string host = line.substr(hostAt + 2, pathAt - hostAt - 2);
    const std::string port = host.substr(host.rfind(':') + 1);
    const std::string target = "/ws" + line.substr(pathAt + 1);
    try {
      asio::io_context ioc;
      asio::ip::tcp::resolver resolver(ioc);
      websocket::stream<asio::ip::tcp::socket> ws(ioc);
      asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", port));
      // The decorator edits the upgrade request, so it must be set before the handshake. Origin
      // names the server's own host, as a page loaded from it would.
      ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
        req.set(beast::http::field::origin, "http://" + host);
      }));
      ws.handshake(host, target);
      beast::flat_buffer buffer;
      ws.read(buffer);  // the first screen
      buffer.consume(buffer.size());
      ws.write(asio::buffer(std::string("n")));
      // A read takes one whole message and appends it to buffer. Without the consume after each
      // read, older screens would stay in front of the new one.
      ws.read(buffer);
      const bool form = beast::buffers_to_string(buffer.data()).find("Who places") != std::string::npos;
      buffer.consume(buffer.size());
      std::vector<double> times;
      std::size_t bytes = 0;
      for (int i = 0; i < kKeys; ++i) {
        const std::string k = KeyAt(i);
        const auto t0 = Clock::now();
        ws.write(asio::buffer(k));
        const std::size_t n = ws.read(buffer);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // A payload under 126 bytes has a 2-byte header, a longer one up to 65535 has 4: 60 bytes
        // count as 62, and 200 as 204.
        bytes += n + (n < 126 ? 2 : 4);  // an unmasked frame's header from the server
        buffer.consume(buffer.size());
      }
      f.ok = form && times.size() == kKeys;
      f.medianUs = Median(times);
      f.bytesPerKey = static_cast<double>(bytes) / kKeys;
    } catch (const std::exception& e) {
      // A failed connect, handshake, read or write ends here with ok still false, and control goes
      // on to stop the server.
      std::printf("serve keys: %s\n", e.what());
    }
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ::close(out[0]);
  return f;
}

}  // namespace

int main() {
  const fs::path self = fs::canonical("/proc/self/exe");
  // The program is looked for one directory above the benchmark's own: x/bench/serve_keys leads to
  // x/velbrick.
  const fs::path velbrick = self.parent_path().parent_path() / "velbrick";
  const fs::path dir = fs::temp_directory_path() / ("vb-serve-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(VB_SOURCE_DIR) / "examples" / "orders.edt", dir / "ORDERS.EDT");
  // Input comes from /dev/null, so a question from the compiler cannot leave the benchmark waiting
  // at the keyboard.
  const std::string compile = "cd '" + dir.string() + "' && '" + velbrick.string() +
                              "' ORDERS ORDERS /C </dev/null >/dev/null 2>&1";
  if (std::system(compile.c_str()) != 0) {
    std::puts("serve keys: the example does not compile");
    fs::remove_all(dir);
    return 1;
  }
  // One after the other, so the two runs do not compete for the processor.
  const Figures term = Terminal(velbrick, dir);
  const Figures served = Served(velbrick, dir);
  fs::remove_all(dir);
  if (!term.ok || !served.ok) {
    std::printf("serve keys: a run failed (terminal %s, WebSocket %s)\n", term.ok ? "ok" : "failed",
                served.ok ? "ok" : "failed");
    return 1;
  }
  std::printf("one key in the order form (x, Backspace), %d keys    WebSocket  terminal  ratio  target\n",
              kKeys);
  // The ratios are WebSocket over terminal. The targets are only printed; missing one does not
  // change the exit status.
  std::printf("  key sent to screen change received, median    %6.0f us %6.0f us  %5.2f   <= 1.5\n",
              served.medianUs, term.medianUs, served.medianUs / term.medianUs);
  std::printf("  bytes received per key                        %9.1f %9.1f  %5.2f   <= 1.0\n",
              served.bytesPerKey, term.bytesPerKey, served.bytesPerKey / term.bytesPerKey);
  return 0;
}
