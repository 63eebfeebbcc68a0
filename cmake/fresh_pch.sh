#!/bin/sh
# Compiler launcher of the precompiled-header targets. GCC, building cmake_pch.hxx.gch with
# "-include cmake_pch.hxx", takes the old .gch lying beside that header instead of the header, so
# a rebuilt precompiled header would hold the headers as they were when it was first made. The
# old one goes first; then the command runs as given (through the compiler cache where there is one).
out=
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
case "$out" in
  *.gch) rm -f "$out" ;;
esac
exec "$@"
