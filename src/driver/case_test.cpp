// Each case runs in a child process of its own, as `--run` runs the dialogue, with its keys
// given by the case through the keyboard's script instead of a terminal. A child starts from
// the program's own start-up, so no case sees what another left behind (module state, frame
// cache, storage), and a case that ends the program, crashes or hangs fails alone.
#include "driver/case_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/case_file.h"
#include "driver/case_screen.h"
#include "driver/run_mode.h"
#include "driver/run_results.h"
#include "driver/start_up.h"
#include "frames/frame_run.h"
#include "platform/file_replace.h"
#include "platform/keyboard.h"
#include "platform/bios_video.h"
#include "platform/video_output.h"
#include "support/shown_argument.h"
#include "text/strings.h"

namespace driver {

namespace {

// A case that has not ended after this many seconds is stuck, not slow.
constexpr unsigned kCaseSeconds = 60;

// The one case a child runs.
struct CaseRun {
  const TestCase* c = nullptr;
  std::string golden;  // the golden folder, CASES.d
  bool update = false;
  int verdictFd = -1;
  std::size_t next = 0;   // the next step
  std::size_t typed = 0;  // characters of a text step already typed
  frames::FrameRecord* current = nullptr;  // the frame shown, between its load and its end
  // The values of the fields that expect-field steps name, as their frames were last left.
  std::vector<std::pair<std::string, std::string>> leftValues;
  bool lastCancelled = false;
  bool ended = false;
  int written = 0;
};

CaseRun run;

// false with errno set when path is no file that can be read (a directory opens, but holds no
// text).
bool ReadWhole(const std::string& path, std::string& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

void WriteAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The child's answer to the parent: "ok", or "FAIL why" with detail lines after it.
[[noreturn]] void Verdict(const std::string& text) {
  WriteAll(run.verdictFd, text);
  ::_exit(0);
}
[[noreturn]] void Fail(const CaseStep& step, const std::string& why,
                       const std::string& detail = "") {
  Verdict("FAIL line " + std::to_string(step.line) + ": " + why + "\n" + detail);
}
[[noreturn]] void Passed() {
  Verdict(run.written == 0 ? "ok\n" : "ok " + std::to_string(run.written) + "\n");
}

std::string FieldKey(const std::string& frame, const std::string& field) {
  return frame + "." + field;
}

// The screen as it is now, for a failure's detail: its rows down to the last one not blank.
std::string ScreenDetail() {
  std::string text = platform::ScreenText();
  while (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  return text == "\n" ? "" : text;
}

void CheckScreen(const CaseStep& step) {
  const std::string shown =
      GoldenScreen(platform::VideoMemory(), platform::VideoColumns(), platform::VideoRows());
  const std::string path = run.golden + "/" + step.name + ".txt";
  if (run.update) {
    // Written whole or not at all: a golden screen is never left half written.
    std::string why;
    if (!platform::ReplaceFile(path.c_str(), shown, why)) Fail(step, path + " cannot be written: " + why);
    ++run.written;
    return;
  }
  std::string golden;
  if (!ReadWhole(path, golden)) {
    if (errno == ENOENT) Fail(step, "there is no golden screen " + path + " (--update writes it)");
    Fail(step, "the golden screen " + path + " cannot be read: " + std::strerror(errno));
  }
  if (golden != shown)
    Fail(step, "the screen differs from " + path + " (- golden, + shown)", LineDiff(golden, shown));
}

void CheckField(const CaseStep& step) {
  std::string value;
  const std::string key = FieldKey(step.frame, step.field);
  bool found = false;
  if (run.current != nullptr &&
      text::Equal(run.current->name, text::CharsView(step.frame.data(), step.frame.size()))) {
    if (!FieldValueText(*run.current, step.field, value))
      Fail(step, step.field + " is no field with a value in frame " + step.frame);
    found = true;
  }
  for (std::size_t i = 0; i < run.leftValues.size() && !found; ++i) {
    if (run.leftValues[i].first == key) {
      value = run.leftValues[i].second;
      found = true;
    }
  }
  if (!found) Fail(step, "frame " + step.frame + " has not been shown with a field " + step.field);
  if (value != step.text)
    Fail(step, key + " is \"" + support::ShownArgument(value) + "\", not \"" +
                   support::ShownArgument(step.text) + "\"");
}

void Check(const CaseStep& step) {
  switch (step.kind) {
    case StepKind::kScreen:
      CheckScreen(step);
      return;
    case StepKind::kExpect:
      if (platform::ScreenText().find(step.text) == std::string::npos)
        Fail(step, "the screen does not show \"" + step.text + "\"", ScreenDetail());
      return;
    case StepKind::kExpectField:
      CheckField(step);
      return;
    case StepKind::kEnded:
      if (!run.ended) Fail(step, "the dialogue has not ended: it waits for a key", ScreenDetail());
      if (step.cancelled != run.lastCancelled)
        Fail(step, std::string("the dialogue ended ") +
                       (run.lastCancelled ? "cancelled" : "finished"));
      return;
    case StepKind::kKey:
    case StepKind::kText:
      Fail(step, std::string("the dialogue ended (") +
                     (run.lastCancelled ? "cancelled" : "finished") + ") before this key");
  }
}

// The keyboard's script: the checks that come before the next key are made on the screen as
// it now stands, then the key goes to the dialogue. With every step done the case has passed.
bool NextKey(std::string& bytes) {
  const std::vector<CaseStep>& steps = run.c->steps;
  while (run.next < steps.size()) {
    const CaseStep& step = steps[run.next];
    if (step.kind == StepKind::kKey) {
      bytes = step.bytes;
      ++run.next;
      return true;
    }
    if (step.kind == StepKind::kText) {
      // One character a key read, as typed.
      bytes = step.bytes.substr(run.typed, 1);
      if (++run.typed == step.bytes.size()) {
        run.typed = 0;
        ++run.next;
      }
      return true;
    }
    Check(step);
    ++run.next;
  }
  Passed();
}

void FrameLoaded(frames::FrameRecord& frm, void*) { run.current = &frm; }
void FrameLeft(frames::FrameRecord& frm, text::CharsView, void*) {
  run.current = nullptr;
  run.lastCancelled = frm.cancelled;
  for (const CaseStep& step : run.c->steps) {
    if (step.kind != StepKind::kExpectField ||
        !text::Equal(frm.name, text::CharsView(step.frame.data(), step.frame.size())))
      continue;
    std::string value;
    if (!FieldValueText(frm, step.field, value)) continue;
    const std::string key = FieldKey(step.frame, step.field);
    bool noted = false;
    for (auto& kv : run.leftValues) {
      if (kv.first == key) {
        kv.second = value;
        noted = true;
      }
    }
    if (!noted) run.leftValues.emplace_back(key, value);
  }
}

// The child: the start-up, then the dialogue from the entry frame.
[[noreturn]] void RunInChild(const char* file, const TestCase& c, int argc,
                             const char* const* argv) {
  run.c = &c;
  ::alarm(kCaseSeconds);
  // No terminal: input is the script's, and nothing is drawn; the same screen size for every
  // run, whatever the caller's environment asks for.
  ::unsetenv("VB_SCREEN_DUMP");
  ::unsetenv("VB_SCREEN");
  RunStartUp(argc, argv);
  platform::SetKeyScript(NextKey);
  frames::SequenceWatch watch;
  watch.loaded = FrameLoaded;
  watch.left = FrameLeft;
  RunOptions options;
  for (const std::string& s : c.settings) options.settings.push_back(s.c_str());
  options.watch = &watch;
  const int status = RunApplication(text::CharsView(file, std::strlen(file)),
                                    text::CharsView(c.entry.data(), c.entry.size()), options);
  // A file, frame or setting that cannot be used was named on standard error.
  if (status != 0 && status != kRunCancelled) ::_exit(status);
  run.ended = true;
  run.current = nullptr;
  const std::vector<CaseStep>& steps = c.steps;
  for (; run.next < steps.size(); ++run.next) Check(steps[run.next]);
  Passed();
}

struct Outcome {
  bool passed = false;
  std::string line;    // after "ok NAME" or "FAIL NAME"
  std::string detail;  // lines below it
};

// The last lines of what a child wrote to standard error: why it ended.
std::string LastLines(const std::string& text, std::size_t count) {
  std::size_t start = text.size();
  if (start > 0 && text[start - 1] == '\n') --start;
  for (std::size_t n = 0; start > 0; --start) {
    if (text[start - 1] == '\n' && ++n == count) break;
  }
  return text.substr(start);
}

Outcome RunOne(const char* file, const TestCase& c, const std::string& golden, bool update,
               int argc, const char* const* argv) {
  Outcome o;
  std::fflush(stdout);
  std::fflush(stderr);
  int fds[2];
  std::FILE* err = std::tmpfile();
  if (err == nullptr || ::pipe(fds) != 0) {
    o.line = std::string(": no process can be made for it: ") + std::strerror(errno);
    if (err != nullptr) std::fclose(err);
    return o;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    run = CaseRun();
    run.golden = golden;
    run.update = update;
    run.verdictFd = fds[1];
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::dup2(::fileno(err), 1);
    ::dup2(::fileno(err), 2);
    RunInChild(file, c, argc, argv);
  }
  ::close(fds[1]);
  std::string verdict;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    verdict.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (pid > 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  std::string errors;
  std::rewind(err);
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, err)) > 0;) errors.append(buf, n);
  std::fclose(err);
  if (pid < 0) {
    o.line = std::string(": no process can be made for it: ") + std::strerror(errno);
    return o;
  }
  const std::size_t eol = verdict.find('\n');
  const std::string first = verdict.substr(0, eol);
  if (first == "ok" || first.rfind("ok ", 0) == 0) {
    o.passed = true;
    if (first.size() > 3) o.line = ": " + first.substr(3) + (first == "ok 1" ? " golden screen" : " golden screens") + " written";
    return o;
  }
  if (first.rfind("FAIL ", 0) == 0) {
    o.line = ": " + first.substr(5);
    o.detail = eol == std::string::npos ? "" : verdict.substr(eol + 1);
    return o;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    o.line = ": the case did not end within " + std::to_string(kCaseSeconds) + " seconds";
  else if (WIFSIGNALED(status))
    o.line = ": the run was ended by signal " + std::to_string(WTERMSIG(status));
  else
    o.line = ": the run ended with status " + std::to_string(WEXITSTATUS(status));
  o.detail = LastLines(errors, 3);
  return o;
}

// A line of output: what a case file, a golden file or a screen holds is shown, never obeyed
// by the terminal.
void Print(const std::string& line) {
  std::fputs((support::ShownArgument(line) + "\n").c_str(), stdout);
}

}  // namespace

int RunCaseTests(const char* file, const char* cases, bool update, int argc,
                 const char* const* argv) {
  std::string text;
  if (!ReadWhole(cases, text)) {
    support::ArgumentMessage(std::string(cases) + " cannot be read: " + std::strerror(errno) + ".");
    return kTestsUnusable;
  }
  std::vector<TestCase> all;
  std::string error;
  if (!ParseCases(text, cases, all, error)) {
    std::fputs((support::ShownArgument(error) + "\n").c_str(), stderr);
    return kTestsUnusable;
  }
  const std::string golden = std::string(cases) + ".d";
  if (update && ::mkdir(golden.c_str(), 0777) != 0 && errno != EEXIST) {
    support::ArgumentMessage(golden + " cannot be made: " + std::strerror(errno) + ".");
    return kTestsUnusable;
  }
  int passed = 0, failed = 0;
  for (const TestCase& c : all) {
    const Outcome o = RunOne(file, c, golden, update, argc, argv);
    Print((o.passed ? "ok " : "FAIL ") + c.name + o.line);
    std::istringstream lines(o.detail);
    for (std::string l; std::getline(lines, l);) Print("    " + l);
    ++(o.passed ? passed : failed);
  }
  Print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
  std::fflush(stdout);
  return failed == 0 ? 0 : kTestsFailed;
}

}  // namespace driver
