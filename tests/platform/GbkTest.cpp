#include "platform/core/Gbk.h"

#include "platform/core/HostHook.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using platform::GbkText;
using platform::Utf8Text;

// A text's encoding is named when it is made and changes only by a
// conversion: bytes do not become a text, nor one encoding the other, by
// themselves, and the host hook's message takes UTF-8 alone.
static_assert(!std::is_convertible_v<std::string, Utf8Text> && !std::is_convertible_v<const char*, GbkText>);
static_assert(!std::is_convertible_v<GbkText, Utf8Text> && !std::is_constructible_v<Utf8Text, GbkText>);
static_assert(!std::is_constructible_v<GbkText, Utf8Text> && !std::is_convertible_v<Utf8Text, std::string>);
static_assert(std::is_invocable_v<decltype(&platform::HostHook::ShowMessage), platform::HostHook&, Utf8Text>);
static_assert(!std::is_invocable_v<decltype(&platform::HostHook::ShowMessage), platform::HostHook&, GbkText>);
static_assert(!std::is_invocable_v<decltype(&platform::HostHook::ShowMessage), platform::HostHook&, std::string>);

std::string Utf8(const std::string& gbk) { return platform::ToUtf8(GbkText(gbk)).Bytes(); }
std::string Gbk(const std::string& utf8) { return platform::ToGbk(Utf8Text(utf8)).Bytes(); }

const std::string kGbkMarker = "\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1";  // 地面核磁共振
const std::string kUtf8Marker = "\xe5\x9c\xb0\xe9\x9d\xa2\xe6\xa0\xb8\xe7\xa3\x81\xe5\x85\xb1\xe6\x8c\xaf";

TEST(Gbk, ConvertsBothWays) {
    EXPECT_EQ(Utf8(kGbkMarker), kUtf8Marker);
    EXPECT_EQ(Gbk(kUtf8Marker), kGbkMarker);
    EXPECT_EQ(Utf8("Tessaro \xcc\xe1\xca\xbe..."), "Tessaro \xe6\x8f\x90\xe7\xa4\xba...");
    EXPECT_EQ(Utf8("1\xa3\xac"
                   "2"),
              "1\xef\xbc\x8c"
              "2");  // full-width comma
    EXPECT_EQ(Utf8(""), "");
}

TEST(Gbk, BrokenInputIsReplacedNotDropped) {
    EXPECT_EQ(Utf8("a\xff"
                   "b"),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(Utf8("a\xb5"), "a\xef\xbf\xbd");  // lead byte at the end
    EXPECT_EQ(Gbk("a\xf0\x9f\x98\x80"
                  "b"),
              "a?b");  // no GBK character for it
}

TEST(Gbk, FindMatchesOnlyAtCharacterStarts) {
    // 地面 is B5 D8 C3 E6; the middle pair D8 C3 is itself a GBK character that
    // a byte search would find inside.
    const std::string text = "x\xb5\xd8\xc3\xe6y";
    EXPECT_EQ(text.find("\xd8\xc3"), 2u);
    EXPECT_EQ(platform::GbkFind(text, "\xd8\xc3"), std::string::npos);
    EXPECT_EQ(platform::GbkFind(text, "\xc3\xe6"), 3u);
    EXPECT_EQ(platform::GbkFind(text, "y"), 5u);
    EXPECT_TRUE(platform::GbkContains("\xce\xc4\xbc\xfe:" + kGbkMarker + ".", kGbkMarker));
    EXPECT_FALSE(platform::GbkContains("\xb5\xe7\xb2\xe2\xc9\xee", kGbkMarker));
    EXPECT_EQ(platform::GbkCharLength("\xb5\x20", 0), 1u);  // no trail byte: one character
    EXPECT_EQ(platform::GbkCharLength("\xb5\xd8", 0), 2u);
}

}  // namespace
