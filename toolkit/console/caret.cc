// Caret notation for untrusted text: see caret_internal.h.
#include "toolkit/console/caret_internal.h"

namespace tavorin {

namespace {

bool c0_or_del(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7f; }

bool c1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9f; }

}  // namespace

/* Plain stretches are written whole. A control is written as "^" and the
   character 0x40 away from it (NUL ^@, ESC ^[, DEL ^?); a C1 control as "M-"
   and the caret form of the C0 control 0x80 below it. */
void put_caret(const char* text, FILE* out, bool utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* plain = p;
  for (; *p != '\0'; ++p) {
    size_t length;
    const char* prefix;
    unsigned char c0;
    if (c0_or_del(*p)) {
      length = 1, prefix = "", c0 = *p;
    } else if (!utf8 && c1(*p)) {
      length = 1, prefix = "M-", c0 = static_cast<unsigned char>(*p - 0x80);
    } else if (utf8 && *p == 0xc2 && c1(p[1])) {
      length = 2, prefix = "M-", c0 = static_cast<unsigned char>(p[1] - 0x80);
    } else {
      continue;
    }
    fwrite(plain, 1, static_cast<size_t>(p - plain), out);
    fputs(prefix, out);
    putc('^', out);
    putc(c0 ^ 0x40, out);
    p += length - 1;
    plain = p + 1;
  }
  fwrite(plain, 1, static_cast<size_t>(p - plain), out);
}

}  // namespace tavorin
