// The scanner: tokens and their delimiters, quotes, nested and unterminated comments.
#include "compiler/tokenizer.h"

#include "compiler_fixture.h"

namespace compiler_test {
namespace {

// Feeds short sources to the scanner and checks each token together with the delimiter that ended
// it. ReadAll builds a list of lines, then calls GetToken over and over with the same lineNo and
// pos, which carry the scan position from call to call, until the end-of-source delimiter arrives.
// The tests compare the collected pairs in order.
struct Read {
  std::string token;
  char delim;
};

std::vector<Read> ReadAll(const std::vector<std::string>& source, std::size_t cap = 256) {
  lists::List lines = MakeLines(source);
  std::uint16_t lineNo = 0, pos = 1;
  // The current line lives outside this function, so it is emptied here to keep text of an earlier
  // source out of the first read.
  compiler::CurrentLine()[0] = 0;
  std::vector<Read> out;
  // The bound turns a scanner that never reports the end of source into a failed comparison
  // instead of a hang.
  for (int guard = 0; guard < 50; ++guard) {
    char token[256];
    char delim = 0;
    compiler::GetToken(lines, lineNo, pos, text::CharsRef(token, cap), delim);
    // The length is taken within cap, so a token that fills the buffer needs no ending zero.
    out.push_back({std::string(token, text::CharsView(token, cap).Len()), delim});
    if (delim == compiler::kEndOfSource) break;
  }
  lists::DisposeList(lines);
  return out;
}

constexpr char CR = compiler::kEndOfLine;
constexpr char EOS = compiler::kEndOfSource;

class TokenizerTest : public CompilerTest {};

TEST_F(TokenizerTest, TokensAndDelimiters) {
  struct Case {
    std::vector<std::string> source;
    std::vector<Read> expected;
  } cases[] = {
      {{"a(*x*)b"}, {{"a", ' '}, {"b", CR}, {"", EOS}}},
      {{"x (* outer (* inner *) still *) y"}, {{"x", ' '}, {"y", CR}, {"", EOS}}},
      {{"(* a (* b *)", "c *) d"}, {{"d", CR}, {"", EOS}}},
      {{"one (* never closed", "two", "three"}, {{"one", CR}, {"", EOS}}},
      {{"'a, b: c' x"}, {{"a, b: c", '\''}, {"x", CR}, {"", EOS}}},
      {{"\"q;r\""}, {{"q;r", '"'}, {"", EOS}}},
      {{"'open to the end"}, {{"open to the end", CR}, {"", EOS}}},
      {{"POSITION: (1,2)"},
       {{"POSITION", ':'}, {"", '('}, {"1", ','}, {"2", ')'}, {"", EOS}}},
      {{"", "   ", "last"}, {{"last", CR}, {"", EOS}}},
      {{"word", "  (* comment on the next line *)", "next"}, {{"word", CR}, {"next", CR}, {"", EOS}}},
      {{}, {{"", EOS}}},
      {{"\x01\xff\x80 z"}, {{"\x01\xff\x80", ' '}, {"z", CR}, {"", EOS}}},
  };
  for (const Case& c : cases) {
    std::vector<Read> got = ReadAll(c.source);
    ASSERT_EQ(got.size(), c.expected.size()) << c.source.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].token, c.expected[i].token) << "read " << i;
      EXPECT_EQ(got[i].delim, c.expected[i].delim) << "read " << i;
    }
  }
}

TEST_F(TokenizerTest, LongTokensAndLinesAreCut) {
  // With room for four characters EFGH is dropped, yet the scan still runs on to the semicolon.
  std::vector<Read> got = ReadAll({"ABCDEFGH;"}, 4);
  EXPECT_EQ(got[0].token, "ABCD");
  EXPECT_EQ(got[0].delim, ';');
  // A line is read at most 192 characters far: what lies beyond is not seen.
  got = ReadAll({std::string(191, 'x') + " tail"});
  EXPECT_EQ(got[0].token.size(), 191u);
  EXPECT_EQ(got[1].token, "");
  EXPECT_EQ(got[1].delim, EOS);
}

}  // namespace
}  // namespace compiler_test
