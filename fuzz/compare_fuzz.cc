// Fuzzes the comparison against a plain model of it: the input is split
// into two files at its first 0xFF 0xFE pair (or in the middle), both are
// compared for a Latin-1 and for a UTF-8 terminal, and the outcome, the line
// number, the echo and the marker line must match what the model computes.
// The model works on whole lines, where the comparison works on pieces.
// Whatever the files, the echo must hand the terminal no control character:
// nothing below 0x20 but TAB, LF and a CR directly before LF, no DEL, and no
// C1 control (0x80 to 0x9F on Latin-1, C2 80 to C2 9F on UTF-8); on a UTF-8
// terminal it must be valid UTF-8.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/compare.h"
#include "testing/locale.h"
#include "testing/memory_file.h"

namespace {

using tavorin::testing::MemoryFile;
using tavorin::testing::ReadAll;

// Pieces as the comparison sees them: up to 254 bytes, ending after "\n".
std::vector<std::string> model_pieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && end - at < 254) {
      if (text[end++] == '\n') break;
    }
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// The echo rule applied to the whole stream at once, byte by byte.
std::string model_shown(const std::string& text, bool utf8) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\r' && next == '\n') {
      shown += '\r';
    } else if (c == 0x7f) {
      shown += "^?";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      shown += {'^', static_cast<char>('@' + c)};
    } else if (!utf8 && c >= 0x80 && c <= 0x9f) {
      shown += {'M', '-', '^', static_cast<char>('@' + c - 0x80)};
    } else if (utf8 && c == 0xc2 && i + 1 < text.size() && next >= 0x80 && next <= 0x9f) {
      shown += {'M', '-', '^', static_cast<char>('@' + next - 0x80)};
      ++i;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Whether a terminal would take any byte of `text` as a control.
bool holds_control(const std::string& text, bool utf8) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < text.size() && next == '\n')) continue;
    if (c < 0x20 || c == 0x7f) return true;
    if (!utf8 && c >= 0x80 && c <= 0x9f) return true;
    if (utf8 && c == 0xc2 && i + 1 < text.size() && next >= 0x80 && next <= 0x9f) return true;
  }
  return false;
}

// Length of the UTF-8 character at `p`, `left` bytes there, or 0 when none
// starts there: decoded to its code point, which must be the shortest form's
// and a Unicode scalar value.
size_t model_character(const unsigned char* p, size_t left) {
  unsigned char lead = p[0];
  size_t n;
  uint32_t code;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) {
    n = 2, code = lead & 0x1fu;
  } else if ((lead & 0xf0) == 0xe0) {
    n = 3, code = lead & 0x0fu;
  } else if ((lead & 0xf8) == 0xf0) {
    n = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    code = code << 6 | (p[i] & 0x3fu);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The lines of a text, each with its line end; the last may have none.
std::vector<std::string> model_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// How a UTF-8 terminal is given one line: the line is decoded from its
// start into characters (a byte that starts none is one of its own), every
// piece of 254 bytes is widened to whole characters (a character cut by a
// piece's end goes with that piece), and a piece holding a byte that starts
// no character is given as Latin-1. Also says, per piece, whether it went
// as UTF-8.
std::vector<std::string> utf8_units(const std::string& line, std::vector<bool>* as_utf8) {
  std::vector<size_t> end_of(line.size() + 1, 0);  // end of the character at byte i
  std::vector<bool> bad(line.size(), false);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  for (size_t i = 0; i < line.size();) {
    size_t n = model_character(p + i, line.size() - i);
    if (n == 0) {
      bad[i] = true;
      n = 1;
    }
    for (size_t k = i; k < i + n; ++k) end_of[k] = i + n;
    i += n;
  }
  std::vector<std::string> units;
  for (size_t start = 0; start < line.size(); start += 254) {
    size_t end = std::min(start + 254, line.size());
    size_t from = start == 0 ? 0 : end_of[start - 1];
    size_t to = std::max(from, end_of[end - 1]);
    bool valid = true;
    for (size_t k = from; k < to; ++k) valid = valid && !bad[k];
    std::string unit = line.substr(from, to - from);
    units.push_back(valid ? unit : tavorin::testing::Utf8(unit));
    as_utf8->push_back(valid);
  }
  return units;
}

// Columns that `shown` takes on the screen (shown text holds no control but
// TAB, and a CR that the terminal takes as a line end).
size_t model_columns(const std::string& shown, bool utf8) {
  size_t columns = 0;
  for (char c : shown) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '\t') {
      columns = columns / 8 * 8 + 8;
    } else if (c != '\r' && !(utf8 && (b & 0xc0) == 0x80)) {
      ++columns;
    }
  }
  return columns;
}

struct ModelResult {
  bool identical = false;
  long long lines = 0;
  std::string echo;    // before the echo rule
  std::string marker;  // for a terminal 80 columns wide
};

