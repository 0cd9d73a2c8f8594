#include "automation/automation_error.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "automation/visible_text.h"

namespace tevrak::automation {

// Stores the description as given, even when it is empty; filling in a standard text is left to
// withCode.
AutomationError::AutomationError(HResult code, std::string description)
    : code_(code), description_(std::move(description)) {}

AutomationError AutomationError::withCode(HResult code, std::string description) {
  // Only an empty description is replaced: kFail with "" becomes "Unspecified error", while a text
  // from elsewhere is kept unchanged.
  if (description.empty()) description = describeCode(code);
  return AutomationError(code, std::move(description));
}

AutomationError AutomationError::memberNotFound(std::string_view member) {
  return AutomationError(code::kMemberNotFound, "Member not found: " + std::string(member));
}

AutomationError AutomationError::unknownName(std::string_view name) {
  return AutomationError(code::kUnknownName, "Unknown name: " + std::string(name));
}

AutomationError AutomationError::badParamCount(std::string_view member, std::size_t expected, std::size_t given) {
  return AutomationError(code::kBadParamCount,
                         "Wrong number of arguments or invalid property assignment: " + std::string(member) +
                             " takes " + std::to_string(expected) + ", given " + std::to_string(given));
}

AutomationError AutomationError::typeMismatch(std::string_view detail) {
  std::string text = "Type mismatch";
  // The colon is added together with the detail, so a call without one gives just "Type mismatch".
  if (!detail.empty()) text += ": " + std::string(detail);
  return AutomationError(code::kTypeMismatch, std::move(text));
}

AutomationError AutomationError::objectNotSet() {
  return AutomationError(code::kObjectNotSet, "Object variable not set");
}

AutomationError AutomationError::objectRequired(std::string_view detail) {
  std::string text = "Object required";
  if (!detail.empty()) text += ": " + std::string(detail);
  return AutomationError(code::kObjectRequired, std::move(text));
}

AutomationError AutomationError::subscriptOutOfRange() {
  return AutomationError(code::kSubscriptOutOfRange, "Subscript out of range");
}

AutomationError AutomationError::classNotRegistered(std::string_view name) {
  return AutomationError(code::kClassNotRegistered, "Class not registered: " + std::string(name));
}

AutomationError AutomationError::notImplemented(std::string_view member) {
  return AutomationError(code::kNotImplemented, "Not implemented: " + std::string(member));
}

AutomationError AutomationError::noInterface() {
  return AutomationError(code::kNoInterface, "No such interface supported");
}

AutomationError AutomationError::outOfMemory() { return AutomationError(code::kOutOfMemory, "Out of memory"); }

// Unlike withCode, this does not replace an empty description, so the caller has to supply the
// words; failure works the same way.
AutomationError AutomationError::invalidArgument(std::string description) {
  return AutomationError(code::kInvalidArgument, std::move(description));
}

AutomationError AutomationError::failure(std::string description) {
  return AutomationError(code::kFail, std::move(description));
}

// error is an errno value. The words are copied into the description at once, since a later
// strerror call may overwrite the buffer it returned.
AutomationError AutomationError::systemCall(std::string_view call, int error, HResult code) {
  return AutomationError(code, std::string(call) + ": " + std::strerror(error));
}

std::string describeCode(HResult value) {
  switch (value) {
    case code::kNotImplemented:
      return "Not implemented";
    case code::kNoInterface:
      return "No such interface supported";
    case code::kPointer:
      return "Invalid pointer";
    case code::kFail:
      return "Unspecified error";
    case code::kOutOfMemory:
      return "Out of memory";
    case code::kInvalidArgument:
      return "The parameter is incorrect";
    case code::kMemberNotFound:
      return "Member not found";
    case code::kUnknownName:
      return "Unknown name";
    case code::kBadParamCount:
      return "Wrong number of arguments or invalid property assignment";
    case code::kTypeMismatch:
      return "Type mismatch";
    case code::kObjectNotSet:
      return "Object variable not set";
    case code::kSubscriptOutOfRange:
      return "Subscript out of range";
    case code::kClassNotRegistered:
      return "Class not registered";
    case code::kClassNotAvailable:
      return "ClassFactory cannot supply requested class";
    default:
      break;
  }
  return "Error " + formatCode(value);
}

std::string formatCode(HResult code) {
  // "0x", eight digits and the terminating null take 11 of the 16 bytes. Short codes are padded
  // with zeros, so 5 is written as 0x00000005.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", code);
  return buffer;
}

// The description often quotes the web (a page's charset name, an address),
// so it is shown as visibleText shows it.
std::string AutomationError::errorLine() const {
  // Only this printed form goes through visibleText; description() and what() return the stored
  // text unchanged.
  return "error " + formatCode(code_) + ": " + visibleText(description_);
}

}  // namespace tevrak::automation
