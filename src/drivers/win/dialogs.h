// The menu commands that open the configuration dialogs, the message log and the cheat dialog.
#pragma once

// Runs the dialog of a menu command; false when the command opens none of them.
bool DialogCommand(int id);
