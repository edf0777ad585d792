// posix_spawnp(3) and waitpid(2) behind running a program on the terminal.
#include "os/child_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace os {

namespace {

// SIGINT and SIGQUIT ignored for as long as it lives, as system(3) does while its command runs.
class KeyboardSignalsIgnored {
public:
    // Saves the actions in force into the two fields, so that the destructor puts back exactly
    // what was there, whether that was the default or a handler.
    KeyboardSignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt);
        sigaction(SIGQUIT, &ignore, &savedQuit);
    }
    ~KeyboardSignalsIgnored() {
        sigaction(SIGINT, &savedInterrupt, nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
    }
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

private:
    struct sigaction savedInterrupt {};
    struct sigaction savedQuit {};
};

} // namespace

// Builds a null-ended argv, spawn file actions and attributes, spawns, then waits; every failure
// before the program ends comes back in startError, never as an exception.
ProgramRun runProgram(const std::vector<std::string>& words, int terminalFd) {
    ProgramRun run;
    // No program name means nothing to look up, so this reports ENOENT without trying to spawn.
    if (words.empty()) {
        run.startError = ENOENT;
        return run;
    }
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // With -1 no descriptor is redirected, so the child inherits this process's standard input,
    // output and error.
    if (terminalFd >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_adddup2(&actions, terminalFd, fd);
    }
    // The program starts with the signals this process ignores or blocks back to their defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP})
        sigaddset(&defaults, sig);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An empty mask means the child starts with no signals blocked, whatever this thread blocks.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Ignoring starts before the spawn and lasts until the return, so a keyboard interrupt at any
    // point while the child lives does not end this process.
    KeyboardSignalsIgnored ignored;
    pid_t child = 0;
    run.startError = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (run.startError != 0) return run;
    int status = 0;
    // An interrupted wait is retried; any other failed wait gives startError as errno, even though
    // the program did start.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            run.startError = errno;
            return run;
        }
    }
    // When a signal ended the program, exitCode stays 0 and only signal is set.
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    else
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// There is no quoting, and runs of blanks or blanks at either end give no empty words: " code
// -w\n" gives {"code", "-w"}.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t begin = text.find_first_not_of(" \t\n", at);
        if (begin == std::string_view::npos) break;
        // For the last word find_first_of gives npos, which min clamps to the text's end.
        std::size_t end = std::min(text.find_first_of(" \t\n", begin), text.size());
        words.emplace_back(text.substr(begin, end - begin));
        at = end;
    }
    return words;
}

} // namespace os
