// SPDX-License-Identifier: Apache-2.0
// Object text templates and number forms: a template read once fills as the
// rules say, the CR LF form equals the filled text stored by the writer, and
// the number forms agree with the C library's.
#include "pdf/format.h"
#include "sim/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

using namespace kordoc;
using pdf::Arg;
using pdf::Template;

TEST(Templates, FillTable)
{
    struct Case {
        const char *tmpl;
        std::initializer_list<Arg> args;
        std::string out;
    };
    const Case cases[] = {
        {"no values", {}, "no values"},
        {"% 0 R ", {12u}, "12 0 R "},
        {"[% %]", {-3, 2.5}, "[-3 2.5]"},
        {"%0.2f|%0.2f|%0.2f", {1.005, -0.004, 612.0}, "1.00|-0.00|612.00"},
        {"100%% of %", {"all"}, "100% of all"},
        {"%%%", {7}, "%7"},
        {"D:%04d%02d", {2026, 3}, "D:202603"},
        {"%5s|%-3|%s", {"ab", 1, 2.25}, "   ab|1-3|2.25"},  // no "-" flag: a plain value
        {"%8.3f", {3.14159}, "   3.142"},
        {"%05d", {-42}, "-0042"},
        {"%0.2x", {1}, "10.2x"},  // no conversion: a plain value, the rest literal
        // Values run out: the text from the first place without one is dropped.
        {"a % b % c", {1}, "a 1 b "},
        {"a %% b % c %%", {}, "a % b "},
        {"trailing %", {}, "trailing "},
        // Literal pieces are copied 16 bytes at a time: pieces of 16, 17,
        // 32 and 33 bytes, with values short and empty between them.
        {"0123456789abcdef%0123456789abcdefg", {1}, "0123456789abcdef10123456789abcdefg"},
        {"0123456789abcdefg%xy", {""}, "0123456789abcdefgxy"},
        {"0123456789abcdef0123456789abcdef%0123456789abcdef0123456789abcdefg%", {"", 7u},
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdefg7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl);
        std::string once;
        Template(c.tmpl).fill(once, c.args);
        EXPECT_EQ(once, c.out);
        std::string each = "kept:";
        pdf::fill(each, c.tmpl, c.args);
        EXPECT_EQ(each, "kept:" + c.out);
    }
}

TEST(Templates, LeftOverValuesAre1109AndNameTheTemplate)
{
    for (const char *tmpl : {"no place", "one %", "%% only"}) {
        SCOPED_TRACE(tmpl);
        const Template t(tmpl);
        std::string out;
        try {
            t.fill(out, {1, 2});
            ADD_FAILURE() << "no error";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.code(), errc::FormatError);
            EXPECT_NE(e.detail().find(tmpl), std::string::npos) << e.detail();
        }
    }
}

// The CR LF form is the filled text as the writer stores it: line feeds of
// the template and of text values alike become CR LF, and no others.
TEST(Templates, EncodedFillEqualsTheFilledTextWithCrLf)
{
    struct Case {
        const char *tmpl;
        std::initializer_list<Arg> args;
    };
    const Case cases[] = {
        {"<<\n/Length %\n>>\nstream\n", {42u}},
        {"\n\t/Snip% % 0 R ", {3, 23u}},
        {"<< % >>\n", {"a\nb\n"}},
        {"%12s|\n", {"x\ny"}},
        {"\r\n% %0.2f\n", {"\n", 0.5}},
        {"cut % here\n %", {"\n"}},
        {"a piece of seventeen\n%\nand one of thirty-two bytes\n\n%", {"", "\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl);
        std::string plain, expected, encoded = "kept";
        Template(c.tmpl).fill(plain, c.args);
        pdf::appendEncoded(expected, plain);
        Template(c.tmpl).fillEncoded(encoded, c.args);
        EXPECT_EQ(encoded, "kept" + expected);
    }
}

// "%0.2f" and plain reals against the C library's %.2f and %.10f (trailing
// zeros and point dropped), for values of every size a sim gives and the
// halves that decide the rounding.
TEST(NumberForms, AgreeWithTheCLibrary)
{
    std::mt19937_64 random(2026);
    std::vector<double> values = {0,      -0.0,   0.005,  0.015,   0.125,     1.005,  2.675, 72,  -72.5,
                                  612,    1e-7,   0.1,    1e7 - 0.005, 123456.785, 9.995, -9.995, 1e15, 1e300};
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, static_cast<double>(random() % 12) - 3);
        const double v = (static_cast<double>(random() % 2000001) / 1000000.0 - 1) * magnitude;
        values.push_back(v);
        values.push_back(std::round(v * 100) / 100 + 0.005);  // near a half
        values.push_back(std::round(v * 72));
    }
    for (double v : values) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.2f", v);
        std::string fixed;
        pdf::appendFixed2(fixed, v);
        ASSERT_EQ(fixed, expected) << "value " << v;

        std::snprintf(expected, sizeof expected, "%.10f", v);
        std::string trimmed = expected;
        trimmed.erase(trimmed.find_last_not_of('0') + 1);
        if (trimmed.back() == '.')
            trimmed.pop_back();
        std::string plain;
        pdf::appendPlainReal(plain, v);
        ASSERT_EQ(plain, trimmed) << "value " << v;
    }
    std::string special;
    pdf::appendFixed2(special, INFINITY);
    pdf::appendPlainReal(special, NAN);
    EXPECT_EQ(special, "0.000");
}
