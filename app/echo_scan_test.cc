// Every scan of the echo (byte by byte, 16 and 32 bytes at a time) against
// the stated rule, at every position in a vector.
#include "app/echo_scan.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using tavorin::needs_care;

// A scan of p[0, n) for one charset, by one vector width.
struct Scan {
  const char* name;
  size_t (*run[2])(const unsigned char* p, size_t n);  // [0] Latin-1, [1] UTF-8.
};

// Every scan this build has that the processor can run.
std::vector<Scan> scans() {
  namespace scan = tavorin::echo_scan;
  std::vector<Scan> all = {{"byte by byte",
                            {scan::plain_run_by_byte<false>, scan::plain_run_by_byte<true>}}};
#if defined(__SSE2__)
  using Lanes16 = scan::Lanes<16>;
  all.push_back(
      {"16 bytes", {scan::plain_run_by<Lanes16, false>, scan::plain_run_by<Lanes16, true>}});
#endif
#if defined(TAVORIN_ECHO_AVX2)
  if (tavorin::kProcessorHasAvx2) {
    all.push_back({"32 bytes", {scan::plain_run_avx2_latin1, scan::plain_run_avx2_utf8}});
  }
#endif
  all.push_back({"the program's", {tavorin::plain_run<false>, tavorin::plain_run<true>}});
  return all;
}

size_t run(const Scan& scan, const std::string& text, size_t offset, bool utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
  return scan.run[utf8](p, text.size() - offset);
}

// The rule as the echo states it, byte by byte, in both charsets.
TEST(EchoScan, RuleMatchesTheStatedBytes) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    bool control = (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f;
    unsigned char b = static_cast<unsigned char>(byte);
    EXPECT_EQ(control || (byte >= 0x80 && byte <= 0x9f), needs_care(b, false)) << byte;
    EXPECT_EQ(control || byte == 0xc2, needs_care(b, true)) << byte;
  }
}

// Every byte value, in both charsets, by every scan, placed at every
// position of blocks whose lengths and starting addresses cover the
// stretches of four vectors, the single vectors and the bytes after them,
// up to the very end of the block: the scan stops on it exactly when the
// scalar rule says it needs care. The text around it is plain: of bytes
// that pass the quick test (letters) and of bytes that fail it without
// needing care (TAB, accented Latin-1 letters, UTF-8 continuation bytes),
// so that both the quick and the exact test are crossed.
TEST(EchoScan, StopsAtTheFirstByteNeedingCareWherever) {
  const std::string fillers[] = {"a", "\t\xe9\xa0", "Z\t\xc3\xa9"};
  const size_t lengths[] = {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};
  for (const Scan& scan : scans()) {
    for (bool utf8 : {false, true}) {
      for (const std::string& filler : fillers) {
        for (size_t length : lengths) {
          std::string plain;
          while (plain.size() < length + 16) plain += filler;
          for (size_t offset = 0; offset < 16; offset += 5) {
            std::string block = plain.substr(0, offset + length);
            ASSERT_EQ(length, run(scan, block, offset, utf8)) << scan.name << ", plain text";
            for (unsigned byte = 0; byte < 256; ++byte) {
              bool care = needs_care(static_cast<unsigned char>(byte), utf8);
              for (size_t at = 0; at < length; ++at) {
                std::string text = block;
                text[offset + at] = static_cast<char>(byte);
                ASSERT_EQ(care ? at : length, run(scan, text, offset, utf8))
                    << scan.name << ": byte " << byte << " at " << at << " of " << length
                    << ", offset " << offset << (utf8 ? ", UTF-8" : ", Latin-1");
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
