// Record files against SQLite doing the same keyed writes and reads, and against the floor of
// one raw pread per record.
//
// For N records with 20-character random names and values of 500 to 3,000 bytes, three
// phases: write all in random order and close; reopen and read all in random order; read all
// in index order. SQLite runs twice: with the same crash behaviour as a record file (write-
// ahead log, synchronous off, one commit per record) and in its fastest configuration (one
// transaction, no journal). Every side ends its write phase with the file made durable once
// (a record file commits at close; SQLite's file is synced after it is closed), so all do the
// same durability work. A table compares the index search on the list with the search on the
// node array, and the last lines the record file with virtual storage in expanded memory
// against conventional memory.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/record_file.h"
#include "files/record_index.h"
#include "files/repair.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/dos_files.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/dos_file.h"
#include "support/error_report.h"

#ifdef VB_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Data {
  std::vector<std::string> names;   // in random write order
  std::vector<std::string> values;
  std::vector<std::size_t> readOrder;  // a second random order
  std::vector<std::size_t> keyOrder;   // by name, descending
};

Data MakeData(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  Data d;
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < n; ++i) {
    std::string name(20, ' ');
    for (char& c : name) c = alphabet[rng() % 62];
    d.names.push_back(name);
    std::string v(500 + rng() % 2501, '\0');
    for (char& c : v) c = static_cast<char>(rng());
    d.values.push_back(v);
  }
  d.readOrder.resize(n);
  for (std::size_t i = 0; i < n; ++i) d.readOrder[i] = i;
  std::shuffle(d.readOrder.begin(), d.readOrder.end(), rng);
  d.keyOrder = d.readOrder;
  std::sort(d.keyOrder.begin(), d.keyOrder.end(),
            [&](std::size_t a, std::size_t b) { return d.names[a] > d.names[b]; });
  return d;
}

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

struct Phases {
  double write = 0, readRandom = 0, readOrdered = 0;
  std::uintmax_t bytes = 0;
  bool ok = true;
};

void Complain(text::CharsView m) { std::fprintf(stderr, "report: %.*s\n", int(m.Len()), m.data); }

text::CharsView V(const std::string& s) { return text::CharsView(s.c_str(), s.size() + 1); }

Phases RunRecordFile(const Data& d, const std::string& path) {
  Phases p;
  std::vector<char> sink(4096);
  files::RecordFile f = nullptr;
  auto t0 = Clock::now();
  files::CreateRecordFile(f, V(path), V(""));
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    p.ok &= files::PutField(f, V(d.names[i]), V("RECORD"), 7, d.values[i].data(),
                            static_cast<std::uint16_t>(d.values[i].size()));
    p.ok &= files::WriteRecord(f, V(d.names[i]));
  }
  files::CloseRecordFile(f);
  p.write = Seconds(t0);
  p.bytes = std::filesystem::file_size(path);

  auto read = [&](std::size_t i) {
    p.ok &= files::GetRecord(f, V(d.names[i]));
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
    std::memcpy(sink.data(), platform::Ptr(a), std::min<std::size_t>(size, sink.size()));
    p.ok &= size == d.values[i].size();
  };
  t0 = Clock::now();
  p.ok &= files::OpenRecordFile(f, V(path));
  for (std::size_t i : d.readOrder) read(i);
  p.readRandom = Seconds(t0);
  t0 = Clock::now();
  for (std::size_t i : d.keyOrder) read(i);
  p.readOrdered = Seconds(t0);
  files::CloseRecordFile(f);
  return p;
}

Phases RunPread(const Data& d, const std::string& path) {
  Phases p;
  std::vector<std::uint64_t> offset(d.names.size());
  {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < d.names.size(); ++i) {
      offset[i] = at;
      at += static_cast<std::uint64_t>(::pwrite(fd, d.values[i].data(), d.values[i].size(), at));
    }
    ::fsync(fd);
    ::close(fd);
  }
  p.bytes = std::filesystem::file_size(path);
  std::vector<char> buf(4096);
  int fd = ::open(path.c_str(), O_RDONLY);
  auto t0 = Clock::now();
  for (std::size_t i : d.readOrder)
    p.ok &= ::pread(fd, buf.data(), d.values[i].size(), offset[i]) == ssize_t(d.values[i].size());
  p.readRandom = Seconds(t0);
  t0 = Clock::now();
  for (std::size_t i : d.keyOrder)
    p.ok &= ::pread(fd, buf.data(), d.values[i].size(), offset[i]) == ssize_t(d.values[i].size());
  p.readOrdered = Seconds(t0);
  ::close(fd);
  return p;
}

