// The comparison loop: files are compared in pieces (LineReader) but echoed
// a line at a time, the first file's line whole, then the second's. While
// the files agree one copy of the line under way is kept, so memory grows
// with the longest line shown, at most about kLongestLineShown.
#include "app/compare.h"

#include <string.h>

#include <string>

#include "app/high_bytes.h"
#include "toolkit/unicode/unicode.h"

namespace tavorin {
namespace {

// The most bytes of one line held for the echo: the longest line shown
// whole and a CR LF. A part is echoed once the line under way holds more.
constexpr size_t kLongestHeld = kLongestLineShown + 2;

/* Echoes `length` bytes of a line: as they are on a Latin-1 echo; on a
   UTF-8 echo as they are when they are UTF-8, else as Windows-1252. Returns
   whether they were shown as UTF-8 (never on a Latin-1 echo). */
bool show(EchoBuffer& echo, const char* bytes, size_t length) {
  if (!echo.utf8()) {
    echo.Put(bytes, length);
    return false;
  }
  if (!has_high_byte(bytes, length) || utf8_valide(bytes, length)) {
    echo.Put(bytes, length);
    return true;
  }
  echo.PutCp1252(bytes, length);
  return false;
}

/* Where the part of a line held longer than kLongestHeld is cut: never
   between a CR and the LF that may follow, nor inside a UTF-8 character
   (when the bytes at the end announce one), so each part is judged and
   shown on its own. */
size_t part_length(const std::string& line) {
  size_t cut = line.size();
  size_t lead = cut;
  while (lead > 0 && cut - lead < 3 && (static_cast<unsigned char>(line[lead - 1]) & 0xc0) == 0x80) {
    --lead;
  }
  if (lead > 0) {
    unsigned char byte = static_cast<unsigned char>(line[lead - 1]);
    size_t announced = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    if (announced > cut - (lead - 1)) cut = lead - 1;
  }
  if (cut > 0 && line[cut - 1] == '\r') --cut;
  return cut;
}

/* The offset of the grapheme cluster of `text` that holds byte `at`; the
   line end's when `at` is in it or past the text: a line end counts as one
   character, however it is written. */
size_t cluster_start(const std::string& text, size_t at) {
  size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  if (end > 0 && text[end - 1] == '\r' && end < text.size()) --end;
  size_t start = 0;
  while (start < end) {
    size_t length = fin_grappe(text.data() + start, end - start);
    if (start + length > at) return start;
    start += length;
  }
  return end;
}

int64_t clusters_in(const char* text, size_t length) {
  int64_t count = 0;
  for (size_t at = 0; at < length; ++count) at += fin_grappe(text + at, length - at);
  return count;
}

/* Where the echo puts each character of a line that begins a screen row,
   on a terminal `width` columns wide: a character of width w goes to the
   next row when it does not fit on this one (a wide character in the last
   column goes whole to the next row); a character of width 0 joins the
   one before; caret notation is so many characters of width 1; a tab
   moves to the next multiple of 8, or the last column, without wrapping.
   The column may be `width`: the row is full and the next character goes
   to the next row. */
struct Screen {
  int64_t width;
  int64_t row = 0;
  int64_t column = 0;

