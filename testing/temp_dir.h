// Files for a test to work on: a fresh directory of its own, removed with
// everything in it afterwards, and the one way the tests read a file back.
#ifndef TAVORIN_TESTING_TEMP_DIR_H_
#define TAVORIN_TESTING_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace tavorin::testing {

// A fresh empty directory under the test temporary directory ($TMPDIR, or
// /tmp), removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to `name` inside the directory; returns the full path.
  std::string Write(const std::string& name, std::string_view content) const;

 private:
  std::string path_;
};

// Reads a whole file (a /proc entry too); empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_TEMP_DIR_H_
