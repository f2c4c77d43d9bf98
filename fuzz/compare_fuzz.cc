// Fuzzes the comparison against a plain model that works on whole lines:
// the input is split into two files at its first 0xFF 0xFE pair (or in the
// middle), and for a Latin-1 and a UTF-8 terminal the outcome, line number,
// echo and marker line must match the model's (clusters and widths from
// utf8proc, the caret placed by playing the echo on an 80-column model
// terminal). The echo must never hold a control character the terminal
// would obey, and must be valid UTF-8 on a UTF-8 terminal.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <utf8proc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/compare.h"
#include "testing/memory_file.h"

namespace {

using tavorin::testing::MemoryFile;
using tavorin::testing::ReadAll;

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

// Windows-1252 from 0x80 to 0x9F; 0 where it defines nothing.
const uint32_t kWindows1252[32] = {
    0x20ac, 0,      0x201a, 0x192,  0x201e, 0x2026, 0x2020, 0x2021, 0x2c6,  0x2030, 0x160,
    0x2039, 0x152,  0,      0x17d,  0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x2dc,  0x2122, 0x161,  0x203a, 0x153,  0,      0x17e,  0x178,
};

void put_utf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xc0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    *out += static_cast<char>(0xe0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

bool well_formed(const std::string& text);

// How a terminal is given one line, before the echo rule: as it is on
// Latin-1; on UTF-8 as it is when the line is UTF-8 (`as_utf8`), else each
// byte as the Windows-1252 character it stands for (an undefined one as the
// C1 control of its value). `given` judges the line itself.
std::string as_given(const std::string& line, bool utf8, bool as_utf8) {
  if (!utf8 || as_utf8) return line;
  std::string out;
  for (char c : line) {
    unsigned char b = static_cast<unsigned char>(c);
    uint32_t code = b >= 0x80 && b <= 0x9f && kWindows1252[b - 0x80] != 0 ? kWindows1252[b - 0x80]
                                                                          : b;
    put_utf8(code, &out);
  }
  return out;
}

std::string given(const std::string& line, bool utf8, bool* as_utf8) {
  *as_utf8 = utf8 && well_formed(line);
  return as_given(line, utf8, *as_utf8);
}

// The offsets at which the grapheme clusters of the UTF-8 `text` begin,
// then its length: utf8proc_map with UTF8PROC_CHARBOUND puts 0xFF before
// each cluster.
std::vector<size_t> cluster_starts(const std::string& text) {
  if (text.empty()) return {0};
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &mapped, UTF8PROC_CHARBOUND);
  if (n < 0) abort();
  std::vector<size_t> starts;
  size_t offset = 0;
  for (utf8proc_ssize_t i = 0; i < n; ++i) {
    if (mapped[i] == 0xff) {
      starts.push_back(offset);
    } else {
      ++offset;
    }
  }
  free(mapped);
  if (offset != text.size()) abort();
  starts.push_back(offset);
  return starts;
}

// A terminal kWidth columns wide, given text with no control but TAB:
// where its cursor is, the column kWidth meaning that the row is full.
struct Terminal {
  static constexpr long kWidth = 80;
  bool utf8;
  long row = 0;
  long column = 0;

  // The columns of the character at `i` and its length in bytes.
  long width_at(const std::string& text, size_t i, size_t* length) const {
    *length = 1;
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (!utf8 || b < 0x80) return 1;
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t n =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + i,
                         static_cast<utf8proc_ssize_t>(text.size() - i), &code);
    if (n <= 0) abort();
    *length = static_cast<size_t>(n);
    return utf8proc_get_property(code)->charwidth;
  }
  // Where the character of `text` at `i` would stand (past the text: the
  // cursor).
  void place(const std::string& text, size_t i, long* at_row, long* at_column) const {
    *at_row = row;
    *at_column = column;
    if (i >= text.size() || text[i] == '\t') return;
    size_t length;
    long width = width_at(text, i, &length);
    if (width > 0 && column + width > kWidth) {
      *at_row = row + 1;
      *at_column = 0;
    }
  }
  void write(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '\t') {
        if (column < kWidth) column = std::min((column / 8 + 1) * 8, kWidth - 1);
        ++i;
        continue;
      }
      size_t length;
      long width = width_at(text, i, &length);
      place(text, i, &row, &column);
      column += width;
      i += length;
    }
  }
};

