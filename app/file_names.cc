#include "app/file_names.h"

#include <string.h>

#include "app/fatal.h"
#include "toolkit/console/console.h"
#include "toolkit/unicode/unicode.h"

namespace tavorin {

/* One byte more than a name may have, so that a CR before the line end
   still fits and is dropped before the length is judged. The line is read
   to its end whatever its length. */
bool read_typed_name(char* name) {
  fflush(stdout);
  char line[kMaxTypedName + 2];
  size_t length = 0;
  size_t total = 0;
  int c;
  while ((c = getchar()) != EOF && c != '\n') {
    if (length < sizeof line - 1) line[length++] = static_cast<char>(c);
    ++total;
  }
  if (c == EOF && total == 0) return true;
  if (c == '\n' && total > 0 && total <= sizeof line - 1 && line[length - 1] == '\r') {
    --length;
    --total;
  }
  if (total > kMaxTypedName) return false;
  memcpy(name, line, length);
  name[length] = '\0';
  if (c == '\n') fpurge(stdin);
  return true;
}

static_assert(kMaxTypedName == 254, "the message below states the longest name");

void refuse_long_name() {
  putsacc("\n!!! Le nom du fichier est trop long : 254 caract\xe8res au plus");
  pause_then_fail();
}

namespace {

void put_caret(FILE* out, unsigned char control) {
  if (control == 0x7f) {
    fputs("^?", out);
  } else if (control >= 0x80) {
    fprintf(out, "M-^%c", '@' + (control - 0x80));
  } else {
    fprintf(out, "^%c", '@' + control);
  }
}

}  // namespace

/* Three ways to read the bytes: Latin-1 for a Latin-1 terminal (0x80 to
   0x9F are C1 controls), UTF-8 for a UTF-8 name on a UTF-8 terminal (C2 80
   to C2 9F are), and Latin-1 converted to UTF-8 for any other name there. */
void write_shown_name(FILE* out, const char* name, bool utf8) {
  size_t length = strlen(name);
  bool as_latin1 = utf8 && !utf8_valide(name, length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = p[i];
    if (byte < 0x20 || byte == 0x7f) {
      put_caret(out, byte);
    } else if (byte < 0x80) {
      putc(byte, out);
    } else if (!utf8 || as_latin1) {
      if (byte <= 0x9f) {
        put_caret(out, byte);
      } else if (!utf8) {
        putc(byte, out);
      } else {
        putc(0xc0 | (byte >> 6), out);
        putc(0x80 | (byte & 0x3f), out);
      }
    } else if (byte == 0xc2 && p[i + 1] >= 0x80 && p[i + 1] <= 0x9f) {
      put_caret(out, p[++i]);
    } else {
      putc(byte, out);
    }
  }
}

}  // namespace tavorin
