/*
 * Runs a callback in a forked child whose standard streams are memory files, and reads back what
 * it wrote once the child has been reaped. RunWithoutInput builds on RunChild and passes the
 * callback's text back through one more memory file.
 */
#include "testing/child_process.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/memory_file.h"

namespace tavorin::testing {
ChildResult RunChild(const std::function<int()>& body, std::string_view input) {
  ChildResult result;
  int in = MemoryFile(input);
  int out = MemoryFile({});
  int err = MemoryFile({});
  // Flushed before forking so that buffered output is not written twice, once by each process.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    clearerr(stdin);
    int status = body();
    fflush(stdout);
    _exit(status);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    // For example, a child killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  close(in);
  close(out);
  close(err);
  return result;
}

ReportResult RunWithoutInput(const std::function<std::string()>& body) {
  ReportResult result;
  int report = MemoryFile({});
  static_cast<ChildResult&>(result) = RunChild([&] {
    close(0);
    std::string text = body();
    bool touched = feof(stdin) != 0 || ferror(stdin) != 0;
    if (write(report, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 2;
    return touched ? 1 : 0;
  });
  result.report = ReadAll(report);
  close(report);
  return result;
}

}  // namespace tavorin::testing
