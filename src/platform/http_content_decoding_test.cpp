// Compressed bodies that the request did not ask for: decoded as browsers
// decode them, the caller's headers unchanged, the body limit on the
// decoded size.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <mutex>
#include <random>

#include "automation/automation_error.h"
#include "localweb/local_web_server.h"
#include "platform/http_exchange.h"
#include "platform/http_header.h"

namespace tevrak::platform {
namespace {

using namespace std::chrono_literals;
using localweb::LocalWebServer;
using localweb::ResponseWriter;
using localweb::ServedRequest;

// gzip (windowBits 31) or zlib-wrapped deflate (15) of text.
std::string compressed(const std::string& text, int windowBits) {
  // Zeroed fields leave zalloc and zfree null, which makes zlib use its own allocator.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound must follow deflateInit2, as it depends on the chosen settings. With that much
  // room a single deflate call with Z_FINISH can complete the stream.
  std::string out(deflateBound(&stream, text.size()), '\0');
  // The cast only satisfies the field's type; deflate reads the input and does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer from its upper bound down to the bytes actually produced.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Settings that performGet reads, cleared for the test and put back after.
class ContentDecodingTest : public ::testing::Test {
 protected:
  // A proxy set in the environment could draw the requests away from the local server, and a
  // leftover body limit could refuse the pages.
  ContentDecodingTest() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "TEVRAK_MAX_BODY"}) {
      ::unsetenv(name);
    }
  }
  // The environment belongs to the whole process, so a limit set by one test would otherwise reach
  // the next.
  ~ContentDecodingTest() override { ::unsetenv("TEVRAK_MAX_BODY"); }

  static HttpResponse get(const std::string& url, HttpHeaders headers = {}) {
    return performGet(HttpRequest{url, std::move(headers), HttpTimeouts{2s, 2s, 2s, 2s}});
  }
};

TEST_F(ContentDecodingTest, CompressedBodiesAreDecodedAndTheRequestIsLeftAlone) {
  std::string page = "<html><body>";
  // The fixed seed yields the same page on every run. Each link takes at least 34 bytes, so the
  // page exceeds 680,000 bytes.
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) page += "<a href=\"http://p" + std::to_string(random() % 1000) + ".example/\">x</a>";
  page += "茶园网</body></html>";
  const std::string gzip = compressed(page, 31), deflate = compressed(page, 15);
  std::mutex mutex;
  std::vector<localweb::HeaderList> seen;
  // The server is declared after everything its handler captures by reference, so it is destroyed
  // before them.
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    {
      const std::lock_guard lock(mutex);
      seen.push_back(request.headers);
    }
    localweb::Response response;
    response.status = 200;
    response.reason = "OK";
    if (request.path == "/gzip") {
      response.headers = {{"Content-Encoding", "gzip"}};
      response.body = gzip;
    } else if (request.path == "/deflate") {
      response.headers = {{"Content-Encoding", "deflate"}};
      response.body = deflate;
    } else if (request.path == "/chunked-gzip") {
      response.headers = {{"Content-Encoding", "gzip"}};
      response.body = gzip;
      writer.sendChunked(response, 1000, localweb::ChunkedEnding::Complete);
      // The chunked response has already gone out; falling through to send would answer the
      // request twice.
      return;
    } else if (request.path == "/broken") {
      response.headers = {{"Content-Encoding", "gzip"}};
      response.body = "not gzip at all";
    } else {
      // Taken by "/plain": without a Content-Encoding the body must arrive as it was sent.
      response.body = page;
    }
    writer.send(response);
  });
  // The order of requests matters to the check at the end: these four are recorded as 0 to 3, the
  // one with Accept-Encoding as 4 and the broken one as 5.
  for (const char* path : {"/gzip", "/deflate", "/chunked-gzip", "/plain"}) {
    const HttpResponse response = get(server.origin() + path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, page) << path;
  }
  // A caller that asks for gzip gets the page too.
  EXPECT_EQ(get(server.origin() + "/gzip", {{"Accept-Encoding", "gzip"}}).body, page);
  try {
    get(server.origin() + "/broken");
    // Reached only when get returns, which would mean that undecodable bytes were passed off as a
    // page.
    ADD_FAILURE() << "a broken gzip body was accepted";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kHttpInvalidServerResponse) << error.description();
  }

  // No Accept-Encoding went out unless the caller set it.
  const std::lock_guard lock(mutex);
  // Six requests were made; stopping here on fewer keeps the loop from passing without having seen
  // number 4.
  ASSERT_GE(seen.size(), 6u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    std::size_t acceptEncoding = 0;
    for (const auto& [name, value] : seen[i]) {
      if (name == "Accept-Encoding") {
        ++acceptEncoding;
        EXPECT_EQ(value, "gzip");
      }
    }
    // Counting the header, rather than just looking for it, also catches one added next to the
    // caller's own.
    EXPECT_EQ(acceptEncoding, i == 4 ? 1u : 0u) << i;
  }
}

// A kilobyte that unpacks to ten megabytes fails as an oversize body, and
// the limit counts the decoded bytes.
TEST_F(ContentDecodingTest, TheBodyLimitCountsTheDecodedSize) {
  const std::string bomb = compressed(std::string(10 * 1024 * 1024, '\0'), 31);
  // The compressed body is far below the limit of 1,000,000 used next, so only its 10,485,760
  // decoded bytes can break that limit.
  ASSERT_LT(bomb.size(), 20000u);
  const std::string small = compressed(std::string(5000, 'a'), 31);
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    localweb::Response response;
    response.status = 200;
    response.reason = "OK";
    response.headers = {{"Content-Encoding", "gzip"}};
    response.body = request.path == "/bomb" ? bomb : small;
    writer.send(response);
  });
  ::setenv("TEVRAK_MAX_BODY", "1000000", 1);
  try {
    get(server.origin() + "/bomb");
    ADD_FAILURE() << "the bomb went off";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kHttpBodyTooLarge) << error.description();
  }
  ::setenv("TEVRAK_MAX_BODY", "4999", 1);
  // The limit changes between requests within one process, so this also shows that each request
  // works with the current value.
  try {
    get(server.origin() + "/small");
    ADD_FAILURE() << "5000 decoded bytes passed a limit of 4999";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kHttpBodyTooLarge) << error.description();
  }
  ::setenv("TEVRAK_MAX_BODY", "5000", 1);
  // The limit is inclusive: exactly 5000 decoded bytes pass a limit of 5000.
  EXPECT_EQ(get(server.origin() + "/small").body, std::string(5000, 'a'));
}

}  // namespace
}  // namespace tevrak::platform
