// tevrak: the command-line host of the TevrakExt component.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "report/report_language.h"
#include "tools/commands.h"
#include "tools/version_text.h"

namespace {

// --lang zh|en anywhere on the command line, read before the help texts are
// made; nullopt when absent or not one of the two (CLI11 then says why).
std::optional<tevrak::report::ReportLanguage> languageAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--lang" && i + 1 < argc) return tevrak::report::languageNamed(argv[i + 1]);
    if (argument.starts_with("--lang=")) return tevrak::report::languageNamed(argument.substr(7));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tevrak::tools;
  using tevrak::report::chooseLanguage;
  using tevrak::report::languageFromEnvironment;
  chooseLanguage(languageAsked(argc, argv).value_or(languageFromEnvironment()));
  using tevrak::report::tr;
  CLI::App app{tr("tevrak: audit friend links with the TevrakExt component")};
  // CLI11's own words, for the main command and every subcommand (they share
  // the formatter and take the option defaults and help flag from here).
  using tevrak::report::trLater;
  for (const char* label : {trLater("Usage"), trLater("OPTIONS"), trLater("REQUIRED"), trLater("Positionals"),
                            trLater("Needs"), trLater("Excludes"), trLater("Env"), trLater("SUBCOMMAND")}) {
    app.get_formatter()->label(label, tr(label));
  }
  app.option_defaults()->group(tr("Options"));
  app.set_help_flag("-h,--help", tr("Print this help message and exit"));
  std::string language;
  app.add_option("--lang", language,
                 tr("The language of labels, verdicts, notes and help: zh or en (default: from "
                    "LANGUAGE, LC_ALL, LC_MESSAGES or LANG)"))
      ->check(CLI::IsMember({"zh", "en"}));
  app.set_version_flag("--version", versionText, "Print the version, the commit and the libraries' versions");
  app.require_subcommand(1);
  // --lang may stand after the command's name too.
  app.fallthrough();
  app.footer(tr("Run 'tevrak COMMAND --help' for the details of each command."));
  const std::vector<std::pair<std::string, CommandRunner>> commands = {
      {"call", addCallCommand(app)},   {"page", addPageCommand(app)},   {"regsvr", addRegsvrCommand(app)},
      {"audit", addAuditCommand(app)}, {"demo", addDemoCommand(app)},   {"history", addHistoryCommand(app)},
      {"diff", addDiffCommand(app)},   {"serve", addServeCommand(app)}, {"worker", addWorkerCommand(app)},
      {"ledger", addLedgerCommand(app)},
  };
  for (CLI::App* command : app.get_subcommands({})) {
    command->group(tr("Subcommands"));
    // Each command's help flag was made before its option defaults came.
    if (CLI::Option* help = command->get_help_ptr()) help->group(tr("Options"));
  }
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
