// The program: runs the start-up list, then the driver body. Returning from main is normal
// termination: the termination procedures run on the way out.
#include "driver/driver_body.h"
#include "driver/start_up.h"

int main(int argc, char** argv) {
  driver::RunStartUp(argc, argv);
  driver::RunDriver();
  return 0;
}
