// Batch compilation of generated sources, the whole program from start to end, at two sizes,
// against a baseline that only reads the source and writes a file of the display file's size;
// each the best of three rounds, both sizes in every round.
//
// A source is one GenList of lines, so it holds at most 65535 lines: 20,000 frames of twenty
// lines do not fit one source. The large run therefore compiles twenty sources of 1,000 frames
// into one display file, each a run of the program of its own (so every run also opens and
// closes a display file that keeps growing); a second pair of figures compiles small frames of
// three lines, 1,000 and 20,000 of them in one source each. A last figure compares the large
// size with another build of the program, when one is named.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string Name(int n) {
  char s[16];
  std::snprintf(s, sizeof s, "F%05d", n);
  return s;
}

// Twenty lines: header, separator, a WINDOW, a COLORS section with a colour code, FIELDS with
// five fields of mixed types, the end line, eight text lines with field marks and the code.
void FullFrame(std::ostringstream& out, int n, int next) {
  const char* crlf = "\r\n";
  out << ':' << Name(n) << crlf << std::string(20, '=') << crlf
      << "WINDOW:{ POSITION: (5, 3, 70, 20) }" << crlf << "COLORS:{" << crlf
      << "~ = (YELLOW, BLUE)" << crlf << "}" << crlf << "FIELDS:{ () 'NAME' STRING REQUIRED"
      << crlf << "() 'QTY' INTEGER [1..999]" << crlf << "() 'PRICE' REAL [0.5..99.5]" << crlf
      << "(N) 'NEXT' GOTO " << Name(next) << crlf << "() 'NOTE' STRING }" << crlf
      << std::string(20, '-') << crlf << "  ~Frame " << Name(n) << "~" << crlf << crlf
      << "  Name:  #____________________#" << crlf << "  Qty:   #___#" << crlf
      << "  Price: #______#" << crlf << "  #Next#  goes on" << crlf << "  Note:  #__________#"
      << crlf << "  End of the frame." << crlf;
}

void SmallFrame(std::ostringstream& out, int n, int) {
  out << ':' << Name(n) << "\r\n  Frame " << Name(n) << "\r\n  second line of text\r\n";
}

// Frames first..first+count-1 in random order.
std::string Source(int first, int count, void (*frame)(std::ostringstream&, int, int),
                   unsigned seed) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = first + i;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  std::ostringstream out;
  for (int n : order) frame(out, n, first + (n - first + 1) % count);
  return out.str();
}

struct Run {
  double seconds = 0;
  long peakKiB = 0;
};

// One run of the program in dir; its time and peak resident memory.
Run RunProgram(const std::string& prog, const fs::path& dir, const std::string& source,
               const std::string& output) {
  std::fflush(stdout);  // or the child would write out what is still buffered
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The warnings too: a generated source gives thousands, the same for every program.
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    std::FILE* nullErr = std::freopen("/dev/null", "w", stderr);
    (void)nullErr;
    std::FILE* in = std::freopen("/dev/null", "r", stdin);
    (void)in;
    execl(prog.c_str(), prog.c_str(), source.c_str(), output.c_str(), "/C",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.peakKiB = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program failed on %s (status %d)\n", source.c_str(), status);
    std::exit(1);
  }
  return r;
}

// Reads the sources and writes a file of the display file's size: the cost of the bytes alone.
// A buffer at a time, so that this process stays small: a child forked from it starts with its
// resident size, which would count in the program's peak.
double Baseline(const fs::path& dir, const std::vector<std::string>& sources, std::uintmax_t dspSize) {
  const auto start = Clock::now();
  std::vector<char> buffer(1 << 16);
  std::uintmax_t total = 0;
  for (const auto& s : sources) {
    std::ifstream in(dir / s, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      total += static_cast<std::uintmax_t>(in.gcount());
  }
  std::fill(buffer.begin(), buffer.end(), static_cast<char>(total & 0x7F));
  std::ofstream out(dir / "BASE.DSP", std::ios::binary);
  for (std::uintmax_t left = dspSize; left > 0;) {
    const auto part = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, buffer.size()));
    out.write(buffer.data(), part);
    left -= static_cast<std::uintmax_t>(part);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
  double perFrame = 0;  // seconds
  double factor = 0;    // against the baseline
  long peakKiB = 0;
  std::uintmax_t sourceBytes = 0;
};

// Every measurement keeps the best of this many rounds, the same at both sizes, and every
// round runs both sizes, so that their ratio is neither the noise of a single run nor a change
// in the machine's speed between them.
constexpr int kRounds = 3;

// One size of a measurement: `runs` sources of `perRun` frames each compiled into one display
// file, from a new file in every round.
struct Size {
  int runs, perRun;
  void (*frame)(std::ostringstream&, int, int);
  std::string output;
  std::vector<std::string> sources;
  Figures f;
  double seconds = 0, base = 0;  // the best so far
};

void WriteSources(const fs::path& dir, Size& z) {
  for (int r = 0; r < z.runs; ++r) {
    const std::string name = z.output.substr(0, 1) + std::to_string(r) + ".EDT";
    const std::string text = Source(r * z.perRun, z.perRun, z.frame, 7u + static_cast<unsigned>(r));
    std::ofstream(dir / name, std::ios::binary) << text;
    z.f.sourceBytes += text.size();
    z.sources.push_back(name);
  }
}

