/*
 * Makes anonymous in-memory files with memfd_create and copies text into and out of them by
 * descriptor, plus an open_memstream capture for stdio writers. Each reader seeks to offset 0
 * first, so it sees the whole file whatever was done through the descriptor before.
 */
#include "testing/memory_file.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tavorin::testing {

int MemoryFile(std::string_view content) {
  int fd = memfd_create("content", 0);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    // A failed or zero-length write stops the copy, keeping only what was written so far.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

std::string TakeAll(int fd) {
  std::string text = ReadAll(fd);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) abort();
  return text;
}

std::string Captured(const std::function<void(FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) return "";
  write(out);
  fclose(out);
  std::string captured(buffer, size);
  free(buffer);
  return captured;
}

}  // namespace tavorin::testing
