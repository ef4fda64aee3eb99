// The DOS environment of the emulated PC: the environment block, the program segment prefix
// with its command tail, the DOS version and the time of day.
//
// The block has the DOS layout: "NAME=value" entries ended by 0 bytes, a further 0 byte, the
// count word 1, and the program's full path ended by 0. The command tail in the prefix is the
// program's arguments joined by blanks, as DOS stores it: at 80h its length, then a blank and
// the text, at most 127 bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kPspSize = 256;
inline constexpr std::size_t kCommandTailOffset = 0x80;
inline constexpr std::size_t kMaxEnvironmentBytes = 32768;

// Built from the process: its environment, /proc/self/exe and its arguments after the first.
void InitEnvironment(int argc, const char* const* argv);
// Built from given parts (tests): entries such as "PATH=C:\\BIN", the program path, the tail.
void InitEnvironment(const std::vector<std::string>& entries, std::string_view programPath,
                     std::string_view tail);

// The program segment prefix (kPspSize bytes) and the environment block.
const std::uint8_t* ProgramSegmentPrefixBytes();
const std::uint8_t* EnvironmentBlock();
std::size_t EnvironmentBlockSize();

// DOS function 30h.
void DosGetVersion(std::uint8_t& major, std::uint8_t& minor);

// DOS function 2Ch: the local time of day.
void DosGetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths);

}  // namespace platform
