// The web server of --serve: HTTP and WebSocket from Boost.Beast on one Asio loop, one child
// process per session.
#include "driver/serve_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Asio of Boost 1.74 uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "driver/run_mode.h"
#include "driver/serve_options.h"
#include "driver/serve_page.h"
#include "driver/serve_results.h"
#include "driver/serve_session.h"
#include "platform/file_replace.h"
#include "support/shown_argument.h"

namespace driver {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t kMaxRequestHeader = 8192;
constexpr std::size_t kMaxMessage = 4096;         // one message of keys from the page
constexpr std::size_t kMaxScreenLine = 1 << 20;   // one screen line of a child
constexpr std::size_t kMaxResults = 1 << 20;      // a child's results
constexpr std::size_t kMaxQueuedScreen = 1 << 20; // bytes waiting for a page that reads them
constexpr std::size_t kMaxQueuedKeys = 1 << 20;   // keys waiting for a child that takes them
constexpr std::size_t kMaxRequests = 256;         // connections still sending their request
constexpr auto kRequestTime = std::chrono::seconds(15);
constexpr auto kKillGrace = std::chrono::seconds(3);
constexpr auto kCloseLinger = std::chrono::seconds(1);

// 16 random bytes as 32 hexadecimal digits; false when /dev/urandom cannot give them.
bool RandomHex(std::size_t bytes, std::string& out) {
  unsigned char buf[32];
  if (bytes > sizeof buf) return false;
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::read(fd, buf + got, bytes - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < bytes) return false;
  static const char kHex[] = "0123456789abcdef";
  out.clear();
  for (std::size_t i = 0; i < bytes; ++i) {
    out += kHex[buf[i] >> 4];
    out += kHex[buf[i] & 15];
  }
  return true;
}

// Compares without stopping at the first difference, so that the time taken tells nothing of
// how much of a guess was right.
bool SameSecret(std::string_view given, const std::string& secret) {
  if (given.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return diff == 0;
}

// The value of name in a query ("a=1&token=..."); empty when absent.
std::string_view QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

class Server;

// Texts waiting to be written, bounded in bytes, in the order they came.
struct WriteQueue {
  std::deque<std::string> texts;
  std::size_t bytes = 0;
  // False, nothing queued, when text would take the queue past limit.
  bool Push(std::string text, std::size_t limit) {
    if (bytes + text.size() > limit) return false;
    bytes += text.size();
    texts.push_back(std::move(text));
    return true;
  }
  void Pop() {
    bytes -= texts.front().size();
    texts.pop_front();
  }
  void Clear() {
    texts.clear();
    bytes = 0;
  }
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server& server, beast::tcp_stream stream, std::string id)
      : server_(server),
        id_(std::move(id)),
        ws_(std::move(stream)),
        keys_(ws_.get_executor()),
        screen_(ws_.get_executor()),
        results_(ws_.get_executor()),
        screenBuf_(kMaxScreenLine),
        idle_(ws_.get_executor()),
        kill_(ws_.get_executor()),
        linger_(ws_.get_executor()) {}

  void Accept(http::request<http::empty_body> req, std::string refusal);
  void OnReaped(int status);
  // The server stops: the child is ended, the page told.
  void Stop();
  void KillNow() {
    if (child_.pid > 0 && !reaped_) ::kill(child_.pid, SIGKILL);
  }
  pid_t Pid() const { return child_.pid; }
  bool Finished() const { return finished_; }
  const std::string& Id() const { return id_; }

 private:
  void Started();
  void ReadPage();
  void ReadScreen();
  void ReadResults();
  void ArmIdle();
  void QueueKeys(std::string bytes);
  void WriteKeys();
  // limit bounds the bytes waiting for the page, this text included.
  void Send(std::string text, std::size_t limit = kMaxQueuedScreen);
  void WritePage();
  void Close(websocket::close_code code, const char* reason);
  void DoClose();
  void Drop();
  void Abandon();
  void TryFinish();

  Server& server_;
  std::string id_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer in_;
  SessionChild child_;
  asio::posix::stream_descriptor keys_, screen_, results_;
  asio::streambuf screenBuf_;
  std::string resultsText_;
  char resultsChunk_[4096] = {};
  WriteQueue out_;
  bool writing_ = false, closeAfterWrite_ = false, wsOpen_ = false;
  websocket::close_reason closeReason_;
  WriteQueue keysOut_;
  bool keysWriting_ = false;
  asio::steady_timer idle_, kill_, linger_;
  bool screenEof_ = false, resultsEof_ = false, reaped_ = false, abandoned_ = false,
       finished_ = false;
  int status_ = 0;
};

class Server {
 public:
  Server(asio::io_context& ioc, const ServeOptions& options, std::string exe, std::string token)
      : ioc_(ioc),
        options_(options),
        exe_(std::move(exe)),
        token_(std::move(token)),
        acceptor_(ioc),
        stops_(ioc, SIGINT, SIGTERM),
        children_(ioc, SIGCHLD),
        stopTimer_(ioc) {
    // A hang-up (the terminal the server was started from is gone) stops it as well.
    stops_.add(SIGHUP);
  }

