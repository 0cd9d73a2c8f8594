// The subcommands of the tevrak program. Each registers itself on the CLI11
// application and returns the exit code through the function it installs.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace tevrak::tools {

// The exit codes of every subcommand.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitAutomationError = 1;
inline constexpr int kExitUsage = 2;
// An audit that ran, and found a partner or a change that --fail-on asks
// to be told of.
inline constexpr int kExitAttention = 3;
// A long command that Ctrl-C stopped, as a shell reports SIGINT.
inline constexpr int kExitInterrupted = 130;

using CommandRunner = std::function<int()>;

CommandRunner addCallCommand(CLI::App& app);
CommandRunner addPageCommand(CLI::App& app);
CommandRunner addRegsvrCommand(CLI::App& app);
CommandRunner addAuditCommand(CLI::App& app);
CommandRunner addDemoCommand(CLI::App& app);
CommandRunner addHistoryCommand(CLI::App& app);
CommandRunner addDiffCommand(CLI::App& app);
CommandRunner addLedgerCommand(CLI::App& app);
CommandRunner addServeCommand(CLI::App& app);
CommandRunner addWorkerCommand(CLI::App& app);

}  // namespace tevrak::tools