  // Puts a character `columns` wide; returns where it stands.
  void Put(int64_t columns, int64_t* at_row, int64_t* at_column) {
    if (columns > 0 && column + columns > width) {
      ++row;
      column = 0;
    }
    *at_row = row;
    *at_column = column;
    column += columns;
  }
  void Tab() {
    if (column < width) {
      int64_t stop = (column / 8 + 1) * 8;
      column = stop < width ? stop : width - 1;
    }
  }
};

/* The screen column, on its row, of the character at `at` in the echo of
   `text`, when that row is the echo's last; -1 otherwise. `utf8_echo` and
   `shown_utf8` say how the text was shown (show). A line end (LF, CR LF)
   takes no place; `at` at it, or past the text, stands where the cursor
   stopped. */
int64_t indent_of(const std::string& text, size_t at, bool utf8_echo, bool shown_utf8,
                  int64_t width) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t end = text.size();
  if (end > 0 && p[end - 1] == '\n') --end;
  if (end > 0 && p[end - 1] == '\r' && end < text.size()) --end;
  Screen screen{width};
  int64_t row = -1, column = -1;
  for (size_t i = 0; i < end;) {
    unsigned char byte = p[i];
    int64_t char_row, char_column;
    size_t taken = 1;
    int64_t cells = 1;     // characters of width 1 (caret notation)
    int64_t glyph = -1;    // or one character of this width
    if (byte == '\t') {
      cells = 0;
      char_row = screen.row;
      char_column = screen.column;
      screen.Tab();
    } else if (byte < 0x20 || byte == 0x7f) {
      cells = 2;
    } else if (byte < 0x80) {
      glyph = 1;
    } else if (!utf8_echo) {
      cells = byte <= 0x9f ? 4 : 1;
    } else {
      int32_t point = point_cp1252(byte);
      if (shown_utf8) taken = utf8_car(text.data() + i, end - i, &point);
      if (taken == 0) taken = 1;
      int columns = largeur_point(point);
      if (columns < 0) {
        cells = 4;
      } else {
        glyph = columns;
      }
    }
    if (glyph >= 0) {
      screen.Put(glyph, &char_row, &char_column);
    } else if (cells > 0) {
      screen.Put(1, &char_row, &char_column);
      for (int64_t k = 1; k < cells; ++k) {
        int64_t r, c;
        screen.Put(1, &r, &c);
      }
    }
    if (i <= at && at < i + taken) {
      row = char_row;
      column = char_column;
    }
    i += taken;
  }
  if (at >= end) {
    row = screen.row;
    column = screen.column;
  }
  return row == screen.row && column < width ? column : -1;
}

// What the loop knows of the line under way.
struct LineSoFar {
  bool started = false;    // its first pieces were read
  size_t shown = 0;        // bytes already echoed in parts
  int64_t clusters = 0;    // clusters of the second file's parts
  bool by_cluster = true;  // every part of the second file shown as UTF-8
};

/* Reads on to the end of a line, or until it holds kLongestHeld bytes and
   does not end in a CR (whose LF would make a line end). True when the line
   is whole: it ends in a line end, or its file ended (a read error ends it
   too: the difference found stands). */
bool read_rest(LineReader& reader, std::string& line) {
  while (line.empty() || line.back() != '\n') {
    if (line.size() > kLongestHeld && line.back() != '\r') return false;
    const char* piece = nullptr;
    ssize_t length = reader.Next(&piece);
    if (length <= 0) return true;
    line.append(piece, static_cast<size_t>(length));
  }
  return true;
}

// How a whole line ends, and the length of its text before that.
struct Ending {
  LineEnd end;
  size_t text;
};

Ending ending_of(const std::string& line) {
  size_t n = line.size();
  if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') return {LineEnd::kCrLf, n - 2};
  if (n >= 1 && line[n - 1] == '\n') return {LineEnd::kLf, n - 1};
  return {LineEnd::kNone, n};
}

}  // namespace

/* One round: read a piece of each file; when both have ended the files are
   identical. A line is counted when its first pieces are read, so a line
   of many pieces counts once. Pieces are compared whole, with their line
   ends and any NUL bytes. */
