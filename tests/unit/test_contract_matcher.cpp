/*
 * Checks the contract matcher, which is filled from boards with setContracts and then ranks its
 * hits with match. A code that appears in several boards is held once. Hits on the code come
 * first, grouped by where the query starts in it; contracts that hit only on their name follow.
 * The free helpers matchKind, searchCharacter and limitSearchText are checked with the inputs the
 * search window passes them.
 */
#include <gtest/gtest.h>

#include "client/market/contract_matcher.h"

using namespace velmora::market;

namespace {

// Reduces a match result to its codes, so that a whole ordering can be compared in one EXPECT_EQ.
std::vector<std::string> codes(const std::vector<Contract>& contracts) {
  std::vector<std::string> result;
  for (const auto& c : contracts) result.push_back(c.code);
  return result;
}

// Builds a board whose contracts carry only a code and a name: weight 0, an empty third field and
// a default quote, because the matcher reads nothing else.
Board board(const std::string& name, std::vector<std::pair<std::string, std::string>> contracts) {
  Board b;
  b.name = name;
  for (auto& [code, contractName] : contracts) b.contracts.push_back({code, contractName, 0, "", {}});
  return b;
}

TEST(ContractMatcher, CodeHitsComeFirstByPositionThenNameHitsInCodeOrder) {
  ContractMatcher matcher;
  matcher.setContracts({board("原油", {{"CLN6", "原油2607"}, {"XCL", "其他"}, {"ACL", "甲"}}),
                        board("外汇", {{"EURUSD", "欧元cl美元"}, {"AUDUSD", "cl澳元"}, {"GCQ6", "黄金"}}),
                        board("我的板块", {{"CLN6", "原油2607"}})});
  // "cl" matches codes whatever their case. CLN6 hits at 0, then ACL and XCL both hit at 1 and
  // keep code order. The name-only hits follow: AUDUSD, whose name hits at 0, comes before EURUSD.
  // GCQ6 hits nowhere.
  EXPECT_EQ(codes(matcher.match("cl")), (std::vector<std::string>{"CLN6", "ACL", "XCL", "AUDUSD", "EURUSD"}));
  EXPECT_EQ(matcher.size(), 6u);  // CLN6 once
  EXPECT_TRUE(matcher.match("zz").empty());
  // An empty query gives no hits rather than every contract.
  EXPECT_TRUE(matcher.match("").empty());
}

TEST(ContractMatcher, NamePositionsCountChineseCharactersAsTwoBytes) {
  ContractMatcher matcher;
  // "金" is at character 1 in both, but byte 3 vs. 1 in UTF-8; the group is
  // the code-page position: 2 for "黄金" and 1 for "a金".
  matcher.setContracts({board("b", {{"A1", "黄金"}, {"B1", "a金"}})});
  EXPECT_EQ(codes(matcher.match("金")), (std::vector<std::string>{"B1", "A1"}));
}

// Positions 31 and 40 fall into one group, so code order decides between them: the 40-x code sorts
// before the 31-y one. AQ, with its hit at 1, leads.
TEST(ContractMatcher, PositionsFromThirtyOneOnShareOneGroup) {
  ContractMatcher matcher;
  std::string pad(40, 'x');
  matcher.setContracts({board("b", {{pad + "Q", "n"}, {std::string(31, 'y') + "Q", "n"}, {"AQ", "n"}})});
  EXPECT_EQ(codes(matcher.match("q")), (std::vector<std::string>{"AQ", pad + "Q", std::string(31, 'y') + "Q"}));
}

// matchKind compares case-sensitively. searchCharacter uppercases a letter when exactly one of its
// two flags is set and leaves it as typed when both are set or neither is. Digits pass through and
// '-' gives no character. limitSearchText keeps eight characters, whether ASCII or Chinese.
TEST(ContractMatcher, MatchKindsAndKeysAsTheWindowUsesThem) {
  EXPECT_EQ(matchKind("CL", "CL"), MatchKind::ExactCode);
  EXPECT_EQ(matchKind("CLN6", "CL"), MatchKind::CodePrefix);
  EXPECT_EQ(matchKind("XCL", "CL"), MatchKind::Other);
  EXPECT_EQ(matchKind("cln6", "CL"), MatchKind::Other);  // case-sensitive
  EXPECT_EQ(searchCharacter('c', false, false), 'c');
  EXPECT_EQ(searchCharacter('c', true, false), 'C');
  EXPECT_EQ(searchCharacter('c', false, true), 'C');
  EXPECT_EQ(searchCharacter('c', true, true), 'c');
  EXPECT_EQ(searchCharacter('7', true, false), '7');
  EXPECT_EQ(searchCharacter('-', false, false), std::nullopt);
  EXPECT_EQ(limitSearchText("CLN6CLN6X"), "CLN6CLN6");
  EXPECT_EQ(limitSearchText("黄金黄金黄金黄金黄"), "黄金黄金黄金黄金");
}

}  // namespace
