// Replaces the program-wide error report by a recorder, so that reports show up as data.
#pragma once

#include <string>
#include <vector>

#include "support/error_report.h"

namespace texttest {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> r;
  return r;
}

inline void RecordReport(text::CharsView message) {
  Reports().emplace_back(message.data, message.Len());
}

// Installs the recorder for the life of the object and restores the hook afterwards.
class RecordReports {
 public:
  RecordReports() : saved_(support::ReportError) {
    Reports().clear();
    support::ReportError = RecordReport;
  }
  ~RecordReports() { support::ReportError = saved_; }
  RecordReports(const RecordReports&) = delete;
  RecordReports& operator=(const RecordReports&) = delete;

 private:
  support::ReportErrorProc saved_;
};

}  // namespace texttest
