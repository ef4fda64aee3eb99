// Crash consistency: a scripted run of record-file operations is cut at every write (and in
// the middle of it), each crash image is opened with the repair, and what survived is checked
// against what the run had been told was stored. Real runs killed at random moments confirm
// the images; failing writes and failing allocations must be reported and lose nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/compact.h"
#include "files/repair.h"
#include "platform/dos_files_faults.h"
#include "records/record_fixture.h"

namespace {

using namespace recordtest;
using files::RecordFile;
using platform::FileOp;

enum class Kind { kCreate, kPut, kFlush, kDelete, kCompact, kClose };
// Only a put uses value, and only puts and deletes use name; the operations on the whole file
// leave both empty.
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

// The fixed seed gives the same operations and bytes on every call, so a trace, a count or a
// timing taken from one run holds for the next. The order matters: 20 adds and a flush, then
// changes that make records grow, shrink and go, then new records, and last the compaction and the
// close.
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
  for (int i = 0; i < 10; ++i) {
    // The first five records grow by 400 bytes, the next five shrink to about half: rec100 goes
    // from 1 to 401 bytes, rec105 from 3000 to 1501. The added 1 keeps a shrunk value from
    // becoming empty.
    std::size_t size = i < 5 ? value[i].size() + 400 : value[i].size() / 2 + 1;
    ops.push_back({Kind::kPut, "rec" + std::to_string(100 + i), Value(rng, size), false});
  }
  for (int i : {10, 13, 15}) ops.push_back({Kind::kDelete, "rec" + std::to_string(100 + i), "", false});
  for (int i = 0; i < 5; ++i) ops.push_back({Kind::kPut, "new" + std::to_string(i), Value(rng, 40 + 300 * i), false});
  ops.push_back({Kind::kCompact, "", "", false});
  ops.push_back({Kind::kClose, "", "", false});
  return ops;
}

// kFailed also stands for an operation that was cut off midway, since both leave the same doubt
// about its record.
enum class Result { kDone, kFailed, kNotRun };

// For each name the values it may read back (nullopt: absent), given how each operation
// ended. An operation that failed or was under way leaves its record old, new or absent.
using Allowed = std::map<std::string, std::vector<std::optional<std::string>>>;
// Goes through the operations in order: a finished one replaces the set of its name, an unfinished
// one widens it. If a put of A is done and a put of B is cut, the set is A, absent, B; a finished
// delete leaves only absent.
Allowed Expected(const std::vector<Op>& ops, const std::vector<Result>& results) {
  Allowed allowed;
  for (std::size_t i = 0; i < ops.size() && i < results.size(); ++i) {
    const Op& op = ops[i];
    // The other kinds must not change what any record reads, so they add nothing to the sets.
    if (op.kind != Kind::kPut && op.kind != Kind::kDelete) continue;
    if (results[i] == Result::kNotRun) continue;
    std::optional<std::string> now;
    if (op.kind == Kind::kPut) now = op.value;
    auto& a = allowed[op.name];
    if (results[i] == Result::kDone) {
      a = {now};
    } else {
      // A name not seen before was absent until this operation. The value may then be listed as
      // absent twice, which does no harm because Check looks for any match.
      if (a.empty()) a.push_back(std::nullopt);
      a.push_back(std::nullopt);
      a.push_back(now);
    }
  }
  return allowed;
}

