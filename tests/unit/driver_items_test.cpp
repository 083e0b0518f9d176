// The item loop of the calc mode and the word loader: what it hands back,
// where it reports faults, and how places map back to the source.
#include <gtest/gtest.h>

#include <string>

#include "driver/items.h"
#include "prepro/preprocessor.h"
#include "unit_support.h"

namespace {

struct Trace {
  std::string text;  // values and separators as the calc mode prints them
  std::string faults;  // "offset:what;" for each fault
  const char *begin;
};

void onValue(void *data, int32_t v) { ((Trace *)data)->text += std::to_string(v); }
void onSeparator(void *data, char c) { ((Trace *)data)->text += std::string(1, c) + " "; }
void onFault(void *data, const char *at, const char *what) {
  Trace *t = (Trace *)data;
  t->faults += std::to_string(at - t->begin) + ":" + what + ";";
}

class DriverItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    d = new Driver{};
    d->text = d->out = Buf_empty;
    VmHost_init(&d->vm);
    VmCalc_init(&d->calc, &d->vm);
    Lexer_init(&d->lexer, Unit_tables(), nullptr, nullptr);
  }
  void TearDown() override {
    Buf_free(&d->calc.calc.scratch);
    VmHost_release(&d->vm);
    Buf_free4(&d->text, &d->out, nullptr, nullptr);
    delete d;
  }
  Trace run(const std::string &text, bool *complete = nullptr) {
    Trace t{"", "", text.data()};
    DriverItems items = {&t, onValue, onSeparator, onFault};
    d->calc.calc.error = 0;
    bool c = Driver_evalItems(d, text.data(), text.data() + text.size(), &items);
    if (complete) *complete = c;
    return t;
  }
  Driver *d;
};

TEST_F(DriverItemsTest, ValuesSeparatorsAndFaults) {
  struct { const char *in, *text, *faults; bool complete; } cases[] = {
      {"1+2, 3*4; 7", "3, 12; 7", "", true},
      {"", "", "", true},
      {"1 // one", "1", "", true},
      {"1,, ;2", "1, , ; 2", "", true},
      {"1, 2/0, 3", "1, ", "4:division by zero;", false},
      {"7 % (1-1)", "", "2:division by zero;", false},
      {"(1+2", "", "4:expected ')';", false},
      {"f(1, 2", "", "6:expected ')';", false},
      {"1 +", "", "3:expected an expression;", false},
      {"1 + // c", "", "8:expected an expression;", false},
      {"1 ? 2", "1", "2:expected ',' or ';' after an item;", false},
      {"1, ? 2", "1, ", "3:expected an expression;", false},
      {"5 6 7, 8", "567, 8", "2:expected ',' or ';' after an item;", true},
      {"1 + ), 2", "1, 2", "4:expected an expression;", true},
      {"(1 + )", "", "5:expected an expression;", false},  // one report for the item
      {"2 3, 4/0", "23, ", "2:expected ',' or ';' after an item;6:division by zero;", false},
      {"(-2147483647 - 1) / -1", "-2147483648", "", true},
      {"'a' 'b'", "9798", "4:expected ',' or ';' after an item;", true},
  };
  for (auto &c : cases) {
    bool complete;
    Trace t = run(c.in, &complete);
    EXPECT_EQ(c.text, t.text) << c.in;
    EXPECT_EQ(c.faults, t.faults) << c.in;
    EXPECT_EQ(c.complete, complete) << c.in;
  }
}

// Without callbacks the loop only evaluates, and it leaves the evaluator's
// operand hook as it found it.
TEST_F(DriverItemsTest, AbsentCallbacksAndTheHookRestored) {
  CalcHook before = d->calc.calc.operandHook;
  DriverItems none = {nullptr, nullptr, nullptr, nullptr};
  std::string text = "1 2, ) 3/0";
  EXPECT_FALSE(Driver_evalItems(d, text.data(), text.data() + text.size(), &none));
  EXPECT_EQ(before, d->calc.calc.operandHook);
  EXPECT_EQ(nullptr, d->items);
}

// Places in a preprocessed text found in the source through the line map.
TEST(DriverSourcePos, MapsOutputPlacesToSourceLines) {
  PreproLineMap map;
  PreproLineMap_init(&map);
  Buf out = Buf_empty;
  const char *spec = "imm<s.c>:#define E 1 +\n  x 1\n  E\n";
  Preprocessor_run(Unit_prepro(), spec, -1, PREPRO_PLAIN, &out, &map);
  std::string text(out, (size_t)Buf_len(out));
  ASSERT_EQ("  x 1\n  1 +\n", text);
  struct { int32_t offset, line, col; } cases[] = {
      {4, 2, 5},   // the 1 of an unchanged line keeps its column
      {0, 2, 1},
      {11, 3, 4},  // past the end of "  1 +": the end of "  E"
      {12, 3, 4},  // the end of the text
      {10, 3, 3},  // a token the source line does not hold: its first column
  };
  for (auto &c : cases) {
    DiagPos pos = Driver_sourcePos(&map, out, Buf_end(out), out + c.offset);
    EXPECT_EQ("s.c", std::string(pos.name, (size_t)pos.nameLen)) << c.offset;
    EXPECT_EQ(c.line, pos.line) << c.offset;
    EXPECT_EQ(c.col, pos.col) << c.offset;
  }
  DiagPos pos = Driver_sourcePos(&map, out, Buf_end(out), out + 11);
  EXPECT_EQ("  E", std::string(pos.text, (size_t)pos.textLen));
  Buf_free(&out);
  PreproLineMap_free(&map);

  PreproLineMap empty;
  PreproLineMap_init(&empty);
  const char *nothing = "";
  EXPECT_EQ(nullptr, Driver_sourcePos(&empty, nothing, nothing, nothing).name);
  PreproLineMap_free(&empty);
}

}  // namespace
