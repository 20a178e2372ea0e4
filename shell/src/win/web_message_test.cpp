/*
 * Pins the exact text of the envelopes in both directions: which posted strings are read as calls,
 * and the JSON sent back.
 */
#include "shell/src/win/web_message.h"

#include <gtest/gtest.h>

namespace orvanta::win {
namespace {

TEST(WebMessage, ReadsOnlyACallNumberAndItsMessage) {
  // The message has colons of its own, so this fails if the split is made at any but the first.
  const auto posted = read_posted_call(R"(17:{"command":"app:name","args":{"a":"x:y"}})");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->call, 17u);
  EXPECT_EQ(posted->message, R"({"command":"app:name","args":{"a":"x:y"}})");
  // The largest 64-bit number is accepted; one more is among the refused strings below.
  EXPECT_EQ(read_posted_call("18446744073709551615:")->call, 18446744073709551615u);
  EXPECT_EQ(read_posted_call("3:")->message, "");
  // Anything else is not the page-side API's and gets no answer.
  for (const char* text : {"", ":{}", "{}", "-1:{}", "1 :{}", "0x1:{}", "18446744073709551616:{}"}) {
    EXPECT_FALSE(read_posted_call(text)) << text;
  }
}

TEST(WebMessage, EnvelopesCarryTheJsonAsItStands) {
  EXPECT_EQ(reply_envelope(17, R"({"ok":true,"value":"orvanta"})"),
            R"({"kind":"reply","call":17,"answer":{"ok":true,"value":"orvanta"}})");
  EXPECT_EQ(event_envelope(R"({"listener":2,"event":"e","payload":null})"),
            R"({"kind":"event","message":{"listener":2,"event":"e","payload":null}})");
}

}  // namespace
}  // namespace orvanta::win
