/*
 * Builds the shared S-box at compile time, and the build fails if three sampled entries differ
 * from the standard table.
 */
#include "aes_tables.h"

namespace lockwren {

constexpr ByteTable kSbox = MakeSbox();

static_assert(kSbox.v[0x00] == 0x63 && kSbox.v[0x53] == 0xed && kSbox.v[0xff] == 0x16,
              "S-box differs from FIPS-197 Figure 7");

}  // namespace lockwren
