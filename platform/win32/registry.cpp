#include <algorithm>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/winreg.h"
#include "platform/win32/wtext.h"

namespace {

using u16 = std::u16string;
constexpr const char* kMagic = "KELMOT REGISTRY 1";

u16 fold(const u16& s) {
  u16 r(s);
  for (auto& c : r) c = towupper16(c);
  return r;
}

struct Value {
  u16 name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  u16 name;
  std::map<u16, std::unique_ptr<Key>> subkeys;  // by folded name
  std::map<u16, Value> values;                  // by folded name
};

struct OpenKey {
  uintptr_t hive;
  std::vector<u16> path;  // folded names from the hive's root
};

struct Store {
  std::mutex lock;
  std::string folder;
  std::map<uintptr_t, std::unique_ptr<Key>> hives;
  std::unordered_map<uintptr_t, OpenKey> open;
  uintptr_t nextHandle = 0x10;
};

Store& theStore() {
  static Store s;
  return s;
}

const char* hiveName(uintptr_t hive) {
  switch (hive) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

std::string folderNow() {
  if (const char* dir = std::getenv("KELMOT_REGISTRY_DIR"); dir && *dir) return dir;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/kelmot/registry";
}

std::string hivePath(const Store& s, uintptr_t hive) {
  return s.folder + "/" + hiveName(hive) + ".reg";
}

// ---- text encoding of the hive file ----

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Walks UTF-16 code units; calls plain(cp) for well-formed characters and odd(unit) for
// control characters and unpaired surrogates, which the caller escapes.
template <typename Plain, typename Odd>
void walkUtf16(const u16& s, Plain plain, Odd odd) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      plain(0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c < 0x20 || c == 0x7F) {
      odd(c);
    } else {
      plain(c);
    }
  }
}

void appendQuoted(std::string& out, const u16& s) {
  out.push_back('"');
  walkUtf16(
      s,
      [&](uint32_t cp) {
        if (cp == '\\' || cp == '"') out.push_back('\\');
        appendUtf8(out, cp);
      },
      [&](char16_t c) {
        char buf[8];
        switch (c) {
          case u'\n': out += "\\n"; break;
          case u'\r': out += "\\r"; break;
          case u'\t': out += "\\t"; break;
          default:
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
      });
  out.push_back('"');
}

void appendKeyName(std::string& out, const u16& s) {
  walkUtf16(
      s,
      [&](uint32_t cp) {
        if (cp == '%')
          out += "%25";
        else
          appendUtf8(out, cp);
      },
      [&](char16_t c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%%u%04X", static_cast<unsigned>(c));
        out += buf;
      });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool readHex(const std::string& s, size_t& i, int digits, uint32_t& v) {
  v = 0;
  for (int k = 0; k < digits; ++k) {
    if (i >= s.size() || hexDigit(s[i]) < 0) return false;
    v = v * 16 + static_cast<uint32_t>(hexDigit(s[i++]));
  }
  return true;
}

// One UTF-8 character at s[i] into out; false on malformed input.
bool readUtf8(const std::string& s, size_t& i, u16& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
  uint32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
  return true;
}

bool parseQuoted(const std::string& s, size_t& i, u16& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\') {
      if (++i >= s.size()) return false;
      const char e = s[i++];
      uint32_t v;
      switch (e) {
        case '\\': out.push_back(u'\\'); break;
        case '"': out.push_back(u'"'); break;
        case 'n': out.push_back(u'\n'); break;
        case 'r': out.push_back(u'\r'); break;
        case 't': out.push_back(u'\t'); break;
        case 'u':
          if (!readHex(s, i, 4, v)) return false;
          out.push_back(static_cast<char16_t>(v));
          break;
        default: return false;
      }
    } else if (!readUtf8(s, i, out)) {
      return false;
    }
  }
  return false;
}