  bool Listen(std::string& why);
  unsigned short Port() const { return acceptor_.local_endpoint().port(); }
  void Run();

  const ServeOptions& Options() const { return options_; }
  const std::string& Exe() const { return exe_; }
  void Finished(Session& s);

 private:
  friend class Request;
  void Accept();
  void WaitStop();
  void WaitChildren();
  void Stop();
  void Handle(beast::tcp_stream stream, http::request<http::empty_body> req);
  bool TokenOk(std::string_view target) const;

  asio::io_context& ioc_;
  const ServeOptions& options_;
  std::string exe_, token_;
  tcp::acceptor acceptor_;
  asio::signal_set stops_, children_;
  asio::steady_timer stopTimer_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  std::size_t requests_ = 0;
  bool stopping_ = false;
};

// A connection until its request is read and answered (or turned into a session).
class Request : public std::enable_shared_from_this<Request> {
 public:
  Request(Server& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    ++server_.requests_;
  }
  ~Request() { --server_.requests_; }
  void Read() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeader);
    parser_->body_limit(0);
    stream_.expires_after(kRequestTime);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) {
                         self->Answer(http::status::bad_request, "The request is not understood.\n");
                         return;
                       }
                       self->server_.Handle(std::move(self->stream_), self->parser_->release());
                     });
  }
  // Used by the server for every answer that is not a session.
  static void Respond(beast::tcp_stream stream, http::status status, std::string body,
                      const char* type = "text/plain; charset=utf-8") {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, "no-store");
    // The address holds the token: it must not travel on in a Referer.
    res->set("Referrer-Policy", "no-referrer");
    res->set("X-Content-Type-Options", "nosniff");
    res->set("X-Frame-Options", "DENY");
    if (status == http::status::ok)
      res->set("Content-Security-Policy",
               "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
               "connect-src 'self'; frame-ancestors 'none'");
    res->keep_alive(false);
    res->body() = std::move(body);
    res->prepare_payload();
    auto s = std::make_shared<beast::tcp_stream>(std::move(stream));
    s->expires_after(kRequestTime);
    http::async_write(*s, *res, [s, res](beast::error_code, std::size_t) {
      beast::error_code ignored;
      s->socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

 private:
  void Answer(http::status status, const char* text) {
    Respond(std::move(stream_), status, text);
  }
  Server& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kMaxRequestHeader};
  std::optional<http::request_parser<http::empty_body>> parser_;
};

// ---- the server ----

bool Server::Listen(std::string& why) {
  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(options_.host, ec);
  if (ec) {
    why = "--listen " + options_.host + ": not a numeric IPv4 or IPv6 address";
    return false;
  }
  const tcp::endpoint endpoint(address, options_.port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    why = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
          ec.message();
    return false;
  }
  return true;
}

void Server::Run() {
  Accept();
  WaitStop();
  WaitChildren();
  ioc_.run();
  // Whatever has not ended by now is ended and waited for: no process is left behind.
  for (auto& [id, s] : sessions_) {
    s->KillNow();
    if (s->Pid() > 0) ::waitpid(s->Pid(), nullptr, 0);
  }
  sessions_.clear();
}

void Server::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (stopping_) return;
    if (!ec) {
      if (requests_ >= kMaxRequests) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        std::make_shared<Request>(*this, std::move(socket))->Read();
      }
    }
    Accept();
  });
}

void Server::WaitStop() {
  stops_.async_wait([this](beast::error_code ec, int) {
    if (!ec) Stop();
  });
}

