// Feeds arbitrary byte streams to the line editor as standard input, one line
// entry after the other with the profile changing at each entry, and checks
// what every entry returns and writes.
//
// The first byte picks the first profile (its low three bits, 0 to 7: 0 and
// 7 act as 1) and a key of no effect (the bits above); the rest is the
// keyboard. Standard input and output are memory files. The keyboard is run
// twice, the second time with that key in front: an escape sequence or a
// character the editor reads whole must leave every entry exactly as it was,
// so a sequence that swallows the key after it, or leaves a byte of its own
// behind, shows. Built twice: editor_fuzz in the C locale, where bytes from
// 0x80 up are taken one by one, and editor_utf8_fuzz in a UTF-8 locale,
// where characters are read whole.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

namespace {

#ifdef TAVORIN_FUZZ_UTF8
constexpr bool kUtf8 = true;
#else
constexpr bool kUtf8 = false;
#endif

/* Keys that do nothing in any profile, whatever follows them: function keys
   in their forms, sequences with parameters, intermediates or the Linux
   console's bracket, and on a UTF-8 terminal characters outside the table,
   of two, three and four bytes. */
const std::vector<std::string>& keys_of_no_effect() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {"\x1b[15~", "\x1b[1;5P", "\x1bOP", "\x1b[[A", "\x1b[2 q",
                                  "\x1b[24;8~", "\x1b[2~", "\x1bOx"};
    if (kUtf8) {
      for (const char* c : {"\xc2\xa9", "\xce\xa9", "\xe2\x82\xac", "\xe2\x80\xa6",
                            "\xf0\x9f\xa6\xa9", "\xa9", "\xc3\x80"}) {
        k.push_back(c);
      }
    }
    return k;
  }();
  return keys;
}

/* Stops the run with the broken invariant named, for libFuzzer to report. */
void require(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "editor invariant broken: %s\n", what);
    abort();
  }
}

/* What typing can put in a line, by profile: written out here, apart from
   the editor's own table. */
const char* typed_characters(int profile) {
  switch (profile) {
    case 2: return "0123456789d qQ";
    case 3: return "0123456789+-/qQ";
    case 4: return "0123456789+-*/().!EFqQ";
    case 5: return "0123456789+-*/().qQ";
    case 6: return "0123456789MNRSmnrsqQ";
    default: return "0123456789qQ";
  }
}

/* Every character some history slot holds: what a recall can bring. */
std::string history_characters() {
  std::string all;
  for (const char* slot : historique.ligne) {
    require(memchr(slot, '\0', 255) != nullptr, "history slot without NUL");
    all += slot;
  }
  return all;
}

/* Everything the entry wrote to standard output. */
std::string read_output() {
  fflush(stdout);
  std::string out;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(1, buffer, sizeof buffer, at)) > 0; at += n) {
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

/* Replays what the entry wrote on a model screen line: BS moves left, any
   other byte is drawn and moves right, the line feed ends the entry. The
   terminal's cursor must never leave the line's columns, the screen must
   show the line returned followed only by blanks, and the cursor must end
   within the line. */
void check_screen(const std::string& written, const std::string& line) {
  require(!written.empty() && written.back() == '\n', "entry does not end with a line feed");
  char screen[255];
  memset(screen, ' ', sizeof screen);
  int column = 0;
  int widest = 0;
  for (size_t i = 0; i + 1 < written.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(written[i]);
    if (b == 8) {
      require(column > 0, "cursor moved left of the line");
      --column;
      continue;
    }
    require(b >= 0x20 && b < 0x7F, "non-printable byte written");
    require(column < 254, "cursor moved past column 254");
    screen[column++] = static_cast<char>(b);
    if (column > widest) widest = column;
  }
  require(line.compare(0, line.size(), screen, line.size()) == 0, "screen differs from the line");
  for (int i = static_cast<int>(line.size()); i < widest; ++i) {
    require(screen[i] == ' ', "screen keeps characters past the line");
  }
  require(column <= static_cast<int>(line.size()), "cursor past the end of the line");
}

/* Standard input and output become memory files for the whole run, and the
   locale is the one this build checks. */
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LC_ALL", kUtf8 ? "C.UTF-8" : "C", 1);
  if (terminal_utf8() != (kUtf8 ? 1 : 0)) abort();
  int keys = memfd_create("keys", 0);
  int screen = memfd_create("screen", 0);
  if (keys < 0 || screen < 0 || dup2(keys, 0) < 0 || dup2(screen, 1) < 0) abort();
  close(keys);
  close(screen);
  return 0;
}

/* One keyboard: entries follow each other, from an empty history, until the
   keys run out. Every entry is checked; returns what they wrote and gave. */
std::string run_entries(const std::string& keys, int profile) {
  if (ftruncate(0, 0) != 0) abort();
  ssize_t size = static_cast<ssize_t>(keys.size());
  if (!keys.empty() && pwrite(0, keys.data(), keys.size(), 0) != size) abort();
  lseek(0, 0, SEEK_SET);
  __fpurge(stdin);
  clearerr(stdin);
  init_historique_saisie();

  std::string transcript;
  for (size_t entries = 0;; ++entries) {
    require(entries <= keys.size() + 1, "an entry consumed no input");
    std::string allowed = std::string(typed_characters(profile)) + history_characters();
    fflush(stdout);
    if (ftruncate(1, 0) != 0) abort();
    lseek(1, 0, SEEK_SET);

    char target[300];
    memset(target, 0x55, sizeof target);
    char* returned = nomajloc(target, profile);
    require(returned == target, "target not returned");
    require(memchr(target, '\0', 255) != nullptr, "line longer than 254 characters");
    std::string line(target);
    for (char c : line) require(allowed.find(c) != std::string::npos, "character no key gives");
    std::string written = read_output();
    check_screen(written, line);

    require(historique.index_ecriture >= 0 && historique.index_ecriture <= 9, "write index");
    require(historique.index_parcours >= 0 && historique.index_parcours <= 9, "browse index");
    if (!line.empty()) {
      int newest = (historique.index_ecriture + 9) % 10;
      require(line == historique.ligne[newest], "line not recorded as the newest");
    }
    transcript += written + "[" + line + "]";
    if (feof(stdin)) break;
    profile = (profile + 1) % 8;
  }
  return transcript;
}

}  // namespace

/* One input: the keyboard alone, then behind a key of no effect. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int profile = data[0] % 8;
  std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string alone = run_entries(keys, profile);
  const std::vector<std::string>& none = keys_of_no_effect();
  const std::string& key = none[(data[0] / 8u) % none.size()];
  require(run_entries(key + keys, profile) == alone, "a key of no effect changed the entries");
  return 0;
}
