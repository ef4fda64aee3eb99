// What the record-file benchmarks start with: a heap of 512 MiB, the lists and the record files
// on it (virtual storage in expanded memory when VB_EMS_PAGES gives some), and every report sent
// to the given procedure, since a benchmark has no one to answer a question.
#pragma once

#include "files/record_file.h"
#include "files/repair.h"
#include "lists/list_stack.h"
#include "platform/dos_files.h"
#include "support/error_report.h"
#include "support/file_ops.h"

inline void StartRecordFiles(text::ReportErrorProc complain) {
  lists::InitListStack(512 * 1024);
  platform::InitDosFiles();
  support::InitDosFile();
  files::InitRecordFile();
  files::InitRepair();
  support::ReportError = complain;
  files::RecordMessage = complain;
}