void Server::WaitChildren() {
  children_.async_wait([this](beast::error_code ec, int) {
    if (ec) return;
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status)
                       : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                             : 1;
      for (auto& [id, s] : sessions_) {
        if (s->Pid() == pid) {
          s->OnReaped(code);
          break;
        }
      }
      if (sessions_.empty() && stopping_) break;
    }
    if (stopping_ && sessions_.empty()) {
      ioc_.stop();
      return;
    }
    WaitChildren();
  });
}

void Server::Stop() {
  if (stopping_) return;
  stopping_ = true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  if (sessions_.empty()) {
    ioc_.stop();
    return;
  }
  auto all = sessions_;
  for (auto& [id, s] : all) s->Stop();
  stopTimer_.expires_after(kKillGrace);
  stopTimer_.async_wait([this](beast::error_code ec) {
    if (ec) return;
    for (auto& [id, s] : sessions_) s->KillNow();
  });
}

void Server::Finished(Session& s) {
  sessions_.erase(s.Id());
  if (stopping_ && sessions_.empty()) ioc_.stop();
}

bool Server::TokenOk(std::string_view target) const {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return false;
  return SameSecret(QueryValue(target.substr(q + 1), "token"), token_);
}

void Server::Handle(beast::tcp_stream stream, http::request<http::empty_body> req) {
  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  if (path != "/" && path != "/ws") {
    Request::Respond(std::move(stream), http::status::not_found, "Not found.\n");
    return;
  }
  if (req.method() != http::verb::get) {
    Request::Respond(std::move(stream), http::status::method_not_allowed, "Only GET.\n");
    return;
  }
  if (!TokenOk(target)) {
    Request::Respond(std::move(stream), http::status::forbidden,
                     "The address lacks the right token: open the one the server printed.\n");
    return;
  }
  if (path == "/") {
    Request::Respond(std::move(stream), http::status::ok, std::string(ServePage()),
                     "text/html; charset=utf-8");
    return;
  }
  if (!websocket::is_upgrade(req)) {
    Request::Respond(std::move(stream), http::status::bad_request, "A WebSocket is expected.\n");
    return;
  }
  // Only the page's own script may open a session: another site's page in the same browser
  // would send its own Origin.
  const std::string host(req[http::field::host]);
  const std::string origin(req[http::field::origin]);
  if (host.empty() || (origin != "http://" + host && origin != "https://" + host)) {
    Request::Respond(std::move(stream), http::status::forbidden,
                     "The WebSocket's Origin is not the page's.\n");
    return;
  }
  std::string id;
  if (!RandomHex(8, id)) {
    Request::Respond(std::move(stream), http::status::internal_server_error,
                     "No session name can be made.\n");
    return;
  }
  std::string refusal;
  if (sessions_.size() >= options_.maxSessions)
    refusal = "The server already runs " + std::to_string(options_.maxSessions) +
              " sessions, as many as it may; try again later.";
  auto s = std::make_shared<Session>(*this, std::move(stream), id);
  if (refusal.empty()) sessions_[id] = s;
  s->Accept(std::move(req), refusal);
}

// ---- a session ----

void Session::Accept(http::request<http::empty_body> req, std::string refusal) {
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout t{};
  t.handshake_timeout = kRequestTime;
  t.idle_timeout = websocket::stream_base::none();
  t.keep_alive_pings = false;
  ws_.set_option(t);
  ws_.read_message_max(kMaxMessage);
  ws_.async_accept(req, [self = shared_from_this(), refusal](beast::error_code ec) {
    if (ec) {
      // The refused one was never counted; a counted one has no child yet.
      if (refusal.empty()) {
        self->screenEof_ = self->resultsEof_ = self->reaped_ = true;
        self->abandoned_ = true;
        self->TryFinish();
      }
      return;
    }
    self->wsOpen_ = true;
    if (!refusal.empty()) {
      self->Send("{\"refused\":\"" + refusal + "\"}");
      self->Close(websocket::close_code::policy_error, "too many sessions");
      return;
    }
    self->Started();
  });
}

