// The sorted macro table: ordering, search, insert, remove and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "prepro/macro_table.h"

namespace {

// Keys whose text lives in the test; the table only looks at the TableKey.
struct Rec {
  // keyText() and sorted() cast a record pointer straight to TableKey *, so key has to stay the
  // first member.
  TableKey key;
  std::string text;
};

// The key points into the record's own text, so a Rec must stay where it was allocated and its
// text must not change while a table holds it. The hash starts as 0 and is filled in by the
// insert. The caller owns the result.
Rec *rec(const std::string &s) {
  Rec *r = new Rec{{nullptr, 0, 0}, s};
  r->key.name = r->text.data();
  r->key.len = (int32_t)r->text.size();
  return r;
}

std::string keyText(void *item) {
  TableKey *k = (TableKey *)item;
  return std::string(k->name, (size_t)k->len);
}

// The table gets no release function, so the records belong to owned alone. They stay alive after
// a removal, which lets a test insert the same record again.
struct Table {
  MacroTable t;
  std::vector<Rec *> owned;
  Table() { MacroTable_init(&t, nullptr); }
  ~Table() {
    MacroTable_free(&t);
    for (Rec *r : owned) delete r;
  }
  // For new keys only: a duplicate fails the expectation, though its record is still deleted
  // through owned.
  Rec *add(const std::string &s) {
    Rec *r = rec(s);
    owned.push_back(r);
    EXPECT_EQ(nullptr, MacroTable_insert(&t, r)) << s;
    return r;
  }
  bool has(const std::string &s) {
    return MacroTable_findText(&t, s.data(), (int32_t)s.size()) != nullptr;
  }
  // The comparison is strict, so two equal neighbours fail as well as two in the wrong order. A
  // table of no or one record passes.
  bool sorted() {
    for (int32_t i = 1; i < MacroTable_count(&t); i++)
      if (MacroTable_compare((TableKey *)MacroTable_items(&t)[i - 1],
                             (TableKey *)MacroTable_items(&t)[i]) >= 0)
        return false;
    return true;
  }
};

TEST(MacroTable, HashIsFnv1a) {
  EXPECT_EQ(0x811C9DC5u, hashFnv1a("", 0));
  EXPECT_EQ(0xE40C292Cu, hashFnv1a("a", 1));
  EXPECT_EQ(0xBF9CF968u, hashFnv1a("foobar", 6));
  // Bytes count as unsigned values.
  EXPECT_NE(hashFnv1a("\xff", 1), hashFnv1a("\x7f", 1));
  Table tb;
  Rec *empty = tb.add("");
  // The stored hash drops the top bit to fit a non-negative int32_t: 0x811C9DC5 & 0x7FFFFFFF is
  // 0x011C9DC5.
  EXPECT_EQ(0x011C9DC5, empty->key.hash);
  EXPECT_TRUE(tb.has(""));
}

TEST(MacroTable, DuplicateInsertReturnsThePresentRecord) {
  Table tb;
  Rec *first = tb.add("NAME");
  Rec *again = rec("NAME");
  // The insert hands back the record already there and does not take the new one, so the test
  // still has to delete it.
  EXPECT_EQ(first, MacroTable_insert(&tb.t, again));
  EXPECT_EQ(1, MacroTable_count(&tb.t));
  delete again;
}

TEST(MacroTable, EqualHashesAreOrderedByLengthThenBytes) {
  // Pairs with the same 31-bit hash.
  ASSERT_EQ(hashFnv1a("xTOHt", 5) & 0x7FFFFFFF, hashFnv1a("OqlYT", 5) & 0x7FFFFFFF);
  // These are ASSERTs because without real collisions the order checks below would prove nothing
  // about ties.
  ASSERT_EQ(hashFnv1a("MQEyei", 6) & 0x7FFFFFFF, hashFnv1a("abbcfMEJ", 8) & 0x7FFFFFFF);
  Table tb;
  for (const char *s : {"xTOHt", "abbcfMEJ", "OqlYT", "MQEyei"}) tb.add(s);
  EXPECT_TRUE(tb.sorted());
  for (const char *s : {"xTOHt", "abbcfMEJ", "OqlYT", "MQEyei"}) EXPECT_TRUE(tb.has(s)) << s;
  std::vector<std::string> order;
  for (int32_t i = 0; i < MacroTable_count(&tb.t); i++)
    order.push_back(keyText(MacroTable_items(&tb.t)[i]));
  auto pos = [&](const char *s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_LT(pos("OqlYT"), pos("xTOHt"));    // same length: bytes decide
  EXPECT_LT(pos("MQEyei"), pos("abbcfMEJ")); // shorter first
}

TEST(MacroTable, CaseMatters) {
  Table tb;
  tb.add("abc");
  EXPECT_FALSE(tb.has("ABC"));
  EXPECT_FALSE(tb.has("Abc"));
  EXPECT_TRUE(tb.has("abc"));
}

TEST(MacroTable, AnyInsertOrderKeepsTheTableSortedAndSearchable) {
  std::vector<std::string> keys;
  // 10007 is prime and i stays below it, so the 3000 remainders are all different and add() never
  // meets a duplicate.
  for (int i = 0; i < 3000; i++) keys.push_back("k" + std::to_string(i * 7919 % 10007));
  std::mt19937 rng(3);
  for (int round = 0; round < 3; round++) {
    std::vector<std::string> order = keys;
    // Round 0 inserts in the scattered order of the remainders, round 1 in text order and round 2
    // in a shuffle that the fixed seed makes repeatable.
    if (round == 1) std::sort(order.begin(), order.end());
    if (round == 2) std::shuffle(order.begin(), order.end(), rng);
    Table tb;
    for (auto &k : order) tb.add(k);
    EXPECT_TRUE(tb.sorted());
    for (auto &k : keys) ASSERT_TRUE(tb.has(k)) << k;
    // Remainders end at 10006, so this key cannot be present; "k" is a prefix of every key but not
    // one itself.
    EXPECT_FALSE(tb.has("k10008"));
    EXPECT_FALSE(tb.has("k"));
  }
}

TEST(MacroTable, RemoveFirstLastMiddleAndAbsent) {
  for (int which = 0; which < 3; which++) {
    Table tb;
    for (const char *s : {"a", "b", "c"}) tb.add(s);
    // The values 0, 1 and 2 of which select positions 0, 2 and 1: first, last, middle. The victim
    // is read from the table, so the test need not know how a, b and c are ordered.
    std::string victim = keyText(MacroTable_items(&tb.t)[which == 0 ? 0 : which == 1 ? 2 : 1]);
    // The hash is left at 0, and the removal must find the record all the same. The name points
    // into victim, which has to outlive the key.
    TableKey key = {victim.data(), (int32_t)victim.size(), 0};
    void *removed = MacroTable_remove(&tb.t, &key);
    ASSERT_NE(nullptr, removed);
    EXPECT_EQ(victim, keyText(removed));
    EXPECT_EQ(2, MacroTable_count(&tb.t));
    for (const char *s : {"a", "b", "c"}) EXPECT_EQ(victim != s, tb.has(s)) << s;
    TableKey absent = {"zz", 2, 0};
    EXPECT_EQ(nullptr, MacroTable_remove(&tb.t, &absent));
    EXPECT_EQ(2, MacroTable_count(&tb.t));
  }
}

TEST(MacroTable, SingleRecord) {
  Table tb;
  tb.add("only");
  EXPECT_TRUE(tb.has("only"));
  for (const char *s : {"", "onl", "only2", "ONLY", "a", "~"}) EXPECT_FALSE(tb.has(s)) << s;
}

// The hash index must never hide a present key, also after removals and
// after the table has grown past several index sizes.
TEST(MacroTable, RemovedAndReinsertedKeysAcrossGrowth) {
  Table tb;
  std::vector<Rec *> recs;
  for (int i = 0; i < 5000; i++) recs.push_back(tb.add("w" + std::to_string(i)));
  for (int i = 0; i < 5000; i += 2) {
    TableKey k = recs[i]->key;
    ASSERT_EQ(recs[i], MacroTable_remove(&tb.t, &k));
  }
  for (int i = 0; i < 5000; i++) ASSERT_EQ(i % 2 == 1, tb.has("w" + std::to_string(i))) << i;
  // Every second removed record goes back in: 0, 4, 8 and so on, while 2, 6, 10 stay out. That
  // leaves 2500 + 1250 = 3750 keys present.
  for (int i = 0; i < 5000; i += 4) ASSERT_EQ(nullptr, MacroTable_insert(&tb.t, recs[i]));
  for (int i = 0; i < 5000; i++)
    ASSERT_EQ(i % 2 == 1 || i % 4 == 0, tb.has("w" + std::to_string(i))) << i;
  EXPECT_TRUE(tb.sorted());
}

// Random inserts and removals against a plain set: the hash index must find
// exactly the keys present after every step, whatever runs of neighbouring
// slots the removals open and close.
TEST(MacroTable, RandomInsertsAndRemovalsMatchASet) {
  Table tb;
  std::mt19937 rng(7);
  std::vector<Rec *> recs;
  // Short and long names, the empty name, names of 31 bytes and more
  // (which share one length bit) and names sharing a first byte.
  for (int i = 0; i < 300; i++) {
    // The number at the end keeps all the names distinct, so one flag per index can say whether a
    // key is present. For example, i = 7 gives 35 times L and then 7.
    std::string name = i == 0 ? "" : i % 7 == 0 ? std::string(28 + i % 9, 'L') + std::to_string(i)
                                                : "k" + std::to_string(i);
    recs.push_back(rec(name));
    tb.owned.push_back(recs.back());
  }
  std::vector<bool> in(recs.size(), false);
  for (int step = 0; step < 4000; step++) {
    size_t i = rng() % recs.size();
    TableKey k = recs[i]->key;
    // Each step flips one key: a present one must come out as the very same record, an absent one
    // must go in without meeting a duplicate.
    if (in[i]) ASSERT_EQ(recs[i], MacroTable_remove(&tb.t, &k)) << step;
    else ASSERT_EQ(nullptr, MacroTable_insert(&tb.t, recs[i])) << step;
    in[i] = !in[i];
    // Looking up all 300 keys is kept to every 50th step, starting with step 0; the flipped key's
    // own result is checked every time.
    if (step % 50 != 0) continue;
    for (size_t j = 0; j < recs.size(); j++) {
      void *found = MacroTable_findText(&tb.t, recs[j]->text.data(), (int32_t)recs[j]->text.size());
      ASSERT_EQ(in[j] ? recs[j] : nullptr, found) << step << " " << j;
    }
  }
  EXPECT_TRUE(tb.sorted());
}

// The release function receives only the item, so what it records has to live outside the test.
int freed = 0;
std::string freedOrder;
void countFree(void *item) {
  freed++;
  freedOrder += keyText(item);
}

TEST(MacroTable, FreeReleasesEveryRecordLastFirst) {
  MacroTable t;
  MacroTable_init(&t, countFree);
  std::vector<Rec *> recs;
  for (const char *s : {"x", "y", "z"}) {
    recs.push_back(rec(s));
    MacroTable_insert(&t, recs.back());
  }
  std::string expected;
  // The expected order is taken before the release, while the items can still be read. countFree()
  // only notes each record, so the test deletes them itself at the end.
  for (int32_t i = MacroTable_count(&t) - 1; i >= 0; i--) expected += keyText(MacroTable_items(&t)[i]);
  freed = 0;
  freedOrder.clear();
  MacroTable_free(&t);
  EXPECT_EQ(3, freed);
  EXPECT_EQ(expected, freedOrder);
  for (Rec *r : recs) delete r;
}

}  // namespace
