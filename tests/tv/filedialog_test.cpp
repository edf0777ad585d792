// Tests of the file dialog, the change-directory dialog and histories shared between dialogs.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tv/chdirdialog.h"
#include "tv/filedialog.h"
#include "tv/history_store.h"
#include "tv/inputline.h"
#include "widget_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileDialogTest : public WidgetTest {
protected:
    FileDialogTest() {
        clearHistory();
        dir = fs::temp_directory_path() / ("brevant-fd-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
        for (const char* name : {"b.h", "a.c", ".hidden.c", "sub/x.c"})
            std::ofstream(dir / name) << "int x;\n";
        home = fs::current_path();
        activate();
    }
    ~FileDialogTest() override {
        fs::current_path(home);
        fs::remove_all(dir);
        clearHistory();
    }
    static std::string listed(TListBox* list) {
        std::string text;
        for (ccIndex i = 0; i < list->range; ++i)
            text += list->getText(i, 80) + " ";
        return text;
    }
    // Runs the dialog on the queued input; the dialog stays for inspection.
    uint16_t runModal(TDialog* dialog) { return root.execView(dialog); }

    fs::path dir;
    fs::path home;
};

TEST_F(FileDialogTest, ListsDirectoriesFirstAndFiltersByWildcard) {
    std::unique_ptr<TFileDialog> dialog(
        new TFileDialog((dir / "*.c").string(), "Open a File", "~N~ame", fdOpenButton, 100));
    EXPECT_EQ(listed(dialog->fileList), "../ sub/ a.c ");
    EXPECT_EQ(dialog->fileName->text(), "*.c");

    // Typing a wildcard and accepting it refilters and keeps the dialog open.
    typeText("*.*");
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmCancel);
    EXPECT_EQ(listed(dialog->fileList), "../ sub/ a.c b.h ");
    EXPECT_EQ(dialog->wildCard, "*.*");
}

TEST_F(FileDialogTest, TypingADirectoryEntersItAndANameReturnsItsFullPath) {
    std::unique_ptr<TFileDialog> dialog(
        new TFileDialog((dir / "*.c").string(), "Open a File", "~N~ame", fdOpenButton, 100));
    typeText("sub");
    key(kbEnter);
    typeText("x.c");
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmFileOpen);
    EXPECT_EQ(dialog->directory, (dir / "sub").string());
    EXPECT_EQ(dialog->getFileName(), (dir / "sub" / "x.c").string());
}

TEST_F(FileDialogTest, ChoosingFromTheListFillsTheNameAndDotDotGoesUp) {
    std::unique_ptr<TFileDialog> dialog(
        new TFileDialog((dir / "sub" / "*.c").string(), "Open a File", "~N~ame", fdOpenButton, 100));
    key(kbTab);    // to the file list, where ".." is focused
    key(kbEnter);  // enters the parent
    typeText("a"); // typed search finds a.c
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmFileOpen);
    EXPECT_EQ(dialog->getFileName(), (dir / "a.c").string());
}

TEST_F(FileDialogTest, NameInAMissingDirectoryIsRefused) {
    std::unique_ptr<TFileDialog> dialog(
        new TFileDialog((dir / "*.c").string(), "Save As", "~N~ame", fdOKButton, 100));
    typeText("nowhere/db.brv");
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmCancel);
    EXPECT_EQ(dialog->directory, dir.string());
}

TEST_F(FileDialogTest, HistoryIsSharedBetweenDialogsOfTheSameId) {
    {
        std::unique_ptr<TFileDialog> first(
            new TFileDialog((dir / "*.c").string(), "Open a File", "~N~ame", fdOpenButton, 100));
        typeText("a.c");
        key(kbEnter);
        ASSERT_EQ(runModal(first.get()), cmFileOpen);
    }
    // The accepted name is recorded as a full path, so that it means the same file in any directory.
    EXPECT_EQ(historyStr(100, 0), (dir / "a.c").string());

    std::unique_ptr<TFileDialog> second(
        new TFileDialog((dir / "*.brv").string(), "Retrieve XRef DataBase", "~N~ame", fdOpenButton, 100));
    key(kbDown);  // opens the history list on the entry before the current text
    key(kbEnter); // takes it
    key(kbEnter); // accepts the dialog
    EXPECT_EQ(runModal(second.get()), cmFileOpen);
    EXPECT_EQ(second->getFileName(), (dir / "a.c").string());
    EXPECT_EQ(historyCount(1005), 0u);
}

TEST_F(FileDialogTest, ChangeDirectoryDialogShowsTreeAndChangesDirectoryOnOK) {
    fs::current_path(dir);
    std::unique_ptr<TChDirDialog> dialog(new TChDirDialog(cdNormal, 1005));
    EXPECT_EQ(dialog->dirInput->text(), fs::current_path().string());
    const std::string tree = listed(dialog->dirList);
    EXPECT_NE(tree.find("└─" + dir.filename().string() + " "), std::string::npos) << tree;
    EXPECT_TRUE(tree.ends_with("└─sub ")) << tree;

    typeText("missing");
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmCancel);
    EXPECT_EQ(fs::current_path(), dir);

    dialog->dirInput->select();
    typeText("sub");
    key(kbEnter);
    EXPECT_EQ(runModal(dialog.get()), cmOK);
    EXPECT_EQ(fs::current_path(), dir / "sub");
    EXPECT_EQ(historyStr(1005, 0), (dir / "sub").string());
}

} // namespace
