// Record files against SQLite doing the same keyed writes and reads, and against the floors of
// plain 1 MiB writes and of one raw pread per record.
//
// For N records with 20-character random names and values of 500 to 3,000 bytes, three
// phases: write all in random order and close; reopen and read all in random order; reopen and
// read every record in index order (the record file walking its own index, SQLite's ordered
// table scan). SQLite runs in every configuration that may be its fastest for a phase: a
// rowid table with a unique index on the name and a WITHOUT ROWID table, pages of 4 and
// 16 KiB, the reader with and without a memory map and a large page cache. Every side ends
// its write phase with the new file and its directory entry made durable once (a record file
// commits at close; SQLite's file and directory are synced after it is closed), and every side
// checks each value it reads. Every figure is the median of several rounds, after one round
// that is not counted, with the least and the most beside it; the verdicts compare medians,
// the record file's against the fastest configuration of each phase and against the floors.
// A table compares the index search on the list with the search on the node array, two lines
// a compaction in which every record moves, two lines each records written again that move,
// that are rewritten in place and that are stored again unchanged, each with writing the
// file, and the last lines the record file with virtual storage in expanded memory against
// conventional memory.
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

#include "files/compact.h"
#include "files/record_file.h"
#include "files/record_index.h"
#include "files/repair.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/dos_files.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "support/file_ops.h"

#include "record_files_start.h"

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

// The file and its directory entry, as a record file's commit makes a new file durable.
void SyncFile(const std::string& path) {
  for (const std::string& p : {path, std::filesystem::path(path).parent_path().string()}) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
}

struct Phases {
  double write = 0, readRandom = 0, scan = 0;
  std::uintmax_t bytes = 0;
  bool ok = true;
};

void Complain(text::CharsView m) { std::fprintf(stderr, "report: %.*s\n", int(m.Len()), m.data); }

text::CharsView V(const std::string& s) { return text::CharsView(s.c_str(), s.size() + 1); }

// Creates the file at path, writes every record of d under its name and closes the file;
// FALSE when a write failed.
bool WriteRecords(const Data& d, const std::string& path) {
  bool ok = true;
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, V(path), V(""));
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    ok &= files::PutField(f, V(d.names[i]), V("RECORD"), 7, d.values[i].data(),
                          static_cast<std::uint16_t>(d.values[i].size()));
    ok &= files::WriteRecord(f, V(d.names[i]));
  }
  files::CloseRecordFile(f);
  return ok;
}

// The current record's value copied to sink (as a caller takes it): TRUE when it is value.
bool TakeValue(files::RecordFile f, const std::string& value, std::vector<char>& sink) {
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
  if (a == 0) return false;
  std::memcpy(sink.data(), platform::Ptr(a), std::min<std::size_t>(size, sink.size()));
  return size == value.size() && std::memcmp(platform::Ptr(a), value.data(), size) == 0;
}

// Reads record i of d by its name: TRUE when its value is the value written.
bool ReadRecord(files::RecordFile& f, const Data& d, std::size_t i, std::vector<char>& sink) {
  return files::GetRecord(f, V(d.names[i])) && TakeValue(f, d.values[i], sink);
}

// Every record in index order, as a program goes through a file: the named entries by
// position. TRUE when the k-th is record keyOrder[k] of d with its value, and none is missing.
bool ScanRecords(files::RecordFile& f, const Data& d, std::vector<char>& sink) {
  const std::uint16_t end = files::FirstFreeEntry(f);
  bool ok = end == d.keyOrder.size() + 1;
  for (std::uint16_t at = 1; ok && at < end; ++at) {
    const std::size_t i = d.keyOrder[at - 1u];
    ok &= files::GetRecordAt(f, at) &&
          std::memcmp(f->currentName.s, d.names[i].data(), files::kRecordNameLength) == 0 &&
          TakeValue(f, d.values[i], sink);
  }
  return ok;
}

