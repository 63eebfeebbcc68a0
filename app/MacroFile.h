// The macro files of a run: their texts as the engine gets them (UTF-16, CR LF line ends), kept
// while the files stay unchanged, and the map from a line of the joined text to its file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MacroFileStatus {
  // Modification and change times in nanoseconds; the access time is not compared, since
  // reading the file would change it.
  int64_t modified = 0;
  int64_t changed = 0;
  uint64_t size = 0;
  uint32_t attributes = 0;
  std::string name;
  bool operator==(const MacroFileStatus&) const = default;
};

struct MacroFile {
  std::string path;
  std::u16string text;  // every line end made CR LF, CR LF appended
  int lineCount = 0;    // line ends + 1
  bool changed = true;
  MacroFileStatus status;
};

class MacroFileCache {
 public:
  // The status of a file; false when it cannot be read.
  static bool statusOf(const std::string& path, MacroFileStatus& status);
  // The text of a file as the engine gets it; false (and an empty text) when it cannot be read
  // or is not UTF-8.
  static bool convert(const std::string& bytes, std::u16string& text, int& lineCount);

  // Brings the cache to the files found: new, changed and vanished files set `changed`; when
  // set, the joined text is built anew. A file that cannot be read is skipped with a warning.
  const std::u16string& collect(const std::vector<std::string>& found, bool& changed, std::vector<std::string>& warnings);
  // Empties the cache and reads every file found.
  const std::u16string& readAll(const std::vector<std::string>& found, bool& changed, std::vector<std::string>& warnings);

  const std::map<std::string, MacroFile>& files() const { return m_files; }
  // The files in the order of the joined text, with their line counts.
  std::vector<std::pair<std::string, int>> order() const;
  // Files read since construction (for the check that unchanged files are not read).
  int readCount() const { return m_reads; }

 private:
  void rebuild(std::vector<std::string>& warnings);
  std::map<std::string, MacroFile> m_files;
  std::u16string m_text;
  int m_reads = 0;
};

// The file and its line (from 1) of a line of a joined text (from 0); no file: an empty path
// and the line itself. With `within`, the line is that file's (its end counts as its last line).
void locateMacroLine(const std::vector<std::pair<std::string, int>>& order, unsigned long line, std::string& path,
                     int& fileLine, int within = -1);
// The first line (from 0) in the joined text of the file at that index of the order.
unsigned long firstLineOfMacroFile(const std::vector<std::pair<std::string, int>>& order, size_t index);
// The lines of the file at that index of the order, as the joined text holds them.
std::u16string macroFileText(const std::u16string& text, const std::vector<std::pair<std::string, int>>& order,
                             size_t index);
// Takes the lines of the file that holds a line of the joined text (from 0) out of the text and
// the file out of the order; false when no file holds the line.
bool withoutMacroFile(std::u16string& text, std::vector<std::pair<std::string, int>>& order, unsigned long line);
