// The rule for entry names, shared by the reader and the writer: a name must stay
// below whatever folder the archive is unpacked into.
#pragma once

#include <string>

// False for an empty name, a name with a drive ("X:..."), a leading "\" and a name with
// a ".." component. Separators must already be "\".
bool IsRelativeEntryName(const char* name);

// The writer's form of a name whose separators are "\" and single: "." components
// dropped. False, and the name left as it was, when the result is not a relative entry
// name or holds a component that Windows cannot give a file (one that ends in "." or
// " "), since the reader could not unpack it.
bool CleanEntryName(std::string& name);
