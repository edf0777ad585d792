// The entry routine: batch commands without a screen, otherwise the browser.
#include "app/batch.h"
#include "app/xref_app.h"

int main(int argc, char** argv) {
    if (isBatchCommand(argc, argv)) return runBatch(argc, argv);
    return runBrowser(argc, argv);
}
