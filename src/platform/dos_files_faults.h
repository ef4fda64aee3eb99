// Test instruments of the DOS file services: a trace of every change made to files, and a
// fault plan that makes one chosen operation fail, fall short or stop the process.
//
// Only handles above 2 are traced and counted; the standard streams are left alone. With no
// trace started and no plan set, the file services behave exactly as without this header.
//
// Typical crash test: for k = 1, 2, ... run the work with RunUnderFaultPlan and a plan that
// stops at the k-th write, and check what survived on disk; the first k that answers 0 (the
// work ran to its end) is one past its last write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace platform {

enum class FileOp : std::uint8_t { kCreate, kWrite, kSeek, kTruncate, kCommit };

// One traced operation, recorded after the host carried it out (a stop before the operation
// records nothing; a stop in the middle records the bytes that were written).
//   kCreate:   offset 0, bytes = the name as the caller gave it.
//   kWrite:    offset = position of the first byte, bytes = what reached the file.
//   kSeek:     offset = the resulting position.
//   kTruncate: offset = the new length (a zero-byte write at that position).
//   kCommit:   offset = the current position.
// code is the DOS code the operation answered.
struct FileEvent {
  FileOp op;
  DosHandle handle;
  std::int64_t offset;
  std::string bytes;
  DosCode code;
};

void StartFileTrace();                     // empties the trace and starts recording
void StopFileTrace();                      // stops recording, keeps what was recorded
const std::vector<FileEvent>& FileTrace();
// How many operations of a kind were counted since InitDosFiles or the last SetFaultPlan,
// whether traced or not: the k that a plan would name for the next one is this plus 1.
std::uint32_t FileOpCount(FileOp op);

enum class FaultAction : std::uint8_t {
  kFailOnce,      // the k-th operation fails with code; later ones succeed
  kFailFromThen,  // the k-th operation and every later one of the kind fail with code
  kShortWrite,    // the k-th write writes only keepBytes and reports success (full disk);
                  // every later write of the plan writes nothing
  kStopBefore,    // the process ends at once (_exit) before the k-th operation
  kStopMidway,    // a write puts keepBytes of its bytes into the file, then the process ends;
                  // any other operation is carried out in full, then the process ends
};

struct FaultPlan {
  FileOp op = FileOp::kWrite;
  std::uint32_t k = 1;  // counts from 1, over operations of kind op since the plan was set
  FaultAction action = FaultAction::kFailOnce;
  DosCode code = 5;               // for kFailOnce and kFailFromThen
  std::uint16_t keepBytes = 0;    // for kShortWrite and kStopMidway
  int exitStatus = 77;            // for kStopBefore and kStopMidway
};

// Sets the plan (replacing any earlier one) and restarts the operation counts.
void SetFaultPlan(const FaultPlan& plan);
void ClearFaultPlan();

// Runs work in a child process with plan set and waits for it. The answer is the child's exit
// status: the plan's exitStatus when it stopped there, 0 when work returned, -1 when the child
// could not be started or died of a signal. The parent's own plan and trace are untouched.
int RunUnderFaultPlan(const FaultPlan& plan, const std::function<void()>& work);

// Shorthands.
inline void FailAt(FileOp op, std::uint32_t k, DosCode code, bool fromThenOn = false) {
  SetFaultPlan({op, k, fromThenOn ? FaultAction::kFailFromThen : FaultAction::kFailOnce, code, 0,
                77});
}
inline void StopAt(FileOp op, std::uint32_t k, int exitStatus = 77) {
  SetFaultPlan({op, k, FaultAction::kStopBefore, 0, 0, exitStatus});
}
inline void StopInWrite(std::uint32_t k, std::uint16_t keepBytes, int exitStatus = 77) {
  SetFaultPlan({FileOp::kWrite, k, FaultAction::kStopMidway, 0, keepBytes, exitStatus});
}
inline void FillDiskAt(std::uint32_t k, std::uint16_t keepBytes) {
  SetFaultPlan({FileOp::kWrite, k, FaultAction::kShortWrite, 0, keepBytes, 0});
}

}  // namespace platform
