// SPDX-License-Identifier: MIT
// The table of options against what is written from it by hand: the manual
// pages' option lists, the synopsis, and the help's layout.
#include "shell/InspectorOptions.h"
#include "shell/OptionTable.h"
#include "shell/Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Turns a manual page's OPTIONS section and the option tables into the same "--name VALUE"
// strings, so that the two can be compared as whole lists, order included. The table strings are
// also searched for in the synopsis. The layout tests then read the finished help text line by
// line and the help formatter's output byte for byte.
const std::string kResources = OSTRAVELLE_TEST_FIXTURES "/../../resources/";

std::string formText(const OptionForm& form)
{
    return form.value.empty() ? form.name : form.name + " " + form.value;
}

// The tag of each entry of the page's OPTIONS section, as "--name VALUE":
// ".BI \-\-size " W" x H" gives "--size WxH".
std::vector<std::string> manualOptions(const std::string& page)
{
    // A page that does not open fails here, and the test goes on with an empty list.
    std::ifstream in(kResources + page);
    EXPECT_TRUE(in.is_open()) << page;
    std::vector<std::string> tags;
    std::string line;
    bool inOptions = false;
    bool tagNext = false;
    while (std::getline(in, line)) {
        // Any other section heading ends the section, so tags elsewhere in the page are not
        // collected.
        if (line.compare(0, 4, ".SH ") == 0)
            inOptions = line == ".SH OPTIONS";
        if (!inOptions)
            continue;
        // Only the line right after .TP is a tag; the description lines below it are skipped.
        if (line == ".TP") {
            tagNext = true;
            continue;
        }
        if (!tagNext)
            continue;
        tagNext = false;
        std::string text;
        for (size_t i = line.find(' ') + 1; i < line.size(); ++i) {
            if (line.compare(i, 2, "\\-") == 0) {
                text += '-';
                ++i;
            } else if (line[i] != '"') {
                text += line[i];
            }
        }
        // Joining the words removes the spaces that quoting leaves: "--size  W x H" becomes
        // "--size" and "WxH".
        std::istringstream words(text);
        std::string name, part, value;
        words >> name;
        while (words >> part)
            value += part;
        tags.push_back(value.empty() ? name : name + " " + value);
    }
    return tags;
}

std::vector<std::string> listedTags(const std::vector<OptionForm>& forms)
{
    std::vector<std::string> tags;
    // Forms whose name does not start with a dash are left out.
    for (const OptionForm& form : forms)
        if (form.name[0] == '-')
            tags.push_back(formText(form));
    return tags;
}
} // namespace

TEST(OptionTable, ManualPagesListTheOptionsOfTheHelpInItsOrder)
{
    EXPECT_EQ(manualOptions("ostravelle.1"), listedTags(listedOptions()));
    EXPECT_EQ(manualOptions("ostravelle-scene.1"), listedTags(listedInspectorOptions()));
}

TEST(OptionTable, SynopsisNamesEveryOption)
{
    const std::string usage = optionsUsage();
    // Cuts before the first help entry. With no entry found, npos + 1 wraps to 0, the synopsis is
    // empty and the assertion below stops the test.
    const std::string synopsis = usage.substr(0, usage.find("\n  --") + 1);
    ASSERT_NE(synopsis.find("usage: ostravelle "), std::string::npos);
    for (const OptionForm& form : listedOptions())
        EXPECT_NE(synopsis.find(formText(form)), std::string::npos) << formText(form);
}

TEST(OptionTable, HelpFitsSeventyNineColumns)
{
    for (const std::string& usage : {optionsUsage(), inspectorUsage()}) {
        std::istringstream lines(usage);
        std::string line;
        while (std::getline(lines, line))
            EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(OptionTable, HelpEntriesLineUpInTheHelpColumn)
{
    // With a column of 8, help starts after 2 + 8 = 10 characters. "--log" is padded by three
    // spaces, while "--data DIR" is already 10 wide.
    struct Case {
        const char* name;
        const char* value;
        const char* help;
        const char* expected;
    } cases[] = {
        {"--log", nullptr, "write it", "  --log   write it\n"},
        {"--n", "N", "a rate,\nfrom 1", "  --n N   a rate,\n          from 1\n"},
        // Wider than the column: two spaces, and the further lines still in it.
        {"--data", "DIR", "the folder,\nand more\nthere", "  --data DIR  the folder,\n          and more\n          there\n"},
    };
    for (const Case& c : cases) {
        // Text already in the string must stay in front of the entry.
        std::string out = "before\n";
        appendOptionHelp(&out, c.name, c.value, c.help, 8);
        EXPECT_EQ(out, std::string("before\n") + c.expected) << c.name;
    }
}
