#pragma once

#include <optional>
#include <string>

// File operations of the order database: owner-only creation, moving a bad
// file aside without overwriting anything, and replacing a file durably.
namespace velmora::store {

enum class FileKind {
  Missing,
  Unreadable,   // exists but cannot be opened for reading
  Empty,        // zero bytes
  PlainSqlite,  // starts with the plain SQLite header: not encrypted
  Other,        // anything else: encrypted (under some key), random or truncated
};

FileKind inspectFile(const std::string& path);
// Why a file of that kind cannot be used, for the user's message.
std::string describeKind(FileKind kind);

// Creates an empty file with mode 0600 (it must not exist yet).
bool createOwnerOnlyFile(const std::string& path);
// Sets mode 0600 on an existing file of ours.
void makeOwnerOnly(const std::string& path);

// Renames `path` (and its "-journal", "-wal" and "-shm", which belong to it) to
// `path.damaged-YYYYMMDD-HHMMSS[-N]`, never over an existing file.
// Returns the new path; nothing (errno ENOENT when it was gone) otherwise.
std::optional<std::string> moveFileAside(const std::string& path);

// Removes a file and its "-journal", "-wal" and "-shm"; missing ones are fine.
void removeFileAndJournal(const std::string& path);

bool syncFile(const std::string& path);
// Renames `from` to `to` only when `to` does not exist (errno EEXIST when it
// does), then syncs the folder.
bool placeFile(const std::string& from, const std::string& to);
// Atomically puts `from` in place of `to`, then syncs the folder.
bool replaceFile(const std::string& from, const std::string& to);
// Syncs the folder holding `path`, so a rename or a creation in it is durable.
bool syncParentFolder(const std::string& path);

}  // namespace velmora::store
