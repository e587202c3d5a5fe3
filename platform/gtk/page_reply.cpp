/*
 * Carries a command answer back to the page as a JSON string through a referenced WebKit reply.
 * Answers from other threads are posted to the event loop, and a shared pointer keeps the object
 * alive until the answer is sent.
 */
#include "platform/gtk/page_reply.hpp"

#include "platform/bridge/application_builder.hpp"
#include "platform/bridge/page_message.hpp"
#include "platform/gtk/main_thread.hpp"

namespace quorath {

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command)
    : m_reply(webkit_script_message_reply_ref(reply)),
      m_context(JSC_CONTEXT(g_object_ref(context))),
      m_command(std::move(command)) {}

PageReply::~PageReply() {
  // Captures the raw pointers rather than this, because a posted release runs after the object is
  // gone.
  auto release = [reply = m_reply, context = m_context] {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  // WebKit objects are released on the event-loop thread; once the loop has ended they go
  // with the process.
  if (on_main_thread())
    release();
  else
    (void)post_to_main(release);
}

std::string PageReply::envelope(const CommandAnswer& answer) {
  return "{" + page_answer_members(answer) + "}";
}

void PageReply::deliver(CommandAnswer answer) {
  std::string text = envelope(answer);
  if (on_main_thread())
    send(text);
  else
    (void)post_to_main([self = shared_from_this(), text = std::move(text)] { self->send(text); });
}

void PageReply::released_unanswered() {
  // An unanswered call still settles the page's promise, with an error that names the command.
  deliver(CommandAnswer::error(command_not_found_text(m_command)));
}

void PageReply::send(const std::string& text) {
  JSCValue* value = jsc_value_new_string(m_context, text.c_str());
  webkit_script_message_reply_return_value(m_reply, value);
  g_object_unref(value);
}

} // namespace quorath
