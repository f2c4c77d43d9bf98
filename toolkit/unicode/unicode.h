// UTF-8 text as a terminal shows it: decoding and checking UTF-8, the
// columns a character takes (East Asian wide characters and emoji two,
// combining marks and zero-width characters none), where a grapheme cluster
// (a character as a person sees it: a letter and its combining marks, an
// emoji sequence) ends, and the characters the bytes of a Windows-1252 text
// stand for. The Unicode data is Debian's utf8proc, so the widths follow the
// Unicode release it carries.
//
// Texts are given with their length in bytes and may hold NUL bytes. None of
// these calls writes, allocates or fails: a byte that begins no well-formed
// UTF-8 character is taken as one character of its own where a length or a
// width is asked.
#ifndef TAVORIN_TOOLKIT_UNICODE_UNICODE_H_
#define TAVORIN_TOOLKIT_UNICODE_UNICODE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes the UTF-8 character at `texte`, given `longueur` bytes there:
// stores its code point in `*point` (when `point` is not NULL) and returns
// its length, 1 to 4. Returns 0, and leaves `*point` alone, when no
// well-formed character starts there: no bytes, a continuation byte, a
// character cut short, an overlong form, a surrogate, a code point past
// U+10FFFF.
size_t utf8_car(const char *texte, size_t longueur, int32_t *point);

// For a character read byte by byte: the length, 1 to 4, of the well-formed
// UTF-8 character that the `longueur` bytes at `texte` begin (only its
// first `longueur` bytes, at most its length, are looked at), or 0 when no
// well-formed character begins with them (utf8_car's rules).
size_t utf8_debut(const char *texte, size_t longueur);

// 1 when the `longueur` bytes at `texte` are well-formed UTF-8 throughout,
// 0 otherwise. An empty text is well formed.
int utf8_valide(const char *texte, size_t longueur);

// The columns the code point `point` takes on a terminal: 2 for East Asian
// wide and full-width characters and emoji, 0 for combining marks and
// zero-width characters, 1 for the others; -1 for the controls (U+0000 to
// U+001F, U+007F to U+009F), which a terminal does not show as characters.
int largeur_point(int32_t point);

// The columns the `longueur` bytes at `texte` take, read as UTF-8, on a
// terminal that shows them without wrapping: the sum of largeur_point for
// each character, controls counting none, and one column for each byte
// that begins no well-formed character.
size_t largeur_texte(const char *texte, size_t longueur);

// 1 when the code point `point` is a letter (any case, modifier and other
// letters) or a decimal digit, 0 otherwise.
int lettre_ou_chiffre(int32_t point);

// The length in bytes, at least 1 when `longueur` is not 0, of the grapheme
// cluster that begins at `texte` (which must begin one): a character and
// the combining marks, joiners and variation selectors that go with it, a
// pair of regional indicators, CR LF. A byte that begins no well-formed
// character is a cluster of its own and ends the one before it.
size_t fin_grappe(const char *texte, size_t longueur);

// The code point the byte `octet` stands for in Windows-1252: the
// characters Windows puts at 0x80 to 0x9F (0x80 is the euro sign U+20AC,
// 0x92 the apostrophe U+2019, 0x9C the oe ligature U+0153), the byte itself
// everywhere else (Latin-1), the five bytes Windows leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) included: they stay C1 controls.
int32_t point_cp1252(unsigned char octet);

#ifdef __cplusplus
}
#endif

#endif  // TAVORIN_TOOLKIT_UNICODE_UNICODE_H_
