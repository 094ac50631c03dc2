/*
 * Checks that command-line parsing decides from the first argument alone and matches option words
 * whatever their case. A bare integer, even a negative one, becomes a dial action carrying that
 * number, while any trailing text makes the argument unrecognised. Each table row goes through
 * parse, and the test compares the chosen action with the expected one.
 */
#include "shell/commandline.h"

#include <gtest/gtest.h>

TEST(CommandLine, FirstParameterOnlyAndCaseInsensitive)
{
    using A = CommandLine::Action;
    const struct {
        QStringList args;
        A action;
        int index;
    } cases[] = {
        {{}, A::None, -1},
        {{QStringLiteral("/reset")}, A::Reset, -1},
        {{QStringLiteral("/RESET")}, A::Reset, -1},
        {{QStringLiteral("/DeskA")}, A::DesktopAdd, -1},
        {{QStringLiteral("/deskr")}, A::DesktopRemove, -1},
        {{QStringLiteral("3")}, A::Dial, 3},
        {{QStringLiteral("0")}, A::Dial, 0},
        {{QStringLiteral("-1")}, A::Dial, -1}, // rejected later against the list
        {{QStringLiteral("3x")}, A::None, -1},
        {{QStringLiteral("/resetx")}, A::None, -1},
        {{QStringLiteral("hello"), QStringLiteral("/reset")}, A::None, -1},
        {{QStringLiteral("2"), QStringLiteral("/reset")}, A::Dial, 2},
        {{QStringLiteral("--help")}, A::Help, -1},
        {{QStringLiteral("-h")}, A::Help, -1},
        {{QStringLiteral("--Version")}, A::Version, -1},
        {{QStringLiteral("--bogus")}, A::BadOption, -1},
        {{QStringLiteral("-x"), QStringLiteral("3")}, A::BadOption, -1},
    };
    for (const auto &c : cases) {
        const CommandLine cl = CommandLine::parse(c.args);
        EXPECT_EQ(cl.action, c.action) << c.args.join(u' ').toStdString();
        // The index is compared only on dial rows, so the -1 in every other row is filler.
        if (c.action == A::Dial) {
            EXPECT_EQ(cl.index, c.index);
        }
    }
    // endsProgram is true for a desktop-removal request and false for a dial request.
    EXPECT_TRUE(CommandLine::parse({QStringLiteral("/deskr")}).endsProgram());
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("4")}).endsProgram());
}
