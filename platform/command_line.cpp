/*
 * Gives every program one command-line behaviour on top of CLI11. prepare names the app, adds
 * --version and widens the help column. parse runs CLI11 and turns its exceptions into exit codes.
 */
#include "platform/command_line.h"

#include <iostream>

#ifndef VELMORA_VERSION
// A build without VELMORA_VERSION reports "0", so versionText("tool") gives "tool 0".
#define VELMORA_VERSION "0"
#endif

namespace velmora::platform::command_line {

std::string versionText(const std::string& program) {
  return program + " " + VELMORA_VERSION;
}

void prepare(CLI::App& app, const std::string& program) {
  app.name(program);
  app.set_version_flag("--version", versionText(program));
  app.get_formatter()->column_width(34);
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << versionText(app.get_name()) << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << "\n"
              << "Run with --help for more information.\n";
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace velmora::platform::command_line
