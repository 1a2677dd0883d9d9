#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

namespace velmora::platform::process {

// Starts `program` with `args` (no shell: arguments are passed as they are).
// Returns the process id, or nothing when the program could not be started.
std::optional<pid_t> start(const std::string& program, const std::vector<std::string>& args);

// Waits without limit; the exit code, or nothing when the process was killed
// by a signal or could not be waited for.
std::optional<int> wait(pid_t pid);

// start() then wait(); nothing when it could not be started.
std::optional<int> run(const std::string& program, const std::vector<std::string>& args);

}  // namespace velmora::platform::process
