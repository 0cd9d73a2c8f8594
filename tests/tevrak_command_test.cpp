// The tevrak command's contract: argument forms, output, exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "localweb/local_web_server.h"
#include "testing/process_runner.h"

namespace tevrak::testing {
namespace {

using Json = nlohmann::json;

// Runs the built program as a process of its own, so the tests see what a shell would: exit code,
// standard output and standard error, each apart. The options supply its input and environment.
ProcessResult tevrak(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) {
  return runProcess(tevrakProgram(), arguments, options);
}

// A host with nothing listening: every fetch fails at once, without a network.
constexpr const char* kRefusingHost = "127.0.0.1:1";

TEST(TevrakCommandTest, MissingArgumentIsAWrongNumberOfArguments) {
  // The name is in lower case and the domain is missing. The error is about the argument, so the
  // method was found despite its spelling.
  ProcessResult result = tevrak({"call", "getlinks"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "");
  // rfind with position 0 looks only at the start of the text, so 0 means that the line begins
  // with this prefix.
  EXPECT_EQ(result.errors.rfind("error 0x8002000E: ", 0), 0u) << result.errors;
}

TEST(TevrakCommandTest, MethodNamesIgnoreLetterCase) {
  // The two runs are compared with each other and not with a fixed outcome, so the test holds
  // whatever a refused fetch reports.
  ProcessResult upper = tevrak({"call", "GETLINKS", kRefusingHost});
  ProcessResult exact = tevrak({"call", "getLinks", kRefusingHost});
  EXPECT_EQ(upper.exitCode, exact.exitCode);
  EXPECT_EQ(upper.output, exact.output);
  EXPECT_EQ(upper.errors, exact.errors);
  // A name that matches in no letter case gets a different code from that of a missing argument.
  EXPECT_EQ(tevrak({"call", "noSuchMethod"}).errors.rfind("error 0x80020006: ", 0), 0u);
}

TEST(TevrakCommandTest, UnboundObjectFailsWithObjectNotSet) {
  ProcessResult result = tevrak({"call", "--unbound", "kz", "a.com", "x"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errors, "error 0x800A005B: Object variable not set\n");
}

TEST(TevrakCommandTest, PageReportsResultsAndTheApplicationStore) {
  ProcessOptions options;
  // The first call has no args at all and the second has an empty list; only the first is an
  // error, since getLinks needs a domain.
  options.input = R"({"application": {"bdkzurl": 1, "note": "x"},
                      "calls": [{"method": "getLinks"}, {"method": "OnEndPage", "args": []}]})";
  ProcessResult result = tevrak({"page", "-"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  Json page = Json::parse(result.output);
  // A failed call is reported in its own result, with the code the command line prints for it. It
  // neither stops the next call nor changes the exit code, which is 0 above.
  EXPECT_EQ(page["results"][0]["error"]["code"], "0x8002000E");
  EXPECT_TRUE(page["results"][1]["value"].is_null());
  // Neither call touched the store, so it comes back just as it was given, number and text alike.
  EXPECT_EQ(page["application"], Json::parse(R"({"bdkzurl": 1, "note": "x"})"));
}

TEST(TevrakCommandTest, PageShowsTheCharsetWrittenBackIntoEncode) {
  // The four bytes are the two characters 你好 in GBK. The header names GBK while the call below
  // asks for gb2312, so the test can tell which charset was reported.
  localweb::LocalWebServer server([](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    writer.send({200, "OK", {{"Content-Type", "text/html; charset=GBK"}}, "\xC4\xE3\xBA\xC3"});
  });
  ProcessOptions options;
  options.input = R"({"calls": [{"method": "getHTML", "args": [")" + server.origin() + R"(/", "gb2312"]}]})";
  // Here page is given without "-", and it reads standard input all the same.
  ProcessResult result = tevrak({"page"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  Json call = Json::parse(result.output)["results"][0];
  EXPECT_EQ(call["value"], Json::parse(R"(["你好", "GBK"])"));
  // The arguments are printed as they stand after the call: "gb2312" went in, and the charset
  // found has replaced it.
  EXPECT_EQ(call["args"][1], "GBK");
}

// Exit code 2 means that the command could not be carried out as written, while a call that ran
// and failed exits 1 in the tests above. Input that is not JSON counts as the first kind.
TEST(TevrakCommandTest, UsageErrorsExitTwo) {
  EXPECT_EQ(tevrak({"call", "bianma", ":bogus", "x"}).exitCode, 2);
  EXPECT_EQ(tevrak({"call"}).exitCode, 2);
  EXPECT_EQ(tevrak({"nonsense"}).exitCode, 2);
  ProcessOptions empty;
  empty.input = "not json";
  EXPECT_EQ(tevrak({"page", "-"}, empty).exitCode, 2);
}

// Each command that needs the component says how to register it.
TEST(TevrakCommandTest, UnregisteredClassExitsTwo) {
  // Only the path is made up and no file is written there, so the class cannot be found. The
  // process id keeps test runs at the same time apart.
  auto registry = std::filesystem::temp_directory_path() / ("tevrak-empty-registry-" + std::to_string(::getpid()));
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {{"call", "getLinks", "a.com"}, "", "tevrak call: "},
      {{"page", "-"}, R"({"calls": [{"method": "bianma", "args": ["x"]}]})", "tevrak page: "},
  };
  for (const Case& test : cases) {
    ProcessOptions options;
    options.environment = {{"TEVRAK_REGISTRY", registry.string()}};
    options.input = test.input;
    ProcessResult result = tevrak(test.arguments, options);
    EXPECT_EQ(result.exitCode, 2) << test.prefix;
    // The prefix names the subcommand that failed, so each case brings its own.
    EXPECT_TRUE(result.errors.starts_with(test.prefix + "cannot create TevrakExt.friendLink: ")) << result.errors;
    EXPECT_NE(result.errors.find("\n(run scripts/setup, or point TEVRAK_REGISTRY at the registry that holds it)\n"),
              std::string::npos)
        << result.errors;
  }
}

// Without TEVRAK_REGISTRY the user's registry comes first, then the one
// installed beside the libraries; a user's entry whose library is gone (a
// build since removed) does not hide the installed one.
TEST(TevrakCommandTest, FindsTheComponentThroughTheUsersRegistryThenTheInstalledOne) {
  const auto data = std::filesystem::temp_directory_path() / ("tevrak-user-data-" + std::to_string(::getpid()));
  // A run that was cut short may have left a folder with the same process id; an old registry in
  // it would spoil the first case, which needs none.
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "tevrak");
  const auto userRegistry = data / "tevrak" / "registry.json";
  // Each call overwrites the user's registry with a single entry for the class, so the cases below
  // replace one another's entry instead of adding to it.
  const auto friendLinkServedBy = [&](const std::filesystem::path& library) {
    std::ofstream(userRegistry) << Json{{"classes",
                                         {{"{A4C1E8D2-5B3F-4E7A-9C06-8D2F1B7E4A31}",
                                           {{"name", "friendLink"},
                                            {"progId", "TevrakExt.friendLink"},
                                            {"server", library.string()},
                                            {"threadingModel", "Apartment"}}}}}}
                                       .dump();
  };
  ProcessOptions options;
  // XDG_DATA_HOME moves the user's registry into the test's folder, so the registry of whoever
  // runs the tests is neither read nor changed.
  options.environment = {{"TEVRAK_REGISTRY", ""}, {"XDG_DATA_HOME", data.string()}};
  const std::vector<std::string> call = {"call", "wl", "example.com", "x"};
  // No registry of the user's.
  ProcessResult result = tevrak(call, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // A stale entry of the user's.
  friendLinkServedBy(data / "gone" / "libTevrakExt.so");
  result = tevrak(call, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The user's entry wins: a library that does not serve the class.
  friendLinkServedBy(buildDirectory() / "lib" / "tevrak" / "libTevrakPlatform.so");
  result = tevrak(call, options);
  // This library exists, unlike the stale one, so the search ends at the user's entry and the call
  // fails. Falling back to the installed registry here would hide a wrong entry from its owner.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.errors.find("TevrakExt.friendLink"), std::string::npos) << result.errors;
  std::filesystem::remove_all(data);
}

TEST(TevrakCommandTest, VersionNamesTheProgramAndTheLinkedLibraries) {
  const ProcessResult result = tevrak({"--version"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // Only the major version is fixed, so a new minor release does not break the test.
  EXPECT_EQ(result.output.rfind("tevrak 1.", 0), 0u) << result.output;
  for (const char* name :
       {"\ncommit ", "\nPCRE2 10.", "\nlibcurl ", "\nSQLite 3.", "\nDuktape 2.", "\nhiredis ", "\nOpenSSL "})
    EXPECT_NE(result.output.find(name), std::string::npos) << name << " in " << result.output;
}

// A registry entry of the wrong type used to escape as a JSON exception and
// end the process with "terminate called".
TEST(TevrakCommandTest, MalformedRegistryIsAnErrorNamingTheField) {
  const auto registry =
      std::filesystem::temp_directory_path() / ("tevrak-malformed-registry-" + std::to_string(::getpid()) + ".json");
  // The name is the number 1 where text belongs. The entry is for another class than the one the
  // call needs, so a single bad entry is enough to make both commands fail.
  std::ofstream(registry) << R"({"classes":{"{8B1F5A3E-2C4D-4E6F-9A0B-1C2D3E4F5A6B}":{"name":1}}})";
  ProcessOptions options;
  options.environment = {{"TEVRAK_REGISTRY", registry.string()}};
  const ProcessResult call = tevrak({"call", "wl", "example.com", "x"}, options);
  // The two commands read the same file but end differently: call exits 2 as it does for a class
  // it cannot create, while regsvr exits 1 with an error code of its own.
  EXPECT_EQ(call.exitCode, 2) << call.errors;
  const ProcessResult regsvr =
      tevrak({"regsvr", (buildDirectory() / "lib" / "tevrak" / "libTevrakExt.so").string()}, options);
  EXPECT_EQ(regsvr.exitCode, 1) << regsvr.errors;
  EXPECT_EQ(regsvr.errors.rfind("error 0x80040150: ", 0), 0u) << regsvr.errors;
  for (const ProcessResult* result : {&call, &regsvr}) {
    // The path leads through the JSON to the field, so the user can find the entry in a long
    // registry.
    EXPECT_NE(result->errors.find("classes.{8B1F5A3E-2C4D-4E6F-9A0B-1C2D3E4F5A6B}.name"), std::string::npos)
        << result->errors;
  }
  std::filesystem::remove(registry);
  std::filesystem::remove(registry.string() + ".lock");  // the writer's lock, beside the file
}

// The decoder's error quotes the charset name a page declares; on a
// terminal its escape sequences would clear the screen and retitle the
// window.
TEST(TevrakCommandTest, ErrorLinesShowAPagesControlsAsEscapes) {
  localweb::LocalWebServer server([](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    // The header gives no charset, so the name is taken from the meta tag. It holds two escape
    // sequences and the bytes E2 80 AE, which are U+202E in UTF-8, a character that reverses the
    // direction of the text after it.
    writer.send({200, "OK", {{"Content-Type", "text/html"}}, "<meta charset=gb\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE>x"});
  });
  const ProcessResult result = tevrak({"call", "getHTML", server.origin() + "/", "gb2312"});
  EXPECT_EQ(result.exitCode, 1) << result.errors;
  EXPECT_EQ(result.errors.rfind("error 0x", 0), 0u) << result.errors;
  EXPECT_NE(result.errors.find("gb\\x1b]0;owned\\x07\\x1b[2J\\u202e"), std::string::npos) << result.errors;
  // Checks the whole output, so a raw control byte anywhere else in the message would fail the
  // test too.
  EXPECT_EQ(result.errors.find_first_of("\x1b\x07"), std::string::npos) << result.errors;
}

TEST(TevrakCommandTest, RegsvrInfoPrintsTheVersionRecord) {
  ProcessResult result =
      tevrak({"regsvr", "--info", (buildDirectory() / "lib" / "tevrak" / "libTevrakExt.so").string()});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // Each line is looked for on its own, so the order in which the record is printed is left open.
  for (const char* line : {"FileVersion (numeric): 1.0.0.0", "StringFileInfo 080404B0", "FileVersion: \"1.00\"",
                           "ProductVersion: \"1.00\"", "InternalName: \"TevrakExt\"",
                           "OriginalFilename: \"TevrakExt.dll\"", "OLESelfRegister: \"\""})
    EXPECT_NE(result.output.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace tevrak::testing
