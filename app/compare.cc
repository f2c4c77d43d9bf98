#include "app/compare.h"

#include <string.h>

#include "app/utf8.h"

namespace tavorin {
namespace {

// One file as the loop sees it: its reader, the piece just read, and how
// the echo showed that piece.
struct Side {
  explicit Side(LineReader& r) : reader(r) {}
  LineReader& reader;
  const char* piece = nullptr;
  size_t length = 0;
  // Bytes at the piece's start that the echo already showed with the
  // previous piece: the end of a character cut between the two.
  size_t shown_before = 0;
  // Whether the echo showed the piece as UTF-8 text (on a UTF-8 echo, a
  // piece that is valid UTF-8); otherwise a byte is a character.
  bool shown_utf8 = false;
};

/* How many bytes after the piece finish a UTF-8 character that the piece's
   end cuts, when the bytes the reader has ahead do finish it; 0 when no
   character is cut or it cannot be finished. */
size_t cut_character_rest(const Side& side) {
  const unsigned char* piece = reinterpret_cast<const unsigned char*>(side.piece);
  size_t lead = side.length;
  while (lead > side.shown_before && side.length - lead < 4 && utf8_continuation(piece[lead - 1])) {
    --lead;
  }
  if (lead == side.shown_before) return 0;
  --lead;
  unsigned char byte = piece[lead];
  size_t wanted = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
  size_t have = side.length - lead;
  if (have >= wanted) return 0;
  const char* ahead = nullptr;
  size_t available = side.reader.Ahead(&ahead);
  size_t rest = wanted - have;
  if (available < rest) return 0;
  return utf8_character_length(piece + lead, have + rest) == wanted ? rest : 0;
}

/* Echoes a piece for a UTF-8 terminal: from where the previous piece's echo
   stopped through the end of a character cut at the piece's end, as UTF-8
   when that is valid UTF-8, else each byte as the Latin-1 character it is. */
void show_on_utf8(Side& side, EchoBuffer& echo, size_t* next_shown_before) {
  size_t from = side.shown_before < side.length ? side.shown_before : side.length;
  size_t rest = static_cast<unsigned char>(side.piece[side.length - 1]) >= 0x80
                    ? cut_character_rest(side) : 0;
  const char* start = side.piece + from;
  size_t count = side.length - from + rest;
  side.shown_utf8 = !has_high_byte(start, count) || valid_utf8(start, count);
  if (side.shown_utf8) {
    echo.Put(start, count);
  } else {
    echo.PutLatin1(start, count);
  }
  *next_shown_before = rest;
}

/* Echoes the pair read, the first file's piece before the second's, on a
   UTF-8 terminal, each piece as its own text. */
void show_pair_on_utf8(Side& a, Side& b, EchoBuffer& echo) {
  size_t a_next = 0, b_next = 0;
  if (a.length > 0) show_on_utf8(a, echo, &a_next);
  if (b.length > 0) show_on_utf8(b, echo, &b_next);
  a.shown_before = a_next;
  b.shown_before = b_next;
}

size_t characters_in(const char* bytes, size_t length) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) {
    count += !utf8_continuation(static_cast<unsigned char>(bytes[i]));
  }
  return count;
}

// How the line in a piece ends, and where its text stops, counted from the
// piece's start (-1: the CR of a CR LF ended the previous piece).
struct Ending {
  bool ends;  // false: the line goes on in the next piece
  LineEnd end;
  long long text;
};

Ending ending_of(const Side& side, bool previous_ended_in_cr) {
  size_t n = side.length;
  if (n == 0) return {true, LineEnd::kNone, 0};
  const char* p = side.piece;
  long long length = static_cast<long long>(n);
  if (p[n - 1] == '\n') {
    if (n >= 2 && p[n - 2] == '\r') return {true, LineEnd::kCrLf, length - 2};
    if (n == 1 && previous_ended_in_cr) return {true, LineEnd::kCrLf, -1};
    return {true, LineEnd::kLf, length - 1};
  }
  const char* ahead = nullptr;
  size_t available = side.reader.Ahead(&ahead);
  if (available == 0) return {true, LineEnd::kNone, length};
  if (p[n - 1] == '\r' && ahead[0] == '\n') return {true, LineEnd::kCrLf, length - 1};
  return {false, LineEnd::kNone, length};
}

/* Screen columns the echo took to show the first `count` bytes of the
   second file's piece, which begins a screen line: caret notation takes
   its width (^X two columns, M-^X four), a tab goes to the next multiple of
   8, a CR before LF takes none, any other character one. */
int64_t columns_before(const Side& side, size_t count) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(side.piece);
  int64_t column = 0;
  for (size_t i = 0; i < count;) {
    unsigned char byte = p[i];
    size_t taken = 1;
    if (byte == '\t') {
      column = (column / 8 + 1) * 8;
    } else if (byte == '\r' && i + 1 < side.length && p[i + 1] == '\n') {
    } else if (byte < 0x20 || byte == 0x7f) {
      column += 2;
    } else if (byte < 0x80) {
      column += 1;
    } else if (side.shown_utf8) {
      taken = utf8_character_length(p + i, count - i);
      if (taken == 0) taken = 1;
      column += taken == 2 && byte == 0xc2 && p[i + 1] <= 0x9f ? 4 : 1;
    } else {
      column += byte <= 0x9f ? 4 : 1;
    }
    i += taken;
  }
  return column;
}

// What the loop knows of the line under way when the pieces differ.
struct LineSoFar {
  size_t offset;          // bytes of the line before this round's pieces
  size_t characters;      // characters of the second file's line before them
  bool utf8;              // whether the echo showed all of that as UTF-8
                          // (never on a Latin-1 echo)
  bool previous_cr;       // whether the previous (equal) pieces ended in CR
};

