// Normal termination, the process exit handler and the signal handlers.
#include "platform/process.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// Every signal whose default is to end the process without a core: the program ends normally
// instead, the terminal restored and the files closed.
const int kDeferredSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGPIPE, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
                                SIGSTKFLT,
#endif
};
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

ExitHook exitHook = nullptr;
std::atomic<bool> exiting{false};
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t continued = 0;  // SIGCONT came: the terminal is to be taken back
bool installed = false;
struct sigaction previousAction[NSIG];
bool crashHandler[NSIG] = {};  // our handler is in place for the signal

// Where a bus error inside CopyGuarded returns to; null outside it.
thread_local sigjmp_buf* volatile busGuard = nullptr;

void RunExitSequence() {
  if (exitHook != nullptr) exitHook();
  FlushConsole();
  RestoreTerminal();
  std::fflush(nullptr);
}

void OnProcessExit() {
  if (exiting.exchange(true)) return;
  RunExitSequence();
}

void OnDeferredSignal(int sig) {
  // A second interrupt means the user will not wait for the clean end. A broken pipe repeats
  // on every write and never means that.
  if (pendingSignal != 0 && sig != SIGPIPE) {
    EmergencyRestoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  if (pendingSignal == 0) pendingSignal = sig;
}

void OnCrashSignal(int sig, siginfo_t* info, void*) {
  if (sig == SIGBUS && busGuard != nullptr) siglongjmp(*busGuard, 1);
  EmergencyRestoreTerminal();
  sigaction(sig, &previousAction[sig], nullptr);
  // A fault repeats when the instruction runs again, now with the previous handler; a signal
  // that was sent has to be sent again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGQUIT || sig == SIGTRAP) raise(sig);
}

void InstallStopHandler();

// A stop (Ctrl-Z, or SIGTSTP sent): the terminal as the shell expects it, then the stop itself
// with the default action; the program goes on here after SIGCONT.
void OnStopSignal(int) {
  const int savedErrno = errno;
  if (SuspendTerminalForStop()) {
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    InstallStopHandler();
    continued = 1;
  }
  errno = savedErrno;
}

void OnContinueSignal(int) { continued = 1; }

void InstallStopHandler() {
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStopSignal;
  sa.sa_flags = 0;
  sigaction(SIGTSTP, &sa, nullptr);
}

// Once per signal: installing it a second time would keep our own handler as the one to
// fall back on.
void InstallCrashHandler(int sig) {
  if (crashHandler[sig]) return;
  struct sigaction crash = {};
  sigemptyset(&crash.sa_mask);
  crash.sa_sigaction = OnCrashSignal;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  if (sigaction(sig, &crash, &previousAction[sig]) == 0) crashHandler[sig] = true;
}

// A stack overflow leaves no stack for the crash handler: it runs on its own, unless one is
// there already (a sanitizer's).
alignas(16) char crashStack[64 * 1024];

void InstallHandlers() {
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours = {};
    ours.ss_sp = crashStack;
    ours.ss_size = sizeof crashStack;
    sigaltstack(&ours, nullptr);
  }
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnDeferredSignal;
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read must return to reach its safe point
  for (int sig : kDeferredSignals) sigaction(sig, &sa, nullptr);
  // The real-time signals end a process too; those the C library keeps for itself lie below
  // SIGRTMIN.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnContinueSignal;  // no SA_RESTART either: a waiting key read repaints
  sigaction(SIGCONT, &sa, nullptr);
  InstallStopHandler();
  // A file-size limit makes the write fail (EFBIG), which the file layer reports as a full
  // disk, instead of ending the program without a word.
  signal(SIGXFSZ, SIG_IGN);

  for (int sig : kCrashSignals) InstallCrashHandler(sig);
}

}  // namespace

ExitHook SetExitHook(ExitHook hook) {
  ExitHook old = exitHook;
  exitHook = hook;
  return old;
}

void Exit(int code) {
  if (exiting.load()) {
    // Called from inside the exit sequence: std::exit must not be entered twice, so what is
    // still pending is finished here.
    RunExitSequence();
    std::_Exit(code);
  }
  if (!installed) OnProcessExit();  // no exit handler to do it
  std::exit(code);
}

void InitProcess() {
  if (!installed) {
    installed = true;
    std::atexit(OnProcessExit);
    InstallHandlers();
  }
  pendingSignal = 0;
  exitHook = nullptr;
  exiting = false;
}

void CheckSignals() {
  if (exiting.load()) return;
  int sig = pendingSignal;
  if (sig != 0) {
    pendingSignal = 0;
    Exit(128 + sig);
  }
  if (continued) {
    continued = 0;
    ResumeTerminalAfterStop();
  }
}

bool CopyGuarded(void* to, const void* from, std::size_t n, CopyProc copy) {
  InstallCrashHandler(SIGBUS);  // also where no start-up installed the handlers
  sigjmp_buf here;
  // The signal mask is not saved (that would cost a system call on every copy): the handler
  // returns here with SIGBUS blocked, and it is unblocked below.
  if (sigsetjmp(here, 0) != 0) {
    busGuard = nullptr;
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    sigprocmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  busGuard = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (copy != nullptr) {
    copy(to, from, n);
  } else {
    std::memcpy(to, from, n);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  busGuard = nullptr;
  return true;
}

}  // namespace platform
