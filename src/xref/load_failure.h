// What a load of a database file reports when a check fails.
#pragma once

#include "os/failure.h"

#include <string>

// The checks of a load, each with its message; several checks share a message.
enum class LoadFault {
    cannotOpen,          // "Unable to Open the file."
    header,              // "Fail Token Collection Header!": not a database file
    collectionSignature, // "Fail Token Collection Signature!": the signature, or counts the file cannot hold
    fileSection,         // "Fail FileName Signature!": the file section's signature or a file record
    lineStarts,          // "Fail Token Signature!": a file's line-start list
    tokenRecord,         // "Fail Token Signature!": a token record's signature or name
    nameOrder,           // "Fail Token Signature!": names not in strictly ascending order
    references,          // "Fail Token Signature!": a reference list, or a reference to no file
    definitions,         // "Fail Token Signature!": the definition section
    memoryReserve,       // "Out of Memory": the free-memory figure fell below the load reserve
    stopped,             // the observer asked to stop
};

struct LoadFailure : Failure {
    LoadFault fault = LoadFault::header;
};

const char* loadFaultMessage(LoadFault fault);
LoadFailure loadFailure(LoadFault fault, std::string path = {}, int systemError = 0);