// ops[0..committed) done, ops[committed] under way.
std::vector<Result> CutAt(std::size_t n, std::size_t committed) {
  std::vector<Result> r(n, Result::kNotRun);
  // With n = 5 and committed = 2 the result is done, done, failed, not run, not run. When
  // committed equals n, everything is done and nothing is marked failed.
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
      // Flush, compact and close set no result here, so they count as done whatever happens in
      // them. Trouble there can be noticed only through the reports and messages the fixture
      // collects.
      case Kind::kFlush: files::FlushRecordFile(f); break;
      case Kind::kDelete: ok = files::DeleteRecord(f, V(op.name)); break;
      case Kind::kCompact: files::CompactRecordFile(f); break;
      case Kind::kClose: if (f != nullptr) files::CloseRecordFile(f); break;
    }
    results.push_back(ok ? Result::kDone : Result::kFailed);
    // Called after a failed operation too, so a callback learns that the operation ended, not that
    // it succeeded.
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
      // A file that cannot be opened is a loss only if its creation had finished; a cut during
      // creation may leave nothing usable. Either way the remaining checks are skipped.
      if (!results.empty() && results[0] == Result::kDone) out.problems.push_back("does not open");
      return out;
    }
    out.questions = console.Questions() > 0;
    for (const std::string& r : Seen().reports)
      if (r.find("Duplicate RecName") != std::string::npos) out.duplicates = true;
    Allowed allowed = Expected(ops, results);
    for (const auto& [name, values] : allowed) {
      std::string got = Load(f, name);
      bool ok = false;
      // An empty optional stands for an absent record, which Load gives back as the text
      // <missing>.
      for (const auto& v : values) ok = ok || (v ? got == *v : got == "<missing>");
      ++out.records;
      if (!ok) out.problems.push_back(name + " reads " + (got.size() < 12 ? got : "wrong bytes"));
    }
    // The loop above looks up the names the script knows; this one starts from the index, and so
    // finds entries that point past the data, hold more than their capacity or have a name the
    // script never stored.
    for (const auto& e : Entries(f)) {
      std::string name = NameOf(e);
      if (name.empty()) continue;
      if (e.position + e.capacity > f->dataEnd || e.used > e.capacity)
        out.problems.push_back(name + " lies outside the data area");
      // When the repair has reported a duplicate, one copy gets a new name that is not in the
      // script, so unknown names are accepted in that case only.
      if (allowed.count(name) == 0 && !out.duplicates) {
        out.problems.push_back("unexpected record " + name);
      } else if (Load(f, name) == "<missing>") {
        out.problems.push_back(name + " is indexed but not live");
      }
    }
    files::CloseRecordFile(f);
    // The file's bytes after the first repair and a close, for the comparison at the end. The
    // directory is cut off the path because dir works with bare file names.
    std::string once = dir.Take(path.substr(path.rfind('/') + 1));
    Seen().reports.clear();
    // For the second opening the damage hook only files a report, so damage left by the first
    // repair shows up instead of being mended unseen. The repair is then called directly.
    files::FileDamage = [](RecordFile&) { support::ReportError(V("damage")); };
    if (files::OpenRecordFile(f, V(path))) {
      if (!Seen().reports.empty()) out.problems.push_back("index does not check out after repair");
      files::RepairRecordFile(f);
      files::CloseRecordFile(f);
    }
    // The hook is global and later checks need the real repair, so it is set up anew, and the
    // fixed clock is put in after that.
    files::InitRepair();
    files::RepairClock = FixedClock;
    if (dir.Take(path.substr(path.rfind('/') + 1)) != once)
      out.problems.push_back("a second repair changed the file");
    return out;
  }
};

// The file as it was after the first `events` trace events, with `keep` bytes of the next
// write.
std::string Image(const std::vector<platform::FileEvent>& trace, std::size_t events,
                  std::size_t keep) {
  std::string file;
  auto write = [&](std::int64_t at, const std::string& bytes) {
    // A write past the end fills the gap with zeros: 4 bytes at offset 10 of a 6-byte file make it
    // 14 bytes long, with bytes 6 to 9 zero.
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
  };
  for (std::size_t i = 0; i < events; ++i) {
    const platform::FileEvent& e = trace[i];
    if (e.op == FileOp::kCreate) file.clear();
    if (e.op == FileOp::kWrite) write(e.offset, e.bytes);
    // For a truncation the event's offset is the new file size.
    if (e.op == FileOp::kTruncate) file.resize(static_cast<std::size_t>(e.offset));
  }
  // The partial write applies only if the next event is a write. With events equal to the trace
  // length the result is the finished file, and keep has no effect.
  if (events < trace.size() && trace[events].op == FileOp::kWrite)
    write(trace[events].offset, trace[events].bytes.substr(0, keep));
  return file;
}

