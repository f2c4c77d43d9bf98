/* The title banner: five lines, 80 columns, the text centred in the middle.

     </------...------\>
     /                  \
     |    banner text    |
     \                  /
     <\------...------/>
*/
#include <string.h>

#include "toolkit/console/accent_internal.h"
#include "toolkit/console/console.h"

namespace {

void put_repeated(char c, int count) {
  for (int i = 0; i < count; ++i) putchar(c);
}

}  // namespace

/* The text sits at L = (79 - n) / 2 spaces from the left bar, with
   R = 77 - n - L spaces after it, or none when that is not positive: one
   column right of the centre for odd gaps. n counts the columns of the text
   as the terminal shows it (characters, not bytes, on a UTF-8 terminal).
   Texts of 77 to 79 columns push the closing bar outward. A longer text is
   written whole with no padding. */
void Titre(int argc, char** argv, const char* window_title, const char* banner_text,
           const char* colours) {
  startxterm(argc, argv, window_title, colours);

  const char* text = tavorin::acc_chfunc(banner_text);
  int n = static_cast<int>(tavorin::text_columns(text, terminal_utf8() != 0));
  int left = n <= 79 ? (79 - n) / 2 : 0;
  int right = 77 - n - left > 0 ? 77 - n - left : 0;

  fputs("</", stdout);
  put_repeated('-', 76);
  fputs("\\>\n/ ", stdout);
  put_repeated(' ', 76);
  fputs(" \\\n|", stdout);
  put_repeated(' ', left);
  fputs(text, stdout);
  put_repeated(' ', right);
  fputs(" |\n\\ ", stdout);
  put_repeated(' ', 76);
  fputs(" /\n<\\", stdout);
  put_repeated('-', 76);
  fputs("/>\n", stdout);
}
