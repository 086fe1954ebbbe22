# Writes INPUT's bytes into OUTPUT as the C++ array zemtar::kBuiltInRom.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Made by the build from bios.dat.\n#include <cstddef>\n#include <cstdint>\n\n"
  "namespace zemtar {\nextern const uint8_t kBuiltInRom[];\nextern const size_t kBuiltInRomSize;\n"
  "const uint8_t kBuiltInRom[] = {\n${bytes}};\nconst size_t kBuiltInRomSize = ${size};\n}  // namespace zemtar\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
