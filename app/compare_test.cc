// The comparison loop on files in memory: outcomes, line counts, the echo
// and the marker line.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/compare.h"
#include "gtest/gtest.h"
#include "testing/child_process.h"

namespace tavorin {

// An outcome by its name in a failure message.
void PrintTo(Comparison::Outcome outcome, std::ostream* os) {
  switch (outcome) {
    case Comparison::kIdentical: *os << "kIdentical"; return;
    case Comparison::kDifferent: *os << "kDifferent"; return;
    case Comparison::kReadError: *os << "kReadError"; return;
  }
  *os << "outcome " << static_cast<int>(outcome);
}

}  // namespace tavorin

namespace {

using tavorin::Comparison;
using tavorin::EchoBuffer;
using tavorin::LineReader;
using tavorin::testing::MemoryFile;
using tavorin::testing::ReadAll;

std::vector<std::string> pieces_of(const std::string& content) {
  int fd = MemoryFile(content);
  auto reader = std::make_unique<LineReader>(fd);
  std::vector<std::string> pieces;
  const char* piece = nullptr;
  for (ssize_t n; (n = reader->Next(&piece)) > 0;) pieces.emplace_back(piece, static_cast<size_t>(n));
  close(fd);
  return pieces;
}

TEST(LineReader, CutsLinesIntoPiecesOfAtMost254Bytes) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(Pieces({}), pieces_of(""));
  EXPECT_EQ(Pieces({"a\n", "b"}), pieces_of("a\nb"));
  EXPECT_EQ(Pieces({"\n", "\n"}), pieces_of("\n\n"));
  EXPECT_EQ(Pieces({std::string(254, 'x'), std::string(46, 'x') + "\n"}),
            pieces_of(std::string(300, 'x') + "\n"));
  EXPECT_EQ(Pieces({std::string(254, 'y'), "\n"}), pieces_of(std::string(254, 'y') + "\n"));
  EXPECT_EQ(Pieces({std::string(253, 'z') + "\n"}), pieces_of(std::string(253, 'z') + "\n"));
  EXPECT_EQ(Pieces({std::string("a\0b\n", 4)}), pieces_of(std::string("a\0b\n", 4)));
}

TEST(LineReader, ReadsAcrossItsBufferBoundary) {
  // Lines of 7 bytes never align with the 128 KiB buffer: every piece must
  // still come out whole.
  std::string content;
  for (int i = 0; i < 50000; ++i) content += std::to_string(100000 + i) + "\n";
  std::vector<std::string> pieces = pieces_of(content);
  ASSERT_EQ(50000u, pieces.size());
  EXPECT_EQ("100000\n", pieces.front());
  EXPECT_EQ("118724\n", pieces[18724]);
  EXPECT_EQ("149999\n", pieces.back());
}

