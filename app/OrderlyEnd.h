#pragma once

// The operating system's ways of ending the program from outside, turned into
// an orderly end. One implementation file per system.
//
// `onEndRequest` runs on the user-interface thread, from the event loop, when
// the system asks the program to end (a logout, the terminal closed, Ctrl+C);
// it must make the program leave its event loop soon. `onDisplayLost` runs
// when the program is ending because its display is gone and the toolkit
// leaves without returning through the event loop; it must finish the data
// there and then. Both are plain functions: nothing is owned. Install once,
// after the application object exists; Uninstall before it ends.
namespace OrderlyEnd {

void Install(void (*onEndRequest)(), void (*onDisplayLost)());
void Uninstall() noexcept;

}  // namespace OrderlyEnd
