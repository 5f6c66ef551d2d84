#include "EngineServer.h"

// The engine's process: started by the window with its end of the channel,
// it serves until the window closes the channel or ends.
int main(int argc, char** argv) { return ServeWindow(argc, argv); }
