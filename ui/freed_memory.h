#pragma once
// Memory freed in bulk (a page of 100,000 rows closed, a large answer read
// into rows) goes back to the system: the C library keeps freed small blocks
// for reuse, so the program would stay as large as its largest page long after
// it has gone.

namespace FreedMemory {

// Soon after (half a second, so that a page being deleted has gone whole and
// one being shown has painted); many calls meanwhile make one.
void returnSoon();

} // namespace FreedMemory
