// setup.exe exports the archive writer, so a host program may load it as a library.
// A program image loaded that way gets no start-up of its own: its entry point is not
// called, and a loader may also leave its imports unbound and its relocations unapplied
// (Wine does both). Every exported entry point calls ImageReady first.
#pragma once

// True when the image this code is linked into can run its own code: imports bound and
// relocations applied. The first call does whatever the loader left undone, once per
// process; later calls only read a flag. Other threads wait for that first caller while
// it lives, about 10 s at most, and take over when it has died; a caller inside the
// loader (a DllMain) does not wait but fails. False when preparing failed (an import
// that cannot be found): the exported call then fails as a whole.
bool ImageReady();

// True when the image's relocations are applied (or none were needed), even if
// preparing it failed afterwards.
bool ImageRelocated();
