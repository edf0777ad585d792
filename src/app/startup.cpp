// Start-up of the browser: the command line's work before the event loop, About, the loop, the exit code.
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/xref_app.h"
#include "os/message_line.h"
#include "os/source_names.h"
#include "os/standard_descriptors.h"

namespace {

// Wildcards that reached the program unexpanded are expanded before the loop sees them, as a DOS
// start-up would: a pattern that matches nothing stays as written.
std::vector<std::string> expandWildcards(const std::vector<std::string>& arguments) {
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) {
        if (!os::holdsWildcard(argument)) {
            expanded.push_back(argument);
            continue;
        }
        for (std::string& name : os::expandWildcard(argument))
            expanded.push_back(std::move(name));
    }
    return expanded;
}

} // namespace

void XrefApp::processArguments(const std::vector<std::string>& rawArguments) {
    const std::vector<std::string> arguments = expandWildcards(rawArguments);
    bool windowCreated = false;
    // A run of source names is scanned in one go, before whatever comes after it.
    std::vector<std::string> sources;
    // False when Alt-X ended the scan: nothing more is done then.
    auto scanSources = [&] {
        addSourceFiles(sources);
        sources.clear();
        return !ending_;
    };
    auto report = [&](const std::string& text) {
        if (scanSources()) errorBox(text);
    };
    auto addSources = [&](const std::vector<std::string>& names) {
        if (!windowCreated) {
            newWindow();
            windowCreated = true;
        }
        for (const std::string& name : names) {
            os::SourceNames found = os::sourceNamesFor(name);
            for (const Failure& failure : found.failures)
                report(failure.message);
            for (std::string& source : found.names)
                sources.push_back(std::move(source));
        }
    };

    std::size_t i = 0;
    while (i < arguments.size() && !ending_) {
        // "-md" hands the argument after it to the steps below in the same pass: a second "-md" right
        // after it is taken as a source name.
        if (arguments[i] == "-md") {
            diagnosticMode_ = true;
            if (++i == arguments.size()) break;
        }
        const std::string& argument = arguments[i];
        if (argument == "-x") {
            if (i + 1 == arguments.size()) {
                report("Missing database file name after -x");
                break;
            }
            if (scanSources()) openDatabaseFile(arguments[i + 1]);
            i += 2;
        } else if (argument == "--files-from") {
            if (i + 1 == arguments.size()) {
                report("Missing file list name after --files-from");
                break;
            }
            os::SourceNames listed = os::readNameListFile(arguments[i + 1]);
            if (listed.failures.empty())
                addSources(listed.names);
            else
                report(listed.failures.front().message);
            i += 2;
        } else {
            addSources({argument});
            ++i;
        }
    }
    scanSources();
}

void XrefApp::startUp(const std::vector<std::string>& arguments) {
    drawBanner(12);
    processArguments(arguments);
    // Any argument, even one that does nothing visible such as a lone "-md", suppresses About.
    if (arguments.empty()) showAbout();
}

int runBrowser(int argc, char** argv) {
    os::holdClosedStandardDescriptors();
    std::unique_ptr<XrefApp> app;
    try {
        app = std::make_unique<XrefApp>();
    } catch (const std::runtime_error& error) {
        // No terminal to take (output of a pipe, no /dev/tty): the browser cannot run at all.
        os::reportFailure(Failure(error.what()));
        return 2;
    }
    try {
        app->startUp(std::vector<std::string>(argv + 1, argv + argc));
        app->run();
    } catch (const std::bad_alloc&) {
        app->outOfMemoryExit();
    }
    return 0;
}
