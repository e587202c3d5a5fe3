/*
 * Checks that build_context_on_thread runs the given builder on a thread named context with at
 * least context_thread_stack_size of stack. It must hand back the builder's value or its refusal
 * text, or the exception's text if the builder throws.
 */
#include "app/desktop/context_thread.hpp"

#include <pthread.h>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quorath {
namespace {

TEST(ContextThreadTest, BuildsOnANamedThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::string name;
  // The builder measures its own thread from inside, then builds the real context so the result
  // can be checked too.
  auto context = build_context_on_thread([&]() -> std::expected<ProgramContext, std::string> {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    // Sixteen bytes fit the longest thread name Linux keeps: fifteen characters and the
    // terminator.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    return context_thread_main();
  });
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_GE(stack, context_thread_stack_size);
  EXPECT_EQ(name, "context");
  EXPECT_EQ(context->product.version_text, "0.1.12");
  ASSERT_FALSE(context->config.windows.empty());
  EXPECT_EQ(context->config.windows.front().label, "main");
}

TEST(ContextThreadTest, FailuresComeBackAsErrorTexts) {
  auto refused = build_context_on_thread([]() -> std::expected<ProgramContext, std::string> {
    return std::unexpected(std::string("version text is not a semantic version"));
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "version text is not a semantic version");

  auto thrown =
      build_context_on_thread([]() -> std::expected<ProgramContext, std::string> { throw std::bad_alloc(); });
  ASSERT_FALSE(thrown.has_value());
  EXPECT_EQ(thrown.error(), "std::bad_alloc");
}

} // namespace
} // namespace quorath
