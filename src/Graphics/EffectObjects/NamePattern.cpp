/*
 * Compiles a regular expression, in a subset of ECMAScript syntax, and tests whether it matches a
 * whole name. Compile runs Parser to turn the text into a Node tree, then CNamePatternCompiler
 * flattens the tree into m_Program, a list of instructions that refer to each other by index.
 * FullMatch runs that program over the name byte by byte and follows all alternatives at once, so
 * it never backtracks. Character classes are 256-entry bit sets in m_Classes. A pattern must
 * compile successfully before FullMatch can return true.
 */
#include "Engine/Graphics/EffectObjects/NamePattern.h"

#include <cctype>
#include <memory>

namespace {

// The kind decides which fields count: byte for Byte, set (256 entries) for Class, min and max for
// Repeat. Concat and Alternate may have several children, Repeat has exactly one.
struct Node {
  enum Kind { Empty, Byte, Any, Class, Concat, Alternate, Repeat, Begin, End };
  Kind kind = Empty;
  std::uint8_t byte = 0;
  std::vector<bool> set;
  std::vector<std::unique_ptr<Node>> children;
  int min = 0;
  int max = -1;  // -1: no upper bound
};

using NodePtr = std::unique_ptr<Node>;

NodePtr MakeNode(Node::Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

// Callers pass 0 to 255, the range isalnum requires; a negative char would be undefined behaviour.
bool IsWordByte(int c) { return std::isalnum(c) || c == '_'; }
bool IsSpaceByte(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent: alternation calls concatenation, which calls atom, which calls alternation
// again for a group. m_Position is the next unread byte. Errors are recorded in m_Error rather
// than thrown, so the loops test it to unwind. The text is held by reference and must outlive the
// parser.
class Parser {
public:
  explicit Parser(const std::string &text) : m_Text(text) {}

  NodePtr Parse(std::string *error) {
    NodePtr node = ParseAlternation();
    // The top-level alternation stops without an error only at the end or at a ')' that no group
    // opened, so leftover text means the latter: "a)b" fails at position 1.
    if (m_Error.empty() && m_Position < m_Text.size()) Fail("unmatched ')'");
    if (!m_Error.empty()) {
      if (error) *error = m_Error;
      return nullptr;
    }
    return node;
  }

private:
  bool AtEnd() const { return m_Position >= m_Text.size(); }
  char Peek() const { return m_Text[m_Position]; }
  void Fail(const std::string &reason) {
    // The first error wins, because outer levels may fail again while unwinding. "(a{5,2}" reports
    // the reversed range, not the missing ')'.
    if (m_Error.empty()) m_Error = reason + " at position " + std::to_string(m_Position);
  }

  NodePtr ParseAlternation() {
    NodePtr first = ParseConcatenation();
    // A lone branch is returned as it is, so an Alternate node has at least two children.
    if (AtEnd() || Peek() != '|') return first;
    NodePtr alternation = MakeNode(Node::Alternate);
    alternation->children.push_back(std::move(first));
    while (m_Error.empty() && !AtEnd() && Peek() == '|') {
      ++m_Position;
      alternation->children.push_back(ParseConcatenation());
    }
    return alternation;
  }

  NodePtr ParseConcatenation() {
    // With no atoms this stays an empty Concat, which matches the empty string. That is how "a|"
    // accepts both "a" and "".
    NodePtr concat = MakeNode(Node::Concat);
    while (m_Error.empty() && !AtEnd() && Peek() != '|' && Peek() != ')') {
      NodePtr atom = ParseAtom();
      if (!m_Error.empty()) break;
      concat->children.push_back(ParseQuantifiers(std::move(atom)));
    }
    return concat;
  }

  // Reads {n}, {n,} or {n,m}; false (position unchanged) when the text there is not one.
  bool ReadBraces(int *min, int *max) {
    // Skips the '{' at m_Position and works on the copy p, so a failed read consumes nothing. {3}
    // gives 3 and 3, {3,} gives 3 and -1, {3,5} gives 3 and 5.
    std::size_t p = m_Position + 1;
    auto number = [&](int *out) {
      std::size_t start = p;
      long value = 0;
      while (p < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[p]))) {
        value = value * 10 + (m_Text[p] - '0');
        // Clamping at each digit keeps a long run of digits from overflowing.
        if (value > 1000000) value = 1000000;
        ++p;
      }
      *out = static_cast<int>(value);
      return p > start;
    };
    if (!number(min)) return false;
    *max = *min;
    if (p < m_Text.size() && m_Text[p] == ',') {
      ++p;
      if (!number(max)) *max = -1;
    }
    if (p >= m_Text.size() || m_Text[p] != '}') return false;
    m_Position = p + 1;
    return true;
  }

  NodePtr ParseQuantifiers(NodePtr atom) {
    while (m_Error.empty() && !AtEnd()) {
      int min = 0, max = -1;
      const char c = Peek();
      if (c == '*') {
        ++m_Position;
      } else if (c == '+') {
        min = 1;
        ++m_Position;
      } else if (c == '?') {
        max = 1;
        ++m_Position;
      } else if (c == '{') {
        if (!ReadBraces(&min, &max)) {
          Fail("bad repeat count");
          return atom;
        }
        if (max != -1 && max < min) {
          Fail("repeat range out of order");
          return atom;
        }
        if (min > CNamePattern::MaxRepeat || max > CNamePattern::MaxRepeat) {
          Fail("repeat count too large");
          return atom;
        }
      } else {
        break;
      }
      // An anchor consumes no byte, so "^*" is refused.
      if (atom->kind == Node::Begin || atom->kind == Node::End) {
        Fail("nothing to repeat");
        return atom;
      }
      // A lazy mark changes which match is found, not whether there is one.
      if (!AtEnd() && Peek() == '?') ++m_Position;
      NodePtr repeat = MakeNode(Node::Repeat);
      repeat->min = min;
      repeat->max = max;
      repeat->children.push_back(std::move(atom));
      atom = std::move(repeat);
      // ECMAScript allows one quantifier per atom.
      if (!AtEnd() && (Peek() == '*' || Peek() == '+' || Peek() == '?' || Peek() == '{')) {
        Fail("nothing to repeat");
        return atom;
      }
    }
    return atom;
  }

  // An escape after the backslash: a byte into `set`; false when it is not allowed here.
  bool ReadEscape(std::vector<bool> &set, bool inClass) {
    if (AtEnd()) {
      Fail("trailing backslash");
      return false;
    }
    const char c = m_Text[m_Position++];
    // Adds the bytes for which the predicate holds, or those for which it fails when negate is
    // true. Bits already in the set stay.
    auto addIf = [&](auto predicate, bool negate) {
      for (int b = 0; b < 256; ++b)
        if (predicate(b) != negate) set[std::size_t(b)] = true;
    };
    auto isDigit = [](int b) { return b >= '0' && b <= '9'; };
    switch (c) {
      case 'd': addIf(isDigit, false); return true;
      case 'D': addIf(isDigit, true); return true;
      case 'w': addIf(IsWordByte, false); return true;
      case 'W': addIf(IsWordByte, true); return true;
      case 's': addIf(IsSpaceByte, false); return true;
      case 'S': addIf(IsSpaceByte, true); return true;
      case 't': set['\t'] = true; return true;
      case 'n': set['\n'] = true; return true;
      case 'r': set['\r'] = true; return true;
      case 'f': set['\f'] = true; return true;
      case 'v': set['\v'] = true; return true;
      // Takes only this one digit: "\01" is a zero byte followed by the character '1'.
      case '0': set[0] = true; return true;
      case 'b':
        if (inClass) {
          set['\b'] = true;
          return true;
        }
        Fail("word boundaries are not supported");
        return false;
      case 'x': {
        // The length test comes first, so that both digits exist before they are read. "\x41"
        // gives 4 * 16 + 1 = 65, the letter A.
        if (m_Position + 2 > m_Text.size() || HexValue(m_Text[m_Position]) < 0 || HexValue(m_Text[m_Position + 1]) < 0) {
          Fail("bad \\x escape");
          return false;
        }
        set[std::size_t(HexValue(m_Text[m_Position]) * 16 + HexValue(m_Text[m_Position + 1]))] = true;
        m_Position += 2;
        return true;
      }
      default:
        // Other letters and digits are refused, so an unsupported escape never turns into a
        // literal. Punctuation stands for itself, as in "\." for a dot.
        if (std::isdigit(static_cast<unsigned char>(c))) {
          Fail("back-references are not supported");
          return false;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
          Fail(std::string("unknown escape \\") + c);
          return false;
        }
        set[static_cast<unsigned char>(c)] = true;
        return true;
    }
  }

  // Starts just after the '['. Members are collected first and the set is inverted at the end, so
  // negation covers ranges and escapes alike.
  NodePtr ParseClass() {
    NodePtr node = MakeNode(Node::Class);
    node->set.assign(256, false);
    bool negate = false;
    if (!AtEnd() && Peek() == '^') {
      negate = true;
      ++m_Position;
    }
    // One member: a byte (value >= 0) or, for an escaped class such as \d, -1 with the bytes in `set`.
    auto member = [&](std::vector<bool> &set) -> int {
      const char c = m_Text[m_Position++];
      if (c != '\\') return static_cast<unsigned char>(c);
      // A scratch set shows how many bytes the escape stands for. "\x41" yields one byte and can
      // be a range end; "\d" yields ten, so it goes into the set and returns -1. A return of -2
      // means an error is already recorded.
      std::vector<bool> one(256, false);
      if (!ReadEscape(one, true)) return -2;
      int count = 0, last = 0;
      for (int b = 0; b < 256; ++b)
        if (one[std::size_t(b)]) {
          ++count;
          last = b;
        }
      if (count == 1) return last;
      for (int b = 0; b < 256; ++b)
        if (one[std::size_t(b)]) set[std::size_t(b)] = true;
      return -1;
    };
    bool first = true;
    while (true) {
      if (AtEnd()) {
        Fail("unmatched '['");
        return node;
      }
      if (Peek() == ']' && !first) break;
      if (Peek() == ']' && first) break;  // ECMAScript: "[]" is an empty class
      first = false;
      const int low = member(node->set);
      if (low == -2) return node;
      // A '-' right before ']' is a literal, as in "[a-]". After a multi-byte escape it is a
      // literal too: "[\d-z]" holds the digits, '-' and 'z'.
      if (low >= 0 && m_Position + 1 < m_Text.size() && Peek() == '-' && m_Text[m_Position + 1] != ']') {
        ++m_Position;
        const int high = member(node->set);
        if (high == -2) return node;
        if (high < 0) {
          Fail("bad class range");
          return node;
        }
        if (high < low) {
          Fail("class range out of order");
          return node;
        }
        // The counter is an int, so a range that ends at 255 still terminates.
        for (int b = low; b <= high; ++b) node->set[std::size_t(b)] = true;
      } else if (low >= 0) {
        node->set[std::size_t(low)] = true;
      }
    }
    ++m_Position;
    // "[^]" inverts an empty set and so matches every byte, including the line breaks that '.'
    // refuses.
    if (negate) node->set.flip();
    return node;
  }

  NodePtr ParseAtom() {
    // Reads without a bounds check; ParseConcatenation calls this only when a byte is left and it
    // is neither '|' nor ')'.
    const char c = m_Text[m_Position++];
    switch (c) {
      case '(': {
        if (!AtEnd() && Peek() == '?') {
          // "(?:" is read like "(", since groups are never captured.
          if (m_Position + 1 < m_Text.size() && m_Text[m_Position + 1] == ':') {
            m_Position += 2;
          } else {
            Fail("look-arounds are not supported");
            return MakeNode(Node::Empty);
          }
        }
        NodePtr inner = ParseAlternation();
        if (AtEnd() || Peek() != ')') {
          Fail("unmatched '('");
          return inner;
        }
        ++m_Position;
        return inner;
      }
      case '[': return ParseClass();
      case '.': return MakeNode(Node::Any);
      case '^': return MakeNode(Node::Begin);
      case '$': return MakeNode(Node::End);
      case '*':
      case '+':
      case '?':
        Fail("nothing to repeat");
        return MakeNode(Node::Empty);
      case '{': {
        int min = 0, max = 0;
        // Steps back because ReadBraces expects m_Position on the '{'. "{2}" at the start of an
        // atom is an error, while "{x" makes the brace a literal.
        --m_Position;
        if (ReadBraces(&min, &max)) {
          Fail("nothing to repeat");
          return MakeNode(Node::Empty);
        }
        ++m_Position;
        NodePtr node = MakeNode(Node::Byte);
        node->byte = '{';
        return node;
      }
      case '\\': {
        NodePtr node = MakeNode(Node::Class);
        node->set.assign(256, false);
        ReadEscape(node->set, false);
        return node;
      }
      default: {
        NodePtr node = MakeNode(Node::Byte);
        node->byte = static_cast<std::uint8_t>(c);
        return node;
      }
    }
  }

  const std::string &m_Text;
  std::size_t m_Position = 0;
  std::string m_Error;
};

}  // namespace