void Session::Started() {
  std::string why;
  if (!StartSessionChild(server_.Exe(), server_.Options(), child_, why)) {
    Send("{\"refused\":\"The session cannot be started.\"}");
    Close(websocket::close_code::internal_error, "no session");
    std::fprintf(stderr, "velbrick: a session cannot be started: %s\n", why.c_str());
    screenEof_ = resultsEof_ = reaped_ = abandoned_ = true;
    TryFinish();
    return;
  }
  keys_.assign(child_.keys);
  screen_.assign(child_.screen);
  results_.assign(child_.results);
  ReadScreen();
  ReadResults();
  ReadPage();
  ArmIdle();
}

void Session::ReadPage() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      // Gone, or a message too big: either way the page is no longer this session's. The
      // connection goes at once: the page's close frame has been read here, so a close of
      // our own would wait for it in vain until its time limit.
      self->wsOpen_ = false;
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
      self->Abandon();
      return;
    }
    std::string bytes = beast::buffers_to_string(self->in_.data());
    self->in_.consume(self->in_.size());
    self->ArmIdle();
    self->QueueKeys(std::move(bytes));
    self->ReadPage();
  });
}

void Session::ArmIdle() {
  if (abandoned_ || finished_) return;
  idle_.expires_after(std::chrono::seconds(server_.Options().idleSeconds));
  idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->abandoned_ || self->finished_) return;
    self->Send("{\"closed\":\"The session was idle for " +
               std::to_string(self->server_.Options().idleSeconds) + " seconds.\"}");
    self->Close(websocket::close_code::going_away, "idle");
    self->Abandon();
  });
}

void Session::QueueKeys(std::string bytes) {
  if (abandoned_ || bytes.empty()) return;
  if (!keysOut_.Push(std::move(bytes), kMaxQueuedKeys)) {
    // The dialogue does not take its keys: a page cannot make it.
    Drop();
    return;
  }
  if (!keysWriting_) WriteKeys();
}

void Session::WriteKeys() {
  keysWriting_ = true;
  asio::async_write(keys_, asio::buffer(keysOut_.texts.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->keysOut_.Pop();
                      // The child has gone; its end is seen on its screen.
                      if (ec) self->keysOut_.Clear();
                      if (self->keysOut_.texts.empty()) {
                        self->keysWriting_ = false;
                        return;
                      }
                      self->WriteKeys();
                    });
}

void Session::ReadScreen() {
  asio::async_read_until(
      screen_, screenBuf_, '\n', [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (ec) {
          // The end of the child's screen, or a line longer than any screen's.
          self->screenEof_ = true;
          if (ec != asio::error::eof) self->Abandon();
          self->TryFinish();
          return;
        }
        std::string line(asio::buffers_begin(self->screenBuf_.data()),
                         asio::buffers_begin(self->screenBuf_.data()) +
                             static_cast<std::ptrdiff_t>(n - 1));
        self->screenBuf_.consume(n);
        self->Send(std::move(line));
        self->ReadScreen();
      });
}

void Session::ReadResults() {
  results_.async_read_some(
      asio::buffer(resultsChunk_),
      [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (ec) {
          self->resultsEof_ = true;
          self->TryFinish();
          return;
        }
        if (self->resultsText_.size() + n > kMaxResults) {
          self->resultsText_.clear();
          self->resultsEof_ = true;
          self->Abandon();
          self->TryFinish();
          return;
        }
        self->resultsText_.append(self->resultsChunk_, n);
        self->ReadResults();
      });
}

void Session::Send(std::string text, std::size_t limit) {
  if (!wsOpen_ || closeAfterWrite_) return;
  if (!out_.Push(std::move(text), limit)) {
    // A page that does not read keeps nobody else waiting: it is dropped.
    Drop();
    return;
  }
  if (!writing_) WritePage();
}

void Session::WritePage() {
  writing_ = true;
  ws_.text(true);
  ws_.async_write(asio::buffer(out_.texts.front()),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    self->out_.Pop();
                    self->writing_ = false;
                    if (ec) {
                      self->wsOpen_ = false;
                      self->out_.Clear();
                      self->Abandon();
                      return;
                    }
                    if (!self->out_.texts.empty()) {
                      self->WritePage();
                    } else if (self->closeAfterWrite_) {
                      self->DoClose();
                    }
                  });
}

void Session::Close(websocket::close_code code, const char* reason) {
  if (!wsOpen_ || closeAfterWrite_) return;
  closeAfterWrite_ = true;
  closeReason_ = websocket::close_reason(code, reason);
  if (!writing_) DoClose();
}

