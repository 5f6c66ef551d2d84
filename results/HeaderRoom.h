#pragma once

class QHeaderView;

// A header keeps the room of every section it ever had, 8 bytes each, even
// once it has none: a header emptied of millions of sections still holds
// tens of megabytes, and freeing them on the window's thread stalls it for
// milliseconds. Hands that room to the releasing thread. The header must
// have no sections (no model); it is left as it was, without the room.
void ReleaseRoomInBackground(QHeaderView& header) noexcept;

// The number of sections the header has room for.
long long SectionRoom(const QHeaderView& header) noexcept;
