// FileDescriptor: sole owner of a POSIX file descriptor.
#pragma once

#include <unistd.h>

#include "automation/unique_handle.h"

namespace tevrak::localweb::internal {

inline void closeDescriptor(int descriptor) noexcept { ::close(descriptor); }

using FileDescriptor = automation::UniqueHandle<int, &closeDescriptor, -1>;

}  // namespace tevrak::localweb::internal
