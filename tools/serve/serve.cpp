// orvanta-serve: the front end over loopback HTTP, for browsers and browser tests.
//
// Binds 127.0.0.1 only (port from PORT, default 8080) and answers every allowed GET (and HEAD)
// with exactly the status, headers and body of the shell's scheme handler, through the same
// request answering and the same embedded catalogue; only the HTTP framing (Content-Length,
// Connection) is added. Keep-alive and pipelining are honoured.
//
// Who is answered. Only requests addressed to this server by name: Host (and the authority of
// an absolute-form target) must be 127.0.0.1:PORT or localhost:PORT. Any other name means the
// browser resolved some other site to our address (DNS rebinding); such a request gets
// 421 Misdirected Request, so that site's pages never read the catalogue. An HTTP/1.1 request
// without Host gets 400; an HTTP/1.0 one without Host is answered (no browser sends that).
//
// Refusals, each a plain-text body with a stable message, and the connection is closed after:
//   400 malformed request line, header field, Content-Length or target; missing or repeated Host
//   405 a method other than GET and HEAD (with Allow: GET, HEAD)
//   408 a request head that has not arrived in full within the timeout
//   413 a GET or HEAD with a body (Content-Length other than 0, or any Transfer-Encoding)
//   414 a request line over 8 KiB
//   421 a Host (or absolute target) that is not ours, as above
//   431 header fields over 16 KiB in all
//   503 no room for another connection (with Retry-After: 1)
//   505 an HTTP version other than 1.x
//
// Bounded under load. One thread, one poll loop: slow clients cost a descriptor and a buffer,
// never a thread.
//   - At most ORVANTA_SERVE_MAX_CONNECTIONS connections (default 128). When full, or when the
//     process is out of descriptors, the connection that has waited longest for its request
//     makes room for the newcomer: it gets 503 (an idle keep-alive one is just closed). When
//     none waits, the newcomer gets 503.
//   - ORVANTA_SERVE_TIMEOUT_MS (default 10000): a request head must arrive in full within this
//     time of the connection opening or the previous answer, however it trickles in; an answer
//     must be taken up within it too. A closing connection is drained for at most 2 s.
//   - At most 16 decoded files in memory at once; further requests wait their turn.
//   - Request heads are held up to the size limits above (about 24 KiB per connection).
//   - Out of descriptors counts as full (above; a descriptor kept in reserve lets the newcomer
//     hear its 503). When nothing can make room, and on other failures of accept (out of
//     memory), accepting pauses for 100 ms. Failures reach standard error at most once in 10 s.
//   - Out of memory while answering drops that connection, never the server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "shell/src/catalogue.h"
#include "shell/src/request.h"
#include "tools/serve/request_head.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvanta::serve::Refusal;
using orvanta::serve::Request;

constexpr std::size_t kMaxFilesInFlight = 16;
constexpr std::size_t kAcceptsPerWake = 64;
constexpr auto kMaxLinger = std::chrono::seconds(2);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr auto kReportInterval = std::chrono::seconds(10);

struct Config {
  int port = 8080;
  Clock::duration timeout = std::chrono::milliseconds(10000);
  std::size_t max_connections = 128;
};

// Reads a whole number from the environment; false (with a message) when it is not one in range.
bool number_from_env(const char* name, long low, long high, long& value) {
  const char* env = std::getenv(name);
  if (!env) return true;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(env, &end, 10);
  if (!*env || *end || errno != 0 || v < low || v > high) {
    std::fprintf(stderr, "orvanta-serve: %s must be a number from %ld to %ld, not \"%s\"\n", name, low, high, env);
    return false;
  }
  value = v;
  return true;
}

std::string plain_response(int status, std::string_view text, std::string_view extra, bool with_body) {
  const std::string body = std::string(text) + "\n";
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(orvanta::serve::reason_phrase(status)) +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n" + std::string(extra) + "Connection: close\r\n\r\n";
  if (with_body) out += body;
  return out;
}