void Session::DoClose() {
  writing_ = true;
  ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {
    self->wsOpen_ = false;
    self->linger_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
  // The close frame is out once the page's is awaited; the close and the pending read may then
  // wait for each other (as they do in this version of the library) until the handshake's time
  // limit, keeping the session in memory. A second is enough for any page to answer.
  linger_.expires_after(kCloseLinger);
  linger_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
}

void Session::Drop() {
  wsOpen_ = false;
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
  Abandon();
}

void Session::Abandon() {
  if (abandoned_) return;
  abandoned_ = true;
  idle_.cancel();
  if (child_.pid <= 0 || reaped_) return;
  ::kill(child_.pid, SIGTERM);
  // A child that does not end at once (stopped, or busy) is killed.
  kill_.expires_after(kKillGrace);
  kill_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->KillNow();
  });
}

void Session::Stop() {
  Send("{\"closed\":\"The server stops.\"}");
  Close(websocket::close_code::going_away, "server stops");
  Abandon();
}

void Session::OnReaped(int status) {
  reaped_ = true;
  status_ = status;
  kill_.cancel();
  TryFinish();
}

void Session::TryFinish() {
  if (finished_ || !screenEof_ || !resultsEof_ || !reaped_) return;
  // The server lets go of the session below; it lives until this call is done with it.
  const auto self = shared_from_this();
  finished_ = true;
  idle_.cancel();
  beast::error_code ignored;
  keys_.close(ignored);
  screen_.close(ignored);
  results_.close(ignored);
  if (!abandoned_) {
    // The results come only from a dialogue that ended as --run ends, with its JSON written
    // whole.
    while (!resultsText_.empty() && (resultsText_.back() == '\n' || resultsText_.back() == ' '))
      resultsText_.pop_back();
    const bool ended = (status_ == 0 || status_ == kRunCancelled) && !resultsText_.empty();
    if (ended && !server_.Options().resultsDir.empty()) {
      const std::string path = server_.Options().resultsDir + "/" + id_ + ".json";
      std::string why;
      if (!platform::ReplaceFile(path.c_str(), resultsText_ + "\n", why))
        std::fprintf(stderr, "velbrick: the results of session %s cannot be written to %s: %s\n",
                     id_.c_str(), path.c_str(), why.c_str());
    }
    // The results, escaped, may be larger than the screen's bound; they are the session's last
    // message and are let through above the screen updates still waiting.
    std::string message = ResultsMessage(id_, ended ? &resultsText_ : nullptr, status_);
    const std::size_t limit = kMaxQueuedScreen + message.size();
    Send(std::move(message), limit);
    Close(websocket::close_code::normal, "ended");
  }
  server_.Finished(*this);
}

}  // namespace

int ServeApplication(int argc, const char* const* argv) {
  ServeOptions options;
  std::string why;
  if (!ParseServeOptions(argc, argv, options, why)) {
    support::ArgumentMessage(why + ".");
    return kRunFailed;
  }
  if (!options.resultsDir.empty()) {
    struct stat st{};
    if (::stat(options.resultsDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(options.resultsDir.c_str(), W_OK | X_OK) != 0) {
      support::ArgumentMessage("--results " + options.resultsDir +
                               ": not a directory the results can be written to.");
      return kRunFailed;
    }
  }
  if (!ServedApplicationUsable(argc, argv, options)) return kRunFailed;
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    support::ArgumentMessage("the program cannot find itself to start its sessions.");
    return kRunFailed;
  }
  exe[n] = 0;
  std::string token;
  if (!RandomHex(16, token)) {
    support::ArgumentMessage("no random token can be made: /dev/urandom cannot be read.");
    return kRunFailed;
  }
  // A page or child gone while written to is an error of that write, not the server's end.
  ::signal(SIGPIPE, SIG_IGN);
  asio::io_context ioc;
  Server server(ioc, options, exe, token);
  if (!server.Listen(why)) {
    support::ArgumentMessage(why + ".");
    return kRunFailed;
  }
  const bool v6 = options.host.find(':') != std::string::npos;
  std::printf("http://%s%s%s:%u/?token=%s\n", v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "",
              server.Port(), token.c_str());
  std::fflush(stdout);
  server.Run();
  return 0;
}

}  // namespace driver
