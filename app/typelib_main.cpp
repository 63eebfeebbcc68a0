// Writes the type libraries "Kelmot.tlb" and "ZebCom.tlb" into the folder given: run by the
// build next to the program.
#include <cstdio>
#include <string>

#include "app/KelmotTypeLib.h"
#include "platform/ole/bstr.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelmot_typelib <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const HRESULT hr = kelmot::automation::writeTypeLibs(ole::fromUtf8(folder));
  if (FAILED(hr)) {
    std::fprintf(stderr, "kelmot_typelib: the type libraries cannot be written into %s (hr 0x%08X)\n", folder.c_str(),
                 static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