Comparison compare_files(LineReader& first, LineReader& second, EchoBuffer& echo, int width) {
  const bool utf8 = echo.utf8();
  int64_t lines = 0;
  LineSoFar line;
  std::string held;  // the line under way, the same in both files, not yet echoed
  for (;;) {
    const char* piece_a = nullptr;
    const char* piece_b = nullptr;
    ssize_t length_a = first.Next(&piece_a);
    if (length_a < 0) return Comparison::ReadError(lines, 0);
    ssize_t length_b = second.Next(&piece_b);
    if (length_b < 0) return Comparison::ReadError(lines, 1);
    const size_t na = static_cast<size_t>(length_a), nb = static_cast<size_t>(length_b);
    if (na == 0 && nb == 0) {
      // A last line without line end, alike in both, ends here.
      if (!held.empty()) {
        show(echo, held.data(), held.size());
        show(echo, held.data(), held.size());
      }
      return Comparison::Identical(lines);
    }
    bool same = na == nb && memcmp(piece_a, piece_b, na) == 0;
    const bool line_begins = !line.started;
    if (line_begins) {
      ++lines;
      // The common case: a line of one piece, alike in both files.
      const char* ahead = nullptr;
      if (same && (piece_a[na - 1] == '\n' ||
                   (first.Ahead(&ahead) == 0 && second.Ahead(&ahead) == 0))) {
        if (!utf8 || !has_high_byte(piece_a, na)) {
          echo.Put(piece_a, na);
          echo.Put(piece_b, nb);
        } else {
          show(echo, piece_a, na);
          show(echo, piece_b, nb);
        }
        continue;
      }
      line.started = true;
    }
    if (same) {
      held.append(piece_a, na);
      if (piece_a[na - 1] == '\n') {
        show(echo, held.data(), held.size());
        show(echo, held.data(), held.size());
        held.clear();
        line = LineSoFar();
      } else if (held.size() > kLongestHeld) {
        size_t part = part_length(held);
        show(echo, held.data(), part);
        echo.Put("\n", 1);
        bool shown_utf8 = show(echo, held.data(), part);
        echo.Put("\n", 1);
        if (utf8) {
          line.by_cluster = line.by_cluster && shown_utf8;
          if (line.by_cluster) line.clusters += clusters_in(held.data(), part);
        }
        line.shown += part;
        held.erase(0, part);
      }
      continue;
    }

    // The pieces differ: each file's line is read on and echoed, and the
    // difference found in them.
    std::string line_a = held, line_b = held;
    line_a.append(piece_a, na);
    line_b.append(piece_b, nb);
    bool whole_a = na == 0 || read_rest(first, line_a);
    bool whole_b = nb == 0 || read_rest(second, line_b);
    bool shown_a = !line_a.empty() && show(echo, line_a.data(), line_a.size());
    bool b_begins_row = line_a.empty() || line_a.back() == '\n' || !whole_a;
    if (!whole_a) echo.Put("\n", 1);
    bool shown_b = !line_b.empty() && show(echo, line_b.data(), line_b.size());
    bool ends_line;
    if (!line_b.empty()) {
      ends_line = line_b.back() == '\n';
    } else {
      ends_line = !whole_a || line_a.back() == '\n';
    }
    Comparison result = Comparison::Different(lines, ends_line);
    Difference& out = result.difference;
    if (line_begins && (na == 0 || nb == 0)) {
      out.kind = na == 0 ? Difference::kFirstEnded : Difference::kSecondEnded;
      return result;
    }
    Ending ea = ending_of(line_a), eb = ending_of(line_b);
    if (whole_a && whole_b && ea.text == eb.text && memcmp(line_a.data(), line_b.data(), ea.text) == 0) {
      out.kind = Difference::kLineEnd;
      out.first_end = ea.end;
      out.second_end = eb.end;
      return result;
    }
    size_t common = line_a.size() < line_b.size() ? line_a.size() : line_b.size();
    size_t at = held.size();
    while (at < common && line_a[at] == line_b[at]) ++at;
    out.kind = Difference::kColumn;
    size_t start = at;
    if (utf8 && shown_b) {
      start = cluster_start(line_b, at);
      if (shown_a) {
        size_t start_a = cluster_start(line_a, at);
        if (start_a < start) start = start_a;
      }
    }
    if (utf8 && shown_b && line.by_cluster) {
      out.column = line.clusters + clusters_in(line_b.data(), start) + 1;
    } else {
      out.column = static_cast<int64_t>(line.shown + at) + 1;
    }
    if (b_begins_row && width > 0) out.indent = indent_of(line_b, start, utf8, shown_b, width);
    return result;
  }
}

std::string marker_line(const Difference& difference, int width) {
  switch (difference.kind) {
    case Difference::kColumn: {
      std::string column = "colonne " + std::to_string(difference.column);
      int64_t indent = difference.indent;
      int64_t length = static_cast<int64_t>(column.size());
      if (indent >= 0 && indent < width) {
        if (indent + 2 + length <= width) {
          return std::string(static_cast<size_t>(indent), ' ') + "^ " + column + "\n";
        }
        if (indent >= length + 1) {
          return std::string(static_cast<size_t>(indent - length - 1), ' ') + column + " ^\n";
        }
      }
      return column + "\n";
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
