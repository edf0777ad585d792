// Opening the focused place in the user's editor, the terminal handed over meanwhile.
#include "app/editor_command.h"

#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "os/child_process.h"
#include "tv/screen.h"

#include <cstdlib>
#include <cstring>

std::vector<std::string> editorWords(const char* visual, const char* editor, const std::string& path,
                                     std::uint32_t line) {
    std::vector<std::string> words;
    for (const char* variable : {visual, editor}) {
        if (variable) words = os::splitWords(variable);
        if (!words.empty()) break;
    }
    if (words.empty()) words.emplace_back("vi");
    words.push_back(std::string("+").append(std::to_string(std::uint64_t{line} + 1)));
    bool readsAsOption = !path.empty() && (path[0] == '-' || path[0] == '+');
    words.push_back(readsAsOption ? std::string("./").append(path) : path);
    return words;
}

namespace {

// What the user reads when the editor did not do its work.
std::string editorFailure(const std::string& editor, const os::ProgramRun& run) {
    if (run.startError != 0)
        return "Unable to start the editor " + editor + ": " + std::strerror(run.startError);
    if (run.signal != 0) return "The editor " + editor + " was ended by signal " + std::to_string(run.signal);
    return "The editor " + editor + " ended with exit code " + std::to_string(run.exitCode);
}

} // namespace

void XrefApp::openInEditor(BrowserWindow& window, const std::string& path, std::uint32_t line) {
    std::vector<std::string> words = editorWords(std::getenv("VISUAL"), std::getenv("EDITOR"), path, line);
    std::vector<bool> newerBefore = window.newerFiles();
    os::ProgramRun run = os::runProgram(words, TScreen::suspend());
    // Every cell is painted again at the next flush; a resize meanwhile is noticed by the event loop.
    TScreen::resume();
    TScreen::flush();
    if (!run.succeeded()) errorBox(editorFailure(words.front(), run));
    window.warnOfNewerFiles(newerBefore);
}
