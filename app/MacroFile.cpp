/*
 * Turns macro files into one joined UTF-16 text for the script engine and translates line numbers
 * between that text and the files. The cache compares the status of a path with the one it holds,
 * rereads what differs and joins the texts in path order, the order of its map. `order()` gives
 * paths and line counts in the same sequence, and the free functions rely on that list, so text
 * and list have to be changed together. Lines count from 0 in the joined text and from 1 inside a
 * file.
 */
#include "app/MacroFile.h"

#include <algorithm>

#include <sys/stat.h>

#include "platform/bramkit/Bramkit.h"

bool MacroFileCache::statusOf(const std::string& path, MacroFileStatus& status) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  status.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  status.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  status.size = static_cast<uint64_t>(st.st_size);
  status.attributes = st.st_mode;
  status.name = path;
  return true;
}

bool MacroFileCache::convert(const std::string& bytes, std::u16string& text, int& lineCount) {
  std::u16string utf16;
  text.clear();
  lineCount = 0;
  if (!Bramkit::StringUtils::utf8ToUtf16(bytes, utf16)) return false;
  text.reserve(utf16.size() + utf16.size() / 16 + 2);
  // CR LF, a lone LF and a lone CR each end one line, as the engine counts them: each becomes
  // one CR LF, so that the lines counted here are the engine's.
  int ends = 0;
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t c = utf16[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < utf16.size() && utf16[i + 1] == u'\n') ++i;
      text += u"\r\n";
      ++ends;
    } else {
      text += c;
    }
  }
  // Ending the last line keeps the next file's text off it. "a\nb" becomes two ended lines and
  // counts 2; an empty file still counts 1.
  text += u"\r\n";
  lineCount = ends + 1;
  return true;
}

void MacroFileCache::rebuild(std::vector<std::string>& warnings) {
  m_text.clear();
  for (auto& [path, file] : m_files) {
    if (file.changed) {
      std::string bytes;
      const bool readable = Bramkit::FileTool::isFilePathValid(path);
      if (readable) bytes = Bramkit::FileTool::readFile(path, true);
      ++m_reads;
      // `changed` stays true for a file that failed, so the next `collect` rebuilds even if its
      // status is the same. The emptied text and the count of 0 keep the joined text and the line
      // list in step.
      if (!readable || !convert(bytes, file.text, file.lineCount)) {
        warnings.push_back("Warning: the macro file \"" + path + "\" cannot be read as UTF-8 text and is skipped.");
        file.text.clear();
        file.lineCount = 0;
        continue;  // read again next time
      }
      file.changed = false;
    }
    m_text += file.text;
  }
}

// `changed` is raised here but not lowered: the caller sets it to false beforehand, and a true
// value passed in forces a rebuild.
const std::u16string& MacroFileCache::collect(const std::vector<std::string>& found, bool& changed,
                                              std::vector<std::string>& warnings) {
  std::map<std::string, bool> seen;
  for (const std::string& path : found) {
    seen[path] = true;
    auto it = m_files.find(path);
    if (it == m_files.end()) {
      MacroFile f;
      f.path = path;
      // Taken before `rebuild` reads the contents, so a write in between shows as a difference at
      // the next call.
      statusOf(path, f.status);
      m_files.emplace(path, std::move(f));
      changed = true;
      continue;
    }
    MacroFileStatus now;
    // When the status cannot be had, `now` keeps its empty name and so differs from a stored
    // status that was read: the file counts as changed.
    if (!statusOf(path, now) || !(now == it->second.status)) {
      it->second.status = now;
      it->second.changed = true;
      changed = true;
    } else if (it->second.changed) {
      changed = true;  // not readable last time
    }
  }
  for (auto it = m_files.begin(); it != m_files.end();) {
    if (!seen.count(it->first)) {
      it = m_files.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) rebuild(warnings);
  return m_text;
}

const std::u16string& MacroFileCache::readAll(const std::vector<std::string>& found, bool& changed,
                                              std::vector<std::string>& warnings) {
  m_files.clear();
  for (const std::string& path : found) {
    MacroFile f;
    f.path = path;
    statusOf(path, f.status);
    m_files.emplace(path, std::move(f));
  }
  if (!found.empty()) changed = true;
  rebuild(warnings);
  return m_text;
}

std::vector<std::pair<std::string, int>> MacroFileCache::order() const {
  std::vector<std::pair<std::string, int>> list;
  for (const auto& [path, file] : m_files) list.emplace_back(path, file.lineCount);
  return list;
}

void locateMacroLine(const std::vector<std::pair<std::string, int>>& order, unsigned long line, std::string& path,
                     int& fileLine, int within) {
  if (within >= 0 && static_cast<size_t>(within) < order.size()) {
    const auto& [file, count] = order[static_cast<size_t>(within)];
    const unsigned long first = firstLineOfMacroFile(order, static_cast<size_t>(within));
    const unsigned long own = line < first ? 0 : std::min(line - first, static_cast<unsigned long>(std::max(count, 1) - 1));
    path = file;
    fileLine = static_cast<int>(own) + 1;
    return;
  }
  unsigned long first = 0;
  for (const auto& [file, count] : order) {
    if (line < first + static_cast<unsigned long>(count)) {
      path = file;
      fileLine = static_cast<int>(line - first) + 1;
      return;
    }
    first += static_cast<unsigned long>(count);
  }
  path.clear();
  fileLine = static_cast<int>(line) + 1;
}

unsigned long firstLineOfMacroFile(const std::vector<std::pair<std::string, int>>& order, size_t index) {
  unsigned long first = 0;
  for (size_t i = 0; i < index && i < order.size(); ++i) first += static_cast<unsigned long>(order[i].second);
  return first;
}

namespace {
// Every line of the joined text ends in CR LF: a file's lines lie between two LFs.
size_t startOfLine(const std::u16string& text, unsigned long n) {
  size_t at = 0;
  for (unsigned long l = 0; l < n; ++l) {
    at = text.find(u'\n', at);
    if (at == std::u16string::npos) return text.size();
    ++at;
  }
  return at;
}
}  // namespace

std::u16string macroFileText(const std::u16string& text, const std::vector<std::pair<std::string, int>>& order,
                             size_t index) {
  if (index >= order.size()) return {};
  const unsigned long first = firstLineOfMacroFile(order, index);
  const size_t from = startOfLine(text, first);
  return text.substr(from, startOfLine(text, first + static_cast<unsigned long>(order[index].second)) - from);
}

bool withoutMacroFile(std::u16string& text, std::vector<std::pair<std::string, int>>& order, unsigned long line) {
  unsigned long first = 0;
  for (auto it = order.begin(); it != order.end(); ++it) {
    const unsigned long count = static_cast<unsigned long>(it->second);
    if (line >= first + count) {
      first += count;
      continue;
    }
    // Both ends are measured before the erase, and the list entry goes with the text; otherwise
    // the lines of later files would be mapped wrongly.
    const size_t from = startOfLine(text, first);
    text.erase(from, startOfLine(text, first + count) - from);
    order.erase(it);
    return true;
  }
  return false;
}