// A pipe or terminal gives what has been written so far: every read may
// stop short of a line end, or of a whole piece. The writer sends the text a
// few bytes at a time into a packet socket, where each read returns exactly
// one packet, so every read the reader makes is short. The pieces must be
// those of the same text read from a file.
TEST(LineReader, ReadsShortReadsIntoTheSamePieces) {
  std::string content = "a\n" + std::string(300, 'x') + "\n" + std::string(254, 'y') + "\n\n" +
                        std::string(253, 'z') + "\nlast";
  int ends[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends));
  std::thread writer([&] {
    size_t sizes[] = {1, 3, 2, 5};
    for (size_t at = 0, i = 0; at < content.size(); ++i) {
      size_t n = std::min(sizes[i % 4], content.size() - at);
      if (send(ends[1], content.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
      at += n;
    }
    close(ends[1]);
  });
  auto reader = std::make_unique<LineReader>(ends[0]);
  std::vector<std::string> pieces;
  const char* piece = nullptr;
  ssize_t n;
  while ((n = reader->Next(&piece)) > 0) pieces.emplace_back(piece, static_cast<size_t>(n));
  close(ends[0]);  // a writer still blocked (the reader stopped early) now fails
  writer.join();
  EXPECT_EQ(0, n);
  EXPECT_EQ(pieces_of(content), pieces);
}

TEST(LineReader, ReportsAReadError) {
  // Reading this process's memory at offset 0 fails with EIO.
  int fd = open("/proc/self/mem", O_RDONLY);
  ASSERT_GE(fd, 0);
  auto reader = std::make_unique<LineReader>(fd);
  const char* piece = nullptr;
  EXPECT_EQ(-1, reader->Next(&piece));
  close(fd);
}

struct Outcome {
  Comparison::Outcome outcome = Comparison::kIdentical;
  long long lines = 0;
  std::string echo;
  std::string marker;  // on a terminal 80 columns wide
  bool echo_ends_line = true;
};

Outcome compare(const std::string& first, const std::string& second, bool utf8) {
  int a = MemoryFile(first);
  int b = MemoryFile(second);
  int out = MemoryFile({});
  auto first_reader = std::make_unique<LineReader>(a);
  auto second_reader = std::make_unique<LineReader>(b);
  auto echo = std::make_unique<EchoBuffer>(out, utf8);
  Comparison result = tavorin::compare_files(*first_reader, *second_reader, *echo);
  echo->Flush();
  Outcome outcome;
  outcome.outcome = result.outcome;
  outcome.lines = static_cast<long long>(result.lines);
  outcome.echo = ReadAll(out);
  if (result.outcome == Comparison::kDifferent) {
    outcome.marker = tavorin::marker_line(result.difference, 80);
  }
  outcome.echo_ends_line = result.echo_ends_line;
  close(a);
  close(b);
  close(out);
  return outcome;
}

TEST(CompareFiles, StopsAtTheFirstDifferenceAndEchoesBothFiles) {
  const std::string long_line = std::string(300, 'L') + "\n";
  struct Case {
    const char* why;
    std::string first;
    std::string second;
    Comparison::Outcome outcome;
    long long lines;
    std::string echo;
  } cases[] = {
      {"two empty files", "", "", Comparison::kIdentical, 0, ""},
      {"identical", "a\nb\n", "a\nb\n", Comparison::kIdentical, 2, "a\na\nb\nb\n"},
      {"second longer", "a\nb\n", "a\nb\nc\n", Comparison::kDifferent, 3, "a\na\nb\nb\nc\n"},
      {"first longer", "a\nb\nc\n", "a\nb\n", Comparison::kDifferent, 3, "a\na\nb\nb\nc\n"},
      {"extra line equal to the last", "a\nb\n", "a\nb\nb\n", Comparison::kDifferent, 3,
       "a\na\nb\nb\nb\n"},
      {"empty against one line", "", "x\n", Comparison::kDifferent, 1, "x\n"},
      {"first lines differ", "a\nsame\n", "b\nsame\n", Comparison::kDifferent, 1, "a\nb\n"},
      {"last line without line end", "a\nz", "a\nz\n", Comparison::kDifferent, 2,
       "a\na\nzz\n"},
      {"carriage return", "a\r\n", "a\n", Comparison::kDifferent, 1, "a\r\na\n"},
      {"a 300-character line is one line, echoed whole", long_line, long_line,
       Comparison::kIdentical, 1, long_line + long_line},
      {"percent signs", "%s %d %n\n", "%s %d %n\n", Comparison::kIdentical, 1,
       "%s %d %n\n%s %d %n\n"},
      {"bytes after a NUL count", std::string("a\0b\n", 4), std::string("a\0c\n", 4),
       Comparison::kDifferent, 1, "a^@b\na^@c\n"},
      {"NUL bytes alike", std::string("a\0b\n", 4), std::string("a\0b\n", 4),
       Comparison::kIdentical, 1, "a^@b\na^@b\n"},
      {"a NUL against a shorter line", std::string("a\0\n", 3), "a\n", Comparison::kDifferent, 1,
       "a^@\na\n"},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      Outcome got = compare(c.first, c.second, utf8);
      EXPECT_EQ(c.outcome, got.outcome) << c.why;
      EXPECT_EQ(c.lines, got.lines) << c.why;
      EXPECT_EQ(c.echo, got.echo) << c.why << (utf8 ? " (UTF-8)" : " (Latin-1)");
    }
  }
}

