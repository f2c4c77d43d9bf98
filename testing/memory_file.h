// Files in memory, for tests and fuzz targets that feed a reader or capture
// a writer: no pipe capacity to fill, so nobody ever blocks on them.
#ifndef TAVORIN_TESTING_MEMORY_FILE_H_
#define TAVORIN_TESTING_MEMORY_FILE_H_

#include <stdio.h>

#include <functional>
#include <string>
#include <string_view>

namespace tavorin::testing {

// A memory file holding `content`, positioned at its start; -1 when none
// can be made.
int MemoryFile(std::string_view content);
// Everything in the file behind `fd`, read from its start.
std::string ReadAll(int fd);
// The same, then the file is emptied and rewound, so that the next capture
// into it starts afresh (a descriptor sharing its offset is rewound too).
std::string TakeAll(int fd);
// Everything `write` writes to the stream it is given, captured in memory.
std::string Captured(const std::function<void(FILE*)>& write);

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_MEMORY_FILE_H_
