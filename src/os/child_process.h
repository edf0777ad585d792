// Running another program to its end on the terminal, as an editor is run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// How a program run to its end fared.
struct ProgramRun {
    int startError = 0; // errno when it could not be started; 0 when it ran
    int exitCode = 0;   // when it exited
    int signal = 0;     // the signal that ended it; 0 when it exited
    bool succeeded() const { return startError == 0 && signal == 0 && exitCode == 0; }
};

// Runs `words` (the program, looked up in PATH, and its arguments; no shell sees them) with standard
// input, output and error on `terminalFd` (this process's own when it is -1), and waits for it to end.
// While it runs this process ignores the keyboard's interrupt and quit signals, which go to the program.
ProgramRun runProgram(const std::vector<std::string>& words, int terminalFd);

// The words of a command kept in a variable such as EDITOR ("code -w"): the text split at blanks.
std::vector<std::string> splitWords(std::string_view text);

} // namespace os
