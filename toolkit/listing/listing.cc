// The listing's entry points: the caller's extension list made into a table,
// then the walk, which ends the program on a failure (listing_doss) or skips
// it and reports the first (listing_doss_statut).
#include <errno.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/listing/listing.h"
#include "toolkit/listing/listing_internal.h"

/* The table lives here for the whole walk; print_doss only reads it. A list
   too long for a line buffer is refused whole rather than cut: a cut list
   would filter on extensions the caller never asked for. */
void listing_doss(const char* directory, FILE* out, int recursive, const char* extensions) {
  char table[tavorin::kExtensionTableRows][tavorin::kLineBufferSize];
  int count = tavorin::extension_table(extensions != nullptr ? extensions : "", table);
  if (count < 0) {
    putsacc("\n!!! La liste d'extensions est trop longue (plus de 254 caract\xe8res)");
    tavorin::end_fatally();
  }
  print_doss(directory, out, recursive, table, count);
}

/* The same table and the same lines; nothing is written but the lines, and
   nothing ends the process. A write error on `out` during the walk counts as
   a failure too, or lines could be lost with success reported. */
int listing_doss_statut(const char* directory, FILE* out, int recursive, const char* extensions) {
  if (directory == nullptr || out == nullptr) {
    errno = EINVAL;
    return -1;
  }
  char table[tavorin::kExtensionTableRows][tavorin::kLineBufferSize];
  int count = tavorin::extension_table(extensions != nullptr ? extensions : "", table);
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  bool failing_before = ferror(out) != 0;
  int error = tavorin::walk_reporting(directory, out, recursive, table, count);
  if (error == 0 && !failing_before && ferror(out) != 0) error = EIO;
  if (error == 0) return 0;
  errno = error;
  return -1;
}
