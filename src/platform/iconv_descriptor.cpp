/*
 * Walks text through iconv by spans: convert() shrinks both to what is still unread and unwritten,
 * and stopFor() turns a failure into a stop the caller can act on or an exception. The handle
 * carries shift state from call to call, so finish() belongs after the last convert().
 */
#include "platform/iconv_descriptor.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::platform {
namespace {

automation::AutomationError iconvError(std::string_view call, int error) {
  return automation::AutomationError::systemCall(call, error);
}

IconvDescriptor::Stop stopFor(int error, std::string_view call) {
  switch (error) {
    case EILSEQ:
      return IconvDescriptor::Stop::InvalidSequence;
    case EINVAL:
      return IconvDescriptor::Stop::IncompleteInput;
    case E2BIG:
      return IconvDescriptor::Stop::OutputFull;
    default:
      throw iconvError(call, error);
  }
}

}  // namespace

IconvDescriptor::IconvDescriptor(const std::string& toCode, const std::string& fromCode)
    : handle_(iconv_open(toCode.c_str(), fromCode.c_str())) {
  // iconv_open fails with (iconv_t)-1, the value the handle type is given as its empty one, and
  // leaves the reason in errno.
  if (!handle_) throw iconvError("iconv_open(" + toCode + ", " + fromCode + ")", errno);
}

IconvDescriptor::Stop IconvDescriptor::convert(std::span<const std::uint8_t>& input, std::span<char>& output) {
  // iconv's prototype takes char** for the input although it never writes
  // through it.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t result = iconv(handle_.get(), &in, &inLeft, &out, &outLeft);
  // Saved before another call can overwrite it; it has meaning only when the result is (size_t)-1.
  const int error = errno;
  // Both spans move before stopFor() can throw, so progress is kept on every path. CP932 bytes 41
  // 82 leave one byte here.
  input = input.last(inLeft);
  output = output.last(outLeft);
  if (result != static_cast<std::size_t>(-1)) return Stop::Complete;
  return stopFor(error, "iconv");
}

IconvDescriptor::Stop IconvDescriptor::finish(std::span<char>& output) {
  char* out = output.data();
  std::size_t outLeft = output.size();
  // Null input makes iconv write the closing shift sequence and return to its initial state.
  const std::size_t result = iconv(handle_.get(), nullptr, nullptr, &out, &outLeft);
  const int error = errno;
  output = output.last(outLeft);
  if (result != static_cast<std::size_t>(-1)) return Stop::Complete;
  return stopFor(error, "iconv");
}

void IconvDescriptor::reset() noexcept { iconv(handle_.get(), nullptr, nullptr, nullptr, nullptr); }

void IconvDescriptor::close(iconv_t descriptor) noexcept { iconv_close(descriptor); }

}  // namespace tevrak::platform
