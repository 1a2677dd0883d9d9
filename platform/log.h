#pragma once

#include <string>

// The program's log: what it does (connections, logins, orders and their
// replies, copies, updates, failures), one line each, to a rotating file
// under $XDG_STATE_HOME/Velmora/ (else ~/.local/state/Velmora/) and, with
// --verbose, to stderr. Never pass a password, a digest or a key: callers
// log names, codes and outcomes only. Any thread. Before open() (in tests),
// lines go nowhere.
namespace velmora::platform::log {

// Once at start-up; `program` names the file (<program>.log). False when
// the folder or file cannot be made (the program then runs without a file).
bool open(const std::string& program, bool verbose);

// Where open() writes: <state folder>/Velmora/<program>.log.
std::string filePath(const std::string& program);

void info(const std::string& line);
void warn(const std::string& line);
void error(const std::string& line);

// Writes what is buffered (every line is written at once anyway).
void flush();

}  // namespace velmora::platform::log
