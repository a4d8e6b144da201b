/*
 * Pins down how a list of name=value lines is searched, changed and turned into text and back.
 * SetValue and GetValue work on the first line whose name matches, while Add appends a line as it
 * stands, which lets the tests build duplicates and lines without a name. Text and SetText are the
 * two directions of the text form, and they mirror each other only while no value holds a line
 * break.
 */
#include "data/ValueList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(ValueList, GetValueOfMissingNameIsEmpty)
{
    TValueList values;
    values.SetValue("Left", "10");
    EXPECT_EQ(values.GetValue("Top"), "");
    EXPECT_EQ(values.GetValue(""), "");
}

TEST(ValueList, SetValueReplacesTheFirstMatchInPlace)
{
    TValueList values;
    values.SetValue("Left", "1");
    values.SetValue("Top", "2");
    values.Add("left=3");
    values.SetValue("Left", "9");
    EXPECT_EQ(values.Lines(), (Lines{"Left=9", "Top=2", "left=3"}));
}

TEST(ValueList, NamesIgnoreAsciiCaseAndTakeTheNewCaseOnReplace)
{
    TValueList values;
    values.SetValue("FontName", "Arial");
    EXPECT_EQ(values.GetValue("FONTNAME"), "Arial");
    EXPECT_EQ(values.GetValue("fontname"), "Arial");
    values.SetValue("FONTNAME", "ＭＳ Ｐ明朝");
    EXPECT_EQ(values.Lines(), (Lines{"FONTNAME=ＭＳ Ｐ明朝"}));
    // Only ASCII letters fold: full-width letters are different names.
    values.SetValue("Ａ", "1");
    EXPECT_EQ(values.GetValue("ａ"), "");
}

TEST(ValueList, EmptyValueKeepsThePair)
{
    TValueList values;
    values.SetValue("Caption", "x");
    values.SetValue("Caption", "");
    EXPECT_EQ(values.Lines(), (Lines{"Caption="}));
    EXPECT_EQ(values.Text(), "Caption=\r\n");
}

TEST(ValueList, ValueRunsFromTheFirstEqualsSign)
{
    TValueList values;
    values.SetValue("Formula", "a=b=c");
    EXPECT_EQ(values.GetValue("Formula"), "a=b=c");
    values.SetText("Formula=x=y");
    EXPECT_EQ(values.GetValue("Formula"), "x=y");
}

TEST(ValueList, LinesWithoutEqualsSignNeverMatch)
{
    TValueList values;
    // The first line equals the name but has no equals sign, so both reading and replacing must
    // pass over it to the second.
    values.SetText("Left\r\nLeft=5");
    EXPECT_EQ(values.GetValue("Left"), "5");
    values.SetValue("Left", "6");
    EXPECT_EQ(values.Lines(), (Lines{"Left", "Left=6"}));
}

TEST(ValueList, TextEndsEveryLineWithCrLf)
{
    TValueList values;
    EXPECT_EQ(values.Text(), "");
    values.Add("a=1");
    values.Add("");
    values.Add("b=2");
    EXPECT_EQ(values.Text(), "a=1\r\n\r\nb=2\r\n");
}

TEST(ValueList, SetTextSplitsAtEveryKindOfLineEnd)
{
    const struct
    {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"a=1\nb=2\n", {"a=1", "b=2"}},
        {"a=1\rb=2\r", {"a=1", "b=2"}},
        {"a=1\r\nb=2", {"a=1", "b=2"}},
        {"a=1\n\rb=2", {"a=1", "", "b=2"}},
        {"a=1\r\rb=2", {"a=1", "", "b=2"}},
        {"\r\n\r\n", {"", ""}},
        {"\n", {""}},
        {"x", {"x"}},
        {"a=1\r\n\r\nb=2\r\n", {"a=1", "", "b=2"}},
    };
    // CR LF counts as one line end but LF CR as two, which leaves an empty line between. A final
    // line end adds no empty line.
    for (const auto& c : cases) {
        TValueList values;
        // Must be gone afterwards: SetText replaces the list, even with empty text.
        values.Add("old=line");
        values.SetText(c.text);
        EXPECT_EQ(values.Lines(), c.lines) << testing::PrintToString(std::string(c.text));
    }
}

TEST(ValueList, ValueWithLineBreakComesBackSplit)
{
    TValueList values;
    values.SetValue("Caption", "one\ntwo");
    TValueList read;
    read.SetText(values.Text());
    EXPECT_EQ(read.Lines(), (Lines{"Caption=one", "two"}));
}
