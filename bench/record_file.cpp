// Record files against SQLite doing the same keyed writes and reads, and against the floor of
// one raw pread per record.
//
// For N records with 20-character random names and values of 500 to 3,000 bytes, three
// phases: write all in random order and close; reopen and read all in random order; read all
// in index order. SQLite runs in every configuration that may be its fastest for a phase: a
// rowid table with a unique index on the name and a WITHOUT ROWID table, pages of 4 and
// 16 KiB, the reader with and without a memory map and a large page cache. Every side ends
// its write phase with the new file and its directory entry made durable once (a record file
// commits at close; SQLite's file and directory are synced after it is closed), and every side
// checks each value it reads. The summary
// compares the record file with the fastest configuration of each phase. A table compares the
// index search on the list with the search on the node array, two lines a compaction in which
// every record moves, two lines each records written again that move, that are rewritten in
// place and that are stored again unchanged, each with writing the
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
  double write = 0, readRandom = 0, readOrdered = 0;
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

// Reads record i of d and copies its value to sink (as a caller takes it): TRUE when it is
// the value written.
bool ReadRecord(files::RecordFile& f, const Data& d, std::size_t i, std::vector<char>& sink) {
  bool ok = files::GetRecord(f, V(d.names[i]));
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
  std::memcpy(sink.data(), platform::Ptr(a), std::min<std::size_t>(size, sink.size()));
  return ok && size == d.values[i].size() && std::memcmp(platform::Ptr(a), d.values[i].data(), size) == 0;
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
  t0 = Clock::now();
  for (std::size_t i : d.keyOrder) p.ok &= ReadRecord(f, d, i, sink);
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
  p.readOrdered = Seconds(t0);
  ::close(fd);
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
  t0 = Clock::now();
  sqlite3_open(path.c_str(), &db);
  Tune(db, s);
  p.ok &= Exec(db, "BEGIN;");
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM t WHERE name = ?", -1, &get, nullptr);
  auto read = [&](std::size_t i) {
    sqlite3_bind_text(get, 1, d.names[i].data(), 20, SQLITE_STATIC);
    p.ok &= sqlite3_step(get) == SQLITE_ROW;
    std::size_t size = std::size_t(sqlite3_column_bytes(get, 0));
    const void* value = sqlite3_column_blob(get, 0);
    std::memcpy(sink.data(), value, std::min<std::size_t>(sink.size(), size));
    p.ok &= size == d.values[i].size() && std::memcmp(value, d.values[i].data(), size) == 0;
    sqlite3_reset(get);
  };
  for (std::size_t i : d.readOrder) read(i);
  p.readRandom = Seconds(t0);
  t0 = Clock::now();
  for (std::size_t i : d.keyOrder) read(i);
  p.readOrdered = Seconds(t0);
  sqlite3_finalize(get);
  p.ok &= Exec(db, "COMMIT;");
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


const char* Verdict(double ratio, double target) { return ratio <= target ? "ok" : "MISSED"; }

void PrintRow(const char* name, const Phases& p, bool writes) {
  char write[24] = "-";
  if (writes) std::snprintf(write, sizeof write, "%.4f s", p.write);
  std::printf("  %-36s %12s %10.4f s %10.4f s %12ju%s\n", name, write, p.readRandom, p.readOrdered,
              p.bytes, p.ok ? "" : "  (CHECK FAILED)");
}

// Keeps the best of every phase over the rounds, so that first-touch costs (page faults, file
// creation) and a disturbed round do not decide it.
void KeepBest(Phases& best, const Phases& p, bool first) {
  if (first) {
    best = p;
    return;
  }
  best.write = std::min(best.write, p.write);
  best.readRandom = std::min(best.readRandom, p.readRandom);
  best.readOrdered = std::min(best.readOrdered, p.readOrdered);
  best.ok &= p.ok;
}

template <typename Run>
Phases Best(int repeats, Run run) {
  Phases b;
  for (int r = 0; r < repeats; ++r) KeepBest(b, run(), r == 0);
  return b;
}

int Repeats(std::size_t n) { return n < 10000 ? 25 : 5; }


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
void InExpandedMemory(const Phases (&conventional)[2], const std::filesystem::path& dir) {
  ::setenv("VB_EMS_PAGES", "4096", 1);
  StartRecordFiles(Complain);
  if (!storage::UsesEMS()) {
    std::printf("expanded memory could not be set up; its figures are left out\n");
    return;
  }
  std::printf("Record file with virtual storage in expanded memory (VB_EMS_PAGES=4096) against conventional memory:\n");
  for (int run = 0; run < 2; ++run) {
    const std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    Phases ems = Best(Repeats(n), [&] { return RunRecordFile(d, (dir / "e.dsp").string()); });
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
  StartRecordFiles(Complain);

  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vb-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::printf("Record file against SQLite %s and one pread per record; every write phase ends with\n"
              "one sync of its file and its directory. Every SQLite configuration writes with\n"
              "journal_mode=OFF, synchronous=OFF and an exclusive lock in one transaction and reads\n"
              "inside one transaction, with reused prepared statements. Every side compares each value it reads\n"
              "with the value written. Reads are N lookups by name, in random order and in\n"
              "descending key order. Each size keeps every side's best of several rounds, and every\n"
              "round runs every side once.\n\n",
#ifdef VB_HAVE_SQLITE
              sqlite3_libversion()
#else
              "(not found: SQLite rows are left out)"
#endif
  );
#ifdef VB_HAVE_SQLITE
  std::vector<SqliteSetup> setups;
  for (bool withoutRowid : {false, true})
    for (int pageSize : {4096, 16384})
      for (bool mapped : {false, true}) setups.push_back({withoutRowid, pageSize, mapped});
#endif
  std::string summary[2];
  Phases conventional[2];
  double perRecord[2][3] = {};
  double floorPerRecord[2][2] = {};  // the pread floor's own, for comparison
  for (int run = 0; run < 2; ++run) {
    std::size_t n = kSizes[run];
    Data d = MakeData(n, 42 + unsigned(n));
    // Every round runs every side once, so that a quieter or busier stretch of the machine
    // falls on all of them alike.
    Phases ours, floor;
#ifdef VB_HAVE_SQLITE
    std::vector<Phases> sqlite(setups.size());
#endif
    for (int r = 0; r < Repeats(n); ++r) {
      KeepBest(ours, RunRecordFile(d, (dir / "r.dsp").string()), r == 0);
      KeepBest(floor, RunPread(d, (dir / "raw.bin").string()), r == 0);
#ifdef VB_HAVE_SQLITE
      for (std::size_t i = 0; i < setups.size(); ++i)
        KeepBest(sqlite[i], RunSqlite(d, (dir / "s.db").string(), setups[i]), r == 0);
#endif
    }
    conventional[run] = ours;
    std::printf("N = %zu\n", n);
    std::printf("  %-36s %12s %12s %12s %12s\n", "", "write+close", "read random", "read ordered", "file bytes");
    PrintRow("record file", ours, true);
    PrintRow("pread floor", floor, false);
    char line[512];
    int at = std::snprintf(line, sizeof line, "N = %5zu:", n);
#ifdef VB_HAVE_SQLITE
    Phases fastest;
    std::string fastestName[3];
    fastest.write = fastest.readRandom = fastest.readOrdered = 1e30;
    for (std::size_t i = 0; i < setups.size(); ++i) {
      const Phases& p = sqlite[i];
      std::string name = SetupName(setups[i]);
      PrintRow(name.c_str(), p, true);
      if (!p.ok) continue;
      if (p.write < fastest.write) fastest.write = p.write, fastestName[0] = name;
      if (p.readRandom < fastest.readRandom) fastest.readRandom = p.readRandom, fastestName[1] = name;
      if (p.readOrdered < fastest.readOrdered) fastest.readOrdered = p.readOrdered, fastestName[2] = name;
    }
    std::printf("  fastest SQLite: write %s; read random %s; read ordered %s\n\n", fastestName[0].c_str(),
                fastestName[1].c_str(), fastestName[2].c_str());
    const double w = ours.write / fastest.write, r = ours.readRandom / fastest.readRandom,
                 o = ours.readOrdered / fastest.readOrdered;
    at += std::snprintf(line + at, sizeof line - at,
                        " against the fastest SQLite write %.2f %s, read random %.2f %s, read ordered %.2f"
                        " (target <= 0.7);",
                        w, Verdict(w, 0.7), r, Verdict(r, 0.7), o);
#endif
    const double fr = ours.readRandom / floor.readRandom, fo = ours.readOrdered / floor.readOrdered;
    std::snprintf(line + at, sizeof line - at,
                  " reads against the pread floor %.2f %s, %.2f %s (target <= 2)%s", fr, Verdict(fr, 2), fo,
                  Verdict(fo, 2), ours.ok && floor.ok ? "" : "  CHECK FAILED");
    summary[run] = line;
    perRecord[run][0] = ours.write / double(n);
    perRecord[run][1] = ours.readRandom / double(n);
    perRecord[run][2] = ours.readOrdered / double(n);
    floorPerRecord[run][0] = floor.readRandom / double(n);
    floorPerRecord[run][1] = floor.readOrdered / double(n);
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
  const double gw = perRecord[1][0] / perRecord[0][0], gr = perRecord[1][1] / perRecord[0][1],
               go = perRecord[1][2] / perRecord[0][2];
  std::printf("cost per record at 50,000 / at 1,000: write %.2f %s, read random %.2f %s, read ordered %.2f %s"
              " (target <= 1.5; the pread floor's own: read random %.2f, read ordered %.2f)\n",
              gw, Verdict(gw, 1.5), gr, Verdict(gr, 1.5), go, Verdict(go, 1.5),
              floorPerRecord[1][0] / floorPerRecord[0][0], floorPerRecord[1][1] / floorPerRecord[0][1]);
  return 0;
}
