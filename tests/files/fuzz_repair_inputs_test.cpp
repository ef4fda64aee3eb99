// The repair's fuzz entry on the inputs it once failed: a second repair that dropped a record,
// and records named in a repaired index that could not be read.
#define LLVMFuzzerInitialize RepairFuzzInitialize
#define LLVMFuzzerTestOneInput RepairFuzzEntry
#include "../../fuzz/record_repair.cpp"

#include "files/fuzz_inputs.h"

TEST(RepairFuzzInputs, EveryKeptInputPasses) {
  fuzzinputs::ExpectAllPass(RepairFuzzEntry, "record_repair");
}