bool parseKeyName(const std::string& s, u16& out) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '%') {
      ++i;
      uint32_t v;
      if (i < s.size() && s[i] == 'u') {
        ++i;
        if (!readHex(s, i, 4, v)) return false;
      } else if (!readHex(s, i, 2, v)) {
        return false;
      }
      out.push_back(static_cast<char16_t>(v));
    } else if (!readUtf8(s, i, out)) {
      return false;
    }
  }
  return true;
}

// A string value is written as text when it is exactly one terminated UTF-16 string.
bool asText(const Value& v, u16& text) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return false;
  if (v.data.size() < 2 || v.data.size() % 2 != 0) return false;
  const size_t n = v.data.size() / 2 - 1;
  text.resize(n);
  for (size_t k = 0; k < n; ++k)
    text[k] = static_cast<char16_t>(v.data[2 * k] | (v.data[2 * k + 1] << 8));
  if (v.data[2 * n] != 0 || v.data[2 * n + 1] != 0) return false;
  return text.find(u'\0') == u16::npos;
}

void writeValue(std::string& out, const Value& v) {
  appendQuoted(out, v.name);
  out.push_back('=');
  u16 text;
  char buf[32];
  if (asText(v, text)) {
    out += v.type == REG_SZ ? "sz:" : "expand_sz:";
    appendQuoted(out, text);
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    const uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                       (static_cast<uint32_t>(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", d);
    out += buf;
  } else {
    std::snprintf(buf, sizeof buf, "hex(%u):", static_cast<unsigned>(v.type));
    out += buf;
    for (size_t k = 0; k < v.data.size(); ++k) {
      std::snprintf(buf, sizeof buf, k ? ",%02x" : "%02x", v.data[k]);
      out += buf;
    }
  }
  out.push_back('\n');
}

void writeKey(std::string& out, const Key& key, const std::string& path, bool root) {
  if (!root || !key.values.empty()) {
    out += "\n[" + path + "]\n";
    for (const auto& [folded, v] : key.values) writeValue(out, v);
  }
  for (const auto& [folded, sub] : key.subkeys) {
    std::string subPath = root ? std::string() : path + "\\";
    appendKeyName(subPath, sub->name);
    writeKey(out, *sub, subPath, false);
  }
}

bool parseValueLine(const std::string& line, Key& key) {
  size_t i = 0;
  Value v;
  if (!parseQuoted(line, i, v.name) || i >= line.size() || line[i++] != '=') return false;
  const std::string rest = line.substr(i);
  auto storeText = [&](DWORD type, size_t prefix) {
    size_t j = prefix;
    u16 text;
    if (!parseQuoted(rest, j, text) || j != rest.size()) return false;
    v.type = type;
    for (char16_t c : text) {
      v.data.push_back(static_cast<BYTE>(c & 0xFF));
      v.data.push_back(static_cast<BYTE>(c >> 8));
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return true;
  };
  if (rest.rfind("sz:", 0) == 0) {
    if (!storeText(REG_SZ, 3)) return false;
  } else if (rest.rfind("expand_sz:", 0) == 0) {
    if (!storeText(REG_EXPAND_SZ, 10)) return false;
  } else if (rest.rfind("dword:", 0) == 0) {
    size_t j = 6;
    uint32_t d;
    if (!readHex(rest, j, 8, d) || j != rest.size()) return false;
    v.type = REG_DWORD;
    for (int k = 0; k < 4; ++k) v.data.push_back(static_cast<BYTE>(d >> (8 * k)));
  } else if (rest.rfind("hex(", 0) == 0) {
    char* end = nullptr;
    const unsigned long type = std::strtoul(rest.c_str() + 4, &end, 10);
    if (!end || end[0] != ')' || end[1] != ':') return false;
    size_t j = static_cast<size_t>(end - rest.c_str()) + 2;
    v.type = static_cast<DWORD>(type);
    while (j < rest.size()) {
      uint32_t b;
      if (!readHex(rest, j, 2, b)) return false;
      v.data.push_back(static_cast<BYTE>(b));
      if (j < rest.size() && rest[j++] != ',') return false;
    }
  } else {
    return false;
  }
  const u16 folded = fold(v.name);
  key.values[folded] = std::move(v);
  return true;
}

Key* childFor(Key& parent, const u16& name) {
  auto& slot = parent.subkeys[fold(name)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = name;
  }
  return slot.get();
}

std::unique_ptr<Key> loadHive(const std::string& file) {
  auto root = std::make_unique<Key>();
  std::ifstream in(file, std::ios::binary);
  if (!in) return root;
  std::string line;
  int bad = 0;
  bool first = true;
  Key* current = root.get();
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kMagic) ++bad;
      continue;
    }
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[' && line.back() == ']') {
      current = root.get();
      const std::string path = line.substr(1, line.size() - 2);
      size_t start = 0;
      bool ok = true;
      while (ok && start < path.size()) {
        size_t sep = path.find('\\', start);
        if (sep == std::string::npos) sep = path.size();
        u16 name;
        ok = parseKeyName(path.substr(start, sep - start), name) && !name.empty();
        if (ok) current = childFor(*current, name);
        start = sep + 1;
      }
      if (!ok) {
        ++bad;
        current = nullptr;
      }
      continue;
    }
    if (!current || !parseValueLine(line, *current)) ++bad;
  }
  if (bad) {
    // Keep the damaged file: the next write replaces it with what could be read.
    std::error_code ec;
    std::filesystem::copy_file(file, file + ".damaged",
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::fprintf(stderr, "registry: %d unreadable line(s) in %s (copy kept as %s.damaged)\n", bad,
                 file.c_str(), file.c_str());
  }
  return root;
}

