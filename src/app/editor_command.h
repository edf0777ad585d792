// The user's editor, as the command that opens a source at a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The words that open `path` at `line` (from 0) in the editor that `visual` names, else `editor`, else vi
// (a null or blank variable names none; a name may carry arguments, "code -w", split at blanks):
// "EDITOR +LINE PATH", the form vi, vim, emacs, nano and micro share. A path that begins with '-' or '+'
// is given as "./PATH", so that the editor does not take it for an option.
std::vector<std::string> editorWords(const char* visual, const char* editor, const std::string& path,
                                     std::uint32_t line);
