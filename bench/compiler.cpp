// Compiling frames in memory: frames per second at 1,000 and 50,000 frames, how the cost per
// frame grows, the cost against merely reading the same source lines once, and the small size
// again with virtual storage in expanded memory.
//
// Each generated frame has 20 lines: a header, a WINDOW section and a FIELDS section of five
// fields of mixed types, and twelve text lines with field marks and a colour code. The
// sources are built before the clock starts; each compiled frame is disposed at once.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/search.h"

namespace {

using Clock = std::chrono::steady_clock;

void Count(text::CharsView) {
  static unsigned reports = 0;
  if (++reports == 1) std::fprintf(stderr, "unexpected report\n");
}

std::vector<std::string> FrameSource(unsigned n) {
  char name[32];
  std::snprintf(name, sizeof name, ":FRAME%05u", n);
  return {
      name,
      std::string(20, '='),
      "WINDOW:{ POSITION: (5, 3, 70, 20) DOUBLEBOX } FIELDS:{ (N) 'NAME' STRING REQUIRED",
      "(Q) 'QTY' INTEGER [1..100] HELP QtyHelp",
      "(P) 'PRICE' REAL [0.5..99.5]",
      "(G) 'NEXT' GOTO MENU",
      "(D) 'NOTE' DISPLAY }",
      std::string(20, '-'),
      "Order entry",
      "",
      "  Name:     #____________________#",
      "  Quantity: #_____#   units",
      "  Price:    #________#",
      "",
      "  \xE1" "Next\xE1 frame:  #G#",
      "  Remark:   #______________________________#",
      "",
      "  Enter the values and press F10 to store them,",
      "  or Esc to leave the form without storing.",
      "                                   Page 1 of 1",
  };
}

lists::List MakeLines(const std::vector<std::string>& source) {
  lists::List l = 0;
  lists::NewList(l);
  for (const std::string& s : source) {
    lists::InsertBlock(s.c_str(), static_cast<std::uint16_t>(s.size() + 1), lists::kString, l, 0xFFFF);
  }
  return l;
}

// Seconds to compile every frame; errors counted.
double CompileAll(const std::vector<lists::List>& frames, unsigned& errors) {
  compiler::InitCompiler();
  auto t0 = Clock::now();
  for (lists::List lines : frames) {
    lists::List result = 0;
    char name[21] = {};
    char error[256] = {};
    std::uint16_t line = 0;
    compiler::CompileFrame(lines, result, name, error, line);
    if (error[0] != 0) ++errors;
    lists::DisposeList(result);
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Seconds to walk the same lines with GetElmt and look at every character once.
double ReadAll(const std::vector<lists::List>& frames, std::uint64_t& sum) {
  auto t0 = Clock::now();
  for (lists::List lines : frames) {
    std::uint16_t n = lists::ListLength(lines);
    for (std::uint16_t i = 1; i <= n; ++i) {
      char buf[192];
      std::int16_t kind = 0;
      lists::GetElmt(lines, i, buf, kind);
      for (std::size_t k = 0; k < sizeof buf && buf[k] != 0; ++k) sum += static_cast<unsigned char>(buf[k]);
    }
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Result {
  double compile, read;
};

Result Run(unsigned count, int rounds) {
  std::vector<lists::List> frames;
  frames.reserve(count);
  for (unsigned i = 0; i < count; ++i) frames.push_back(MakeLines(FrameSource(i)));
  unsigned errors = 0;
  std::uint64_t sum = 0;
  // The best of several rounds, so that one disturbed round does not decide.
  Result best{1e30, 1e30};
  for (int round = 0; round < rounds; ++round) {
    double c = CompileAll(frames, errors);
    double r = ReadAll(frames, sum);
    if (c < best.compile) best.compile = c;
    if (r < best.read) best.read = r;
  }
  for (lists::List& l : frames) lists::DisposeList(l);
  if (errors != 0) std::printf("  %u frames failed to compile\n", errors);
  if (sum == 0) std::printf("  nothing read\n");
  return best;
}

// The lists on a heap of 1 GiB, in expanded memory when VB_EMS_PAGES gives some.
void StartLists() {
  lists::InitListStack(1024 * 1024);
  text::InitStrings();
  text::InitCodec();
  frames::InitValueEncoding();
  support::ReportError = Count;
  frames::ShowEncodingMessage = Count;
}

}  // namespace

int main() {
  ::unsetenv("VB_EMS_PAGES");
  StartLists();

  // Both sizes keep the best of the same number of rounds, so that the growth below compares
  // like with like.
  constexpr int kRounds = 5;
  Result small = Run(1000, kRounds);
  Result large = Run(50000, kRounds);
  double perSmall = small.compile / 1000;
  double perLarge = large.compile / 50000;
  std::printf("compile 1,000 frames:  %10.0f frames/s  (%.2f us per frame)\n", 1 / perSmall, perSmall * 1e6);
  std::printf("compile 50,000 frames: %10.0f frames/s  (%.2f us per frame)\n", 1 / perLarge, perLarge * 1e6);
  double growth = perLarge / perSmall;
  std::printf("cost per frame at 50,000 against 1,000: %.2f (target: within 1.2) %s\n", growth,
              growth <= 1.2 ? "ok" : "MISSED");
  std::printf("compiling against reading the lines once (GetElmt, every character): %.1f times\n",
              large.compile / large.read);
  // Expanded memory names at most 65535 blocks at a time: the small size's 20,000 lines fit.
  ::setenv("VB_EMS_PAGES", "1024", 1);
  StartLists();
  if (!storage::UsesEMS()) {
    std::printf("expanded memory could not be set up; its figures are left out\n");
    return 0;
  }
  Result ems = Run(1000, kRounds);
  const double perEms = ems.compile / 1000;
  std::printf("compile 1,000 frames in expanded memory (VB_EMS_PAGES=1024): %10.0f frames/s (%.2f us per frame); "
              "expanded / conventional: %.2f; reading the lines: %.2f\n",
              1 / perEms, perEms * 1e6, ems.compile / small.compile, ems.read / small.read);
  return 0;
}
