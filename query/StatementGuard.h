#pragma once

// The rule the connection's authorizer applies to every statement the engine
// compiles. The program promises that the file keeps its content, so nothing
// may end its transaction (COMMIT, END), reach another file (ATTACH, DETACH)
// or change how the file and its journal are written: setting the journal
// mode, the locking mode, the synchronous setting, the folders for temporary
// and data files, the spilling of changed pages into the file or where
// temporary data lives. Nor may a statement lift the bounds of a run: the
// engine's heap limits and the time it waits for another program's lock.
// Reading those settings stays allowed, and so does everything else; ROLLBACK too, as the program begins its transaction again
// before the next statement.
//
// `action`, `arg1` and `arg2` as the engine hands them to an authorizer: for
// a PRAGMA the pragma's name (without its schema prefix, in the case the user
// wrote it) and its value, null when the statement only reads it.
bool RefusedByGuard(int action, const char* arg1, const char* arg2) noexcept;
