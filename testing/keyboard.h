// A fixture for tests of the line editor without a terminal: keys fed from a
// file on standard input, and the bytes written captured.
#ifndef TAVORIN_TESTING_KEYBOARD_H_
#define TAVORIN_TESTING_KEYBOARD_H_

#include <stdio.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "toolkit/editor/editor.h"

namespace tavorin::testing {

// Each test starts with an empty history. Keys() puts bytes on standard
// input (a regular file, so getch only reads); Capture() runs code with
// standard output going to a file and appends what it wrote to written_.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_historique_saisie();
    fflush(stdout);
    saved_in_ = dup(0);
    saved_out_ = dup(1);
  }
  void TearDown() override {
    fflush(stdout);
    dup2(saved_out_, 1);
    dup2(saved_in_, 0);
    close(saved_out_);
    close(saved_in_);
    __fpurge(stdin);
    clearerr(stdin);
  }

  // Standard input becomes exactly `bytes`, whatever was left unread before.
  void Keys(std::string_view bytes) {
    FILE* in = tmpfile();
    ASSERT_NE(in, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), in);
    fflush(in);
    dup2(fileno(in), 0);
    fclose(in);
    lseek(0, 0, SEEK_SET);
    __fpurge(stdin);
    clearerr(stdin);
  }

  template <typename Body>
  void Capture(Body body) {
    fflush(stdout);
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    dup2(fileno(out), 1);
    body();
    fflush(stdout);
    dup2(saved_out_, 1);
    rewind(out);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) written_.append(buffer, n);
    fclose(out);
  }

  // One nomajloc entry on what is left of standard input.
  std::string Line(int profile) {
    char target[255];
    Capture([&] { nomajloc(target, profile); });
    return target;
  }

  std::string written_;

 private:
  int saved_in_ = -1;
  int saved_out_ = -1;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_KEYBOARD_H_
