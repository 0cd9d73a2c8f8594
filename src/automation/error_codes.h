// Every status code that this project reports, in one place. The values are
// those of the platform whose automation conventions we follow, so that a
// caller who knows them recognises each one.
#pragma once

#include <cstdint>

namespace tevrak::automation {

// A 32-bit status: the high bit set means failure.
using HResult = std::uint32_t;

constexpr bool failed(HResult code) noexcept { return (code & 0x80000000u) != 0; }
constexpr bool succeeded(HResult code) noexcept { return !failed(code); }

namespace code {
// Generic results.
inline constexpr HResult kOk = 0x00000000;
inline constexpr HResult kFalse = 0x00000001;
inline constexpr HResult kNotImplemented = 0x80004001;    // E_NOTIMPL
inline constexpr HResult kNoInterface = 0x80004002;       // E_NOINTERFACE
inline constexpr HResult kPointer = 0x80004003;           // E_POINTER
inline constexpr HResult kFail = 0x80004005;              // E_FAIL
inline constexpr HResult kOutOfMemory = 0x8007000E;       // E_OUTOFMEMORY
inline constexpr HResult kInvalidArgument = 0x80070057;   // E_INVALIDARG
inline constexpr HResult kAccessDenied = 0x80070005;      // E_ACCESSDENIED
inline constexpr HResult kDataNotAvailable = 0x8000000A;  // E_PENDING

// Dispatch.
inline constexpr HResult kUnknownInterface = 0x80020001;      // DISP_E_UNKNOWNINTERFACE
inline constexpr HResult kMemberNotFound = 0x80020003;        // DISP_E_MEMBERNOTFOUND
inline constexpr HResult kTypeMismatchArgument = 0x80020005;  // DISP_E_TYPEMISMATCH
inline constexpr HResult kUnknownName = 0x80020006;           // DISP_E_UNKNOWNNAME
inline constexpr HResult kException = 0x80020009;             // DISP_E_EXCEPTION
inline constexpr HResult kBadIndex = 0x8002000B;              // DISP_E_BADINDEX
inline constexpr HResult kBadParamCount = 0x8002000E;         // DISP_E_BADPARAMCOUNT

// Activation and registration.
inline constexpr HResult kNoAggregation = 0x80040110;        // CLASS_E_NOAGGREGATION
inline constexpr HResult kClassNotAvailable = 0x80040111;    // CLASS_E_CLASSNOTAVAILABLE
inline constexpr HResult kClassNotRegistered = 0x80040154;   // REGDB_E_CLASSNOTREG
inline constexpr HResult kRegistryWriteFailed = 0x80040151;  // REGDB_E_WRITEREGDB
inline constexpr HResult kRegistryReadFailed = 0x80040150;   // REGDB_E_READREGDB
inline constexpr HResult kInvalidClassString = 0x800401F3;   // CO_E_CLASSSTRING
inline constexpr HResult kModuleNotFound = 0x8007007E;       // ERROR_MOD_NOT_FOUND
inline constexpr HResult kProcedureNotFound = 0x8007007F;    // ERROR_PROC_NOT_FOUND

// Script runtime errors, as a page sees them.
inline constexpr HResult kInvalidProcedureCall = 0x800A0005;       // 5
inline constexpr HResult kSubscriptOutOfRange = 0x800A0009;        // 9
inline constexpr HResult kTypeMismatch = 0x800A000D;               // 13
inline constexpr HResult kOutOfStackSpace = 0x800A001C;            // 28
inline constexpr HResult kObjectNotSet = 0x800A005B;               // 91
inline constexpr HResult kObjectRequired = 0x800A01A8;             // 424
inline constexpr HResult kRegexSyntax = 0x800A1399;                // 5017
inline constexpr HResult kRegexUnexpectedQuantifier = 0x800A139A;  // 5018
inline constexpr HResult kRegexExpectedBracket = 0x800A139B;       // 5019
inline constexpr HResult kRegexExpectedParen = 0x800A139C;         // 5020
inline constexpr HResult kRegexInvalidRange = 0x800A139D;          // 5021

// Text stream.
inline constexpr HResult kStreamArguments = 0x800A0BB9;            // 3001: wrong type or out of range
inline constexpr HResult kStreamNotOpen = 0x800A0E78;              // 3704: operation on a closed object
inline constexpr HResult kStreamOperationNotAllowed = 0x800A0C93;  // 3219

// Request object (the platform's network error numbers).
inline constexpr HResult kHttpTimeout = 0x80072EE2;                // 12002
inline constexpr HResult kHttpInternalError = 0x80072EE4;          // 12004
inline constexpr HResult kHttpCancelled = 0x80072EF1;              // 12017 (operation cancelled)
inline constexpr HResult kHttpInvalidUrl = 0x80072EE5;             // 12005
inline constexpr HResult kHttpUnrecognizedScheme = 0x80072EE6;     // 12006
inline constexpr HResult kHttpNameNotResolved = 0x80072EE7;        // 12007
inline constexpr HResult kHttpCannotConnect = 0x80072EFD;          // 12029
inline constexpr HResult kHttpConnectionAborted = 0x80072EFE;      // 12030
inline constexpr HResult kHttpConnectionReset = 0x80072EFF;        // 12031
inline constexpr HResult kHttpInvalidServerResponse = 0x80072F78;  // 12152
inline constexpr HResult kHttpHeaderNotFound = 0x80072F76;         // 12150
inline constexpr HResult kHttpRedirectFailed = 0x80072F7A;         // 12156 (too many redirects)
inline constexpr HResult kHttpSecureFailure = 0x80072F8F;          // 12175
inline constexpr HResult kHttpBodyTooLarge = 0x80072F7C;           // 12156+: answer exceeds the body cap
inline constexpr HResult kHttpNotOpen = 0xC00CE23B;                // request used before open / send
}  // namespace code

}  // namespace tevrak::automation
