/*
 * Feeds the input to iconv in a loop, writing straight into the output's unused room, and answers
 * each stop by finishing, replacing bad bytes or growing before it calls again.
 */
#include "iconv_stream.h"

#include <algorithm>

namespace tevrak::platform::internal {
namespace {

using Stop = IconvDescriptor::Stop;

// Runs one conversion step into the output's spare room and takes in what
// it wrote.
template <typename Step>
Stop intoOutput(Utf8Output& output, Step step) {
  // Taken afresh for each step, because growing or appending may move the buffer.
  std::span<char> room = output.spare();
  const std::size_t before = room.size();
  const Stop stop = step(room);
  // The step shrinks room from the front: 64 bytes before and 10 left commits 54.
  output.commit(before - room.size());
  return stop;
}

void finishOutput(IconvDescriptor& descriptor, Utf8Output& output) {
  while (intoOutput(output, [&](std::span<char>& room) { return descriptor.finish(room); }) == Stop::OutputFull) {
    output.grow();
  }
}

}  // namespace

void convertWithIconv(IconvDescriptor& descriptor, std::span<const std::uint8_t> input, RecoveryRule recover,
                      std::size_t initialRoom, Utf8Output& output) {
  descriptor.reset();
  output.reserve(initialRoom);
  while (true) {
    const Stop stop = intoOutput(output, [&](std::span<char>& room) { return descriptor.convert(input, room); });
    switch (stop) {
      case Stop::Complete:
        finishOutput(descriptor, output);
        return;
      case Stop::InvalidSequence: {
        const Recovery recovery = recover(input);
        output.append(recovery.codePoint);
        // At least one byte goes, or the loop could stall; a length of 2 with one byte left takes
        // 1.
        input = input.subspan(std::min(std::max<std::size_t>(recovery.length, 1), input.size()));
        break;
      }
      case Stop::IncompleteInput:
        output.appendReplacement();
        // With nothing left to convert, the next pass can complete and still reach finishOutput.
        input = {};
        break;
      case Stop::OutputFull:
        output.grow();
        break;
    }
  }
}

}  // namespace tevrak::platform::internal
