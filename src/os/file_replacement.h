// Replacing a file by a new version without ever leaving a half-written one or a stray temporary file, and
// patching one in place where every part of the change alone leaves a sound file.
#pragma once

#include "os/file_status.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace os {

// The file that a write to `path` reaches: the final target of a chain of symbolic links (which need not
// exist yet), or `path` itself. Answers the errno of a failed step (ELOOP for a loop) in `error`.
std::string linkTarget(const std::string& path, int& error);

// Writes a new version of the file at `path` through `write` and puts it in place only when every write
// succeeded. `write` fills the descriptor it is given and answers false, with errno set, when a write
// failed. The new bytes go to a temporary file beside the file replaced: the link's target when `path` is
// a symbolic link, so that the link stays. An existing file that may not be written is refused (EACCES),
// even by root when no one may write it; so is a directory (EISDIR). The new file takes the old one's
// permissions. The temporary file is removed when anything fails, and also when SIGINT, SIGTERM or SIGHUP
// ends the process meanwhile (the signal's former action then runs). Answers 0 or the errno of the failure.
int replaceFile(const std::string& path, const std::function<bool(int fd)>& write);

// Bytes that take the place of as many bytes at `offset`.
struct FilePatch {
    std::uint64_t offset = 0;
    std::string bytes;
};

// Writes `patches` into the existing file `path` names (links followed) and syncs it, every other byte left
// as it is, provided the file is still the one `expected` identifies (ESTALE when it is not). For a change
// any part of which alone leaves a sound file: a crash may leave some patches written and others not. The
// file's last-write time becomes now, also without patches. A file that may not be written is refused as
// replaceFile refuses it. Answers 0 or the errno of the failure.
int patchFile(const std::string& path, const FileIdentity& expected, std::span<const FilePatch> patches);

} // namespace os
