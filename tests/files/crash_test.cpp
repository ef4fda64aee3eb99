// Crash consistency: a scripted run of record-file operations is cut at every write (and in
// the middle of it), each crash image is opened with the repair, and what survived is checked
// against what the run had been told was stored; the order of the writes is checked on the
// trace itself. Real runs killed at random moments confirm the images; failing writes and
// failing allocations must be reported and lose nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/compact.h"
#include "files/record_codec.h"
#include "files/record_fixture.h"
#include "files/repair.h"
#include "fixtures/hook_guard.h"
#include "platform/dos_files_faults.h"

namespace {

using namespace recordtest;
using files::RecordFile;
using platform::FileOp;

enum class Kind { kCreate, kPut, kFlush, kDelete, kCompact, kClose };
struct Op {
  Kind kind;
  std::string name, value;
  bool addOnly;  // part of the opening run that only adds records
};

std::string Value(std::mt19937& rng, std::size_t size) {
  std::string v(size, '\0');
  for (char& c : v) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
  if (size > 3) v[size / 2] = '\xFD';
  return v;
}

std::vector<Op> Script() {
  std::mt19937 rng(7);
  const std::size_t sizes[] = {1, 17, 200, 700, 1500, 3000, 64, 5, 999, 333};
  std::vector<Op> ops{{Kind::kCreate, "", "", true}};
  std::vector<std::string> value(20);
  for (int i = 0; i < 20; ++i) {
    value[i] = Value(rng, sizes[i % 10]);
    ops.push_back({Kind::kPut, "rec" + std::to_string(100 + i), value[i], true});
  }
  ops.push_back({Kind::kFlush, "", "", true});
  // Every kind of rewrite: longer (the record moves to the data end), shorter and of the same
  // length (in place), and with its own bytes (nothing to write).
  for (int i = 0; i < 10; ++i) {
    std::size_t size = i < 5 ? value[i].size() + 400 : value[i].size() / 2 + 1;
    value[i] = Value(rng, size);
    ops.push_back({Kind::kPut, "rec" + std::to_string(100 + i), value[i], false});
  }
  ops.push_back({Kind::kPut, "rec116", Value(rng, value[16].size()), false});
  ops.push_back({Kind::kPut, "rec117", value[17], false});
  for (int i : {10, 13, 15}) ops.push_back({Kind::kDelete, "rec" + std::to_string(100 + i), "", false});
  // Longer again, into the free block a deleted record left.
  ops.push_back({Kind::kPut, "rec109", Value(rng, 600), false});
  for (int i = 0; i < 5; ++i) ops.push_back({Kind::kPut, "new" + std::to_string(i), Value(rng, 40 + 300 * i), false});
  ops.push_back({Kind::kCompact, "", "", false});
  ops.push_back({Kind::kClose, "", "", false});
  return ops;
}

enum class Result { kDone, kFailed, kNotRun };

// For each name the values it may read back (nullopt: absent), given how each operation
// ended. An operation that failed or was under way leaves its record old or new: a record
// that was stored is never missing afterwards, whatever kind of rewrite was cut.
using Allowed = std::map<std::string, std::vector<std::optional<std::string>>>;
Allowed Expected(const std::vector<Op>& ops, const std::vector<Result>& results) {
  Allowed allowed;
  for (std::size_t i = 0; i < ops.size() && i < results.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind != Kind::kPut && op.kind != Kind::kDelete) continue;
    if (results[i] == Result::kNotRun) continue;
    std::optional<std::string> now;
    if (op.kind == Kind::kPut) now = op.value;
    auto& a = allowed[op.name];
    if (a.empty()) a = {std::nullopt};
    if (results[i] == Result::kDone) {
      a = {now};
    } else {
      a.push_back(now);
    }
  }
  return allowed;
}

// ops[0..committed) done, ops[committed] under way.
std::vector<Result> CutAt(std::size_t n, std::size_t committed) {
  std::vector<Result> r(n, Result::kNotRun);
  for (std::size_t i = 0; i < n && i <= committed; ++i) r[i] = i < committed ? Result::kDone : Result::kFailed;
  return r;
}

// Runs the script on path, going on after failures; done(i) is called after each operation.
template <typename Done>
std::vector<Result> RunScript(const std::vector<Op>& ops, const std::string& path, Done done) {
  std::vector<Result> results;
  RecordFile f = nullptr;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    bool ok = true;
    switch (op.kind) {
      case Kind::kCreate: files::CreateRecordFile(f, V(path), V("")); ok = f != nullptr; break;
      case Kind::kPut: ok = Store(f, op.name, op.value); break;
      case Kind::kFlush: files::FlushRecordFile(f); break;
      case Kind::kDelete: ok = files::DeleteRecord(f, V(op.name)); break;
      case Kind::kCompact: files::CompactRecordFile(f); break;
      case Kind::kClose: if (f != nullptr) files::CloseRecordFile(f); break;
    }
    results.push_back(ok ? Result::kDone : Result::kFailed);
    done(i);
  }
  if (f != nullptr) files::CloseRecordFile(f);
  return results;
}

