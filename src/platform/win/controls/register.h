// Registration of the standard window classes in a process.
#pragma once

namespace w32::controls {

// Registers "Button", "Static", "Edit" and the dialog class "#32770" as global classes of
// the calling process. The client core calls it once per process, on the first connection.
void register_standard_classes();

}  // namespace w32::controls
