// The taken-hosts rule (internal/taken_hosts.h: remembered answers, the
// triple filter, the suffix automaton) against the rule as written: a plain
// search of the text of the hosts taken so far, each behind a ",".
#include "taken_hosts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "substring_index.h"

namespace tevrak::links {
namespace {

// A host of one to length bytes from alphabet: a small alphabet makes hosts
// that occur inside earlier ones, across the commas too, and fills the
// triple filter so that the automaton answers.
std::string randomHost(std::mt19937& random, std::string_view alphabet, std::size_t length) {
  std::string host(1 + random() % length, ' ');
  for (char& c : host) c = alphabet[random() % alphabet.size()];
  return host;
}

TEST(TakenHosts, AnswersAsAPlainSearchOfTheTakenText) {
  struct Run {
    std::string_view alphabet;
    std::size_t length;
    int hosts;
  };
  const std::vector<Run> runs = {
      {"ab,", 6, 2000},                                       // mostly found
      {"abc.-,", 8, 20000},                                   // found and not, across commas
      {"abcdefghijklmnopqrstuvwxyz0123456789.-", 12, 40000},  // mostly new, the filter full
  };
  std::mt19937 random(27);
  for (const Run& run : runs) {
    TakenHosts taken;
    std::string plain;  // the rule as written
    int agreed = 0;
    for (int i = 0; i < run.hosts; ++i) {
      const std::string host = randomHost(random, run.alphabet, run.length);
      const bool expected = plain.find(host) != std::string::npos;
      ASSERT_EQ(taken.contains(host), expected) << host << " after " << i << " hosts of " << run.alphabet;
      ++agreed;
      if (!expected) {
        taken.add(host);
        plain += ',' + host;
      }
    }
    EXPECT_EQ(taken.text(), plain);
    EXPECT_EQ(agreed, run.hosts);
  }
}

TEST(SubstringIndex, FindsEverySubstringAndNothingElse) {
  std::mt19937 random(22);
  SubstringIndex index;
  std::string text;
  EXPECT_TRUE(index.contains(""));
  EXPECT_FALSE(index.contains("a"));
  for (int round = 0; round < 200; ++round) {
    const std::string piece = randomHost(random, "abcab\xff\x01", 20);
    index.append(piece);
    text += piece;
    for (int probe = 0; probe < 50; ++probe) {
      // Half the probes are parts of the text, half anything.
      std::string needle;
      if (probe % 2 == 0) {
        const std::size_t begin = random() % text.size();
        needle = text.substr(begin, 1 + random() % 30);
      } else {
        needle = randomHost(random, "abc\xff\x01", 12);
      }
      ASSERT_EQ(index.contains(needle), text.find(needle) != std::string::npos) << round << " " << probe;
    }
  }
}

}  // namespace
}  // namespace tevrak::links