// Appends instructions for a tree to the pattern. Jump targets are often unknown when an
// instruction is added, so they are patched in later by index; a reference or pointer could dangle
// when m_Program grows.
class CNamePatternCompiler {
public:
  explicit CNamePatternCompiler(CNamePattern &pattern) : m_Pattern(pattern) {}

  bool Emit(const Node &node) {
    // Tested on each node because nested repeats multiply: "(a{20}){20}" needs 400 byte
    // instructions. The program can still pass the limit after the last test, so Compile checks
    // the size again.
    if (m_Pattern.m_Program.size() > CNamePattern::MaxProgramSize) return false;
    using I = CNamePattern::Instruction;
    switch (node.kind) {
      case Node::Empty: return true;
      case Node::Byte: Add(I::Byte).byte = node.byte; return true;
      case Node::Any: Add(I::Any); return true;
      case Node::Begin: Add(I::Begin); return true;
      case Node::End: Add(I::End); return true;
      case Node::Class: {
        m_Pattern.m_Classes.push_back(node.set);
        Add(I::Class).x = std::uint32_t(m_Pattern.m_Classes.size() - 1);
        return true;
      }
      case Node::Concat:
        for (const auto &child : node.children)
          if (!Emit(*child)) return false;
        return true;
      case Node::Alternate: {
        // split L1, next; L1: a; jump end; next: split L2, ...
        std::vector<std::size_t> jumps;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          // Each branch but the last gets a Split before it and a Jump after it. "a|b" becomes 0:
          // Split 1, 3; 1: Byte a; 2: Jump 4; 3: Byte b, with the code that follows at 4.
          if (i + 1 < node.children.size()) {
            const std::size_t split = Size();
            Add(I::Split);
            m_Pattern.m_Program[split].x = std::uint32_t(Size());
            if (!Emit(*node.children[i])) return false;
            jumps.push_back(Size());
            Add(I::Jump);
            m_Pattern.m_Program[split].y = std::uint32_t(Size());
          } else if (!Emit(*node.children[i])) {
            return false;
          }
        }
        for (std::size_t j : jumps) m_Pattern.m_Program[j].x = std::uint32_t(Size());
        return true;
      }
      case Node::Repeat: {
        const Node &body = *node.children[0];
        // The required copies come first, each emitted in full. "a{2,4}" gives two plain copies at
        // 0 and 1, then Split 3, 6; a; Split 5, 6; a, so each optional copy can leave for 6.
        for (int i = 0; i < node.min; ++i)
          if (!Emit(body)) return false;
        if (node.max == -1) {
          // L: split body, end; body; jump L
          const std::size_t loop = Size();
          Add(I::Split);
          m_Pattern.m_Program[loop].x = std::uint32_t(Size());
          if (!Emit(body)) return false;
          Add(I::Jump).x = std::uint32_t(loop);
          m_Pattern.m_Program[loop].y = std::uint32_t(Size());
          return true;
        }
        std::vector<std::size_t> splits;
        for (int i = node.min; i < node.max; ++i) {
          splits.push_back(Size());
          Add(I::Split);
          m_Pattern.m_Program[splits.back()].x = std::uint32_t(Size());
          if (!Emit(body)) return false;
        }
        for (std::size_t s : splits) m_Pattern.m_Program[s].y = std::uint32_t(Size());
        return true;
      }
    }
    return false;
  }

  // Must come last: targets patched to the program's end rely on the Match instruction standing
  // there.
  void Finish() { Add(CNamePattern::Instruction::Match); }

