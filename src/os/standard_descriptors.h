// Standard input, output and error closed by the caller (`>&-`) stay closed to the program's own use.
#pragma once

namespace os {

// Puts /dev/null, opened the wrong way round, on each of descriptors 0 to 2 that is closed: a file the
// program opens later can then never become its standard output, and a write there still fails (EBADF)
// as the caller meant it to.
void holdClosedStandardDescriptors();

} // namespace os
