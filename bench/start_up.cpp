// Start-up to the first screen against dialog's message box: the time from the spawn of the
// program under a pseudo-terminal of 80 x 25 until the last byte of the screen it draws
// first, which must hold the message's text. The drawing is over when the program has been
// quiet for a while; the quiet does not count. Both programs are started the same way, round
// by round in turn; the figure is the median of the rounds, with the least and the most.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_child.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 21;
constexpr int kWaitMs = 5000;  // longest wait for the first screen
constexpr int kQuietMs = 150;  // no output for this long: the screen is drawn
constexpr double kTarget = 0.8;

// Seconds from the spawn until the last byte of the first drawing; negative when the drawing
// does not hold mark. The program is killed then: only its start counts.
double TimeToScreen(const std::vector<std::string>& argv, const std::string& mark) {
  int fd = -1;
  const auto start = Clock::now();
  const pid_t pid = benchpty::Spawn(argv, fd);
  if (pid < 0) return -1;
  std::string seen;
  auto last = start;
  char buf[65536];
  for (int wait = kWaitMs;; wait = kQuietMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) break;
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got <= 0) break;
    last = Clock::now();
    seen.append(buf, static_cast<std::size_t>(got));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  if (seen.find(mark) == std::string::npos) return -1;
  return std::chrono::duration<double>(last - start).count();
}

struct Spread {
  double median = 0, least = 0, most = 0;
};

Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

std::string Find(const char* program) {
  const char* path = std::getenv("PATH");
  const std::string p = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= p.size();) {
    std::size_t end = p.find(':', at);
    if (end == std::string::npos) end = p.size();
    const fs::path candidate = fs::path(p.substr(at, end - at)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// A message in a box with a caption, as the message box shows it.
const char* kSource =
    ":NOTE\n"
    "WINDOW:{\n"
    "  POSITION: (20, 8, 60, 15)\n"
    "  CAPTION: 'Note'\n"
    "  SINGLE BOX\n"
    "}\n"
    "--------------------------------------------------------------------------------\n"
    "\n"
    "  The order is stored.\n"
    "  Press Enter to go on.\n";

}  // namespace

int main() {
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path velbrick = self.parent_path().parent_path() / "velbrick";
  if (!fs::exists(velbrick)) {
    std::printf("start-up: %s not found\n", velbrick.c_str());
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("vb-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "NOTE.EDT") << kSource;
  const std::string compile = "cd '" + dir.string() + "' && '" + velbrick.string() +
                              "' NOTE.EDT NOTE.DSP /C >/dev/null 2>&1 </dev/null";
  if (std::system(compile.c_str()) != 0 || !fs::exists(dir / "NOTE.DSP")) {
    std::puts("start-up: the message frame does not compile");
    fs::remove_all(dir);
    return 1;
  }
  const std::vector<std::string> ours = {velbrick.string(), "--run", (dir / "NOTE.DSP").string(),
                                         "NOTE"};
  const std::string dialog = Find("dialog");
  const std::vector<std::string> theirs = {dialog, "--title", "Note", "--msgbox",
                                           "The order is stored. Press Enter to go on.", "7", "50"};
  const std::string mark = "Press Enter to go on.";

  std::vector<double> a, b;
  for (int r = 0; r < kRounds; ++r) {
    const double x = TimeToScreen(ours, mark);
    if (x < 0) {
      std::puts("start-up: velbrick showed no first screen (MISSED)");
      fs::remove_all(dir);
      return 1;
    }
    a.push_back(x);
    if (dialog.empty()) continue;
    const double y = TimeToScreen(theirs, mark);
    if (y >= 0) b.push_back(y);
  }
  fs::remove_all(dir);
  const Spread s = Of(a);
  std::printf("Start-up to the first screen, 80x25 pseudo-terminal, median (least-most) of %d:\n",
              kRounds);
  std::printf("  velbrick --run  %6.2f ms (%.2f-%.2f)\n", s.median * 1e3, s.least * 1e3,
              s.most * 1e3);
  if (dialog.empty()) {
    std::puts("  dialog is not installed: no comparison with its message box");
    return 0;
  }
  if (b.size() != a.size()) {
    std::puts("  dialog --msgbox showed no complete box: no comparison (MISSED)");
    return 0;
  }
  const Spread t = Of(b);
  std::printf("  dialog --msgbox %6.2f ms (%.2f-%.2f)\n", t.median * 1e3, t.least * 1e3,
              t.most * 1e3);
  const double ratio = s.median / t.median;
  std::printf("  velbrick against dialog: %.2f (target: at most %.1f) %s\n", ratio, kTarget,
              ratio <= kTarget ? "ok" : "MISSED");
  return 0;
}