std::string caret(size_t indent, int column) {
  return std::string(indent, ' ') + "^ colonne " + std::to_string(column) + "\n";
}
std::string alone(int column) { return "colonne " + std::to_string(column) + "\n"; }
// The text before the caret, when it does not fit after it.
std::string before(size_t indent, int column) {
  std::string text = "colonne " + std::to_string(column);
  return std::string(indent - text.size() - 1, ' ') + text + " ^\n";
}

// One row a pair of files that differ: the line the verdict names and the
// marker line on a Latin-1 and on a UTF-8 terminal 80 columns wide.
TEST(CompareFiles, MarksWhereAndWhyTheLinesDiffer) {
  const std::string x253(253, 'x'), x254(254, 'x'), x300(300, 'x');
  const std::string e_utf8 = "\xc3\xa9";  // é in UTF-8
  const std::string line_end = "fin de ligne diff\xe9rente: ";
  struct Case {
    const char* why;
    std::string first;
    std::string second;
    long long line;
    std::string latin1;
    std::string utf8;
  } cases[] = {
      {"first character", "x\n", "y\n", 1, caret(0, 1), caret(0, 1)},
      {"ASCII", "un\nabc\n", "un\nabd\n", 2, caret(2, 3), caret(2, 3)},
      {"a trailing space", "mot\n", "mot \n", 1, caret(3, 4), caret(3, 4)},
      {"a tab for spaces", "a  b\n", "a\tb\n", 1, caret(1, 2), caret(1, 2)},
      {"after a tab", "a\tbc\n", "a\tbd\n", 1, caret(9, 4), caret(9, 4)},
      {"a tab at column 7", "abcdefg\tX\n", "abcdefg\tY\n", 1, caret(8, 9), caret(8, 9)},
      {"after an escape sequence", "\x1b[1mX\n", "\x1b[1mY\n", 1, caret(5, 5), caret(5, 5)},
      {"after NUL and DEL", std::string("a\0\x7f" "b\n", 5), std::string("a\0\x7f" "c\n", 5), 1,
       caret(5, 4), caret(5, 4)},
      {"after a lone CR", "a\rb\n", "a\rc\n", 1, caret(3, 3), caret(3, 3)},
      {"after a C1 byte (Windows-1252 on UTF-8)", "\x85x\n", "\x85y\n", 1, caret(4, 2),
       caret(1, 2)},
      {"after a C1 character", "\xc2\x85x\n", "\xc2\x85y\n", 1, caret(5, 3), caret(4, 2)},
      {"after UTF-8 letters", e_utf8 + "t" + e_utf8 + " x\n", e_utf8 + "t" + e_utf8 + " y\n", 1,
       caret(6, 7), caret(4, 5)},
      {"a UTF-8 character whose second byte differs", "\xc3\xa9\n", "\xc3\xa8\n", 1, caret(1, 2),
       caret(0, 1)},
      {"after Latin-1 letters", "\xe9t\xe9 x\n", "\xe9t\xe9 y\n", 1, caret(4, 5), caret(4, 5)},
      {"a Latin-1 line against UTF-8", "\xe9t\xe9\n", e_utf8 + "t" + e_utf8 + "\n", 1,
       caret(0, 1), caret(0, 1)},
      {"CR LF against LF", "a\r\n", "a\n", 1, line_end + "CR LF / LF\n",
       line_end + "CR LF / LF\n"},
      {"LF against none", "a\nb\n", "a\nb", 2, line_end + "LF / aucune\n",
       line_end + "LF / aucune\n"},
      {"none against CR LF", "b", "b\r\n", 1, line_end + "aucune / CR LF\n",
       line_end + "aucune / CR LF\n"},
      {"empty lines, CR LF against LF", "\r\n", "\n", 1, line_end + "CR LF / LF\n",
       line_end + "CR LF / LF\n"},
      // On UTF-8 the first line's CR LF is one character, its line end.
      {"a CR kept before a line end", "a\r\n", "a\r", 1, caret(3, 3), caret(1, 2)},
      {"the first file ended", "a\n", "a\nb\n", 2, "fin du premier fichier\n",
       "fin du premier fichier\n"},
      {"the second file ended", "a\nb\n", "a\n", 2, "fin du deuxi\xe8me fichier\n",
       "fin du deuxi\xe8me fichier\n"},
      {"an empty file", "", "\n", 1, "fin du premier fichier\n", "fin du premier fichier\n"},
      // The first file's line had no line end: the second did not begin a
      // screen line.
      {"last lines without line ends", "x", "y", 1, alone(1), alone(1)},
      {"last line without line end, second longer", "a\nab", "a\nac\n", 2, alone(2), alone(2)},
      // Lines of more than 254 bytes are shown whole: true line numbers, and
      // the caret wherever the character is on the second line's last row.
      {"in a long line's second piece", x300 + "1\n", x300 + "2\n", 1, caret(60, 301),
       caret(60, 301)},
      {"in a long line's first piece", "ab" + x300 + "\n", "ac" + x300 + "\n", 1, alone(2),
       alone(2)},
      {"after a long line", x300 + "\nab\n", x300 + "\nac\n", 2, caret(1, 2), caret(1, 2)},
      {"after two long lines", x300 + "\n" + x300 + "\nab\n", x300 + "\n" + x300 + "\nac\n", 3,
       caret(1, 2), caret(1, 2)},
      {"a long line against a shorter one", x300 + "\n", x254, 1, caret(14, 255),
       caret(14, 255)},
      {"254 bytes and LF against 254 bytes", x254 + "\n", x254, 1, line_end + "LF / aucune\n",
       line_end + "LF / aucune\n"},
      {"CR LF cut between pieces", x253 + "\r\n", x253 + "\n", 1, line_end + "CR LF / LF\n",
       line_end + "CR LF / LF\n"},
      {"a CR ending a piece, text after", x253 + "\ra\n", x253 + "\rb\n", 1, caret(15, 255),
       caret(15, 255)},
      {"a UTF-8 character cut between pieces", x253 + e_utf8 + "a\n", x253 + e_utf8 + "b\n", 1,
       caret(15, 256), caret(14, 255)},
      {"a cut UTF-8 character that differs", x253 + "\xc3\xa9\n", x253 + "\xc3\xa8\n", 1,
       caret(14, 255), caret(13, 254)},
      // Near the right margin the text goes before the caret; a character
      // that wraps is marked on the row it went to; a tab stops at the
      // last column.
      {"column 79", std::string(79, 'w') + "a\n", std::string(79, 'w') + "b\n", 1,
       before(79, 80), before(79, 80)},
      {"column 80", std::string(80, 'w') + "a\n", std::string(80, 'w') + "b\n", 1,
       caret(0, 81), caret(0, 81)},
      {"on a row above the last", "a" + x300 + "\n", "b" + x300 + "\n", 1, alone(1), alone(1)},
      {"tabs past the width", std::string(10, '\t') + "a\n", std::string(10, '\t') + "b\n", 1,
       before(79, 11), before(79, 11)},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      std::string why = std::string(c.why) + (utf8 ? " (UTF-8)" : " (Latin-1)");
      Outcome got = compare(c.first, c.second, utf8);
      EXPECT_EQ(Comparison::kDifferent, got.outcome) << why;
      EXPECT_EQ(c.line, got.lines) << why;
      EXPECT_EQ(utf8 ? c.utf8 : c.latin1, got.marker) << why;
      bool ends_line = !got.echo.empty() && got.echo.back() == '\n';
      EXPECT_EQ(ends_line, got.echo_ends_line) << why;
    }
  }
}

