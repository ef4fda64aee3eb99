// The writer's fuzz entry on the inputs it once failed: the damage handler called after the
// writer's own steps.
#define LLVMFuzzerInitialize WriterFuzzInitialize
#define LLVMFuzzerTestOneInput WriterFuzzEntry
#include "../../fuzz/record_writer.cpp"

#include "files/fuzz_inputs.h"

TEST(WriterFuzzInputs, EveryKeptInputPasses) {
  fuzzinputs::ExpectAllPass(WriterFuzzEntry, "record_writer");
}