void RunRound(const std::string& prog, const fs::path& dir, Size& z, bool first) {
  fs::remove(dir / z.output);
  double total = 0;
  for (const auto& s : z.sources) {
    Run r = RunProgram(prog, dir, s, z.output);
    total += r.seconds;
    z.f.peakKiB = std::max(z.f.peakKiB, r.peakKiB);
  }
  const double b = Baseline(dir, z.sources, fs::file_size(dir / z.output));
  z.seconds = first ? total : std::min(z.seconds, total);
  z.base = first ? b : std::min(z.base, b);
}

// The figures of both sizes, measured round by round side by side.
std::pair<Figures, Figures> Measure(const std::string& prog, const fs::path& dir, Size small, Size large) {
  WriteSources(dir, small);
  WriteSources(dir, large);
  for (int round = 0; round < kRounds; ++round) {
    RunRound(prog, dir, small, round == 0);
    RunRound(prog, dir, large, round == 0);
  }
  for (Size* z : {&small, &large}) {
    z->f.perFrame = z->seconds / (z->runs * z->perRun);
    z->f.factor = z->seconds / z->base;
  }
  return {small.f, large.f};
}

void Print(const char* what, const std::pair<Figures, Figures>& figures, int nSmall, int nLarge,
           double target) {
  const Figures& small = figures.first;
  const Figures& large = figures.second;
  std::printf("%s\n", what);
  std::printf("  %6d frames: %8.1f us a frame, %6.1f x the baseline, peak %ld KiB\n", nSmall,
              small.perFrame * 1e6, small.factor, small.peakKiB);
  std::printf("  %6d frames: %8.1f us a frame, %6.1f x the baseline, peak %ld KiB for %.1f KiB of source\n",
              nLarge, large.perFrame * 1e6, large.factor, large.peakKiB,
              static_cast<double>(large.sourceBytes) / 1024);
  const double growth = large.perFrame / small.perFrame;
  std::printf("  time a frame, large against small: %.2f (target: within %.1f) %s\n", growth, target,
              growth <= target ? "ok" : "MISSED");
}

// The whole of the large size, its runs one after the other into a new file: seconds.
double CompileAll(const std::string& prog, const fs::path& dir, const Size& z, const std::string& output) {
  fs::remove(dir / output);
  double total = 0;
  for (const auto& s : z.sources) total += RunProgram(prog, dir, s, output).seconds;
  return total;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// This program against another build of it (VB_BENCH_BASELINE names that build's velbrick;
// make bench builds one from the commit the speed work started from): the twenty runs of 1,000
// frames of twenty lines, both programs in turn in every round, on the same sources. Both
// display files must be the same bytes.
void CompareWithBaseline(const std::string& prog, const fs::path& dir) {
  constexpr double kTarget = 0.7;
  constexpr int kBaselineRounds = 7;
  const char* other = std::getenv("VB_BENCH_BASELINE");
  std::printf("Frames of twenty lines against the baseline build, 20 runs of 1,000 into one file:\n");
  if (other == nullptr || *other == 0 || !fs::exists(other)) {
    // make bench builds the baseline itself and says here why it could not.
    const char* why = std::getenv("VB_BENCH_BASELINE_WHY");
    std::printf("  no baseline build: %s, so no figure\n",
                why != nullptr && *why != 0 ? why : "VB_BENCH_BASELINE names no program");
    return;
  }
  Size z{20, 1000, FullFrame, "CMP.DSP"};
  WriteSources(dir, z);
  std::vector<double> ours, theirs;
  for (int round = 0; round < kBaselineRounds; ++round) {
    // Each first in turn, so that neither always finds the caches the other left.
    if (round % 2 == 0) theirs.push_back(CompileAll(other, dir, z, "BASE.DSP"));
    ours.push_back(CompileAll(prog, dir, z, "OURS.DSP"));
    if (round % 2 != 0) theirs.push_back(CompileAll(other, dir, z, "BASE.DSP"));
    if (Bytes(dir / "BASE.DSP") != Bytes(dir / "OURS.DSP")) {
      std::printf("  the display files differ from the baseline's (MISSED)\n");
      return;
    }
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  const double frames = 20.0 * 1000;
  auto line = [&](const char* who, const std::vector<double>& v) {
    std::printf("  %-9s %8.2f us a frame (%.2f-%.2f), median of %d\n", who,
                v[v.size() / 2] / frames * 1e6, v.front() / frames * 1e6, v.back() / frames * 1e6,
                kBaselineRounds);
  };
  line("this", ours);
  line("baseline", theirs);
  const double ratio = ours[ours.size() / 2] / theirs[theirs.size() / 2];
  std::printf("  time a frame against the baseline: %.2f (target: at most %.1f), the same bytes %s\n",
              ratio, kTarget, ratio <= kTarget ? "ok" : "MISSED");
}

}  // namespace

int main() {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string prog = (self.parent_path().parent_path() / "velbrick").string();
  if (!fs::exists(prog)) {
    std::fprintf(stderr, "no program at %s\n", prog.c_str());
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("vb-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  Print("Frames of twenty lines (the large size as twenty runs of 1,000 into one file):",
        Measure(prog, dir, Size{1, 1000, FullFrame, "ONE.DSP"}, Size{20, 1000, FullFrame, "MANY.DSP"}),
        1000, 20000, 1.5);
  Print("Frames of three lines, one source each:",
        Measure(prog, dir, Size{1, 1000, SmallFrame, "SMALL.DSP"}, Size{1, 20000, SmallFrame, "BIG.DSP"}),
        1000, 20000, 1.2);
  CompareWithBaseline(prog, dir);
  fs::remove_all(dir);
  return 0;
}
