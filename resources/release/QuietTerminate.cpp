// Linked into every shipped image in place of the C++ runtime's verbose terminate
// handler, which prints the active exception's type and so brings the whole name
// demangler along (50 to 80 KB per image). The kit throws nothing; should the runtime
// ever end the program, it ends the same way, without the text.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