#ifdef VB_HAVE_SQLITE
Phases RunSqlite(const Data& d, const std::string& path, bool sameCrashBehaviour) {
  Phases p;
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  sqlite3* db = nullptr;
  auto t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  if (sameCrashBehaviour) {
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "CREATE TABLE t (name TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;", nullptr,
               nullptr, nullptr);
  if (!sameCrashBehaviour) sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES (?, ?)", -1, &ins, nullptr);
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    sqlite3_bind_text(ins, 1, d.names[i].data(), 20, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, d.values[i].data(), int(d.values[i].size()), SQLITE_STATIC);
    p.ok &= sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (!sameCrashBehaviour) sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  SyncFile(path);
  p.write = Seconds(t0);
  p.bytes = std::filesystem::file_size(path);

  std::vector<char> sink(4096);
  t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM t WHERE name = ?", -1, &get, nullptr);
  for (std::size_t i : d.readOrder) {
    sqlite3_bind_text(get, 1, d.names[i].data(), 20, SQLITE_STATIC);
    p.ok &= sqlite3_step(get) == SQLITE_ROW;
    std::memcpy(sink.data(), sqlite3_column_blob(get, 0),
                std::min<std::size_t>(sink.size(), std::size_t(sqlite3_column_bytes(get, 0))));
    sqlite3_reset(get);
  }
  p.readRandom = Seconds(t0);
  t0 = Clock::now();
  sqlite3_prepare_v2(db, "SELECT value FROM t WHERE name = ?", -1, &get, nullptr);
  for (std::size_t i : d.keyOrder) {
    sqlite3_bind_text(get, 1, d.names[i].data(), 20, SQLITE_STATIC);
    p.ok &= sqlite3_step(get) == SQLITE_ROW;
    std::memcpy(sink.data(), sqlite3_column_blob(get, 0),
                std::min<std::size_t>(sink.size(), std::size_t(sqlite3_column_bytes(get, 0))));
    sqlite3_reset(get);
  }
  sqlite3_finalize(get);
  p.readOrdered = Seconds(t0);
  sqlite3_close(db);
  return p;
}
#endif

// Microseconds per lookup of random names in an index of n entries, on the list itself and
// on the node array.
void IndexSearch(std::size_t n, const std::string& path) {
  Data d = MakeData(n, 11);
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, V(path), V(""));
  for (std::size_t i : d.keyOrder) {
    files::IndexEntry e;
    std::memcpy(e.name, d.names[i].data(), 20);
    files::InsertIndexEntry(f, 0xFFFF, e);
  }
  auto time = [&](auto find, std::size_t lookups) {
    auto t0 = Clock::now();
    for (std::size_t k = 0; k < lookups; ++k) {
      char name[21] = {};
      d.names[d.readOrder[k % n]].copy(name, 20);
      std::int32_t pos = 0;
      std::uint16_t used = 0, cap = 0;
      find(f, text::CharsRef(name), pos, used, cap);
    }
    return Seconds(t0) / double(lookups) * 1e6;
  };
  double onList = time(files::FindRecordOnList, std::min<std::size_t>(n, 2000));
  double onArray = time(files::FindRecord, n);
  std::printf("index search, %6zu entries: on the list %9.2f us, on the node array %6.3f us per "
              "lookup (%.0fx); writing all in random order would cost %.2f s of searching on the list\n",
              n, onList, onArray, onList / onArray, onList * double(n) / 1e6);
  f->dirty = false;
  files::CloseRecordFile(f);
}

// The best of repeats runs, phase by phase, so that first-touch costs (page faults, file
// creation) do not decide it.
template <typename Run>
Phases Best(int repeats, Run run) {
  Phases b = run();
  for (int r = 1; r < repeats; ++r) {
    Phases p = run();
    b.write = std::min(b.write, p.write);
    b.readRandom = std::min(b.readRandom, p.readRandom);
    b.readOrdered = std::min(b.readOrdered, p.readOrdered);
    b.ok &= p.ok;
  }
  return b;
}

// The heap of 512 MiB, the lists and record files on it; virtual storage in expanded memory
// when VB_EMS_PAGES gives some.
void StartRecordFiles() {
  lists::InitListStack(512 * 1024);
  platform::InitDosFiles();
  support::InitDosFile();
  files::InitRecordFile();
  files::InitRepair();
  support::ReportError = Complain;
  files::RecordMessage = Complain;
}

constexpr std::size_t kSizes[2] = {1000, 50000};

