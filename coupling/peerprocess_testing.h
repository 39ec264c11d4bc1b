#pragma once
// Test support for the coupling tests: scripted peer processes, free ports,
// and raw loopback sockets that play a peer byte by byte.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "coupling/couplingheader.h"

namespace fluvane::couplingtest {

using Lines = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

inline Bytes Header(const CouplingHeader& h)
{
  Bytes bytes(kCouplingHeaderSize);
  EncodeCouplingHeader(h, bytes.data());
  return bytes;
}

// The values couplingpeer sends and expects in a message of `kind`.
inline Bytes PeerValues(int kind, int count)
{
  std::vector<double> values;
  for (int i = 0; i < count; ++i)
    values.push_back(kind * 1e6 + i + 0.25);
  Bytes bytes(8 * values.size());
  EncodeCouplingValues(values.data(), values.size(), bytes.data());
  return bytes;
}

inline Bytes Join(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A coupled run in both directions: the flow side sends kinds 2 and 5 of 0,
// 1 and 100000 values and reads three messages back; the other side reads
// first, the way the structural solver does, then answers.
const Lines kFlowScript = {"send:2:0", "send:5:1", "send:2:100000", "send:5:100000",
                           "retrieve", "retrieve", "retrieve"};
const Lines kFlowOutput = {"init 0",
                           "send 0",
                           "send 0",
                           "send 0",
                           "send 0",
                           "retrieve 5 5.5 0 ok",
                           "retrieve 2 2.5 1 ok",
                           "retrieve 2 2.5 100000 ok"};
const Lines kOtherScript = {"retrieve", "retrieve", "retrieve", "retrieve", "send:5:0", "send:2:1", "send:2:100000"};
const Lines kOtherOutput = {"init 0",
                            "retrieve 2 2.5 0 ok",
                            "retrieve 5 5.5 1 ok",
                            "retrieve 2 2.5 100000 ok",
                            "retrieve 5 5.5 100000 ok",
                            "send 0",
                            "send 0",
                            "send 0"};

inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A port nobody listens on now.
inline int FreePort()
{
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Whether some process listens on `address`:`port` (both as the kernel's
// socket table `table` prints them), read from that table so that no probe
// connection disturbs the listener.
inline bool ListeningOn(const char* table, const std::string& address, int port)
{
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, ":%04X", port);
  const std::string local = address + suffix;
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, here, there, state;
    if (fields >> slot >> here >> there >> state && here == local && state == "0A")
      return true;
  }
  return false;
}

// Whether some process listens on the loopback port.
inline bool Listening(int port)
{
  return ListeningOn("/proc/net/tcp", "0100007F", port);
}

// Whether some process listens on the port on every address, IPv4 or IPv6.
inline bool ListeningOnAnyAddress(int port)
{
  return ListeningOn("/proc/net/tcp", "00000000", port) || ListeningOn("/proc/net/tcp6", std::string(32, '0'), port);
}

// Whether a DDE service is registered: its abstract socket exists.
inline bool Registered(const std::string& service)
{
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line))
    if (line.size() > service.size() && line.ends_with(" @" + service))
      return true;
  return false;
}

// A DDE index no other test run uses at the same time.
inline int UniqueIndex()
{
  static int next = 0;
  return int(getpid() % 20000) * 100 + next++;
}

// One couplingpeer process with pipes on its standard input and output;
// killed and reaped at the latest when the object goes.
class PeerProcess {
 public:
  explicit PeerProcess(const Lines& args)
  {
    std::vector<std::string> all{HARNESS_DIR "/couplingpeer"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess()
  {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0)
      close(input_);
    if (output_ >= 0)
      close(output_);
  }

  // The next line of output without its end, or "<none>" after `ms`.
  std::string ReadLine(int ms = 10000)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{output_, POLLIN, 0};
      char chunk[4096];
      if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0)
        return "<none>";
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0)
        return "<none>";
      buffer_.append(chunk, std::size_t(n));
    }
  }

  // Every remaining line of output, until the process closes it.
  Lines Output(int ms = 10000)
  {
    Lines lines;
    for (std::string line = ReadLine(ms); line != "<none>"; line = ReadLine(ms))
      lines.push_back(line);
    return lines;
  }

  void WriteLine(const std::string& line)
  {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) < 0)
      return;
  }

  // The exit code; -1 when the process had to be killed after `ms`.
  int Finish(int ms = 10000)
  {
    if (status_ >= 0)
      return WEXITSTATUS(status_);
    int status = 0;
    if (WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms)) {
      status_ = status;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// A couplingpeer command line: the transport's arguments, then the script.
inline Lines PeerArgs(Lines args, const Lines& script)
{
  args.insert(args.end(), script.begin(), script.end());
  return args;
}

// One connection of the two sides: their command lines, and when the side
// started first is up.
struct Exchange {
  Lines flowArgs;
  Lines otherArgs;
  std::function<bool()> firstReady;
};

// Runs kFlowScript and kOtherScript against each other over a fresh
// connection from connect(flowFirst), with the flow side first and then the
// other side first; the second side starts once the first is up. Checks both
// outputs and exit codes.
inline void ExpectExchangeInEitherOrder(const std::function<Exchange(bool flowFirst)>& connect)
{
  for (bool flowFirst : {true, false}) {
    SCOPED_TRACE(flowFirst ? "flow side first" : "other side first");
    const Exchange e = connect(flowFirst);
    PeerProcess first(flowFirst ? e.flowArgs : e.otherArgs);
    ASSERT_TRUE(WaitUntil(e.firstReady));
    PeerProcess second(flowFirst ? e.otherArgs : e.flowArgs);
    PeerProcess& flow = flowFirst ? first : second;
    PeerProcess& other = flowFirst ? second : first;
    EXPECT_EQ(other.Output(), kOtherOutput);
    EXPECT_EQ(flow.Output(), kFlowOutput);
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(flow.Finish(), 0);
  }
}

// A raw loopback socket for playing a TCP peer byte by byte.
class RawSocket {
 public:
  RawSocket() = default;
  explicit RawSocket(int fd) : fd_(fd) {}
  RawSocket(RawSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  RawSocket& operator=(RawSocket&& other) noexcept
  {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~RawSocket() { Close(); }

  // Holds the loopback port without listening on it.
  static RawSocket Bind(int port)
  {
    // No SO_REUSEADDR: a later bind by the library must fail.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return RawSocket();
    }
    return RawSocket(fd);
  }

  static RawSocket Listen(int port)
  {
    RawSocket s = Bind(port);
    if (s.Valid() && listen(s.fd_, 4) != 0)
      s.Close();
    return s;
  }

  RawSocket Accept(int ms = 10000) const
  {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) != 1)
      return RawSocket();
    return RawSocket(accept(fd_, nullptr, nullptr));
  }

  bool Valid() const { return fd_ >= 0; }

  bool Send(const std::vector<unsigned char>& bytes) const
  {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }

  // Exactly `size` bytes, or fewer when the peer closes or `ms` pass.
  std::vector<unsigned char> Receive(std::size_t size, int ms = 10000) const
  {
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    while (bytes.size() < size) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, ms) != 1)
        break;
      const ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, size - bytes.size()), 0);
      if (n <= 0)
        break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  }

  void Close()
  {
    if (fd_ >= 0)
      close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace fluvane::couplingtest
