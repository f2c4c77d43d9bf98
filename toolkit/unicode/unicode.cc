// UTF-8 and character widths on top of utf8proc. ASCII, nearly every byte
// of the texts this program sees, is answered without calling it.
#include "toolkit/unicode/unicode.h"

#include <utf8proc.h>

namespace {

/* The code point at `p` and its length, or 0 when no well-formed character
   starts there. utf8proc_iterate rejects overlong forms, surrogates and
   code points past U+10FFFF. */
size_t decode(const unsigned char* p, size_t length, int32_t* point) {
  if (length == 0) return 0;
  if (p[0] < 0x80) {
    *point = p[0];
    return 1;
  }
  utf8proc_int32_t decoded = -1;
  utf8proc_ssize_t bytes = utf8proc_iterate(p, length < 4 ? static_cast<utf8proc_ssize_t>(length) : 4,
                                            &decoded);
  if (bytes <= 0 || decoded < 0) return 0;
  *point = decoded;
  return static_cast<size_t>(bytes);
}

// Windows-1252 at 0x80 to 0x9F; 0 where it defines nothing.
constexpr int32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

size_t utf8_car(const char* texte, size_t longueur, int32_t* point) {
  int32_t decoded = 0;
  size_t length = decode(reinterpret_cast<const unsigned char*>(texte), longueur, &decoded);
  if (length > 0 && point != nullptr) *point = decoded;
  return length;
}

/* The byte after the lead has a narrower range for four leads: E0 and F0
   (no overlong form), ED (no surrogate), F4 (nothing past U+10FFFF). */
size_t utf8_debut(const char* texte, size_t longueur) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
  if (longueur == 0) return 0;
  unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  if (lead < 0xC2 || lead > 0xF4) return 0;
  size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  for (size_t i = 1; i < longueur && i < length; ++i) {
    if (p[i] < low || p[i] > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

int utf8_valide(const char* texte, size_t longueur) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
  size_t at = 0;
  while (at < longueur) {
    if (p[at] < 0x80) {
      ++at;
      continue;
    }
    int32_t point;
    size_t n = decode(p + at, longueur - at, &point);
    if (n == 0) return 0;
    at += n;
  }
  return 1;
}

int largeur_point(int32_t point) {
  if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) return -1;
  if (point < 0x7f) return 1;
  return utf8proc_charwidth(point);
}

size_t largeur_texte(const char* texte, size_t longueur) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
  size_t columns = 0;
  for (size_t at = 0; at < longueur;) {
    int32_t point;
    size_t n = decode(p + at, longueur - at, &point);
    if (n == 0) {
      columns += 1;
      at += 1;
      continue;
    }
    int width = largeur_point(point);
    if (width > 0) columns += static_cast<size_t>(width);
    at += n;
  }
  return columns;
}

int lettre_ou_chiffre(int32_t point) {
  switch (utf8proc_category(point)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND:
      return 1;
    default:
      return 0;
  }
}

/* The breaks between two characters by utf8proc's rules, its state carried
   along the cluster (regional indicator pairs and emoji sequences need it).
   Two ASCII characters other than CR LF always break, the common case. */
size_t fin_grappe(const char* texte, size_t longueur) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
  int32_t previous;
  size_t at = decode(p, longueur, &previous);
  if (at == 0) return longueur == 0 ? 0 : 1;
  utf8proc_int32_t state = 0;
  while (at < longueur) {
    if (previous < 0x80 && p[at] < 0x80 && previous != '\r') break;
    int32_t next;
    size_t n = decode(p + at, longueur - at, &next);
    if (n == 0) break;
    if (utf8proc_grapheme_break_stateful(previous, next, &state)) break;
    previous = next;
    at += n;
  }
  return at;
}

int32_t point_cp1252(unsigned char octet) {
  if (octet >= 0x80 && octet <= 0x9f && kCp1252High[octet - 0x80] != 0) {
    return kCp1252High[octet - 0x80];
  }
  return octet;
}
