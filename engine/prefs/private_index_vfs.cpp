/*
 * Puts a SQLite VFS on top of another and answers the shared-memory calls from heap memory. SQLite
 * allocates one block per open file: our File header sits at its start, the lower layer's file
 * object right after it. Open sets up both, other file callbacks reach the lower object through
 * Real, and ShmMap hangs the index on the header until ShmUnmap or Close frees it. Connections
 * using the layer must be closed before the PrivateIndexVfs is destroyed.
 */
#include "engine/prefs/private_index_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace engine {

// SQLite holds on to vfs once it is registered and pAppData points back here, so this must keep
// one address.
struct PrivateIndexVfs::Layer {
  sqlite3_vfs vfs{};
  sqlite3_vfs* below = nullptr;
};

namespace {

using Layer = PrivateIndexVfs::Layer;

// The WAL index: regions of the size SQLite asks for, zeroed when made.
struct Index {
  // Each region is its own allocation, so growing the vector moves only the pointers and addresses
  // already given to SQLite stay valid.
  std::vector<std::unique_ptr<char[]>> regions;
};

// Our header, then the file of the layer below in the space after it.
struct File {
  // Has to stay first: SQLite passes this member's address around and Ours casts it back to File.
  sqlite3_file base;
  sqlite3_file* real;
  Index* index;  // made at the first map, main database only
};

File& Ours(sqlite3_file* file) {
  return *reinterpret_cast<File*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
  return Ours(file).real;
}
sqlite3_vfs* Below(sqlite3_vfs* vfs) {
  return static_cast<Layer*>(vfs->pAppData)->below;
}

int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** out) {
  File& ours = Ours(file);
  *out = nullptr;
  try {
    if (!ours.index) ours.index = new Index;
    auto& regions = ours.index->regions;
    const auto wanted = static_cast<size_t>(region);
    if (wanted >= regions.size()) {
      // OK with a null *out tells SQLite that the region does not exist yet, which is not an
      // error.
      if (!extend) return SQLITE_OK;
      // Fills the gap up to the wanted region: asking for region 2 of an empty index makes 0, 1
      // and 2.
      while (regions.size() <= wanted) {
        regions.push_back(std::make_unique<char[]>(static_cast<size_t>(regionSize)));
      }
    }
    *out = regions[wanted].get();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    // SQLite's C code calls this, so the exception must not leave it.
    return SQLITE_NOMEM;
  }
}

// Only this connection sees the index, so every lock is granted.
int ShmLock(sqlite3_file* /*file*/, int /*offset*/, int /*count*/, int /*flags*/) {
  return SQLITE_OK;
}

void ShmBarrier(sqlite3_file* /*file*/) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

int ShmUnmap(sqlite3_file* file, int /*remove*/) {
  delete Ours(file).index;
  // Close calls this again after SQLite's own unmap; the null makes that second delete harmless.
  Ours(file).index = nullptr;
  return SQLITE_OK;
}

int Close(sqlite3_file* file) {
  ShmUnmap(file, 0);
  return Real(file)->pMethods->xClose(Real(file));
}

// Everything but the index goes to the file below. No memory-mapped reads (version 2).
constexpr sqlite3_io_methods kMethods = {
    2,
    &Close,
    [](sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
      return Real(f)->pMethods->xRead(Real(f), data, n, at);
    },
    [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
      return Real(f)->pMethods->xWrite(Real(f), data, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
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
    &ShmLock,
    &ShmBarrier,
    &ShmUnmap,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  File& ours = Ours(file);
  // Null until the lower open has run, so the early return below leaves SQLite nothing to close.
  ours.base.pMethods = nullptr;
  ours.real = reinterpret_cast<sqlite3_file*>(&ours + 1);
  ours.index = nullptr;
  struct stat entry {};
  // lstat looks at the link itself where stat would follow it. A null name or a missing file goes
  // on to the layer below.
  if (name && ::lstat(name, &entry) == 0 && S_ISLNK(entry.st_mode)) return SQLITE_CANTOPEN;
  sqlite3_vfs* below = Below(vfs);
  const int rc = below->xOpen(below, name, ours.real, flags, outFlags);
  // SQLite closes a file whose methods are set even when its open failed.
  ours.base.pMethods = ours.real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

PrivateIndexVfs::PrivateIndexVfs(sqlite3_vfs* below)
    : _layer(std::make_unique<Layer>()),
      _name("private-index-" + std::to_string(reinterpret_cast<uintptr_t>(this))) {
  if (!below) return;
  Layer& layer = *_layer;
  layer.below = below;
  sqlite3_vfs& vfs = layer.vfs;
  vfs.iVersion = 2;
  // Room for both objects: with a 24-byte File and 120 bytes below, SQLite allocates 144.
  vfs.szOsFile = static_cast<int>(sizeof(File)) + below->szOsFile;
  vfs.mxPathname = below->mxPathname;
  // SQLite keeps this pointer rather than a copy, so _name must not change while registered.
  vfs.zName = _name.c_str();
  vfs.pAppData = &layer;
  vfs.xOpen = &Open;
  // The rest goes below with the layer below as its own first argument.
  vfs.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
    return Below(v)->xDelete(Below(v), name, sync);
  };
  vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
    return Below(v)->xAccess(Below(v), name, flags, out);
  };
  vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
    return Below(v)->xFullPathname(Below(v), name, size, out);
  };
  vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
    return Below(v)->xRandomness(Below(v), size, out);
  };
  vfs.xSleep = [](sqlite3_vfs* v, int micros) { return Below(v)->xSleep(Below(v), micros); };
  vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
    return Below(v)->xCurrentTime(Below(v), out);
  };
  vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
    return Below(v)->xGetLastError ? Below(v)->xGetLastError(Below(v), size, out) : 0;
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
    sqlite3_vfs* real = Below(v);
    // A version 1 layer lacks this member, so its Julian day is turned into milliseconds:
    // 2440587.5 days become 210866760000000.
    if (real->iVersion >= 2 && real->xCurrentTimeInt64) return real->xCurrentTimeInt64(real, out);
    double days = 0;
    const int rc = real->xCurrentTime(real, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
  };
  // The 0 leaves the default VFS as it is; a connection has to ask for this layer by name.
  _registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

PrivateIndexVfs::~PrivateIndexVfs() {
  if (_registered) sqlite3_vfs_unregister(&_layer->vfs);
}

const char* PrivateIndexVfs::Name() const {
  return _registered ? _name.c_str() : nullptr;
}

}  // namespace engine