/* Why the pieces `a` and `b` differ: a file that has no such line, line
   ends alone, or the first differing character and where it was shown. */
Difference difference_of(const Side& a, const Side& b, LineSoFar line) {
  Difference d;
  if (line.offset == 0 && (a.length == 0 || b.length == 0)) {
    d.kind = a.length == 0 ? Difference::kFirstEnded : Difference::kSecondEnded;
    return d;
  }
  Ending ea = ending_of(a, line.previous_cr), eb = ending_of(b, line.previous_cr);
  if (ea.ends && eb.ends && ea.text == eb.text &&
      (ea.text <= 0 || memcmp(a.piece, b.piece, static_cast<size_t>(ea.text)) == 0)) {
    d.kind = Difference::kLineEnd;
    d.first_end = ea.end;
    d.second_end = eb.end;
    return d;
  }
  size_t common = a.length < b.length ? a.length : b.length;
  size_t at = 0;
  while (at < common && a.piece[at] == b.piece[at]) ++at;
  const unsigned char* second = reinterpret_cast<const unsigned char*>(b.piece);
  bool inside = at < b.length && utf8_continuation(second[at]);
  bool by_character = line.utf8 && (b.length == 0 || b.shown_utf8);  // false on Latin-1
  size_t start = at;
  if (by_character) {
    size_t before = line.characters + characters_in(b.piece, at);
    d.column = static_cast<int64_t>(before) + (inside ? 0 : 1);
    while (inside && start > 0 && utf8_continuation(second[start])) --start;
  } else {
    d.column = static_cast<int64_t>(line.offset + at) + 1;
  }
  d.kind = Difference::kColumn;
  bool at_line_start = a.length > 0 && a.piece[a.length - 1] == '\n';
  if (line.offset == 0 && at_line_start) d.indent = columns_before(b, start);
  return d;
}

}  // namespace

/* One round: read a piece of each file; when both have ended the files are
   identical; otherwise echo what was read, and stop when only one file ended
   or the pieces differ. Pieces are compared whole, with their line ends and
   any NUL bytes. A line is counted when its first piece is read, so a line
   of many pieces counts once. */
Comparison compare_files(LineReader& first, LineReader& second, EchoBuffer& echo) {
  const bool utf8 = echo.utf8();
  Side a(first), b(second);
  int64_t lines = 0;
  const LineSoFar fresh_line = {0, 0, utf8, false};
  LineSoFar line = fresh_line;
  for (;;) {
    const char* piece_a = nullptr;
    const char* piece_b = nullptr;
    ssize_t length_a = first.Next(&piece_a);
    if (length_a < 0) return {Comparison::kReadError, lines, 0, {}, true};
    ssize_t length_b = second.Next(&piece_b);
    if (length_b < 0) return {Comparison::kReadError, lines, 1, {}, true};
    if (length_a == 0 && length_b == 0) return {Comparison::kIdentical, lines, 0, {}, true};
    const size_t na = static_cast<size_t>(length_a), nb = static_cast<size_t>(length_b);
    lines += line.offset == 0;
    // The common case first: Latin-1 goes as it is, and so does an equal
    // pair of ASCII pieces on UTF-8, looked at once.
    bool same = na == nb && memcmp(piece_a, piece_b, na) == 0;
    bool ascii = false;
    if (!utf8) {
      if (na > 0) echo.Put(piece_a, na);
      if (nb > 0) echo.Put(piece_b, nb);
    } else if (same && a.shown_before == 0 && b.shown_before == 0 &&
               !has_high_byte(piece_a, na)) {
      ascii = true;
      echo.Put(piece_a, na);
      echo.Put(piece_b, nb);
    } else {
      a.piece = piece_a, a.length = na;
      b.piece = piece_b, b.length = nb;
      show_pair_on_utf8(a, b, echo);
    }
    if (!same) {
      a.piece = piece_a, a.length = na;
      b.piece = piece_b, b.length = nb;
      const char* last = nb > 0 ? piece_b + nb : piece_a + na;
      return {Comparison::kDifferent, lines, 0, difference_of(a, b, line), last[-1] == '\n'};
    }
    char end = piece_a[na - 1];
    if (end == '\n') {
      if (line.offset != 0) line = fresh_line;
    } else {
      line.offset += na;
      if (utf8) {
        line.characters += ascii ? nb : characters_in(piece_b, nb);
        line.utf8 = line.utf8 && (ascii || b.shown_utf8);
      }
      line.previous_cr = end == '\r';
    }
  }
}

std::string marker_line(const Difference& difference, int width) {
  switch (difference.kind) {
    case Difference::kColumn: {
      std::string column = "colonne " + std::to_string(difference.column) + "\n";
      if (difference.indent >= 0 && difference.indent < width) {
        return std::string(static_cast<size_t>(difference.indent), ' ') + "^ " + column;
      }
      return column;
    }
    case Difference::kLineEnd: {
      auto name = [](LineEnd end) {
        return end == LineEnd::kCrLf ? "CR LF" : end == LineEnd::kLf ? "LF" : "aucune";
      };
      return std::string("fin de ligne diff\xe9rente: ") + name(difference.first_end) + " / " +
             name(difference.second_end) + "\n";
    }
    case Difference::kFirstEnded:
      return "fin du premier fichier\n";
    case Difference::kSecondEnded:
      return "fin du deuxi\xe8me fichier\n";
  }
  return {};
}

}  // namespace tavorin
