/*
 * Checks that the element record keeps its field offsets for the native pointer size, and that the
 * scripted hook logs, keeps state and delivers as it was set. The second test walks through one
 * attach, capture period and detach, and reads Deliver's result: the sink answers 0 while hooking
 * and 7 otherwise, and -2 means it was not reached. The hook's state is process-wide, so that test
 * resets it before and after.
 */
#include "outside/hook/hook_script.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

class CountingSink : public IHttpElementSink {
 public:
  int OnHttpElement(const _HttpHookElementA* element) override { return Count(element, 1); }
  int OnHttpElement2(const _HttpHookElementA* element) override { return Count(element, 2); }
  int last_slot = 0;
  int last_id = 0;

 private:
  int Count(const _HttpHookElementA* element, int slot) {
    last_slot = slot;
    last_id = element->id;
    return IsHooking() ? 0 : 7;
  }
};

TEST(HttpHookElement, KeepsFieldOrderWithNativePointers) {
  EXPECT_EQ(offsetof(_HttpHookElementA, url), 16u);
  EXPECT_EQ(offsetof(_HttpHookElementA, response_header), 16 + 5 * sizeof(char*));
  EXPECT_EQ(offsetof(_HttpHookElementA, download_size), 16 + 6 * sizeof(char*));
  // Twelve 4-byte fields, download_size the first, precede receive_time: with 8-byte pointers 16 +
  // 48 + 48 = 112.
  EXPECT_EQ(offsetof(_HttpHookElementA, receive_time), 16 + 6 * sizeof(char*) + 12 * 4);
}

TEST(HookScript, LogsCallsKeepsStateAndDeliversToTheSink) {
  hook_script::Reset();
  CountingSink sink;
  _HttpHookElementA element{};
  element.id = 9;
  EXPECT_EQ(hook_script::Deliver(element), -2);  // no sink yet

  ASSERT_TRUE(HttpDetoursAttach());
  SetHttpHook(&sink);
  EXPECT_FALSE(IsHooking());
  HttpHook_Release();
  HttpHook_Init();
  EXPECT_TRUE(IsHooking());
  CancleModHttpHeader();
  SetModHttpHeader("X-Test: 1", 2);
  SetExtendMethod(2, 0, 1);
  EXPECT_EQ(hook_script::Deliver(element, 2), 0);
  EXPECT_EQ(sink.last_slot, 2);
  EXPECT_EQ(sink.last_id, 9);
  EXPECT_EQ(hook_script::ModHeader(), "X-Test: 1");
  EXPECT_EQ(hook_script::ModHeaderMode(), 2);
  HttpHook_Release();
  // 7 rather than -2: a release closes the period but does not stop Deliver.
  EXPECT_EQ(hook_script::Deliver(element), 7);
  HttpDetoursDetach();
  EXPECT_EQ(hook_script::Deliver(element), -2);

  const std::vector<std::string> expected = {
      "HttpDetoursAttach",   "SetHttpHook",  "HttpHook_Release",
      "HttpHook_Init",       "CancleModHttpHeader", "SetModHttpHeader(X-Test: 1,2)",
      "SetExtendMethod(2,0,1)", "HttpHook_Release", "HttpDetoursDetach"};
  EXPECT_EQ(hook_script::CallLog(), expected);
  // Also drops the pointer to the local sink before that sink is destroyed.
  hook_script::Reset();
}

}  // namespace