struct Outcome {
  std::vector<std::string> problems;
  int records = 0;
  bool questions = false, duplicates = false;
};

class CrashTest : public RecordTest {
 protected:
  // Opens the image at path with the repair, checks it, closes it, and checks that a second
  // repair changes nothing.
  Outcome Check(const std::string& path, const std::vector<Op>& ops,
                const std::vector<Result>& results) {
    Outcome out;
    Seen().reports.clear();
    console.Answer({});
    RecordFile f = nullptr;
    if (!files::OpenRecordFile(f, V(path))) {
      if (!results.empty() && results[0] == Result::kDone) out.problems.push_back("does not open");
      return out;
    }
    out.questions = console.Questions() > 0;
    for (const std::string& r : Seen().reports)
      if (r.find("Duplicate RecName") != std::string::npos) out.duplicates = true;
    if (out.duplicates) out.problems.push_back("two live copies of one record");
    Allowed allowed = Expected(ops, results);
    for (const auto& [name, values] : allowed) {
      std::string got = Load(f, name);
      bool ok = false;
      for (const auto& v : values) ok = ok || (v ? got == *v : got == "<missing>");
      ++out.records;
      if (!ok) out.problems.push_back(name + " reads " + (got.size() < 12 ? got : "wrong bytes"));
    }
    for (const auto& e : Entries(f)) {
      std::string name = NameOf(e);
      if (name.empty()) continue;
      if (e.position + e.capacity > f->dataEnd || e.used > e.capacity)
        out.problems.push_back(name + " lies outside the data area");
      if (allowed.count(name) == 0 && !out.duplicates) {
        out.problems.push_back("unexpected record " + name);
      } else if (Load(f, name) == "<missing>") {
        out.problems.push_back(name + " is indexed but not live");
      }
    }
    files::CloseRecordFile(f);
    std::string once = dir.Take(path.substr(path.rfind('/') + 1));
    Seen().reports.clear();
    vbtest::HookGuard keepFileDamage(files::FileDamage,
                                     [](RecordFile&) { support::ReportError(V("damage")); });
    if (files::OpenRecordFile(f, V(path))) {
      if (!Seen().reports.empty()) out.problems.push_back("index does not check out after repair");
      files::RepairRecordFile(f);
      files::CloseRecordFile(f);
    }
    files::InitRepair();
    files::RepairClock = FixedClock;
    if (dir.Take(path.substr(path.rfind('/') + 1)) != once)
      out.problems.push_back("a second repair changed the file");
    return out;
  }
};

// Carries one traced event out on the image of the file.
void Apply(std::string& file, const platform::FileEvent& e, std::size_t keep = std::string::npos) {
  if (e.op == FileOp::kCreate) file.clear();
  if (e.op == FileOp::kTruncate) file.resize(static_cast<std::size_t>(e.offset));
  if (e.op != FileOp::kWrite) return;
  std::string bytes = e.bytes.substr(0, keep);
  auto at = static_cast<std::size_t>(e.offset);
  if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
  file.replace(at, bytes.size(), bytes);
}

// The file as it was after the first `events` trace events, with `keep` bytes of the next
// write.
std::string Image(const std::vector<platform::FileEvent>& trace, std::size_t events,
                  std::size_t keep) {
  std::string file;
  for (std::size_t i = 0; i < events; ++i) Apply(file, trace[i]);
  if (events < trace.size() && trace[events].op == FileOp::kWrite) Apply(file, trace[events], keep);
  return file;
}

// The file ends in an index behind the end-of-data mark and the trailer that points at it.
bool EndsInIndexAndTrailer(const std::string& file) {
  if (file.size() < 6) return false;
  std::uint32_t end = 0;
  for (int i = 3; i >= 0; --i) end = end << 8 | static_cast<std::uint8_t>(file[file.size() - 4 + i]);
  return end + 6 <= file.size() && static_cast<std::uint8_t>(file[end]) == files::kMarkerLead &&
         static_cast<std::uint8_t>(file[end + 1]) == files::kEndOfDataTag &&
         (file.size() - 6 - end) % files::kIndexEntrySize == 0;
}

