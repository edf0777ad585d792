// The messages of the load checks.
#include "xref/load_failure.h"

#include <utility>

// Several faults share one message. The trailing "" is answered for a value outside the enum's
// listed cases.
const char* loadFaultMessage(LoadFault fault) {
    switch (fault) {
    case LoadFault::cannotOpen:
        return "Unable to Open the file.";
    case LoadFault::header:
        return "Fail Token Collection Header!";
    case LoadFault::collectionSignature:
        return "Fail Token Collection Signature!";
    case LoadFault::fileSection:
        return "Fail FileName Signature!";
    case LoadFault::lineStarts:
    case LoadFault::tokenRecord:
    case LoadFault::nameOrder:
    case LoadFault::references:
    case LoadFault::definitions:
        return "Fail Token Signature!";
    case LoadFault::memoryReserve:
        return "Out of Memory";
    case LoadFault::stopped:
        return "Loading stopped";
    }
    return "";
}

// The message always comes from loadFaultMessage. Leaving `path` empty and `systemError` 0 (the
// defaults) records neither.
LoadFailure loadFailure(LoadFault fault, std::string path, int systemError) {
    LoadFailure failure;
    failure.fault = fault;
    failure.message = loadFaultMessage(fault);
    failure.path = std::move(path);
    failure.systemError = systemError;
    return failure;
}
