// The character encodings that pages and the text stream may name, with the
// labels by which the web names them. A label is looked up the way a browser
// looks up a document's charset: ASCII white space around it is ignored and
// letters match without regard to case. Every label maps to exactly one
// encoding; several labels usually share one (for example "latin1",
// "iso-8859-1" and "us-ascii" all mean windows-1252).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tevrak::platform {

enum class Encoding {
  Utf8,
  Ibm866,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_8I,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8R,
  Koi8U,
  Macintosh,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  XMacCyrillic,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
  // Stands for encodings that are unsafe to decode (ISO-2022-KR, HZ and
  // others): decoding anything but empty input gives one U+FFFD.
  Replacement,
  Utf16Be,
  Utf16Le,
  XUserDefined,
};

// The encoding that `label` names, or nullopt when it names none. Leading
// and trailing ASCII white space (tab, line feed, form feed, carriage return,
// space) is ignored; letters match without regard to ASCII case; nothing else
// is forgiven ("utf-8;" and "\"utf-8\"" are not labels).
std::optional<Encoding> encodingForLabel(std::string_view label) noexcept;

struct EncodingLabel {
  std::string_view label;  // in lower case
  Encoding encoding;
};

// Every label that encodingForLabel knows, sorted by label; static storage.
std::span<const EncodingLabel> allEncodingLabels() noexcept;

// The encoding's name in lower case, as a browser's decoder reports it
// ("utf-8", "gbk", "windows-1252", "shift_jis"). The view refers to static
// storage.
std::string_view encodingName(Encoding encoding) noexcept;

// What the text stream accepts as a charset name: a label as above, or,
// because pages copy charset names out of headers and markup, a label in
// double or single quotes ("'gbk'"), a label followed by ";" and parameters
// ("utf-8; foo=bar"), or a quoted label followed by ";" and parameters.
// Nullopt when what remains is still not a label.
std::optional<Encoding> encodingForCharsetName(std::string_view name) noexcept;

}  // namespace tevrak::platform