private:
  std::size_t Size() const { return m_Pattern.m_Program.size(); }
  // The returned reference is good only until the next Add, which may reallocate the program.
  CNamePattern::Instruction &Add(CNamePattern::Instruction::Op op) {
    m_Pattern.m_Program.push_back({});
    m_Pattern.m_Program.back().op = op;
    return m_Pattern.m_Program.back();
  }

  CNamePattern &m_Pattern;
};

bool CNamePattern::Compile(const std::string &pattern, std::string *error) {
  // The old program goes first, so a failed Compile leaves the pattern invalid rather than holding
  // its former content. The error text is written only on failure and may be null.
  m_Program.clear();
  m_Classes.clear();
  m_Valid = false;
  if (pattern.size() > MaxPatternLength) {
    if (error) *error = "pattern longer than " + std::to_string(MaxPatternLength) + " characters";
    return false;
  }
  Parser parser(pattern);
  NodePtr tree = parser.Parse(error);
  if (!tree) return false;
  CNamePatternCompiler compiler(*this);
  if (!compiler.Emit(*tree) || m_Program.size() > MaxProgramSize) {
    m_Program.clear();
    m_Classes.clear();
    if (error) *error = "pattern too complex";
    return false;
  }
  compiler.Finish();
  m_Valid = true;
  return true;
}