// The order of the writes, which the states after them do not all show: a file marked clean
// ("O") is marked "G" before anything else changes; a record's old copy is marked dead only
// after its new copy went live or pending; and "O" follows the index and the trailer,
// committed.
std::vector<std::string> WriteOrderProblems(const std::vector<platform::FileEvent>& trace,
                                            const std::vector<std::size_t>& doneAt,
                                            const std::vector<Op>& ops) {
  std::vector<std::string> problems;
  std::string file;
  std::size_t op = 0;
  bool newCopyLive = false;  // since the operation's last dead mark
  bool committed = false;    // since the last write
  for (std::size_t k = 0; k < trace.size(); ++k) {
    for (; op < doneAt.size() && doneAt[op] <= k; ++op) newCopyLive = false;
    const platform::FileEvent& e = trace[k];
    if (e.op == FileOp::kCommit) committed = true;
    if (e.op != FileOp::kWrite) {
      Apply(file, e);
      continue;
    }
    std::string at = "write " + std::to_string(k) + " of op " + std::to_string(op) + ": ";
    bool header = e.offset == files::kHeaderStatusOffset && e.bytes.size() == 1;
    bool recordMark = e.bytes.size() == 1 && !header;
    if (file.size() > files::kHeaderStatusOffset &&
        file[files::kHeaderStatusOffset] == files::kStatusClean &&
        !(header && e.bytes[0] == files::kStatusOpen))
      problems.push_back(at + "changes a file marked clean");
    if (recordMark && (e.bytes[0] == files::kStatusClean || e.bytes[0] == files::kStatusPending))
      newCopyLive = true;
    bool moves = op < ops.size() && (ops[op].kind == Kind::kPut || ops[op].kind == Kind::kCompact);
    if (recordMark && e.bytes[0] == files::kStatusOpen && moves) {
      if (!newCopyLive) problems.push_back(at + "an old copy dies before its new copy is live");
      newCopyLive = false;
    }
    if (header && e.bytes[0] == files::kStatusClean && !(committed && EndsInIndexAndTrailer(file)))
      problems.push_back(at + "marked clean before the index and trailer are committed");
    Apply(file, e);
    committed = false;
  }
  return problems;
}

TEST_F(CrashTest, EveryCutKeepsWhatWasStored) {
  const std::vector<Op> ops = Script();
  std::vector<std::size_t> doneAt;  // trace length when each op completed
  platform::StartFileTrace();
  RunScript(ops, Path("run.dsp"), [&](std::size_t) { doneAt.push_back(platform::FileTrace().size()); });
  platform::StopFileTrace();
  const std::vector<platform::FileEvent> trace = platform::FileTrace();
  ASSERT_EQ(doneAt.size(), ops.size());

  int states = 0, records = 0;
  std::vector<std::string> losses;
  for (std::size_t k = 0; k <= trace.size(); ++k) {
    if (k < trace.size() && trace[k].op != FileOp::kWrite) continue;
    std::size_t committed = 0;
    while (committed < doneAt.size() && doneAt[committed] <= k) ++committed;
    std::set<std::size_t> keeps{0};
    if (k < trace.size()) {
      std::size_t n = trace[k].bytes.size();
      keeps = {0, std::min<std::size_t>(1, n - 1), n / 2, n - 1};
    }
    for (std::size_t keep : keeps) {
      dir.Put("cut.dsp", Image(trace, k, keep));
      Outcome o = Check(Path("cut.dsp"), ops, CutAt(ops.size(), committed));
      ++states;
      records += o.records;
      bool addOnly = committed < ops.size() && ops[committed].addOnly;
      if (addOnly && (o.questions || o.duplicates)) o.problems.push_back("questions in a run that only added");
      if (!o.problems.empty() && std::getenv("VB_KEEP_LOSS")) {
        std::string img = Image(trace, k, keep);
        std::FILE* fp = std::fopen(std::getenv("VB_KEEP_LOSS"), "wb");
        std::fwrite(img.data(), 1, img.size(), fp);
        std::fclose(fp);
      }
      for (const std::string& p : o.problems)
        losses.push_back("write " + std::to_string(k) + " keep " + std::to_string(keep) + " op " +
                         std::to_string(committed) + " at " + std::to_string(trace[k].offset) +
                         " len " + std::to_string(trace[k].bytes.size()) + ": " + p);
    }
  }
  std::size_t writes = 0;
  for (const platform::FileEvent& e : trace) writes += e.op == FileOp::kWrite;
  std::printf("[ crash    ] %d crash states, %d records checked, %zu writes cut\n", states,
              records, writes);
  for (const std::string& l : losses) std::printf("[ loses    ] %s\n", l.c_str());
  EXPECT_TRUE(losses.empty());
  std::vector<std::string> order = WriteOrderProblems(trace, doneAt, ops);
  for (const std::string& p : order) std::printf("[ order    ] %s\n", p.c_str());
  EXPECT_TRUE(order.empty());
}

