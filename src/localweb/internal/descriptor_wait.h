// The one wait of the server: a descriptor, the stop signal, a time limit.
#pragma once

#include <chrono>
#include <optional>

#include "stop_signal.h"

namespace tevrak::localweb::internal {

enum class WaitOutcome { Ready, Stopped, TimedOut };

// Waits until `descriptor` reports one of `events` (or hang-up or error),
// the stop signal is raised, or `timeout` passes (never, without one). A
// negative descriptor waits for the stop signal alone. When the descriptor
// and the stop signal are both ready, the stop signal wins: a handler that
// writes to a fast reader must still notice that the server stops.
WaitOutcome waitForDescriptor(int descriptor, short events, const StopSignal& stop,
                              std::optional<std::chrono::milliseconds> timeout);

}  // namespace tevrak::localweb::internal
