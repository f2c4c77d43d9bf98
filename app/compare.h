// The comparison loop: reads both files in step, echoes every piece, and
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
  // start. A UTF-8 character counts one when the echo is for a UTF-8
  // terminal and showed the second line as UTF-8; otherwise a byte counts
  // one. A character whose bytes differ is the differing one.
  int64_t column = 0;
  // kColumn: the screen column, from 0, at which the echo showed that
  // character in the second line; -1 when the second line's echo did not
  // begin a screen line or took more than one piece to reach it.
  int64_t indent = -1;
  // kLineEnd: how each line ends.
  LineEnd first_end = LineEnd::kNone;
  LineEnd second_end = LineEnd::kNone;
};

struct Comparison {
  enum Outcome { kIdentical, kDifferent, kReadError };
  Outcome outcome;
  // The differing line's number, or the count of lines: lines of the files,
  // each ending at its line end or at the end of its file, however many
  // pieces it took.
  int64_t lines;
  // For kReadError: 0 for the first file, 1 for the second.
  int failed_file;
  // For kDifferent.
  Difference difference;
  // For kDifferent: whether the last byte echoed was a line end.
  bool echo_ends_line;
};

// Compares `first` and `second` piece by piece, echoing each pair (first,
// then second) into `echo`, which is left unflushed. On a UTF-8 echo a
// piece that is not valid UTF-8 is shown as Latin-1, and a character cut at
// a piece's end is shown whole with that piece.
Comparison compare_files(LineReader& first, LineReader& second, EchoBuffer& echo);

// The Latin-1 text of the line shown between the echo and the difference
// verdict, line end included, for a terminal `width` columns wide:
//   D spaces, "^ colonne N"    the caret under the differing character;
//   "colonne N"                when there is no sure column for the caret
//                              (indent -1) or it is not below `width`;
//   "fin de ligne différente: A / B"   A, B each "CR LF", "LF" or "aucune";
//   "fin du premier fichier", "fin du deuxième fichier".
std::string marker_line(const Difference& difference, int width);

}  // namespace tavorin

#endif  // TAVORIN_APP_COMPARE_H_