TEST_F(CrashTest, FailedWritesAreReportedAndLoseNothing) {
  const std::vector<Op> ops = Script();
  std::uint32_t before = platform::FileOpCount(FileOp::kWrite);
  RunScript(ops, Path("count.dsp"), [](std::size_t) {});
  const std::uint32_t writes = platform::FileOpCount(FileOp::kWrite) - before;
  struct Mode {
    const char* what;
    platform::FaultPlan plan;
  } modes[] = {
      {"access denied once", {FileOp::kWrite, 0, platform::FaultAction::kFailOnce, 5, 0, 77}},
      {"access denied from then on", {FileOp::kWrite, 0, platform::FaultAction::kFailFromThen, 5, 0, 77}},
      {"disk full", {FileOp::kWrite, 0, platform::FaultAction::kShortWrite, 0, 0, 77}},
  };
  int runs = 0;
  std::vector<std::string> problems;
  for (const Mode& m : modes) {
    for (std::uint32_t k = 1; k <= writes; ++k) {
      Seen().reports.clear();
      Seen().messages.clear();
      platform::FaultPlan plan = m.plan;
      plan.k = k;
      platform::SetFaultPlan(plan);
      std::vector<Result> results = RunScript(ops, Path("fail.dsp"), [](std::size_t) {});
      platform::ClearFaultPlan();
      ++runs;
      std::string at = std::string(m.what) + " at write " + std::to_string(k) + ": ";
      if (Seen().reports.empty() && Seen().messages.empty()) problems.push_back(at + "not reported");
      for (const std::string& p : Check(Path("fail.dsp"), ops, results).problems)
        problems.push_back(at + p);
    }
  }
  std::printf("[ faults   ] %d runs with a failing write, %u writes each\n", runs, writes);
  for (const std::string& p : problems) std::printf("[ problem  ] %s\n", p.c_str());
  EXPECT_TRUE(problems.empty());
}

TEST_F(CrashTest, LackOfMemoryIsReportedWithoutCorruption) {
  const std::vector<Op> ops = Script();
  int failing = 0;
  std::vector<std::string> problems;
  for (std::uint32_t kib : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 12u}) {
    StartRecords(kib);
    std::vector<Result> results = RunScript(ops, Path("mem.dsp"), [](std::size_t) {});
    bool failed = false;
    for (Result r : results) failed = failed || r == Result::kFailed;
    bool reported = !Seen().reports.empty() || !Seen().messages.empty();
    if (failed) ++failing;
    if (failed && !reported) problems.push_back(std::to_string(kib) + " KiB: failure not reported");
    StartRecords();
    for (const std::string& p : Check(Path("mem.dsp"), ops, results).problems)
      problems.push_back(std::to_string(kib) + " KiB: " + p);
  }
  std::printf("[ memory   ] %d of 9 heap sizes ran out of memory during the run\n", failing);
  for (const std::string& p : problems) std::printf("[ problem  ] %s\n", p.c_str());
  EXPECT_GT(failing, 0);
  EXPECT_TRUE(problems.empty());
}

TEST_F(CrashTest, KilledRunsKeepWhatWasStored) {
  const std::vector<Op> ops = Script();
  auto t0 = std::chrono::steady_clock::now();
  RunScript(ops, Path("timing.dsp"), [](std::size_t) {});
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::mt19937 rng(99);
  std::vector<std::string> problems;
  int runs = 0, records = 0;
  for (; runs < 300; ++runs) {
    std::remove(Path("kill.dsp").c_str());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunScript(ops, Path("kill.dsp"), [&](std::size_t i) {
        unsigned char b = static_cast<unsigned char>(i);
        (void)!write(pipeFds[1], &b, 1);
      });
      _exit(0);
    }
    close(pipeFds[1]);
    auto delay = std::uniform_int_distribution<long>(0, span.count() * 6 / 5 + 1)(rng);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::size_t committed = 0;
    unsigned char b;
    while (read(pipeFds[0], &b, 1) == 1) committed = b + 1u;
    close(pipeFds[0]);
    Outcome o = Check(Path("kill.dsp"), ops, CutAt(ops.size(), committed));
    records += o.records;
    for (const std::string& p : o.problems)
      problems.push_back("run " + std::to_string(runs) + " after " + std::to_string(committed) + ": " + p);
  }
  std::printf("[ killed   ] %d runs stopped by SIGKILL, %d records checked\n", runs, records);
  for (const std::string& p : problems) std::printf("[ problem  ] %s\n", p.c_str());
  EXPECT_TRUE(problems.empty());
}

}  // namespace
