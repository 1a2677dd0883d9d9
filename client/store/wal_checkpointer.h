#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace velmora::store {

// Copies a table's write-ahead log back into its file on a thread and a
// connection of its own, so that no commit of the table's users waits for
// that copy and its two syncs. A passive copy: it never blocks a writer or
// a reader, and a writer never waits for it.
class WalCheckpointer {
 public:
  // `connect` opens the second connection (keyed); called on the
  // checkpointer's thread the first time it is needed. Null: failed.
  using Connect = std::function<sqlite3*()>;
  WalCheckpointer(std::string name, Connect connect);
  // Waits for a copy under way, then closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Asks for a copy; cheap, any thread (a commit's log hook).
  void request();
  // False once the connection could not be opened: the table's own
  // connection then copies its log back itself.
  bool usable() const;

 private:
  void loop();

  std::string m_name;
  Connect m_connect;
  sqlite3* m_db = nullptr;  // the thread's own
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_requested = false;  // guarded by m_lock
  bool m_stopping = false;   // guarded by m_lock
  bool m_failed = false;     // guarded by m_lock
  std::thread m_thread;
};

}  // namespace velmora::store
