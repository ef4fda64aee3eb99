// The program: runs the start-up list, then the driver body.
int main() { return 0; }
