// The frame display against dialog's form box: bytes sent to the terminal and CPU time for the
// first drawing of a six-field form, moving to the next field, and typing one character into
// a string field. Both programs run under a pseudo-terminal of 80 x 25 in this run; the bytes
// are what each writes to it, the CPU time is the child's own (user + system).
//
// Each action's bytes are those written until the program has been quiet for a while after
// the key. CPU per key is the difference between a session with many such keys and one with
// none, divided by the number of keys, so that start-up and the first drawing drop out.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_child.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuietMs = 60;       // no output for this long: the action is drawn
constexpr int kFirstWaitMs = 5000;  // longest wait for the first drawing
constexpr int kKeyWaitMs = 1500;    // and for the answer to a key
constexpr int kKeys = 24;          // keys per CPU session

struct Session {
  std::vector<std::size_t> bytes;  // first drawing, then one entry per key
  double cpu = 0;                  // seconds, user + system
  bool ok = false;
};

Session Run(const std::vector<std::string>& argv, const std::vector<std::string>& keys) {
  Session s;
  int fd = -1;
  const pid_t pid = benchpty::Spawn(argv, fd);
  if (pid < 0) return s;
  std::string first;
  s.bytes.push_back(benchpty::Drain(fd, kFirstWaitMs, kQuietMs, &first));
  for (const std::string& k : keys) {
    if (::write(fd, k.data(), k.size()) != static_cast<ssize_t>(k.size())) break;
    s.bytes.push_back(benchpty::Drain(fd, kKeyWaitMs, kQuietMs));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  ::close(fd);
  s.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  // The form must really be on the screen, not an error text.
  s.ok = first.find("Enter the order") != std::string::npos && s.bytes.size() == keys.size() + 1;
  return s;
}

struct Figures {
  double firstBytes = 0, moveBytes = 0, typeBytes = 0;
  double firstCpu = 0, moveCpu = 0, typeCpu = 0;  // seconds
  bool ok = false;
};

// The median of three runs of f, by CPU time.
double Median3(double a, double b, double c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

Figures Measure(const std::vector<std::string>& argv, const std::string& down,
                const std::string& up, const std::string& ch) {
  Figures f;
  std::vector<std::string> moves, typed;
  for (int i = 0; i < kKeys; ++i) {
    moves.push_back(i % 2 == 0 ? down : up);  // back and forth between the first two fields
    typed.push_back(ch);
  }
  double base[3], move[3], type[3];
  for (int r = 0; r < 3; ++r) {
    const Session none = Run(argv, {});
    const Session m = Run(argv, moves);
    const Session t = Run(argv, typed);
    if (!none.ok || !m.ok || !t.ok) return f;
    base[r] = none.cpu;
    move[r] = (m.cpu - none.cpu) / kKeys;
    type[r] = (t.cpu - none.cpu) / kKeys;
    if (r == 0) {
      f.firstBytes = static_cast<double>(none.bytes[0]);
      double mb = 0, tb = 0;
      for (int i = 1; i <= kKeys; ++i) {
        mb += static_cast<double>(m.bytes[i]);
        tb += static_cast<double>(t.bytes[i]);
      }
      f.moveBytes = mb / kKeys;
      f.typeBytes = tb / kKeys;
    }
  }
  f.firstCpu = Median3(base[0], base[1], base[2]);
  f.moveCpu = Median3(move[0], move[1], move[2]);
  f.typeCpu = Median3(type[0], type[1], type[2]);
  f.ok = true;
  return f;
}

const char* kSource =
    "Six-field form of the display benchmark.\n"
    "================================================================================\n"
    ":FORM\n"
    "WINDOW:{\n"
    "  POSITION: (16, 6, 65, 19)\n"
    "  CAPTION: 'Order'\n"
    "  SINGLE BOX\n"
    "}\n"
    "FIELDS:{\n"
    "  () 'NAME' STRING\n"
    "  () 'STREET' STRING\n"
    "  () 'CITY' STRING\n"
    "  () 'PHONE' STRING\n"
    "  () 'ITEM' STRING\n"
    "  () 'NOTE' STRING\n"
    "}\n"
    "--------------------------------------------------------------------------------\n"
    "\n"
    " Enter the order\n"
    "\n"
    " Name:      #                    #\n"
    " Street:    #                    #\n"
    " City:      #                    #\n"
    " Phone:     #                    #\n"
    " Item:      #                    #\n"
    " Note:      #                    #\n";

std::string Find(const char* program) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= p.size()) {
    const std::size_t end = p.find(':', at) == std::string::npos ? p.size() : p.find(':', at);
    const fs::path candidate = fs::path(p.substr(at, end - at)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// dialog is in the machine's packages: installed when missing (as root), else the reason.
std::string Dialog() {
  std::string d = Find("dialog");
  if (!d.empty()) return d;
  std::puts("dialog is not installed; installing it with apt-get");
  if (::geteuid() == 0 &&
      std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dialog >/dev/null 2>&1") == 0)
    d = Find("dialog");
  if (d.empty()) std::puts("dialog could not be installed (not root, or no package source)");
  return d;
}

// target > 0: the ratio may be at most target; below: the ratio must stay under -target.
void Row(const char* what, double ours, double theirs, double target, const char* unit,
         double scale) {
  const double ratio = theirs > 0 ? ours / theirs : 0;
  std::printf("%-34s %10.1f %10.1f %s   ratio %.2f", what, ours * scale, theirs * scale, unit, ratio);
  if (target > 0) std::printf("  (target <= %.2f)%s", target, ratio <= target ? "" : "  MISSED");
  if (target < 0) std::printf("  (target < %.2f)%s", -target, ratio < -target ? "" : "  MISSED");
  std::printf("\n");
}

}  // namespace

int main(int, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path velbrick = self.parent_path().parent_path() / "velbrick";
  if (!fs::exists(velbrick)) {
    std::printf("frame display: %s not found\n", velbrick.c_str());
    return 1;
  }
  (void)argv;
  const fs::path dir = fs::temp_directory_path() / ("vb-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path edt = dir / "FORM.EDT";
  std::ofstream(edt) << kSource;
  const std::string compile = "cd '" + dir.string() + "' && '" + velbrick.string() +
                              "' FORM.EDT FORM.DSP /C >/dev/null 2>&1 </dev/null";
  if (std::system(compile.c_str()) != 0 || !fs::exists(dir / "FORM.DSP")) {
    std::puts("frame display: the six-field form does not compile");
    fs::remove_all(dir);
    return 1;
  }
  // The run mode must be there: an older program would take --run for a file name.
  const std::string help = "'" + velbrick.string() + "' --help 2>&1 | grep -q -- --run";
  if (std::system(help.c_str()) != 0) {
    std::puts("frame display: this velbrick has no --run (MISSED)");
    fs::remove_all(dir);
    return 0;
  }
  const std::string dialog = Dialog();
  const std::string down = "\x1bOB", up = "\x1bOA";
  const Figures ours =
      Measure({velbrick.string(), "--run", (dir / "FORM.DSP").string(), "FORM"}, down, up, "x");
  Figures theirs;
  if (!dialog.empty()) {
    theirs = Measure({dialog, "--title", "Order", "--form", "Enter the order", "14", "50", "6",
                      "Name:", "1", "1", "", "1", "12", "20", "0",
                      "Street:", "2", "1", "", "2", "12", "20", "0",
                      "City:", "3", "1", "", "3", "12", "20", "0",
                      "Phone:", "4", "1", "", "4", "12", "20", "0",
                      "Item:", "5", "1", "", "5", "12", "20", "0",
                      "Note:", "6", "1", "", "6", "12", "20", "0"},
                     down, up, "x");
  }
  fs::remove_all(dir);
  if (!ours.ok) {
    std::puts("frame display: velbrick --run did not draw the form (MISSED)");
    return 0;
  }
  std::printf("six-field form, 80x25 pseudo-terminal          velbrick     dialog\n");
  if (!theirs.ok) {
    std::printf("first drawing bytes %.0f, field move bytes %.1f, typed character bytes %.1f\n",
                ours.firstBytes, ours.moveBytes, ours.typeBytes);
    std::puts("dialog --form could not be measured: no ratios (MISSED)");
    return 0;
  }
  Row("first drawing, bytes", ours.firstBytes, theirs.firstBytes, 0.7, "  ", 1);
  Row("move to the next field, bytes", ours.moveBytes, theirs.moveBytes, 0.5, "  ", 1);
  Row("type one character, bytes", ours.typeBytes, theirs.typeBytes, 0, "  ", 1);
  Row("start and first drawing, CPU", ours.firstCpu, theirs.firstCpu, 0, "ms", 1e3);
  Row("move to the next field, CPU/key", ours.moveCpu, theirs.moveCpu, -1.0, "us", 1e6);
  Row("type one character, CPU/key", ours.typeCpu, theirs.typeCpu, -1.0, "us", 1e6);
  return 0;
}
