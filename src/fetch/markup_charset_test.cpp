// The markup's charset declaration as the fetcher now finds it (the request
// object's search for the first "charset=" and its run, decoding only that
// part, then the pattern over the part) against the way it found it before
// (the pattern over the whole response text, the body decoded as UTF-8):
// the same group, or none, on hand-made bodies and on generated ones. The
// pattern runs on the RegExp object's engine with the fetcher's flags.
#include "markup_charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/response_text_decoding.h"
#include "platform/response_text_part.h"
#include "regex/compiled_pattern.h"

namespace tevrak::fetch {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const regex::CompiledPattern& markupPattern() {
  static const regex::CompiledPattern pattern =
      regex::CompiledPattern::compile(kMarkupPattern, {.ignoreCase = true, .multiLine = true});
  return pattern;
}

std::optional<std::string> firstGroup(std::string_view text) {
  const std::optional<regex::Match> match = markupPattern().firstMatch(text);
  if (!match) return std::nullopt;
  return std::string(match->groups.at(0).value().in(text));
}

std::optional<std::string> throughWholeText(std::string_view body) {
  return firstGroup(platform::decodeResponseText(bytesOf(body), "text/html"));
}

std::optional<std::string> throughSearch(std::string_view body) {
  const std::optional<std::string> part = platform::findLeadAndRunInUtf8Body(bytesOf(body), kMarkupLead, kMarkupStops);
  return firstGroup(part.value_or(std::string()));
}

std::string shown(const std::optional<std::string>& group) { return group ? "\"" + *group + "\"" : "no match"; }

TEST(MarkupCharsetTest, HandMadeBodies) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> group;  // as the whole text gives it
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"plain", "<meta charset=gbk>", "gbk"},
      {"capitals", "<META CONTENT=\"text/html; CHARSET=GBK\">", "GBK"},
      {"mixed case", "ChArSeT=Big5'", "Big5"},
      {"long s is not s, so the later one wins",
       "<meta char\xC5\xBF"
       "et=big5><meta charset=gbk>",
       "gbk"},
      {"Kelvin sign and fullwidth letters are not letters of charset",
       "\xE2\x84\xAA charset\xEF\xBC\x9D"
       "x \xEF\xBD\x83harset=y charset=z<",
       "z"},
      {"invalid bytes inside the group",
       "charset=g\xFF"
       "b\x81k>",
       "g" + fffd + "b" + fffd + "k"},
      {"invalid bytes around the declaration",
       "\xD6\xD0\xFF"
       "charset=gbk\xFF\xD6>",
       "gbk" + fffd + fffd},
      {"GBK pairs in the group", "charset=\xD6\xD0\xCE\xC4\"", fffd + fffd + fffd + fffd},
      {"group runs to the end of the body", "<meta charset=gb2312", "gb2312"},
      {"incomplete sequence at the end", "charset=gb\xE4\xB8", "gb" + fffd},
      {"delimiter right after an incomplete sequence", "charset=\xE4\xB8>rest", fffd},
      {"quote right after three bytes of four", "charset=a\xF0\x9F\x98'b", "a" + fffd},
      {"overlong form and surrogate", "charset=\xC0\xAF\xED\xA0\x80<", fffd + fffd + fffd + fffd + fffd},
      {"valid UTF-8 kept", "charset=\xE4\xB8\xAD\xC5\xBF>", "\xE4\xB8\xAD\xC5\xBF"},
      {"byte-order mark starting the body is dropped",
       "\xEF\xBB\xBF"
       "charset=gbk",
       "gbk"},
      {"byte-order mark starting the group is kept", "charset=\xEF\xBB\xBFgbk>", "\xEF\xBB\xBFgbk"},
      {"line breaks and NUL belong to the group", std::string("charset=gb\nk\r\0x>", 16), std::string("gb\nk\r\0x", 7)},
      {"spaces stay for the fetcher to trim", "charset= gbk >", " gbk "},
      {"an empty group does not match", "charset=>charset=\"x charset=utf-8>", "utf-8"},
      {"overlapping leads", "charset=charset=x", "charset=x"},
      {"lead at the end", "<meta charset=", std::nullopt},
      {"lead split by a bad byte",
       "chars\xFF"
       "et=gbk",
       std::nullopt},
      {"no lead", "\xD6\xD0\xCE\xC4 <p>charset</p> =gbk", std::nullopt},
      {"empty body", "", std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(shown(throughWholeText(c.body)), shown(c.group)) << c.name << ": the table is wrong";
    EXPECT_EQ(shown(throughSearch(c.body)), shown(c.group)) << c.name;
  }
}

// Bodies of random pieces: ASCII, the lead in several spellings, delimiters,
// GBK pairs, stray high bytes, cut and malformed UTF-8 sequences.
std::string generatedBody(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"charset=",
                                                  "CHARSET=",
                                                  "ChArSet=",
                                                  "char\xC5\xBF"
                                                  "et=",
                                                  "charset",
                                                  "chars",
                                                  "et=",
                                                  "=",
                                                  "c",
                                                  "gbk",
                                                  "utf-8",
                                                  " ",
                                                  "\n",
                                                  std::string(1, '\0'),
                                                  ">",
                                                  "<",
                                                  "\"",
                                                  "'",
                                                  "\xE4\xB8",
                                                  "\xF0\x9F\x98",
                                                  "\xC3",
                                                  "\xE4\xB8\xAD",
                                                  "\xC5\xBF",
                                                  "\xEF\xBB\xBF",
                                                  "\xE2\x84\xAA",
                                                  "\xC0\xAF",
                                                  "\xED\xA0\x80",
                                                  "\xF4\x90\x80\x80"};
  std::uniform_int_distribution<int> count(0, 24);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() + 2);
  std::uniform_int_distribution<int> high(0x80, 0xFF);
  std::uniform_int_distribution<int> trail(0x40, 0xFE);
  std::string body;
  for (int n = count(random); n > 0; --n) {
    const std::size_t which = piece(random);
    if (which < pieces.size()) {
      body += pieces[which];
    } else if (which == pieces.size()) {  // a GBK pair, its trail byte ASCII or not
      body += static_cast<char>(high(random) | 0x81);
      body += static_cast<char>(trail(random));
    } else {
      body += static_cast<char>(high(random));
    }
  }
  return body;
}

TEST(MarkupCharsetTest, GeneratedBodies) {
  std::mt19937 random(20250125);
  int matched = 0;
  int unmatched = 0;
  for (int i = 0; i < 50000; ++i) {
    const std::string body = generatedBody(random);
    if (!platform::readsAsUtf8(bytesOf(body))) continue;  // a UTF-16 mark: the object searches its text
    const std::optional<std::string> whole = throughWholeText(body);
    ASSERT_EQ(shown(throughSearch(body)), shown(whole)) << ::testing::PrintToString(body);
    ++(whole ? matched : unmatched);
  }
  // Both ways out are taken often, so a fault in either would show.
  EXPECT_GT(matched, 10000);
  EXPECT_GT(unmatched, 10000);
}

}  // namespace
}  // namespace tevrak::fetch
