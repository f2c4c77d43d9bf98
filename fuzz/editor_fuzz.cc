// Feeds arbitrary bytes to the line editor as standard input, one entry after
// another with the profile changing, and checks what each returns and writes.
// The first byte picks the first profile (low three bits) and a key of no
// effect (the rest), put in front of a second run: every entry must come out
// the same. Every other entry is nomajloc_invite's at 4 to 16 columns, replayed
// on a model terminal; then saisie_texte reads the same bytes as a file,
// against a model of the lines it keeps (with its own UTF-8 decoder).
// editor_fuzz runs in the C locale, editor_utf8_fuzz in a UTF-8 one.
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
#include "toolkit/editor/screen.h"
#include "toolkit/editor/test_seams.h"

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

/* The prompts of the entries with a prompt of their own: none, one shorter
   than any width, one with an accented letter that may pass the width. */
const char* const kPrompts[] = {"", "> ", ("Entr\xe9" "e : ")};

/* A model terminal of `width` columns that follows what the screen model
   writes: characters wrap at the margin (the cursor held on the last column
   until the next character), CR, BS, ESC [ n A B C and ESC [ J. It must
   never move above the prompt's row nor past the margin, nor write BS at
   the row's start or on a held cursor, nor erase on a held cursor (terminals
   differ there). After the entry it must show the prompt's row and the line
   returned, wrapped at the width, and the cursor at the start of the row
   below the line. */
void check_rows(const std::string& written, const std::string& prompt, const std::string& line,
                int width) {
  constexpr int kRows = 400;
  std::vector<std::string> screen(kRows, std::string(static_cast<size_t>(width), ' '));
  int row = 0;
  int column = 0;
  bool held = false;
  // The prompt was written first, from the row's start, in the terminal's
  // charset: a UTF-8 character takes the cell of its first byte.
  const std::string& all = written;
  for (size_t i = 0; i < all.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(all[i]);
    require(row >= 0 && row < kRows - 1, "cursor left the screen");
    if (b == '\r') {
      column = 0;
      held = false;
    } else if (b == '\n') {
      require(i + 1 == all.size(), "line feed before the entry's end");
      ++row;
      column = 0;
      held = false;
    } else if (b == 8) {
      require(column > 0 && !held, "BS at the row's start or on the held cursor");
      --column;
    } else if (b == 0x1b) {
      require(i + 2 < all.size() && all[i + 1] == '[', "escape sequence cut");
      size_t j = i + 2;
      int n = 0;
      while (j < all.size() && all[j] >= '0' && all[j] <= '9') n = n * 10 + (all[j++] - '0');
      require(j < all.size(), "escape sequence cut");
      char final_byte = all[j];
      i = j;
      if (final_byte == 'J') {
        require(!held, "erase on the held cursor");
        std::string& here = screen[static_cast<size_t>(row)];
        here.replace(static_cast<size_t>(column), std::string::npos,
                     static_cast<size_t>(width - column), ' ');
        for (int r = row + 1; r < kRows; ++r) {
          screen[static_cast<size_t>(r)].assign(static_cast<size_t>(width), ' ');
        }
        continue;
      }
      require(n >= 1, "cursor move of no rows or columns");
      held = false;
      if (final_byte == 'A') row -= n;
      else if (final_byte == 'B') row += n;
      else if (final_byte == 'C') column += n;
      else require(false, "unknown escape sequence");
      require(row >= 0, "cursor moved above the prompt's row");
      require(column < width, "cursor moved past the margin");
    } else if (kUtf8 && (b & 0xC0) == 0x80) {
      continue;
    } else {
      if (held) {
        ++row;
        column = 0;
        held = false;
      }
      require(row < kRows - 1, "cursor left the screen");
      screen[static_cast<size_t>(row)][static_cast<size_t>(column)] = static_cast<char>(b);
      if (column == width - 1) {
        held = true;
      } else {
        ++column;
      }
    }
  }
  // The prompt's cells: its bytes, or in UTF-8 the first byte of each
  // character.
  std::string shown;
  for (char c : prompt) {
    if (!kUtf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) shown += c;
  }
  shown += line;
  int used = static_cast<int>(shown.size());
  std::string expected;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < width; ++c) {
      int at = r * width + c;
      expected += at < used ? shown[static_cast<size_t>(at)] : ' ';
    }
  }
  std::string actual;
  for (const std::string& r : screen) actual += r;
  require(actual == expected, "screen differs from the prompt and the line");
  int last_row = used == 0 ? 0 : (used - 1) / width;
  require(row == last_row + 1 && column == 0 && !held, "line end not below the line");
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

