// The codes are Huffman codes of fixed weights, derived here while compiling.
#include "sound/qdmc/codes.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ferrolink::qdmc {
namespace {

// Symbol 0 is the escape, and any other stands for one less than itself.
constexpr int kEscape = 0;
constexpr int kEscapeWeight = 1;
constexpr int kEscapeLengthBits = 3;
constexpr int kMaxSymbols = 48;
constexpr int kLookupBits = 10;

struct Code {
  uint32_t bits = 0;  // The first lowest.
  int length = 0;     // 0 for a symbol that has no code.
};

using Codes = std::array<Code, kMaxSymbols>;

// A subtree, as the set of its symbols.
struct Node {
  int weight = 0;
  uint64_t symbols = 0;
};

// Heaviest first.
struct NodeList {
  std::array<Node, kMaxSymbols> nodes;
  int count = 0;
};

// Ties go to the newcomer; the codes depend on it.
constexpr void QDMCInsertNode(NodeList& list, Node node) {
  int place = list.count++;
  for (; place > 0 && list.nodes[place - 1].weight <= node.weight; --place) {
    list.nodes[place] = list.nodes[place - 1];
  }
  list.nodes[place] = node;
}

constexpr void PrefixCodes(Codes& codes, const Node& node, uint32_t bit) {
  for (int symbol = 0; symbol < kMaxSymbols; ++symbol) {
    if (node.symbols >> symbol & 1) codes[symbol] = {codes[symbol].bits << 1 | bit, codes[symbol].length + 1};
  }
}

constexpr Codes QDMCBuildTree(std::initializer_list<int> value_weights) {
  NodeList list;
  uint64_t symbol = uint64_t{1} << kEscape;
  QDMCInsertNode(list, {kEscapeWeight, symbol});
  for (const int weight : value_weights) {
    symbol <<= 1;
    if (weight != 0) QDMCInsertNode(list, {weight, symbol});
  }
  Codes codes;
  while (list.count > 1) {
    const Node lightest = list.nodes[--list.count];
    const Node next = list.nodes[--list.count];
    PrefixCodes(codes, lightest, 1);
    PrefixCodes(codes, next, 0);
    QDMCInsertNode(list, {lightest.weight + next.weight, lightest.symbols | next.symbols});
  }
  return codes;
}

struct Match {
  uint8_t symbol = 0;
  uint8_t length = 0;  // 0 where the code is longer than the lookup.
};

struct DecodeTable {
  Codes codes;
  std::array<Match, 1 << kLookupBits> lookup;
};

constexpr DecodeTable MakeTable(std::initializer_list<int> value_weights) {
  DecodeTable table = {QDMCBuildTree(value_weights), {}};
  for (uint8_t symbol = 0; symbol < kMaxSymbols; ++symbol) {
    const Code code = table.codes[symbol];
    if (code.length == 0 || code.length > kLookupBits) continue;
    for (size_t index = code.bits; index < table.lookup.size(); index += size_t{1} << code.length) {
      table.lookup[index] = {symbol, static_cast<uint8_t>(code.length)};
    }
  }
  return table;
}

// In the order of `CodeTable`, from the weight of each value from 0 on. They are built while compiling, so
// the decoder keeps no work areas for them and has none to free at its end.
constexpr auto QDMCBuildHuffmanTables() {
  // clang-format off
  return std::array{
    MakeTable({3233, 1195, 1897, 877, 1240, 368, 364, 222, 103, 125, 18, 68, 10, 25, 7, 13,
               0, 18, 0, 20, 0, 31, 0, 28, 0, 31, 0, 19, 0, 23, 0, 10, 0, 9, 0, 1}),
    MakeTable({7647, 1011, 380, 215, 180, 65, 33, 12, 4, 0, 0, 0, 16, 0, 0, 0, 84}),
    MakeTable({2436, 1411, 692, 389, 316, 310, 368, 457, 651, 1359, 2563, 4732, 8946, 17150, 29621, 44245,
               50156, 45928, 33262, 20474, 9855, 3813, 1378, 514, 154, 82, 3}),
    MakeTable({57884, 27424, 14988, 11027, 17889, 14609, 11790, 9479, 15948, 11581, 7815, 6917,
               10486, 6603, 4897, 3983, 5120, 3479, 2949, 2626, 3443, 2984, 3725, 3593,
               3307, 3283, 2954, 2384, 1777, 2042, 1641, 798, 769, 863, 776, 239,
               162, 104, 63, 43, 49, 30, 6, 1, 0, 4, 1}),
    MakeTable({8392, 14998, 5103, 1797, 648, 237, 42, 7}),
    MakeTable({8860, 9620, 2138, 897, 618, 834, 1920, 6337}),
  };
  // clang-format on
}

constexpr auto kTables = QDMCBuildHuffmanTables();

// The ranges of extended codes follow one another, doubling in size after every fourth.
constexpr int RangeBits(int range) { return range / 4; }

constexpr auto kRangeStarts = [] {
  std::array<int, 65> starts = {};
  for (int range = 1; range < std::ssize(starts); ++range) {
    starts[range] = starts[range - 1] + (1 << RangeBits(range - 1));
  }
  return starts;
}();

[[gnu::cold]] Match MatchLongCode(const QDMCReadBits& bits, const Codes& codes) {
  const auto found = std::ranges::find_if(codes, [&](const Code& code) {
    return code.length > kLookupBits && bits.Peek(code.length) == code.bits;
  });
  return {static_cast<uint8_t>(found - codes.begin()), static_cast<uint8_t>(found->length)};
}

}  // namespace

int QDMCReadCode(QDMCReadBits& bits, CodeTable table) {
  const DecodeTable& decode = kTables[static_cast<int>(table)];
  Match match = decode.lookup[bits.Peek(kLookupBits)];
  if (match.length == 0) match = MatchLongCode(bits, decode.codes);
  bits.Skip(match.length);
  if (match.symbol != kEscape) return match.symbol - 1;
  const int length = static_cast<int>(bits.Read(kEscapeLengthBits)) + 1;
  return static_cast<int>(bits.Read(length));
}

std::optional<int> QDMCReadExtendedCode(QDMCReadBits& bits, CodeTable table) {
  const int range = QDMCReadCode(bits, table);
  if (range >= std::ssize(kRangeStarts)) return std::nullopt;
  return kRangeStarts[range] + static_cast<int>(bits.Read(RangeBits(range)));
}

}  // namespace ferrolink::qdmc
