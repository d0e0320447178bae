#pragma once

#include <memory>
#include <string>

struct sqlite3_vfs;

namespace engine {

// A SQLite file layer over another that keeps the WAL index of a database in the connection's
// own memory instead of the -shm file beside it, and opens no file through a symbolic link.
// SQLite cannot read a WAL database without an index, and the one in -shm needs a file it can
// make and grow: this reads a store on a full disk, in a read-only folder or beside a planted
// -shm link. The index is this connection's alone, so it is for reading while no other
// connection writes. Registered under a name of its own while it lives.
class PrivateIndexVfs {
 public:
  explicit PrivateIndexVfs(sqlite3_vfs* below);
  ~PrivateIndexVfs();
  PrivateIndexVfs(const PrivateIndexVfs&) = delete;
  PrivateIndexVfs& operator=(const PrivateIndexVfs&) = delete;

  // The name to open a database with (sqlite3_open_v2's last argument); null when it could
  // not be registered.
  [[nodiscard]] const char* Name() const;

  struct Layer;  // the sqlite3_vfs and what its callbacks need

 private:
  std::unique_ptr<Layer> _layer;
  std::string _name;
  bool _registered = false;
};

}  // namespace engine
