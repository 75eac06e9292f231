// setup.exe exports the archive writer, so a host program may load it as a library.
// A program image loaded that way gets no start-up of its own: its entry point is not
// called, and a loader may also leave its imports unbound and its relocations unapplied
// (Wine does both). Every exported entry point calls ImageReady first.
#pragma once

// True when the image this code is linked into can run its own code: imports bound and
// relocations applied. The first call does whatever the loader left undone, once per
// process (other threads wait for it); later calls only read a flag. False when that
// failed (an import that cannot be found): the exported call then fails as a whole.
bool ImageReady();