// Characters by the columns a terminal gives them: on UTF-8, the column
// counts grapheme clusters and the caret stands under the cluster's first
// screen column (wide characters two, combining and zero-width ones none);
// on Latin-1 a byte is a character and a C1 byte takes four columns.
TEST(CompareFiles, MarksCharactersByTheirWidth) {
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // three wide
  const std::string sun = "\xe6\x97\xa5", moon = "\xe6\x9c\x88";
  const std::string smile = "\xf0\x9f\x98\x80";
  const std::string acute = "e\xcc\x81", grave = "e\xcc\x80";  // combining marks
  const std::string family =
      "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
  std::string suns;
  for (int i = 0; i < 40; ++i) suns += sun;
  const std::string w79(79, 'w');
  struct Case {
    const char* why;
    std::string first;
    std::string second;
    std::string latin1;
    std::string utf8;
  } cases[] = {
      {"after CJK", cjk + "X\n", cjk + "Y\n", caret(18, 10), caret(6, 4)},
      {"after emoji", smile + smile + "X\n", smile + smile + "Y\n", caret(26, 9), caret(4, 3)},
      {"after combining marks", acute + acute + "X\n", acute + acute + "Y\n", caret(12, 7),
       caret(2, 3)},
      {"inside a cluster", acute + "X\n", grave + "X\n", caret(2, 3), caret(0, 1)},
      {"a mark added to a letter", "eX\n", acute + "X\n", caret(1, 2), caret(0, 1)},
      {"after a zero-width space", "a\xe2\x80\x8b" "bX\n", "a\xe2\x80\x8b" "bY\n",
       caret(11, 6), caret(2, 4)},
      {"a tab after a wide character", sun + "\tX\n", sun + "\tY\n", caret(8, 5), caret(8, 3)},
      {"a family of emoji is one cluster", family + "X\n", family + "Y\n", caret(48, 19),
       caret(6, 2)},
      {"Windows-1252", "l\x92" "exemple X\n", "l\x92" "exemple Y\n", caret(13, 11),
       caret(10, 11)},
      {"a byte Windows-1252 leaves undefined", "\x81X\n", "\x81Y\n", caret(4, 2), caret(4, 2)},
      {"a wide character wrapped at the margin", w79 + sun + "X\n", w79 + sun + "Y\n",
       caret(5, 83), caret(2, 81)},
      {"forty wide characters fill a row", suns + "X\n", suns + "Y\n", caret(0, 121),
       caret(0, 41)},
      {"a wide character on the row above", suns + "X\n", moon + suns.substr(3) + "X\n",
       alone(2), alone(1)},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      std::string why = std::string(c.why) + (utf8 ? " (UTF-8)" : " (Latin-1)");
      Outcome got = compare(c.first, c.second, utf8);
      EXPECT_EQ(Comparison::kDifferent, got.outcome) << why;
      EXPECT_EQ(utf8 ? c.utf8 : c.latin1, got.marker) << why;
    }
  }
}

