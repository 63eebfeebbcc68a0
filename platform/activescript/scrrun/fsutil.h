// Shared helpers of the file system objects: paths as scripts write them, errors as scripts see them.
#pragma once
#include "platform/ole/dispatch.h"

#include <filesystem>
#include <system_error>

namespace scrrun {

namespace fs = std::filesystem;

// A script's path as a path of this system: both separators accepted. Network paths
// ("\\server\share", "//server/share") and drive letters name nothing here: false.
bool toPath(std::u16string_view text, fs::path& out);
std::u16string fromPath(const fs::path& p);

// The error a script sees for a failed file operation on a file or on a folder.
HRESULT fsError(const std::error_code& ec, bool folder);

// Wildcards ('*', '?') in the last component, matched without case as scripts expect.
bool hasWildcards(std::u16string_view name);
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);

// Local time of a file time as a script date.
DATE toDate(fs::file_time_type t);

// Objects of the file system, one reference held by the caller.
IDispatch* createFile(const fs::path& p);
IDispatch* createFolder(const fs::path& p);

// Text streams. iomode: 1 reading, 2 writing, 8 appending. format: 0 UTF-8, -1 UTF-16
// (little endian, with a byte-order mark on a new file), -2 by the byte-order mark when reading.
constexpr int ForReading = 1, ForWriting = 2, ForAppending = 8;
constexpr int TristateFalse = 0, TristateTrue = -1, TristateUseDefault = -2;
// create: make the file when missing; overwrite: a new file replaces an existing one (writing only).
HRESULT openTextStream(const fs::path& p, int iomode, bool create, int format, bool overwrite, IDispatch** out);

// Decodes file bytes: a UTF-8 byte that does not form a character is taken as Latin-1, so no
// byte is lost.
std::u16string decodeUtf8Lenient(std::string_view bytes);

}  // namespace scrrun
