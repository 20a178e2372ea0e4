// orvanta-serve: the front end over loopback HTTP, for browsers and browser tests.
//
// Binds 127.0.0.1 only (port from PORT, default 8080) and answers every GET (and HEAD) with
// exactly the status, headers and body of the shell's scheme handler, through the same request
// answering and the same embedded catalogue; only the HTTP framing (Content-Length, Connection)
// is added. Other methods get 405. One thread per connection; keep-alive is honoured.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "catalogue.h"
#include "request.h"

namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

bool send_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool send_plain(int fd, int status, const char* reason, const std::string& text, const char* extra = "") {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                     std::to_string(text.size()) + "\r\n" + extra + "Connection: close\r\n\r\n";
  return send_all(fd, head.data(), head.size()) && send_all(fd, text.data(), text.size());
}

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void serve_connection(int fd) {
  std::string buffer;
  for (;;) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHeaderBytes) {
        send_plain(fd, 431, "Request Header Fields Too Large", "request header too large\n");
        ::close(fd);
        return;
      }
      char chunk[8192];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        ::close(fd);
        return;
      }
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);

    const std::size_t line_end = head.find("\r\n");
    const std::string line = head.substr(0, line_end);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) {
      send_plain(fd, 400, "Bad Request", "malformed request line\n");
      break;
    }
    const std::string method = line.substr(0, sp1);
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = line.substr(sp2 + 1);
    bool keep_alive = version == "HTTP/1.1";
    bool has_body = false;
    for (std::size_t pos = line_end; pos != std::string::npos && pos < head.size();) {
      const std::size_t next = head.find("\r\n", pos + 2);
      const std::string field = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      const std::size_t colon = field.find(':');
      if (colon != std::string::npos) {
        const std::string name = field.substr(0, colon);
        std::string value = field.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (ieq(name, "connection")) keep_alive = ieq(value, "keep-alive") || (keep_alive && !ieq(value, "close"));
        if (ieq(name, "content-length") && value != "0") has_body = true;
        if (ieq(name, "transfer-encoding")) has_body = true;
      }
      pos = next;
    }
    if (method != "GET" && method != "HEAD") {
      send_plain(fd, 405, "Method Not Allowed", "only GET and HEAD are served\n", "Allow: GET, HEAD\r\n");
      break;
    }
    if (has_body) {
      send_plain(fd, 400, "Bad Request", "a GET carries no body\n");
      break;
    }
    // An absolute-form target ("http://host/path") names the path after its authority.
    if (target.rfind("http://", 0) == 0) {
      const std::size_t slash = target.find('/', 7);
      target = slash == std::string::npos ? "/" : target.substr(slash);
    }

    auto answer = orvanta::answer_request(orvanta::embedded_catalogue(), target);
    if (!answer) {
      if (!send_plain(fd, 404, "Not Found", answer.message() + "\n")) break;
      if (!keep_alive) break;
      continue;
    }
    std::string out = "HTTP/1.1 " + std::to_string(answer->status) + " OK\r\n";
    for (const auto& [name, value] : answer->headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(answer->body.size()) + "\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!send_all(fd, out.data(), out.size())) break;
    if (method == "GET" && !send_all(fd, answer->body.data(), answer->body.size())) break;
    if (!keep_alive) break;
  }
  ::close(fd);
}

}  // namespace

int main() {
  int port = 8080;
  if (const char* env = std::getenv("PORT")) {
    char* end = nullptr;
    const long p = std::strtol(env, &end, 10);
    if (!*env || *end || p < 1 || p > 65535) {
      std::fprintf(stderr, "orvanta-serve: PORT must be a number from 1 to 65535, not \"%s\"\n", env);
      return 2;
    }
    port = static_cast<int>(p);
  }
  std::signal(SIGPIPE, SIG_IGN);
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  if (server < 0) {
    std::perror("orvanta-serve: socket");
    return 1;
  }
  const int one = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "orvanta-serve: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  if (::listen(server, 64) != 0) {
    std::perror("orvanta-serve: listen");
    return 1;
  }
  std::printf("orvanta-serve: serving the embedded front end on http://127.0.0.1:%d/\n", port);
  std::fflush(stdout);
  for (;;) {
    const int fd = ::accept(server, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) continue;
      std::perror("orvanta-serve: accept");
      continue;
    }
    std::thread(serve_connection, fd).detach();
  }
}
