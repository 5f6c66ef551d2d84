#pragma once

struct sqlite3_vfs;

// The fault-injecting file layer over `real` (one per process).
sqlite3_vfs* FaultVfsOver(sqlite3_vfs* real);