TEST(CompareFiles, TheMarkerFollowsTheTerminalsWidth) {
  tavorin::Difference d;
  d.kind = tavorin::Difference::kColumn;
  d.column = 12;
  struct Case {
    int64_t indent;
    int width;
    std::string marker;
  } cases[] = {
      {99, 80, alone(12)},   {99, 99, alone(12)},       {99, 100, before(99, 12)},
      {99, 110, before(99, 12)}, {99, 111, caret(99, 12)}, {0, 12, caret(0, 12)},
      {0, 11, alone(12)},    {11, 12, before(11, 12)},  {10, 12, alone(12)},
      {-1, 1000, alone(12)},
  };
  for (const Case& c : cases) {
    d.indent = c.indent;
    EXPECT_EQ(c.marker, tavorin::marker_line(d, c.width)) << c.indent << " " << c.width;
  }
}

// On a UTF-8 terminal a line that is not valid UTF-8 is shown as the
// Latin-1 text it is, a valid one as it is, and a character cut between
// two pieces whole. On a Latin-1 terminal the bytes go as they are.
TEST(CompareFiles, ShowsEachLineInTheTerminalsCharset) {
  const std::string x253(253, 'x');
  struct Case {
    const char* why;
    std::string line;  // in both files
    std::string latin1;
    std::string utf8;
  } cases[] = {
      {"Latin-1", "r\xe9sum\xe9\n", "r\xe9sum\xe9\n", "r\xc3\xa9sum\xc3\xa9\n"},
      {"UTF-8", "r\xc3\xa9sum\xc3\xa9\n", "r\xc3\xa9sum\xc3\xa9\n", "r\xc3\xa9sum\xc3\xa9\n"},
      {"Windows-1252", "l\x92" "exemple, \x9c" "uvre \x85 \x80\n",
       "lM-^Rexemple, M-^\\uvre M-^E M-^@\n",
       "l\xe2\x80\x99" "exemple, \xc5\x93uvre \xe2\x80\xa6 \xe2\x82\xac\n"},
      {"the bytes Windows-1252 leaves undefined", "\x81\x8d\x8f\x90\x9d\xa0\xff\n",
       "M-^AM-^MM-^OM-^PM-^]\xa0\xff\n", "M-^AM-^MM-^OM-^PM-^]\xc2\xa0\xc3\xbf\n"},
      {"a stray 8-bit CSI", "a\x9b" "2J\n", "aM-^[2J\n", "a\xe2\x80\xba" "2J\n"},
      {"UTF-8 and Latin-1 in one line", "\xc3\xa9 \xe9\n", "\xc3\xa9 \xe9\n",
       "\xc3\x83\xc2\xa9 \xc3\xa9\n"},
      {"a UTF-8 C1 control", "\xc2\x9b" "2J\n", "\xc2M-^[2J\n", "M-^[2J\n"},
  };
  for (const Case& c : cases) {
    Outcome latin1 = compare(c.line, c.line, false);
    EXPECT_EQ(c.latin1 + c.latin1, latin1.echo) << c.why;
    Outcome utf8 = compare(c.line, c.line, true);
    EXPECT_EQ(c.utf8 + c.utf8, utf8.echo) << c.why;
  }
  // A line of several pieces is judged whole: a character cut between two
  // pieces is UTF-8, a byte that nothing continues makes the line
  // Windows-1252, wherever it stands.
  const std::string cut = x253 + "\xc3\xa9" "a\n";
  EXPECT_EQ(cut + cut, compare(cut, cut, true).echo);
  EXPECT_EQ(cut + cut, compare(cut, cut, false).echo);
  const std::string cut4 = x253 + "\xf0\x9f\x98\x80\n";
  EXPECT_EQ(cut4 + cut4, compare(cut4, cut4, true).echo);
  const std::string broken = x253 + "\xc3" "a\n";
  EXPECT_EQ(x253 + "\xc3\x83" "a\n" + x253 + "\xc3\x83" "a\n", compare(broken, broken, true).echo);
  const std::string x300(300, 'x');
  const std::string late = "\xc3\xa9" + x300 + "\xe9\n";
  EXPECT_EQ("\xc3\x83\xc2\xa9" + x300 + "\xc3\xa9\n", compare(late, "", true).echo);
}

