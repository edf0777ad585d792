// Scanning one file's bytes into a record.
#include "scan/scan_record.h"

void recordScan(ByteSource& source, FileScanRecord& record, std::size_t bufferSize) {
    record.clear();
    ScanRecorder recorder(record);
    SourceScanner scanner(source, bufferSize);
    scanner.scan(recorder);
    record.lineCount = scanner.currentLine();
}
