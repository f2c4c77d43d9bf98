// Unicode widths and grapheme clusters for the editor, from libutf8proc's
// tables (kept up to date with each Unicode release by the distribution).
#include "toolkit/editor/text_width.h"

#include <utf8proc.h>

namespace tavorin::editor {

/* utf8proc_iterate checks the form (no overlong forms, no surrogates, nothing
   past U+10FFFF) and tells an unfinished character by a negative result. */
int utf8_character(const char* text, int size, int* code_point) {
  if (size <= 0) return 0;
  utf8proc_int32_t c = -1;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text),
                                        size < 4 ? size : 4, &c);
  if (n <= 0 || c < 0) return 0;
  *code_point = c;
  return static_cast<int>(n);
}

int character_columns(int code_point) {
  int width = utf8proc_charwidth(code_point);
  return width < 0 ? 1 : width > 2 ? 2 : width;
}

/* The break rules need the state of the cluster from its first character,
   so the walk starts at `from` and carries it character by character. */
int cluster_end(const char* text, int size, int from) {
  int first = 0;
  int n = utf8_character(text + from, size - from, &first);
  if (n == 0) return from + 1;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = first;
  int end = from + n;
  while (end < size) {
    int next = 0;
    int m = utf8_character(text + end, size - end, &next);
    if (m == 0 || utf8proc_grapheme_break_stateful(previous, next, &state)) break;
    previous = next;
    end += m;
  }
  return end;
}

bool word_character(int code_point) {
  switch (utf8proc_category(code_point)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

int text_columns(const char* text, int size) {
  int columns = 0;
  for (int i = 0; i < size;) {
    int c = 0;
    int n = utf8_character(text + i, size - i, &c);
    if (n == 0) {
      ++columns;
      ++i;
    } else {
      columns += character_columns(c);
      i += n;
    }
  }
  return columns;
}

}  // namespace tavorin::editor