// The parts an echo shows of a line alike in both files, each part shown
// twice (first file, second file); empty when the echo is not that.
std::vector<std::string> parts_shown(const std::string& echo) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < echo.size();) {
    size_t end = echo.find('\n', at);
    end = end == std::string::npos ? echo.size() : end + 1;
    rows.push_back(echo.substr(at, end - at));
    at = end;
  }
  std::vector<std::string> parts;
  for (size_t i = 0; i + 1 < rows.size(); i += 2) {
    if (rows[i] != rows[i + 1]) return {};
    parts.push_back(rows[i]);
  }
  if (rows.size() % 2 != 0) return {};
  return parts;
}

// A line is echoed whole up to 64 KiB, whatever the pieces it is read in;
// a longer one in parts of at least 64 KiB, each file's part ending a screen
// line. Nothing is lost or doubled, and a CR LF cut between two pieces, or
// between two parts, is a line end (never ^M).
TEST(CompareFiles, EchoesLongLinesWholeOrInParts) {
  const size_t kBound = tavorin::kLongestLineShown;
  // 259 pieces of 254 bytes are the first to pass the bound: with 65785
  // bytes before it, a CR LF's CR ends the bytes held when a part is cut.
  // With 253, 507 or 761 bytes before it, a CR LF's CR ends a piece.
  for (size_t length : std::vector<size_t>{253, 254, 255, 507, 508, 509, 761, 4000, kBound - 1,
                                          kBound, kBound + 1, 259 * 254 - 1, kBound + 300,
                                          70000}) {
    for (const char* end : {"\n", "\r\n"}) {
      for (bool utf8 : {false, true}) {
        std::string why = std::to_string(length) + (end[1] ? " CR LF" : " LF") +
                          (utf8 ? " (UTF-8)" : " (Latin-1)");
        std::string line = std::string(length, 'x') + end;
        Outcome same = compare(line + "fin\n", line + "fin\n", utf8);
        EXPECT_EQ(Comparison::kIdentical, same.outcome) << why;
        EXPECT_EQ(2, same.lines) << why;
        ASSERT_GE(same.echo.size(), 8u) << why;
        EXPECT_EQ("fin\nfin\n", same.echo.substr(same.echo.size() - 8)) << why;
        std::vector<std::string> parts = parts_shown(same.echo.substr(0, same.echo.size() - 8));
        ASSERT_FALSE(parts.empty()) << why;
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
          bool last = i + 1 == parts.size();
          joined += last ? parts[i] : parts[i].substr(0, parts[i].size() - 1);
          if (!last) {
            EXPECT_GE(parts[i].size(), kBound) << why;
          }
        }
        EXPECT_EQ(line, joined) << why;
        if (length <= kBound || length >= kBound + 300) {
          EXPECT_EQ(length <= kBound ? 1u : 2u, parts.size()) << why;
        }
        EXPECT_EQ(std::string::npos, same.echo.find("^M")) << why;

        Outcome ends = compare(line + "a\n", std::string(length, 'x') + "\n", utf8);
        EXPECT_EQ(end[1] ? "fin de ligne diff\xe9rente: CR LF / LF\n" : "fin du deuxi\xe8me fichier\n",
                  ends.marker)
            << why;
        Outcome next = compare(line + "a\n", line + "b\n", utf8);
        EXPECT_EQ(2, next.lines) << why;
        EXPECT_EQ(caret(0, 1), next.marker) << why;
      }
    }
  }
  // A line that ends where a part was cut, against the same line going on:
  // a difference inside the line, past the part shown.
  const std::string part(259 * 254, 'x');
  Outcome cut = compare(part, part + "y\n", false);
  EXPECT_EQ(Comparison::kDifferent, cut.outcome);
  EXPECT_EQ(1, cut.lines);
  EXPECT_EQ(caret(0, 259 * 254 + 1), cut.marker);
  EXPECT_EQ(part + "\n" + part + "\ny\n", cut.echo);
  // A CR LF whose CR ends a piece, the lines around it differing: the echo
  // of each line is whole, with its own line end, and no ^M.
  const std::string y253(253, 'y');
  Outcome got = compare(y253 + "\r\nun\n", y253 + "\r\ndeux\n", true);
  EXPECT_EQ(y253 + "\r\n" + y253 + "\r\nun\ndeux\n", got.echo);
  EXPECT_EQ(caret(0, 1), got.marker);
}