Phases RunRecordFile(const Data& d, const std::string& path) {
  Phases p;
  std::vector<char> sink(4096);
  std::filesystem::remove(path);  // as for SQLite: no round pays for cutting the last one's file
  auto t0 = Clock::now();
  p.ok &= WriteRecords(d, path);
  p.write = Seconds(t0);
  p.bytes = std::filesystem::file_size(path);

  files::RecordFile f = nullptr;
  t0 = Clock::now();
  p.ok &= files::OpenRecordFile(f, V(path));
  for (std::size_t i : d.readOrder) p.ok &= ReadRecord(f, d, i, sink);
  p.readRandom = Seconds(t0);
  files::CloseRecordFile(f);
  t0 = Clock::now();
  p.ok &= files::OpenRecordFile(f, V(path));
  p.ok &= ScanRecords(f, d, sink);
  p.scan = Seconds(t0);
  files::CloseRecordFile(f);
  return p;
}

// The floor of reading: one pread per record of exactly its value, in random order and in
// index order; the floor of writing: bytes bytes in writes of 1 MiB, one fsync of the file
// and one of its directory.
Phases RunFloor(const Data& d, const std::string& path, std::uintmax_t bytes) {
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
  std::vector<char> buf(4096);
  int fd = ::open(path.c_str(), O_RDONLY);
  auto read = [&](std::size_t i) {
    const std::size_t size = d.values[i].size();
    p.ok &= ::pread(fd, buf.data(), size, static_cast<off_t>(offset[i])) == ssize_t(size) &&
            std::memcmp(buf.data(), d.values[i].data(), size) == 0;
  };
  auto t0 = Clock::now();
  for (std::size_t i : d.readOrder) read(i);
  p.readRandom = Seconds(t0);
  t0 = Clock::now();
  for (std::size_t i : d.keyOrder) read(i);
  p.scan = Seconds(t0);
  ::close(fd);

  static std::vector<char> chunk(1 << 20, 'w');
  const std::string written = path + ".w";
  std::filesystem::remove(written);
  t0 = Clock::now();
  fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (std::uintmax_t left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, chunk.size()));
    const ssize_t w = ::write(fd, chunk.data(), n);
    if (w <= 0) {
      p.ok = false;
      break;
    }
    left -= static_cast<std::uintmax_t>(w);
  }
  ::close(fd);
  SyncFile(written);
  p.write = Seconds(t0);
  p.bytes = bytes;
  return p;
}

#ifdef VB_HAVE_SQLITE
// One way of setting SQLite up: the table's shape, the page size, and whether the reader maps
// the file and keeps a large page cache. Every configuration writes with the journal off,
// synchronous off and an exclusive lock in one transaction, and reads inside one transaction.
struct SqliteSetup {
  bool withoutRowid;
  int pageSize;
  bool mapped;
};

std::string SetupName(const SqliteSetup& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "SQLite %s, %2d KiB%s", s.withoutRowid ? "WITHOUT ROWID" : "rowid+index",
                s.pageSize / 1024, s.mapped ? ", mmap+cache" : "");
  return buf;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void Tune(sqlite3* db, const SqliteSetup& s) {
  Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
  if (s.mapped) Exec(db, "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-262144;");
}