// Best effort, never blocking: the connection is closed right after.
void send_busy(int fd) {
  static const std::string busy = plain_response(503, "server busy: too many connections", "Retry-After: 1\r\n", true);
  [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reports on standard error, at most once per interval, how often something went wrong.
class RareReport {
 public:
  void note(Clock::time_point now, const char* what, int err) {
    if (reported_ && now - last_ < kReportInterval) {
      ++unreported_;
      return;
    }
    if (unreported_ > 0)
      std::fprintf(stderr, "orvanta-serve: %s: %s (and %zu more failures since the last report)\n", what, std::strerror(err),
                   unreported_);
    else
      std::fprintf(stderr, "orvanta-serve: %s: %s\n", what, std::strerror(err));
    reported_ = true;
    last_ = now;
    unreported_ = 0;
  }

 private:
  bool reported_ = false;
  Clock::time_point last_;
  std::size_t unreported_ = 0;
};

enum class Phase {
  Reading,   // waiting for a complete request head
  Queued,    // a request waits for room among the files in flight
  Writing,   // sending an answer
  Draining,  // answered and shut for writing; reading what the client still sends, then closing
  Closed,
};

struct Connection {
  int fd = -1;
  Phase phase = Phase::Reading;
  std::string in;                  // received bytes not yet read as a request
  std::string out;                 // status line and header fields (and a plain-text body)
  std::vector<std::uint8_t> body;  // the file of a GET
  std::size_t sent = 0;            // bytes of out and body sent so far
  bool close_after = false;
  bool holds_file_slot = false;
  bool peer_done = false;  // the client has shut its side: answer what is complete, then close
  bool answered_any = false;
  Request queued;
  Clock::time_point since;  // when the current phase began
  Clock::time_point deadline = Clock::time_point::max();
};

class Server {
 public:
  Server(int listener, Config config) : listener_(listener), config_(config) {
    spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  [[noreturn]] void run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
      Clock::time_point now = Clock::now();
      fds.clear();
      polled.clear();
      const bool listening = now >= accept_paused_until_;
      Clock::time_point wake = listening ? Clock::time_point::max() : accept_paused_until_;
      if (listening) fds.push_back({listener_, POLLIN, 0});
      for (auto& c : connections_) {
        wake = std::min(wake, c->deadline);
        const short events = c->phase == Phase::Writing                                  ? POLLOUT
                             : c->phase == Phase::Reading || c->phase == Phase::Draining ? POLLIN
                                                                                         : 0;
        if (events == 0) continue;
        fds.push_back({c->fd, events, 0});
        polled.push_back(c.get());
      }
      int timeout_ms = -1;
      if (wake != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        timeout_ms = static_cast<int>(std::clamp<long long>(left + 1, 0, 60'000));
      }
      if (::poll(fds.data(), fds.size(), timeout_ms) < 0 && errno != EINTR) {
        report_.note(Clock::now(), "poll", errno);
        ::poll(nullptr, 0, 100);  // out of memory for the poll set: let it pass, do not spin
        continue;
      }
      now = Clock::now();
      const std::size_t first = listening ? 1 : 0;
      for (std::size_t i = first; i < fds.size(); ++i)
        if (fds[i].revents) guarded(*polled[i - first], now, [&](Connection& c) { on_ready(c, now); });
      for (auto& c : connections_)
        if (c->phase != Phase::Closed && c->deadline <= now) guarded(*c, now, [&](Connection& x) { on_deadline(x, now); });
      sweep();
      start_queued(now);
      if (listening && (fds[0].revents & POLLIN)) accept_new(now);
    }
  }

 private:
  // Runs one step of a connection; running out of memory closes that connection, not the server.
  template <typename Step>
  void guarded(Connection& c, Clock::time_point now, Step step) {
    try {
      step(c);
    } catch (const std::exception&) {
      report_.note(now, "connection dropped", ENOMEM);
      close(c);
    }
  }

  void on_ready(Connection& c, Clock::time_point now) {
    if (c.phase == Phase::Reading) read_more(c, now);
    else if (c.phase == Phase::Writing) write_more(c, now);
    else if (c.phase == Phase::Draining) drain(c);
  }

  void on_deadline(Connection& c, Clock::time_point now) {
    // A client that has started a request hears why it is cut off; an idle one is simply closed.
    if (c.phase == Phase::Reading && !c.in.empty()) return respond_plain(c, 408, "request not received in time", now);
    close(c);
  }

  void read_more(Connection& c, Clock::time_point now) {
    char chunk[16 * 1024];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) close(c);
      return;
    }
    if (n == 0) c.peer_done = true;
    c.in.append(chunk, static_cast<std::size_t>(n));
    read_request(c, now);
  }

  // Starts answering the next request in `in` once its head is complete.
  void read_request(Connection& c, Clock::time_point now) {
    // Empty lines before a request line are tolerated (some clients send one after a body).
    std::size_t blank = 0;
    while (c.in.compare(blank, 2, "\r\n") == 0) blank += 2;
    c.in.erase(0, blank);

    const auto scan = orvanta::serve::scan_head(c.in);
    if (scan.refusal) return respond_plain(c, scan.refusal->status, scan.refusal->message, now);
    if (scan.length == 0) {
      if (c.peer_done) close(c);
      return;
    }
    auto head = orvanta::serve::read_head(std::string_view(c.in).substr(0, scan.length), config_.port);
    c.in.erase(0, scan.length);
    if (const auto* refusal = std::get_if<Refusal>(&head))
      return respond_plain(c, refusal->status, refusal->message, now);
    const Request& request = std::get<Request>(head);
    if (files_in_flight_ < kMaxFilesInFlight) return answer(c, request, now);
    c.queued = request;
    enter(c, Phase::Queued, now, Clock::time_point::max());
  }

  void answer(Connection& c, const Request& request, Clock::time_point now) {
    auto answer = orvanta::answer_request(orvanta::embedded_catalogue(), request.target);
    if (!answer) {
      c.out = plain_response(404, answer.message(), "", !request.head_only);
      c.close_after = true;
      return start_writing(c, now);
    }
    c.holds_file_slot = true;
    ++files_in_flight_;
    c.out = "HTTP/1.1 " + std::to_string(answer->status) + " " +
            std::string(orvanta::serve::reason_phrase(answer->status)) + "\r\n";
    for (const auto& [name, value] : answer->headers) c.out += name + ": " + value + "\r\n";
    c.out += "Content-Length: " + std::to_string(answer->body.size()) + "\r\n";
    c.out += request.keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!request.head_only) c.body = std::move(answer->body);
    c.close_after = !request.keep_alive;
    start_writing(c, now);
  }

  void respond_plain(Connection& c, int status, std::string_view message, Clock::time_point now) {
    c.out = plain_response(status, message, status == 405 ? "Allow: GET, HEAD\r\n" : "", true);
    c.close_after = true;
    start_writing(c, now);
  }

  void start_writing(Connection& c, Clock::time_point now) {
    c.sent = 0;
    enter(c, Phase::Writing, now, now + config_.timeout);
  }

  void write_more(Connection& c, Clock::time_point now) {
    const std::size_t total = c.out.size() + c.body.size();
    while (c.sent < total) {
      iovec parts[2];
      int count = 0;
      if (c.sent < c.out.size()) parts[count++] = {c.out.data() + c.sent, c.out.size() - c.sent};
      const std::size_t body_sent = c.sent > c.out.size() ? c.sent - c.out.size() : 0;
      if (body_sent < c.body.size()) parts[count++] = {c.body.data() + body_sent, c.body.size() - body_sent};
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      const ssize_t n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
      if (n > 0) {
        c.sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      return close(c);
    }
    release_file(c);
    c.out.clear();
    std::vector<std::uint8_t>().swap(c.body);
    c.answered_any = true;
    if (c.close_after) return start_draining(c, now);
    enter(c, Phase::Reading, now, now + config_.timeout);
    read_request(c, now);
  }

  // Closing right away with unread input would reset the connection and could destroy the
  // answer before the client reads it; so shut our side and read until the client closes.
  void start_draining(Connection& c, Clock::time_point now) {
    if (c.peer_done) return close(c);
    ::shutdown(c.fd, SHUT_WR);
    c.in.clear();
    enter(c, Phase::Draining, now, now + std::min<Clock::duration>(config_.timeout, kMaxLinger));
  }

  void drain(Connection& c) {
    char chunk[16 * 1024];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) close(c);
  }

  void enter(Connection& c, Phase phase, Clock::time_point now, Clock::time_point deadline) {
    c.phase = phase;
    c.since = now;
    c.deadline = deadline;
  }

  void release_file(Connection& c) {
    if (!c.holds_file_slot) return;
    c.holds_file_slot = false;
    --files_in_flight_;
  }

  void close(Connection& c) {
    if (c.phase == Phase::Closed) return;
    ::close(c.fd);
    release_file(c);
    c.phase = Phase::Closed;
    c.deadline = Clock::time_point::max();
  }

  void sweep() {
    std::erase_if(connections_, [](const auto& c) { return c->phase == Phase::Closed; });
  }

  // Requests that waited for room among the files in flight, oldest first.
  void start_queued(Clock::time_point now) {
    while (files_in_flight_ < kMaxFilesInFlight) {
      Connection* next = nullptr;
      for (auto& c : connections_)
        if (c->phase == Phase::Queued && (!next || c->since < next->since)) next = c.get();
      if (!next) return;
      guarded(*next, now, [&](Connection& c) { answer(c, c.queued, now); });
    }
  }

  // Closes the connection that has waited longest for a request (draining ones first, as they
  // are answered already); false when every connection is being answered.
  bool evict_one() {
    auto victim = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      const Connection& c = **it;
      if (c.phase != Phase::Reading && c.phase != Phase::Draining) continue;
      if (victim == connections_.end()) {
        victim = it;
        continue;
      }
      const Connection& v = **victim;
      const bool drains = c.phase == Phase::Draining, v_drains = v.phase == Phase::Draining;
      if (drains != v_drains ? drains : c.since < v.since) victim = it;
    }
    if (victim == connections_.end()) return false;
    Connection& c = **victim;
    const bool idle_keep_alive = c.answered_any && c.in.empty();
    if (c.phase == Phase::Reading && !idle_keep_alive) send_busy(c.fd);
    close(c);
    connections_.erase(victim);
    return true;
  }

  void accept_new(Clock::time_point now) {
    for (std::size_t i = 0; i < kAcceptsPerWake; ++i) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        switch (errno) {
          case EAGAIN:
#if EWOULDBLOCK != EAGAIN
          case EWOULDBLOCK:
#endif
            return;
          case EINTR:
          // The new connection failed before we took it: the client's trouble, not ours.
          case ECONNABORTED:
          case EPROTO:
          case ENETDOWN:
          case ENOPROTOOPT:
          case EHOSTDOWN:
          case ENONET:
          case EHOSTUNREACH:
          case EOPNOTSUPP:
          case ENETUNREACH:
            continue;
          case EMFILE:
          case ENFILE:
            report_.note(now, "accept", errno);
            if (evict_one()) continue;
            if (refuse_with_spare()) continue;
            accept_paused_until_ = now + kAcceptPause;
            return;
          default:
            report_.note(now, "accept", errno);
            accept_paused_until_ = now + kAcceptPause;
            return;
        }
      }
      if (connections_.size() >= config_.max_connections && !evict_one()) {
        send_busy(fd);
        ::close(fd);
        continue;
      }
      try {
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        enter(*c, Phase::Reading, now, now + config_.timeout);
        connections_.push_back(std::move(c));
      } catch (const std::exception&) {
        report_.note(now, "accept", ENOMEM);
        send_busy(fd);
        ::close(fd);
      }
    }
  }

  // Out of descriptors with every connection busy: the descriptor kept in reserve lets us take
  // the newcomer just long enough to tell it so. False when there is no reserve to use.
  bool refuse_with_spare() {
    if (spare_fd_ < 0) return false;
    ::close(spare_fd_);
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      send_busy(fd);
      ::close(fd);
    }
    spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd >= 0 && spare_fd_ >= 0;
  }

  int listener_;
  Config config_;
  int spare_fd_ = -1;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::size_t files_in_flight_ = 0;
  Clock::time_point accept_paused_until_;
  RareReport report_;
};

}  // namespace

int main() {
  Config config;
  long port = config.port, timeout_ms = 10000, max_connections = static_cast<long>(config.max_connections);
  if (!number_from_env("PORT", 1, 65535, port) || !number_from_env("ORVANTA_SERVE_TIMEOUT_MS", 1, 3'600'000, timeout_ms) ||
      !number_from_env("ORVANTA_SERVE_MAX_CONNECTIONS", 1, 4096, max_connections))
    return 2;
  config.port = static_cast<int>(port);
  config.timeout = std::chrono::milliseconds(timeout_ms);
  config.max_connections = static_cast<std::size_t>(max_connections);

  std::signal(SIGPIPE, SIG_IGN);
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (server < 0) {
    std::perror("orvanta-serve: socket");
    return 1;
  }
  const int one = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(config.port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "orvanta-serve: cannot listen on 127.0.0.1:%d: %s\n", config.port, std::strerror(errno));
    return 1;
  }
  if (::listen(server, 128) != 0) {
    std::perror("orvanta-serve: listen");
    return 1;
  }
  std::printf("orvanta-serve: serving the embedded front end on http://127.0.0.1:%d/\n", config.port);
  std::fflush(stdout);
  Server(server, config).run();
}
