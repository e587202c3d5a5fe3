#pragma once
// Carries one answer back to the page's promise. Answers may come from any thread; the reply
// itself is only touched on the event-loop thread.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/bridge/reply_handle.hpp"

namespace quorath {

class PageReply final : public ReplySink, public std::enable_shared_from_this<PageReply> {
 public:
  // Takes a reference of its own to `reply` and to the context of the page's message.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command);
  ~PageReply() override;

  void deliver(CommandAnswer answer) override;
  // No command took the call: the page gets the not-found text naming the command.
  void released_unanswered() override;

  // The page-side form of an answer: {"ok":...}, {"err":"..."} or {"bytes":[<byte list>]}.
  static std::string envelope(const CommandAnswer& answer);

 private:
  void send(const std::string& text);

  WebKitScriptMessageReply* m_reply;
  JSCContext* m_context;
  std::string m_command;
};

} // namespace quorath
