// The DOS environment operations the system uses: version, program path, environment
// variables, the command line and its parameters, the time of day, the largest free block,
// and the run-time-only flag.
#pragma once

#include <cstdint>

#include "text/chars.h"

namespace support {

// A reported major version 0 is returned as 1.0.
void DosVersion(std::uint16_t& major, std::uint16_t& minor);

// The program segment prefix and the environment block it points to. DOS older than 3.0 has
// no way to find them: reported, and the program ends.
const std::uint8_t* ProgramSegmentPrefix();
const std::uint8_t* EnvironmentSegment();

// The full path of the program, from the end of the environment block; empty when it is 256
// characters or longer.
void ProgramPath(text::CharsRef path);

// The first entry that begins with the upper-cased name and holds "=": the text after the "=",
// leading blanks removed (empty when none matches).
void GetEnvironmentVariable(text::CharsView name, text::CharsRef value);

// The command line after the program name; with the run-time-only flag set, without its first
// word.
void CommandTail(text::CharsRef tail);

// The n-th blank-separated word of the command line (n from 1).
bool ParsedParam(std::uint16_t n, text::CharsRef param);

// DOS function 2Ch.
void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);
// The same, and the time as text (" 3:07:09:45p").
void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths,
             text::CharsRef timeText);

// Is the first word of the command line the application's name rather than a parameter?
bool RunTimeOnly();

// Determines the run-time-only flag; the environment block must be there.
void InitDosEnvironment();

}  // namespace support
