/*
 * Starts a Python SMTP test server as a child process and reads back what it recorded in a
 * temporary folder of its own. The constructor builds the command line, adding a certificate for
 * starttls modes, keeps a pipe to the child's stdin, and reads one line from its stdout to learn
 * the port; stderr goes to server.log in that folder. Mails and AuthCommands parse the files found
 * in the folder, and the destructor closes stdin, waits for the exit and deletes the folder. The
 * free helpers find an unused loopback port and pull headers and base64 parts out of raw messages.
 */
#include "tests/net/smtp_server_process.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so that the server inherits the test's own environment.
extern char** environ;

namespace tav::testing {

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the six X characters in place, which is why the pattern is edited through
// data(); an empty string means no folder was made.
std::string NewFolder(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

// A file that cannot be opened gives an empty string, so a missing auth.jsonl reads as zero AUTH
// commands.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The first line the child writes, within timeout_ms.
std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  // One deadline for the whole line, so several partial reads together still stay within
  // timeout_ms.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
      return {};
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of output before a newline, for example a server that exits at once, also gives an empty
    // line and so port 0.
    if (n <= 0)
      return {};
    line.append(buffer, static_cast<size_t>(n));
  }
  // Anything after the first newline is dropped: "2525\nready\n" gives "2525".
  return line.substr(0, line.find('\n'));
}

// Each alphabet character adds 6 bits and a byte is emitted once 8 are pending; '=', CR and LF are
// skipped, so wrapped bodies decode. "TWE=": T(19) and W(22) give 1238, count 4, byte 1238>>4 = 77
// 'M'; E(4) gives count 2 and byte 97 'a'.
std::string Base64Decode(const std::string& text) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t v = digits.find(c);
    if (v == std::string::npos)
      continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

}  // namespace

const TestCertificate& LoopbackCertificate() {
  // A function-local static, so openssl runs at most once per process; if it fails, both paths
  // become empty.
  static const TestCertificate cert = [] {
    TestCertificate c;
    const std::string folder = NewFolder("tav-smtp-cert");
    c.cert_file = folder + "/cert.pem";
    c.key_file = folder + "/key.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        c.key_file + "' -out '" + c.cert_file + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
      c = {};
    return c;
  }();
  return cert;
}

SmtpServerProcess::SmtpServerProcess(const std::string& mode, const std::string& auth) {
  folder_ = NewFolder("tav-smtp");
  std::vector<std::string> args = {
      "/usr/bin/python3", TAVROLIN_SMTP_SERVER, "--mode", mode, "--out", folder_};
  if (!auth.empty())
    args.insert(args.end(), {"--auth", auth});
  // A prefix test, so both "starttls" and "starttls-refused" get the certificate.
  if (mode.rfind("starttls", 0) == 0) {
    const TestCertificate& cert = LoopbackCertificate();
    args.insert(args.end(), {"--cert", cert.cert_file, "--key", cert.key_file});
  }
  int in_pipe[2], out_pipe[2];
  // Returning here leaves port_ at 0, so ok() reports false.
  if (pipe(in_pipe) != 0)
    return;
  if (pipe(out_pipe) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  const std::string log = folder_ + "/server.log";
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child must not hold the parent's pipe ends, otherwise closing stdin_fd_ would never bring
  // it to end of input.
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the child's ends closed here, a server that dies makes ReadLine see end of file instead
  // of waiting 20 seconds.
  close(in_pipe[0]);
  close(out_pipe[1]);
  // Kept even when spawning fails, so the destructor still closes it.
  stdin_fd_ = in_pipe[1];
  if (rc != 0) {
    pid_ = -1;
    close(out_pipe[0]);
    return;
  }
  const std::string line = ReadLine(out_pipe[0], 20000);
  close(out_pipe[0]);
  // atoi turns an empty or non-numeric line into 0, which ok() treats as failure.
  port_ = std::atoi(line.c_str());
}

SmtpServerProcess::~SmtpServerProcess() {
  // End of input is the server's signal to stop.
  if (stdin_fd_ >= 0)
    close(stdin_fd_);
  if (pid_ > 0) {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 20 ms for up to five seconds, then kills the server and reaps it with a blocking
    // wait.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ec);
}

std::vector<ReceivedMail> SmtpServerProcess::Mails() const {
  std::vector<ReceivedMail> mails;
  for (int n = 1;; ++n) {
    const fs::path base = fs::path(folder_) / std::to_string(n);
    // Numbering has to be contiguous from 1: the first missing N.json ends the list, even if later
    // numbers exist.
    if (!fs::exists(base.string() + ".json"))
      break;
    ReceivedMail mail;
    mail.raw = ReadAll(base.string() + ".eml");
    // Parsing without exceptions turns malformed metadata into a discarded json value instead of
    // throwing.
    mail.meta = nlohmann::json::parse(ReadAll(base.string() + ".json"), nullptr, false);
    mails.push_back(std::move(mail));
  }
  return mails;
}

std::vector<bool> SmtpServerProcess::AuthCommands() const {
  std::vector<bool> secured;
  std::istringstream lines(ReadAll(fs::path(folder_) / "auth.jsonl"));
  std::string line;
  while (std::getline(lines, line)) {
    const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
    if (row.is_object())
      secured.push_back(row.value("secured", false));
  }
  return secured;
}

int ClosedLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // Binding to port 0 lets the kernel pick a free port, which getsockname reports; the socket
  // closes without listening, and 0 is returned if either call fails.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

// Only the header block is searched: the first empty line stops it, CR is stripped, and the match
// needs the exact case and "Name: " with one space. "Subject: Hi\r\n" with "Subject" gives "Hi".
std::string HeaderValue(const std::string& raw, const std::string& name) {
  std::istringstream lines(raw);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      break;
    if (line.rfind(name + ": ", 0) == 0)
      return line.substr(name.size() + 2);
  }
  return {};
}

std::string DecodedPart(const std::string& raw, const std::string& content_type) {
  // A prefix match on the first occurrence, so "text/plain" also finds "text/plain;
  // charset=utf-8".
  size_t at = raw.find("Content-Type: " + content_type);
  if (at == std::string::npos)
    return {};
  const size_t body = raw.find("\r\n\r\n", at);
  if (body == std::string::npos)
    return {};
  // The part ends at the next boundary line or at the end of the message; its body is always
  // base64-decoded.
  size_t end = raw.find("\r\n--", body + 4);
  if (end == std::string::npos)
    end = raw.size();
  return Base64Decode(raw.substr(body + 4, end - body - 4));
}

}  // namespace tav::testing
