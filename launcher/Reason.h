#pragma once

#include <QString>

#include <system_error>

// Why a step failed, as it stands in parentheses inside the launcher's
// German sentences: in German for the causes a pupil's account meets (no
// permission, a full disk, a read-only file system, a missing file or
// folder, a file that is no program), otherwise the system's own text.
// Never ends in a full stop: the sentence around it has one.
QString ReasonOf(const std::error_code& error);

// Forgets the last error, so that LastError after a call tells whether
// that call left one.
void ClearLastError();

// The error the system's last failed call left in this thread (errno, on
// Windows its last error code); empty when there is none. Read at once
// after the call, before anything else can change it.
std::error_code LastError();
