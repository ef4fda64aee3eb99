// The complete frame of the language manual compiles as the manual says.
#include <fstream>
#include <sstream>

#include "compiler_fixture.h"

namespace compiler_test {
namespace {

using namespace compiler;
using namespace frames;

// Takes the example frame out of the manual and compiles it, so manual and compiler cannot drift
// apart unnoticed. The reader skips to the heading, then to the opening fence, and copies lines up
// to the closing one. Heading and fences must match exactly.
std::vector<std::string> ManualExample() {
  std::ifstream in(std::string(VB_SOURCE_DIR) + "/docs/language.md");
  std::string line;
  while (std::getline(in, line) && line != "## A complete frame") {
  }
  while (std::getline(in, line) && line != "```") {
  }
  std::vector<std::string> source;
  while (std::getline(in, line) && line != "```") source.push_back(line);
  return source;
}

class ManualExampleTest : public CompilerTest {};

TEST_F(ManualExampleTest, Compiles) {
  std::vector<std::string> source = ManualExample();
  // A missing manual or a renamed heading gives an empty source, which would compile without an
  // error.
  ASSERT_FALSE(source.empty());
  Compiled got = Compile(source);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.name, "ORDER");
  EXPECT_EQ(got.String(kHelpFrameElement), "ORDERHELP");
  EXPECT_EQ(got.Fields(), 6);
  EXPECT_EQ(Text(got.Window(), window::kCaption, 32), "Order entry");
  EXPECT_EQ(Real(got.Field(3), field::kRealMin), 0.01);
  EXPECT_EQ(Strings(got.Child(kPromptElement)),
            std::vector<std::string>{"Name of the customer, as on the invoice"});
}

}  // namespace
}  // namespace compiler_test
