// A stand-in for /usr/bin/xterm, for relaunch tests that need no display:
// tests bind-mount it over /usr/bin/xterm in a private mount namespace.
//
// Like xterm it runs the text after "-e" with /bin/sh on a pseudo-terminal
// of its own, passes on the descriptors it inherited, and ends when the
// terminal's last user has gone. Its environment (set by the test) says:
//   STANDIN_XTERM_RECORD_FD  a descriptor to write its argument list to,
//                            each argument followed by a NUL, then a line
//                            "status-variable=VALUE\n" or "status-variable\n";
//   STANDIN_XTERM_KEYS       bytes typed into the terminal at the start;
//   STANDIN_XTERM_LOG_FD     a descriptor that gets everything shown;
//   STANDIN_XTERM_STATUS     its own exit status (default 0).
// These variables are removed before the shell starts.
#include <errno.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

int descriptor(const char* name) {
  const char* text = getenv(name);
  return text != nullptr ? atoi(text) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int record = descriptor("STANDIN_XTERM_RECORD_FD");
  int log = descriptor("STANDIN_XTERM_LOG_FD");
  std::string keys = getenv("STANDIN_XTERM_KEYS") != nullptr ? getenv("STANDIN_XTERM_KEYS") : "";
  int own_status = getenv("STANDIN_XTERM_STATUS") != nullptr ? atoi(getenv("STANDIN_XTERM_STATUS"))
                                                             : 0;
  const char* command = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    if (strcmp(argv[i], "-e") == 0) command = argv[i + 1];
  }
  if (record >= 0) {
    for (int i = 0; i < argc; ++i) write_all(record, argv[i], strlen(argv[i]) + 1);
    const char* channel = getenv("TAVORIN_STATUS_FD");
    std::string line = channel != nullptr ? std::string("TAVORIN_STATUS_FD=") + channel + "\n"
                                          : std::string("TAVORIN_STATUS_FD\n");
    write_all(record, line.data(), line.size());
    close(record);
  }
  if (command == nullptr) return 2;
  for (const char* name : {"STANDIN_XTERM_RECORD_FD", "STANDIN_XTERM_KEYS",
                           "STANDIN_XTERM_LOG_FD", "STANDIN_XTERM_STATUS"}) {
    unsetenv(name);
  }

  int master = -1;
  pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
  if (shell < 0) return 3;
  if (shell == 0) {
    if (log >= 0) close(log);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  write_all(master, keys.data(), keys.size());
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the terminal's last user has gone
    if (log >= 0) write_all(log, buffer, static_cast<size_t>(n));
  }
  int status = 0;
  while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
  }
  return own_status;
}
