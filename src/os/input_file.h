// Opening a named file for reading without ever blocking in open or reading forever: a FIFO with no
// writer, a terminal or /dev/zero named where a source or a database is expected is refused, not waited on.
#pragma once

#include "os/file_descriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os {

enum class InputKinds {
    regularFiles,         // sources, the viewer's text, a database's header probe
    regularFilesAndPipes, // databases and name lists, which may come from a pipe (`-x /dev/stdin`)
};

struct InputFile {
    // Open for reading, with blocking reads, when `error` is 0.
    FileDescriptor descriptor;
    // The errno of the failed open (EISDIR for a directory), or notRegularFile for any other kind that
    // was not accepted.
    int error = 0;
    // A pipe or FIFO: no size, no seeking; read it to its end.
    bool isPipe = false;
    // Of a regular file, at the open.
    std::uint64_t size = 0;
    std::int64_t lastWriteTime = 0;
};

InputFile openInputFile(const std::string& path, InputKinds accepted = InputKinds::regularFiles);

// Appends every byte up to the end of the input to `bytes`; false, with errno set, on a read error.
bool readToEnd(int fd, std::vector<std::uint8_t>& bytes);

} // namespace os
