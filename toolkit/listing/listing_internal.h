// The extension filter of the listing, apart from the walk, so that tests
// and the fuzz target can drive it without a directory tree; and the walk
// that reports its failures.
#ifndef TAVORIN_TOOLKIT_LISTING_LISTING_INTERNAL_H_
#define TAVORIN_TOOLKIT_LISTING_LISTING_INTERNAL_H_

#include <stdio.h>

#include "toolkit/console/toolkit_internal.h"

namespace tavorin {

// Longest extension list accepted: one line buffer. Such a list holds at
// most 254 ":" and so at most 255 extensions, one per row of the table.
enum { kExtensionListMax = kLineBufferSize - 1, kExtensionTableRows = kExtensionListMax + 1 };

// Fills `table` (255 rows of 255 bytes, a line buffer each) from an
// extension list and returns the number of rows in use, or -1 when the list
// is longer than kExtensionListMax characters (the table is then left
// untouched).
int extension_table(const char* list, char (*table)[kLineBufferSize]);

// Whether an entry named `name` is kept: always with a count of 0 or less;
// otherwise only when the name holds a "." and the text after its last "."
// equals one of the first `count` rows, byte for byte or, with
// `ignore_case`, ignoring ASCII case.
bool extension_kept(const char* name, const char (*table)[kLineBufferSize], int count,
                    bool ignore_case = false);

// The walk of print_doss for listing_doss_statut: the same lines, but a
// failure is skipped instead of ending the program. Returns the errno of the
// first failure, or 0 when nothing failed.
int walk_reporting(const char* directory, FILE* out, int recursive,
                   const char (*table)[kLineBufferSize], int count);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_LISTING_LISTING_INTERNAL_H_
