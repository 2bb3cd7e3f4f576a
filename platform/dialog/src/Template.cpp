/*
 * Turns the text form of a dialog resource into a DialogTemplate, one statement per line.
 * ParseDialogTemplate cuts the text into lines, SplitWords cuts a line into words and notes which
 * were quoted, and the first word chooses how the rest is read. ToInt and Styles then turn words
 * into numbers and style bits. The first line that does not fit stops the parse with its line
 * number in the error. Sizes stay in dialog units here; the caller converts them to pixels.
 */
#include "Template.h"

#include <cstdlib>
#include <map>

#include "commctrl.h"

namespace fernmoor::dialog::detail {

namespace {

// Names are matched exactly, upper case included. A style that a template uses must be listed
// here, or the parse fails.
const std::map<std::string, DWORD> &StyleNames() {
  static const std::map<std::string, DWORD> names = {
      {"WS_POPUP", WS_POPUP},           {"WS_CHILD", WS_CHILD},
      {"WS_VISIBLE", WS_VISIBLE},       {"WS_DISABLED", WS_DISABLED},
      {"WS_CAPTION", WS_CAPTION},       {"WS_BORDER", WS_BORDER},
      {"WS_SYSMENU", WS_SYSMENU},       {"WS_GROUP", WS_GROUP},
      {"WS_TABSTOP", WS_TABSTOP},       {"WS_VSCROLL", WS_VSCROLL},
      {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFONT", DS_SETFONT},
      {"DS_CENTER", DS_CENTER},         {"BS_PUSHBUTTON", BS_PUSHBUTTON},
      {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
      {"BS_CHECKBOX", BS_CHECKBOX},     {"BS_GROUPBOX", BS_GROUPBOX},
      {"SS_LEFT", SS_LEFT},             {"SS_CENTER", SS_CENTER},
      {"SS_RIGHT", SS_RIGHT},           {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
      {"TBS_AUTOTICKS", TBS_AUTOTICKS}, {"TBS_TOP", TBS_TOP},
      {"TBS_NOTICKS", TBS_NOTICKS},     {"LVS_REPORT", LVS_REPORT},
      {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS}, {"LVS_NOCOLUMNHEADER", LVS_NOCOLUMNHEADER},
      {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
  };
  return names;
}

// Splits a line into words; a quoted text is one word (without its quotes, "" inside standing for one quote).
bool SplitWords(const std::string &line, std::vector<std::string> &words, std::vector<bool> &quoted) {
  // Both lists grow together, so quoted[i] always speaks of words[i]. An empty quoted text still
  // counts as a word, which lets a control have no text.
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // Two quotes in a row stand for one and do not end the text: "a""b" is read as a, a
          // quote and b.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        word += line[i++];
      }
      if (!closed) return false;
      words.push_back(word);
      quoted.push_back(true);
      continue;
    }
    size_t end = line.find_first_of(" \t\r", i);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(i, end - i));
    quoted.push_back(false);
    i = end;
  }
  return true;
}

bool ToInt(const std::string &word, int &value) {
  if (word.empty()) return false;
  char *end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a number: "12" and "-3" pass, "12x" does not.
  if (*end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

bool Styles(const std::vector<std::string> &words, size_t from, DWORD &style, std::string &bad) {
  for (size_t i = from; i < words.size(); ++i) {
    auto it = StyleNames().find(words[i]);
    if (it == StyleNames().end()) {
      bad = words[i];
      return false;
    }
    // Bits are added to what is already there, so a second STYLE line extends the first.
    style |= it->second;
  }
  return true;
}

}  // namespace

bool ParseDialogTemplate(const std::string &text, DialogTemplate &out, std::string &error) {
  // Starts from an empty template. After a failure, out holds what was read before the bad line,
  // so callers should use it only when the result is true.
  out = DialogTemplate{};
  bool sized = false;
  size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    std::vector<std::string> words;
    std::vector<bool> quoted;
    const auto fail = [&](const std::string &why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (!SplitWords(line, words, quoted)) return fail("a text without its closing quote");
    // A line that is blank or starts with an unquoted # is skipped. The quoted test comes first
    // because a quoted word can be empty and has no first character to look at; an unquoted one
    // has at least one.
    if (words.empty() || (!quoted[0] && words[0][0] == '#')) {
      if (end == text.size()) break;
      continue;
    }
    const std::string &keyword = words[0];
    std::string bad;
    if (keyword == "DIALOG") {
      int v[4];
      if (words.size() != 5 || !ToInt(words[1], v[0]) || !ToInt(words[2], v[1]) || !ToInt(words[3], v[2]) ||
          !ToInt(words[4], v[3]) || v[2] <= 0 || v[3] <= 0)
        return fail("DIALOG wants x, y, width and height");
      out.units = RECT{v[0], v[1], v[2], v[3]};
      sized = true;
    } else if (keyword == "STYLE") {
      if (!Styles(words, 1, out.style, bad)) return fail("unknown style " + bad);
    } else if (keyword == "EXSTYLE") {
      if (!Styles(words, 1, out.exStyle, bad)) return fail("unknown style " + bad);
    } else if (keyword == "CAPTION") {
      if (words.size() != 2 || !quoted[1]) return fail("CAPTION wants one quoted text");
      out.caption = words[1];
    } else if (keyword == "FONT") {
      if (words.size() != 3 || !ToInt(words[1], out.fontPoints) || !quoted[2]) return fail("FONT wants points and a face");
      out.fontFace = words[2];
    } else if (keyword == "CONTROL") {
      ControlTemplate c;
      int v[4];
      // The word count is tested first, since the tests after it index up to word 7. Unlike the
      // dialog itself, a control may have a width or height of 0.
      if (words.size() < 8 || !ToInt(words[1], c.id) || quoted[2] || !quoted[3] || !ToInt(words[4], v[0]) ||
          !ToInt(words[5], v[1]) || !ToInt(words[6], v[2]) || !ToInt(words[7], v[3]) || v[2] < 0 || v[3] < 0)
        return fail("CONTROL wants id, class, quoted text, x, y, width, height and styles");
      c.className = words[2];
      c.text = words[3];
      // The rectangle holds x, y, width and height: right and bottom are sizes, not edges.
      // DialogBoxParamA reads them that way.
      c.units = RECT{v[0], v[1], v[2], v[3]};
      if (!Styles(words, 8, c.style, bad)) return fail("unknown style " + bad);
      out.controls.push_back(c);
    } else {
      return fail("unknown statement " + keyword);
    }
    if (end == text.size()) break;
  }
  // DIALOG is the one statement a template must have, as the window has no size without it. It may
  // stand on any line.
  if (!sized) {
    error = "no DIALOG statement";
    return false;
  }
  return true;
}

}  // namespace fernmoor::dialog::detail