bool writeFileAtomically(const std::string& folder, const std::string& file,
                         const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string tmp = file + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // No fsync: a setting is written on every change, and a flush per value would make saving
  // many values slow; the rename alone keeps readers and a crashed program from half a file.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// ---- the store ----

void syncFolder(Store& s) {
  std::string now = folderNow();
  if (now != s.folder) {
    s.hives.clear();
    s.folder = std::move(now);
  }
}

Key& hiveRoot(Store& s, uintptr_t hive) {
  auto& slot = s.hives[hive];
  if (!slot) slot = loadHive(hivePath(s, hive));
  return *slot;
}

bool persist(Store& s, uintptr_t hive) {
  std::string out = kMagic;
  out.push_back('\n');
  writeKey(out, hiveRoot(s, hive), std::string(), true);
  return writeFileAtomically(s.folder, hivePath(s, hive), out);
}

bool splitPath(LPCTSTR subKey, std::vector<u16>& names) {
  if (!subKey) return true;
  const u16 text(subKey);
  size_t start = 0;
  while (start <= text.size()) {
    size_t sep = text.find(u'\\', start);
    if (sep == u16::npos) sep = text.size();
    if (sep > start) names.push_back(text.substr(start, sep - start));
    start = sep + 1;
  }
  return true;
}

// The hive and folded path of a handle; false for an unknown handle.
bool resolve(Store& s, HKEY key, uintptr_t& hive, std::vector<u16>& path) {
  const auto id = reinterpret_cast<uintptr_t>(key);
  if (hiveName(id)) {
    hive = id;
    path.clear();
    return true;
  }
  auto it = s.open.find(id);
  if (it == s.open.end()) return false;
  hive = it->second.hive;
  path = it->second.path;
  return true;
}

Key* walk(Key& root, const std::vector<u16>& folded) {
  Key* k = &root;
  for (const auto& name : folded) {
    auto it = k->subkeys.find(name);
    if (it == k->subkeys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

// The key a handle stands for, or the error to return.
LONG keyOf(Store& s, HKEY handle, Key*& key, uintptr_t& hive) {
  std::vector<u16> path;
  if (!resolve(s, handle, hive, path)) return ERROR_INVALID_HANDLE;
  key = walk(hiveRoot(s, hive), path);
  return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

HKEY newHandle(Store& s, uintptr_t hive, std::vector<u16> path) {
  const uintptr_t id = s.nextHandle;
  s.nextHandle += 4;
  s.open[id] = OpenKey{hive, std::move(path)};
  return reinterpret_cast<HKEY>(id);
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  uintptr_t hive;
  std::vector<u16> path;
  if (!resolve(s, key, hive, path)) return ERROR_INVALID_HANDLE;
  std::vector<u16> names;
  splitPath(subKey, names);
  for (auto& n : names) path.push_back(fold(n));
  if (!walk(hiveRoot(s, hive), path)) return ERROR_FILE_NOT_FOUND;
  *result = newHandle(s, hive, std::move(path));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM,
                    LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  Key* k;
  uintptr_t hive;
  if (LONG err = keyOf(s, key, k, hive)) return err;
  std::vector<u16> path;
  resolve(s, key, hive, path);
  std::vector<u16> names;
  splitPath(subKey, names);
  Key* firstNewParent = nullptr;
  u16 firstNewName;
  for (const auto& n : names) {
    const u16 folded = fold(n);
    path.push_back(folded);
    auto it = k->subkeys.find(folded);
    if (it == k->subkeys.end()) {
      if (!firstNewParent) {
        firstNewParent = k;
        firstNewName = folded;
      }
      k = childFor(*k, n);
    } else {
      k = it->second.get();
    }
  }
  if (firstNewParent && !persist(s, hive)) {
    firstNewParent->subkeys.erase(firstNewName);
    return ERROR_CANTWRITE;
  }
  if (disposition) *disposition = firstNewParent ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = newHandle(s, hive, std::move(path));
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCTSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  Key* k;
  uintptr_t hive;
  if (LONG err = keyOf(s, key, k, hive)) return err;
  auto it = k->values.find(fold(valueName ? u16(valueName) : u16()));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (type) *type = v.type;
  const auto size = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.data(), size);
  }
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD, DWORD type, const BYTE* data,
                   DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  Key* k;
  uintptr_t hive;
  if (LONG err = keyOf(s, key, k, hive)) return err;
  const u16 name = valueName ? u16(valueName) : u16();
  const u16 folded = fold(name);
  std::optional<Value> old;
  if (auto it = k->values.find(folded); it != k->values.end()) old = it->second;
  // The same value again writes no file: lists store their whole layout whenever they close.
  if (old && old->type == type && old->data.size() == dataSize &&
      (dataSize == 0 || std::equal(data, data + dataSize, old->data.begin())))
    return ERROR_SUCCESS;
  Value& v = k->values[folded];
  v.name = old ? old->name : name;
  v.type = type;
  v.data.assign(data, data + dataSize);
  if (!persist(s, hive)) {
    if (old)
      v = *old;
    else
      k->values.erase(folded);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCTSTR valueName) {
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  Key* k;
  uintptr_t hive;
  if (LONG err = keyOf(s, key, k, hive)) return err;
  const u16 folded = fold(valueName ? u16(valueName) : u16());
  auto it = k->values.find(folded);
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  Value old = std::move(it->second);
  k->values.erase(it);
  if (!persist(s, hive)) {
    k->values[folded] = std::move(old);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCTSTR subKey) {
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  syncFolder(s);
  Key* k;
  uintptr_t hive;
  if (LONG err = keyOf(s, key, k, hive)) return err;
  std::vector<u16> names;
  splitPath(subKey, names);
  if (names.empty()) return ERROR_INVALID_PARAMETER;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    auto it = k->subkeys.find(fold(names[i]));
    if (it == k->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    k = it->second.get();
  }
  auto it = k->subkeys.find(fold(names.back()));
  if (it == k->subkeys.end()) return ERROR_FILE_NOT_FOUND;
  if (!it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
  std::unique_ptr<Key> old = std::move(it->second);
  const u16 folded = it->first;
  k->subkeys.erase(it);
  if (!persist(s, hive)) {
    k->subkeys[folded] = std::move(old);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  const auto id = reinterpret_cast<uintptr_t>(key);
  if (hiveName(id)) return ERROR_SUCCESS;
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.open.erase(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace kelmot::registry {

std::string storeFolder() { return folderNow(); }

void reloadStore() {
  Store& s = theStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.hives.clear();
}

}  // namespace kelmot::registry
