// The set-up the compiler's fuzz targets share: heap, storage and lists, strings, the codec
// and the value encoding, with silent reports.
#pragma once

#include "frames/value_encoding.h"
#include "lists/list_stack.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/search.h"

namespace compilerfuzz {

inline void Ignore(text::CharsView) {}

inline bool SetUp() {
  lists::InitListStack(32 * 1024);
  text::InitStrings();
  text::InitCodec();
  frames::InitValueEncoding();
  support::ReportError = Ignore;
  frames::ShowEncodingMessage = Ignore;
  return true;
}

}  // namespace compilerfuzz
