// tevrak regsvr [-u] FILE, and tevrak regsvr --info FILE.
#include <iostream>

#include "automation/class_factory.h"
#include "automation/error_info.h"
#include "automation/registry_file.h"
#include "automation/shared_library.h"
#include "interface/version_info.h"
#include "report/report_language.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::tr;

namespace {

struct RegsvrOptions {
  bool unregister = false;
  bool info = false;
  std::string file;
};

// Prints the numeric versions, the two type codes and then the strings in the order the library
// holds them.
void printVersionInfo(const component::VersionInfo& info) {
  auto version = [](const std::uint16_t(&parts)[4]) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
  };
  std::cout << "FileVersion (numeric): " << version(info.fileVersion) << "\n"
            << "ProductVersion (numeric): " << version(info.productVersion) << "\n"
            << "FileOS: " << automation::formatCode(info.fileOs) << " (32-bit Windows)\n"
            << "FileType: " << automation::formatCode(info.fileType) << " (dynamic-link library)\n"
            << "StringFileInfo " << info.stringBlock << ":\n";
  for (std::size_t i = 0; i < info.stringCount; ++i)
    std::cout << "  " << info.strings[i].name << ": \"" << info.strings[i].value << "\"\n";
}

int runRegsvr(const RegsvrOptions& options) {
  try {
    // An absolute path makes a bare name such as libX.so mean the file in the current directory.
    // The library must stay in scope to the end of the block, as the version data and the entry
    // function lie inside it.
    auto library = automation::SharedLibrary::open(std::filesystem::absolute(options.file));
    // Tested first, so --info together with -u prints the information and unregisters nothing.
    if (options.info) {
      printVersionInfo(*static_cast<const component::VersionInfo*>(library->symbol(component::kVersionInfoSymbol)));
      return kExitSuccess;
    }
    // The chosen name serves both the symbol lookup and the success line.
    const char* entry = options.unregister ? automation::kUnregisterServerName : automation::kRegisterServerName;
    // The symbol comes without a type, so the cast states the signature; it must agree with what
    // the library exports under that name.
    auto function = reinterpret_cast<automation::RegisterServerFunction>(library->symbol(entry));
    // The success line is reached only when check accepts the result; an AutomationError leads to
    // the automation status.
    automation::check(function());
    std::cout << entry << " in " << options.file << " succeeded (registry "
              << automation::RegistryFile::defaultPath().string() << ")\n";
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    std::cerr << error.errorLine() << "\n";
    return kExitAutomationError;
  }
}

}  // namespace

CommandRunner addRegsvrCommand(CLI::App& app) {
  // The runner holds a share too, so the fields bound below outlive this function.
  auto options = std::make_shared<RegsvrOptions>();
  CLI::App* regsvr = app.add_subcommand("regsvr", tr("Register or unregister an in-process server library"));
  regsvr->footer(
      "Registers into TEVRAK_REGISTRY, or the default registry under the user's data folder.\n"
      "Objects are looked up in TEVRAK_REGISTRY alone when it is set; else in the user's\n"
      "registry, then in the one installed beside the libraries (lib/tevrak/registry.json),\n"
      "so that an installed program needs no registration.");
  regsvr->add_flag("-u,--unregister", options->unregister, "Unregister instead of register");
  regsvr->add_flag("--info", options->info, "Print the library's version information instead");
  regsvr->add_option("FILE", options->file, "The library, e.g. build/lib/tevrak/libTevrakExt.so")->required();
  return [options]() -> int { return runRegsvr(*options); };
}

}  // namespace tevrak::tools
