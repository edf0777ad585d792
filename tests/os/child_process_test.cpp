// Running a program to its end on a given terminal, and splitting a command variable into words.
#include "os/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Runs `words` with its output going to a temporary file; answers the run and what it wrote.
std::pair<os::ProgramRun, std::string> runCapturing(const std::vector<std::string>& words) {
    std::FILE* file = std::tmpfile();
    os::ProgramRun run = os::runProgram(words, ::fileno(file));
    std::rewind(file);
    std::string output;
    for (int c; (c = std::fgetc(file)) != EOF;)
        output += static_cast<char>(c);
    std::fclose(file);
    return {run, output};
}

TEST(RunProgram, TheWordsReachTheProgramAsTheyAreWithNoShellBetween) {
    auto [run, output] = runCapturing({"printf", "%s|", "+12", "a b", "$(echo no)", "*"});
    EXPECT_TRUE(run.succeeded());
    EXPECT_EQ(output, "+12|a b|$(echo no)|*|");
}

TEST(RunProgram, ExitCodesSignalsAndMissingProgramsAreTold) {
    auto [exited, ignored] = runCapturing({"sh", "-c", "exit 3"});
    EXPECT_EQ(exited.startError, 0);
    EXPECT_EQ(exited.exitCode, 3);
    EXPECT_FALSE(exited.succeeded());
    auto [killed, ignored2] = runCapturing({"sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(killed.signal, SIGTERM);
    auto [missing, ignored3] = runCapturing({"/no/such/program"});
    EXPECT_EQ(missing.startError, ENOENT);
}

// The keyboard's interrupt goes to the program, which starts with the default action for it.
TEST(RunProgram, InterruptsGoToTheProgramNotToThisProcess) {
    auto [run, output] = runCapturing({"sh", "-c", "kill -INT $PPID; trap - INT; kill -INT $$"});
    EXPECT_EQ(run.signal, SIGINT);
}

TEST(SplitWords, BlanksSeparateWords) {
    EXPECT_EQ(os::splitWords("  code   -w\t--wait "), (std::vector<std::string>{"code", "-w", "--wait"}));
    EXPECT_TRUE(os::splitWords(" \t ").empty());
}

} // namespace
