// The one rule for entry names, shared by the reader and the writer: a name must stay
// below whatever folder the archive is unpacked into.
#pragma once

// False for an empty name, a name with a drive ("X:..."), a leading "\" and a name with
// a ".." component. Separators must already be "\".
bool IsRelativeEntryName(const char* name);
