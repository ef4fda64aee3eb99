// Start-up: every module's Init call, in the order the system relies on.
#pragma once

#include <cstdint>

namespace driver {

// Makes normal termination run the termination procedures; a previous exit hook becomes the
// first termination procedure, so it runs last.
void InitExitProcedure();

// The layers from the ground up (docs/layers.md); files and screen share one, as do the
// compiler and the entry editors.
enum class Layer : std::uint8_t {
  kPlatform,
  kText,
  kSupport,
  kStorage,
  kLists,
  kFilesAndScreen,
  kFrames,
  kCompilerAndEntry,
  kDriver,
};

// How much of the system a start-up brings up. The program brings up all of it on the host's
// own streams, signals and terminal; a test brings up the layers up to top, in the same order,
// and gives the emulated PC what the host would: memory, screen size and video method.
struct StartUpScope {
  Layer top = Layer::kDriver;
  bool host = true;              // the process, terminal, console, keyboard, speaker,
                                 // environment and exit procedure
  std::uint32_t memoryKib = 0;   // 0: the default size or VB_MEMORY
  std::uint16_t screenCols = 0;  // 0: VB_SCREEN or 80 by 25
  std::uint16_t screenRows = 0;
  const char* videoMethod = nullptr;  // nullptr: as the environment says
  bool videoOutput = true;            // the renderer; a test gives it a terminal sink first
};

void RunStartUp(int argc, const char* const* argv);
void RunStartUp(const StartUpScope& scope, int argc, const char* const* argv);

}  // namespace driver
