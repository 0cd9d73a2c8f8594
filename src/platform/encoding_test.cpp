/*
 * Checks the lookup from a charset label to an Encoding and on to the encoding's name, against the
 * runtime's own decoder through NodeOracle, against the table itself and against cases written out
 * by hand. Bare labels go through encodingForLabel, which ignores case and surrounding white
 * space; names as pages write them go through encodingForCharsetName, which also accepts quotes
 * and trailing parameters. The near misses in kNotLabels are used twice, once for the oracle and
 * once for a plain refusal test, so refusals are still checked when no oracle can be run.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testdata/node_oracle.h"

namespace tevrak::platform {
namespace {

using testing::NodeOracle;

// The runtime's TextDecoder refuses the replacement encoding by design and
// has no decoder for these two; for them the table is checked by name only.
bool isMissingFromOracle(Encoding encoding) {
  return encoding == Encoding::Replacement || encoding == Encoding::Iso8859_16 || encoding == Encoding::XUserDefined;
}

// Changes only the bytes a to z, so the result does not depend on the locale and any other byte
// passes through as it is.
std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Raises letters at even indexes only: "utf-8" becomes "UtF-8". A digit or hyphen at an even index
// stays the same but still uses up its turn. The mix catches a lookup that knows just the
// all-lower and all-upper spellings.
std::string alternateCase(std::string text) {
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
  return text;
}

// Strings that are no label, though each is close to one.
const std::vector<std::string> kNotLabels = {"",
                                             " ",
                                             "utf-32",
                                             "latin-1",
                                             "x-mac-greek",
                                             "iso-8859-1x",
                                             "iso-8859-12",
                                             "windows-1259",
                                             "utf-7",
                                             "utf8;",
                                             "\"utf-8\"",
                                             "utf-8 x",
                                             "utf-8\v",
                                             "\vutf-8",
                                             "u tf-8",
                                             "gb2312\x01",
                                             "iso_8859-1:1988",
                                             "cp936",
                                             "big5hkscs",
                                             "euc_kr",
                                             "shift-jis2004",
                                             "unicode-1-1-utf-7",
                                             "x-user-defined2"};

// Unicode case mapping must not apply: only ASCII letters fold, and only
// ASCII white space is ignored.
const std::vector<std::string> kNonAsciiLookalikes = {"\u212Aoi8-r",  // KELVIN SIGN, which lowercases to "k"
                                                      "utf\u017F8",   // LATIN SMALL LETTER LONG S
                                                      "\u0130so-8859-2",
                                                      "\u00A0utf-8",  // NO-BREAK SPACE
                                                      "utf-8\u3000",  // IDEOGRAPHIC SPACE
                                                      "utf\u20108"};  // HYPHEN

// Gathers all the labels first and asks the oracle about them in a single run; answers and labels
// are then paired by index.
TEST(EncodingLabelTest, EveryLabelVariantMatchesTheRuntimesDecoder) {
  if (auto reason = NodeOracle::unavailableReason()) GTEST_SKIP() << "no oracle: " << *reason;

  std::vector<std::string> labels;
  for (const EncodingLabel& entry : allEncodingLabels()) {
    if (isMissingFromOracle(entry.encoding)) continue;
    const std::string label(entry.label);
    // Six spellings of each label, three of them with white space around it. Tab, line feed, form
    // feed, carriage return and space are all used; the vertical tab is not, because kNotLabels
    // expects it to make a label invalid.
    for (const std::string& variant : {label, upperAscii(label), alternateCase(label), " " + label,
                                       "\t\n\f\r " + upperAscii(label) + " \r\n\f\t", label + "\n"}) {
      labels.push_back(variant);
    }
  }
  // The near misses go to the oracle too, so that their refusal is confirmed by the decoder and
  // not merely assumed by this test file.
  labels.insert(labels.end(), kNotLabels.begin(), kNotLabels.end());

  const nlohmann::json answer = NodeOracle::run("label_oracle.js", {{"labels", labels}});
  const auto& encodings = answer.at("encodings");
  // Has to stop the test on a mismatch: the loop below indexes encodings by the position in
  // labels.
  ASSERT_EQ(encodings.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto ours = encodingForLabel(labels[i]);
    // The oracle answers null for a label it refuses. Turning a refusal into "(none)" on both
    // sides lets one string comparison cover known and unknown labels, and a mismatch prints both
    // names.
    const std::string expected = encodings[i].is_null() ? "(none)" : encodings[i].get<std::string>();
    EXPECT_EQ(ours ? std::string(encodingName(*ours)) : "(none)", expected)
        << "label " << nlohmann::json(labels[i]).dump();
  }
}

TEST(EncodingLabelTest, TableHasEveryEncodingAndNoLabelTwice) {
  std::set<std::string_view> seen;
  std::set<Encoding> covered;
  for (const EncodingLabel& entry : allEncodingLabels()) {
    // insert reports false in second when the label was already in the set, which is how a
    // duplicate row shows up.
    EXPECT_TRUE(seen.insert(entry.label).second) << entry.label;
    EXPECT_EQ(encodingForLabel(entry.label), entry.encoding) << entry.label;
    covered.insert(entry.encoding);
  }
  // Counts on the enumerators running from 0 without gaps and on XUserDefined being the last, so
  // that its value plus one is the number of encodings. An enumerator placed after it has to take
  // its place here.
  EXPECT_EQ(covered.size(), static_cast<std::size_t>(Encoding::XUserDefined) + 1);
}

// Covers by hand the encodings that isMissingFromOracle keeps out of the oracle comparison. Upper
// case and padding are mixed in because the generated variants are not tried for these, and
// several unrelated labels must all lead to Replacement.
TEST(EncodingLabelTest, EncodingsTheRuntimeLacksAreFoundByTheirLabels) {
  const struct {
    const char* label;
    Encoding encoding;
    const char* name;
  } cases[] = {
      {"ISO-8859-16", Encoding::Iso8859_16, "iso-8859-16"},
      {" x-user-defined ", Encoding::XUserDefined, "x-user-defined"},
      {"replacement", Encoding::Replacement, "replacement"},
      {"ISO-2022-KR", Encoding::Replacement, "replacement"},
      {"hz-gb-2312", Encoding::Replacement, "replacement"},
      {"csiso2022kr", Encoding::Replacement, "replacement"},
      {"iso-2022-cn-ext", Encoding::Replacement, "replacement"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodingForLabel(c.label), c.encoding) << c.label;
    EXPECT_EQ(encodingName(c.encoding), c.name);
  }
}

TEST(EncodingLabelTest, RefusesWhatIsNotALabel) {
  // dump() prints the text quoted and with control characters escaped, so a failure on "utf-8\v"
  // can be told from one on another entry.
  for (const std::string& text : kNotLabels)
    EXPECT_EQ(encodingForLabel(text), std::nullopt) << nlohmann::json(text).dump();
  for (const std::string& text : kNonAsciiLookalikes) {
    EXPECT_EQ(encodingForLabel(text), std::nullopt) << nlohmann::json(text).dump();
  }
  // Longer than any label, so the lookup must not copy it into its buffer.
  EXPECT_EQ(encodingForLabel(std::string(4096, 'a')), std::nullopt);
  // The explicit length of 6 keeps the NUL as the last character. Made from the literal alone, the
  // view would end before it and be the valid label "utf-8".
  EXPECT_EQ(encodingForLabel(std::string_view("utf-8\0", 6)), std::nullopt);
}

// The name belongs to the encoding and not to the label that was looked up: "GB2312" and "x-gbk"
// both come back as "gbk", and "latin1" as "windows-1252".
TEST(EncodingLabelTest, NamesAreTheDecodersLowerCaseNames) {
  const struct {
    const char* label;
    const char* name;
  } cases[] = {
      {"GB2312", "gbk"},
      {"x-gbk", "gbk"},
      {"GB18030", "gb18030"},
      {"Big5-HKSCS", "big5"},
      {"latin1", "windows-1252"},
      {"US-ASCII", "windows-1252"},
      {"iso-8859-9", "windows-1254"},
      {"tis-620", "windows-874"},
      {"sjis", "shift_jis"},
      {"windows-949", "euc-kr"},
      {"utf-16", "utf-16le"},
      {"unicodeFFFE", "utf-16be"},
      {"logical", "iso-8859-8-i"},
      {"mac", "macintosh"},
      {"koi", "koi8-r"},
      {"x-mac-ukrainian", "x-mac-cyrillic"},
      {"utf8", "utf-8"},
  };
  for (const auto& c : cases) {
    const auto encoding = encodingForLabel(c.label);
    // Ends the test when a label is unknown, since the next line dereferences the optional.
    ASSERT_TRUE(encoding) << c.label;
    EXPECT_EQ(encodingName(*encoding), c.name) << c.label;
  }
}

// Three things are tolerated beyond a bare label's rules: one matching pair of quotes, white space
// inside it, and anything after a semicolon. They combine: in "\"shift_jis\"; q=1" both the
// parameter and the quotes have to go before the label is found. encodingForLabel itself refuses
// such forms, as "\"utf-8\"" and "utf8;" in kNotLabels show.
TEST(EncodingCharsetNameTest, AcceptsLabelsAsPagesWriteThem) {
  const struct {
    const char* name;
    Encoding encoding;
  } cases[] = {
      {"utf-8", Encoding::Utf8},           {"  GBK\t", Encoding::Gbk},
      {"\"utf-8\"", Encoding::Utf8},       {"'gbk'", Encoding::Gbk},
      {"' gb2312 '", Encoding::Gbk},       {"utf-8; foo=bar", Encoding::Utf8},
      {"gb2312; x", Encoding::Gbk},        {"gb2312;", Encoding::Gbk},
      {"big5 ;charset=x", Encoding::Big5}, {"\"shift_jis\"; q=1", Encoding::ShiftJis},
      {"'euc-kr';", Encoding::EucKr},      {" \"windows-1252\" ", Encoding::Windows1252},
  };
  for (const auto& c : cases) EXPECT_EQ(encodingForCharsetName(c.name), c.encoding) << c.name;
}

// Marks where the tolerance ends. Quotes must match and enclose the whole name, something must
// stand before the semicolon, and a semicolon inside quotes does not cut the name. A complete
// content type such as "text/html; charset=utf-8" is refused as well, so a caller has to extract
// the charset value first.
TEST(EncodingCharsetNameTest, RefusesWhatIsStillNotALabel) {
  const char* cases[] = {
      "",
      ";",
      "; utf-8",
      "\"utf-8",
      "utf-8\"",
      "'gbk\"",
      "\"\"",
      "\"bogus\"",
      "bogus; utf-8",
      "\"utf-8\" x",
      "\"utf-8\"\"gbk\"",
      "utf-8 foo",
      "\"utf-8;x\"",
      "charset=utf-8",
      "text/html; charset=utf-8",
      "'utf-8'' ",
  };
  for (const char* name : cases) EXPECT_EQ(encodingForCharsetName(name), std::nullopt) << name;
}

}  // namespace
}  // namespace tevrak::platform