Phases RunSqlite(const Data& d, const std::string& path, const SqliteSetup& s) {
  Phases p;
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  auto t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  std::string pageSize = "PRAGMA page_size=" + std::to_string(s.pageSize) + ";";
  p.ok &= Exec(db, pageSize.c_str());
  Tune(db, s);
  p.ok &= Exec(db, s.withoutRowid
                       ? "CREATE TABLE t (name TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;"
                       : "CREATE TABLE t (name TEXT, value BLOB); CREATE UNIQUE INDEX t_name ON t (name);");
  p.ok &= Exec(db, "BEGIN;");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES (?, ?)", -1, &ins, nullptr);
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    sqlite3_bind_text(ins, 1, d.names[i].data(), 20, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, d.values[i].data(), int(d.values[i].size()), SQLITE_STATIC);
    p.ok &= sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  p.ok &= Exec(db, "COMMIT;");
  sqlite3_close(db);
  SyncFile(path);
  p.write = Seconds(t0);
  p.bytes = std::filesystem::file_size(path);

  std::vector<char> sink(4096);
  auto take = [&](sqlite3_stmt* st, int column, const std::string& value) {
    std::size_t size = std::size_t(sqlite3_column_bytes(st, column));
    const void* bytes = sqlite3_column_blob(st, column);
    std::memcpy(sink.data(), bytes, std::min<std::size_t>(sink.size(), size));
    return size == value.size() && std::memcmp(bytes, value.data(), size) == 0;
  };
  t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  Tune(db, s);
  p.ok &= Exec(db, "BEGIN;");
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM t WHERE name = ?", -1, &get, nullptr);
  for (std::size_t i : d.readOrder) {
    sqlite3_bind_text(get, 1, d.names[i].data(), 20, SQLITE_STATIC);
    p.ok &= sqlite3_step(get) == SQLITE_ROW && take(get, 0, d.values[i]);
    sqlite3_reset(get);
  }
  sqlite3_finalize(get);
  p.ok &= Exec(db, "COMMIT;");
  sqlite3_close(db);
  p.readRandom = Seconds(t0);

  // The ordered table scan, in the index's own order (names descending).
  t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  Tune(db, s);
  p.ok &= Exec(db, "BEGIN;");
  sqlite3_stmt* all = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, value FROM t ORDER BY name DESC", -1, &all, nullptr);
  std::size_t k = 0;
  for (; sqlite3_step(all) == SQLITE_ROW; ++k) {
    const std::size_t i = k < d.keyOrder.size() ? d.keyOrder[k] : 0;
    p.ok &= k < d.keyOrder.size() && sqlite3_column_bytes(all, 0) == 20 &&
            std::memcmp(sqlite3_column_text(all, 0), d.names[i].data(), 20) == 0 &&
            take(all, 1, d.values[i]);
  }
  p.ok &= k == d.keyOrder.size();
  sqlite3_finalize(all);
  p.ok &= Exec(db, "COMMIT;");
  sqlite3_close(db);
  p.scan = Seconds(t0);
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


const char* Verdict(double ratio, double target) { return ratio <= target ? "ok" : "MISSED"; }

// One figure over the rounds: the median decides, the least and the most show how far a busy
// machine moved it.
struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  const double median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return {v.front(), median, v.back()};
}

// Every round of one side.
struct Rounds {
  std::vector<double> write, readRandom, scan;
  std::uintmax_t bytes = 0;
  bool ok = true;
  void Add(const Phases& p) {
    write.push_back(p.write);
    readRandom.push_back(p.readRandom);
    scan.push_back(p.scan);
    bytes = p.bytes;
    ok &= p.ok;
  }
  Spread Write() const { return SpreadOf(write); }
  Spread ReadRandom() const { return SpreadOf(readRandom); }
  Spread Scan() const { return SpreadOf(scan); }
};

// In milliseconds: at 1,000 records a phase takes well under one.
std::string Shown(const Spread& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f (%.3f-%.3f)", s.median * 1e3, s.min * 1e3, s.max * 1e3);
  return buf;
}

void PrintRow(const char* name, const Rounds& r) {
  std::printf("  %-40s %26s %26s %26s %10ju%s\n", name, Shown(r.Write()).c_str(), Shown(r.ReadRandom()).c_str(),
              Shown(r.Scan()).c_str(), r.bytes, r.ok ? "" : "  (CHECK FAILED)");
}

// Rounds after one that is not counted: it warms the heap, the page cache and the files' places.
int Repeats(std::size_t n) { return n < 10000 ? 25 : 7; }

template <typename Run>
Rounds Measure(int repeats, Run run) {
  run();
  Rounds r;
  for (int i = 0; i < repeats; ++i) r.Add(run());
  return r;
}

constexpr std::size_t kSizes[2] = {1000, 50000};

