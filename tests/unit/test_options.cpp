// The command line: what each one sets, prints and ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"
#include "testutil.h"

namespace {

// One command line and what ParseOptions must make of it: the status it returns, the settings it
// leaves when the game starts, and pieces of what it prints.
struct Case {
    const char* name; // the case's name in the test list
    std::vector<const char*> args;
    // 0 where it prints help or a version and ends, 64 for every rejected command line in the
    // table.
    int status; // -1: the game starts
    bool fullscreen;
    float scale;
    const char* out; // a piece of standard output ("" for none at all)
    const char* err; // a piece of standard error ("" for none at all)
    // Expected recordPath and replayPath; nullptr means the option was not given, which
    // EXPECT_STREQ accepts as equal to a null global.
    const char* record = nullptr;
    const char* replay = nullptr;
    bool fast = false;
};

// Fields after err default, so only the record and replay cases spell them out: "replay_fast"
// expects replay "a b" and fast true.
const Case cases[] = {
    {"none", {}, -1, false, 1.0f, "", ""},
    {"short_fullscreen", {"-f"}, -1, true, 1.0f, "", ""},
    {"fullscreen_scale_two", {"--fullscreen", "--scale", "2"}, -1, true, 2.0f, "", ""},
    {"scale_equals_one_and_a_half", {"--scale=1.5"}, -1, false, 1.5f, "", ""},
    {"scale_four", {"--scale", "4"}, -1, false, 4.0f, "", ""},
    {"last_scale_wins", {"--scale", "1", "--scale", "3"}, -1, false, 3.0f, "", ""},
    {"help", {"--help"}, 0, false, 1.0f, "Usage: lumpeko [OPTION]...\n", ""},
    {"help_before_an_unknown_option", {"-h", "--bogus"}, 0, false, 1.0f,
        "  M                 sound off and on\n", ""},
    {"version", {"--version"}, 0, false, 1.0f, "Lumpeko " LUMPEKO_VERSION "\n", ""},
    {"unknown_option", {"--bogus"}, 64, false, 1.0f, "",
        "lumpeko: unknown option '--bogus' (see lumpeko --help)\n"},
    {"joined_short_options", {"-fh"}, 64, false, 1.0f, "", "unknown option '-fh'"},
    {"stray_argument", {"sauna"}, 64, false, 1.0f, "", "unexpected argument 'sauna'"},
    {"scale_without_number", {"--scale"}, 64, false, 1.0f, "",
        "a number from 1 to 4 must follow '--scale'"},
    {"scale_below_one", {"--scale", "0.99"}, 64, false, 1.0f, "", "not '0.99'"},
    {"scale_equals_above_four", {"--scale=4.01"}, 64, false, 1.0f, "", "not '4.01'"},
    {"scale_equals_nothing", {"--scale="}, 64, false, 1.0f, "", "not ''"},
    {"scale_with_trailing_text", {"--scale", "2x"}, 64, false, 1.0f, "", "not '2x'"},
    {"scale_nan", {"--scale", "nan"}, 64, false, 1.0f, "", "not 'nan'"},
    {"scale_followed_by_option", {"--scale", "-f"}, 64, false, 1.0f, "", "not '-f'"},
    {"record", {"--record", "game.replay", "-f"}, -1, true, 1.0f, "", "", "game.replay"},
    {"replay_fast", {"--fast", "--replay", "a b"}, -1, false, 1.0f, "", "", nullptr, "a b", true},
    {"replay_at_its_pace", {"--replay", "-"}, -1, false, 1.0f, "", "", nullptr, "-"},
    {"record_without_file", {"--record"}, 64, false, 1.0f, "", "a file must follow '--record'"},
    {"replay_without_file", {"--replay"}, 64, false, 1.0f, "", "a file must follow '--replay'"},
    {"record_and_replay", {"--record", "a", "--replay", "b"}, 64, false, 1.0f, "",
        "a replay is watched, not written down"},
    {"fast_alone", {"--fast"}, 64, false, 1.0f, "", "--replay FILE is missing"},
};

// A failure shows the command line, not the bytes of the case.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << "lumpeko";
    // Each argument is quoted, so "a b" shows as one argument and "--scale=" as an empty value.
    for (const char* a : c.args)
        *os << " '" << a << "'";
}

class Options : public ::testing::TestWithParam<Case> {};

TEST_P(Options, SetPrintAndEnd)
{
    // Every global the parser can set is reset first, so each case starts from the defaults its
    // expectations assume: windowed, scale 1, no files, not fast.
    const Case& c = GetParam();
    fullscreenAtStart = false;
    windowScale = 1.0f;
    recordPath = replayPath = nullptr;
    replayFast = false;
    // Built like main's argv: the program's name, the arguments, a closing NULL that argc leaves
    // out. The casts only drop const from the literals.
    std::vector<char*> argv = {(char*)"lumpeko"};
    for (const char* a : c.args)
        argv.push_back((char*)a);
    argv.push_back(NULL);

    // Only the parse itself is captured, so anything gtest prints stays out of the comparison.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = ParseOptions((int)argv.size() - 1, argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, c.status);
    // For a command line that ends the program, the table's settings are never compared.
    if (status == -1) {
        EXPECT_EQ(fullscreenAtStart, c.fullscreen);
        EXPECT_EQ(windowScale, c.scale);
        EXPECT_STREQ(recordPath, c.record);
        EXPECT_STREQ(replayPath, c.replay);
        EXPECT_EQ(replayFast, c.fast);
    }
    // A non-empty piece need only appear somewhere: "help" checks just the usage line. An empty
    // one demands no output at all.
    if (*c.out)
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
    else
        EXPECT_EQ(out, "");
    if (*c.err) {
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        // The first newline must be the last byte, so the error is one line. An error with no
        // newline fails too, since npos never equals size - 1.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    } else {
        EXPECT_EQ(err, "");
    }
    // Reset again so tests that run after this one see the defaults.
    fullscreenAtStart = false;
    windowScale = 1.0f;
    recordPath = replayPath = nullptr;
    replayFast = false;
}

// Each test is named by Case::name, for example CommandLines/Options.SetPrintAndEnd/help.
INSTANTIATE_TEST_SUITE_P(CommandLines, Options, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
