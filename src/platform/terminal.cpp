// The terminal's key mode and the restore routine that every way out of the program runs.
#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/video_output.h"

namespace platform {
namespace {

constexpr int kMaxSteps = 8;

struct TerminalState {
  RestoreStep steps[kMaxSteps] = {};
  std::atomic<int> stepCount{0};
  std::atomic<bool> armed{false};
  termios startMode{};
  termios keyMode{};  // the raw mode of key reads, taken again after a stop
  bool haveStartMode = false;
  int fd = -1;
  std::atomic<bool> inKeyMode{false};
};

TerminalState term;

bool SaveStartMode(int fd) {
  if (term.haveStartMode) return term.fd == fd;
  if (tcgetattr(fd, &term.startMode) != 0) return false;
  term.haveStartMode = true;
  term.fd = fd;
  return true;
}

void RunSteps(bool emergency) {
  for (int i = term.stepCount.load() - 1; i >= 0; --i) term.steps[i](emergency);
}

}  // namespace

void AddRestoreStep(RestoreStep step) {
  int n = term.stepCount.load();
  if (step == nullptr || n >= kMaxSteps) return;
  for (int i = 0; i < n; ++i) {
    if (term.steps[i] == step) {
      term.armed = true;
      return;
    }
  }
  term.steps[n] = step;
  term.stepCount = n + 1;
  term.armed = true;
}

void ArmTerminalRestore() { term.armed = true; }

void RestoreTerminal() {
  RestoreVideoTerminal();  // runs once by itself, and only if the screen was shown
  if (!term.armed.exchange(false)) return;
  RunSteps(false);
  if (term.inKeyMode.exchange(false)) tcsetattr(term.fd, TCSADRAIN, &term.startMode);
}

void EmergencyRestoreTerminal() {
  EmergencyRestoreVideoTerminal();
  if (!term.armed.exchange(false)) return;
  RunSteps(true);
  // No draining here: output may be what is stuck.
  if (term.inKeyMode.exchange(false)) tcsetattr(term.fd, TCSANOW, &term.startMode);
}

bool SuspendTerminalForStop() {
  if (!EmergencySuspendVideoTerminal()) return false;
  if (term.inKeyMode.load()) tcsetattr(term.fd, TCSANOW, &term.startMode);
  return true;
}

void ResumeTerminalAfterStop() {
  // The shell may have set the terminal's mode while the program was stopped.
  if (term.inKeyMode.load()) tcsetattr(term.fd, TCSANOW, &term.keyMode);
  ResumeVideoTerminal();
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

void EnterKeyMode(int fd) {
  if (term.inKeyMode.load() || !SaveStartMode(fd)) return;
  termios raw = term.startMode;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Ctrl-C and Ctrl-\ arrive as keys (the key decoder ends the program on Ctrl-C); the suspend
  // character keeps its signal, so that Ctrl-Z stops the program as it stops any other, through
  // the same handler as a stop signal sent from outside.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  term.keyMode = raw;
  // Armed before the change, so that a signal arriving in between still restores.
  term.armed = true;
  term.inKeyMode = true;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) term.inKeyMode = false;
}

void EnterLineMode(int fd) {
  if (!term.inKeyMode.load() || term.fd != fd) return;
  tcsetattr(fd, TCSADRAIN, &term.startMode);
  term.inKeyMode = false;
}

void InitTerminal() {
  if (term.inKeyMode.exchange(false)) tcsetattr(term.fd, TCSADRAIN, &term.startMode);
  term.stepCount = 0;
  term.armed = false;
  term.haveStartMode = false;
  term.fd = -1;
}

}  // namespace platform
