// The session child and how the server starts it.
#include "driver/serve_session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/run_mode.h"
#include "driver/run_results.h"
#include "driver/start_up.h"
#include "frames/display_file.h"
#include "platform/keyboard.h"
#include "platform/video_output.h"
#include "support/shown_argument.h"

namespace driver {

namespace {

// Descriptor 3 of the child: its screen.
constexpr int kScreenFd = 3;

text::CharsView View(const char* s) { return text::CharsView(s, std::strlen(s)); }

}  // namespace

int RunServedSession(int argc, const char* const* argv) {
  if (argc < 4 || ::fcntl(kScreenFd, F_GETFD) < 0) {
    support::ArgumentMessage(std::string(kServeSessionOption) +
                             " is started by --serve, not by hand.");
    return kRunFailed;
  }
  RunOptions options;
  options.output = kResultsToStandardOutput;
  for (int i = 4; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--set") == 0) options.settings.push_back(argv[i + 1]);
  RunStartUp(argc, argv);
  ::fcntl(kScreenFd, F_SETFD, FD_CLOEXEC);
  platform::ShowScreenAsCells(kScreenFd);
  platform::DecodeKeysAsTerminal();
  return RunApplication(View(argv[2]), View(argv[3]), options);
}

bool ServedApplicationUsable(int argc, const char* const* argv, const ServeOptions& options) {
  RunStartUp(argc, argv);
  bool usable = true;
  std::vector<FieldSetting> settings;
  for (const std::string& given : options.settings) {
    FieldSetting setting;
    std::string why;
    if (ParseSetting(given.c_str(), setting, why)) {
      settings.push_back(setting);
    } else {
      support::ArgumentMessage("--set " + setting.given + ": " + why + ".");
      usable = false;
    }
  }
  files::RecordFile f = nullptr;
  text::Chars<frames::kFrameNameLength> first;
  if (!OpenWithFrame(View(options.file.c_str()), View(options.entry.c_str()), f, first))
    return false;
  if (!CheckSettings(f, settings)) usable = false;
  frames::CloseDisplayFile(f);
  return usable;
}

bool StartSessionChild(const std::string& exe, const ServeOptions& options, SessionChild& child,
                       std::string& why) {
  int keys[2] = {-1, -1}, screen[2] = {-1, -1}, results[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* p : {keys, screen, results})
      for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) ::close(p[i]);
  };
  if (::pipe2(keys, O_CLOEXEC) != 0 || ::pipe2(screen, O_CLOEXEC) != 0 ||
      ::pipe2(results, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    closeAll();
    return false;
  }
  // The argument list is made before the fork: the child only calls what is safe there.
  std::vector<std::string> words = {"velbrick", kServeSessionOption, options.file, options.entry};
  for (const std::string& s : options.settings) {
    words.emplace_back("--set");
    words.push_back(s);
  }
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = std::strerror(errno);
    closeAll();
    return false;
  }
  if (pid == 0) {
    // The descriptors land on 0, 1 and 3; dup2 clears close-on-exec on the copies. Each pipe
    // end is above 3 unless the server's own 0-3 were closed, which it does not do.
    if (::dup2(keys[0], 0) < 0 || ::dup2(results[1], 1) < 0 || ::dup2(screen[1], kScreenFd) < 0)
      ::_exit(127);
    if (screen[1] == kScreenFd) ::fcntl(kScreenFd, F_SETFD, 0);
    // Nothing else of the server's (its sockets, other sessions' pipes) reaches the dialogue.
    if (::close_range(kScreenFd + 1, ~0U, 0) != 0) {
      // A kernel without close_range: one descriptor at a time.
      const long last = ::sysconf(_SC_OPEN_MAX);
      for (long fd = kScreenFd + 1; fd < (last > 0 ? last : 1024); ++fd) ::close(static_cast<int>(fd));
    }
    // The server's signal dispositions and mask are its own: the dialogue installs its own.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(exe.c_str(), args.data());
    ::_exit(127);
  }
  ::close(keys[0]);
  ::close(screen[1]);
  ::close(results[1]);
  for (int fd : {keys[1], screen[0], results[0]})
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  child.pid = pid;
  child.keys = keys[1];
  child.screen = screen[0];
  child.results = results[0];
  return true;
}

}  // namespace driver
