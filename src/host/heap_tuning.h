// The in-process host's heap policy. Pages are fetched whole into memory,
// often a few hundred kilobytes at a time, and freed again when the call
// returns; with glibc's defaults each such block is mapped afresh and given
// back to the kernel, so every call pays for page faults. The host keeps
// freed memory (up to a bound) for the next page instead.
#pragma once

namespace tevrak::host {

// Sets the process's heap thresholds once; later calls do nothing.
void keepFreedMemoryForPages();

}  // namespace tevrak::host
