// `tevrak serve` under load: wrk for 30 s (TEVRAK_LOAD_SECONDS) on 64
// connections, each posting a getLinks call to /api/call, whose home page
// is a generated portal page of 100 KB that a local server answers as the
// HTTP proxy. No request may fail or answer other than 2xx, and the
// server's resident memory at the end must be within 10% of what it was
// after the first 10 s (not under ASan, whose quarantine grows).
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "localweb/local_web_server.h"
#include "testing/page_generator.h"
#include "testing/process_runner.h"
#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace tevrak {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// VmRSS of a process in kB, 0 when it cannot be read.
long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

int loadSeconds() {
  const char* text = std::getenv("TEVRAK_LOAD_SECONDS");
  return text ? std::max(11, std::atoi(text)) : 30;
}

TEST(ServeUnderLoad, GetLinksCallsForThirtySecondsWithoutErrorsOrGrowth) {
  if (!fs::exists("/usr/bin/wrk")) GTEST_SKIP() << "wrk is not installed (scripts/test installs it)";
  const std::string page = testing::portalPage(100 * 1024, testing::PageCharset::Utf8);
  localweb::LocalWebServer home([&page](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    writer.send({200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, page});
  });
  testing::TemporaryFolder folder("serve-load");
  const std::string body = R"({"method": "getLinks", "args": [")" + std::string(testing::kPortalDomain) + R"("]})";
  std::ofstream(folder.path() / "post.lua")
      << "wrk.method = \"POST\"\nwrk.body = '" << body << "'\nwrk.headers[\"Content-Type\"] = \"application/json\"\n";

  testing::RunningProcess serve(testing::tevrakProgram(),
                                {"serve", "--listen", "127.0.0.1:0", "--jobs", "16", "--rate", "0", "--pages",
                                 (testing::sourceDirectory() / "samplepages").string()},
                                {{"http_proxy", home.origin()}, {"no_proxy", ""}});
  const auto listening = serve.waitForListeningPort(30s);
  ASSERT_TRUE(listening) << "serve did not start:\n" << serve.errors();
  const int port = *listening;
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30s);
  auto first = client.Post("/api/call", body, "application/json");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200) << first->body;
  ASSERT_NE(first->body.find("http://"), std::string::npos) << "the harvest lists partner links";

  const int seconds = loadSeconds();
  testing::RunningProcess wrk(
      "/usr/bin/wrk",
      {"-t", "4", "-c", "64", "-d", std::to_string(seconds) + "s", "--timeout", "30s", "-s",
       (folder.path() / "post.lua").string(), "http://127.0.0.1:" + std::to_string(port) + "/api/call"},
      {});
  std::this_thread::sleep_for(10s);
  const long atTenSeconds = residentKilobytes(serve.pid());
  const testing::ProcessResult load = wrk.finish(std::chrono::seconds(seconds + 60));
  const long atTheEnd = residentKilobytes(serve.pid());
  ASSERT_EQ(load.exitCode, 0) << load.errors;
  EXPECT_EQ(load.output.find("Non-2xx"), std::string::npos) << load.output;
  EXPECT_EQ(load.output.find("Socket errors"), std::string::npos) << load.output;
  // wrk's "N requests in": read without <regex>, inside which gcc 12's
  // ASan build warns (-Wmaybe-uninitialized).
  const std::size_t in = load.output.find(" requests in");
  ASSERT_NE(in, std::string::npos) << load.output;
  const std::size_t start = load.output.find_last_not_of("0123456789", in - 1) + 1;
  ASSERT_LT(start, in) << load.output;
  const long requests = std::stol(load.output.substr(start, in - start));
  EXPECT_GT(requests, 0);
  std::cerr << "serve under load: " << requests << " requests in " << seconds << " s; VmRSS " << atTenSeconds
            << " kB at 10 s, " << atTheEnd << " kB at the end\n";
#if !defined(__SANITIZE_ADDRESS__)
  ASSERT_GT(atTenSeconds, 0);
  // Only growth is a fault; memory the allocator gives back is not. The
  // 4 MiB allow for an arena more that a busy machine's scheduling may
  // make the allocator open; a leak of a few hundred bytes a request over
  // the last 20 s still shows, even at a slow machine's tens of thousands.
  EXPECT_LE(atTheEnd, atTenSeconds * 11 / 10 + 4096) << "resident memory grew by more than 10% and 4 MiB";
#endif
  serve.signal(SIGTERM);
  EXPECT_EQ(serve.finish(30s).exitCode, 0);
}

}  // namespace
}  // namespace tevrak