// n records written and closed, then reopened and changed by edit (which is timed, and may
// change d to what the file should now hold; a record whose value it empties is gone), then
// closed and every record read back. Printed against the time of writing them.
template <typename Edit>
void EditAfterWriting(std::size_t n, const std::string& path, const char* what, Edit edit) {
  Data d = MakeData(n, 7);
  std::filesystem::remove(path);
  auto t0 = Clock::now();
  bool ok = WriteRecords(d, path);
  const double write = Seconds(t0);
  files::RecordFile f = nullptr;
  ok &= files::OpenRecordFile(f, V(path));
  t0 = Clock::now();
  ok &= edit(f, d);
  files::CloseRecordFile(f);
  const double edited = Seconds(t0);
  ok &= files::OpenRecordFile(f, V(path));
  std::vector<char> sink(4096);
  for (std::size_t i = 0; i < n; ++i)
    if (!d.values[i].empty()) ok &= ReadRecord(f, d, i, sink);
  files::CloseRecordFile(f);
  std::printf("%s, %6zu records: %.4f s, %.2f of writing them%s\n", what, n, edited, edited / write,
              ok ? "" : "  (CHECK FAILED)");
}

// Compaction once the first record written is deleted: every record then moves down by less
// than its own length, so that each is first copied to the data end.
bool DeleteFirstAndCompact(files::RecordFile& f, Data& d) {
  bool ok = files::DeleteRecord(f, V(d.names[0]));
  d.values[0].clear();
  files::CompactRecordFile(f);
  return ok;
}

// Every other record written again 64 bytes longer, so that it moves to the data end and its
// old place becomes a free entry.
bool LengthenEveryOther(files::RecordFile& f, Data& d) {
  bool ok = true;
  for (std::size_t i = 0; i < d.names.size(); i += 2) {
    d.values[i] += std::string(64, 'm');
    ok &= files::PutField(f, V(d.names[i]), V("RECORD"), 7, d.values[i].data(),
                          static_cast<std::uint16_t>(d.values[i].size()));
    ok &= files::WriteRecord(f, V(d.names[i]));
  }
  return ok;
}

// Every other record written again with other bytes of the same length, so that it is
// rewritten in place.
bool ChangeEveryOther(files::RecordFile& f, Data& d) {
  bool ok = true;
  for (std::size_t i = 0; i < d.names.size(); i += 2) {
    for (char& c : d.values[i]) c = static_cast<char>(c ^ 0x20);
    ok &= files::PutField(f, V(d.names[i]), V("RECORD"), 7, d.values[i].data(),
                          static_cast<std::uint16_t>(d.values[i].size()));
    ok &= files::WriteRecord(f, V(d.names[i]));
  }
  return ok;
}

// Every other record written again with its own bytes, as a recompile stores an unchanged
// frame.
bool StoreEveryOtherAgain(files::RecordFile& f, Data& d) {
  bool ok = true;
  for (std::size_t i = 0; i < d.names.size(); i += 2) {
    ok &= files::PutField(f, V(d.names[i]), V("RECORD"), 7, d.values[i].data(),
                          static_cast<std::uint16_t>(d.values[i].size()));
    ok &= files::WriteRecord(f, V(d.names[i]));
  }
  return ok;
}

// The same writes and reads with every record's lists in 64 MiB of expanded memory.
void InExpandedMemory(const Rounds (&conventional)[2], const std::filesystem::path& dir) {
  ::setenv("VB_EMS_PAGES", "4096", 1);
  StartRecordFiles(Complain);
  if (!storage::UsesEMS()) {
    std::printf("expanded memory could not be set up; its figures are left out\n");
    return;
  }
  std::printf("Record file with virtual storage in expanded memory (VB_EMS_PAGES=4096) against conventional memory,\n"
              "milliseconds as median (least-most):\n");
  for (int run = 0; run < 2; ++run) {
    const std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    Rounds ems = Measure(Repeats(n), [&] { return RunRecordFile(d, (dir / "e.dsp").string()); });
    const Rounds& c = conventional[run];
    const double w = ems.Write().median / c.Write().median;
    std::printf("  N = %5zu%s: write %s, read random %s, scan %s\n", n, ems.ok ? "" : " (CHECK FAILED)",
                Shown(ems.Write()).c_str(), Shown(ems.ReadRandom()).c_str(), Shown(ems.Scan()).c_str());
    std::printf("  N = %5zu: expanded / conventional: write %.2f %s (target <= 1.5), read random %.2f, scan %.2f\n",
                n, w, Verdict(w, 1.5), ems.ReadRandom().median / c.ReadRandom().median,
                ems.Scan().median / c.Scan().median);
  }
}