// The comparison, line by line.
ModelResult model(const std::string& first, const std::string& second, bool utf8) {
  ModelResult r;
  std::vector<std::string> la = model_lines(first), lb = model_lines(second);
  size_t i = 0;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
  // The echo: every piece of the lines before, then the pieces of the
  // differing lines up to the first pair that differ.
  auto echo_of = [&](const std::string& line, std::vector<std::string>* out,
                     std::vector<bool>* ok) {
    if (utf8) {
      *out = utf8_units(line, ok);
    } else {
      *out = model_pieces(line);
      ok->assign(out->size(), false);
    }
  };
  for (size_t k = 0; k < i; ++k) {
    std::vector<std::string> units;
    std::vector<bool> ok;
    echo_of(la[k], &units, &ok);
    for (const std::string& unit : units) r.echo += unit + unit;
  }
  if (i == la.size() && i == lb.size()) {
    r.identical = true;
    r.lines = static_cast<long long>(i);
    return r;
  }
  r.lines = static_cast<long long>(i) + 1;
  if (i == la.size() || i == lb.size()) {
    const std::string& there = i == la.size() ? lb[i] : la[i];
    std::vector<std::string> units;
    std::vector<bool> ok;
    echo_of(there, &units, &ok);
    r.echo += units[0];
    r.marker = i == la.size() ? "fin du premier fichier\n" : "fin du deuxi\xe8me fichier\n";
    return r;
  }
  const std::string& a = la[i];
  const std::string& b = lb[i];
  std::vector<std::string> ua, ub;
  std::vector<bool> oka, okb;
  echo_of(a, &ua, &oka);
  echo_of(b, &ub, &okb);
  std::vector<std::string> pa = model_pieces(a), pb = model_pieces(b);
  size_t j = 0;
  while (j < pa.size() && j < pb.size() && pa[j] == pb[j]) ++j;
  for (size_t k = 0; k <= j; ++k) {
    if (k < ua.size()) r.echo += ua[k];
    if (k < ub.size()) r.echo += ub[k];
  }
  // Only the line ends differ?
  auto split = [](const std::string& line, std::string* text) {
    size_t n = line.size();
    if (n >= 2 && line.compare(n - 2, 2, "\r\n") == 0) {
      *text = line.substr(0, n - 2);
      return "CR LF";
    }
    if (n >= 1 && line[n - 1] == '\n') {
      *text = line.substr(0, n - 1);
      return "LF";
    }
    *text = line;
    return "aucune";
  };
  std::string text_a, text_b;
  const char* end_a = split(a, &text_a);
  const char* end_b = split(b, &text_b);
  if (text_a == text_b) {
    r.marker = std::string("fin de ligne diff\xe9rente: ") + end_a + " / " + end_b + "\n";
    return r;
  }
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  bool by_character = utf8;
  for (size_t k = 0; k <= j && k < okb.size(); ++k) by_character = by_character && okb[k];
  size_t column = at + 1;
  size_t start = at;
  if (by_character) {
    column = 0;
    for (size_t k = 0; k <= at && k < b.size(); ++k) {
      column += !continues(b[k]);
    }
    if (at >= b.size()) ++column;
    while (start > 0 && start < b.size() && continues(b[start])) {
      --start;
    }
  }
  std::string number = std::to_string(column);
  bool caret = j == 0 && a.size() <= 254 && a.back() == '\n';
  if (caret) {
    // The second line's text before the differing character, shown as the
    // echo shows it; a CR there is a line end's only before LF.
    std::string before = b.substr(0, start);
    bool cr_before_lf = start > 0 && b[start - 1] == '\r' && start < b.size() && b[start] == '\n';
    if (cr_before_lf) before.pop_back();
    if (utf8 && !okb[0]) before = tavorin::testing::Utf8(before);
    size_t indent = model_columns(model_shown(before, utf8), utf8);
    if (indent < 80) {
      r.marker = std::string(indent, ' ') + "^ colonne " + number + "\n";
      return r;
    }
  }
  r.marker = "colonne " + number + "\n";
  return r;
}

// Whether `text` is well-formed UTF-8.
bool well_formed(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t n = model_character(p + i, text.size() - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find("\xff\xfe");
  std::string first = split == std::string::npos ? input.substr(0, size / 2) : input.substr(0, split);
  std::string second = split == std::string::npos ? input.substr(size / 2) : input.substr(split + 2);

  for (bool utf8 : {false, true}) {
    ModelResult expected = model(first, second, utf8);
    int fa = MemoryFile(first), fb = MemoryFile(second), out = MemoryFile({});
    auto ra = std::make_unique<tavorin::LineReader>(fa);
    auto rb = std::make_unique<tavorin::LineReader>(fb);
    auto sink = std::make_unique<tavorin::EchoBuffer>(out, utf8);
    tavorin::Comparison result = tavorin::compare_files(*ra, *rb, *sink);
    sink->Flush();
    std::string written = ReadAll(out);
    close(fa);
    close(fb);
    close(out);

    bool outcome = expected.identical ? result.outcome == tavorin::Comparison::kIdentical
                                      : result.outcome == tavorin::Comparison::kDifferent;
    if (!outcome || result.lines != expected.lines) abort();
    if (written != model_shown(expected.echo, utf8)) abort();
    if (holds_control(written, utf8) || (utf8 && !well_formed(written))) abort();
    if (!expected.identical) {
      if (tavorin::marker_line(result.difference, 80) != expected.marker) abort();
      bool ends_line = !written.empty() && written.back() == '\n';
      if (result.echo_ends_line != ends_line) abort();
    }
  }
  return 0;
}
