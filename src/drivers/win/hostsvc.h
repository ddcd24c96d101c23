// The small host services the core calls (files, messages, errors), and error grouping: the
// errors of one action shown together in one box.
#pragma once

// Between Begin and End (they nest), errors are logged and printed at once but their box waits;
// the outermost End shows every held error in one box, one line each.
void BeginErrorGroup(void);
void EndErrorGroup(void);