struct ModelResult {
  bool identical = false;
  bool checked = true;  // false: a line too long for the model
  long long lines = 0;
  std::string echo;    // before the echo rule
  std::string marker;  // for a terminal 80 columns wide
};

// How a line ends, and its text before that.
const char* split(const std::string& line, std::string* text) {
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
}

// The comparison, line by line: equal lines each shown twice, then the
// differing lines each shown whole, the first file's first.
ModelResult model(const std::string& first, const std::string& second, bool utf8) {
  ModelResult r;
  std::vector<std::string> la = model_lines(first), lb = model_lines(second);
  for (const auto* lines : {&la, &lb}) {
    for (const std::string& line : *lines) r.checked = r.checked && line.size() <= 64 * 1024;
  }
  size_t i = 0;
  bool unused;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) {
    r.echo += given(la[i], utf8, &unused) + given(la[i], utf8, &unused);
    ++i;
  }
  if (i == la.size() && i == lb.size()) {
    r.identical = true;
    r.lines = static_cast<long long>(i);
    return r;
  }
  r.lines = static_cast<long long>(i) + 1;
  if (i == la.size() || i == lb.size()) {
    r.echo += given(i == la.size() ? lb[i] : la[i], utf8, &unused);
    r.marker = i == la.size() ? "fin du premier fichier\n" : "fin du deuxi\xe8me fichier\n";
    return r;
  }
  const std::string& a = la[i];
  const std::string& b = lb[i];
  bool a_utf8, b_utf8;
  r.echo += given(a, utf8, &a_utf8);
  r.echo += given(b, utf8, &b_utf8);
  std::string text_a, text_b;
  const char* end_a = split(a, &text_a);
  const char* end_b = split(b, &text_b);
  if (text_a == text_b) {
    r.marker = std::string("fin de ligne diff\xe9rente: ") + end_a + " / " + end_b + "\n";
    return r;
  }
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // The first byte of the cluster that holds `at` (a line end is none).
  size_t start = at;
  size_t column = at + 1;
  if (b_utf8) {
    auto cluster_of = [at](const std::string& text) {
      std::vector<size_t> starts = cluster_starts(text);
      size_t found = std::min(at, text.size());
      for (size_t k = 0; k + 1 < starts.size(); ++k) {
        if (starts[k] <= at && at < starts[k + 1]) found = starts[k];
      }
      return found;
    };
    start = cluster_of(text_b);
    if (a_utf8) start = std::min(start, cluster_of(text_a));
    std::vector<size_t> starts = cluster_starts(text_b);
    column = 1;
    for (size_t k = 0; k + 1 < starts.size(); ++k) column += starts[k] < start;
  }
  std::string text = "colonne " + std::to_string(column);
  r.marker = text + "\n";
  if (a.back() != '\n') return r;  // the second line did not begin a row
  // Play the second line's echo: up to the character, then on to its end.
  start = std::min(start, text_b.size());
  Terminal screen{utf8};
  screen.write(model_shown(as_given(text_b.substr(0, start), utf8, b_utf8), utf8));
  std::string rest = model_shown(as_given(text_b.substr(start), utf8, b_utf8), utf8);
  long row, indent;
  screen.place(rest, 0, &row, &indent);
  screen.write(rest);
  if (row != screen.row || indent >= Terminal::kWidth) return r;
  long length = static_cast<long>(text.size());
  if (indent + 2 + length <= Terminal::kWidth) {
    r.marker = std::string(static_cast<size_t>(indent), ' ') + "^ " + text + "\n";
  } else if (indent >= length + 1) {
    r.marker = std::string(static_cast<size_t>(indent - length - 1), ' ') + text + " ^\n";
  }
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
    tavorin::Comparison result = tavorin::compare_files(*ra, *rb, *sink, 80);
    sink->Flush();
    std::string written = ReadAll(out);
    close(fa);
    close(fb);
    close(out);

    if (!expected.checked) return 0;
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
