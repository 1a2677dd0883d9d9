#pragma once

#include <span>
#include <string_view>

namespace velmora::shell {

// A library the programs link, for 关于 and velmora-cli's "about".
struct LinkedLibrary {
  std::string_view name;
  std::string_view licence;
  std::string_view use;
};

std::string_view programVersion();
std::span<const LinkedLibrary> linkedLibraries();

// The short user guide (Markdown), built from docs/user_guide.md.
std::string_view userGuide();

}  // namespace velmora::shell
