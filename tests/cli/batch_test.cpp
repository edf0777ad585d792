// The batch commands, run as a user runs them: the brevant program with arguments, output and exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode;
    std::string output;
};

// Runs brevant through the shell with `arguments` (already quoted), standard error joined to the output.
Outcome brevant(const std::string& arguments) {
    std::string command = std::string(BREVANT_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("brevant-batch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "sub");
        write("src/main.c", "int count;\nint main(void) {\n    return count + count;\n}\n");
        write("src/sub/util.h", "/* count */ extern int count;\n");
        write("src/notes.txt", "count\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }
    std::string path(const std::string& relative) const { return (dir / relative).string(); }

    fs::path dir;
};

const char* countListing(const std::string& mainPath, const std::string& utilPath) {
    static std::string text;
    text = "File " + mainPath + ":\n1      count\nFile " + mainPath + ":\n3      count\nFile " + mainPath +
           ":\n3      count\nFile " + utilPath + ":\n1      count\n";
    return text.c_str();
}

} // namespace

TEST_F(BatchTest, SaveThenListReferencesOfOneIdentifier) {
    Outcome save = brevant("--save " + path("db.brv") + " " + path("src/main.c") + " " + path("src/sub/util.h"));
    ASSERT_EQ(save.exitCode, 0) << save.output;
    EXPECT_EQ(save.output, "");
    Outcome refs = brevant("-x " + path("db.brv") + " --refs count");
    EXPECT_EQ(refs.exitCode, 0);
    EXPECT_EQ(refs.output, countListing(path("src/main.c"), path("src/sub/util.h")));
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs Count").exitCode, 1);
}

TEST_F(BatchTest, DirectoryWildcardAndListNameTheSameSources) {
    std::string expected = countListing(path("src/main.c"), path("src/sub/util.h"));
    write("list", path("src/main.c") + "\n\n" + path("src/sub/util.h") + "\n");
    for (const std::string& sources : {path("src"), "'" + path("src") + "/*.c' " + path("src/sub/util.h"),
                                       "--files-from " + path("list"), "--files-from - < " + path("list")}) {
        SCOPED_TRACE(sources);
        ASSERT_EQ(brevant("--save " + path("db.brv") + " " + sources).exitCode, 0);
        EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs count").output, expected);
    }
}

TEST_F(BatchTest, UnopenableSourceIsReportedAndTheRestIsSaved) {
    Outcome save = brevant("--save " + path("db.brv") + " " + path("missing.c") + " " + path("src/main.c"));
    EXPECT_EQ(save.exitCode, 2);
    EXPECT_EQ(save.output, "Unable to open input file " + path("missing.c") + "\n");
    Outcome refs = brevant("-x " + path("db.brv") + " --refs main");
    EXPECT_EQ(refs.exitCode, 0);
    EXPECT_EQ(refs.output, "File " + path("src/main.c") + ":\n2      main\n");
}

TEST_F(BatchTest, FailuresGiveExitCodeTwoWithAMessage) {
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/main.c")).exitCode, 0);
    struct Case {
        std::string arguments;
        std::string output;
    };
    const Case cases[] = {
        {"-x " + path("none.brv") + " --refs count", "Unable to Open the file.\n"},
        {"-x " + path("src/main.c") + " --refs count", "Fail Token Collection Header!\n"},
        {"--save " + path("no/such/dir.brv") + " " + path("src/main.c"), "Unable to Save the file\n"},
        {"--save " + path("db2.brv") + " --files-from " + path("none.txt"),
         "Unable to read the file list " + path("none.txt") + "\n"},
        {"-x " + path("db.brv") + " --refs count >/dev/full", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome run = brevant(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(Batch, VersionAndHelp) {
    Outcome version = brevant("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Brevant " BREVANT_VERSION "\n");
    Outcome help = brevant("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--save DATABASE SOURCE..."), std::string::npos);
    EXPECT_EQ(brevant("--save").exitCode, 2);
}