// A line that differs is echoed up to its end, each file's whole line, so
// the differing part can be read in both.
TEST(CompareFiles, EchoesBothDifferingLinesWhole) {
  const std::string csv_a = "1;" + std::string(400, 'a') + ";fin\n";
  const std::string csv_b = "1;" + std::string(400, 'a') + ";FIN\n";
  Outcome got = compare(csv_a + "suite\n", csv_b + "suite\n", false);
  EXPECT_EQ(csv_a + csv_b, got.echo);
  EXPECT_EQ(caret(3, 404), got.marker);  // on the sixth row
  // The first file's long line ended without a line end: the second's
  // follows it, and the marker has no caret.
  const std::string long_a(300, 'a');
  got = compare(long_a, long_a + "b\n", false);
  EXPECT_EQ(long_a + long_a + "b\n", got.echo);
  EXPECT_EQ(alone(301), got.marker);
}

TEST(CompareFiles, ReportsWhichFileCouldNotBeRead) {
  int good = MemoryFile("a\nb\n");
  int bad = open("/proc/self/mem", O_RDONLY);
  ASSERT_GE(bad, 0);
  auto first = std::make_unique<LineReader>(good);
  auto second = std::make_unique<LineReader>(bad);
  auto echo = std::make_unique<EchoBuffer>(-1, true);
  Comparison result = tavorin::compare_files(*first, *second, *echo);
  EXPECT_EQ(Comparison::kReadError, result.outcome);
  EXPECT_EQ(1, result.failed_file);
  close(good);
  close(bad);
}

}  // namespace
