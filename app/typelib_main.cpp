// Writes Kelmot's type library at the path given: run by the build next to the program.
#include <cstdio>
#include <string>

#include "app/KelmotTypeLib.h"
#include "platform/ole/bstr.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelmot_typelib <path of Kelmot.tlb>\n");
    return 2;
  }
  const HRESULT hr = kelmot::automation::writeKelmotTypeLib(ole::fromUtf8(argv[1]));
  if (FAILED(hr)) {
    std::fprintf(stderr, "kelmot_typelib: %s cannot be written (hr 0x%08X)\n", argv[1], static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