/* Puts `keys` in the file that stands for the keyboard, from its start, and
   empties the history: each input starts from the same state. */
void load_keys(const std::string& keys) {
  if (ftruncate(0, 0) != 0) abort();
  ssize_t size = static_cast<ssize_t>(keys.size());
  if (!keys.empty() && pwrite(0, keys.data(), keys.size(), 0) != size) abort();
  lseek(0, 0, SEEK_SET);
  __fpurge(stdin);
  clearerr(stdin);
  init_historique_saisie();
}

/* One keyboard: entries follow each other, from an empty history, until the
   keys run out. Every entry is checked; returns what they wrote and gave. */
std::string run_entries(const std::string& keys, int profile, int width) {
  load_keys(keys);

  std::string transcript;
  for (size_t entries = 0;; ++entries) {
    require(entries <= keys.size() + 1, "an entry consumed no input");
    std::string allowed = std::string(typed_characters(profile)) + history_characters();
    fflush(stdout);
    if (ftruncate(1, 0) != 0) abort();
    lseek(1, 0, SEEK_SET);

    char target[300];
    memset(target, 0x55, sizeof target);
    // Every other entry writes its prompt and keeps the screen at the width.
    bool invite = entries % 2 == 1;
    const char* prompt = kPrompts[(entries / 2) % 3];
    tavorin::editor::forced_width = invite ? width : 0;
    char* returned = invite ? nomajloc_invite(prompt, target, profile) : nomajloc(target, profile);
    tavorin::editor::forced_width = 0;
    require(returned == target, "target not returned");
    require(memchr(target, '\0', 255) != nullptr, "line longer than 254 characters");
    std::string line(target);
    for (char c : line) require(allowed.find(c) != std::string::npos, "character no key gives");
    std::string written = read_output();
    if (invite) {
      char converted[64];
      check_rows(written, acc(prompt, converted), line, width);
    } else {
      check_screen(written, line);
    }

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

/* The length of the well-formed UTF-8 character at `text` (`size` bytes
   left), 0 when none starts there. */
size_t utf8_length(const unsigned char* text, size_t size) {
  unsigned char b = text[0];
  size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || n > size) return 0;
  unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  if (text[1] < low || text[1] > high) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  }
  return n;
}

/* What a text entry keeps of one line of input. */
std::string kept_text(const std::string& raw) {
  std::string kept;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  for (size_t i = 0; i < raw.size();) {
    unsigned char b = bytes[i];
    size_t n = 1;
    bool keep;
    if (b < 0x80) {
      keep = b >= 0x20 && b != 0x7F;
    } else if (!kUtf8) {
      keep = b >= 0xA0;
    } else {
      n = utf8_length(bytes + i, raw.size() - i);
      keep = n > 0 && !(b == 0xC2 && bytes[i + 1] < 0xA0);
      if (n == 0) n = 1;
    }
    if (keep) {
      if (kept.size() + n > 254) break;
      kept.append(raw, i, n);
    }
    i += n;
  }
  return kept;
}

/* The keyboard read by saisie_texte from a file, one line an entry, until
   it is used up: each entry must keep what the model keeps, write it and a
   line end, and record it. */
void run_text_entries(const std::string& keys) {
  load_keys(keys);
  size_t start = 0;
  for (size_t entries = 0;; ++entries) {
    require(entries <= keys.size() + 1, "a text entry consumed no input");
    size_t end = keys.find('\n', start);
    std::string raw = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? keys.size() : end + 1;
    fflush(stdout);
    if (ftruncate(1, 0) != 0) abort();
    lseek(1, 0, SEEK_SET);
    char target[300];
    memset(target, 0x55, sizeof target);
    require(saisie_texte("", target) == target, "text entry: target not returned");
    require(memchr(target, '\0', 255) != nullptr, "text entry: line longer than 254 bytes");
    std::string line(target);
    require(line == kept_text(raw), "text entry: line differs from the model");
    require(read_output() == line + "\n", "text entry: wrote other than the line");
    if (!line.empty()) {
      require(line == historique.ligne[(historique.index_ecriture + 9) % 10],
              "text entry: line not recorded");
    }
    if (feof(stdin)) break;
  }
}

}  // namespace

/* One input: the keyboard alone, then behind a key of no effect; then read
   by text entries. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int profile = data[0] % 8;
  std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
  int width = 4 + static_cast<int>(size % 13);
  std::string alone = run_entries(keys, profile, width);
  const std::vector<std::string>& none = keys_of_no_effect();
  const std::string& key = none[(data[0] / 8u) % none.size()];
  require(run_entries(key + keys, profile, width) == alone,
          "a key of no effect changed the entries");
  run_text_entries(keys);
  return 0;
}
