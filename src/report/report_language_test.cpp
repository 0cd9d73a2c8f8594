/*
 * Checks how the report language is chosen and how messages are looked up, with the real catalogue
 * where Chinese is expected. Those tests need the compiled catalogue at the place derived from the
 * running program's path; without it they would get English and fail. The tests share one process:
 * the environment test leaves its four variables unset, and no test calls chooseLanguage, so the
 * process's own language stays English.
 */
#include "report/report_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace tevrak::report {
namespace {

TEST(ReportLanguageTest, TheEnvironmentChoosesAsGettextReadsIt) {
  // A nullptr leaves the variable unset, while "" sets it to nothing; the lookup must skip both.
  struct Case {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    ReportLanguage expected;
  };
  // Two rows pin the order: an English LC_ALL beats a Chinese LANG, and with LANGUAGE and LC_ALL
  // empty, LC_MESSAGES decides before LANG is read.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, ReportLanguage::English},
      {nullptr, nullptr, nullptr, "zh_CN.UTF-8", ReportLanguage::Chinese},
      {nullptr, nullptr, nullptr, "zh_TW.Big5", ReportLanguage::Chinese},
      {nullptr, "en_US.UTF-8", nullptr, "zh_CN.UTF-8", ReportLanguage::English},
      {"zh_CN:en", "C", nullptr, "C", ReportLanguage::Chinese},
      {"", "", "zh_CN.GB18030", "en_GB", ReportLanguage::Chinese},
      {nullptr, nullptr, nullptr, "C.UTF-8", ReportLanguage::English},
  };
  const auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const Case& test : cases) {
    set("LANGUAGE", test.language);
    set("LC_ALL", test.all);
    set("LC_MESSAGES", test.messages);
    set("LANG", test.lang);
    EXPECT_EQ(languageFromEnvironment(), test.expected) << (test.lang ? test.lang : "-");
  }
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
  EXPECT_EQ(languageNamed("zh"), ReportLanguage::Chinese);
  EXPECT_EQ(languageNamed("en"), ReportLanguage::English);
  // Only the exact short names count here, unlike the prefix test used on the environment.
  EXPECT_EQ(languageNamed("zh_CN"), std::nullopt);
}

TEST(ReportLanguageTest, EnglishIsTheMessageItselfAndFillPutsTheValuesIn) {
  EXPECT_STREQ(tr("no link back"), "no link back");
  EXPECT_STREQ(trIn("search engine", "refused"), "refused");
  EXPECT_STREQ(trn("%1 partner", "%1 partners", 1), "%1 partner");
  EXPECT_STREQ(trn("%1 partner", "%1 partners", 0), "%1 partners");
  // Values may be used out of order, and a percent sign without a digit after it stays as it is.
  EXPECT_EQ(fill("%2 of %1, 100%", {"a", "b"}), "b of a, 100%");
  EXPECT_EQ(fill("%3 stays", {"a"}), "%3 stays");
}

}  // namespace
// A server answers each page in its reader's language while its own stays
// English, and its environment (which the C library's messages follow) as
// it was.
TEST(ReportLanguageTest, AGivenLanguageNeedsNoChangeOfTheProcess) {
  const char* before = std::getenv("LANGUAGE");
  // Copied, since the pointer from getenv may not survive a change of the environment, which is
  // what the last check looks for.
  const std::string language = before ? before : "(unset)";
  ASSERT_EQ(currentLanguage(), ReportLanguage::English);
  EXPECT_STREQ(trAs(ReportLanguage::Chinese, "number of partners"), "友链数");
  EXPECT_STREQ(trInAs(ReportLanguage::Chinese, "change", "lost"), trInAs(ReportLanguage::Chinese, "change", "lost"));
  // Shows that the entry kept under the context was found: the fallback would be the bare message.
  EXPECT_STRNE(trInAs(ReportLanguage::Chinese, "change", "lost"), "lost");
  EXPECT_STREQ(trAs(ReportLanguage::Chinese, "a message nobody wrote"), "a message nobody wrote");
  EXPECT_STREQ(trAs(ReportLanguage::English, "number of partners"), "number of partners");
  EXPECT_STREQ(tr("number of partners"), "number of partners");
  const char* after = std::getenv("LANGUAGE");
  EXPECT_EQ(after ? after : "(unset)", language);
}

}  // namespace tevrak::report

namespace tevrak::report {
namespace {

// A page that asks for Chinese gets it on its thread while the process
// stays English, and scopes nest.
TEST(ReportLanguageTest, AScopeChoosesTheLanguageOfItsThreadOnly) {
  ASSERT_EQ(currentLanguage(), ReportLanguage::English);
  {
    const LanguageScope chinese(ReportLanguage::Chinese);
    EXPECT_STREQ(tr("yes"), "有");
    {
      const EnglishScope english;
      EXPECT_STREQ(tr("yes"), "yes");
    }
    // The inner scope's destructor has put back the language it found, Chinese, not the process's
    // English.
    EXPECT_STREQ(tr("yes"), "有");
    // The scope is thread-local, so a new thread starts without one and uses the process's
    // language.
    std::thread([] { EXPECT_STREQ(tr("yes"), "yes"); }).join();
  }
  EXPECT_STREQ(tr("yes"), "yes");
  // Nothing of the process changed: gettext would now give the C
  // library's own messages in Chinese.
  EXPECT_EQ(std::getenv("LANGUAGE") == nullptr || std::string(std::getenv("LANGUAGE")) != "zh_CN", true);
}

}  // namespace
}  // namespace tevrak::report