TEST_F(CrashTest, EveryCutKeepsWhatWasStored) {
  const std::vector<Op> ops = Script();
  std::vector<std::size_t> doneAt;  // trace length when each op completed
  platform::StartFileTrace();
  // Nothing but the script may touch files between start and stop, since the trace lengths noted
  // here tie each event to its operation.
  RunScript(ops, Path("run.dsp"), [&](std::size_t) { doneAt.push_back(platform::FileTrace().size()); });
  platform::StopFileTrace();
  const std::vector<platform::FileEvent> trace = platform::FileTrace();
  ASSERT_EQ(doneAt.size(), ops.size());

  int states = 0, records = 0, renamed = 0;
  std::vector<std::string> losses;
  for (std::size_t k = 0; k <= trace.size(); ++k) {
    // k events are complete and event k is the one cut. The last round, with k at the trace
    // length, checks the finished file.
    if (k < trace.size() && trace[k].op != FileOp::kWrite) continue;
    // Counts the operations whose events all lie before the cut. With doneAt 3, 7, 7 a cut at k =
    // 6 gives 1 and at k = 7 gives 3, so an operation that caused no event counts along with the
    // one before it.
    std::size_t committed = 0;
    while (committed < doneAt.size() && doneAt[committed] <= k) ++committed;
    std::set<std::size_t> keeps{0};
    if (k < trace.size()) {
      std::size_t n = trace[k].bytes.size();
      // A write of 100 bytes is cut after 0, 1, 50 and 99. For a single byte all four come to 0,
      // and the set keeps one. The whole write is left out because it belongs to a later k.
      keeps = {0, std::min<std::size_t>(1, n - 1), n / 2, n - 1};
    }
    for (std::size_t keep : keeps) {
      dir.Put("cut.dsp", Image(trace, k, keep));
      Outcome o = Check(Path("cut.dsp"), ops, CutAt(ops.size(), committed));
      ++states;
      renamed += o.duplicates;
      records += o.records;
      // ops[committed] is the operation under way. As long as records are only added none has
      // moved, so the repair must manage without asking and without finding two copies.
      bool addOnly = committed < ops.size() && ops[committed].addOnly;
      if (addOnly && (o.questions || o.duplicates)) o.problems.push_back("questions in a run that only added");
      // VB_KEEP_LOSS names a file that receives the failing image for study. Each failure
      // overwrites it, so the last one remains.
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
  std::printf("[ crash    ] %d crash states, %d records checked, %zu writes cut; %d states with "
              "two live copies of a moved record, the second renamed\n",
              states, records, writes, renamed);
  // All losses are printed before the one expectation, so a failure shows the whole pattern and
  // not just the first cut.
  for (const std::string& l : losses) std::printf("[ loses    ] %s\n", l.c_str());
  EXPECT_TRUE(losses.empty());
}

TEST_F(CrashTest, FailedWritesAreReportedAndLoseNothing) {
  const std::vector<Op> ops = Script();
  std::uint32_t before = platform::FileOpCount(FileOp::kWrite);
  RunScript(ops, Path("count.dsp"), [](std::size_t) {});
  // The counter runs on across runs, so only the difference gives this run's writes. It sets the
  // range of k below, which makes each write of the script fail in turn.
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
      // Must come before Check, or the plan could also hit the writes of the repair.
      platform::ClearFaultPlan();
      ++runs;
      std::string at = std::string(m.what) + " at write " + std::to_string(k) + ": ";
      if (Seen().reports.empty() && Seen().messages.empty()) problems.push_back(at + "not reported");
      // The real results are passed, not a cut: the run goes on after a failure, so several
      // operations may have failed, and each widens what its record may read.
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
    // Goes back to the default heap, so that the repair in Check does not run short itself and
    // blame the run for it.
    StartRecords();
    for (const std::string& p : Check(Path("mem.dsp"), ops, results).problems)
      problems.push_back(std::to_string(kib) + " KiB: " + p);
  }
  std::printf("[ memory   ] %d of 9 heap sizes ran out of memory during the run\n", failing);
  for (const std::string& p : problems) std::printf("[ problem  ] %s\n", p.c_str());
  // If no heap size made an operation fail, the checks above would pass without having tested
  // anything.
  EXPECT_GT(failing, 0);
  EXPECT_TRUE(problems.empty());
}

TEST_F(CrashTest, KilledRunsKeepWhatWasStored) {
  const std::vector<Op> ops = Script();
  auto t0 = std::chrono::steady_clock::now();
  // A full run without interruption gives the time span from which the kill moments are drawn.
  RunScript(ops, Path("timing.dsp"), [](std::size_t) {});
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::mt19937 rng(99);
  std::vector<std::string> problems;
  int runs = 0, records = 0;
  for (; runs < 300; ++runs) {
    // A child killed before it creates the file would otherwise leave the previous run's file to
    // be checked.
    std::remove(Path("kill.dsp").c_str());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunScript(ops, Path("kill.dsp"), [&](std::size_t i) {
        // One byte holds the index because the script has far fewer than 256 operations. It goes
        // straight into the pipe, without a buffer, so it outlives the kill.
        unsigned char b = static_cast<unsigned char>(i);
        (void)!write(pipeFds[1], &b, 1);
      });
      // _exit skips the destructors and exit handlers, which belong to the parent's test run.
      _exit(0);
    }
    // The parent's own write end must be closed, or the read loop below would never see the end of
    // the pipe.
    close(pipeFds[1]);
    // The delay reaches a fifth beyond the measured time: a span of 1000 microseconds gives 0 to
    // 1201, so some children finish before the signal.
    auto delay = std::uniform_int_distribution<long>(0, span.count() * 6 / 5 + 1)(rng);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Ends as the last index received plus one. An operation may have finished without its byte
    // being sent; it then counts as under way, which still allows its new value. It can be only
    // one, as the byte goes out before the next operation starts.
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
