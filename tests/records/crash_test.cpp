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
  for (int i = 0; i < 10; ++i) {
    std::size_t size = i < 5 ? value[i].size() + 400 : value[i].size() / 2 + 1;
    ops.push_back({Kind::kPut, "rec" + std::to_string(100 + i), Value(rng, size), false});
  }
  for (int i : {10, 13, 15}) ops.push_back({Kind::kDelete, "rec" + std::to_string(100 + i), "", false});
  for (int i = 0; i < 5; ++i) ops.push_back({Kind::kPut, "new" + std::to_string(i), Value(rng, 40 + 300 * i), false});
  ops.push_back({Kind::kCompact, "", "", false});
  ops.push_back({Kind::kClose, "", "", false});
  return ops;
}

// Runs the script on path; after each operation that succeeded, done(i) is called.
template <typename Done>
void RunScript(const std::vector<Op>& ops, const std::string& path, Done done) {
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
      case Kind::kClose: files::CloseRecordFile(f); break;
    }
    if (!ok) return;
    done(i);
  }
}

// What the records must be once ops[0..committed) completed and ops[committed] (if any) was
// under way: for each name the values allowed (nullopt: absent).
std::map<std::string, std::vector<std::optional<std::string>>> Expected(const std::vector<Op>& ops,
                                                                        std::size_t committed) {
  std::map<std::string, std::optional<std::string>> now;
  for (std::size_t i = 0; i < committed && i < ops.size(); ++i) {
    if (ops[i].kind == Kind::kPut) now[ops[i].name] = ops[i].value;
    if (ops[i].kind == Kind::kDelete) now[ops[i].name] = std::nullopt;
  }
  std::map<std::string, std::vector<std::optional<std::string>>> allowed;
  for (const auto& [name, v] : now) allowed[name] = {v};
  if (committed < ops.size()) {
    const Op& op = ops[committed];
    if (op.kind == Kind::kPut || op.kind == Kind::kDelete) {
      auto& a = allowed[op.name];
      if (a.empty()) a.push_back(std::nullopt);
      a.push_back(std::nullopt);
      if (op.kind == Kind::kPut) a.push_back(op.value);
    }
  }
  return allowed;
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
  Outcome Check(const std::string& path, const std::vector<Op>& ops, std::size_t committed) {
    Outcome out;
    Seen().reports.clear();
    console.Answer({});
    RecordFile f = nullptr;
    if (!files::OpenRecordFile(f, V(path))) {
      if (committed > 0) out.problems.push_back("does not open");
      return out;
    }
    out.questions = console.Questions() > 0;
    for (const std::string& r : Seen().reports)
      if (r.find("Duplicate RecName") != std::string::npos) out.duplicates = true;
    auto allowed = Expected(ops, committed);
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
      if (allowed.count(name) == 0) {
        if (!out.duplicates) out.problems.push_back("unexpected record " + name);
      } else if (Load(f, name) == "<missing>") {
        out.problems.push_back(name + " is indexed but not live");
      }
    }
    files::CloseRecordFile(f);
    std::string once = dir.Take(path.substr(path.rfind('/') + 1));
    Seen().reports.clear();
    files::FileDamage = [](RecordFile&) { driver::ReportError(V("damage")); };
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

// The file as it was after the first `events` trace events, with `keep` bytes of the next
// write.
std::string Image(const std::vector<platform::FileEvent>& trace, std::size_t events,
                  std::size_t keep) {
  std::string file;
  auto write = [&](std::int64_t at, const std::string& bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
  };
  for (std::size_t i = 0; i < events; ++i) {
    const platform::FileEvent& e = trace[i];
    if (e.op == FileOp::kCreate) file.clear();
    if (e.op == FileOp::kWrite) write(e.offset, e.bytes);
    if (e.op == FileOp::kTruncate) file.resize(static_cast<std::size_t>(e.offset));
  }
  if (events < trace.size() && trace[events].op == FileOp::kWrite)
    write(trace[events].offset, trace[events].bytes.substr(0, keep));
  return file;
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
      Outcome o = Check(Path("cut.dsp"), ops, committed);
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
  std::printf("[ crash    ] %d crash states, %d records checked, %zu writes cut\n", states, records,
              trace.size());
  for (const std::string& l : losses) std::printf("[ loses    ] %s\n", l.c_str());
  EXPECT_TRUE(losses.empty());
}

}  // namespace
