// The extension filter: turning the caller's list into a table and matching
// a name against it.
#include <string.h>

#include "toolkit/console/console.h"
#include "toolkit/listing/listing_internal.h"

namespace tavorin {

namespace {

// Equal texts once A to Z are read as a to z; every other byte as it is, so
// that no locale decides what an accented letter matches.
bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && ascii_lower(*a) == ascii_lower(*b); ++a, ++b) {
  }
  return ascii_lower(*a) == ascii_lower(*b);
}

}  // namespace

/* The list is cut at each ":" in turn; every piece loses one leading "*",
   then one leading ".". A list of at most 254 characters has at most 254
   ":", so the pieces always fit the 255 rows, and each piece fits its row.
   "txt:" gives "txt" and an empty row; the empty row keeps names ending in
   ".". */
int extension_table(const char* list, char (*table)[kLineBufferSize]) {
  if (strlen(list) > kExtensionListMax) return -1;
  char rest[kExtensionListMax + 1];
  strcpy(rest, list);
  int count = 0;
  if (rest[0] == '\0') return 0;
  for (;;) {
    char* entry = table[count];
    strcpy(entry, rest);
    bool last = strchr(rest, ':') == nullptr;
    if (!last) {
      entry[index_ch_first(rest, ":")] = '\0';
      Efface_char(rest, ":");
    }
    if (entry[0] == '*') Efface_char(entry, "*");
    if (entry[0] == '.') Efface_char(entry, ".");
    ++count;
    if (last || count == kExtensionTableRows) return count;
  }
}

/* The extension is compared where it stands in the name: a 255-character
   name such as ".xxx...x" has a 254-character extension, which a copy into
   a line buffer with its dot would not hold. */
bool extension_kept(const char* name, const char (*table)[kLineBufferSize], int count,
                    bool ignore_case) {
  if (count <= 0) return true;
  const char* dot = strrchr(name, '.');
  if (dot == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    if (ignore_case ? same_ignoring_case(dot + 1, table[i]) : strcmp(dot + 1, table[i]) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace tavorin
