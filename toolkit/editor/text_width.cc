// The editor's questions about Unicode text, answered by the toolkit's
// Unicode part (toolkit/unicode/unicode.h).
#include "toolkit/editor/text_width.h"

#include <stddef.h>
#include <stdint.h>

#include "toolkit/unicode/unicode.h"

namespace tavorin::editor {

int utf8_character(const char* text, int size, int* code_point) {
  if (size <= 0) return 0;
  int32_t point = 0;
  size_t n = utf8_car(text, static_cast<size_t>(size), &point);
  if (n == 0) return 0;
  *code_point = point;
  return static_cast<int>(n);
}

/* Controls take no column: the editor never shows them. */
int character_columns(int code_point) {
  int width = largeur_point(code_point);
  return width < 0 ? 0 : width;
}

int cluster_end(const char* text, int size, int from) {
  return from + static_cast<int>(fin_grappe(text + from, static_cast<size_t>(size - from)));
}

bool word_character(int code_point) { return lettre_ou_chiffre(code_point) != 0; }

int text_columns(const char* text, int size) {
  return size <= 0 ? 0 : static_cast<int>(largeur_texte(text, static_cast<size_t>(size)));
}

}  // namespace tavorin::editor
