// Address preparation against the URL standard's own tests: the http and
// https inputs of its test data (testdata/url_hosts.json), each with the
// host the standard gives it or its failure. The host that a transfer would
// use is read back from the prepared address with libcurl's parser, as the
// transfer reads it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "automation/automation_error.h"
#include "platform/http_url.h"

namespace tevrak::platform {
namespace {

nlohmann::json standardCases() {
  const char* source = std::getenv("TEVRAK_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("TEVRAK_SOURCE_DIR is not set (run the test through ctest)");
  std::ifstream file(std::filesystem::path(source) / "src/platform/testdata/url_hosts.json");
  if (!file) throw std::runtime_error("cannot read url_hosts.json");
  return nlohmann::json::parse(file).at("cases");
}

// The host libcurl connects to for a prepared address, or nothing when the
// address is refused, with the reason in `refusal`.
std::optional<std::string> preparedHost(const std::string& input, std::string& refusal) {
  std::string prepared;
  try {
    prepared = prepareUrl(input);
  } catch (const automation::AutomationError& error) {
    refusal = error.description();
    return std::nullopt;
  }
  struct Cleanup {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
  };
  std::unique_ptr<CURLU, Cleanup> handle(curl_url());
  if (curl_url_set(handle.get(), CURLUPART_URL, prepared.c_str(), 0) != CURLUE_OK) {
    ADD_FAILURE() << "prepared, but libcurl refuses it: " << prepared;
    return std::nullopt;
  }
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return std::nullopt;
  std::string text(host);
  curl_free(host);
  return text;
}

enum class Agreement { SameHost, BothRefuse, RefusedHere, AcceptedHere, OtherSpelling };

const char* agreementName(Agreement agreement) {
  switch (agreement) {
    case Agreement::SameHost:
      return "same host";
    case Agreement::BothRefuse:
      return "both refuse";
    case Agreement::RefusedHere:
      return "we refuse, the standard accepts";
    case Agreement::AcceptedHere:
      return "we accept, the standard refuses";
    case Agreement::OtherSpelling:
      return "different spelling";
  }
  return "?";
}

// Each input agrees with the standard, or is one of the refusals kept on
// purpose, which the case names in "refusedHere": the address must be
// written with "//", with no tab, line break or other control character,
// with one "@", with ASCII user information, with a host of letters, digits,
// hyphens and dots as a DNS name (and libcurl's parser) takes it.
TEST(PrepareUrlStandardTest, HostsAreTheStandardsOrRefused) {
  std::map<Agreement, int> counts;
  for (const nlohmann::json& entry : standardCases()) {
    const std::string input = entry.at("input");
    const bool standardRefuses = entry.value("failure", false);
    std::string refusal;
    const std::optional<std::string> host = preparedHost(input, refusal);
    Agreement agreement;
    if (!host) {
      agreement = standardRefuses ? Agreement::BothRefuse : Agreement::RefusedHere;
    } else if (standardRefuses) {
      agreement = Agreement::AcceptedHere;
    } else {
      agreement = *host == entry.at("hostname").get<std::string>() ? Agreement::SameHost : Agreement::OtherSpelling;
    }
    ++counts[agreement];
    const bool refusalKept = entry.contains("refusedHere");
    if (agreement == Agreement::RefusedHere) {
      EXPECT_TRUE(refusalKept) << agreementName(agreement) << ": "
                               << nlohmann::json{{"input", input}, {"refusal", refusal}}.dump();
    } else {
      EXPECT_TRUE(agreement == Agreement::SameHost || agreement == Agreement::BothRefuse)
          << agreementName(agreement) << ": " << nlohmann::json(input).dump() << " as " << host.value_or("");
      EXPECT_FALSE(refusalKept) << "no longer refused: " << nlohmann::json(input).dump();
    }
  }
  for (const auto& [agreement, count] : counts) std::cout << agreementName(agreement) << ": " << count << "\n";
}

}  // namespace
}  // namespace tevrak::platform