// Keeps the set of instructions that could read the next byte. For "a|b" and the name "b", the set
// starts as {1, 3}; 'b' advances 3 to 4, the Match, and the name ends there, so the result is
// true. The cost grows with name length times program size, whatever the pattern.
bool CNamePattern::FullMatch(const std::string &name) const {
  if (!m_Valid) return false;
  const std::size_t count = m_Program.size();
  std::vector<std::uint32_t> current, next, stack;
  // Holds the last position at which each instruction was visited. Positions only rise, so the
  // marks need no clearing between bytes, and the start value equals no real position.
  std::vector<std::size_t> mark(count, std::size_t(-1));
  current.reserve(count);
  next.reserve(count);
  // Follows the jumps, splits and assertions from pc at position `at` and lists the states that read a byte.
  auto add = [&](std::vector<std::uint32_t> &list, std::uint32_t pc, std::size_t at) {
    stack.clear();
    stack.push_back(pc);
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      if (mark[p] == at) continue;
      mark[p] = at;
      const Instruction &in = m_Program[p];
      switch (in.op) {
        case Instruction::Jump: stack.push_back(in.x); break;
        case Instruction::Split:
          stack.push_back(in.y);
          stack.push_back(in.x);
          break;
        case Instruction::Begin:
          // Elsewhere the path simply ends here, so "a^b" compiles but matches nothing.
          if (at == 0) stack.push_back(p + 1);
          break;
        case Instruction::End:
          if (at == name.size()) stack.push_back(p + 1);
          break;
        // Match is listed as well; the main loop looks for it once the name is used up.
        default: list.push_back(p); break;
      }
    }
  };
  add(current, 0, 0);
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size()) {
      // Match counts only here, at the end of the name. Pattern "a" fails on "ab", because Match
      // can't consume the 'b' and the set becomes empty.
      for (std::uint32_t p : current)
        if (m_Program[p].op == Instruction::Match) return true;
      return false;
    }
    const unsigned char c = static_cast<unsigned char>(name[i]);
    next.clear();
    for (std::uint32_t p : current) {
      const Instruction &in = m_Program[p];
      bool step = false;
      switch (in.op) {
        case Instruction::Byte: step = in.byte == c; break;
        case Instruction::Any: step = c != '\n' && c != '\r'; break;
        case Instruction::Class: step = m_Classes[in.x][c]; break;
        default: break;
      }
      if (step) add(next, p + 1, i + 1);
    }
    current.swap(next);
    if (current.empty()) return false;
  }
  return false;
}
