/*
 * Checks a target's command-line limit, line ends and environment on hand-filled TargetInfo
 * objects, with no binary or emulator started.
 */
#include "target_info.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(TargetInfo, SkipsOnlyWhatPassesTheCommandLineLimit) {
  TargetInfo win;
  win.target = "win64";
  win.max_command_line = 32767;
  // "Z:\tmp\wt\cl.exe" quoted is 18 characters, a space, the word, the
  // null: wine started the program with a word of 32747 characters and
  // refused one of 32748.
  EXPECT_EQ(win.cannot_pass("/tmp/wt/cl.exe", {std::string(32747, 'x')}), "");
  // 18 + 1 + 32748 + 1 makes 32768, one past the limit, so the reason is given.
  EXPECT_EQ(win.cannot_pass("/tmp/wt/cl.exe", {std::string(32748, 'x')}),
            "its command line would be 32768 characters with the terminating null; win64 passes at most 32767");
  // max_command_line stays at its default 0, so the length isn't looked at.
  TargetInfo linux_target;
  EXPECT_EQ(linux_target.cannot_pass("/bin/true", {std::string(100000, 'x')}), "");
}

TEST(TargetInfo, WritesLineEndsAsItsCLibraryDoes) {
  TargetInfo target;
  EXPECT_EQ(target.as_written("a\nb\n"), "a\nb\n");
  target.newline = "crlf";
  EXPECT_EQ(target.as_written("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(target.as_written("Enter number: "), "Enter number: ");
  // Neighbouring newlines each get their own carriage return.
  EXPECT_EQ(target.as_written("\n\n"), "\r\n\r\n");
}

TEST(TargetInfo, CaseSettingsJoinTheEmulatorsOwn) {
  TargetInfo target;
  target.emulator_env = {{"WINEPREFIX", "/p"}, {"WINEDEBUG", "-all"}};
  // WINEDEBUG is in both maps, so the case's value must win while WINEPREFIX stays.
  auto env = target.environment({{"AFX_BACKEND", "trace"}, {"WINEDEBUG", "+seh"}});
  EXPECT_EQ(env.at("WINEPREFIX"), "/p");
  EXPECT_EQ(env.at("AFX_BACKEND"), "trace");
  EXPECT_EQ(env.at("WINEDEBUG"), "+seh");
}

}  // namespace
}  // namespace suite
