// The screen's end-to-end test program: starts up as the real program does, draws a boxed
// screen, shows the message named on its command line and, when the user goes on, says so on
// standard output. It shows what a person sees of a message box on a real terminal.
#include "driver/start_up.h"
#include "screen/messages.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "support/dos_environment.h"
#include "support/file_ops.h"

int main(int argc, char** argv) {
  driver::RunStartUp(argc, argv);
  text::Chars<80> name;
  if (!support::ParsedParam(1, name)) {
    support::WriteLine(support::kStdErr, text::CharsView("usage: screen_demo MESSAGE-NAME"));
    return 2;
  }
  screen::SetColors(15, 1);
  screen::ClearArea(1, 1, screen::Columns(), screen::Rows());
  screen::DrawBox(screen::DoubleBox, 1, 1, screen::Columns(), screen::Rows());
  screen::WriteString(3, 2, text::CharsView("Screen test"));
  screen::ShowMessage(name);
  support::WriteLine(support::kStdOut, text::CharsView("continued"));
  return 0;
}
