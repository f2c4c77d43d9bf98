// The listing's entry point: the caller's extension list made into a table,
// then the walk.
#include <stdlib.h>

#include "toolkit/console/console.h"
#include "toolkit/listing/listing.h"
#include "toolkit/listing/listing_internal.h"

/* The table lives here for the whole walk; print_doss only reads it. A list
   too long for a line buffer is refused whole rather than cut: a cut list
   would filter on extensions the caller never asked for. */
void listing_doss(const char* directory, FILE* out, int recursive, const char* extensions) {
  static_assert(tavorin::kExtensionTableRows == 255, "one row per possible extension");
  char table[tavorin::kExtensionTableRows][255];
  int count = tavorin::extension_table(extensions != nullptr ? extensions : "", table);
  if (count < 0) {
    putsacc("\n!!! La liste d'extensions est trop longue (plus de 254 caract\xe8res)");
    Pause();
    exit(1);
  }
  print_doss(directory, out, recursive, table, count);
}
