// tevrak: the command-line host of the TevrakExt component.
#include <CLI/CLI.hpp>
#include <iostream>
#include <vector>

#include "tools/commands.h"

int main(int argc, char** argv) {
  using namespace tevrak::tools;
  CLI::App app{"tevrak: audit friend links with the TevrakExt component"};
  app.require_subcommand(1);
  app.footer("Run 'tevrak COMMAND --help' for the details of each command.");
  const std::vector<std::pair<std::string, CommandRunner>> commands = {
      {"call", addCallCommand(app)},
      {"page", addPageCommand(app)},
      {"regsvr", addRegsvrCommand(app)},
      {"audit", addAuditCommand(app)},
      {"demo", addDemoCommand(app)},
      {"history", addHistoryCommand(app)},
      {"diff", addDiffCommand(app)},
      {"serve", addServeCommand(app)},
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int status = app.exit(error);
    return status == 0 ? kExitSuccess : kExitUsage;
  }
  for (const auto& [name, runner] : commands) {
    if (app.got_subcommand(name)) return runner();
  }
  return kExitUsage;
}
