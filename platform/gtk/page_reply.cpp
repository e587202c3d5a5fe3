#include "platform/gtk/page_reply.hpp"

#include <glib.h>

#include "platform/bridge/application_builder.hpp"
#include "platform/gtk/main_thread.hpp"

namespace quorath {

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command)
    : m_reply(webkit_script_message_reply_ref(reply)),
      m_context(JSC_CONTEXT(g_object_ref(context))),
      m_command(std::move(command)) {}

PageReply::~PageReply() {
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
  switch (answer.kind) {
    case CommandAnswer::Kind::Json:
      return "{\"ok\":" + answer.text + "}";
    case CommandAnswer::Kind::Bytes: {
      gchar* encoded = g_base64_encode(answer.bytes.data(), answer.bytes.size());
      std::string text = std::string("{\"bytes\":\"") + encoded + "\"}";
      g_free(encoded);
      return text;
    }
    case CommandAnswer::Kind::Error:
    case CommandAnswer::Kind::None:
      break;
  }
  JsonValue error = JsonValue::object();
  error["err"] = answer.text;
  return error.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

void PageReply::deliver(CommandAnswer answer) {
  std::string text = envelope(answer);
  if (on_main_thread())
    send(text);
  else
    (void)post_to_main([self = shared_from_this(), text = std::move(text)] { self->send(text); });
}

void PageReply::released_unanswered() {
  deliver(CommandAnswer::error(command_not_found_text(m_command)));
}

void PageReply::send(const std::string& text) {
  JSCValue* value = jsc_value_new_string(m_context, text.c_str());
  webkit_script_message_reply_return_value(m_reply, value);
  g_object_unref(value);
}

} // namespace quorath
