// The comparison loop: reads both files in step, echoes every line, and
// stops at the first pair of lines that differ, saying where and why.
#ifndef TAVORIN_APP_COMPARE_H_
#define TAVORIN_APP_COMPARE_H_

#include <stdint.h>

#include <string>

#include "app/echo_buffer.h"
#include "app/line_reader.h"

namespace tavorin {

// How a line ends: CR LF, LF, or not at all (a file's last line).
enum class LineEnd { kCrLf, kLf, kNone };

// Where and why the first differing lines differ.
struct Difference {
  enum Kind {
    kColumn,       // both lines exist and differ at `column`
    kLineEnd,      // the lines differ only by their line ends
    kFirstEnded,   // the first file has no such line
    kSecondEnded,  // the second file has no such line
  };
  Kind kind = kColumn;
  // kColumn: the first differing character, counted from 1 from the line's
  // start. On a UTF-8 terminal, for a second line shown as UTF-8, a
  // character is a grapheme cluster (a letter and its combining marks, an
  // emoji sequence); otherwise it is a byte. A difference inside a cluster
  // is at that cluster.
  int64_t column = 0;
  // kColumn: the screen column, from 0, at which the echo showed that
  // character, when it stands on the last screen row of the second line's
  // echo and that echo began a screen line; -1 otherwise.
  int64_t indent = -1;
  // kLineEnd: how each line ends.
  LineEnd first_end = LineEnd::kNone;
  LineEnd second_end = LineEnd::kNone;
};

struct Comparison {
  enum Outcome { kIdentical, kDifferent, kReadError };
  Outcome outcome = kIdentical;
  // The differing line's number, or the count of lines: lines of the files,
  // each ending at its line end or at the end of its file, however many
  // pieces it took.
  int64_t lines = 0;
  // For kReadError: 0 for the first file, 1 for the second.
  int failed_file = 0;
  // For kDifferent.
  Difference difference;
  // For kDifferent: whether the last byte echoed was a line end.
  bool echo_ends_line = true;

  static Comparison Identical(int64_t lines) { return Of(kIdentical, lines); }
  static Comparison ReadError(int64_t lines, int failed_file) {
    Comparison c = Of(kReadError, lines);
    c.failed_file = failed_file;
    return c;
  }
  static Comparison Different(int64_t lines, bool echo_ends_line) {
    Comparison c = Of(kDifferent, lines);
    c.echo_ends_line = echo_ends_line;
    return c;
  }

 private:
  static Comparison Of(Outcome outcome, int64_t lines) {
    Comparison c;
    c.outcome = outcome;
    c.lines = lines;
    return c;
  }
};

// A line of at most this many bytes, its line end not counted, is echoed
// whole; a longer one in parts of about this size.
constexpr size_t kLongestLineShown = 64 * 1024;

// Compares `first` and `second` piece by piece, and echoes into `echo`
// (left unflushed) each file's line whole, the first file's then the
// second's: a line longer than kLongestLineShown in parts, each file's part
// followed by a line end before the other file's part. When the lines
// differ, each is echoed up to its end, or up to about kLongestLineShown
// bytes. On a UTF-8 echo a line that is not valid UTF-8 is shown as
// Windows-1252. `width` is the terminal's, in columns: the marker's place
// depends on how the second line wraps.
Comparison compare_files(LineReader& first, LineReader& second, EchoBuffer& echo,
                         int width = 80);

// The Latin-1 text of the line shown between the echo and the difference
// verdict, line end included, for a terminal `width` columns wide:
//   D spaces, "^ colonne N"    the caret under the differing character;
//   "colonne N ^"              the same caret, the text before it, when the
//                              text does not fit after it on the row;
//   "colonne N"                when the caret has no place (indent -1, not
//                              below `width`) or neither form fits;
//   "fin de ligne différente: A / B"   A, B each "CR LF", "LF" or "aucune";
//   "fin du premier fichier", "fin du deuxième fichier".
std::string marker_line(const Difference& difference, int width);

}  // namespace tavorin

#endif  // TAVORIN_APP_COMPARE_H_
