// Paths written the Windows way: backslash separators become slashes just
// before a path is handed to the file system.
#include <string.h>

#include "toolkit/console/console.h"

void changeslash(char* text) {
  for (char* p = strchr(text, '\\'); p != nullptr; p = strchr(p + 1, '\\')) *p = '/';
}