// glibc hands freed memory back to the system between rounds unless told otherwise, and the
// side that frees most then pays the first touch of its pages again in every round: the
// whole run keeps its heap. The program starts itself again once with the setting.
void KeepHeap(char** argv) {
  constexpr const char* kKeep = "glibc.malloc.trim_threshold=1073741824";
  const char* now = std::getenv("GLIBC_TUNABLES");
  if (now != nullptr && std::strstr(now, "glibc.malloc.trim_threshold=") != nullptr) return;
  const std::string value = now != nullptr && *now ? std::string(now) + ":" + kKeep : std::string(kKeep);
  ::setenv("GLIBC_TUNABLES", value.c_str(), 1);
  ::execv("/proc/self/exe", argv);
  std::fprintf(stderr, "could not start again with GLIBC_TUNABLES=%s; the heap may be trimmed\n", value.c_str());
}

}  // namespace

int main(int, char** argv) {
  KeepHeap(argv);
  ::unsetenv("VB_EMS_PAGES");
  StartRecordFiles(Complain);

  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vb-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::printf("Record file against SQLite %s, one pread per record and plain writes; every write phase ends\n"
              "with one sync of its file and its directory. Every SQLite configuration writes with\n"
              "journal_mode=OFF, synchronous=OFF and an exclusive lock in one transaction and reads\n"
              "inside one transaction, with reused prepared statements. Every side compares each value it reads\n"
              "with the value written. Read random is N lookups by name in random order; scan is every record\n"
              "in index order (the record file walking its index, SQLite's ordered table scan, the floor\n"
              "one pread each in that order). The write floor is the record file's bytes in 1 MiB writes.\n"
              "Every round runs every side once, after one round that is not counted; each figure is\n"
              "the median of the rounds in milliseconds, with the least and the most in brackets; every verdict\n"
              "is on the medians. GLIBC_TUNABLES=%s.\n\n",
#ifdef VB_HAVE_SQLITE
              sqlite3_libversion(),
#else
              "(not found: SQLite rows are left out)",
#endif
              std::getenv("GLIBC_TUNABLES") ? std::getenv("GLIBC_TUNABLES") : "");
#ifdef VB_HAVE_SQLITE
  std::vector<SqliteSetup> setups;
  for (bool withoutRowid : {false, true})
    for (int pageSize : {4096, 16384})
      for (bool mapped : {false, true}) setups.push_back({withoutRowid, pageSize, mapped});
#endif
  std::vector<std::string> summary;
  Rounds conventional[2], floors[2];
  for (int run = 0; run < 2; ++run) {
    std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    // Every round runs every side once, so that a quieter or busier stretch of the machine
    // falls on all of them alike.
    Rounds ours, floor;
    RunRecordFile(d, (dir / "r.dsp").string());
    const std::uintmax_t bytes = std::filesystem::file_size(dir / "r.dsp");
    RunFloor(d, (dir / "raw.bin").string(), bytes);
#ifdef VB_HAVE_SQLITE
    std::vector<Rounds> sqlite(setups.size());
    for (const SqliteSetup& s : setups) RunSqlite(d, (dir / "s.db").string(), s);
#endif
    for (int r = 0; r < Repeats(n); ++r) {
      ours.Add(RunRecordFile(d, (dir / "r.dsp").string()));
      floor.Add(RunFloor(d, (dir / "raw.bin").string(), bytes));
#ifdef VB_HAVE_SQLITE
      for (std::size_t i = 0; i < setups.size(); ++i) sqlite[i].Add(RunSqlite(d, (dir / "s.db").string(), setups[i]));
#endif
    }
    conventional[run] = ours;
    floors[run] = floor;
    std::printf("N = %zu, %d rounds\n", n, Repeats(n));
    std::printf("  %-40s %26s %26s %26s %10s\n", "", "write+close", "read random", "scan", "file bytes");
    PrintRow("record file", ours);
    PrintRow("floor (1 MiB writes; pread per record)", floor);
    const bool checked = ours.ok && floor.ok;
    auto verdictLine = [&](const char* what, double ratio, double target, const char* against) {
      char line[256];
      std::snprintf(line, sizeof line, "N = %5zu: %-12s %.3f of %s: %s (target <= %.1f)", n, what, ratio, against,
                    Verdict(ratio, target), target);
      summary.push_back(line);
    };
#ifdef VB_HAVE_SQLITE
    std::size_t fastest[3] = {0, 0, 0};
    bool sqliteOk = true;
    for (std::size_t i = 0; i < setups.size(); ++i) {
      const Rounds& p = sqlite[i];
      PrintRow(SetupName(setups[i]).c_str(), p);
      sqliteOk &= p.ok;
      if (p.Write().median < sqlite[fastest[0]].Write().median) fastest[0] = i;
      if (p.ReadRandom().median < sqlite[fastest[1]].ReadRandom().median) fastest[1] = i;
      if (p.Scan().median < sqlite[fastest[2]].Scan().median) fastest[2] = i;
    }
    std::printf("  fastest SQLite: write %s; read random %s; scan %s\n", SetupName(setups[fastest[0]]).c_str(),
                SetupName(setups[fastest[1]]).c_str(), SetupName(setups[fastest[2]]).c_str());
    verdictLine("write", ours.Write().median / sqlite[fastest[0]].Write().median, 0.7, "the fastest SQLite");
    verdictLine("read random", ours.ReadRandom().median / sqlite[fastest[1]].ReadRandom().median, 0.7,
                "the fastest SQLite");
    verdictLine("scan", ours.Scan().median / sqlite[fastest[2]].Scan().median, 1.0, "SQLite's fastest scan");
    if (!sqliteOk) summary.push_back("  SQLite CHECK FAILED");
#endif
    verdictLine("write", ours.Write().median / floor.Write().median, 1.5, "the write floor");
    verdictLine("read random", ours.ReadRandom().median / floor.ReadRandom().median, 1.0, "the pread floor");
    if (!checked) summary.push_back("  record file or floor CHECK FAILED");
    std::printf("\n");
  }
  IndexSearch(1000, (dir / "i1.dsp").string());
  IndexSearch(50000, (dir / "i2.dsp").string());
  for (std::size_t n : kSizes)
    EditAfterWriting(n, (dir / "c.dsp").string(), "compaction after the first is deleted", DeleteFirstAndCompact);
  for (std::size_t n : kSizes)
    EditAfterWriting(n, (dir / "m.dsp").string(), "every other one written longer, so it moves",
                     LengthenEveryOther);
  for (std::size_t n : kSizes)
    EditAfterWriting(n, (dir / "p.dsp").string(), "every other one written again in place",
                     ChangeEveryOther);
  for (std::size_t n : kSizes)
    EditAfterWriting(n, (dir / "u.dsp").string(), "every other one stored again unchanged",
                     StoreEveryOtherAgain);
  std::printf("\n");
  InExpandedMemory(conventional, dir);
  std::filesystem::remove_all(dir);
  std::printf("\n");
  for (const std::string& line : summary) std::printf("%s\n", line.c_str());
  // The caches make every reader's cost per record grow with the file, the floor's too: the
  // record file's growth is held against the floor's own.
  const double ns[2] = {double(kSizes[0]), double(kSizes[1])};
  auto growth = [&](const Rounds (&r)[2], auto phase) {
    return ((r[1].*phase)().median / ns[1]) / ((r[0].*phase)().median / ns[0]);
  };
  for (auto [what, phase] : {std::pair{"read random", &Rounds::ReadRandom}, std::pair{"scan", &Rounds::Scan}}) {
    const double ours = growth(conventional, phase), floor = growth(floors, phase);
    std::printf("cost per record at 50,000 / at 1,000, %-11s %.2f, the pread floor's own %.2f: %.3f of it: %s"
                " (target <= 1.2)\n",
                what, ours, floor, ours / floor, Verdict(ours / floor, 1.2));
  }
  std::printf("cost per record at 50,000 / at 1,000, write       %.2f, the write floor's own %.2f\n",
              growth(conventional, &Rounds::Write), growth(floors, &Rounds::Write));
  return 0;
}