// The same writes and reads with every record's lists in 64 MiB of expanded memory.
void InExpandedMemory(const Phases (&conventional)[2], const std::filesystem::path& dir) {
  ::setenv("VB_EMS_PAGES", "4096", 1);
  StartRecordFiles();
  if (!storage::UsesEMS()) {
    std::printf("expanded memory could not be set up; its figures are left out\n");
    return;
  }
  std::printf("Record file with virtual storage in expanded memory (VB_EMS_PAGES=4096) against conventional memory:\n");
  for (int run = 0; run < 2; ++run) {
    const std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    Phases ems = Best(n < 10000 ? 3 : 1, [&] { return RunRecordFile(d, (dir / "e.dsp").string()); });
    const Phases& c = conventional[run];
    std::printf("  N = %5zu%s: %8.4f s %8.4f s %8.4f s; expanded / conventional: write %.2f, read random %.2f, "
                "read ordered %.2f\n",
                n, ems.ok ? "" : " (CHECK FAILED)", ems.write, ems.readRandom, ems.readOrdered, ems.write / c.write,
                ems.readRandom / c.readRandom, ems.readOrdered / c.readOrdered);
  }
}

}  // namespace

int main() {
  ::unsetenv("VB_EMS_PAGES");
  StartRecordFiles();

  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vb-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::printf("Record file against SQLite %s; every write phase ends with one sync of its file.\n",
#ifdef VB_HAVE_SQLITE
              sqlite3_libversion()
#else
              "(not found: SQLite columns are left out)"
#endif
  );
  std::printf("SQLite 'same crash behaviour': WAL, synchronous=OFF, one commit per record.\n"
              "SQLite 'fastest': journal_mode=OFF, synchronous=OFF, exclusive lock, one transaction.\n"
              "Both sides read by key: N lookups by name, in random order and in descending key order.\n\n");
  double perRecord[2][3] = {};
  Phases conventional[2];
  for (int run = 0; run < 2; ++run) {
    std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    // The small size runs three times and keeps each side's best.
    int repeats = n < 10000 ? 3 : 1;
    auto best = [&](auto run) { return Best(repeats, run); };
    Phases ours = best([&] { return RunRecordFile(d, (dir / "r.dsp").string()); });
    conventional[run] = ours;
    Phases floor = best([&] { return RunPread(d, (dir / "raw.bin").string()); });
    std::printf("N = %zu%s\n", n, ours.ok ? "" : "  (RECORD FILE CHECK FAILED)");
    std::printf("  %-28s %10s %12s %12s %12s\n", "", "write+close", "read random", "read ordered", "file bytes");
    std::printf("  %-28s %10.4f s %10.4f s %10.4f s %12ju\n", "record file", ours.write, ours.readRandom,
                ours.readOrdered, ours.bytes);
    std::printf("  %-28s %12s %10.4f s %10.4f s %12ju\n", "pread floor", "-", floor.readRandom,
                floor.readOrdered, floor.bytes);
#ifdef VB_HAVE_SQLITE
    Phases same = best([&] { return RunSqlite(d, (dir / "same.db").string(), true); });
    Phases fast = best([&] { return RunSqlite(d, (dir / "fast.db").string(), false); });
    std::printf("  %-28s %10.4f s %10.4f s %10.4f s %12ju\n", "SQLite same crash behaviour", same.write,
                same.readRandom, same.readOrdered, same.bytes);
    std::printf("  %-28s %10.4f s %10.4f s %10.4f s %12ju\n", "SQLite fastest", fast.write, fast.readRandom,
                fast.readOrdered, fast.bytes);
    std::printf("  ratio record file / SQLite same crash behaviour: %.2f %.2f %.2f\n",
                ours.write / same.write, ours.readRandom / same.readRandom, ours.readOrdered / same.readOrdered);
    std::printf("  ratio record file / SQLite fastest:              %.2f %.2f %.2f   (target <= 0.7)\n",
                ours.write / fast.write, ours.readRandom / fast.readRandom, ours.readOrdered / fast.readOrdered);
#endif
    std::printf("  ratio record file / pread floor (reads):         %.2f %.2f   (target <= 2)\n\n",
                ours.readRandom / floor.readRandom, ours.readOrdered / floor.readOrdered);
    perRecord[run][0] = ours.write / double(n);
    perRecord[run][1] = ours.readRandom / double(n);
    perRecord[run][2] = ours.readOrdered / double(n);
  }
  std::printf("cost per record at 50,000 / at 1,000: write %.2f, read random %.2f, read ordered %.2f   "
              "(target <= 1.5)\n\n",
              perRecord[1][0] / perRecord[0][0], perRecord[1][1] / perRecord[0][1],
              perRecord[1][2] / perRecord[0][2]);
  IndexSearch(1000, (dir / "i1.dsp").string());
  IndexSearch(50000, (dir / "i2.dsp").string());
  std::printf("\n");
  InExpandedMemory(conventional, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
