#pragma once

// The system's file layer on a disk that takes nothing more, installed as SQLite's default while
// it lives, so that a full disk or a read-only file system can be staged anywhere, as root too.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

namespace engine::test {

class UnwritableDiskVfs {
 public:
  enum class Disk {
    // Files can be made (there are inodes left) but nothing grows: writes fail with "no space",
    // and so does growing the -shm index.
    Full,
    // Nothing opens for writing, nothing is made or removed, no -shm can be made (as when
    // none lies there already).
    ReadOnly,
  };

  explicit UnwritableDiskVfs(Disk disk) : _real(sqlite3_vfs_find(nullptr)), _disk(disk) {
    _vfs.iVersion = 2;
    _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
    _vfs.mxPathname = _real->mxPathname;
    _vfs.zName = "unwritable-disk";
    _vfs.pAppData = this;
    _vfs.xOpen = &Open;
    _vfs.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
      UnwritableDiskVfs& self = Self(v);
      if (self._disk == Disk::ReadOnly) return SQLITE_IOERR_DELETE;
      return self._real->xDelete(self._real, name, sync);
    };
    _vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
      UnwritableDiskVfs& self = Self(v);
      const int rc = self._real->xAccess(self._real, name, flags, out);
      if (self._disk == Disk::ReadOnly && flags == SQLITE_ACCESS_READWRITE) *out = 0;
      return rc;
    };
    _vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
      return Self(v)._real->xFullPathname(Self(v)._real, name, size, out);
    };
    _vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
      return Self(v)._real->xRandomness(Self(v)._real, size, out);
    };
    _vfs.xSleep = [](sqlite3_vfs* v, int micros) {
      return Self(v)._real->xSleep(Self(v)._real, micros);
    };
    _vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
      return Self(v)._real->xCurrentTime(Self(v)._real, out);
    };
    _vfs.xGetLastError = [](sqlite3_vfs* v, int /*size*/, char* /*out*/) {
      return Self(v)._disk == Disk::Full ? ENOSPC : EROFS;
    };
    _vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
      return Self(v)._real->xCurrentTimeInt64(Self(v)._real, out);
    };
    EXPECT_EQ(sqlite3_vfs_register(&_vfs, 1), SQLITE_OK);
  }
  ~UnwritableDiskVfs() {
    sqlite3_vfs_unregister(&_vfs);
    sqlite3_vfs_register(_real, 1);
  }
  UnwritableDiskVfs(const UnwritableDiskVfs&) = delete;
  UnwritableDiskVfs& operator=(const UnwritableDiskVfs&) = delete;

  // Writes that were refused, SQLite's and the -shm index's.
  [[nodiscard]] int RefusedWrites() const { return _refusedWrites; }

 private:
  struct File {
    sqlite3_file base;
    UnwritableDiskVfs* owner;
    sqlite3_file* real;
  };

  static UnwritableDiskVfs& Self(sqlite3_vfs* vfs) {
    return *static_cast<UnwritableDiskVfs*>(vfs->pAppData);
  }
  static File& Ours(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
  static sqlite3_file* Real(sqlite3_file* file) { return Ours(file).real; }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    UnwritableDiskVfs& self = Self(vfs);
    File& ours = Ours(file);
    ours.base.pMethods = nullptr;
    ours.owner = &self;
    ours.real = reinterpret_cast<sqlite3_file*>(&ours + 1);
    if (self._disk == Disk::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
      // As the system's layer does when it cannot open a file to write: for reading instead.
      if (!name || ::access(name, F_OK) != 0) return SQLITE_CANTOPEN;
      flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      flags |= SQLITE_OPEN_READONLY;
    }
    const int rc = self._real->xOpen(self._real, name, ours.real, flags, outFlags);
    ours.base.pMethods = ours.real->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static int Write(sqlite3_file* file, const void* /*data*/, int /*size*/, sqlite3_int64 /*at*/) {
    UnwritableDiskVfs& owner = *Ours(file).owner;
    ++owner._refusedWrites;
    return owner._disk == Disk::Full ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  }

  // Shrinking frees space; on a read-only file system nothing changes.
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (Ours(file).owner->_disk == Disk::ReadOnly) return SQLITE_IOERR_TRUNCATE;
    return Real(file)->pMethods->xTruncate(Real(file), size);
  }

  static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    UnwritableDiskVfs& owner = *Ours(file).owner;
    *out = nullptr;
    if (owner._disk == Disk::ReadOnly) {
      ++owner._refusedWrites;
      return SQLITE_CANTOPEN;
    }
    // What the index holds already can be mapped; it cannot grow.
    const int rc = Real(file)->pMethods->xShmMap(Real(file), region, size, 0, out);
    if (rc != SQLITE_OK || *out || !extend) return rc;
    ++owner._refusedWrites;
    return SQLITE_IOERR_SHMSIZE;
  }

  static constexpr sqlite3_io_methods kMethods = {
      2,
      [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
      [](sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), data, n, at);
      },
      &Write,
      &Truncate,
      [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
      },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
      [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
      [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      },
      [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
      [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
      &ShmMap,
      [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      },
      [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
      [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
      nullptr,
      nullptr,
  };

  sqlite3_vfs* _real;
  Disk _disk;
  sqlite3_vfs _vfs{};
  int _refusedWrites = 0;
};

}  // namespace engine::test
